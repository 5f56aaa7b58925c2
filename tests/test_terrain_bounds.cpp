// The level's bounds as the map is read: rows, columns and cells refused one
// past each and read whole at each; a huge map refused after little more of
// the stream than the bound; the line that names the bound and the file; and
// a world on a refused map that is an empty level.

#include <algorithm>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/gl_context.h"
#include "support/scratch.h"
#include "terrainMap.h"
#include "world.h"

// Bounds by name in failure messages.
void PrintTo(MapBound bound, std::ostream* out) {
    const char* const names[] = {"none", "rows", "columns", "cells"};
    *out << names[int(bound)];
}

namespace {

const std::size_t kRows = kMapMostRows, kColumns = kMapMostColumns;

// A line of n codes "1 1 ... 1" with its line feed.
std::string line(std::size_t n) {
    std::string text;
    for (std::size_t j = 0; j < n; ++j) text += j + 1 < n ? "1 " : "1";
    return text + "\n";
}

// n lines of width codes each.
std::string lines(std::size_t n, std::size_t width) {
    const std::string one = line(width);
    std::string text;
    text.reserve(n * one.size());
    for (std::size_t i = 0; i < n; ++i) text += one;
    return text;
}

std::size_t longestRow(const std::vector<std::vector<unsigned int>>& rows) {
    std::size_t longest = 0;
    for (const auto& row : rows) longest = std::max(longest, row.size());
    return longest;
}

struct BoundCase {
    const char* what;
    std::string text;
    MapBound passed;
    std::size_t rows, longest;  // the map read, when it is not refused
};

// 1024 rows, all of one code but the last, of lastWidth: past the first
// row's width, so it makes no block but is held all the same.
std::string lastRowLonger(std::size_t lastWidth) { return lines(1023, 1) + line(lastWidth); }

TEST(TerrainMapBounds, EachBoundRefusesOnePastItAndReadsAtIt) {
    const BoundCase cases[] = {
        {"rows: at the bound", lines(kRows, 1), MapBound::none, kRows, 1},
        {"rows: at the bound, the last line without its LF", lines(kRows, 1).substr(0, 2 * kRows - 1),
         MapBound::none, kRows, 1},
        {"rows: one past", lines(kRows + 1, 1), MapBound::rows, 0, 0},
        {"rows: a blank line past", lines(kRows, 1) + "\n", MapBound::rows, 0, 0},
        {"columns: at the bound", line(kColumns), MapBound::none, 1, kColumns},
        {"columns: one past", line(kColumns + 1), MapBound::columns, 0, 0},
        {"columns: one past in a later row", line(1) + line(kColumns + 1), MapBound::columns, 0, 0},
        {"columns: past only after text that ends the row", "1 x " + line(kColumns + 1),
         MapBound::none, 1, 1},
        {"columns: past only after a number too big for a code",
         line(kColumns).substr(0, 2 * kColumns - 1) + " 4294967296 1\n", MapBound::none, 1, kColumns},
        {"cells: 1024 x 1024", lines(1024, 1024), MapBound::none, 1024, 1024},
        {"cells: 32 x 32768", lines(32, kColumns), MapBound::none, 32, kColumns},
        {"cells: 1024 x 1024 by a row past the first row's width", lastRowLonger(1024),
         MapBound::none, 1024, 1024},
        {"cells: one row more", lines(1024, 1024) + line(1), MapBound::cells, 0, 0},
        {"cells: one blank line more", lines(1024, 1024) + "\n", MapBound::cells, 0, 0},
        {"cells: one code more in the last row", lines(1023, 1024) + line(1025), MapBound::cells, 0, 0},
        {"cells: one code more past the first row's width", lastRowLonger(1025), MapBound::cells, 0, 0},
        {"cells: one row more below a row past the first row's width",
         line(1) + line(1024) + lines(1023, 1), MapBound::cells, 0, 0},
    };
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in(c.text);
        MapBound passed = MapBound::rows;  // overwritten either way
        const auto rows = readTerrainMap(in, &passed);
        EXPECT_EQ(passed, c.passed);
        EXPECT_EQ(rows.size(), c.rows);
        EXPECT_EQ(longestRow(rows), c.longest);
    }
}

// Text that repeats pattern up to size bytes, made as it is read, so a
// huge map costs no memory; it counts the bytes the reader has taken.
class RepeatedText : public std::streambuf {
public:
    RepeatedText(std::string pattern, std::size_t size) : pattern(std::move(pattern)), size(size) {}
    std::size_t taken() const { return handedOut - std::size_t(egptr() - gptr()); }

protected:
    int_type underflow() override {
        if (handedOut == size) return traits_type::eof();
        const std::size_t n = std::min(sizeof(chunk), size - handedOut);
        for (std::size_t i = 0; i < n; ++i) chunk[i] = pattern[(handedOut + i) % pattern.size()];
        handedOut += n;
        setg(chunk, chunk, chunk + n);
        return traits_type::to_int_type(chunk[0]);
    }

private:
    std::string pattern;
    std::size_t size, handedOut = 0;
    char chunk[4096];
};

struct HugeCase {
    const char* what;
    std::string pattern;
    MapBound passed;
    std::size_t mostTaken;  // the text up to the bound, and a character more
};

TEST(TerrainMapBounds, HugeMapIsRefusedAfterReadingLittleMoreThanTheBound) {
    const std::size_t hundredMB = 100u << 20;
    const HugeCase cases[] = {
        {"one line of codes", "1 ", MapBound::columns, 2 * (kColumns + 1)},
        {"line feeds", "\n", MapBound::rows, kRows + 1},
        {"lines of 1024 codes", line(1024), MapBound::cells, 1024 * 2048 + 2},
    };
    for (const HugeCase& c : cases) {
        SCOPED_TRACE(c.what);
        RepeatedText text(c.pattern, hundredMB);
        std::istream in(&text);
        MapBound passed = MapBound::none;
        EXPECT_TRUE(readTerrainMap(in, &passed).empty());
        EXPECT_EQ(passed, c.passed);
        EXPECT_LE(text.taken(), c.mostTaken);
    }
}

TEST(TerrainMapBounds, TextPastTheCodesIsSkippedToTheLineEnd) {
    // A 100 MB line whose codes end early is within the bounds and read whole.
    RepeatedText text("7 x", 100u << 20);
    std::istream in(&text);
    MapBound passed = MapBound::rows;
    EXPECT_EQ(readTerrainMap(in, &passed), (std::vector<std::vector<unsigned int>>{{7}}));
    EXPECT_EQ(passed, MapBound::none);
    EXPECT_EQ(text.taken(), 100u << 20);
}

class RefusedWorldTest : public GLTest {};

struct RefusalCase {
    const char* name;
    std::string text;
    const char* says;  // the line, after the file's name
};

TEST_F(RefusedWorldTest, RefusedMapIsAnEmptyLevelWithOneLineNamingBoundAndFile) {
    const RefusalCase cases[] = {
        {"rows.txt", lines(kRows + 1, 1),
         ": more than the 32768 rows a level may have; the level is left empty\n"},
        {"columns.txt", line(kColumns + 1),
         ": a row of more than the 32768 columns a level may have; the level is left empty\n"},
        {"cells.txt", lines(1025, 1024),
         ": more than the 1048576 cells (rows times the longest row) a level may span; "
         "the level is left empty\n"},
    };
    const int W = 64, H = 64;
    const Rgba sky = {89, 178, 255, 255};
    OffscreenTarget target(W, H);
    Shader shader = useSpriteShader(W, H);
    SpriteRenderer renderer(shader);
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratchFile(c.name, c.text);
        testing::internal::CaptureStdout();
        World world(path.c_str(), glm::vec2(32, 32));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), path + c.says);
        EXPECT_TRUE(world.tileData.empty());
        EXPECT_TRUE(world.objects.empty());
        // It plays on: nothing to meet, nothing hidden, nothing drawn.
        int met = 0;
        world.forEachTouching(c2AABB{{-1e6f, -1e6f}, {1e6f, 1e6f}}, [&met](std::size_t) { ++met; });
        EXPECT_EQ(met, 0);
        EXPECT_FALSE(world.hides({0, 0}, {1, 1}));
        target.clear(sky);
        world.drawWorld(renderer, {0, 0}, {W, H});
        world.drawWorld(renderer);
        EXPECT_EQ(target.pixel(0, 0), sky);
        EXPECT_EQ(target.pixel(W - 1, H - 1), sky);
    }
}

TEST(TerrainMapBounds, RefusalLineNamesTheFileAndTheBound) {
    EXPECT_EQ(refusalLine("../terrainFile/terrain.txt", MapBound::columns),
              "../terrainFile/terrain.txt: a row of more than the 32768 columns a level may "
              "have; the level is left empty");
    EXPECT_EQ(refusalLine("a.txt", MapBound::none), "");
}

}  // namespace
