// The sub-stepped frame: how many steps a frame time gives, that a frame is
// exactly that many whole steps with the same keys, and play on the shipped
// level at frame times from 1/240 to 0.1 s where the player must never sink
// into a block, leave the level or stand on air, and walks as far at every
// frame time.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/simulation.h"
#include "support/characters.h"
#include "support/gl_context.h"

namespace {

// ---- The scenarios, in one place so they can follow the level when it
// changes: where the player starts, which keys it holds, for how long. The
// places come from the map itself where they can.

const char* const kLevel = "../terrainFile/terrain.txt";
const glm::vec2 kGameStart(900, 1500);  // the player's start, as the game sets it
const glm::vec2 kPlayerSize(192, 192);
// D from the second plateau, right of its pillar (the start plateau ends at
// stairs up): off its end, down the valley's stairs and along the valley floor
// to the stairs up out of it, where the walk stops against the first step.
const std::size_t kWalkColumn = 85;
const float kWalkSeconds = 10.5f;
const float kDropSeconds = 3;        // off the high ledge's right end and down
const float kJumpSeconds = 5;        // Space on the start floor
const float kAgainstWallSeconds = 3;  // A and Space, once the wall is reached
const float kFrameTimes[] = {1.0f / 240, 1.0f / 60, 1.0f / 30, 1.0f / 10, 0.1f};

struct Scenario {
    std::string name;
    KeyState keys;
    glm::vec2 start;
    float seconds;
};

KeyState holding(bool KeyState::*a, bool KeyState::*b = nullptr) {
    KeyState keys;
    keys.*a = true;
    if (b != nullptr) keys.*b = true;
    return keys;
}

// The cell layout of World: column j at 0.99 of a block, row i at a block.
float columnX(const World& world, std::size_t j) { return (world.blocksize.x * float(j)) * 0.99f; }
bool solid(const World& world, std::size_t i, std::size_t j) {
    const auto& rows = world.tileData;
    return i < rows.size() && j < rows[0].size() && j < rows[i].size() && rows[i][j] != 0;
}

// The highest run of at least four blocks in a row with open sky above it
// (the level's walls, one or two wide, do not count).
struct Ledge {
    std::size_t row = 0, first = 0, last = 0;
    bool found = false;
};
Ledge highLedge(const World& world) {
    Ledge best;
    const std::size_t width = world.tileData.empty() ? 0 : world.tileData[0].size();
    for (std::size_t i = 1; i < world.tileData.size() && !best.found; ++i) {
        for (std::size_t j = 0; j < width; ++j) {
            std::size_t end = j;
            while (end < width && solid(world, i, end) && !solid(world, i - 1, end)) ++end;
            if (end - j >= 4) {
                best = {i, j, end - 1, true};
                break;
            }
            j = end;
        }
    }
    return best;
}

// The face of the wall behind the start: the right side of the nearest block
// left of the start's box, at the height of its feet.
float leftWallFace(const World& world) {
    const float feet = kGameStart.y + kPlayerSize.y - 1;
    float face = 0;
    for (const Object* block : world.objects)
        if (block->position.y <= feet && feet < block->position.y + block->size.y &&
            block->position.x + block->size.x <= kGameStart.x + 50)
            face = std::max(face, block->position.x + block->size.x);
    return face;
}

// The player standing with its box's left side on column j's left edge, on
// the column's topmost block.
glm::vec2 standingOn(const World& world, std::size_t j) {
    std::size_t i = 0;
    while (i < world.tileData.size() && !solid(world, i, j)) ++i;
    return {columnX(world, j) - 50, world.blocksize.y * float(i) - kPlayerSize.y};
}

std::vector<Scenario> scenarios(const World& world) {
    const Ledge ledge = highLedge(world);
    EXPECT_TRUE(ledge.found) << "no high ledge in the level";
    // Standing over the ledge's last two blocks, feet on its top.
    const glm::vec2 onLedge(columnX(world, ledge.last - 1) - 50,
                            world.blocksize.y * float(ledge.row) - kPlayerSize.y);
    const float toWall = kGameStart.x + 50 - leftWallFace(world);
    return {
        {"D held from the second plateau", holding(&KeyState::d), standingOn(world, kWalkColumn),
         kWalkSeconds},
        {"a drop from the high ledge", holding(&KeyState::d), onLedge, kDropSeconds},
        {"A and Space against the left wall", holding(&KeyState::a, &KeyState::space), kGameStart,
         toWall / 300 + kAgainstWallSeconds},
        {"jumps on flat ground", holding(&KeyState::space), kGameStart, kJumpSeconds},
    };
}

// ---- What a frame must never leave behind.

// The player's box as its update computes it from where the frame left it.
c2AABB boxOf(const Player& p) {
    return {{p.Position.x + 50, p.Position.y + 50},
            {p.Position.x - 50 + p.Size.x, p.Position.y + p.Size.y}};
}

// Blocks of the map that a box can overlap, found from the map's cells alone.
template <class Visit>
void blocksNear(const World& world, const c2AABB& box, Visit visit) {
    const float pitch = 0.99f * world.blocksize.x;
    const long top = long(std::floor(box.min.y / world.blocksize.y)) - 1;
    const long bottom = long(std::floor(box.max.y / world.blocksize.y)) + 1;
    const long left = long(std::floor(box.min.x / pitch)) - 2;
    const long right = long(std::floor(box.max.x / pitch)) + 1;
    for (long i = std::max(0L, top); i <= bottom; ++i)
        for (long j = std::max(0L, left); j <= right; ++j)
            if (solid(world, std::size_t(i), std::size_t(j)))
                visit(glm::vec2(columnX(world, std::size_t(j)), world.blocksize.y * float(i)));
}

// How deep the box lies inside any block: the smaller overlap of the two axes.
float deepestInside(const World& world, const c2AABB& box) {
    float deepest = 0;
    blocksNear(world, box, [&](glm::vec2 at) {
        const glm::vec2 far = at + world.blocksize;
        const float across = std::min(far.x, box.max.x) - std::max(at.x, box.min.x);
        const float down = std::min(far.y, box.max.y) - std::max(at.y, box.min.y);
        deepest = std::max(deepest, std::min(across, down));
    });
    return deepest;
}

// A block's top within a pixel of the box's bottom, under the box.
bool onABlock(const World& world, const c2AABB& box) {
    bool found = false;
    blocksNear(world, box, [&](glm::vec2 at) {
        found = found || (std::fabs(at.y - box.max.y) <= 1 && at.x <= box.max.x &&
                          at.x + world.blocksize.x >= box.min.x);
    });
    return found;
}

struct Outcome {
    std::string fault;  // the first thing that went wrong, with its frame
    float distance = 0;
    c2AABB box{};
    int jumps = 0;
};

Outcome play(const World& world, const Scenario& s, float frameDt) {
    Player* player = new Player(s.start, kPlayerSize);
    Enemy* enemy = new Enemy({100, 2100}, {96, 96});
    const glm::vec2 levelEnd(columnX(world, world.tileData[0].size()) + world.blocksize.x,
                             world.blocksize.y * float(world.tileData.size()));
    Outcome out;
    const int frames = int(std::lround(s.seconds / frameDt));
    for (int f = 0; f < frames && out.fault.empty(); ++f) {
        const float before = player->vSpeed;
        simulateFrame(s.keys, frameDt, player, enemy, world);
        out.jumps += before >= 0 && player->vSpeed < 0;  // a new rise
        const c2AABB box = boxOf(*player);
        const std::string at = " at frame " + std::to_string(f);
        if (deepestInside(world, box) > 1)
            out.fault = std::to_string(deepestInside(world, box)) + " px inside a block" + at;
        else if (box.min.x < 0 || box.max.x > levelEnd.x || box.min.y < 0 ||
                 box.max.y > levelEnd.y)
            out.fault = "out of the level" + at;
        else if (player->onGround != 0 && !onABlock(world, box))
            out.fault = "landed on air" + at;
    }
    out.distance = player->Position.x - s.start.x;
    out.box = boxOf(*player);
    return out;
}

class SubStepTest : public GLTest {};

TEST_F(SubStepTest, ScenariosStayOutOfBlocksInsideTheLevelAndOnGround) {
    const World world(kLevel, {32, 32});
    ASSERT_FALSE(world.objects.empty());
    const Ledge ledge = highLedge(world);
    for (const Scenario& s : scenarios(world)) {
        float walked = 0;
        for (float frameDt : kFrameTimes) {
            SCOPED_TRACE(s.name + ", frames of " + std::to_string(frameDt) + " s");
            const Outcome out = play(world, s, frameDt);
            EXPECT_EQ(out.fault, "");
            if (s.name == "D held from the second plateau") {
                if (frameDt == kFrameTimes[0]) walked = out.distance;
                EXPECT_GT(walked, 1000);
                EXPECT_NEAR(out.distance, walked, 0.02 * walked) << "the same ground walked";
            } else if (s.name == "a drop from the high ledge") {
                EXPECT_GT(out.box.max.y, world.blocksize.y * float(ledge.row + 3))
                    << "fell off the ledge";
            } else if (s.name == "A and Space against the left wall") {
                EXPECT_LT(out.box.min.x, leftWallFace(world) + 100) << "reached the wall";
            } else {
                EXPECT_GE(out.jumps, 3);
            }
        }
    }
}

// ---- The count and the frame itself.

TEST(SubStepCount, TheFewestStepsOfAtMostA120thOfASecond) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float frameDt;
        int steps;
    };
    const Case cases[] = {
        {1.0f / 240, 1}, {1.0f / 120, 1}, {std::nextafter(1.0f / 120, 1.0f), 2},
        {1.0f / 60, 2},  {1.0f / 30, 4},  {0.05f, 6},
        {0.1f, 12},      {0.0f, 1},       {-0.5f, 1},
        {nan, 0},        {inf, 12},       {1e30f, 12},
    };
    for (const Case& c : cases) EXPECT_EQ(subStepCount(c.frameDt), c.steps) << c.frameDt;
    // Across the whole range, no count is more than needed, and none too few.
    for (float dt = 1e-4f; dt <= kFrameTimeCap; dt += 1.3e-5f) {
        const int n = subStepCount(dt);
        ASSERT_LE(dt / float(n), kMaxStepTime) << dt;
        if (n > 1) ASSERT_GT(dt / float(n - 1), kMaxStepTime) << dt;
    }
}

TEST_F(SubStepTest, AFrameIsThatManyWholeStepsWithTheSameKeys) {
    const World world(kLevel, {32, 32});
    KeyState keys;
    keys.d = keys.space = keys.s = true;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float frameDt;
        int steps;
        float stepDt;  // each step's time
    };
    // Frames longer than the cap run as the cap; a NaN one runs no step.
    const Case cases[] = {{1.0f / 240, 1, 1.0f / 240}, {1.0f / 120, 1, 1.0f / 120},
                          {1.0f / 60, 2, 1.0f / 120},  {1.0f / 30, 4, (1.0f / 30) / 4},
                          {0.1f, 12, 0.1f / 12},       {1.0f, 12, 0.1f / 12},
                          {inf, 12, 0.1f / 12},        {nan, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frameDt) + " s");
        Player* framed = new Player(kGameStart, kPlayerSize);
        Enemy* framedEnemy = new Enemy({100, 2100}, {96, 96});
        Player* stepped = new Player(*framed);
        Enemy* steppedEnemy = new Enemy(*framedEnemy);
        for (int f = 0; f < 40; ++f) {
            simulateFrame(keys, c.frameDt, framed, framedEnemy, world);
            for (int k = 0; k < c.steps; ++k)
                stepSimulation(keys, c.stepDt, stepped, steppedEnemy, world);
            ASSERT_EQ(differingFields(*framed, *stepped), "") << "frame " << f;
            ASSERT_EQ(differingFields(*framedEnemy, *steppedEnemy), "") << "frame " << f;
        }
    }
}

}  // namespace
