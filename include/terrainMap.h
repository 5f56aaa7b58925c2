#pragma once
// Reader of the terrain map text: one row per line (LF ends a line, a CR
// before it is whitespace, a final LF starts no row). A row holds the unsigned
// decimal codes read from the left until no such number can be read: end of
// line, a character that cannot begin a number (a sign included), or a number
// above 4294967295. Digits directly followed by other text still give a code.
// Needs no GL, so it can be tested and fuzzed on its own.
//
// A level is bounded as the level converter bounds it. Its rectangle is its
// rows (every line, a blank one too) by its columns (the codes of its longest
// row, so codes past the first row's width count though they make no block);
// past any bound the map is refused while it is read, before anything grows
// past the bound, and the rest of the stream is left unread.

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

// Past these rows or columns float positions are too coarse to collide and draw.
constexpr std::size_t kMapMostRows = 32768;
constexpr std::size_t kMapMostColumns = 32768;
// Rows times columns: a million blocks is the most the game is measured to hold.
constexpr std::size_t kMapMostCells = std::size_t(1) << 20;

// The bound a map passed, if any.
enum class MapBound { none, rows, columns, cells };

// The first bound, in that order, a level of rows by columns passes, if any.
MapBound boundPassed(std::size_t rows, std::size_t columns);

// The map's rows, line by line. A map that passes a bound gives no rows, and
// the bound in *passed when it is given (else none there). Reading stops where
// the bound is passed: in is left just after the digits of the code that
// passes it, or at the start of the line that does. A read error ends the
// map where it happens, with badbit set on in.
std::vector<std::vector<unsigned int>> readTerrainMap(std::istream& in,
                                                      MapBound* passed = nullptr);

// The one line that says the map in file passes bound, then what becomes of
// the level (outcome), with no line end; empty for none.
std::string refusalLine(const std::string& file, MapBound bound,
                        const std::string& outcome = "the level is left empty");
