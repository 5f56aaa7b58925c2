#include "scene.h"

#include "game/frame.h"
#include "logic/quad.h"
#include "logic/resourceManager.h"

namespace {

void present(Game& game) {
    glfwSwapBuffers(game.getWindow());
    glfwPollEvents();
}

// Every cloud's quad where its model matrix would put it, for one call.
std::vector<GLfloat> cloudVertices(const Background& background) {
    std::vector<GLfloat> all;
    for (const Cloud* cloud : background.clouds) {
        GLfloat quad[16];
        quadVertices(quad, cloud->pos, cloud->pos + cloud->size, cloud->spriteUVs);
        all.insert(all.end(), quad, quad + 16);
    }
    return all;
}

// Every quad of the batch with one call.
void drawAll(QuadBatch& batch, const Texture& texture) {
    batch.addRun(0, batch.size());
    batch.draw(texture);
}

// The window's colour pixels as they stand before the swap.
std::vector<unsigned char> readBackBuffer(int width, int height) {
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
    glFinish();
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace

void clearAndPanelFrame(Game& game) {
    clearToSky();
    game.renderImgui();
    present(game);
}

LeastCostScene::LeastCostScene(Game& game) : game(game) {}

void LeastCostScene::drawScene() {
    clearToSky();
    Shader shader = ResourceManager::GetShader("shader");
    shader.Use();
    // Cloud and block vertices are already in world units.
    shader.SetMatrix4("model", glm::mat4(1.0f));
    const Player& player = *game.player;
    shader.SetMatrix4("view", cameraView(backdropCameraOffset(player.Position, player.Size,
                                                              game.scrWidth, game.scrHeight)));
    clouds.upload(cloudVertices(*game.background));
    drawAll(clouds, game.background->clouds.front()->Sprite);
    shader.SetMatrix4("view", cameraView(mainCameraOffset(player.Position, player.Size,
                                                          game.scrWidth, game.scrHeight)));
    game.player->drawPlayer(*game.renderer);
    shader.SetMatrix4("model", glm::mat4(1.0f));
    drawAll(game.world->terrain, game.world->Sprite);
}

void LeastCostScene::frame() {
    drawScene();
    game.renderImgui();
    present(game);
}

PixelCheck compareScenes(Game& game, LeastCostScene& floor) {
    int width = 0, height = 0;
    glfwGetFramebufferSize(game.getWindow(), &width, &height);
    clearToSky();
    game.render(0.0f);  // no drift, so both scenes see the clouds where they are
    const std::vector<unsigned char> expected = readBackBuffer(width, height);
    floor.drawScene();
    const std::vector<unsigned char> drawn = readBackBuffer(width, height);
    long differing = 0;
    for (std::size_t i = 0; i < drawn.size(); i += 4)
        if (!std::equal(&drawn[i], &drawn[i] + 4, &expected[i])) ++differing;
    return {differing, long(width) * height};
}
