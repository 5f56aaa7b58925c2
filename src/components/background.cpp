#include "background.h"

#include <cstdlib>
#include <ctime>

#include "logic/quad.h"
#include "logic/resourceManager.h"

namespace {

const int kCloudCount = 50;
const float kTileUnits = 128.0f;

// Size of a shape before the random factor: one sheet tile per 128 units.
glm::vec2 baseSize(int cloudIndex) {
    return glm::vec2(Cloud::cloudIndexes[cloudIndex][1], Cloud::cloudIndexes[cloudIndex][2]) *
           kTileUnits;
}

// One cloud from the next five values of rand(), taken in this order.
Cloud* randomCloud() {
    int xScalar = rand() % 4000 + 1;
    int yScalar = rand() % 1000 + 1;
    float sizeScalar = 5.0f / float(rand() % 6 + 3);
    int speedScalar = rand() % 3;
    int cloudIndex = rand() % 4;
    glm::vec2 pos(float(xScalar - 500), float(yScalar));
    return new Cloud(float(speedScalar) * sizeScalar, pos, baseSize(cloudIndex) * sizeScalar,
                     cloudIndex);
}

}  // namespace

Cloud::Cloud(float speed, glm::vec2 pos, glm::vec2 size, int cloudIndex)
    : speed(speed),
      pos(pos),
      size(size),
      Sprite(ResourceManager::LoadTexture("../art/background/CloudsBDayZorvellin.png",
                                          "cloudSheet")),
      spriteSheet(Sprite, glm::ivec2(20, 20)) {
    const int* shape = cloudIndexes[cloudIndex];
    spriteUVs = spriteSheet.getUVsExtended(shape[0], shape[1], shape[2]);
    GLfloat vertices[16];
    quadVertices(vertices, glm::vec2(0.0f), glm::vec2(1.0f), spriteUVs);
    const GLuint indices[6] = {0, 1, 2, 0, 1, 3};
    createQuad(quadVAO, VBO, EBO, indices, vertices);
}

void Cloud::drawCloud(SpriteRenderer& /*renderer*/, float dt) {
    pos.x = speed * dt + pos.x;
    ResourceManager::GetShader("shader").Use();
    ResourceManager::GetShader("shader").SetMatrix4("model", quadModel(pos, size), false);
    drawQuad(Sprite, quadVAO, EBO);
}

Background::Background() : cloud(nullptr) {
    srand(static_cast<unsigned>(time(nullptr)));
    clouds = scatterClouds();
}

std::vector<Cloud*> Background::scatterClouds() {
    std::vector<Cloud*> scattered;
    for (int i = 0; i < kCloudCount; ++i) scattered.push_back(randomCloud());
    return scattered;
}

void Background::drawBackground(SpriteRenderer& renderer, float dt) {
    for (size_t i = 0; i < clouds.size(); ++i) clouds[i]->drawCloud(renderer, dt);
}
