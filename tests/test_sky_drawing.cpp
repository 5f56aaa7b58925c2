// The sky as the game draws it, held pixel for pixel against the plain way:
// every cloud with a sheet of its own, one draw call per copy, every copy of it a
// whole number of periods away drawn whether it shows or not, then the
// terrain over them. Many cloud seeds, drift times and player places across
// the whole shipped level and far beyond it. And the nearest minification
// filter against the linear one on the game's whole scene, since every
// sprite the game draws is magnified.

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "background.h"
#include "game/game.h"
#include "logic/resourceManager.h"
#include "player.h"
#include "support/gl_context.h"
#include "support/scratch.h"
#include "world.h"

namespace {

const int W = 1920, H = 1080;
const glm::vec2 kScreen(W, H);
const Rgba kSky = {89, 178, 255, 255};
const char* const kCloudFile = "../art/background/CloudsBDayZorvellin.png";

// Where the camera stands: the player's top-left corner.
struct Place {
    glm::vec2 player;
    float drift;  // seconds every cloud has drifted
};

// What make() returns, with the tile sheets' diagnostic lines silenced.
template <class Make>
auto quietly(Make make) {
    testing::internal::CaptureStdout();
    auto made = make();
    testing::internal::GetCapturedStdout();
    return made;
}

class SkyDrawingTest : public GLTest {
protected:
    OffscreenTarget target{W, H};
    Shader shader = useSpriteShader(W, H);
    SpriteRenderer renderer{shader};
    World* level = quietly([] { return new World("../terrainFile/terrain.txt", {32, 32}); });
    Background* sky = quietly([] { return new Background(); });
    Player* player = quietly([] { return new Player({900, 1500}, {192, 192}); });
    std::vector<Texture> ownSheets;  // one load of the cloud sheet per cloud

    void SetUp() override {
        // Every path is relative to a build folder one level below the
        // repository root; from anywhere else there is nothing to compare.
        const char* const runFrom = "run from a build folder below the repository root";
        GLint linked = 0;
        glGetProgramiv(shader.ID, GL_LINK_STATUS, &linked);
        ASSERT_TRUE(linked) << "no sprite shader: " << runFrom;
        ASSERT_FALSE(level->objects.empty()) << "no level: " << runFrom;
        ASSERT_GT(level->Sprite.Width, 0u) << "no terrain sheet: " << runFrom;
        ASSERT_GT(player->Sprite.Width, 0u) << "no player sheet: " << runFrom;
        for (int i = 0; i < 50; ++i) {
            ownSheets.push_back(ResourceManager::LoadTexture(kCloudFile, "ownCloudSheet"));
            ASSERT_GT(ownSheets.back().Width, 0u) << "no cloud sheet: " << runFrom;
        }
    }

    void scatter(unsigned seed) {
        srand(seed);
        sky->clouds = quietly([] { return Background::scatterClouds(); });
    }

    // The level's blocks, from the top-left of the first to the bottom-right of the last.
    glm::vec2 levelMin() const { return level->objects.front()->position; }
    glm::vec2 levelMax() const {
        glm::vec2 far(0.0f);
        for (const Object* block : level->objects)
            far = glm::max(far, block->position + block->size);
        return far;
    }

    glm::vec2 skyCamera(glm::vec2 at) const {
        return backdropCameraOffset(at, player->Size, kScreen.x, kScreen.y);
    }
    glm::vec2 mainCamera(glm::vec2 at) const {
        return mainCameraOffset(at, player->Size, kScreen.x, kScreen.y);
    }

    void drawTerrain(glm::vec2 at) {
        shader.SetMatrix4("view", cameraView(mainCamera(at)));
        shader.SetMatrix4("model", glm::mat4(1.0f));
        level->drawWorld(renderer, mainCamera(at), mainCamera(at) + kScreen);
    }

    // The game's way: the frame's sky, then the terrain.
    std::vector<unsigned char> asTheGameDraws(glm::vec2 at) {
        target.clear(kSky);
        shader.SetMatrix4("view", cameraView(skyCamera(at)));
        sky->drawBackground(renderer, 0.0f, SkyView{skyCamera(at), kScreen, level, mainCamera(at)});
        drawTerrain(at);
        return readFramebuffer(W, H);
    }

    // Holds both ways against each other for cloud seeds 1 to seeds, at the
    // start, far beyond the level's end and at random places across and
    // around the level, each after a random drift of up to an hour. Counts
    // the copies in view and those of them drawn.
    void compareAcrossTheLevel(unsigned seeds, long& inView, long& drawn) {
        std::mt19937 random(18);
        const glm::vec2 low = levelMin() - glm::vec2(2000, 1500);
        const glm::vec2 high = levelMax() + glm::vec2(2000, 500);
        std::uniform_real_distribution<float> across(low.x, high.x), down(low.y, high.y);
        std::uniform_real_distribution<float> hour(0.0f, 3600.0f);
        for (unsigned seed = 1; seed <= seeds; ++seed) {
            scatter(seed);
            std::vector<Place> places = {{{900, 1500}, 0.0f},
                                         {{levelMax().x * 7, 1500}, hour(random)}};
            for (int i = 0; i < 10; ++i)
                places.push_back({{across(random), down(random)}, hour(random)});
            float drifted = 0;
            for (const Place& place : places) {
                SCOPED_TRACE("seed " + std::to_string(seed) + ", player at " +
                             std::to_string(place.player.x) + ", " +
                             std::to_string(place.player.y) + " after " +
                             std::to_string(place.drift) + " s");
                for (Cloud* c : sky->clouds) c->drift(place.drift - drifted);
                drifted = place.drift;
                const glm::vec2 at = place.player;
                sky->forEachShownCopy(SkyView{skyCamera(at), kScreen},
                                      [&](const Cloud&, float) { ++inView; });
                sky->forEachShownCopy(SkyView{skyCamera(at), kScreen, level, mainCamera(at)},
                                      [&](const Cloud&, float) { ++drawn; });
                const std::vector<unsigned char> expected = plainly(at);
                ASSERT_EQ(differingPixels(expected, asTheGameDraws(at)), 0) << "pixels differ";
            }
        }
    }

    // The plain way: each cloud from its own sheet, every copy within reach
    // of any place the tests use, then the terrain.
    std::vector<unsigned char> plainly(glm::vec2 at) {
        target.clear(kSky);
        shader.SetMatrix4("view", cameraView(skyCamera(at)));
        for (std::size_t i = 0; i < sky->clouds.size(); ++i) {
            Cloud& cloud = *sky->clouds[i];
            const Texture shared = cloud.Sprite;
            cloud.Sprite = ownSheets[i];
            const float apart = std::abs(skyCamera(at).x) + std::abs(cloud.pos.x);
            const int reach = int(apart / Background::skyPeriod) + 2;
            for (int k = -reach; k <= reach; ++k)
                cloud.drawAt(cloud.pos.x + float(k) * Background::skyPeriod);
            cloud.Sprite = shared;
        }
        drawTerrain(at);
        return readFramebuffer(W, H);
    }
};

TEST_F(SkyDrawingTest, SkippedAndSharedCloudsDrawWhatEveryCopyDrawsAcrossTheWholeLevel) {
    long inView = 0, drawn = 0;
    compareAcrossTheLevel(12, inView, drawn);
    // Both kinds of copy occur, so the comparison covers both.
    EXPECT_GT(inView - drawn, 0) << "no copy was ever hidden by the terrain";
    EXPECT_GT(drawn, 0) << "no copy was ever drawn";
    RecordProperty("inView", std::to_string(inView));
    RecordProperty("drawn", std::to_string(drawn));
}

// A map of solid rock speckled with the sheet's see-through tiles (grass
// tufts and edges) and a few holes: a cloud behind one of them must be drawn.
std::string speckledMap() {
    std::mt19937 random(16);
    std::uniform_int_distribution<int> roll(0, 999);
    const int solid[] = {1, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 17, 19};
    const int seeThrough[] = {2, 3, 10, 11, 25, 0};
    std::string map;
    for (int i = 0; i < 70; ++i) {
        for (int j = 0; j < 300; ++j) {
            const int r = roll(random);
            map += std::to_string(r < 3 ? seeThrough[r * 2 + roll(random) % 2]
                                        : solid[roll(random) % 14]) + " ";
        }
        map += "\n";
    }
    return map;
}

TEST_F(SkyDrawingTest, CloudsBehindSeeThroughTilesAreStillDrawn) {
    level = quietly([] { return new World(scratchFile("speckled.txt", speckledMap()).c_str(), {32, 32}); });
    long inView = 0, drawn = 0;
    compareAcrossTheLevel(6, inView, drawn);
    EXPECT_GT(inView - drawn, 0) << "no copy was ever hidden by the terrain";
    EXPECT_GT(drawn, 0) << "no copy was ever drawn";
}

// Sheet texels per screen unit along each axis of a rectangle uv drawn at size.
glm::vec2 texelsPerUnit(const Texture& sheet, glm::vec4 uv, glm::vec2 size) {
    return glm::abs(glm::vec2(uv.z - uv.x, uv.y - uv.w) * glm::vec2(sheet.Width, sheet.Height) /
                    size);
}

// Every sprite the game draws covers more screen units than it has texels, so
// a texture is only ever magnified and the minification filter never samples.
TEST_F(SkyDrawingTest, EverySpriteTheGameDrawsIsMagnified) {
    std::vector<glm::vec2> ratios;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        scatter(seed);
        for (const Cloud* c : sky->clouds)
            ratios.push_back(texelsPerUnit(c->Sprite, c->spriteUVs, c->size));
    }
    for (int frame = 10; frame < 130; ++frame)
        ratios.push_back(texelsPerUnit(player->Sprite, player->spriteSheet->getUVs(frame), player->Size));
    for (const Object* block : level->objects)
        ratios.push_back(texelsPerUnit(level->Sprite, block->spriteUVs, block->size));
    for (glm::vec2 r : ratios) {
        ASSERT_GT(r.x, 0.0f);
        ASSERT_LE(r.x, 1.0f);
        ASSERT_LE(r.y, 1.0f);
    }
}

// The nearest minification filter draws the game's whole scene (clouds,
// player, terrain) as the linear one did, at places across the level.
TEST_F(SkyDrawingTest, NearestMinificationDrawsWhatLinearDid) {
    auto scene = [&](glm::vec2 at, GLint filter, int frame) {
        for (const Texture& sheet : {level->Sprite, player->Sprite, sky->clouds.front()->Sprite}) {
            sheet.bind();
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        }
        target.clear(kSky);
        shader.SetMatrix4("view", cameraView(skyCamera(at)));
        sky->drawBackground(renderer, 0.0f, SkyView{skyCamera(at), kScreen});
        shader.SetMatrix4("view", cameraView(mainCamera(at)));
        renderer.DrawSprite(player->Sprite, at, player->spriteSheet->getUVs(frame), player->Size, 0);
        drawTerrain(at);
        return readFramebuffer(W, H);
    };
    std::mt19937 random(11);
    std::uniform_real_distribution<float> across(-500, levelMax().x + 500), down(-500, levelMax().y);
    std::uniform_int_distribution<int> frames(10, 129);
    for (int i = 0; i < 24; ++i) {
        scatter(unsigned(i + 1));
        const glm::vec2 at = i == 0 ? glm::vec2(900, 1500) : glm::vec2(across(random), down(random));
        const int frame = frames(random);
        SCOPED_TRACE("player at " + std::to_string(at.x) + ", " + std::to_string(at.y));
        const std::vector<unsigned char> linear = scene(at, GL_LINEAR, frame);
        ASSERT_EQ(differingPixels(linear, scene(at, GL_NEAREST, frame)), 0);
    }
}

}  // namespace
