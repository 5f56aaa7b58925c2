// The terrain drawn from the world's one buffer, only what the view holds,
// held pixel for pixel against every block drawing itself in list order: on
// the shipped level with its own sheet at the start, across both ends, above
// and below it, and on a random map with a sheet whose every texel differs, so
// a block drawn out of order, or one left out at the view's edge, shows.

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "logic/resourceManager.h"
#include "support/gl_context.h"
#include "support/scratch.h"
#include "world.h"

namespace {

const int W = 1920, H = 1080;
const Rgba kSky = {89, 178, 255, 255};

// The whole target, bottom row first as GL reads it.
std::vector<unsigned char> readAll() {
    std::vector<unsigned char> pixels(std::size_t(W) * H * 4);
    glFinish();
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Pixels that differ between two read-backs.
long unlike(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    long differ = 0;
    for (std::size_t i = 0; i < a.size(); i += 4) differ += !std::equal(&a[i], &a[i] + 4, &b[i]);
    return differ;
}

// A read-back of bytes bytes of sky.
std::vector<unsigned char> sky(std::size_t bytes) {
    std::vector<unsigned char> pixels(bytes);
    for (std::size_t i = 0; i < bytes; i += 4) std::copy(kSky.begin(), kSky.end(), &pixels[i]);
    return pixels;
}

// The world's extent: the top-left of its first blocks and the bottom-right of its last.
struct Extent {
    glm::vec2 min, max;
};
Extent extentOf(const World& world) {
    Extent e{glm::vec2(1e30f), glm::vec2(-1e30f)};
    for (const Object* block : world.objects) {
        e.min = glm::min(e.min, block->position);
        e.max = glm::max(e.max, block->position + block->size);
    }
    return e;
}

class TerrainBatchTest : public GLTest {
protected:
    OffscreenTarget target{W, H};
    Shader shader = useSpriteShader(W, H);
    SpriteRenderer renderer{shader};

    // The screen with the camera's offset at its top-left corner.
    std::vector<unsigned char> drawn(World& world, glm::vec2 camera, bool everyBlock) {
        target.clear(kSky);
        shader.SetMatrix4("view", cameraView(camera));
        shader.SetMatrix4("model", glm::mat4(1.0f));
        if (everyBlock)
            for (Object* block : world.objects) block->drawObject(renderer);
        else
            world.drawWorld(renderer, camera, camera + glm::vec2(W, H));
        return readAll();
    }

    // Pixels that differ between the two ways of drawing; sets covered to
    // the pixels that are not sky.
    long differing(World& world, glm::vec2 camera, long& covered) {
        const std::vector<unsigned char> expected = drawn(world, camera, true);
        covered = unlike(expected, sky(expected.size()));
        return unlike(expected, drawn(world, camera, false));
    }
};

struct View {
    std::string name;
    glm::vec2 camera;
    bool showsTerrain;
};

TEST_F(TerrainBatchTest, ShippedLevelMatchesEveryBlockDrawnInTurn) {
    World world("../terrainFile/terrain.txt", {32, 32});
    const Extent e = extentOf(world);
    // The game's camera on the player's start, then the level's ends and
    // faces half across the screen, and views that miss it altogether.
    const glm::vec2 start = mainCameraOffset({900, 1500}, {192, 192}, W, H);
    const glm::vec2 middle = (e.min + e.max) / 2.0f - glm::vec2(W, H) / 2.0f;
    const View views[] = {
        {"the start", start, true},
        {"across the left end", {e.min.x - W / 2 + 0.3f, start.y}, true},
        {"past the left end", {e.min.x - W - 5000, start.y}, false},
        {"across the right end", {e.max.x - W / 2 - 0.7f, start.y}, true},
        {"past the right end", {e.max.x + 5000, start.y}, false},
        {"the top rows at the bottom of the screen", {e.min.x - 100.2f, e.min.y - H + 40.4f}, true},
        {"high above", {middle.x, e.min.y - H - 20000}, false},
        {"the bottom rows at the top of the screen", {middle.x + 0.5f, e.max.y - 40.6f}, true},
        {"below", {middle.x, e.max.y + 3000}, false},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        long covered = 0;
        EXPECT_EQ(differing(world, v.camera, covered), 0);
        if (v.showsTerrain)
            EXPECT_GT(covered, 0) << "the view shows the terrain";
        else
            EXPECT_EQ(covered, 0) << "the view misses the level";
    }
}

TEST_F(TerrainBatchTest, AQuadMadeBetweenTwoDrawsLeavesTheTerrainWhole) {
    World world("../terrainFile/terrain.txt", {32, 32});
    const glm::vec2 start = mainCameraOffset({900, 1500}, {192, 192}, W, H);
    const std::vector<unsigned char> before = drawn(world, start, false);
    ASSERT_GT(unlike(before, sky(before.size())), 0) << "the view shows the terrain";
    // The last block lies far right of the view: its first draw makes its
    // quad while the batch's vertex array is still bound, and shows nothing here.
    Object* farBlock = world.objects.back();
    ASSERT_EQ(farBlock->quadVAO, 0u) << "a block never drawn";
    farBlock->drawObject(renderer);
    EXPECT_EQ(unlike(drawn(world, start, false), before), 0);
}

// A sheet of 10 x 10 tiles of 8 x 8 texels, each texel its own colour: red
// and green from the tile, blue from the texel within it.
Texture distinctSheet() {
    std::vector<Rgba> texels(80 * 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            texels[y * 80 + x] = {std::uint8_t(20 * (x / 8) + 10), std::uint8_t(20 * (y / 8) + 10),
                                  std::uint8_t(4 * (8 * (y % 8) + x % 8)), 255};
    return makeTexture(80, 80, texels.data());
}

TEST_F(TerrainBatchTest, RandomMapKeepsTheOverlapOrderAndTheViewsEdges) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> code(0, 99);
    std::string map;
    for (int i = 0; i < 60; ++i) {
        for (int j = 0; j < 150; ++j) map += std::to_string(code(rng) < 15 ? 0 : code(rng)) + " ";
        map += "\n";
    }
    World world(scratchFile("dense.txt", map).c_str(), {32, 32});
    // Every block shows the distinct sheet, in its own draw and in the batch.
    world.Sprite = distinctSheet();
    for (Object* block : world.objects) block->sprite = world.Sprite;
    const Extent e = extentOf(world);
    std::uniform_real_distribution<float> x(e.min.x - W, e.max.x), y(e.min.y - H, e.max.y);
    for (int k = 0; k < 12; ++k) {
        const glm::vec2 camera(x(rng), y(rng));
        SCOPED_TRACE("camera at " + std::to_string(camera.x) + ", " + std::to_string(camera.y));
        long covered = 0;
        EXPECT_EQ(differing(world, camera, covered), 0);
    }
}

}  // namespace
