// The player's update (state, gravity, move, box) and its animation frames.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "logic/resourceManager.h"
#include "player.h"
#include "support/gl_context.h"

namespace {

// Drives a Player by writing its public fields and then calling calcPos, which moves it one time
// step and sets its state, and animSprite, which picks the sheet frame for that state. Order
// matters: in the jump state animSprite reads the vertical speed that calcPos has just left, so
// the jump step test calls them in that order. The other frame tests skip the physics and set
// state, speed and clock by hand.
class PlayerTest : public GLTest {
protected:
    Player player{{900, 1500}, {192, 192}};

    // Shows the frame for a given state without moving the clock.
    int frameOf(int state) {
        // The state is written directly, so no calcPos can replace it, and a step of zero seconds
        // leaves animTime where the caller put it.
        player.state = state;
        player.animSprite(0.0f);
        return player.index;
    }
};

TEST_F(PlayerTest, StartsWithTheDefaultsAndTheRegisteredSheet) {
    EXPECT_EQ(player.onGround, 0);
    EXPECT_EQ(player.Position, glm::vec2(900, 1500));
    EXPECT_EQ(player.Size, glm::vec2(192, 192));
    const float values[] = {player.gravity,         player.maxGravity,      player.hAcceleration,
                            player.hDeacceleration, player.maxSpeed,        player.jumpStrength,
                            player.maxWalkingSpeed, player.maxRunningSpeed, player.hSpeed,
                            player.vSpeed,          player.animTime,        player.animSpeed};
    // Paired by position with the list above, so both lists and the 12 must change together; a
    // failure at value 5, for example, is jumpStrength.
    const float expected[] = {1600, 2000, 1600, 800, 300, -800, 300, 450, 0, 0, 0, 0};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(values[k], expected[k]) << "value " << k;
    EXPECT_EQ(player.direction, 0);
    EXPECT_EQ(player.index, 0);
    EXPECT_EQ(player.Sprite.ID, ResourceManager::GetTexture("idle1").ID);
}

// The speed is updated before the position: 1600 * 0.1 = 160, then 1500 + 160 * 0.1 = 1516. The
// box is inset 50 from the left, right and top of the 192 square but reaches its bottom: 900 + 192
// - 50 = 1042, and 1516 + 192 = 1708.
TEST_F(PlayerTest, FirstStepFromRestFalls) {
    player.calcPos(0.1f);
    EXPECT_EQ(player.state, Player::JUMP);
    EXPECT_FLOAT_EQ(player.vSpeed, 160);
    EXPECT_FLOAT_EQ(player.Position.y, 1516);
    EXPECT_EQ(player.playerBody.min.x, 950);
    EXPECT_EQ(player.playerBody.min.y, 1566);
    EXPECT_EQ(player.playerBody.max.x, 1042);
    EXPECT_EQ(player.playerBody.max.y, 1708);
}

TEST_F(PlayerTest, LongFallAlternatesAroundTheLimit) {
    const float dt = 1.0f / 60;
    while (player.vSpeed <= 2000) player.calcPos(dt);
    // Each step adds 1600 / 60 = 26.67, so 75 steps come to about 2000, which still passes the
    // loop's test, and one more gives 2026.67. The tolerance of 1 takes up the rounding of the
    // sum.
    const float over = player.vSpeed;
    EXPECT_NEAR(over, 2000 + 1600.0f / 60, 1.0);
    // A step that starts above the limit sets the speed back to 2000, and one that starts at the
    // limit adds gravity again, so the speed swings between two values.
    for (int k = 0; k < 6; ++k) {
        player.calcPos(dt);
        EXPECT_EQ(player.vSpeed, 2000);
        player.calcPos(dt);
        EXPECT_FLOAT_EQ(player.vSpeed, 2000 + 1600 * dt);
    }
}

TEST_F(PlayerTest, StandingConsumesTheLandingAndKeepsTheGroundState) {
    struct Case {
        float hSpeed, maxRunningSpeed;
        int state;
    };
    // The running limit is compared with the size of hSpeed, and reaching it counts as running. It
    // wins over standing still: at a limit of 0 or below even a speed of 0 gives RUN.
    const Case cases[] = {
        {0, 450, Player::IDLE},     {100, 450, Player::WALK},  {-449.9f, 450, Player::WALK},
        {450, 450, Player::RUN},    {-450, 450, Player::RUN},  {600, 450, Player::RUN},
        {0, 0, Player::RUN},        {10, 0, Player::RUN},      {0, -1, Player::RUN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("hSpeed " + std::to_string(c.hSpeed) + ", limit " +
                     std::to_string(c.maxRunningSpeed));
        player.onGround = 2;
        player.vSpeed = 500;
        player.hSpeed = c.hSpeed;
        player.maxRunningSpeed = c.maxRunningSpeed;
        player.calcPos(0.1f);
        EXPECT_EQ(player.state, c.state);
        EXPECT_EQ(player.vSpeed, 0);
        // The landing lasts for one step only; without a new one the next calcPos treats the
        // player as airborne.
        EXPECT_EQ(player.onGround, 0);
    }
}

TEST_F(PlayerTest, JumpStepShowsTheFirstRisingFrames) {
    for (float dt : {1.0f / 60, 0.1f}) {
        player.onGround = 0;
        player.vSpeed = player.jumpStrength;  // as the step's jump leaves it
        player.calcPos(dt);
        player.animSprite(dt);
        EXPECT_FLOAT_EQ(player.vSpeed, -800 + 1600 * dt);
        // After 1/60 s the speed is -773.3, still in the first rising band; after 0.1 s it is
        // -640, already in the second.
        EXPECT_EQ(player.index, dt < 0.05f ? 110 : 111) << "dt " << dt;
    }
}

TEST_F(PlayerTest, JumpFrameFollowsTheVerticalSpeed) {
    struct Case {
        float vSpeed, jumpStrength;
        int index;
    };
    // The bands scale with jumpStrength, and the values sit near their edges: 177.7 and 177.8 lie
    // on either side of 800 * 2 / 9. Frame 100 is the fallback for rising faster than
    // jumpStrength, as -700 does against -600.
    const Case cases[] = {
        {-900, -800, 100},  // rising faster than a jump starts
        {-800, -800, 110},  {-666.6f, -800, 111}, {-640, -800, 111}, {-444.4f, -800, 112},
        {-177.7f, -800, 113}, {0, -800, 113},     {0.5f, -800, 114}, {177.7f, -800, 114},
        {177.8f, -800, 115}, {3000, -800, 115},
        {-700, -600, 100},  // jumpStrength lowered while rising
    };
    for (const Case& c : cases) {
        player.vSpeed = c.vSpeed;
        player.jumpStrength = c.jumpStrength;
        EXPECT_EQ(frameOf(Player::JUMP), c.index) << "vSpeed " << c.vSpeed;
    }
}

TEST_F(PlayerTest, JumpStripIsOneFrameWhereverTheClockStands) {
    player.vSpeed = 0;  // phase frame 113
    for (float clock : {0.0f, 1.5f, 7.25f, 13.9f, 101.0f}) {
        player.animTime = clock;
        EXPECT_EQ(frameOf(Player::JUMP), 113) << "clock at " << clock;
        // With a single tile the clock cannot shift the frame, so the vertical speed alone decides
        // it.
        EXPECT_EQ(player.numTiles, 1);
    }
}

TEST_F(PlayerTest, GroundStripsShareOneClock) {
    struct Case {
        int state;
        float animSpeed;
        int numTiles, index;
    };
    // The clock is not reset between strips; each wraps it by its own length. Whole frame 13 gives
    // 13 % 6 = 1 for idle, 13 % 8 = 5 for walk and 13 for the 14 frames of run.
    player.animTime = 13.9f;  // frame 13 of whatever strip comes next
    const Case cases[] = {
        {Player::IDLE, 4, 6, 50 + 13 % 6},
        {Player::WALK, 6.5f, 8, 45},
        {Player::RUN, 12, 14, 80 + 13},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frameOf(c.state), c.index) << "state " << c.state;
        EXPECT_EQ(player.animSpeed, c.animSpeed);
        EXPECT_EQ(player.numTiles, c.numTiles);
    }
    // In the air the clock runs on at the last ground strip's speed.
    player.state = Player::JUMP;
    // RUN must stay the last case above: its speed of 12 is what carries over, adding 0.5 * 12 =
    // 6.
    player.animSprite(0.5f);
    EXPECT_FLOAT_EQ(player.animTime, 13.9f + 6);
}

TEST_F(PlayerTest, FacingLeftMirrorsTheFrame) {
    for (int direction : {-1, 0, 1}) {
        player.direction = direction;
        ASSERT_EQ(frameOf(Player::IDLE), 50);
        // Left, v, right, v of frame 50, a tenth of the sheet wide and a twelfth high. Mirroring
        // swaps only the two horizontal values, and only for direction -1; 0 is drawn like 1.
        const glm::vec4 upright(0.0f, 5.0f / 12, 0.1f, 4.0f / 12);
        const glm::vec4 expected =
            direction == -1 ? glm::vec4(upright.z, upright.y, upright.x, upright.w) : upright;
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(player.spriteUVs[k], expected[k]) << "direction " << direction;
    }
}

}  // namespace
