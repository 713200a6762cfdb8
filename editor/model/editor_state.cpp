// The editor's state beside the patch, and the edits that go through it.
#include "editor/model/editor_state.h"

#include "editor/model/paths.h"

namespace corvane {

// Makes connections between cells and builds the window caption. ConnectionChoices reports what
// two cells offer, marking connected inputs as taken; MakeConnection takes the pending ends from
// EditorState, checks them against the catalogue counts and stores the source in the destination
// cell.
void ClearPending(EditorState& state) {
    state.PendingSource = PendingEnd{};
    state.PendingDestination = PendingEnd{};
}

bool MakeConnection(EditorState& state) {
    const PendingEnd source = state.PendingSource;
    const PendingEnd destination = state.PendingDestination;
    auto inCells = [](int k) { return k >= 0 && k < kCellCount; };
    bool valid = inCells(source.Cell) && inCells(destination.Cell);
    if (valid) {
        // Looked up only after both cell numbers passed, since they index Cells here.
        const ModuleTypeEntry& from = CatalogueEntry(state.Cells[source.Cell].TypeCode);
        const ModuleTypeEntry& to = CatalogueEntry(state.Cells[destination.Cell].TypeCode);
        valid = source.Number >= 1 && source.Number <= from.OutputCount &&
                destination.Number >= 1 && destination.Number <= to.InputCount;
    }
    if (valid)
        state.Cells[destination.Cell].InputSource[destination.Number] = {source.Cell,
                                                                         source.Number};
    // Cleared after a refusal too, so a rejected end cannot pair with the next one chosen.
    ClearPending(state);
    return valid;
}

ConnectionChoice ConnectionChoices(const Patch& cells, int source, int destination) {
    ConnectionChoice choice;
    auto inCells = [](int k) { return k >= 0 && k < kCellCount; };
    if (!inCells(source) || !inCells(destination)) return choice;
    choice.OutputCount = CatalogueEntry(cells[source].TypeCode).OutputCount;
    choice.InputCount = CatalogueEntry(cells[destination].TypeCode).InputCount;
    // Counting down leaves the lowest free input in FirstFreeInput: with inputs 1 and 3 free it is
    // set to 3, then to 1.
    for (int i = choice.InputCount; i >= 1; --i) {
        choice.InputFree[i] = !cells[destination].IsConnected(i);
        if (choice.InputFree[i]) choice.FirstFreeInput = i;
    }
    return choice;
}

std::string CaptionText(const EditorState& state) {
    std::string name = kUntitled;
    if (state.CurrentFile != kUntitled) {
        PathParts parts = SplitPath(state.CurrentFile);
        name = parts.BaseName + parts.Extension;
        // LONGPROJECTNAME.CVN shows as LONGPROJECTN..., while a name of exactly 12 characters
        // stays whole.
        if (name.size() > 12) name = name.substr(0, 12) + "...";
    }
    return std::string(kAppTitle) + " - " + name + (state.Modified ? "*" : "");
}

}  // namespace corvane
