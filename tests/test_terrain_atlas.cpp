// The terrain drawn from the level's textures, one quad per run of blocks down
// a column, held pixel for pixel against the plain drawing (every block that
// can reach the screen drawing itself, in list order): at the game's camera,
// at seeded random cameras with fractional offsets across the whole shipped
// level, at cameras a hair from where a pixel centre meets a column's or a
// row's texel boundary, on a dense random map with a sheet whose every texel
// differs, on a level wide enough to make the textures be dropped and made
// again, under a view that meets more of them than are kept, and with block
// types the textures do not hold.

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "support/gl_context.h"
#include "support/scratch.h"
#include "world.h"

namespace {

const int W = 1920, H = 1080;
const Rgba kSky = {89, 178, 255, 255};

// A sheet of 10 x 10 tiles of 8 x 8 texels, each texel its own colour (red and
// green from the tile, blue from the texel in it), and one see-through texel
// per tile so what lies under a block shows through it.
Texture distinctSheet() {
    std::vector<Rgba> texels(80 * 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            texels[y * 80 + x] = {std::uint8_t(20 * (x / 8) + 10), std::uint8_t(20 * (y / 8) + 10),
                                  std::uint8_t(4 * (8 * (y % 8) + x % 8)),
                                  std::uint8_t(x % 8 == 3 && y % 8 == 5 ? 0 : 255)};
    return makeTexture(80, 80, texels.data());
}

// A map of rows x columns random codes from 1 to 99, a few cells empty.
std::string randomMap(std::mt19937& rng, int rows, int columns) {
    std::uniform_int_distribution<int> code(1, 99), empty(0, 9);
    std::string map;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) map += std::to_string(empty(rng) == 0 ? 0 : code(rng)) + " ";
        map += "\n";
    }
    return map;
}

// Gives every block of the world the sheet, as the world's own.
void useSheet(World& world, const Texture& sheet) {
    world.Sprite = sheet;
    for (Object* block : world.objects) block->sprite = sheet;
}

class TerrainAtlasTest : public GLTest {
protected:
    OffscreenTarget target{W, H};
    Shader shader = useSpriteShader(W, H);
    SpriteRenderer renderer{shader};

    void startFrame(glm::vec2 camera) {
        target.clear(kSky);
        shader.SetMatrix4("view", cameraView(camera));
        shader.SetMatrix4("model", glm::mat4(1.0f));
    }

    // The plain drawing: each block that can reach the screen draws itself, in list order.
    std::vector<unsigned char> plain(World& world, glm::vec2 camera) {
        startFrame(camera);
        for (Object* block : world.objects) {
            const glm::vec2 from = block->position - camera, to = from + block->size;
            if (to.x >= -64 && to.y >= -64 && from.x <= W + 64 && from.y <= H + 64)
                block->drawObject(renderer);
        }
        return readFramebuffer(W, H);
    }

    // The world's drawing, from the atlas when it takes the view (drew), else the plain one.
    std::vector<unsigned char> fromAtlas(World& world, glm::vec2 camera, bool& drew) {
        startFrame(camera);
        drew = world.atlas.draw(camera, camera + glm::vec2(W, H), world.terrain, world.Sprite);
        if (!drew) world.drawWorld(renderer, camera, camera + glm::vec2(W, H));
        return readFramebuffer(W, H);
    }

    struct Outcome {
        long differing = 0;  // pixels the two drawings disagree on
        long terrain = 0;    // pixels of the plain drawing that are not sky
        bool drew = false;   // the atlas took the view
    };
    Outcome compare(World& world, glm::vec2 camera) {
        Outcome o;
        const std::vector<unsigned char> expected = plain(world, camera);
        const std::vector<unsigned char> drawn = fromAtlas(world, camera, o.drew);
        for (std::size_t i = 0; i < expected.size(); i += 4) {
            o.differing += !std::equal(&expected[i], &expected[i] + 4, &drawn[i]);
            o.terrain += !std::equal(&expected[i], &expected[i] + 4, kSky.data());
        }
        return o;
    }

    // Holds every camera to the plain drawing, most of them showing terrain;
    // returns how many the atlas took.
    int expectSame(World& world, const std::vector<glm::vec2>& cameras) {
        int taken = 0, showingTerrain = 0;
        for (const glm::vec2& camera : cameras) {
            const Outcome o = compare(world, camera);
            EXPECT_EQ(o.differing, 0) << "camera at " << camera.x << ", " << camera.y << " ("
                                      << (o.drew ? "atlas" : "plain") << ")";
            taken += o.drew;
            showingTerrain += o.terrain > 0;
        }
        EXPECT_GT(showingTerrain, int(cameras.size()) / 2);
        return taken;
    }
};

// Left edge of map column j, as World places it.
float columnLeft(int j) { return (32.0f * float(j)) * 0.99f; }

// Cameras whose pixel centres fall within a hair (and right on) a texel
// boundary of a column, and of the rows: where rounding picks the side.
std::vector<glm::vec2> camerasAtTies(std::mt19937& rng, int columns, float y) {
    std::uniform_int_distribution<int> column(2, columns - 3), pixel(0, W - 33), texel(0, 8);
    std::vector<glm::vec2> cameras;
    for (float hair : {0.0f, 1e-5f, -1e-5f, 2e-4f, -2e-4f, 1.5e-3f, -1.5e-3f, 4e-3f, -4e-3f}) {
        const float boundary = columnLeft(column(rng)) + 4.0f * float(texel(rng));
        cameras.push_back({boundary - float(pixel(rng)) - 0.5f + hair, y});
        cameras.push_back({boundary - float(pixel(rng)) - 0.5f, std::floor(y) + 0.5f + hair});
    }
    return cameras;
}

TEST_F(TerrainAtlasTest, ShippedLevelEverywhereMatchesThePlainDrawing) {
    World world("../terrainFile/terrain.txt", {32, 32});
    ASSERT_FALSE(world.objects.empty());
    const int columns = int(world.tileData[0].size()), rows = int(world.tileData.size());
    std::mt19937 rng(18);
    std::vector<glm::vec2> cameras = {mainCameraOffset({900, 1500}, {192, 192}, W, H)};
    std::uniform_real_distribution<float> x(-W, columnLeft(columns)), y(-H, 32.0f * rows);
    for (int k = 0; k < 60; ++k) cameras.push_back({x(rng), y(rng)});
    const int random = expectSame(world, cameras);
    EXPECT_GE(random, 55) << "the atlas leaves only views at a hair from a tie";
    const int ties = expectSame(world, camerasAtTies(rng, columns, 806.0f));
    EXPECT_GT(ties, 0);
}

TEST_F(TerrainAtlasTest, DenseMapWithEveryTexelDistinctMatches) {
    std::mt19937 rng(7);
    World world(scratchFile("dense.txt", randomMap(rng, 50, 200)).c_str(), {32, 32});
    useSheet(world, distinctSheet());
    std::vector<glm::vec2> cameras;
    std::uniform_real_distribution<float> x(-W / 2, 6000), y(-H / 2, 1400);
    for (int k = 0; k < 30; ++k) cameras.push_back({x(rng), y(rng)});
    EXPECT_GE(expectSame(world, cameras), 25);
    EXPECT_GT(expectSame(world, camerasAtTies(rng, 200, 300.25f)), 0);
}

// A pixel centre within the tie band of a row's texel boundary (here about
// a hundredth of a pixel: the rasteriser's snap plus float error) may land on
// either side of it, so such a view goes to the plain drawing; one a twentieth
// of a pixel away is the atlas's to draw.
TEST_F(TerrainAtlasTest, OnlyViewsWithinTheTieBandOfARowBoundaryGoThePlainWay) {
    std::mt19937 rng(11);
    World world(scratchFile("ties.txt", randomMap(rng, 50, 200)).c_str(), {32, 32});
    useSheet(world, distinctSheet());
    const float boundary = 32.0f * 9 + 4.0f * 3;  // between two texels of row 9
    for (float hair : {0.006f, -0.006f, 0.05f, -0.05f}) {
        const Outcome o = compare(world, {1000.25f, boundary - 100.5f + hair});
        EXPECT_EQ(o.differing, 0) << "hair " << hair;
        EXPECT_EQ(o.drew, std::fabs(hair) > 0.01f) << "hair " << hair;
    }
}

TEST_F(TerrainAtlasTest, WideLevelDropsAndRemakesItsTexturesAlike) {
    // 2600 columns: 21 textures of 128 columns, more than are kept.
    std::mt19937 rng(3);
    World world(scratchFile("wide.txt", randomMap(rng, 3, 2600)).c_str(), {32, 32});
    useSheet(world, distinctSheet());
    std::vector<glm::vec2> cameras;
    for (int j = 0; j < 2600; j += 120) cameras.push_back({columnLeft(j) + 0.37f, -500.2f});
    for (int j = 2600; j >= 0; j -= 400) cameras.push_back({columnLeft(j) - 0.61f, -480.9f});
    EXPECT_GE(expectSame(world, cameras), int(cameras.size()) - 2);
}

TEST_F(TerrainAtlasTest, AViewMeetingMoreTexturesThanAreKeptMatchesThePlainDrawing) {
    // 16-unit blocks under a 16384 x 2100 view: 1035 columns and 133 rows
    // meet it, 18 textures' worth where 16 are kept.
    const int width = 16384, height = 2100;
    std::mt19937 rng(11);
    World world(scratchFile("huge.txt", randomMap(rng, 140, 1100)).c_str(), {16, 16});
    useSheet(world, distinctSheet());
    OffscreenTarget huge(width, height);
    Shader wide = useSpriteShader(width, height);
    const glm::vec2 camera(3.3f, 5.6f), view(width, height);
    // The world's drawing, or the plain one with the atlas taken away.
    auto draw = [&](bool withAtlas) {
        huge.clear(kSky);
        wide.SetMatrix4("view", cameraView(camera));
        wide.SetMatrix4("model", glm::mat4(1.0f));
        TerrainAtlas none;
        if (!withAtlas) std::swap(world.atlas, none);
        world.drawWorld(renderer, camera, camera + view);
        if (!withAtlas) std::swap(world.atlas, none);
        return readFramebuffer(width, height);
    };
    EXPECT_EQ(differingPixels(draw(false), draw(true)), 0);
}

TEST_F(TerrainAtlasTest, BlockTypesBeyondTheSheetAreDrawnByTheirBlocks) {
    // Types from 100 up wrap through the sheet's repeat; the largest code is type -1.
    World world(scratchFile("odd.txt", "5 150 7 4294967295 12 0 99\n0 1 2 3 250 5 6\n").c_str(),
                {32, 32});
    useSheet(world, distinctSheet());
    EXPECT_EQ(expectSame(world, {{-300.3f, -400.7f}, {-20.1f, -1000.4f}}), 2);
}

// A sheet of width x height opaque texels, each its own colour.
Texture sheetOf(int width, int height, GLuint magnification) {
    std::vector<Rgba> texels(std::size_t(width) * height);
    for (int i = 0; i < width * height; ++i)
        texels[i] = {std::uint8_t(i * 7), std::uint8_t(i * 13 / 5), std::uint8_t(i / 3), 255};
    Texture texture;
    texture.Filter_Mag = magnification;
    std::vector<unsigned char> bytes(reinterpret_cast<unsigned char*>(texels.data()),
                                     reinterpret_cast<unsigned char*>(texels.data()) + 4 * texels.size());
    texture.generate(width, height, bytes.data());
    return texture;
}

TEST_F(TerrainAtlasTest, LeavesSheetsItCannotCopyToThePlainDrawing) {
    const struct {
        const char* name;
        int width, height;
        GLuint magnification;
    } sheets[] = {
        {"linear magnification", 80, 80, GL_LINEAR},
        {"tiles of 40 texels, minified", 400, 400, GL_NEAREST},
        {"not 10 tiles across", 75, 80, GL_NEAREST},
    };
    std::mt19937 rng(5);
    World world(scratchFile("sheets.txt", randomMap(rng, 40, 80)).c_str(), {32, 32});
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.name);
        useSheet(world, sheetOf(sheet.width, sheet.height, sheet.magnification));
        const Outcome o = compare(world, {300.3f, 200.6f});
        EXPECT_FALSE(o.drew);
        EXPECT_EQ(o.differing, 0);
        EXPECT_GT(o.terrain, 0);
    }
}

TEST_F(TerrainAtlasTest, LeavesAViewportOfAnotherSizeToThePlainDrawing) {
    World world("../terrainFile/terrain.txt", {32, 32});
    glViewport(0, 0, W / 2, H / 2);
    bool drew = true;
    fromAtlas(world, mainCameraOffset({900, 1500}, {192, 192}, W, H), drew);
    glViewport(0, 0, W, H);
    EXPECT_FALSE(drew);
}

TEST_F(TerrainAtlasTest, AfterAReindexItDrawsTheBlocksAsTheyStand) {
    std::mt19937 rng(9);
    World world(scratchFile("changed.txt", randomMap(rng, 30, 90)).c_str(), {32, 32});
    useSheet(world, distinctSheet());
    const glm::vec2 camera(200.4f, 100.3f);
    EXPECT_EQ(expectSame(world, {camera}), 1);
    // Every fourth block swapped for one of another type in the same cell.
    for (std::size_t k = 0; k < world.objects.size(); k += 4) {
        const Object& was = *world.objects[k];
        world.objects[k] = new Object(world.Sprite, was.position, was.size, (was.blockType + 37) % 100);
    }
    world.reindex();
    EXPECT_EQ(expectSame(world, {camera}), 1);
    // A block said to lie off its cell: the atlas leaves the level to the plain drawing.
    world.objects[5]->position.x += 3.0f;
    world.reindex();
    EXPECT_EQ(expectSame(world, {camera}), 0);
}

}  // namespace
