/*
 * Draws reduced frames into the game's window, each leaving out part of the real frame's work so
 * that differences between their times price the parts. The frame functions draw into the back
 * buffer and end in the same swap and poll; the terrain share instead reads the back buffer and
 * never presents it. All of them need the game's GL context current, and the terrain and quad
 * drawing also need the sprite shader registered with the resource manager.
 */
#include "scene.h"

#include <cstdint>
#include <vector>

#include "game/frame.h"
#include "logic/resourceManager.h"

namespace {

void present(Game& game) {
    glfwSwapBuffers(game.getWindow());
    glfwPollEvents();
}

// A 16 x 16 sheet of opaque texels, each its own colour, so every pixel of the
// quad is sampled, kept and written as a terrain or cloud pixel is.
std::vector<unsigned char> opaqueTexels() {
    std::vector<unsigned char> texels;
    // Texel 17 is column 1, row 1 and becomes (16, 16, 128, 255); red and green stop at 240, so no
    // two texels match.
    for (int i = 0; i < 16 * 16; ++i)
        for (int channel : {i % 16 * 16, i / 16 * 16, 128, 255}) texels.push_back(std::uint8_t(channel));
    return texels;
}

// The window's colour pixels as they stand before the swap.
std::vector<unsigned char> readBackBuffer(int width, int height) {
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
    glFinish();
    // After a swap the back buffer's contents are undefined, so this has to run between the
    // drawing and the swap.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The terrain alone under the game's main camera, as the game draws it.
void drawTerrain(Game& game) {
    Shader shader = ResourceManager::GetShader("shader");
    shader.Use();
    const glm::vec2 camera =
        mainCameraOffset(game.player->Position, game.player->Size, game.scrWidth, game.scrHeight);
    shader.SetMatrix4("view", cameraView(camera));
    shader.SetMatrix4("model", glm::mat4(1.0f));
    // The visible rectangle runs from the camera's corner to one screen size beyond it, in the
    // same world units as the view matrix.
    game.world->drawWorld(*game.renderer, camera, camera + glm::vec2(game.scrWidth, game.scrHeight));
}

}  // namespace

void swapOnlyFrame(Game& game) { present(game); }

void clearFrame(Game& game) {
    clearToSky();
    present(game);
}

void terrainAloneFrame(Game& game) {
    clearToSky();
    drawTerrain(game);
    present(game);
}

double terrainShare(Game& game) {
    int width = 0, height = 0;
    // The framebuffer's size is asked for because glReadPixels counts pixels, which can differ
    // from window units.
    glfwGetFramebufferSize(game.getWindow(), &width, &height);
    clearToSky();
    // A clear gives every pixel one colour, so a single pixel read before the terrain is drawn
    // serves as the reference.
    const std::vector<unsigned char> sky = readBackBuffer(1, 1);
    drawTerrain(game);
    const std::vector<unsigned char> drawn = readBackBuffer(width, height);
    long covered = 0;
    // Steps pixel by pixel, four bytes each; a terrain pixel of exactly the sky's colour counts as
    // sky.
    for (std::size_t i = 0; i < drawn.size(); i += 4)
        covered += !std::equal(&drawn[i], &drawn[i] + 4, sky.data());
    return double(covered) / (double(width) * height);
}

void clearAndPanelFrame(Game& game) {
    clearToSky();
    game.renderImgui();
    present(game);
}

FullScreenQuad::FullScreenQuad(Game& game) : game(game) {
    std::vector<unsigned char> texels = opaqueTexels();
    texture.Filter_Min = GL_NEAREST;
    texture.generate(16, 16, texels.data());
}

void FullScreenQuad::drawQuad() {
    Shader shader = ResourceManager::GetShader("shader");
    shader.Use();
    shader.SetMatrix4("view", cameraView(glm::vec2(0.0f)));
    // The UVs run left 0, bottom 1, right 1, top 0: the whole sheet once, upright.
    game.renderer->DrawSprite(texture, glm::vec2(0.0f), glm::vec4(0.0f, 1.0f, 1.0f, 0.0f),
                              glm::vec2(game.scrWidth, game.scrHeight), 0.0f);
}

void FullScreenQuad::frame() {
    // No clear comes first, since the opaque quad overwrites the whole screen.
    drawQuad();
    present(game);
}

void FullScreenQuad::frameWithPanel() {
    drawQuad();
    game.renderImgui();
    present(game);
}
