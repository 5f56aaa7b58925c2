// The two cameras as arithmetic: where the player, the terrain and the clouds
// land on screen through the game's projection and each camera's view.

#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "game/game.h"

namespace {

const float W = 1920.0f, H = 1080.0f;
const glm::vec2 kPlayerSize(192.0f, 192.0f);

// Screen pixel (from the top-left) of a world point at z = 0 under the game's
// projection for a width x height screen and the given view.
glm::vec2 screenPixel(const glm::mat4& view, glm::vec2 world, float width = W,
                      float height = H) {
    glm::mat4 projection = glm::ortho(0.0f, width, height, 0.0f, -1.0f, 1.0f);
    glm::vec4 clip = projection * view * glm::vec4(world, 0.0f, 1.0f);
    return glm::vec2((clip.x / clip.w + 1.0f) / 2.0f * width,
                     (1.0f - clip.y / clip.w) / 2.0f * height);
}

glm::vec2 clouds(glm::vec2 playerPosition, glm::vec2 world) {
    return screenPixel(cameraView(backdropCameraOffset(playerPosition, kPlayerSize, W, H)),
                       world);
}

glm::vec2 terrain(glm::vec2 playerPosition, glm::vec2 world) {
    return screenPixel(cameraView(mainCameraOffset(playerPosition, kPlayerSize, W, H)), world);
}

void expectNear(glm::vec2 actual, glm::vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

// The player's top-left when its centre sits in the middle of the screen.
const glm::vec2 kCentred(W / 2 - 96.0f, H / 2 - 96.0f);

TEST(CameraTest, CentredPlayerDrawsTheCloudsAtTheirWorldPositions) {
    glm::vec2 offset = backdropCameraOffset(kCentred, kPlayerSize, W, H);
    EXPECT_EQ(offset, glm::vec2(0.0f, 0.0f));
    for (glm::vec2 world : {glm::vec2(-499, 1), glm::vec2(1234, 567), glm::vec2(3500, 1000)})
        expectNear(clouds(kCentred, world), world);
}

struct MoveCase {
    const char* name;
    glm::vec2 playerMove;
    glm::vec2 terrainShift, cloudShift;  // on screen
};

TEST(CameraTest, TerrainFollowsFullyAndCloudsByAFraction) {
    const MoveCase cases[] = {
        {"100 right", {100, 0}, {-100, 0}, {-20, 0}},
        {"100 down", {0, 100}, {0, -100}, {0, -5}},
        {"100 left", {-100, 0}, {100, 0}, {20, 0}},
        {"100 right and down", {100, 100}, {-100, -100}, {-20, -5}},
    };
    const glm::vec2 start(900.0f, 1500.0f), world(640.0f, 1800.0f);
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(terrain(start + c.playerMove, world) - terrain(start, world), c.terrainShift);
        expectNear(clouds(start + c.playerMove, world) - clouds(start, world), c.cloudShift);
    }
}

struct ScreenCase {
    float width, height;
    glm::vec2 playerPosition;
};

TEST(CameraTest, MainCameraKeepsThePlayersCentre250BelowMidScreen) {
    const ScreenCase cases[] = {
        {1920, 1080, {900, 1500}},  // the start position: centre drawn at (960, 790)
        {1920, 1080, {-3000, 12000}},
        {1920, 1080, kCentred},
        {800, 600, {17.5f, -40.25f}},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.playerPosition.x) + ", " +
                     std::to_string(c.playerPosition.y));
        glm::mat4 view =
            cameraView(mainCameraOffset(c.playerPosition, kPlayerSize, c.width, c.height));
        expectNear(screenPixel(view, c.playerPosition + kPlayerSize / 2.0f, c.width, c.height),
                   {c.width / 2, c.height / 2 + 250});
    }
}

TEST(CameraTest, ViewIsATranslationThatKeepsSpritesOnTheFarPlane) {
    const glm::vec2 offset(-123.5f, 4567.25f);
    glm::mat4 view = cameraView(offset);
    glm::mat4 expected = glm::translate(glm::mat4(1.0f), glm::vec3(-offset, -1.0f));
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            EXPECT_FLOAT_EQ(view[column][row], expected[column][row]) << column << ", " << row;
    // z = 0 lands exactly on the far plane (z = w), which GL keeps.
    glm::vec4 clip = glm::ortho(0.0f, W, H, 0.0f, -1.0f, 1.0f) * view *
                     glm::vec4(300.0f, 200.0f, 0.0f, 1.0f);
    EXPECT_EQ(clip.z, clip.w);
}

}  // namespace
