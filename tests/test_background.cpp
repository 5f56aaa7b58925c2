// The cloud backdrop: where and how the fifty clouds are scattered, how each
// cloud drifts, which pixels and sheet tiles a drawn cloud covers, and how
// full the repeated sky is everywhere and at any time.

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "background.h"
#include "game/game.h"
#include "logic/resourceManager.h"
#include "support/gl_context.h"
#include "world.h"

namespace {

const Rgba kClear{1, 2, 3, 255};
const float kFactors[] = {5.0f / 3, 5.0f / 4, 1.0f, 5.0f / 6, 5.0f / 7, 5.0f / 8};

// A 20 x 20 stand-in for the cloud sheet, one texel per tile, each tile its own colour.
Rgba tileColour(int column, int row) {
    return Rgba{std::uint8_t(10 + 10 * column), std::uint8_t(10 + 10 * row), 255, 255};
}

Texture tileSheetTexture() {
    std::vector<Rgba> texels;
    for (int row = 0; row < 20; ++row)
        for (int column = 0; column < 20; ++column) texels.push_back(tileColour(column, row));
    return makeTexture(20, 20, texels.data());
}

// The size factor behind a cloud's height: every shape the backdrop picks is one tile high.
int factorIndex(const Cloud& cloud) {
    for (int i = 0; i < 6; ++i)
        if (std::fabs(cloud.size.y - 128.0f * kFactors[i]) < 1e-3f) return i;
    return -1;
}

bool approx(float a, float b) { return std::fabs(a - b) < 1e-3f; }

// The four shapes the backdrop may pick, by UV rectangle and width in tiles.
const glm::vec4 kShapeUVs[4] = {
    {0.0f, 0.05f, 0.1f, 0.0f}, {0.1f, 0.05f, 0.2f, 0.0f}, {0.2f, 0.05f, 0.25f, 0.0f},
    {0.25f, 0.05f, 0.4f, 0.0f}};
const float kShapeTiles[4] = {2, 2, 1, 3};

int shapeOf(const Cloud& cloud) {
    for (int s = 0; s < 4; ++s) {
        bool same = true;
        for (int i = 0; i < 4; ++i) same = same && approx(cloud.spriteUVs[i], kShapeUVs[s][i]);
        if (same) return s;
    }
    return -1;
}

class BackgroundTest : public GLTest {
protected:
    Shader shader = useSpriteShader(400, 400);
    SpriteRenderer renderer{shader};

    // Silences the sheet's two diagnostic lines per cloud.
    static std::vector<Cloud*> scatterQuietly(unsigned seed) {
        srand(seed);
        testing::internal::CaptureStdout();
        std::vector<Cloud*> clouds = Background::scatterClouds();
        testing::internal::GetCapturedStdout();
        return clouds;
    }
};

TEST_F(BackgroundTest, ScatteredCloudsKeepToTheirRanges) {
    std::set<int> shapes, speedClasses, factors;
    for (unsigned seed : {1u, 7u, 2024u, 99991u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::vector<Cloud*> clouds = scatterQuietly(seed);
        ASSERT_EQ(clouds.size(), 50u);
        for (const Cloud* cloud : clouds) {
            EXPECT_GE(cloud->pos.x, -499.0f);
            EXPECT_LE(cloud->pos.x, 3500.0f);
            EXPECT_GE(cloud->pos.y, 1.0f);
            EXPECT_LE(cloud->pos.y, 1000.0f);
            EXPECT_LE(cloud->pos.x + cloud->size.x, 4140.0f + 1e-3f);
            EXPECT_LE(cloud->pos.y + cloud->size.y, 1213.34f);
            int f = factorIndex(*cloud);
            ASSERT_NE(f, -1) << "height " << cloud->size.y << " is no one-tile shape";
            factors.insert(f);
            int shape = shapeOf(*cloud);
            ASSERT_NE(shape, -1) << "shape 4 or an unknown rectangle";
            shapes.insert(shape);
            EXPECT_NEAR(cloud->size.x, 128.0f * kShapeTiles[shape] * kFactors[f], 1e-3f);
            float speedClass = cloud->speed / kFactors[f];
            EXPECT_TRUE(approx(speedClass, 0) || approx(speedClass, 1) || approx(speedClass, 2))
                << cloud->speed;
            speedClasses.insert(int(std::lround(speedClass)));
        }
    }
    EXPECT_EQ(shapes, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(speedClasses, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(factors.size(), 6u);
}

// Each cloud's place, size and speed, in creation order.
std::vector<glm::vec4> layout(const std::vector<Cloud*>& clouds) {
    std::vector<glm::vec4> all;
    for (const Cloud* c : clouds) all.push_back({c->pos, c->size.x, c->speed});
    return all;
}

struct Sky {
    std::time_t clock;  // the calendar second when it was built
    bool sameSecond;    // the clock did not move while it was built
    std::vector<glm::vec4> clouds;
};

// A backdrop built after a fixed seed: any difference comes from its own seeding.
Sky skyNow() {
    srand(1);
    const std::time_t before = time(nullptr);
    testing::internal::CaptureStdout();
    Background sky;
    testing::internal::GetCapturedStdout();
    const std::time_t after = time(nullptr);
    return {before, before == after, layout(sky.clouds)};
}

TEST_F(BackgroundTest, SkyIsSeededFromTheClock) {
    const Sky first = skyNow();
    while (time(nullptr) == first.clock) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const Sky second = skyNow();
    EXPECT_NE(first.clouds, second.clouds) << "two skies a second apart are the same";
    int checked = 0;
    for (const Sky& sky : {first, second}) {
        if (!sky.sameSecond) continue;
        EXPECT_EQ(layout(scatterQuietly(unsigned(sky.clock))), sky.clouds)
            << "not the sky of the seed " << sky.clock;
        ++checked;
    }
    EXPECT_GT(checked, 0) << "the clock moved during both builds";
}

TEST_F(BackgroundTest, BuildingTheSkyWritesTwoLinesPerCloud) {
    testing::internal::CaptureStdout();
    Background sky;
    std::istringstream printed(testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    for (std::string line; std::getline(printed, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 100u);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind(i % 2 == 0 ? "secondTileX: " : "uvs: ", 0), 0u) << lines[i];
    EXPECT_EQ(sky.cloud, nullptr);
    ASSERT_EQ(sky.clouds.size(), 50u);
    // One load of the sheet for the whole sky, shared by every cloud.
    for (const Cloud* cloud : sky.clouds)
        EXPECT_EQ(cloud->Sprite.ID, ResourceManager::GetTexture("cloudSheet").ID);
}

TEST_F(BackgroundTest, CloudsDriftRightBySpeedTimesDtAndStillOnesStay) {
    testing::internal::CaptureStdout();
    Background sky;
    testing::internal::GetCapturedStdout();
    std::vector<glm::vec2> start;
    for (const Cloud* cloud : sky.clouds) start.push_back(cloud->pos);
    for (int frame = 0; frame < 30; ++frame) sky.drawBackground(renderer, 0.1f);
    for (size_t i = 0; i < sky.clouds.size(); ++i) {
        const Cloud& cloud = *sky.clouds[i];
        EXPECT_EQ(cloud.pos.y, start[i].y);
        if (cloud.speed == 0.0f)
            EXPECT_EQ(cloud.pos.x, start[i].x) << "cloud " << i;
        else
            EXPECT_NEAR(cloud.pos.x, start[i].x + 3.0f * cloud.speed, 1e-2f) << "cloud " << i;
    }
}

struct CoverCase {
    const char* name;
    glm::vec2 viewShift;  // the view moves the world by this many pixels
};

TEST_F(BackgroundTest, ShapeZeroCoversItsRectangleUnderTheView) {
    const CoverCase cases[] = {{"identity view", {0, 0}}, {"shifted view", {-60, -150}}};
    for (const CoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        OffscreenTarget target(400, 400);
        target.clear(kClear);
        useSpriteShader(400, 400, glm::translate(glm::mat4(1.0f), glm::vec3(c.viewShift, 0)));
        testing::internal::CaptureStdout();
        Cloud cloud(0.0f, {100, 200}, {256, 128}, 0);
        testing::internal::GetCapturedStdout();
        cloud.Sprite = tileSheetTexture();
        cloud.drawCloud(renderer, 0.1f);
        const int left = 100 + int(c.viewShift.x), top = 200 + int(c.viewShift.y);
        // Inside, from corner to corner: columns 0 and 1 of the sheet's top row.
        EXPECT_EQ(target.pixel(left, top), tileColour(0, 0));
        EXPECT_EQ(target.pixel(left + 127, top + 127), tileColour(0, 0));
        EXPECT_EQ(target.pixel(left + 128, top), tileColour(1, 0));
        EXPECT_EQ(target.pixel(left + 255, top + 127), tileColour(1, 0));
        // Just outside each edge.
        EXPECT_EQ(target.pixel(left - 1, top + 64), kClear);
        EXPECT_EQ(target.pixel(left + 256, top + 64), kClear);
        EXPECT_EQ(target.pixel(left + 128, top - 1), kClear);
        EXPECT_EQ(target.pixel(left + 128, top + 128), kClear);
    }
}

struct ShapeCase {
    int cloudIndex;
    glm::vec4 uvs;
    int firstColumn, firstRow, columns, rows;  // the sheet tiles shown
};

TEST_F(BackgroundTest, EachShapeShowsItsBlockOfTiles) {
    const ShapeCase cases[] = {
        {0, {0.0f, 0.05f, 0.1f, 0.0f}, 0, 0, 2, 1},
        {1, {0.1f, 0.05f, 0.2f, 0.0f}, 2, 0, 2, 1},
        {2, {0.2f, 0.05f, 0.25f, 0.0f}, 4, 0, 1, 1},
        {3, {0.25f, 0.05f, 0.4f, 0.0f}, 5, 0, 3, 1},
        {4, {0.1f, 0.2f, 0.4f, 0.05f}, 2, 1, 6, 3},
    };
    const int tile = 20;  // screen pixels per sheet tile
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE("shape " + std::to_string(c.cloudIndex));
        OffscreenTarget target(400, 400);
        target.clear(kClear);
        testing::internal::CaptureStdout();
        Cloud cloud(0.0f, {10, 30}, {float(c.columns * tile), float(c.rows * tile)},
                    c.cloudIndex);
        testing::internal::GetCapturedStdout();
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(cloud.spriteUVs[i], c.uvs[i]);
        cloud.Sprite = tileSheetTexture();
        cloud.drawCloud(renderer, 0.0f);
        for (int row = 0; row < c.rows; ++row)
            for (int column = 0; column < c.columns; ++column)
                EXPECT_EQ(target.pixel(10 + tile * column + tile / 2, 30 + tile * row + tile / 2),
                          tileColour(c.firstColumn + column, c.firstRow + row))
                    << "tile " << column << ", " << row;
    }
}

// The sky as the game's repeated layout shows it, against the layout as the
// clouds were scattered: over many seeds, how often a third of the screen's
// width has no cloud, at places along the whole level and beyond its end (a
// level can be any width), at the start and after an hour's drift.
namespace sky {

const glm::vec2 kScreen(1920, 1080);
const glm::vec2 kPlayerSize(192, 192);
const glm::vec2 kStart(900, 1500);  // where the explorer starts
const int kSeeds = 300;

// Which thirds of the screen's width the rectangle from x0 to x1 reaches.
void markThirds(float cameraX, float x0, float x1, bool hasCloud[3]) {
    for (int third = 0; third < 3; ++third) {
        const float from = cameraX + third * kScreen.x / 3, to = from + kScreen.x / 3;
        if (x0 < to && x1 > from) hasCloud[third] = true;
    }
}

bool someThirdEmpty(const bool hasCloud[3]) { return !(hasCloud[0] && hasCloud[1] && hasCloud[2]); }

// At the start today: every cloud once, where it was scattered.
bool emptyThirdAsScattered(const std::vector<Cloud*>& clouds, glm::vec2 camera) {
    bool hasCloud[3] = {false, false, false};
    for (const Cloud* c : clouds)
        if (c->pos.y < camera.y + kScreen.y && c->pos.y + c->size.y > camera.y)
            markThirds(camera.x, c->pos.x, c->pos.x + c->size.x, hasCloud);
    return someThirdEmpty(hasCloud);
}

// As the game draws it.
bool emptyThirdAsShown(const Background& sky, glm::vec2 camera) {
    bool hasCloud[3] = {false, false, false};
    sky.forEachShownCopy(SkyView{camera, kScreen}, [&](const Cloud& c, float x) {
        if (c.pos.y < camera.y + kScreen.y && c.pos.y + c.size.y > camera.y)
            markThirds(camera.x, x, x + c.size.x, hasCloud);
    });
    return someThirdEmpty(hasCloud);
}

}  // namespace sky

TEST_F(BackgroundTest, EveryThirdOfTheSkyIsAsFullAlongTheLevelAndAfterAnHourAsAtTheStart) {
    testing::internal::CaptureStdout();
    World level("../terrainFile/terrain.txt", {32, 32});
    testing::internal::GetCapturedStdout();
    float levelEnd = 0;
    for (const Object* block : level.objects)
        levelEnd = std::max(levelEnd, block->position.x + block->size.x);
    ASSERT_GT(levelEnd, 10000.0f) << "the shipped level is missing";
    // Places from the start to the end wall, then far beyond it.
    std::vector<float> places;
    for (int i = 0; i <= 40; ++i) places.push_back(sky::kStart.x + (levelEnd - sky::kStart.x) * i / 40);
    for (float far : {2.0f, 10.0f, 100.0f}) places.push_back(levelEnd * far);
    const std::vector<float> hours = {0.0f, 3600.0f};

    std::vector<std::vector<int>> empty(hours.size(), std::vector<int>(places.size(), 0));
    int emptyAtStart = 0;
    testing::internal::CaptureStdout();
    Background sky;
    testing::internal::GetCapturedStdout();
    for (unsigned seed = 1; seed <= unsigned(sky::kSeeds); ++seed) {
        for (Cloud* c : sky.clouds) delete c;
        sky.clouds = scatterQuietly(seed);
        const glm::vec2 start =
            backdropCameraOffset(sky::kStart, sky::kPlayerSize, sky::kScreen.x, sky::kScreen.y);
        emptyAtStart += sky::emptyThirdAsScattered(sky.clouds, start);
        float drifted = 0;
        for (std::size_t h = 0; h < hours.size(); ++h) {
            for (Cloud* c : sky.clouds) c->drift(hours[h] - drifted);
            drifted = hours[h];
            for (std::size_t p = 0; p < places.size(); ++p) {
                const glm::vec2 camera =
                    backdropCameraOffset({places[p], sky::kStart.y}, sky::kPlayerSize,
                                         sky::kScreen.x, sky::kScreen.y);
                empty[h][p] += sky::emptyThirdAsShown(sky, camera);
            }
        }
    }
    for (std::size_t h = 0; h < hours.size(); ++h)
        for (std::size_t p = 0; p < places.size(); ++p)
            EXPECT_LE(empty[h][p], emptyAtStart)
                << "of " << sky::kSeeds << " skies, at x = " << places[p] << " after "
                << hours[h] << " s";
}

}  // namespace
