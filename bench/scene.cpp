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
    for (int i = 0; i < 16 * 16; ++i)
        for (int channel : {i % 16 * 16, i / 16 * 16, 128, 255}) texels.push_back(std::uint8_t(channel));
    return texels;
}

}  // namespace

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
    game.renderer->DrawSprite(texture, glm::vec2(0.0f), glm::vec4(0.0f, 1.0f, 1.0f, 0.0f),
                              glm::vec2(game.scrWidth, game.scrHeight), 0.0f);
}

void FullScreenQuad::frame() {
    drawQuad();
    present(game);
}

void FullScreenQuad::frameWithPanel() {
    drawQuad();
    game.renderImgui();
    present(game);
}
