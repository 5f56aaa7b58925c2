// The enemy's update (no gravity, crossed box for narrow sprites) and its strips.

#include <gtest/gtest.h>

#include "enemy.h"
#include "logic/resourceManager.h"
#include "support/gl_context.h"

namespace {

class EnemyTest : public GLTest {
protected:
    Enemy enemy{{100, 2100}, {96, 96}};
};

TEST_F(EnemyTest, StartsLikeThePlayerButWithItsOwnJumpAndSheet) {
    EXPECT_EQ(enemy.jumpStrength, -1100);
    EXPECT_EQ(enemy.maxSpeed, 300);
    EXPECT_EQ(enemy.hAcceleration, 1600);
    EXPECT_EQ(enemy.maxRunningSpeed, 450);
    EXPECT_EQ(enemy.onGround, 0);
    EXPECT_EQ(enemy.direction, 0);
    EXPECT_EQ(enemy.Sprite.ID, ResourceManager::GetTexture("idleAnim").ID);
}

TEST_F(EnemyTest, HasNoGravityAndLeavesItsLandingCountAlone) {
    enemy.onGround = 3;
    // Ten simulated seconds at zero speed: any gravity would show up as a drift in position or a
    // vertical speed.
    for (int k = 0; k < 100; ++k) enemy.calcPos(0.1f);
    EXPECT_EQ(enemy.Position, glm::vec2(100, 2100));
    EXPECT_EQ(enemy.vSpeed, 0);
    EXPECT_EQ(enemy.onGround, 3);
    EXPECT_EQ(enemy.state, Enemy::IDLE);

    // One 0.1 s step moves the enemy 450 * 0.1 = 45 right and 50 * 0.1 = 5 up, and the upward
    // speed must come out undiminished.
    enemy.hSpeed = 450;
    enemy.vSpeed = -50;
    enemy.calcPos(0.1f);
    EXPECT_EQ(enemy.state, Enemy::RUN);
    EXPECT_FLOAT_EQ(enemy.Position.x, 145);
    EXPECT_FLOAT_EQ(enemy.Position.y, 2095);
    EXPECT_EQ(enemy.vSpeed, -50);
}

TEST_F(EnemyTest, NarrowSpriteGivesABoxWithCrossedCorners) {
    // A zero step refreshes the box without moving the enemy. The sides and top are inset by 50
    // but the bottom is not, so max.x is 100 + 96 - 50 = 146, left of min.x at 150.
    enemy.calcPos(0.0f);
    EXPECT_EQ(enemy.EnemyBody.min.x, 150);
    EXPECT_EQ(enemy.EnemyBody.min.y, 2150);
    EXPECT_EQ(enemy.EnemyBody.max.x, 146);
    EXPECT_EQ(enemy.EnemyBody.max.y, 2196);
}

TEST_F(EnemyTest, ThreeStripsAtTwelveFramesASecond) {
    struct Case {
        int state, numTiles, first;
    };
    // RUN must stay last, because the mirrored check after the loop reuses its state and clock.
    const Case cases[] = {{Enemy::IDLE, 8, 16}, {Enemy::WALK, 4, 0}, {Enemy::RUN, 16, 4}};
    for (const Case& c : cases) {
        enemy.animTime = 5.5f;
        enemy.state = c.state;
        // Frame 8 wraps to the first tile of IDLE and WALK (16 and 0), while RUN reaches 4 + 8 =
        // 12.
        enemy.animSprite(0.25f);  // the clock reaches 8.5: frame 8 of the strip
        EXPECT_EQ(enemy.animSpeed, 12);
        EXPECT_EQ(enemy.numTiles, c.numTiles);
        EXPECT_EQ(enemy.index, c.first + 8 % c.numTiles) << "state " << c.state;
    }
    // Index 12 of the 8 x 3 sheet, facing left.
    enemy.direction = -1;
    // Index 12 lies in column 4, so facing left swaps its horizontal edges, 4/8 and 5/8.
    enemy.animSprite(0.0f);
    const glm::vec4 mirrored(5.0f / 8, 1.0f / 3, 4.0f / 8, 0.0f);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(enemy.spriteUVs[k], mirrored[k]);
}

}  // namespace
