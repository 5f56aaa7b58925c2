#include "enemy.h"

#include <numeric>

#include "character.h"
#include "logic/resourceManager.h"

namespace {

constexpr Strip kIdle{8, 12.0f, 16}, kWalk{4, 12.0f, 0}, kRun{16, 12.0f, 4};
// The clock's cycle is the shortest that holds every strip a whole number of times.
static_assert(Enemy::animCycle ==
              std::lcm(kIdle.numTiles, std::lcm(kWalk.numTiles, kRun.numTiles)));

}  // namespace

Enemy::Enemy(glm::vec2 pos, glm::vec2 size)
    : onGround(0),
      Position(pos),
      Size(size),
      gravity(1600),
      maxGravity(2000),
      hAcceleration(1600),
      hDeacceleration(800),
      maxSpeed(300),
      jumpStrength(-1100),
      maxWalkingSpeed(300),
      maxRunningSpeed(450),
      hSpeed(0),
      vSpeed(0),
      animTime(0),
      direction(0),
      index(0),
      spriteSheet(new tileSet(Sprite, glm::ivec2(8, 3))) {
    // Opened below the working directory, unlike the other sheets.
    ResourceManager::LoadTexture("art/hostiles/enemyAnim1.png", "idleAnim");
    Sprite = ResourceManager::GetTexture("idleAnim");
}

Enemy::~Enemy() {}

// No gravity: the enemy moves only by the speeds the keys and collisions give it.
void Enemy::calcPos(float dt) {
    state = groundState(*this);
    moveCharacter(*this, dt, EnemyBody);
}

void Enemy::animSprite(float dt) {
    switch (state) {
    case WALK: showFrame(*this, kWalk, animCycle, dt); break;
    case RUN: showFrame(*this, kRun, animCycle, dt); break;
    default: showFrame(*this, kIdle, animCycle, dt); break;
    }
}

void Enemy::drawEnemy(SpriteRenderer& renderer) {
    renderer.DrawSprite(Sprite, Position, spriteUVs, Size, 0);
}
