#include "background.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "logic/quad.h"
#include "logic/resourceManager.h"
#include "world.h"

namespace {

const int kCloudCount = 50;
// The scatter's left edges run from 1 - kScatterShift to skyPeriod - kScatterShift.
const int kScatterShift = 500;
const float kTileUnits = 128.0f;
// Screen units around a cloud that the terrain must hide as well, far more
// than the rounding of either camera's transform moves an edge.
const float kHideMargin = 2.0f;

// Size of a shape before the random factor: one sheet tile per 128 units.
glm::vec2 baseSize(int cloudIndex) {
    return glm::vec2(Cloud::cloudIndexes[cloudIndex][1], Cloud::cloudIndexes[cloudIndex][2]) *
           kTileUnits;
}

Texture loadCloudSheet() {
    return ResourceManager::LoadTexture("../art/background/CloudsBDayZorvellin.png",
                                        "cloudSheet");
}

// One cloud from the next five values of rand(), taken in this order.
Cloud* randomCloud(const Texture& sheet) {
    int xScalar = rand() % 4000 + 1;
    int yScalar = rand() % 1000 + 1;
    float sizeScalar = 5.0f / float(rand() % 6 + 3);
    int speedScalar = rand() % 3;
    int cloudIndex = rand() % 4;
    glm::vec2 pos(float(xScalar - kScatterShift), float(yScalar));
    return new Cloud(float(speedScalar) * sizeScalar, pos, baseSize(cloudIndex) * sizeScalar,
                     cloudIndex, sheet);
}

}  // namespace

Cloud::Cloud(float speed, glm::vec2 pos, glm::vec2 size, int cloudIndex)
    : Cloud(speed, pos, size, cloudIndex, loadCloudSheet()) {}

Cloud::Cloud(float speed, glm::vec2 pos, glm::vec2 size, int cloudIndex, const Texture& sheet)
    : speed(speed), pos(pos), size(size), Sprite(sheet), spriteSheet(Sprite, glm::ivec2(20, 20)) {
    const int* shape = cloudIndexes[cloudIndex];
    spriteUVs = spriteSheet.getUVsExtended(shape[0], shape[1], shape[2]);
    GLfloat vertices[16];
    quadVertices(vertices, glm::vec2(0.0f), glm::vec2(1.0f), spriteUVs);
    const GLuint indices[6] = {0, 1, 2, 0, 1, 3};
    createQuad(quadVAO, VBO, EBO, indices, vertices);
}

void Cloud::drawCloud(SpriteRenderer& /*renderer*/, float dt) {
    drift(dt);
    drawAt(pos.x);
}

void Cloud::drift(float dt) { pos.x = speed * dt + pos.x; }

void Cloud::drawAt(float x) const {
    ResourceManager::GetShader("shader").Use();
    ResourceManager::GetShader("shader").SetMatrix4("model", quadModel({x, pos.y}, size), false);
    drawQuad(Sprite, quadVAO, EBO);
}

Background::Background() : cloud(nullptr) {
    srand(static_cast<unsigned>(time(nullptr)));
    clouds = scatterClouds();
}

std::vector<Cloud*> Background::scatterClouds() {
    const Texture sheet = loadCloudSheet();
    std::vector<Cloud*> scattered;
    for (int i = 0; i < kCloudCount; ++i) scattered.push_back(randomCloud(sheet));
    return scattered;
}

void Background::drawBackground(SpriteRenderer& renderer, float dt) {
    for (size_t i = 0; i < clouds.size(); ++i) clouds[i]->drawCloud(renderer, dt);
}

void Background::drawBackground(SpriteRenderer& /*renderer*/, float dt, const SkyView& view) {
    for (Cloud* c : clouds) {
        c->pos.x = withinScatter(c->pos.x);
        c->drift(dt);
    }
    vertices.clear();
    sheets.clear();
    forEachShownCopy(view, [this](const Cloud& c, float x) {
        // The very corners the cloud's model matrix makes of its unit square.
        GLfloat quad[16];
        quadVertices(quad, {x, c.pos.y}, glm::vec2(x, c.pos.y) + c.size, c.spriteUVs);
        vertices.insert(vertices.end(), quad, quad + 16);
        sheets.push_back(&c.Sprite);
    });
    ResourceManager::GetShader("shader").Use();
    ResourceManager::GetShader("shader").SetMatrix4("model", glm::mat4(1.0f), false);
    shownCopies.upload(vertices);
    for (std::size_t first = 0, last = 0; first < sheets.size(); first = last) {
        while (last < sheets.size() && sheets[last]->ID == sheets[first]->ID) ++last;
        shownCopies.addRun(first, last);
        shownCopies.draw(*sheets[first]);
    }
}

float Background::withinScatter(float x) {
    const float right = skyPeriod - kScatterShift;
    x = std::fmod(x, skyPeriod);
    if (x > right) return x - skyPeriod;  // exact, x being over half a period
    if (x <= right - skyPeriod) return x + skyPeriod;
    return x;
}

float Background::firstCopy(const Cloud& cloud, float left) {
    // One period further left than the edges need, for the rounding.
    return std::floor((left - cloud.size.x - cloud.pos.x) / skyPeriod) - 1.0f;
}

int Background::copiesAtMost(const Cloud& cloud, const SkyView& view) {
    const float periods = (view.screen.x + cloud.size.x) / skyPeriod;
    return periods < 1e6f ? int(periods) + 4 : 1000000;  // NaN sizes draw nothing anyway
}

bool Background::hidden(const Cloud& cloud, float x, const SkyView& view) {
    if (view.terrain == nullptr) return false;
    // What the copy can draw: its rectangle on screen, within the screen.
    const glm::vec2 onScreen = glm::vec2(x, cloud.pos.y) - view.camera;
    const glm::vec2 from = glm::max(onScreen, glm::vec2(0.0f)) - kHideMargin;
    const glm::vec2 to = glm::min(onScreen + cloud.size, view.screen) + kHideMargin;
    return view.terrain->hides(from + view.terrainCamera, to + view.terrainCamera);
}
