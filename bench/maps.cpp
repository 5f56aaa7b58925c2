#include "maps.h"

#include <fstream>

#include <unistd.h>

namespace {

// Wide enough that a run of steps at walking speed stays over the slab.
const int kColumns = 200;
// Row 53 starts at y = 1696, just below the player's feet (1500 + 192).
const int kEmptyRowsAbove = 53;
const unsigned kTopTile = 1;
const unsigned kFillTile = 11;

// One map line of kColumns copies of code.
std::string row(unsigned code) {
    std::string line;
    for (int j = 0; j < kColumns; ++j) line += std::to_string(code) + (j + 1 < kColumns ? " " : "");
    return line + "\n";
}

}  // namespace

std::string writeGeneratedMap(const std::filesystem::path& dir, int blocks) {
    const int slabRows = (blocks + kColumns - 1) / kColumns;
    const std::filesystem::path path = dir / ("generated-" + std::to_string(blocks) + ".txt");
    std::ofstream out(path);
    // The first row is empty but full width: it sets the map's width.
    for (int i = 0; i < kEmptyRowsAbove; ++i) out << row(0);
    for (int i = 0; i < slabRows; ++i) out << row(i == 0 ? kTopTile : kFillTile);
    return path.string();
}

std::filesystem::path scratchFolder() {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("game-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}
