// The terrain map text and the world built from it: rows, codes, where a row
// ends, and the blocks placed on the 0.99-pitch grid.

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/gl_context.h"
#include "support/scratch.h"
#include "terrainMap.h"
#include "world.h"

namespace {

using Rows = std::vector<std::vector<unsigned int>>;

Rows read(const std::string& text) {
    std::istringstream in(text);
    return readTerrainMap(in);
}

// One line of map text and the codes its row should hold. The text is a C string, so a NUL byte
// can't be tried here and has a test of its own.
struct LineCase {
    const char* text;
    std::vector<unsigned int> row;
};

TEST(TerrainMapReader, RowEndsWhereNoCodeCanBeRead) {
    const LineCase cases[] = {
        {"3 x 4", {3}},
        {"12abc 5", {12}},
        {"1.5 2", {1}},
        {"x 1 2", {}},
        {" \t 7\t\t8   ", {7, 8}},
        {"4294967295 1", {4294967295u, 1}},
        {"4294967296 1", {}},                 // one above the largest code
        {"5 99999999999999999999 6", {5}},
        {"000000000000000000042 1", {42, 1}},  // leading zeros are not a size
        {"-1 2", {}},                          // a sign is not part of a code
        {"+5 2", {}},
        {"3 -1", {3}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(std::string("line \"") + c.text + "\"");
        // Rows{c.row} is a list of one row, so a line with no readable code must still give a row,
        // an empty one, rather than no rows.
        EXPECT_EQ(read(c.text), Rows{c.row});
    }
}

TEST(TerrainMapReader, NulByteEndsItsRow) {
    // The length 7 carries the text past the NUL, where a plain literal would stop at "1 ". The 2
    // is dropped with the rest of its line, yet the line feed behind it still starts the row of 3.
    EXPECT_EQ(read(std::string("1 \0 2\n3", 7)), (Rows{{1}, {3}}));
}

TEST(TerrainMapReader, LinesAreRowsAndAFinalLineFeedStartsNone) {
    EXPECT_EQ(read(""), Rows{});
    // Rows{} above has no rows, while Rows{{}} has one empty row.
    EXPECT_EQ(read("\n"), Rows{{}});
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(read("1 2\n3"), (Rows{{1, 2}, {3}}));
    EXPECT_EQ(read("1 2\n3\n"), (Rows{{1, 2}, {3}}));
    EXPECT_EQ(read("1 2\n\n3\n\n"), (Rows{{1, 2}, {}, {3}, {}}));
}

TEST(TerrainMapReader, CarriageReturnLineEndsReadAsLineFeeds) {
    EXPECT_EQ(read("1 1 0 5\r\n0 12 12 12 7\r\n"), read("1 1 0 5\n0 12 12 12 7\n"));
    EXPECT_EQ(read("3\r"), (Rows{{3}}));
}

TEST(TerrainMapReader, VeryLongLineIsReadWhole) {
    // As many codes as a row may hold, wide apart: some 400 000 characters.
    std::string line;
    for (std::size_t i = 0; i < kMapMostColumns; ++i) line += "7 \t          ";
    // The 1 on a second line shows that the reader finds the long line's end, and that the blanks
    // after its last code don't count as one more column.
    Rows rows = read(line + "\n1");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], std::vector<unsigned int>(kMapMostColumns, 7));
}

// What one block should be: its type, its top-left and bottom-right corners, and its sheet
// rectangle as u, v, u, v.
struct BlockRow {
    int blockType;
    glm::vec2 position, max;
    glm::vec4 uvs;
};

void expectVec(glm::vec2 actual, glm::vec2 expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
}

class WorldTest : public GLTest {
protected:
    // The scratch path's temporary string lives until the constructor returns. The World is built
    // straight into the caller's variable, so no second World holds the same block pointers.
    World load(const std::string& name, const std::string& text) {
        return World(scratchFile(name, text).c_str(), glm::vec2(32, 32));
    }
};

TEST_F(WorldTest, TwoLineMapGivesTheSixBlocksInOrder) {
    World world = load("two-lines.txt", "1 1 0 5\n0 12 12 12 7");
    EXPECT_EQ(world.tileData, (Rows{{1, 1, 0, 5}, {0, 12, 12, 12, 7}}));
    // The first row sets four columns, so the second row's 7 makes no block, and neither do the
    // zeros. An empty cell still takes its place: the 5 stands in column 3, at 3 * 31.68 = 95.04.
    // Type 12 is column 2, row 1 of the sheet's tenths, hence u from 0.2 to 0.3 and v between 0.1
    // and 0.2.
    const BlockRow expected[] = {
        {1, {0, 0}, {32, 32}, {0.1f, 0.1f, 0.2f, 0.0f}},
        {1, {31.68f, 0}, {63.68f, 32}, {0.1f, 0.1f, 0.2f, 0.0f}},
        {5, {95.04f, 0}, {127.04f, 32}, {0.5f, 0.1f, 0.6f, 0.0f}},
        {12, {31.68f, 32}, {63.68f, 64}, {0.2f, 0.2f, 0.3f, 0.1f}},
        {12, {63.36f, 32}, {95.36f, 64}, {0.2f, 0.2f, 0.3f, 0.1f}},
        {12, {95.04f, 32}, {127.04f, 64}, {0.2f, 0.2f, 0.3f, 0.1f}},
    };
    ASSERT_EQ(world.objects.size(), 6u);
    for (int b = 0; b < 6; ++b) {
        SCOPED_TRACE("block " + std::to_string(b + 1));
        const Object& block = *world.objects[b];
        EXPECT_EQ(block.blockType, expected[b].blockType);
        expectVec(block.position, expected[b].position);
        expectVec(block.size, {32, 32});
        expectVec({block.objectBody.min.x, block.objectBody.min.y}, expected[b].position);
        expectVec({block.objectBody.max.x, block.objectBody.max.y}, expected[b].max);
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(block.spriteUVs[k], expected[b].uvs[k]);
        EXPECT_EQ(block.sprite.ID, world.Sprite.ID);
    }
}

TEST_F(WorldTest, ColumnPitchIsNinetyNinePercentInSinglePrecision) {
    std::string row;
    for (int j = 0; j < 30; ++j) row += "1 ";
    World wide = load("wide.txt", row + "\n1");
    // Thirty blocks in the first row and one in the second, which is objects[30]; the indexing
    // below relies on this count.
    ASSERT_EQ(wide.objects.size(), 31u);
    // Columns 7 and 29 come out differently when 0.99 is taken in double precision.
    const std::pair<int, float> columns[] = {{1, 31.68f}, {7, 221.76001f}, {29, 918.720032f}};
    // Compared exactly, because the two roundings lie one float step apart and EXPECT_FLOAT_EQ
    // would let four pass.
    for (const auto& column : columns)
        EXPECT_EQ(wide.objects[column.first]->position.x, column.second) << column.first;
    EXPECT_EQ(wide.objects[30]->position, glm::vec2(0, 32));  // rows step by a full block
}

TEST_F(WorldTest, OnlyTheFirstRowsWidthMakesBlocks) {
    // The first row is two codes wide, so 5, 6 and 9 lie past it and make no block.
    World world = load("longer-rows.txt", "1 2\n3 4 5 6\n7 8 9");
    EXPECT_EQ(world.tileData.size(), 3u);
    std::vector<int> types;
    for (Object* block : world.objects) types.push_back(block->blockType);
    EXPECT_EQ(types, (std::vector<int>{1, 2, 3, 4, 7, 8}));
}

TEST_F(WorldTest, ShortRowsHaveEmptyCellsPastTheirEnd) {
    World world = load("short-rows.txt", "1 2 3\n4\n\n5 6 7\n");
    std::vector<glm::vec2> positions;
    for (Object* block : world.objects) positions.push_back(block->position);
    // 3 + 1 + 0 + 3 blocks. The blank line still takes up a row, which puts the 5 at y = 3 * 32 =
    // 96.
    ASSERT_EQ(world.objects.size(), 7u);
    expectVec(positions[3], {0, 32});  // the one cell of the short row
    expectVec(positions[4], {0, 96});  // the blank row made no block
}

TEST_F(WorldTest, FirstRowWithoutCodesMakesNoBlocks) {
    // The x ends the first row before any code, so the width is 0 and the second row's codes make
    // nothing, though both rows stay in tileData.
    World world = load("no-width.txt", "x 1\n1 1");
    EXPECT_EQ(world.tileData.size(), 2u);
    EXPECT_TRUE(world.objects.empty());
}

TEST_F(WorldTest, EmptyMissingOrUnreadableMapIsAnEmptyLevelWithoutAMessage) {
    // Capturing starts before the worlds are built, since a message would be printed during
    // construction.
    testing::internal::CaptureStdout();
    World empty = load("empty.txt", "");
    World missing(missingFile("terrain.txt").c_str(), glm::vec2(32, 32));
    // The probe file is written only to learn a folder that exists; its path stands for a map that
    // is there but can't be read as text.
    const std::string folder = std::filesystem::path(scratchFile("probe.txt", "")).parent_path();
    World unreadable(folder.c_str(), glm::vec2(32, 32));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    for (const World* world : {&empty, &missing, &unreadable}) {
        EXPECT_TRUE(world->tileData.empty());
        EXPECT_TRUE(world->objects.empty());
    }
}

TEST_F(WorldTest, LargestCodeWrapsToANegativeType) {
    // The fourth number is one above the largest code and ends the row, so the 1 is never read and
    // three blocks remain.
    World world = load("huge.txt", "4294967295 2147483648 2147483647 4294967296 1");
    ASSERT_EQ(world.objects.size(), 3u);
    EXPECT_EQ(world.objects[0]->blockType, -1);
    // Code 2147483648 wraps to the smallest int, written as a difference because 2147483648 itself
    // doesn't fit an int literal.
    EXPECT_EQ(world.objects[1]->blockType, -2147483647 - 1);
    EXPECT_EQ(world.objects[2]->blockType, 2147483647);
    // Type -1 reads sheet index 9.
    const glm::vec4 expected(0.9f, 0.0f, 1.0f, -0.1f);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(world.objects[0]->spriteUVs[k], expected[k]);
}

}  // namespace
