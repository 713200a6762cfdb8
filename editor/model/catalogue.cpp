// The module catalogue: type codes, names, and the inputs and outputs of each module type.
#include "editor/model/catalogue.h"

namespace corvane {

// Fills a table indexed by type code and answers questions about cell types from it. The table is
// built once, on the first call of TheCatalogue, and read from then on. Codes without a module
// keep the zero counts of the initial {}, so loops over their inputs or outputs do nothing.
Catalogue InitCatalogue() {
    Catalogue catalogue{};
    catalogue[kOscillator] = {
        "Oscillator",
        5,
        2,
        {"", "Frequency", "Freq mod 1", "Freq mod 2", "Pulse width", "Sync input"},
        {"", "Main output", "Sync output"}};
    catalogue[kLowPassFilter] = {
        "Low-pass filter",
        5,
        1,
        {"", "Audio input", "Cut-off freq", "Cut-off mod 1", "Cut-off mod 2", "Resonance"},
        {"", "Main output", ""}};
    catalogue[kEnvelopeGenerator] = {
        "Envelope generator", 1, 1, {"", "Sync input", "", "", "", ""}, {"", "Main output", ""}};
    catalogue[kFileDump] = {"File dump", 1, 0, {"", "Audio input", "", "", "", ""}, {"", "", ""}};
    return catalogue;
}

const Catalogue& TheCatalogue() {
    // Initialising a local static is thread-safe in C++, so first calls from two threads still
    // build one table.
    static const Catalogue catalogue = InitCatalogue();
    return catalogue;
}

bool IsModuleType(int typeCode) {
    return typeCode == kOscillator || typeCode == kLowPassFilter ||
           typeCode == kEnvelopeGenerator || typeCode == kFileDump;
}

bool IsCellType(int typeCode) {
    return typeCode == kEmptyCell || IsModuleType(typeCode);
}

const ModuleTypeEntry& CatalogueEntry(int typeCode) {
    const Catalogue& catalogue = TheCatalogue();
    // The check comes before the indexing: a code such as -1 or 99 would fall outside the array,
    // and gets entry 0 instead.
    return IsModuleType(typeCode) ? catalogue[typeCode] : catalogue[kEmptyCell];
}

}  // namespace corvane
