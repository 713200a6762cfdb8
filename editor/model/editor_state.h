// The editor's state beside the patch: the open project, the current cell, the connection being
// made; and the connection rules that read it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "editor/model/patch.h"

namespace corvane {

inline constexpr const char* kAppTitle = "Corvane";
inline constexpr const char* kUntitled = "(Untitled)";
inline constexpr const char* kProjectExtension = "CVN";

// A connection end: a cell and an output number (source) or input number (destination).
struct PendingEnd {
    std::int16_t Cell = kNoSource;
    std::int16_t Number = kNoSource;
};

// Everything the windows share about the open project. A window shows it and changes the cells
// only through the model: an edit is a PatchChange (patch_change.h) that the main window does
// on its undo stack, whose clean state the modified mark follows.
struct EditorState {
    Patch Cells = EmptyPatch();
    // The cell the pointer last moved over: the one the pop-up menus and dialogs act on.
    std::int16_t CurrentCell = 0;
    // The connection being made (source output, destination input), for MakeConnection;
    // kNoSource when none. ConnectChange fills them on a copy, so the window's stay empty.
    PendingEnd PendingSource;
    PendingEnd PendingDestination;
    // Set by a button press on an icon, cleared by the file commands (dragging must not
    // continue across a file dialog).
    bool DragArmed = false;
    // The open project's path, or kUntitled.
    std::string CurrentFile = kUntitled;
    // The patch differs from the project file; shown as "*" in the caption.
    bool Modified = false;
    // The InstallationDirectory setting, normalised once at start-up.
    std::string InstallDirectory;
};

void ClearPending(EditorState& state);

// Feeds input PendingDestination.Number of cell PendingDestination.Cell from output
// PendingSource.Number of cell PendingSource.Cell, overwriting any earlier source of that
// input, then clears the pending ends. Does nothing (returns false) when an end is out of the
// two cells' input and output counts.
bool MakeConnection(EditorState& state);

// What a connection from cell source to cell destination may use: the source's outputs and
// the destination's inputs, which of those inputs are still free (an input has one source at
// most, so a connected one is not offered again), and the free input offered first.
struct ConnectionChoice {
    int OutputCount = 0;
    int InputCount = 0;
    std::array<bool, kMaxInputs + 1> InputFree{};  // element 0 unused
    int FirstFreeInput = 0;                        // 0 when no input is free
    bool Possible() const { return OutputCount > 0 && FirstFreeInput > 0; }
};

// The choice for two cells of the patch; nothing is possible for an empty or unknown cell.
ConnectionChoice ConnectionChoices(const Patch& cells, int source, int destination);

// The main window's caption: "Corvane - " + the file's name and extension (its first 12
// characters and "..." when longer), and "*" when modified.
std::string CaptionText(const EditorState& state);

}  // namespace corvane
