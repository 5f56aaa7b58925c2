// The jump preview: its paths against real jumps in the shipped level, bit
// for bit, under steady and seeded varied frame times; each figure against a
// run of the step on a floor of the test's own; what makes it step again;
// F2; and its drawing in the game's own frame, read back.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "game/frame.h"
#include "game/game.h"
#include "game/jumpPath.h"
#include "game/jumpPreview.h"
#include "support/characters.h"
#include "support/gl_context.h"
#include "support/scratch.h"

namespace {

// Characters and levels load textures, so every test has a GL context.
class JumpPathTest : public GLTest {};
class JumpFiguresTest : public GLTest {};

const char* const kLevel = "../terrainFile/terrain.txt";

// The shipped level, loaded once.
World& level() {
    static World* world = new World(kLevel, {32, 32});
    return *world;
}

Enemy& anEnemy() {
    static Enemy* enemy = new Enemy({100, 2100}, {96, 96});
    return *enemy;
}

// The explorer dropped at x and left to come to rest on the ground under it.
Player settledAt(float x, float y = 1500) {
    Player player({x, y}, {192, 192});
    Player* moved = &player;
    Enemy enemy = anEnemy();
    Enemy* alsoMoved = &enemy;
    for (int k = 0; k < 2000 && player.onGround == 0; ++k)
        stepSimulation(KeyState{}, 1.0f / 120, moved, alsoMoved, level());
    EXPECT_NE(player.onGround, 0) << "never landed below x = " << x;
    return player;
}

// Frame times: steady ones, or seeded uniform ones between two bounds.
struct Frames {
    const char* name;
    float low, high;
    unsigned seed;
    FrameTimes make() const {
        if (low == high) {
            const float t = low;
            return [t] { return t; };
        }
        auto engine = std::make_shared<std::mt19937>(seed);
        auto spread = std::make_shared<std::uniform_real_distribution<float>>(low, high);
        return [engine, spread] { return (*spread)(*engine); };
    }
};

const Frames kFrames[] = {
    {"60 Hz", 1.0f / 60, 1.0f / 60, 0},
    {"144 Hz", 1.0f / 144, 1.0f / 144, 0},
    {"30 Hz, four steps a frame", 1.0f / 30, 1.0f / 30, 0},
    {"the cap, twelve steps a frame", 0.1f, 0.1f, 0},
    {"varied single steps", 0.001f, 1.0f / 120, 7},
    {"varied up to the cap", 0.001f, 0.1f, 11},
    {"varied up to the cap, another seed", 0.004f, 0.1f, 23},
    {"varied stalls, some beyond the cap", 0.05f, 0.25f, 5},
};

// A jump the explorer could start: where it stands, and which one.
struct Start {
    const char* name;
    float x;
    bool running;
    int direction;
};

const Start kStarts[] = {
    {"standing on the start plateau", 900, false, 0},
    {"running right into the ledge's side", 900, true, 1},
    {"running left", 1700, true, -1},
    {"standing under the ledge: a head bump", 1300, false, 1},
    {"running right under the ledge", 1300, true, 1},
};

// The explorer in a real game at the moment the jump starts, set up as the
// player would have it: at rest, or running at full speed with the run key.
Player realStart(const Start& start) {
    Player player = settledAt(start.x);
    player.direction = start.direction;
    if (start.running) {
        player.maxSpeed = player.maxRunningSpeed;
        player.hSpeed = start.direction * player.maxRunningSpeed;
    }
    return player;
}

KeyState realKeys(const Start& start, bool jumpPressed) {
    KeyState keys;
    keys.space = jumpPressed;
    keys.leftShift = start.running;
    keys.d = start.running && start.direction == 1;
    keys.a = start.running && start.direction == -1;
    return keys;
}

TEST_F(JumpPathTest, PathIsTheRealJumpBitForBit) {
    for (const Start& start : kStarts)
        for (const Frames& frames : kFrames) {
            SCOPED_TRACE(std::string(start.name) + ", " + frames.name);
            const Player explorer = realStart(start);
            const Player from = start.running ? runningStart(explorer) : standingStart(explorer);
            const KeyState keys =
                start.running ? runningJumpKeys(explorer) : standingJumpKeys();
            const JumpTrace trace =
                traceJump(from, anEnemy(), level(), keys, frames.make(), 10.0f);
            ASSERT_TRUE(trace.landed);
            ASSERT_GT(trace.positions.size(), 20u);

            // The real one: Space pressed for the first frame only, as a tap.
            Player real = explorer;
            Player* moved = &real;
            Enemy enemy = anEnemy();
            Enemy* alsoMoved = &enemy;
            const FrameTimes next = frames.make();
            std::size_t steps = 0;
            for (int frame = 0;; ++frame) {
                const float t = next();
                simulateFrame(realKeys(start, frame == 0), t, moved, alsoMoved, level());
                steps += std::size_t(subStepCount(std::min(t, kFrameTimeCap)));
                const glm::vec2 drawn = trace.positions[std::min(steps, trace.positions.size()) - 1];
                if (steps < trace.positions.size()) {
                    ASSERT_TRUE(sameBits(real.Position, drawn))
                        << "frame " << frame << ": real (" << real.Position.x << ", "
                        << real.Position.y << "), drawn (" << drawn.x << ", " << drawn.y << ")";
                    continue;
                }
                // The landing frame: later steps of it stand on the ground, so
                // the feet keep their height, and a standing jump its place.
                EXPECT_TRUE(sameBits(real.Position.y, drawn.y)) << real.Position.y << " " << drawn.y;
                if (!start.running || steps == trace.positions.size())
                    EXPECT_TRUE(sameBits(real.Position.x, drawn.x)) << real.Position.x << " " << drawn.x;
                EXPECT_NE(real.onGround, 0);
                break;
            }
        }
}

TEST_F(JumpPathTest, ALedgeOverheadCutsTheStandingJumpShort) {
    // The check above would pass for any path a real jump takes, so pin the
    // level's part in it: under the ledge the jump rises far less.
    const Player open = settledAt(900), under = settledAt(1300);
    auto rise = [](const Player& explorer) {
        const JumpTrace trace = traceJump(standingStart(explorer), anEnemy(), level(),
                                          standingJumpKeys(), [] { return 1.0f / 120; }, 10.0f);
        float top = explorer.Position.y;
        for (glm::vec2 p : trace.positions) top = std::min(top, p.y);
        return explorer.Position.y - top;
    };
    EXPECT_GT(rise(open), 190.0f);
    EXPECT_LT(rise(under), 120.0f);
}

TEST_F(JumpPathTest, AFallEndsOnceItLastedAsLongAsAsked) {
    // In the open air (no blocks) nothing lands it.
    static World* air = new World(missingFile("air.txt").c_str(), {32, 32});
    Player explorer({0, 0}, {192, 192});
    explorer.onGround = 1;
    const float step = 1.0f / 120;
    const JumpTrace trace = traceJump(standingStart(explorer), anEnemy(), *air, standingJumpKeys(),
                                      [step] { return step; }, 0.25f);
    EXPECT_FALSE(trace.landed);
    int falling = 0;
    for (std::size_t i = 1; i < trace.positions.size(); ++i)
        if (trace.positions[i].y > trace.positions[i - 1].y) ++falling;
    EXPECT_EQ(falling, 30);  // 0.25 s of steps of 1/120 s
}

// A wide floor of the test's own: row 2 of 400 columns (top at y = 64).
World& testFloor() {
    static World* floor = [] {
        std::string map;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 400; ++j) map += i == 2 ? "1 " : "0 ";
            map += "\n";
        }
        return new World(scratchFile("floor.txt", map).c_str(), {32, 32});
    }();
    return *floor;
}

// The explorer with tuned values, standing on the test's floor near x = 2000.
Player standingOnTestFloor(const Player& tuned) {
    Player player = tuned;
    player.Position = {2000, 64 - player.Size.y};
    player.hSpeed = player.vSpeed = 0;
    player.onGround = 1;
    player.direction = 1;
    return player;
}

// Steps with keys held until done; the steps taken, or -1.
int run(Player& player, const KeyState& keys, float step, const std::function<bool()>& done) {
    Player* moved = &player;
    Enemy enemy = anEnemy();
    Enemy* alsoMoved = &enemy;
    for (int steps = 0; steps < 20000; ++steps) {
        if (done()) return steps;
        stepSimulation(keys, step, moved, alsoMoved, testFloor());
    }
    return -1;
}

struct Tuning {
    const char* name;
    std::function<void(Player&)> tune;
};

TEST_F(JumpFiguresTest, EachFigureIsWhatARunOfTheStepGives) {
    static World* ground = flatGround({32, 32});
    const Tuning tunings[] = {
        {"shipped", [](Player&) {}},
        {"high and floaty",
         [](Player& p) { p.jumpStrength = -1400; p.gravity = 900; p.maxGravity = 3000; }},
        {"slow feet", [](Player& p) {
             p.hAcceleration = 500; p.hDeacceleration = 300;
             p.maxWalkingSpeed = 200; p.maxRunningSpeed = 700; }},
    };
    for (const Tuning& tuning : tunings)
        for (float step : {1.0f / 120, 1.0f / 144, 1.0f / 300}) {
            SCOPED_TRACE(std::string(tuning.name) + ", step " + std::to_string(step));
            Player tuned({0, 0}, {192, 192});
            tuning.tune(tuned);
            const JumpFigures f = measureJump(tuned, anEnemy(), *ground, step);

            KeyState jump;
            jump.space = true;
            Player p = standingOnTestFloor(tuned);
            const float floorY = p.Position.y;
            float top = floorY;
            int topStep = 0, steps = 0;
            const int air = run(p, jump, step, [&] {
                if (p.Position.y < top) top = p.Position.y, topStep = steps;
                ++steps;
                return steps > 1 && p.onGround != 0;
            });
            ASSERT_GT(air, 0);
            EXPECT_NEAR(f.height, floorY - top, 0.01);
            EXPECT_NEAR(f.heightBlocks, (floorY - top) / 32, 0.001);
            EXPECT_NEAR(f.timeToTop, float(topStep) * step, step / 4);
            EXPECT_NEAR(f.airTime, float(air) * step, step / 4);

            KeyState runJump = jump;
            runJump.d = runJump.leftShift = true;
            p = standingOnTestFloor(tuned);
            p.hSpeed = p.maxSpeed = tuned.maxRunningSpeed;
            const float startX = p.Position.x;
            steps = 0;
            ASSERT_GT(run(p, runJump, step, [&] { return steps++ > 0 && p.onGround != 0; }), 0);
            EXPECT_NEAR(f.runningLength, p.Position.x - startX, 0.05);

            struct Speed {
                const char* what;
                bool shift;
                float limit, time, stop;
            };
            const Speed speeds[] = {
                {"walking", false, tuned.maxWalkingSpeed, f.timeToWalk, f.stopFromWalk},
                {"running", true, tuned.maxRunningSpeed, f.timeToRun, f.stopFromRun},
            };
            for (const Speed& s : speeds) {
                SCOPED_TRACE(s.what);
                KeyState go;
                go.d = true;
                go.leftShift = s.shift;
                p = standingOnTestFloor(tuned);
                p.maxSpeed = s.limit;
                const int toSpeed = run(p, go, step, [&] { return p.hSpeed >= s.limit; });
                EXPECT_NEAR(s.time, float(toSpeed) * step, step / 4);
                p = standingOnTestFloor(tuned);
                p.hSpeed = s.limit;
                ASSERT_GE(run(p, KeyState{}, step, [&] { return p.hSpeed == 0; }), 0);
                EXPECT_NEAR(s.stop, p.Position.x - 2000, 0.05);
            }
        }
}

TEST_F(JumpFiguresTest, ShippedValuesGiveTheJumpTheirMotionImplies) {
    // v^2 / 2g, v / g, 2 v / g and so on, which small steps come close to.
    static World* ground = flatGround({32, 32});
    const JumpFigures f = measureJump(Player({0, 0}, {192, 192}), anEnemy(), *ground, 1.0f / 1000);
    EXPECT_NEAR(f.height, 800.0f * 800 / 3200, 1.0);
    EXPECT_NEAR(f.heightBlocks, 200.0f / 32, 0.05);
    EXPECT_NEAR(f.timeToTop, 0.5, 0.002);
    EXPECT_NEAR(f.airTime, 1.0, 0.003);
    EXPECT_NEAR(f.runningLength, 450, 2);
    EXPECT_NEAR(f.timeToWalk, 300.0f / 1600, 0.002);
    EXPECT_NEAR(f.timeToRun, 450.0f / 1600, 0.002);
    EXPECT_NEAR(f.stopFromWalk, 300.0f * 300 / 1600, 1);
    EXPECT_NEAR(f.stopFromRun, 450.0f * 450 / 1600, 1);
}

TEST_F(JumpFiguresTest, AFigureTheStepNeverReachesIsNaN) {
    static World* ground = flatGround({32, 32});
    Player tuned({0, 0}, {192, 192});
    tuned.hAcceleration = 0;
    tuned.hDeacceleration = 0;
    const JumpFigures f = measureJump(tuned, anEnemy(), *ground, 1.0f / 120);
    EXPECT_TRUE(std::isnan(f.timeToWalk));
    EXPECT_TRUE(std::isnan(f.stopFromRun));
    EXPECT_FALSE(std::isnan(f.airTime));
}

class PreviewTest : public GLTest {};

struct Change {
    const char* what;
    std::function<void(Player&, float&, World*&)> apply;
    bool figures;       // whether the figures depend on it too
    bool paths = true;  // whether the paths do
};

// The block the explorer stands on at x = 900 in the shipped level, and
// its place, put back after each change.
std::size_t underFeet = 0;

TEST_F(PreviewTest, StepsAgainOnlyWhenSomethingItDependsOnChanged) {
    static World* moved = new World(kLevel, {32, 32});
    static World* other = new World(kLevel, {32, 32});
    const Change changes[] = {
        {"position across", [](Player& p, float&, World*&) { p.Position.x += 1; }, false},
        {"position down", [](Player& p, float&, World*&) { p.Position.y -= 0.5f; }, false},
        {"horizontal speed", [](Player& p, float&, World*&) { p.hSpeed = 120; }, false},
        {"vertical speed", [](Player& p, float&, World*&) { p.vSpeed = -30; }, false},
        {"ground contact", [](Player& p, float&, World*&) { p.onGround = 0; }, false},
        {"facing", [](Player& p, float&, World*&) { p.direction = -1; }, false},
        {"gravity", [](Player& p, float&, World*&) { p.gravity = 1500; }, true},
        {"fall limit", [](Player& p, float&, World*&) { p.maxGravity = 900; }, true},
        {"jump strength", [](Player& p, float&, World*&) { p.jumpStrength = -900; }, true},
        {"walking limit", [](Player& p, float&, World*&) { p.maxWalkingSpeed = 250; }, true},
        {"running limit", [](Player& p, float&, World*&) { p.maxRunningSpeed = 500; }, true},
        {"acceleration", [](Player& p, float&, World*&) { p.hAcceleration = 1000; }, true},
        {"deceleration", [](Player& p, float&, World*&) { p.hDeacceleration = 700; }, true},
        {"speed limit", [](Player& p, float&, World*&) { p.maxSpeed = 450; }, true},
        {"step length", [](Player&, float& dt, World*&) { dt = 1.0f / 144; }, false},
        {"the block under the explorer moved", [](Player&, float&, World*& w) {
             w->objects[underFeet]->position.y += 1;
         }, false},
        {"a block far away moved", [](Player&, float&, World*& w) {
             w->objects.back()->position.y += 1;
         }, false, false},
        {"another level of the same blocks", [](Player&, float&, World*& w) { w = other; }, false},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        JumpPreview preview;
        Player explorer = settledAt(900);
        float dt = 1.0f / 60;
        World* world = moved;  // a level of its own, so a block of it may move
        for (std::size_t i = 0; i < moved->objects.size(); ++i) {
            const Object& b = *moved->objects[i];
            if (b.position.x <= 996 && 996 < b.position.x + b.size.x && b.position.y == 1728) underFeet = i;
        }
        ASSERT_NE(underFeet, 0u);
        const glm::vec2 under = moved->objects[underFeet]->position;
        const glm::vec2 far = moved->objects.back()->position;
        preview.follow(explorer, anEnemy(), *world, dt);
        preview.follow(explorer, anEnemy(), *world, dt);
        EXPECT_EQ(preview.pathRuns(), 1);
        EXPECT_EQ(preview.figureRuns(), 1);
        // The same frame time again, and a different one of the same step.
        preview.follow(explorer, anEnemy(), *world, 1.0f / 60);
        EXPECT_EQ(preview.pathRuns(), 1);

        change.apply(explorer, dt, world);
        preview.follow(explorer, anEnemy(), *world, dt);
        const int runs = change.paths ? 2 : 1;
        EXPECT_EQ(preview.pathRuns(), runs);
        EXPECT_EQ(preview.figureRuns(), change.figures ? 2 : 1);
        preview.follow(explorer, anEnemy(), *world, dt);
        EXPECT_EQ(preview.pathRuns(), runs) << "stepped again with nothing changed";
        moved->objects[underFeet]->position = under;
        moved->objects.back()->position = far;
    }
}

// Bit for bit the same positions.
bool samePath(const JumpTrace& a, const JumpTrace& b) {
    return a.positions.size() == b.positions.size() &&
           std::memcmp(a.positions.data(), b.positions.data(),
                       a.positions.size() * sizeof(glm::vec2)) == 0;
}

TEST_F(PreviewTest, FollowsTheExplorerWithTheTracesOfItsState) {
    // On the plateau, and where a jump never lands: past the level's right end.
    Player beyond({5000, 0}, {192, 192});
    beyond.onGround = 1;
    static World* ground = flatGround({32, 32});
    for (const Player& explorer : {settledAt(900), beyond}) {
        JumpPreview preview;
        preview.follow(explorer, anEnemy(), level(), 1.0f / 144);
        // The figures at a 60 Hz frame's steps, the paths at this frame's.
        const JumpFigures figures = measureJump(explorer, anEnemy(), *ground, kMaxStepTime);
        EXPECT_EQ(preview.figures().airTime, figures.airTime);
        EXPECT_EQ(preview.figures().runningLength, figures.runningLength);
        const auto steady = [] { return 1.0f / 144; };
        const float fallFor = figures.airTime - figures.timeToTop;
        EXPECT_TRUE(samePath(preview.standing(), traceJump(standingStart(explorer), anEnemy(),
                                                           level(), standingJumpKeys(), steady,
                                                           fallFor)));
        EXPECT_TRUE(samePath(preview.running(),
                             traceJump(runningStart(explorer), anEnemy(), level(),
                                       runningJumpKeys(explorer), steady, fallFor)));
        EXPECT_EQ(preview.standing().landed, explorer.Position.x < 5000);
    }
}

TEST_F(PreviewTest, OnFlatGroundBothPathsEndOnTheirLanding) {
    // The fall a path may take is as long as the tuned jump's from its top
    // to the ground, which may be a step longer than its rise.
    static World* ground = flatGround({32, 32});
    Player explorer({-96, -192}, {192, 192});
    explorer.onGround = 1;
    std::vector<float> frames = {1.0f / 60, 1.0f / 75, 1.0f / 90, 1.0f / 144, 1.0f / 165,
                                 1.0f / 240, 0.05f, 0.003f, 0.0101f};
    std::mt19937 engine(3);
    std::uniform_real_distribution<float> spread(0.001f, 0.1f);
    for (int k = 0; k < 200; ++k) frames.push_back(spread(engine));
    for (float frame : frames) {
        SCOPED_TRACE(frame);
        JumpPreview preview;
        preview.follow(explorer, anEnemy(), *ground, frame);
        EXPECT_TRUE(preview.standing().landed);
        EXPECT_TRUE(preview.running().landed);
    }
}

TEST_F(PreviewTest, TheFiguresTextListsEveryFigureWithItsUnit) {
    Player shipped = settledAt(900);
    Player stuck = shipped;  // no acceleration or deceleration: no speed is reached, no slide ends
    stuck.hAcceleration = 0;
    stuck.hDeacceleration = 0;
    for (const Player& explorer : {shipped, stuck}) {
        JumpPreview preview;
        preview.follow(explorer, anEnemy(), level(), 1.0f / 60);
        const JumpFigures& f = preview.figures();
        const auto line = [](const char* label, float value, const char* unit) {
            char text[64];
            std::snprintf(text, sizeof text, unit, value);
            return std::string(label) + (std::isnan(value) ? std::string(" never") : " " + std::string(text));
        };
        char height[64];
        std::snprintf(height, sizeof height, "Height %.1f px, %.2f blocks", f.height, f.heightBlocks);
        const std::string expected = std::string(height) + "\n" +
                                     line("To the top", f.timeToTop, "%.3f s") + "\n" +
                                     line("In the air", f.airTime, "%.3f s") + "\n" +
                                     line("Running jump", f.runningLength, "%.1f px") + "\n" +
                                     line("Walk speed in", f.timeToWalk, "%.3f s") + "\n" +
                                     line("Run speed in", f.timeToRun, "%.3f s") + "\n" +
                                     line("Stop from walk", f.stopFromWalk, "%.1f px") + "\n" +
                                     line("Stop from run", f.stopFromRun, "%.1f px");
        EXPECT_EQ(preview.figuresText(), expected);
        EXPECT_EQ(std::isnan(f.timeToRun), explorer.hAcceleration == 0) << "each case as meant";
    }
}

TEST(PreviewKeyTest, F2AloneTogglesThePreviewAndStepsNothing) {
    Keyboard keyboard;
    EXPECT_FALSE(keyboard.takePreviewToggle());
    keyboard.note(GLFW_KEY_F2, GLFW_PRESS, 0);
    keyboard.note(GLFW_KEY_F2, GLFW_REPEAT, 0);
    keyboard.note(GLFW_KEY_F2, GLFW_RELEASE, 0);
    EXPECT_TRUE(keyboard.takePreviewToggle());
    EXPECT_FALSE(keyboard.takePreviewToggle());
    EXPECT_FALSE(keyboard.takeSwitchRequest());
    keyboard.note(GLFW_KEY_F11, GLFW_PRESS, 0);
    keyboard.note(GLFW_KEY_F3, GLFW_PRESS, 0);
    EXPECT_FALSE(keyboard.takePreviewToggle());
    const KeyState keys = keyboard.read([](int) { return false; });
    EXPECT_FALSE(keys.space || keys.a || keys.d || keys.w || keys.s || keys.leftShift || keys.escape);
}

}  // namespace
