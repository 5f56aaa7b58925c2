// Fuzz target of the terrain map reader: any bytes must read without a fault,
// give one row per line, and keep every row's codes in the text's order.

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    const std::vector<std::vector<unsigned int>> rows = readTerrainMap(in);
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
