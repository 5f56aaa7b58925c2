// Terrain blocks: box, UV rectangle and quad from the block type, and the tile
// drawn at the block's world rectangle by the real sprite shader.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "object.h"
#include "support/gl_context.h"

namespace {

class ObjectTest : public GLTest {};

struct TypeCase {
    int blockType;
    glm::vec4 uvs;
};

TEST_F(ObjectTest, TypePicksTheTileOfItsColumnAndRow) {
    const TypeCase cases[] = {
        {1, {0.1f, 0.1f, 0.2f, 0.0f}},
        {0, {0.0f, 0.1f, 0.1f, 0.0f}},    // top-left tile
        {12, {0.2f, 0.2f, 0.3f, 0.1f}},   // column 2 of row 1
        {99, {0.9f, 1.0f, 1.0f, 0.9f}},   // bottom-right tile
        {100, {0.0f, 1.1f, 0.1f, 1.0f}},  // past the picture: repeats type 0
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.blockType));
        Object block(Texture(), {0, 0}, {32, 32}, c.blockType);
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(block.spriteUVs[k], c.uvs[k]);
    }
}

TEST_F(ObjectTest, QuadAndBoxCoverTheBlockInWorldUnits) {
    Object block(Texture(), {0, 0}, {32, 32}, 1);
    EXPECT_EQ(block.rotation, 0.0f);
    EXPECT_EQ(block.objectBody.min.x, 0.0f);
    EXPECT_EQ(block.objectBody.min.y, 0.0f);
    EXPECT_EQ(block.objectBody.max.x, 32.0f);
    EXPECT_EQ(block.objectBody.max.y, 32.0f);
    const float expected[16] = {0, 32, 0.1f, 0.1f, 32, 0, 0.2f, 0,
                                0, 0,  0.1f, 0,    32, 32, 0.2f, 0.1f};
    // The GL side waits for the first draw, is made once, and holds the quad.
    EXPECT_EQ(block.quadVAO, 0u);
    EXPECT_EQ(block.VBO, 0u);
    OffscreenTarget target(64, 64);
    Shader shader = useSpriteShader(64, 64);
    shader.SetMatrix4("model", glm::mat4(1.0f));
    SpriteRenderer renderer(shader);
    shader.Use();
    block.drawObject(renderer);
    const GLuint made[3] = {block.quadVAO, block.VBO, block.EBO};
    block.drawObject(renderer);
    EXPECT_NE(made[0], 0u);
    EXPECT_EQ(block.quadVAO, made[0]);
    EXPECT_EQ(block.VBO, made[1]);
    EXPECT_EQ(block.EBO, made[2]);
    float uploaded[16] = {};
    glBindBuffer(GL_ARRAY_BUFFER, block.VBO);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(uploaded), uploaded);
    for (int k = 0; k < 16; ++k) {
        EXPECT_FLOAT_EQ(block.vertices[k], expected[k]) << "float " << k;
        EXPECT_EQ(uploaded[k], block.vertices[k]) << "float " << k;
    }
}

// A block makes its quad on its first draw; the index buffer it fills must
// not replace that of the vertex array another draw left bound.
TEST_F(ObjectTest, FirstDrawLeavesTheBoundArraysIndexBuffer) {
    OffscreenTarget target(64, 64);
    Shader shader = useSpriteShader(64, 64);
    SpriteRenderer renderer(shader);
    GLuint otherArray = 0, otherIndices = 0;
    glGenVertexArrays(1, &otherArray);
    glGenBuffers(1, &otherIndices);
    glBindVertexArray(otherArray);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, otherIndices);
    Object block(Texture(), {0, 0}, {32, 32}, 1);
    block.drawObject(renderer);
    glBindVertexArray(otherArray);
    GLint bound = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), otherIndices);
    glBindVertexArray(0);
}

TEST_F(ObjectTest, LargestTypesWrapWithoutOverflow) {
    Object largest(Texture(), {0, 0}, {32, 32}, 2147483647);  // index wraps past INT_MAX
    EXPECT_FLOAT_EQ(largest.spriteUVs.x, -0.9f);
    Object allBits(Texture(), {0, 0}, {32, 32}, blockTypeOf(4294967295u));
    EXPECT_EQ(allBits.blockType, -1);
    EXPECT_FLOAT_EQ(allBits.spriteUVs.x, 0.9f);
}

// A 10 x 10 sheet of 2 x 2-texel tiles; every texel has a colour of its own,
// so a read-back pixel tells which tile and which corner of it is shown.
class BlockDrawTest : public GLTest {
protected:
    static Rgba texel(int x, int y) {
        return {Rgba::value_type(x * 12), Rgba::value_type(y * 12), 100, 255};
    }

    Texture sheet() {
        std::vector<Rgba> pixels;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) pixels.push_back(texel(x, y));
        return makeTexture(20, 20, pixels.data());
    }

    // Draws one block at (40, 24), 32 x 32, and checks the four quarters of its
    // rectangle show the four texels of tile (column, row), upright.
    void expectTileDrawn(int blockType, int column, int row) {
        OffscreenTarget target(128, 96);
        Shader shader = useSpriteShader(128, 96);
        shader.SetMatrix4("model", glm::mat4(1.0f));
        SpriteRenderer renderer(shader);
        shader.Use();
        const Rgba clear = {0, 0, 0, 255};
        target.clear(clear);
        Object block(sheet(), {40, 24}, {32, 32}, blockType);
        block.drawObject(renderer);
        EXPECT_EQ(target.pixel(48, 32), texel(2 * column, 2 * row));
        EXPECT_EQ(target.pixel(64, 32), texel(2 * column + 1, 2 * row));
        EXPECT_EQ(target.pixel(48, 48), texel(2 * column, 2 * row + 1));
        EXPECT_EQ(target.pixel(64, 48), texel(2 * column + 1, 2 * row + 1));
        EXPECT_EQ(target.pixel(40, 24), texel(2 * column, 2 * row));  // corners are inside
        EXPECT_EQ(target.pixel(71, 55), texel(2 * column + 1, 2 * row + 1));
        for (glm::ivec2 outside : {glm::ivec2(39, 30), glm::ivec2(72, 30), glm::ivec2(50, 23),
                                   glm::ivec2(50, 56)})
            EXPECT_EQ(target.pixel(outside.x, outside.y), clear) << outside.x << ", " << outside.y;
    }
};

TEST_F(BlockDrawTest, DrawsItsTileAtItsWorldRectangle) { expectTileDrawn(12, 2, 1); }

TEST_F(BlockDrawTest, TypeHundredRepeatsTypeZero) { expectTileDrawn(100, 0, 0); }

}  // namespace
