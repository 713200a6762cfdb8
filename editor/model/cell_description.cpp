// A cell told in words: what a screen reader says and a tooltip shows about a cell of the grid.
#include "editor/model/cell_description.h"

#include <cctype>

namespace corvane {
namespace {

// Builds texts from the cell records and the catalogue, keeping no state. A cell records only the
// sources of its inputs, so InputLinks reads one cell while OutputLinks has to search the whole
// grid; both accept a connection only if FedBy does. The names, descriptions and tooltips are put
// together from these lists.
std::string Lower(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool Valid(int k) {
    return k >= 0 && k < kCellCount;
}

// The source of input i of a cell, when it names a cell and an output of that cell's type.
bool FedBy(const Patch& cells, const CellRecord& cell, int i, SourceRef& source) {
    // The index is checked before it is used on cells. A source cell that is empty has no outputs
    // in the catalogue, so a link left pointing at it counts as unconnected.
    source = cell.InputSource[static_cast<std::size_t>(i)];
    return Valid(source.Cell) && source.Output >= 1 &&
           source.Output <= CatalogueEntry(cells[source.Cell].TypeCode).OutputCount;
}

std::string Joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
    return text;
}

}  // namespace

std::string CellPlace(int k) {
    // Cells are numbered row by row from 0: index kGridColumns + 2 is "Cell 2, 3". The index is
    // not checked here, so callers do that first.
    return "Cell " + std::to_string(k / kGridColumns + 1) + ", " +
           std::to_string(k % kGridColumns + 1);
}

std::string ModuleTitle(const CellRecord& cell) {
    if (!cell.IsOccupied()) return "empty";
    const std::string& type = CatalogueEntry(cell.TypeCode).DisplayName;
    return cell.Identifier.empty() ? type : type + " " + cell.Identifier;
}

std::vector<std::string> InputLinks(const Patch& cells, int k) {
    std::vector<std::string> links;
    if (!Valid(k)) return links;
    const CellRecord& cell = cells[k];
    const ModuleTypeEntry& type = CatalogueEntry(cell.TypeCode);
    // An empty cell has an input count of 0, so it needs no test of its own. Inputs count from 1,
    // as in the catalogue.
    for (int i = 1; i <= type.InputCount; ++i) {
        SourceRef source;
        if (!FedBy(cells, cell, i, source)) continue;
        std::string link = Lower(type.InputNames[i]) + " from " + Lower(CellPlace(source.Cell));
        // Output 1 is the main output and goes without saying; of the module types only the
        // oscillator has an output 2.
        if (source.Output == 2) link += " sync output";
        links.push_back(std::move(link));
    }
    return links;
}

std::vector<std::string> OutputLinks(const Patch& cells, int k) {
    std::vector<std::string> links;
    if (!Valid(k) || !cells[k].IsOccupied()) return links;
    const ModuleTypeEntry& own = CatalogueEntry(cells[k].TypeCode);
    // Cell k itself is searched too, so a module feeding its own input is listed. Feeding two
    // inputs of one module gives two texts.
    for (int d = 0; d < kCellCount; ++d) {
        const ModuleTypeEntry& type = CatalogueEntry(cells[d].TypeCode);
        for (int i = 1; i <= type.InputCount; ++i) {
            SourceRef source;
            if (!FedBy(cells, cells[d], i, source) || source.Cell != k) continue;
            links.push_back(Lower(own.OutputNames[source.Output]) + " to " + Lower(CellPlace(d)) +
                            " " + Lower(type.InputNames[i]));
        }
    }
    return links;
}

std::string CellAccessibleName(const Patch& cells, int k) {
    if (!Valid(k)) return "";
    std::string name = CellPlace(k) + ": " + ModuleTitle(cells[k]);
    // For an empty cell there are no links, and the name ends at "empty".
    for (const std::string& link : InputLinks(cells, k)) name += ", " + link;
    return name;
}

std::string CellAccessibleDescription(const Patch& cells, int k) {
    if (!Valid(k) || !cells[k].IsOccupied()) return "";
    const std::vector<std::string> feeds = OutputLinks(cells, k);
    return feeds.empty() ? "Feeds nothing" : "Feeds: " + Joined(feeds, ", ");
}

std::string CellToolTip(const Patch& cells, int k) {
    if (!Valid(k)) return "";
    if (!cells[k].IsOccupied()) return CellPlace(k) + ": empty";
    std::string tip = ModuleTitle(cells[k]);
    // Lines for inputs begin with the input's name and lines for outputs with the output's name,
    // which tells the two directions apart.
    for (const std::string& link : InputLinks(cells, k)) tip += "\n" + link;
    for (const std::string& link : OutputLinks(cells, k)) tip += "\n" + link;
    return tip;
}

std::string CarryStatusText(const Patch& cells, int k, bool move) {
    if (!Valid(k) || !cells[k].IsOccupied()) return "";
    // Short enough for the status line of the window at its smallest: the identifier, or the
    // type when there is none.
    const std::string what = cells[k].Identifier.empty()
                                 ? CatalogueEntry(cells[k].TypeCode).DisplayName
                                 : cells[k].Identifier;
    if (move) return "Moving " + what + ": Enter on an empty cell puts it there, Escape cancels.";
    return "Connecting " + what + ": Enter on the module to feed, Escape cancels.";
}

}  // namespace corvane
