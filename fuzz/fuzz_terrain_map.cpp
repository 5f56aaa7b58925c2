// Fuzz target of the terrain map reader: any bytes must read without a fault;
// a text within the level's bounds gives one row per line and keeps every
// row's codes in the text's order, and a text is refused, with no rows, just
// when its lines and longest line pass a bound, that bound among them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "terrainMap.h"

namespace {

// Lines of the text as the reader counts them: a final line feed starts none.
std::size_t lineCount(const std::string& text) {
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    if (!text.empty() && text.back() != '\n') ++lines;
    return lines;
}

// Every code of a row is written in its line, each after the previous one.
bool codesAppearInOrder(const std::string& line, const std::vector<unsigned int>& row) {
    std::size_t at = 0;
    for (unsigned int code : row) {
        at = line.find(std::to_string(code), at);
        if (at == std::string::npos) return false;
        ++at;
    }
    return true;
}

// Codes of one line read alone, one more than a row may hold when it passes that.
std::size_t codesOf(const std::string& line) {
    std::istringstream in(line);
    MapBound passed = MapBound::none;
    const std::vector<std::vector<unsigned int>> rows = readTerrainMap(in, &passed);
    if (passed == MapBound::columns) return kMapMostColumns + 1;
    return rows.empty() ? 0 : rows[0].size();
}

// Whether a text of this many lines, the longest of that many codes, passes bound.
bool passes(MapBound bound, std::size_t lines, std::size_t longest) {
    switch (bound) {
        case MapBound::rows: return lines > kMapMostRows;
        case MapBound::columns: return longest > kMapMostColumns;
        case MapBound::cells: return lines * longest > kMapMostCells;
        case MapBound::none: return false;
    }
    return false;
}

// Whether the text's shape passes a bound: rows read, once refused, must be none.
bool refusedRightly(const std::string& text, MapBound passed, std::size_t rowsRead) {
    std::istringstream lines(text);
    std::size_t longest = 0;
    for (std::string line; std::getline(lines, line);) longest = std::max(longest, codesOf(line));
    const std::size_t count = lineCount(text);
    const bool within = !passes(MapBound::rows, count, longest) &&
                        !passes(MapBound::columns, count, longest) &&
                        !passes(MapBound::cells, count, longest);
    if (passed == MapBound::none) return within;
    return rowsRead == 0 && passes(passed, count, longest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    MapBound passed = MapBound::none;
    const std::vector<std::vector<unsigned int>> rows = readTerrainMap(in, &passed);
    if (!refusedRightly(text, passed, rows.size())) __builtin_trap();
    if (passed != MapBound::none) return 0;
    if (rows.size() != lineCount(text)) __builtin_trap();
    std::istringstream lines(text);
    std::string line;
    for (const std::vector<unsigned int>& row : rows) {
        std::getline(lines, line);
        // A code takes a digit and, before the next, a separator.
        if (2 * row.size() > line.size() + 1 || !codesAppearInOrder(line, row)) __builtin_trap();
    }
    return 0;
}
