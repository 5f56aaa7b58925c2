// The sub-stepped frame: how many steps a frame time gives, that a frame is
// exactly that many whole steps with the same keys, and play on the shipped
// level at frame times from 1/240 to 0.1 s where the player must never sink
// into a block, leave the level or stand on air, and walks as far at every
// frame time. Held into a wall taller than a jump with Space, on the shipped
// level and on seeded fixture maps, at constant and at varying frame times, it
// never climbs: its feet never rise more than a jump above the floor.

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/simulation.h"
#include "support/characters.h"
#include "support/gl_context.h"
#include "support/scratch.h"

namespace {

// ---- The scenarios, in one place so they can follow the level when it
// changes: where the player starts, which keys it holds, for how long. The
// places come from the map itself where they can.

const char* const kLevel = "../terrainFile/terrain.txt";
const glm::vec2 kGameStart(900, 1500);  // the player's start, as the game sets it
const glm::vec2 kPlayerSize(192, 192);
// D from the second plateau (the start plateau ends at stairs up): off its
// end and on across the valley, over its steps and drops for the whole walk.
const std::size_t kWalkColumn = 87;
const float kWalkSeconds = 10.5f;
const float kDropSeconds = 3;        // off the high ledge's right end and down
const float kJumpSeconds = 5;        // Space on the start floor
const float kAgainstWallSeconds = 3;  // A and Space, once the wall is reached
const float kFrameTimes[] = {1.0f / 240, 1.0f / 60, 1.0f / 30, 1.0f / 10, 0.1f};
const float kHoldSeconds = 20;  // held into a wall with Space
const float kJumpRise = 800.0f * 800.0f / (2 * 1600);  // the default jump's rise: 200 px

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
    float highestFeet = std::numeric_limits<float>::infinity();  // the box's least bottom
};

// The frame time of each frame of a run, in turn.
using FrameTimes = std::function<float()>;

FrameTimes constantFrames(float frameDt) {
    return [frameDt] { return frameDt; };
}

// Frame times that change from frame to frame as a busy desktop gives them.
FrameTimes varyingFrames(unsigned seed) {
    return [random = std::mt19937(seed)]() mutable {
        return std::uniform_real_distribution<float>(1.0f / 300, 1.0f / 20)(random);
    };
}

Outcome play(const World& world, const Scenario& s, FrameTimes nextFrame) {
    Player* player = new Player(s.start, kPlayerSize);
    Enemy* enemy = new Enemy({100, 2100}, {96, 96});
    const glm::vec2 levelEnd(columnX(world, world.tileData[0].size()) + world.blocksize.x,
                             world.blocksize.y * float(world.tileData.size()));
    Outcome out;
    double elapsed = 0;
    for (int f = 0; elapsed < s.seconds - 1e-4 && out.fault.empty(); ++f) {
        const float frameDt = nextFrame();
        elapsed += frameDt;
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
        out.highestFeet = std::min(out.highestFeet, box.max.y);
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
            const Outcome out = play(world, s, constantFrames(frameDt));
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

// ---- Walls that hold.

// A wall taller than a jump beside a floor: the floor's row, the x of the
// wall's face, and the side of the floor it stands on (1: right).
struct Wall {
    std::size_t row;
    float face;
    int side;
};

// A cell of the floor with room for the player's box above it (5 rows).
bool roomAbove(const World& world, long i, long j) {
    if (i < 5 || j < 0 || !solid(world, std::size_t(i), std::size_t(j))) return false;
    for (long k = 1; k <= 5; ++k)
        if (solid(world, std::size_t(i - k), std::size_t(j))) return false;
    return true;
}

// Every place where a floor with room for the box meets a column that rises
// solid at least 7 rows (224 px, more than a jump) straight above it.
std::vector<Wall> wallsOf(const World& world) {
    std::vector<Wall> walls;
    const long width = long(world.tileData.empty() ? 0 : world.tileData[0].size());
    for (long i = 7; i < long(world.tileData.size()); ++i)
        for (long j = 0; j < width; ++j)
            for (int side : {1, -1}) {
                bool wall = roomAbove(world, i, j);
                for (long k = 1; k <= 7 && wall; ++k)
                    wall = solid(world, std::size_t(i - k), std::size_t(j + side));
                // the box, 92 px, stands on the floor's last four cells
                for (long b = 1; b <= 3 && wall; ++b) wall = roomAbove(world, i, j - side * b);
                if (!wall) continue;
                const float face = side > 0
                                       ? columnX(world, std::size_t(j + 1))
                                       : columnX(world, std::size_t(j - 1)) + world.blocksize.x;
                walls.push_back({std::size_t(i), face, side});
            }
    return walls;
}

// A seeded map of walls on stretches of floor: 40 rows by 70 columns, rock at
// both ends to the top, floors at rows 28 to 34, walls 1 to 3 columns wide
// whose tops lie at row 21 or above (7 rows or more over any floor), a third
// of them at the map's top so a climb would leave it.
std::string wallMap(unsigned seed) {
    std::mt19937 random(seed);
    const int rows = 40, cols = 70;
    std::vector<int> top(cols, 0);  // the first solid row of each column
    for (int j = 2; j < cols - 2;) {
        const int floor = 28 + int(random() % 7);
        const int stretch = 6 + int(random() % 8), wide = 1 + int(random() % 3);
        for (int k = 0; k < stretch && j < cols - 2; ++k) top[std::size_t(j++)] = floor;
        const int wallTop = random() % 3 == 0 ? 0 : int(random() % 22);
        for (int k = 0; k < wide && j < cols - 2; ++k) top[std::size_t(j++)] = wallTop;
    }
    std::string map;
    for (int i = 0; i < rows; ++i, map += "\n")
        for (int j = 0; j < cols; ++j) map += i >= top[std::size_t(j)] ? "4 " : "0 ";
    return map;
}

class WallHoldTest : public GLTest {
protected:
    // Holds into every wall of world with Space, walking and running, for 20
    // s a run at each constant frame time and at seeded varying ones.
    static void holdIntoEveryWall(const World& world) {
        const std::vector<Wall> walls = wallsOf(world);
        ASSERT_FALSE(walls.empty());
        std::vector<std::pair<std::string, FrameTimes>> frameRuns;
        for (float frameDt : {1.0f / 240, 1.0f / 120, 1.0f / 60, 1.0f / 30, 0.05f, 0.1f})
            frameRuns.push_back({"frames of " + std::to_string(frameDt) + " s",
                                 constantFrames(frameDt)});
        for (unsigned seed : {1u, 2u, 3u})
            frameRuns.push_back({"varying frames, seed " + std::to_string(seed),
                                 varyingFrames(seed)});
        for (const Wall& wall : walls)
            for (bool run : {false, true})
                for (const auto& [name, frames] : frameRuns) {
                    // the box 6 px short of the face, on the floor
                    const float boxLeft = wall.side > 0 ? wall.face - 6 - 92 : wall.face + 6;
                    Scenario s{"the wall at x " + std::to_string(wall.face) + ", row " +
                                   std::to_string(wall.row) + (run ? ", running, " : ", walking, ") +
                                   name,
                               holding(wall.side > 0 ? &KeyState::d : &KeyState::a,
                                       &KeyState::space),
                               {boxLeft - 50, world.blocksize.y * float(wall.row) - kPlayerSize.y},
                               kHoldSeconds};
                    s.keys.leftShift = run;
                    SCOPED_TRACE(s.name);
                    const Outcome out = play(world, s, frames);
                    EXPECT_EQ(out.fault, "");
                    EXPECT_GE(out.highestFeet, world.blocksize.y * float(wall.row) - kJumpRise)
                        << "climbed the wall";
                    EXPECT_GE(out.jumps, 10) << "did not jump against the wall";
                }
    }
};

TEST_F(WallHoldTest, TheShippedLevelsTallWallsHoldAJumpingPlayer) {
    const World world(kLevel, {32, 32});
    holdIntoEveryWall(world);
}

TEST_F(WallHoldTest, WallsOfSeededMapsHoldAJumpingPlayer) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("map seed " + std::to_string(seed));
        const std::string name = "walls" + std::to_string(seed) + ".txt";
        const World world(scratchFile(name, wallMap(seed)).c_str(), {32, 32});
        holdIntoEveryWall(world);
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
