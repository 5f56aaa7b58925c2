// Checks the shipped sprite sheets and level map against what the game reads
// from them: grids that divide evenly, a picture in every cell the game can
// show, player frames standing on the cell's bottom edge, and a level whose
// start and enemy pocket are where the characters are placed.
//
// Run from a build folder one level below the repository root.

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Sheet {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;

    bool loaded() const { return width > 0 && height > 0; }
    unsigned char alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
};

Sheet loadSheet(const std::string& path) {
    Sheet s;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &s.width, &s.height, &channels, 4);
    if (data) {
        s.rgba.assign(data, data + static_cast<size_t>(s.width) * s.height * 4);
        stbi_image_free(data);
    } else {
        s.width = s.height = 0;
    }
    return s;
}

struct Grid {
    const char* path;
    int cols, rows;
};

const Grid kPlayer{"../art/player/playerAnim.png", 10, 12};
const Grid kEnemy{"../art/hostiles/enemyAnim1.png", 8, 3};
const Grid kTerrain{"../art/terrain/dirt.png", 10, 10};
const Grid kClouds{"../art/background/CloudsBDayZorvellin.png", 20, 20};

struct Cell {
    int col, row;
};

// Pixels of one grid cell that the fragment stage keeps (alpha >= 128).
int visiblePixels(const Sheet& s, const Grid& g, Cell c, int onlyRow = -1) {
    const int cw = s.width / g.cols, ch = s.height / g.rows;
    int count = 0;
    for (int y = 0; y < ch; ++y) {
        if (onlyRow >= 0 && y != onlyRow) continue;
        for (int x = 0; x < cw; ++x)
            if (s.alpha(c.col * cw + x, c.row * ch + y) >= 128) ++count;
    }
    return count;
}

// The game picks frames by tile index; an index shows the cell one grid row
// above the row its division names, wrapping above the top edge.
Cell cellOfIndex(int index, const Grid& g) {
    const int row = index / g.cols - 1;
    return {index % g.cols, (row + g.rows) % g.rows};
}

std::vector<int> range(int first, int count) {
    std::vector<int> v;
    for (int i = 0; i < count; ++i) v.push_back(first + i);
    return v;
}

std::vector<int> playerFrames() {
    std::vector<int> all;
    for (const auto& strip : {range(50, 6), range(40, 8), range(80, 14), range(100, 1), range(110, 6)})
        all.insert(all.end(), strip.begin(), strip.end());
    return all;
}

std::vector<std::vector<uint32_t>> readLevel(const std::string& path) {
    std::vector<std::vector<uint32_t>> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ss(line);
        std::vector<uint32_t> row;
        uint32_t code;
        while (ss >> code) row.push_back(code);
        rows.push_back(row);
    }
    return rows;
}

const char* kLevelPath = "../terrainFile/terrain.txt";

}  // namespace

TEST(Art, SheetSizesAreWholeGrids) {
    for (const Grid& g : {kPlayer, kEnemy, kTerrain, kClouds}) {
        const Sheet s = loadSheet(g.path);
        ASSERT_TRUE(s.loaded()) << g.path;
        EXPECT_EQ(s.width % g.cols, 0) << g.path << " width " << s.width;
        EXPECT_EQ(s.height % g.rows, 0) << g.path << " height " << s.height;
    }
}

TEST(Art, EveryCellTheGameShowsHasAPicture) {
    struct Case {
        Grid grid;
        std::vector<Cell> cells;
    };
    std::vector<Case> cases;

    Case player{kPlayer, {}};
    for (int i : playerFrames()) player.cells.push_back(cellOfIndex(i, kPlayer));
    cases.push_back(player);

    Case enemy{kEnemy, {}};
    for (const auto& strip : {range(16, 8), range(0, 4), range(4, 16)})
        for (int i : strip) enemy.cells.push_back(cellOfIndex(i, kEnemy));
    cases.push_back(enemy);

    // cloud shapes as (first column, row, columns wide, rows high)
    Case clouds{kClouds, {}};
    const int shapes[][4] = {{0, 0, 2, 1}, {2, 0, 2, 1}, {4, 0, 1, 1}, {5, 0, 3, 1}, {2, 1, 6, 3}};
    for (const auto& sh : shapes)
        for (int r = sh[1]; r < sh[1] + sh[3]; ++r)
            for (int c = sh[0]; c < sh[0] + sh[2]; ++c) clouds.cells.push_back({c, r});
    cases.push_back(clouds);

    const auto level = readLevel(kLevelPath);
    ASSERT_FALSE(level.empty());
    std::set<uint32_t> codes;
    for (const auto& row : level)
        for (uint32_t code : row)
            if (code) codes.insert(code);
    Case terrain{kTerrain, {}};
    for (uint32_t b : codes) {
        ASSERT_LT(b, 100u) << "block type past the sheet";
        terrain.cells.push_back({static_cast<int>(b % 10), static_cast<int>(b / 10)});
    }
    cases.push_back(terrain);

    for (const Case& c : cases) {
        const Sheet s = loadSheet(c.grid.path);
        ASSERT_TRUE(s.loaded()) << c.grid.path;
        for (Cell cell : c.cells)
            EXPECT_GT(visiblePixels(s, c.grid, cell), 0)
                << c.grid.path << " column " << cell.col << " row " << cell.row << " is empty";
    }
}

TEST(Art, PlayerFramesStandOnTheCellBottom) {
    // The collision box is flush with the sprite's bottom, so a frame that
    // floats above it would show the player hovering over the ground.
    const Sheet s = loadSheet(kPlayer.path);
    ASSERT_TRUE(s.loaded());
    const int bottomRow = s.height / kPlayer.rows - 1;
    for (int i : playerFrames()) {
        const Cell c = cellOfIndex(i, kPlayer);
        EXPECT_GT(visiblePixels(s, kPlayer, c, bottomRow), 0) << "frame index " << i;
    }
}

// Thin air under each end of the collision box in a frame's bottom row, in
// art pixels: the box spans sprite pixels 50 to 142 of 192, standing on the
// bottom edge, so a frame that shows air there stands on nothing at a ledge.
struct FootGaps {
    double left, right;
};

FootGaps footGaps(const Sheet& s, Cell c) {
    const int cw = s.width / kPlayer.cols, ch = s.height / kPlayer.rows;
    const double boxLeft = cw * 50.0 / 192, boxRight = cw * 142.0 / 192;
    int first = cw, last = -1;
    for (int x = 0; x < cw; ++x)
        if (s.alpha(c.col * cw + x, c.row * ch + ch - 1) >= 128) {
            first = std::min(first, x);
            last = std::max(last, x);
        }
    return {std::max(0.0, first - boxLeft), std::max(0.0, boxRight - (last + 1))};
}

TEST(Art, PlayerFeetReachTheEndsOfItsBox) {
    struct Case {
        const char* strip;
        std::vector<int> frames;
        double mostAir;  // art pixels at either end, in any frame of the strip
    };
    // Standing still shows boots under both ends; in the walk the feet pass
    // under the body, so the stride leaves more air at one end.
    const Case cases[] = {{"idle", range(50, 6), 3}, {"walk", range(40, 8), 10}};
    const Sheet s = loadSheet(kPlayer.path);
    ASSERT_TRUE(s.loaded());
    for (const Case& c : cases)
        for (int i : c.frames) {
            const FootGaps g = footGaps(s, cellOfIndex(i, kPlayer));
            EXPECT_LE(g.left, c.mostAir) << c.strip << " frame " << i << ": air at the back end";
            EXPECT_LE(g.right, c.mostAir) << c.strip << " frame " << i << ": air at the front end";
        }
}

TEST(Level, RowsAreFullAndWide) {
    const auto level = readLevel(kLevelPath);
    ASSERT_FALSE(level.empty());
    const size_t width = level[0].size();
    EXPECT_GE(width, 250u);
    for (size_t i = 0; i < level.size(); ++i) EXPECT_EQ(level[i].size(), width) << "row " << i;
}

TEST(Level, CharactersStartInTheRightPlaces) {
    const auto level = readLevel(kLevelPath);
    ASSERT_GT(level.size(), 70u);
    ASSERT_GE(level[0].size(), 33u);
    // the player's box starts over columns 29..32 and lands on row 53
    for (int col = 29; col <= 32; ++col) EXPECT_NE(level[53][col], 0u) << "no floor at column " << col;
    for (int row = 47; row <= 52; ++row)
        for (int col = 29; col <= 32; ++col)
            EXPECT_EQ(level[row][col], 0u) << "player starts inside a block at row " << row << " column " << col;
    // the enemy floats in an open pocket
    for (int row = 66; row <= 69; ++row)
        for (int col = 3; col <= 6; ++col)
            EXPECT_EQ(level[row][col], 0u) << "enemy pocket blocked at row " << row << " column " << col;
}

TEST(Level, EveryColumnHasAFloorBelowTheStart) {
    // There is no respawn: a column with no block at or below the start floor
    // would be a bottomless drop.
    const auto level = readLevel(kLevelPath);
    ASSERT_GT(level.size(), 53u);
    for (size_t col = 0; col < level[0].size(); ++col) {
        bool floor = false;
        for (size_t row = 53; row < level.size() && !floor; ++row) floor = level[row][col] != 0;
        EXPECT_TRUE(floor) << "column " << col;
    }
}
