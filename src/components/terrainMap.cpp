#include "terrainMap.h"

#include <algorithm>
#include <cstdint>
#include <streambuf>
#include <utility>

namespace {

using Rows = std::vector<std::vector<unsigned int>>;

const int kEnd = std::char_traits<char>::eof();

// Blanks, tabs and the CR of a CR LF line end separate codes (the C isspace set).
bool isBlank(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(int c) { return c >= '0' && c <= '9'; }

// The rows read so far and the longest of them, against the level's bounds.
struct Reading {
    Rows rows;
    std::size_t longest = 0;

    // The bound one more row passes, if any.
    MapBound rowPasses() const { return boundPassed(rows.size() + 1, longest); }

    // The bound one more code in the last row passes, if any.
    MapBound codePasses() const {
        return boundPassed(rows.size(), std::max(longest, rows.back().size() + 1));
    }

    // Appends code to the last row.
    void add(unsigned int code) {
        rows.back().push_back(code);
        longest = std::max(longest, rows.back().size());
    }
};

// Codes of the line at in, into the last row, from the left until no unsigned
// 32-bit number can be read or one more code would pass a bound (returned);
// leaves in at the character that ended the row.
MapBound readRow(std::streambuf& in, Reading& reading) {
    const std::uint64_t largest = 4294967295u;
    for (int c = in.sgetc();;) {
        while (isBlank(c)) c = in.snextc();
        if (!isDigit(c)) return MapBound::none;
        std::uint64_t code = 0;
        for (; isDigit(c); c = in.snextc()) {
            code = code * 10 + std::uint64_t(c - '0');
            if (code > largest) return MapBound::none;  // too big for a code: the row ends before it
        }
        const MapBound passed = reading.codePasses();
        if (passed != MapBound::none) return passed;
        reading.add(static_cast<unsigned int>(code));
    }
}

// Takes the rest of the line, its line feed included, without keeping it.
void skipLine(std::streambuf& in) {
    for (int c = in.sgetc(); c != kEnd; c = in.snextc())
        if (c == '\n') {
            in.sbumpc();
            return;
        }
}

// Rows into reading, line by line, until the end or the bound passed (returned).
MapBound readRows(std::streambuf& in, Reading& reading) {
    while (in.sgetc() != kEnd) {
        MapBound passed = reading.rowPasses();
        if (passed != MapBound::none) return passed;
        reading.rows.emplace_back();
        passed = readRow(in, reading);
        if (passed != MapBound::none) return passed;
        skipLine(in);
    }
    return MapBound::none;
}

}  // namespace

MapBound boundPassed(std::size_t rows, std::size_t columns) {
    if (rows > kMapMostRows) return MapBound::rows;
    if (columns > kMapMostColumns) return MapBound::columns;
    if (rows * columns > kMapMostCells) return MapBound::cells;
    return MapBound::none;
}

std::vector<std::vector<unsigned int>> readTerrainMap(std::istream& in, MapBound* passed) {
    Reading reading;
    MapBound bound = MapBound::none;
    if (const std::istream::sentry readable{in, true}) {
        try {
            bound = readRows(*in.rdbuf(), reading);
            if (bound == MapBound::none) in.setstate(std::ios::eofbit);
        } catch (...) {
            // A read error (a folder, a failing disk) ends the map, as it ends a stream's read.
            in.setstate(std::ios::badbit);
        }
    }
    if (passed != nullptr) *passed = bound;
    return bound == MapBound::none ? std::move(reading.rows) : Rows();
}

std::string refusalLine(const std::string& file, MapBound bound, const std::string& outcome) {
    std::string what;
    switch (bound) {
        case MapBound::rows:
            what = "more than the " + std::to_string(kMapMostRows) + " rows a level may have";
            break;
        case MapBound::columns:
            what = "a row of more than the " + std::to_string(kMapMostColumns) +
                   " columns a level may have";
            break;
        case MapBound::cells:
            what = "more than the " + std::to_string(kMapMostCells) +
                   " cells (rows times the longest row) a level may span";
            break;
        case MapBound::none:
            return "";
    }
    return file + ": " + what + "; " + outcome;
}
