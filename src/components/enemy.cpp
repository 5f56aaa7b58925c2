#include "enemy.h"

#include "character.h"
#include "logic/resourceManager.h"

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
    case WALK: showFrame(*this, {4, 12.0f, 0}, dt); break;
    case RUN: showFrame(*this, {16, 12.0f, 4}, dt); break;
    default: showFrame(*this, {8, 12.0f, 16}, dt); break;
    }
}

void Enemy::drawEnemy(SpriteRenderer& renderer) {
    renderer.DrawSprite(Sprite, Position, spriteUVs, Size, 0);
}
