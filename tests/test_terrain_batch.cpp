// The terrain drawn from the world's one buffer, only what the view holds,
// held pixel for pixel against every block drawing itself in list order: on
// the shipped level with its own sheet at the start, across both ends, above
// and below it, and on a random map with a sheet whose every texel differs, so
// a block drawn out of order, or one left out at the view's edge, shows. The
// one-argument draw, odd block sizes, blocks added after a reindex and a quad
// made between two draws are held to the same.

#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "logic/resourceManager.h"
#include "support/gl_context.h"
#include "support/odd_sizes.h"
#include "support/scratch.h"
#include "world.h"

namespace {

const int W = 1920, H = 1080;
const Rgba kSky = {89, 178, 255, 255};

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

    // Ways to draw the world: every block's own drawObject in list order, the
    // view-culled drawWorld, the one-argument drawWorld.
    enum class Way { eachBlock, view, whole };

    // The screen with the camera's offset at its top-left corner.
    std::vector<unsigned char> drawn(World& world, glm::vec2 camera, Way way) {
        target.clear(kSky);
        shader.SetMatrix4("view", cameraView(camera));
        shader.SetMatrix4("model", glm::mat4(1.0f));
        if (way == Way::eachBlock)
            for (Object* block : world.objects) block->drawObject(renderer);
        else if (way == Way::view)
            world.drawWorld(renderer, camera, camera + glm::vec2(W, H));
        else
            world.drawWorld(renderer);
        return readFramebuffer(W, H);
    }

    // Pixels that differ between every block drawn in turn and way; sets
    // covered to the pixels that are not sky.
    long differing(World& world, glm::vec2 camera, long& covered, Way way = Way::view) {
        const std::vector<unsigned char> expected = drawn(world, camera, Way::eachBlock);
        covered = differingPixels(expected, sky(expected.size()));
        return differingPixels(expected, drawn(world, camera, way));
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
    const std::vector<unsigned char> before = drawn(world, start, TerrainBatchTest::Way::view);
    ASSERT_GT(differingPixels(before, sky(before.size())), 0) << "the view shows the terrain";
    // The last block lies far right of the view: its first draw makes its
    // quad while the batch's vertex array is still bound, and shows nothing here.
    Object* farBlock = world.objects.back();
    ASSERT_EQ(farBlock->quadVAO, 0u) << "a block never drawn";
    farBlock->drawObject(renderer);
    EXPECT_EQ(differingPixels(drawn(world, start, TerrainBatchTest::Way::view), before), 0);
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

// rows x columns random codes, about one cell in seven empty.
std::string randomMap(std::mt19937& rng, int rows, int columns) {
    std::uniform_int_distribution<int> code(0, 99);
    std::string map;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j)
            map += std::to_string(code(rng) < 15 ? 0 : code(rng)) + " ";
        map += "\n";
    }
    return map;
}

// Every block shows the distinct sheet, in its own draw and in the batch.
void useDistinctSheet(World& world) {
    world.Sprite = distinctSheet();
    for (Object* block : world.objects) block->sprite = world.Sprite;
}

TEST_F(TerrainBatchTest, RandomMapKeepsTheOverlapOrderAndTheViewsEdges) {
    std::mt19937 rng(11);
    World world(scratchFile("dense.txt", randomMap(rng, 60, 150)).c_str(), {32, 32});
    useDistinctSheet(world);
    const Extent e = extentOf(world);
    std::uniform_real_distribution<float> x(e.min.x - W, e.max.x), y(e.min.y - H, e.max.y);
    for (int k = 0; k < 12; ++k) {
        const glm::vec2 camera(x(rng), y(rng));
        SCOPED_TRACE("camera at " + std::to_string(camera.x) + ", " + std::to_string(camera.y));
        long covered = 0;
        EXPECT_EQ(differing(world, camera, covered), 0);
        EXPECT_EQ(differing(world, camera, covered, Way::whole), 0) << "the one-argument draw";
    }
}

TEST_F(TerrainBatchTest, OddBlockSizesDrawAsEveryBlockInTurn) {
    std::mt19937 rng(5);
    const std::string map = randomMap(rng, 20, 40);
    long shown = 0;
    for (const OddSize& b : kOddBlockSizes) {
        SCOPED_TRACE(b.name);
        World world(scratchFile("odd.txt", map).c_str(), b.size);
        useDistinctSheet(world);
        // Views on the level's first block and across its middle, where such
        // sizes put it.
        const glm::vec2 first = world.objects.front()->position;
        const glm::vec2 cameras[] = {first - glm::vec2(W, H) / 2.0f,
                                     b.size * glm::vec2(20, 10) - glm::vec2(W, H) / 2.0f,
                                     {-W / 2, -H / 2}};
        for (glm::vec2 camera : cameras) {
            long covered = 0;
            EXPECT_EQ(differing(world, camera, covered), 0);
            EXPECT_EQ(differing(world, camera, covered, Way::whole), 0) << "the one-argument draw";
            shown += covered;
        }
    }
    EXPECT_GT(shown, 0) << "some of these sizes show blocks";
}

// A block of type 7, 32 x 32 at topLeft, with the world's sheet.
Object* blockAt(const World& world, glm::vec2 topLeft) {
    return new Object(world.Sprite, topLeft, {32, 32}, 7);
}

TEST_F(TerrainBatchTest, BlocksAddedOnceReindexedDraw) {
    std::mt19937 rng(3);
    World world(scratchFile("small.txt", randomMap(rng, 10, 20)).c_str(), {32, 32});
    useDistinctSheet(world);
    // After the last row, then above the first (out of the rows' order), each
    // on sky inside the view.
    for (glm::vec2 at : {glm::vec2(100, 400), glm::vec2(300, -100)}) {
        SCOPED_TRACE("block at " + std::to_string(at.x) + ", " + std::to_string(at.y));
        const glm::vec2 camera(-200, -300);
        long before = 0, after = 0;
        differing(world, camera, before);
        world.objects.push_back(blockAt(world, at));
        world.reindex();
        EXPECT_EQ(differing(world, camera, after), 0);
        EXPECT_EQ(differing(world, camera, after, Way::whole), 0);
        EXPECT_EQ(after, before + 32 * 32) << "the new block shows";
    }
}

TEST_F(TerrainBatchTest, BlocksChangedWithoutReindexStopTheDraw) {
    // The child runs the test afresh: llvmpipe's threads make a bare fork unsafe.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::mt19937 rng(3);
    World world(scratchFile("small.txt", randomMap(rng, 10, 20)).c_str(), {32, 32});
    const std::size_t blocks = world.objects.size();
    world.objects.push_back(blockAt(world, {100, 400}));
    const std::string added = "objects went from " + std::to_string(blocks) + " to " +
                              std::to_string(blocks + 1) + " blocks without a reindex";
    EXPECT_DEATH(world.drawWorld(renderer, {0, 0}, {W, H}), added);
    EXPECT_DEATH(world.drawWorld(renderer), added);
    world.objects.resize(3);
    EXPECT_DEATH(world.drawWorld(renderer, {0, 0}, {W, H}), "to 3 blocks");
}

}  // namespace
