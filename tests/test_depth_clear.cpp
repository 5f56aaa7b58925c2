// The frame clears only the colour buffer: nothing the game draws tests or
// writes depth, so whatever the depth buffer holds, the scene comes out the
// same as after the clear of colour and depth it replaced.

#include <vector>

#include <gtest/gtest.h>

#include "game/frame.h"
#include "game/game.h"

namespace {

// The back buffer's pixels before the swap.
std::vector<unsigned char> backBuffer(Game& game) {
    int width = 0, height = 0;
    glfwGetFramebufferSize(game.getWindow(), &width, &height);
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
    glFinish();
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

TEST(Frame, TheSceneIsTheSameWhateverTheDepthBufferHolds) {
    Game* game = new Game(1920, 1080, "Game");
    ASSERT_TRUE(game->ok());
    game->init();
    for (int k = 0; k < 30; ++k) game->handleEvents(1.0f / 60);  // standing on the start floor

    // The scene after clearing colour and depth, as the frame once did...
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    clearToSky();
    game->render(0.0f);  // no drift, so both scenes see the clouds where they are
    const std::vector<unsigned char> cleared = backBuffer(*game);

    // ...and with the sky clear alone over a depth buffer of the nearest depth.
    glClearDepth(0.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    clearToSky();
    game->render(0.0f);
    const std::vector<unsigned char> skyOnly = backBuffer(*game);

    long differing = 0, sky = 0;
    for (std::size_t i = 0; i < cleared.size(); i += 4) {
        differing += !std::equal(&cleared[i], &cleared[i] + 4, &skyOnly[i]);
        sky += cleared[i] == 89 && cleared[i + 1] == 178 && cleared[i + 2] == 255;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_LT(sky, long(cleared.size() / 4) * 9 / 10) << "the scene is drawn, not only the sky";
}

}  // namespace
