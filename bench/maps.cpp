/*
 * Builds the levels and folders the benchmark starts the game on. writeRepeatedMap first plans how
 * many blocks each output column keeps, then writes the shipped rows repeated to the right, or
 * solid rock when that plan passes the level's bounds. runFolderFor lays a finished map out among
 * links to the game's assets, below a folder such as the one scratchFolder makes.
 */
#include "maps.h"

#include <fstream>

#include <unistd.h>

#include "terrainMap.h"

namespace {

using Rows = std::vector<std::vector<unsigned int>>;

// Code of the shipped map at (row, column); cells past a short row are empty.
unsigned int cell(const Rows& rows, std::size_t i, std::size_t j) {
    return j < rows[i].size() ? rows[i][j] : 0u;
}

// Blocks of each shipped column taken, in order, until there are `blocks`.
std::vector<std::size_t> columnsFor(const Rows& shipped, std::size_t width, int blocks) {
    std::vector<std::size_t> perColumn(width, 0);
    std::size_t total = 0;
    for (std::size_t j = 0; j < width; ++j)
        for (std::size_t i = 0; i < shipped.size(); ++i) perColumn[j] += cell(shipped, i, j) != 0;
    for (std::size_t n : perColumn) total += n;
    std::vector<std::size_t> taken;
    // With no block to take, the loop below would never lower left, and a width of 0 would make
    // its modulo divide by zero.
    if (total == 0) return taken;
    for (std::size_t left = std::size_t(blocks); left > 0;) {
        // An empty shipped column takes 0 but still gets its place, so gaps repeat too. With
        // columns of 3, 0 and 2 blocks and 7 wanted, the result is 3, 0, 2, 2.
        const std::size_t n = std::min(left, perColumn[taken.size() % width]);
        taken.push_back(n);
        left -= n;
    }
    return taken;
}

// Rock of exactly `blocks` blocks in full-height columns of the largest
// level, the last column cut short from the bottom.
void writeRock(std::ofstream& out, std::size_t blocks) {
    const std::size_t rows = kMapMostCells / kMapMostColumns;
    // Rounded up: 1000 blocks at 32 rows need 32 columns, and the last, starting at block 992,
    // fills only its top 8 cells.
    const std::size_t columns = (blocks + rows - 1) / rows;
    const unsigned int rock = 6;  // the shipped level's commonest block
    for (std::size_t i = 0; i < rows; ++i) {
        std::string line;
        for (std::size_t c = 0; c < columns; ++c) {
            line += std::to_string(c * rows + i < blocks ? rock : 0u);
            line += c + 1 < columns ? ' ' : '\n';
        }
        out << line;
    }
}

}  // namespace

std::string writeRepeatedMap(const std::filesystem::path& dir, const Rows& shipped, int blocks) {
    const std::filesystem::path path = dir / ("repeated-" + std::to_string(blocks) + ".txt");
    std::ofstream out(path);
    const std::size_t width = shipped.empty() ? 0 : shipped[0].size();
    const std::vector<std::size_t> taken = columnsFor(shipped, width, blocks);
    if (boundPassed(shipped.size(), taken.size()) != MapBound::none) {
        writeRock(out, std::size_t(blocks));
        return path.string();
    }
    // Blocks of each column kept so far, from the top, row by row.
    std::vector<std::size_t> kept(taken.size(), 0);
    for (std::size_t i = 0; i < shipped.size(); ++i) {
        std::string line;
        for (std::size_t c = 0; c < taken.size(); ++c) {
            unsigned int code = cell(shipped, i, c % width);
            // Air leaves kept alone, since the test stops at code 0. Of 5 blocks in a column with
            // 2 taken, the upper 2 stay and the lower 3 become 0.
            if (code != 0 && kept[c]++ >= taken[c]) code = 0;
            line += std::to_string(code);
            line += c + 1 < taken.size() ? ' ' : '\n';
        }
        out << line;
    }
    return path.string();
}

std::filesystem::path runFolderFor(const std::filesystem::path& dir,
                                   const std::filesystem::path& data, const std::string& map) {
    namespace fs = std::filesystem;
    const fs::path root = dir / fs::path(map).stem();
    const fs::path run = root / "run";
    fs::create_directories(run / "art" / "hostiles");
    fs::create_directories(root / "terrainFile");
    // Targets are made absolute because a relative one would be resolved from the link's own
    // folder. Creating a link that exists throws, so a map stem can be laid out only once in dir.
    fs::create_symlink(fs::absolute(data / "shaders"), root / "shaders");
    fs::create_symlink(fs::absolute(data / "art"), root / "art");
    fs::create_symlink(fs::absolute(data / "art" / "hostiles" / "enemyAnim1.png"),
                       run / "art" / "hostiles" / "enemyAnim1.png");
    fs::copy_file(map, root / "terrainFile" / "terrain.txt");
    return run;
}

std::filesystem::path scratchFolder() {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("game-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}
