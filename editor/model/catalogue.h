// The module catalogue: type codes, names, and the inputs and outputs of each module type.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace corvane {

// Type codes, shared with the project files and the engine's description file.
inline constexpr std::int16_t kEmptyCell = 0;
inline constexpr std::int16_t kOscillator = 1;
inline constexpr std::int16_t kLowPassFilter = 5;
inline constexpr std::int16_t kEnvelopeGenerator = 7;
inline constexpr std::int16_t kFileDump = 16;

// The catalogue has room for codes 1 ... 17; only the four above are filled.
inline constexpr int kMaxTypeCode = 17;
inline constexpr int kMaxInputs = 5;
inline constexpr int kMaxOutputs = 2;

// Inputs and outputs are numbered from 1 as the editor shows them; element 0 is unused.
struct ModuleTypeEntry {
    std::string DisplayName;
    std::int16_t InputCount = 0;
    std::int16_t OutputCount = 0;
    std::array<std::string, kMaxInputs + 1> InputNames;
    std::array<std::string, kMaxOutputs + 1> OutputNames;
};

// Indexed by type code 0 ... 17; entry 0 and the unused codes stay empty (no inputs, no outputs).
using Catalogue = std::array<ModuleTypeEntry, kMaxTypeCode + 1>;

// Builds the catalogue.
Catalogue InitCatalogue();

// The catalogue, built once on first use and never changed.
const Catalogue& TheCatalogue();

// True for the four codes that name a module (1, 5, 7, 16).
bool IsModuleType(int typeCode);

// True for the codes a cell may hold: the four module types and 0 for an empty cell.
bool IsCellType(int typeCode);

// The catalogue entry of a cell's type code; an empty entry for 0 or any unknown code.
const ModuleTypeEntry& CatalogueEntry(int typeCode);

}  // namespace corvane
