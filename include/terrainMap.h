#pragma once
// Reader of the terrain map text: one row per line (LF ends a line, a CR
// before it is whitespace, a final LF starts no row). A row holds the unsigned
// decimal codes read from the left until no such number can be read: end of
// line, a character that cannot begin a number (a sign included), or a number
// above 4294967295. Digits directly followed by other text still give a code.
// Needs no GL, so it can be tested and fuzzed on its own.

#include <istream>
#include <vector>

std::vector<std::vector<unsigned int>> readTerrainMap(std::istream& in);
