// Tile-sheet arithmetic: single tiles (with the one-row offset and the wrap
// above the picture) and blocks of tiles with their two diagnostic lines.

#include <string>

#include <gtest/gtest.h>

#include "animationManager.h"
#include "support/gl_context.h"

namespace {

// These tests check tile rectangles as fractions of the sheet, ordered left, row edge, right, row
// edge one higher up. Tables of cases feed getUVs for single tiles and getUVsExtended for blocks,
// and the last test ties the two together. Block calls also write to stdout, so each one runs
// between starting a capture and collecting it.
struct UVCase {
    glm::ivec2 dims;
    int index;
    glm::vec4 expected;
};

class TileSetTest : public GLTest {
protected:
    tileSet sheet(glm::ivec2 dims) { return tileSet(Texture(), dims); }
};

// Compares with a tolerance of a few float steps, because quotients such as 5/12 are not exact.
void expectUVs(glm::vec4 actual, glm::vec4 expected) {
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(actual[i], expected[i]) << "component " << i;
}

TEST_F(TileSetTest, SingleTiles) {
    // With 10 columns and 10 rows, index 109 is column 9, row 10: 9/10, 10/10, 10/10, 9/10. Index
    // -1 gives row 0 and column -1, hence the negative left edge.
    const UVCase cases[] = {
        {{10, 10}, 10, {0.0f, 0.1f, 0.1f, 0.0f}},           // top-left tile
        {{10, 10}, 0, {0.0f, 0.0f, 0.1f, -0.1f}},           // above the picture: wraps
        {{10, 10}, 109, {0.9f, 1.0f, 1.0f, 0.9f}},          // bottom-right tile
        {{8, 3}, 7, {7.0f / 8, 0.0f, 1.0f, -1.0f / 3}},     // enemy walk row
        {{10, 10}, -1, {-0.1f, 0.0f, 0.0f, -0.1f}},         // truncating division
        {{10, 12}, 50, {0.0f, 5.0f / 12, 0.1f, 4.0f / 12}}, // player idle
    };
    for (const UVCase& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index));
        expectUVs(sheet(c.dims).getUVs(c.index), c.expected);
    }
}

// printed is matched byte for byte, including the space before the last newline.
struct BlockCase {
    int index, lengthX, lengthY;
    const char* printed;
    glm::vec4 expected;
};

TEST_F(TileSetTest, BlocksOfTilesPrintTheirArithmetic) {
    // Index 42 on 20 columns is column 2, row 2. Six tiles across run from 2/20 to 8/20; three
    // rows put the second component at (2 + 3 - 1)/20 = 0.2 and the fourth at (2 - 1)/20 = 0.05.
    const BlockCase cases[] = {
        {20, 2, 1, "secondTileX: 2\nuvs: 0 0.05 0.1 0 \n", {0.0f, 0.05f, 0.1f, 0.0f}},
        {22, 2, 1, "secondTileX: 2\nuvs: 0.1 0.05 0.2 0 \n", {0.1f, 0.05f, 0.2f, 0.0f}},
        {24, 1, 1, "secondTileX: 1\nuvs: 0.2 0.05 0.25 0 \n", {0.2f, 0.05f, 0.25f, 0.0f}},
        {25, 3, 1, "secondTileX: 3\nuvs: 0.25 0.05 0.4 0 \n", {0.25f, 0.05f, 0.4f, 0.0f}},
        {42, 6, 3, "secondTileX: 6\nuvs: 0.1 0.2 0.4 0.05 \n", {0.1f, 0.2f, 0.4f, 0.05f}},
        // As wide as the sheet: zero width.
        {20, 20, 1, "secondTileX: 0\nuvs: 0 0.05 0 0 \n", {0.0f, 0.05f, 0.0f, 0.0f}},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index));
        tileSet clouds = sheet({20, 20});
        testing::internal::CaptureStdout();
        glm::vec4 uvs = clouds.getUVsExtended(c.index, c.lengthX, c.lengthY);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        expectUVs(uvs, c.expected);
    }
}

TEST_F(TileSetTest, OneByOneBlockEqualsSingleTile) {
    for (int index : {0, 13, 57, 99}) {
        tileSet terrain = sheet({10, 10});
        testing::internal::CaptureStdout();
        glm::vec4 block = terrain.getUVsExtended(index, 1, 1);
        std::string printed = testing::internal::GetCapturedStdout();
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test; the uvs line after it varies with the index.
        EXPECT_EQ(printed.rfind("secondTileX: 1\n", 0), 0u) << printed;
        // Exact equality, unlike expectUVs: both paths must produce identical floats.
        EXPECT_EQ(block, terrain.getUVs(index)) << "index " << index;
    }
}

}  // namespace
