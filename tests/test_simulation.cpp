// The simulation step through stepSimulation: which keys act, the push toward
// the limits, the player's dead zone, the run key, jumps, and scenarios on a
// small real map loaded through World.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/simulation.h"
#include "support/gl_context.h"
#include "support/scratch.h"
#include "terrainMap.h"

namespace {

using Key = bool KeyState::*;

KeyState held(std::initializer_list<Key> keys) {
    KeyState state;
    for (Key key : keys) state.*key = true;
    return state;
}

const Key D = &KeyState::d, A = &KeyState::a, W = &KeyState::w, S = &KeyState::s;
const Key Shift = &KeyState::leftShift, Space = &KeyState::space;
const float frame = 1.0f / 60;

// 40 columns: a floor on row 10 (top at y = 320) and a wall in column 35
// (left face at x = 1108.8) on rows 5 to 9.
std::string floorAndWall() {
    std::string map;
    for (int i = 0; i <= 10; ++i) {
        for (int j = 0; j < 40; ++j) map += (i == 10 || (i >= 5 && j == 35)) ? "1 " : "0 ";
        map += "\n";
    }
    return map;
}

class StepTest : public GLTest {
protected:
    Player* player = new Player({900, 1500}, {192, 192});
    Enemy* enemy = new Enemy({100, 2100}, {96, 96});
    World* world = new World(missingFile("terrain.txt").c_str(), {32, 32});

    void load(const std::string& name, const std::string& map) {
        world = new World(scratchFile(name, map).c_str(), {32, 32});
    }
    void step(const KeyState& keys, float dt = frame) {
        stepSimulation(keys, dt, player, enemy, *world);
    }
    // Steps with no key until a collision pass has landed the player.
    void settle() {
        for (int k = 0; k < 600 && player->onGround == 0; ++k) step({});
        ASSERT_NE(player->onGround, 0) << "the player never landed";
    }
};

struct KeyCase {
    const char* name;
    KeyState keys;
    float playerH;
    int playerDirection;
    float enemyH;
    int enemyDirection;
    float enemyV;
};

TEST_F(StepTest, KeysPushBothCharactersAndTheFirstOfAPairWins) {
    const KeyCase cases[] = {
        {"D and A", held({D, A}), 160, 1, 160, 1, 0},
        {"A", held({A}), -160, -1, -160, -1, 0},
        {"S and W", held({S, W}), 0, 0, 0, 0, 160},
        {"W", held({W}), 0, 0, 0, 0, -160},
        {"none", held({}), 0, 0, 0, 0, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        player = new Player({900, 1500}, {192, 192});
        enemy = new Enemy({100, 2100}, {96, 96});
        step(c.keys, 0.1f);
        EXPECT_FLOAT_EQ(player->hSpeed, c.playerH);
        EXPECT_EQ(player->direction, c.playerDirection);
        EXPECT_FLOAT_EQ(enemy->hSpeed, c.enemyH);
        EXPECT_EQ(enemy->direction, c.enemyDirection);
        EXPECT_FLOAT_EQ(enemy->vSpeed, c.enemyV);
    }
}

TEST_F(StepTest, EnemyKeepsItsSpeedsWithoutAKey) {
    enemy->hSpeed = 120;
    enemy->vSpeed = -30;
    for (int k = 0; k < 10; ++k) step({}, 0.1f);
    EXPECT_EQ(enemy->hSpeed, 120);
    EXPECT_EQ(enemy->vSpeed, -30);
    EXPECT_NEAR(enemy->Position.x, 100 + 120, 1e-3);
    EXPECT_NEAR(enemy->Position.y, 2100 - 30, 1e-3);
}

TEST_F(StepTest, DeadZoneIsOpenAndSlowingCanJumpAcrossIt) {
    // 1024 px/s^2 over 1/64 s: exactly 16 px/s per step, wider than the zone.
    const float dt = 1.0f / 64;
    player->hDeacceleration = 1024;
    struct Case {
        float start;
        std::vector<float> steps;
    };
    const Case cases[] = {
        {5, {-11}},  {-5, {11}},  {4.99f, {0}}, {-4.99f, {0}},
        {7, {-9, 7, -9, 7}},    // never lands inside: flips for ever
        {30, {14, -2, 0, 0}},   // crosses once, then stops inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.start));
        player->hSpeed = c.start;
        for (float expected : c.steps) {
            step({}, dt);
            EXPECT_EQ(player->hSpeed, expected);
        }
    }
}

TEST_F(StepTest, RunKeyLimitCountsFromTheNextStep) {
    std::vector<float> speeds;
    for (int k = 0; k < 60; ++k) {
        step(held({D, Shift}));
        speeds.push_back(player->hSpeed);
    }
    // At the limit the speed alternates between it and one increment more.
    const float over = 450 + 1600 * frame;
    EXPECT_TRUE((speeds[58] == 450 && speeds[59] == over) ||
                (speeds[58] == over && speeds[59] == 450))
        << speeds[58] << ", " << speeds[59];
    step(held({D}));
    EXPECT_GE(player->hSpeed, 450) << "the release step still pushes against the running limit";
    EXPECT_EQ(player->maxSpeed, 300);
    step(held({D}));
    EXPECT_EQ(player->hSpeed, 300);
    step(held({D}));
    EXPECT_FLOAT_EQ(player->hSpeed, 300 + 1600 * frame);
}

TEST_F(StepTest, SpaceJumpsOnlyInTheStepAfterALanding) {
    load("space.txt", floorAndWall());
    player->Position = {141, 50};
    const float jumpStart = player->jumpStrength + player->gravity * frame;
    int jumps = 0;
    for (int k = 0; k < 400; ++k) {
        const bool landed = player->onGround != 0;
        step(held({Space}));
        EXPECT_EQ(player->vSpeed == jumpStart, landed) << "step " << k;
        jumps += landed;
    }
    EXPECT_GE(jumps, 2);
}

TEST_F(StepTest, WalkingOffALedgeFallsOneStepLater) {
    std::string map;
    for (int i = 0; i < 10; ++i) map += "0 0 0 0 0\n";
    load("ledge.txt", map + "1 1 1 1 1\n");  // a ledge ending at x = 158.4
    player->Position = {0, 100};
    settle();
    while (player->onGround != 0) step(held({D}));
    // The first step without a landing contact still stood on the ledge.
    EXPECT_EQ(player->vSpeed, 0);
    EXPECT_EQ(player->state, Player::WALK);
    EXPECT_EQ(player->Position.y, 128);
    step(held({D}));
    EXPECT_EQ(player->state, Player::JUMP);
    EXPECT_FLOAT_EQ(player->vSpeed, 1600 * frame);
}

// Box bottom on the floor's top, speed 0 and a ground state.
void expectStanding(const Player& player) {
    EXPECT_EQ(player.playerBody.max.y, 320);
    EXPECT_EQ(player.Position.y, 128);
    EXPECT_EQ(player.vSpeed, 0);
    EXPECT_NE(player.onGround, 0);
    EXPECT_NE(player.state, Player::JUMP);
}

TEST_F(StepTest, PlayerLandsJumpsWalksAndStopsAtAWall) {
    load("scenario.txt", floorAndWall());
    player->Position = {141, 50};
    for (int k = 0; k < 180; ++k) step({});
    expectStanding(*player);
    EXPECT_EQ(player->state, Player::IDLE);
    EXPECT_EQ(player->Position.x, 141);

    step(held({Space}));
    float top = player->Position.y;
    for (int k = 0; k < 120; ++k) {
        step({});
        top = std::min(top, player->Position.y);
    }
    EXPECT_NEAR(128 - top, 200, 8) << "height of the jump";
    expectStanding(*player);

    const float wallStop = 35 * 31.68f - 192 + 50;  // box's right side on the wall's face
    for (int k = 0; k < 240; ++k) {
        step(held({D}));
        ASSERT_LE(player->Position.x, wallStop + 1e-3f) << "step " << k;
        if (k > 20 && player->Position.x < wallStop - 50) {
            EXPECT_EQ(player->state, Player::WALK);
            EXPECT_TRUE(player->hSpeed == 300 || player->hSpeed == 300 + 1600 * frame)
                << player->hSpeed;
        }
    }
    EXPECT_NEAR(player->Position.x, wallStop, 1e-3);
    EXPECT_LT(std::abs(player->hSpeed), 1.0f);
    expectStanding(*player);
}

enum Speed { PlayerH, EnemyH, EnemyV };

struct LimitCase {
    const char* name;
    KeyState keys;
    Speed speed;
    float start, first;  // speed before and after the first step
    float limit;         // signed: the side the keys push to
};

// The enemy has a limit and an acceleration of its own on both axes: 200 and
// 1000, against the player's 300 (walking) and 1600.
TEST_F(StepTest, HeldKeysReachTheLimitFromAnySpeedAndAlternateThere) {
    const float playerStep = 1600 * frame, enemyStep = 1000 * frame;
    const LimitCase cases[] = {
        {"A, player moving right", held({A}), PlayerH, 250, 250 - playerStep, -300},
        {"A, player beyond the limit", held({A}), PlayerH, -1000, -300, -300},
        {"A and W, player", held({A, W}), PlayerH, -299, -299 - playerStep, -300},
        {"A, enemy", held({A}), EnemyH, 100, 100 - enemyStep, -200},
        {"D, enemy moving left", held({D}), EnemyH, -500, -500 + enemyStep, 200},
        {"D, enemy beyond the limit", held({D}), EnemyH, 450, 200, 200},
        {"W, enemy falling", held({W}), EnemyV, 150, 150 - enemyStep, -200},
        {"A and W, enemy rising too fast", held({A, W}), EnemyV, -900, -200, -200},
        {"S, enemy", held({S}), EnemyV, 0, enemyStep, 200},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        player = new Player({900, 1500}, {192, 192});
        enemy = new Enemy({100, 2100}, {96, 96});
        enemy->maxSpeed = 200;
        enemy->hAcceleration = 1000;
        float& speed = c.speed == PlayerH  ? player->hSpeed
                       : c.speed == EnemyH ? enemy->hSpeed
                                           : enemy->vSpeed;
        speed = c.start;
        step(c.keys);
        EXPECT_FLOAT_EQ(speed, c.first);
        const float increment = c.speed == PlayerH ? playerStep : enemyStep;
        const float beyond = c.limit + (c.limit > 0 ? increment : -increment);
        std::vector<float> seen;
        for (int k = 0; k < 300; ++k) {
            step(c.keys);
            seen.push_back(speed);
            // Never more than one increment past the limit.
            if (c.limit > 0)
                ASSERT_LE(speed, beyond + 1e-3f) << "step " << k;
            else
                ASSERT_GE(speed, beyond - 1e-3f) << "step " << k;
        }
        // At the limit the strict test lets one increment through every other step.
        const float last = seen[299], before = seen[298];
        EXPECT_TRUE((last == c.limit && before == beyond) || (last == beyond && before == c.limit))
            << before << ", " << last;
    }
}

struct OrderCase {
    const char* name;
    std::vector<glm::ivec2> blocks;  // (row, column) of each block
    glm::vec2 start;                 // the player's position before the step
    glm::vec2 end;                   // after it: the later block's correction
};

// Two blocks touch the player's box in one pass and would put it in different
// places: blocks come in map order, row by row, and the later one wins.
TEST_F(StepTest, CollisionPassGoesInMapOrderAndTheLastCorrectionWins) {
    const OrderCase cases[] = {
        // Side hits on both sides, one row: the block on the right comes later
        // and leaves the box's right side on its left face (411.84).
        {"one row", {{5, 10}, {5, 13}}, {284.32f, 60}, {411.84f - 142, 60 + 1600 * frame * frame}},
        // The left block one row lower comes later: box's left side on its
        // right face (348.8), although its column comes first.
        {"left block a row lower", {{6, 10}, {5, 13}}, {284.32f, 60},
         {348.8f - 50, 60 + 1600 * frame * frame}},
        // A head bump on row 1 and a landing on row 5 in one column: the landing
        // comes later and puts the box's bottom on its top (160).
        {"one column", {{1, 11}, {5, 11}}, {284.32f, -9}, {284.32f, 160 - 192}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string map;
        for (int i = 0; i < 7; ++i) {
            for (int j = 0; j < 14; ++j) {
                bool block = false;
                for (glm::ivec2 cell : c.blocks) block = block || (cell.x == i && cell.y == j);
                map += block ? "1 " : "0 ";
            }
            map += "\n";
        }
        load(std::string("order-") + std::to_string(&c - cases) + ".txt", map);
        player = new Player(c.start, {192, 192});
        step({});
        EXPECT_FLOAT_EQ(player->Position.x, c.end.x);
        EXPECT_FLOAT_EQ(player->Position.y, c.end.y);
    }
}

// The animation runs after the pass: the step that lands the player still
// shows a jump frame, and the one of the speed the landing left (0), not the
// fall's.
TEST_F(StepTest, LandingStepShowsTheJumpFrameOfTheLandedSpeed) {
    load("landing.txt", floorAndWall());
    player->Position = {141, 50};
    float falling = 0;
    for (int k = 0; k < 120 && player->onGround == 0; ++k) {
        falling = player->vSpeed;
        step({});
    }
    ASSERT_NE(player->onGround, 0);
    ASSERT_GT(falling, 200) << "the fall alone would show frame 115";
    EXPECT_EQ(player->state, Player::JUMP);
    EXPECT_EQ(player->vSpeed, 0);
    EXPECT_EQ(player->index, 113);
    step({});
    EXPECT_EQ(player->state, Player::IDLE);
    EXPECT_EQ(player->index / 10, 5) << "the idle strip, 50 to 55";
}

}  // namespace

// The game's own level and starting places, stepped as the game steps them.
class RealLevelTest : public GLTest {
protected:
    World* world = new World("../terrainFile/terrain.txt", {32, 32});
    Player* player = new Player({900, 1500}, {192, 192});
    Enemy* enemy = new Enemy({100, 2100}, {96, 96});

    void step(const KeyState& keys) { stepSimulation(keys, frame, player, enemy, *world); }

    // The box's bottom lies on the top of a block right under it.
    bool onABlock() const {
        const c2AABB& box = player->playerBody;
        for (const Object* block : world->objects)
            if (block->position.y == box.max.y && block->position.x <= box.max.x &&
                block->position.x + block->size.x >= box.min.x)
                return true;
        return false;
    }
};

TEST_F(RealLevelTest, EveryRowHoldsTheFirstRowsWidth) {
    std::ifstream file("../terrainFile/terrain.txt");
    ASSERT_TRUE(file.good());
    const std::vector<std::vector<unsigned int>> rows = readTerrainMap(file);
    ASSERT_FALSE(rows.empty());
    ASSERT_GT(rows[0].size(), 0u);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].size(), rows[0].size()) << "row " << i;
    EXPECT_FALSE(world->objects.empty());
}

TEST_F(RealLevelTest, PlayerLandsStandsAndWalksRight) {
    for (int k = 0; k < 180; ++k) step({});
    EXPECT_TRUE(onABlock());
    EXPECT_EQ(player->vSpeed, 0);
    EXPECT_NE(player->onGround, 0);
    EXPECT_EQ(player->state, Player::IDLE);
    const glm::vec2 rest = player->Position;
    for (int k = 0; k < 60; ++k) step({});
    EXPECT_EQ(player->Position, rest) << "standing still stays put";

    // Walk right for 2 s: across the block seams of the start plateau without
    // a stop (it is flat for 34 columns); never below the bottom of the level.
    const float levelBottom = 32.0f * float(world->tileData.size());
    float lastX = rest.x;
    for (int k = 0; k < 120; ++k) {
        const bool standing = player->onGround != 0;
        step(held({D}));
        if (standing && k > 0) EXPECT_GT(player->Position.x, lastX) << "stuck at step " << k;
        EXPECT_GE(player->Position.x, lastX - 1e-3f) << "pushed back at step " << k;
        ASSERT_LE(player->playerBody.max.y, levelBottom) << "fell through at step " << k;
        lastX = player->Position.x;
    }
    EXPECT_GT(player->Position.x, rest.x + 400);
}
