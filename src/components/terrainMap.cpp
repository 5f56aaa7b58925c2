#include "terrainMap.h"

#include <cstdint>
#include <string>

namespace {

// Blanks, tabs and the CR of a CR LF line end separate codes (the C isspace set).
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Codes of one line, read from the left until no unsigned 32-bit number can be.
std::vector<unsigned int> readRow(const std::string& line) {
    const std::uint64_t largest = 4294967295u;
    std::vector<unsigned int> row;
    std::size_t at = 0;
    while (true) {
        while (at < line.size() && isBlank(line[at])) ++at;
        if (at == line.size() || !isDigit(line[at])) return row;
        std::uint64_t code = 0;
        for (; at < line.size() && isDigit(line[at]); ++at) {
            code = code * 10 + std::uint64_t(line[at] - '0');
            if (code > largest) return row;  // too big for a code: the row ends before it
        }
        row.push_back(static_cast<unsigned int>(code));
    }
}

}  // namespace

std::vector<std::vector<unsigned int>> readTerrainMap(std::istream& in) {
    std::vector<std::vector<unsigned int>> rows;
    std::string line;
    while (std::getline(in, line)) rows.push_back(readRow(line));
    return rows;
}
