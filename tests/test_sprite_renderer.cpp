// Sprites drawn with the real sprite shader and read back: placement, the UV
// rectangle, mirroring, the ignored rotation and see-through texels.

#include <vector>

#include <gtest/gtest.h>

#include "logic/spriteRenderer.h"
#include "support/gl_context.h"

namespace {

// Opaque black differs from all four quadrant colours, so a pixel still holding it was not covered
// by the picture.
const Rgba kClear{0, 0, 0, 255};
const Rgba kTopLeft{255, 0, 0, 255}, kTopRight{0, 255, 0, 255};
const Rgba kBottomLeft{0, 0, 255, 255}, kBottomRight{255, 255, 0, 255};
// White appears in no other constant here, so a zero-alpha texel written without blending would
// show up as a wrong colour.
const Rgba kSeeThrough{255, 255, 255, 0};

// Members are built in declaration order, so shader must stay above renderer, which is constructed
// from it.
class SpriteRendererTest : public GLTest {
protected:
    static constexpr int kSize = 64;
    // Target and shader share kSize, so one sprite unit is one pixel and the tests can read back
    // at the coordinates they draw at.
    OffscreenTarget target{kSize, kSize};
    Shader shader = useSpriteShader(kSize, kSize);
    SpriteRenderer renderer{shader};
    // A 2 x 2 picture, one colour per quadrant, given from the top row down.
    const Rgba quadrants[4] = {kTopLeft, kTopRight, kBottomLeft, kBottomRight};
    Texture picture = makeTexture(2, 2, quadrants);

    void SetUp() override { target.clear(kClear); }

    std::vector<Rgba> frame() const {
        std::vector<Rgba> pixels;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) pixels.push_back(target.pixel(x, y));
        return pixels;
    }
};

TEST_F(SpriteRendererTest, PositionAndSizeLandOnTheirPixels) {
    // The UV rectangle is left, bottom, right, top, with v = 0 at the picture's top row, so {0, 1,
    // 1, 0} is the whole picture upright. The sprite covers x 8 to 39 (8 + 32 - 1) and y 16 to 31.
    renderer.DrawSprite(picture, {8, 16}, {0, 1, 1, 0}, {32, 16}, 0);
    EXPECT_EQ(target.pixel(8, 16), kTopLeft);
    EXPECT_EQ(target.pixel(39, 16), kTopRight);
    EXPECT_EQ(target.pixel(8, 31), kBottomLeft);
    EXPECT_EQ(target.pixel(39, 31), kBottomRight);
    // One pixel beyond the left, right, top and bottom edges in turn.
    for (auto [x, y] : {std::pair{7, 20}, {40, 20}, {20, 15}, {20, 32}})
        EXPECT_EQ(target.pixel(x, y), kClear) << x << ", " << y;
}

TEST_F(SpriteRendererTest, UVRectanglePicksTheTexels) {
    // Right column, top row: the whole sprite shows the top-right quadrant.
    renderer.DrawSprite(picture, {0, 0}, {0.5f, 0.5f, 1, 0}, {16, 16}, 0);
    EXPECT_EQ(target.pixel(1, 1), kTopRight);
    EXPECT_EQ(target.pixel(14, 14), kTopRight);
}

TEST_F(SpriteRendererTest, LeftGreaterThanRightMirrors) {
    // Only u is swapped, so the columns trade places while the rows stay.
    renderer.DrawSprite(picture, {0, 0}, {1, 1, 0, 0}, {32, 32}, 0);
    EXPECT_EQ(target.pixel(4, 4), kTopRight);
    EXPECT_EQ(target.pixel(28, 4), kTopLeft);
    EXPECT_EQ(target.pixel(4, 28), kBottomRight);
}

TEST_F(SpriteRendererTest, RotationChangesNothing) {
    renderer.DrawSprite(picture, {5, 9}, {0, 1, 1, 0}, {40, 24}, 0);
    const std::vector<Rgba> unrotated = frame();
    // Without this clear, the first sprite would still be there and a second call that drew
    // nothing would pass.
    target.clear(kClear);
    renderer.DrawSprite(picture, {5, 9}, {0, 1, 1, 0}, {40, 24}, 90);
    EXPECT_TRUE(frame() == unrotated);
}

TEST_F(SpriteRendererTest, SeeThroughTexelsKeepWhatWasDrawnBefore) {
    const Rgba holed[4] = {kSeeThrough, kTopRight, kBottomLeft, kSeeThrough};
    Texture window = makeTexture(2, 2, holed);
    renderer.DrawSprite(picture, {0, 0}, {0, 1, 1, 0}, {32, 32}, 0);
    renderer.DrawSprite(window, {0, 0}, {0, 1, 1, 0}, {32, 32}, 0);
    EXPECT_EQ(target.pixel(4, 4), kTopLeft);
    EXPECT_EQ(target.pixel(28, 28), kBottomRight);
    EXPECT_EQ(target.pixel(28, 4), kTopRight);
}

TEST_F(SpriteRendererTest, EachSpriteShowsItsOwnRectangle) {
    renderer.DrawSprite(picture, {0, 0}, {0, 0.5f, 0.5f, 0}, {16, 16}, 0);
    // Both sprites are read after this second call, so its rectangle must not alter the first.
    renderer.DrawSprite(picture, {32, 32}, {0.5f, 1, 1, 0.5f}, {16, 16}, 0);
    EXPECT_EQ(target.pixel(8, 8), kTopLeft);
    EXPECT_EQ(target.pixel(40, 40), kBottomRight);
}

TEST_F(SpriteRendererTest, ModelKeepsTheLastSpritesMatrix) {
    renderer.DrawSprite(picture, {8, 16}, {0, 1, 1, 0}, {32, 16}, 0);
    GLfloat model[16] = {};
    glGetUniformfv(shader.ID, glGetUniformLocation(shader.ID, "model"), model);
    // The matrix is column-major: 0, 5 and 10 hold the scale, 12 and 13 the position.
    EXPECT_FLOAT_EQ(model[0], 32.0f);
    EXPECT_FLOAT_EQ(model[5], 16.0f);
    EXPECT_FLOAT_EQ(model[10], 0.0f) << "z is flattened";
    EXPECT_FLOAT_EQ(model[12], 8.0f);
    EXPECT_FLOAT_EQ(model[13], 16.0f);
}

}  // namespace
