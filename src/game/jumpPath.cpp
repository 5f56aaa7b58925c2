#include "game/jumpPath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const float kNever = std::numeric_limits<float>::quiet_NaN();
// Blocks of the flat floor on each side of x = 0: wider than any figure of
// sensible tuned values carries the explorer.
const int kFloorHalfBlocks = 4096;

// The explorer at rest on flatGround's floor at x = 0, facing right, as a
// landing in the last collision pass leaves it.
Player standingOnFloor(const Player& explorer) {
    Player player = explorer;
    player.Position = glm::vec2(-player.Size.x / 2, -player.Size.y);
    player.hSpeed = 0;
    player.vSpeed = 0;
    player.onGround = 1;
    player.direction = 1;
    return player;
}

// Steps player with keys held at steps of step seconds until done holds
// (perhaps at once); false when it still does not after kMaxTraceSteps steps.
template <class Done>
bool stepUntil(Player& player, const Enemy& enemy, const World& ground, const KeyState& keys,
               float step, Done done, int& steps) {
    Enemy other = enemy;
    Player* moved = &player;
    Enemy* alsoMoved = &other;
    for (steps = 0; !done(player); ++steps) {
        if (steps == kMaxTraceSteps) return false;
        stepSimulation(keys, step, moved, alsoMoved, ground);
    }
    return true;
}

// Seconds from rest until the explorer, the keys held, reaches limit.
float timeToSpeed(const Player& explorer, const Enemy& enemy, const World& ground,
                  const KeyState& keys, float limit, float step) {
    Player player = standingOnFloor(explorer);
    player.maxSpeed = limit;  // as if the run key had been as it is since the last step
    int steps = 0;
    const bool reached = stepUntil(player, enemy, ground, keys, step,
                                   [limit](const Player& p) { return p.hSpeed >= limit; }, steps);
    return reached ? float(steps) * step : kNever;
}

// Pixels the explorer slides from speed to a standstill with no key held.
float stoppingDistance(const Player& explorer, const Enemy& enemy, const World& ground,
                       float speed, float step) {
    Player player = standingOnFloor(explorer);
    player.hSpeed = speed;
    const float startX = player.Position.x;
    int steps = 0;
    const bool stopped = stepUntil(player, enemy, ground, KeyState{}, step,
                                   [](const Player& p) { return p.hSpeed == 0; }, steps);
    return stopped ? player.Position.x - startX : kNever;
}

}  // namespace

Player standingStart(const Player& explorer) {
    Player player = explorer;
    player.hSpeed = 0;
    return player;
}

Player runningStart(const Player& explorer) {
    Player player = explorer;
    player.maxSpeed = explorer.maxRunningSpeed;
    player.hSpeed = explorer.direction == -1 ? -explorer.maxRunningSpeed : explorer.maxRunningSpeed;
    return player;
}

KeyState standingJumpKeys() {
    KeyState keys;
    keys.space = true;
    return keys;
}

KeyState runningJumpKeys(const Player& explorer) {
    KeyState keys = standingJumpKeys();
    keys.leftShift = true;
    keys.a = explorer.direction == -1;
    keys.d = !keys.a;
    return keys;
}

JumpTrace traceJump(const Player& start, const Enemy& enemy, const World& world,
                    const KeyState& keys, const FrameTimes& nextFrame, float fallFor) {
    Player player = start;
    Enemy other = enemy;
    Player* moved = &player;
    Enemy* alsoMoved = &other;
    JumpTrace trace;
    double elapsed = 0, fallen = 0;
    // Frames are counted too, so frames that run no step (NaN) still end it.
    for (int frames = 0; frames < kMaxTraceSteps; ++frames) {
        // Split as simulateFrame splits a frame.
        const float frameDt = nextFrame();
        const float dt = std::isnan(frameDt) ? frameDt : std::min(frameDt, kFrameTimeCap);
        const int n = subStepCount(dt);
        for (int i = 0; i < n; ++i) {
            const float step = dt / float(n);
            const float before = player.Position.y;
            stepSimulation(keys, step, moved, alsoMoved, world);
            elapsed += step;
            if (player.Position.y > before) fallen += step;
            trace.positions.push_back(player.Position);
            trace.times.push_back(float(elapsed));
            trace.landed = player.onGround != 0;
            if (trace.landed || fallen >= fallFor || trace.positions.size() >= kMaxTraceSteps)
                return trace;
        }
    }
    return trace;
}

float stepLength(float frameDt) {
    const float dt = std::isnan(frameDt) ? frameDt : std::min(frameDt, kFrameTimeCap);
    const int n = subStepCount(dt);
    return n == 0 ? 0.0f : dt / float(n);
}

World* flatGround(glm::vec2 blockSize) {
    World* ground = new World("", blockSize);  // no map: an empty level to lay the floor in
    for (int j = -kFloorHalfBlocks; j < kFloorHalfBlocks; ++j) {
        // Columns overlap as the map's do.
        const glm::vec2 position((blockSize.x * float(j)) * 0.99f, 0.0f);
        ground->objects.push_back(new Object(ground->Sprite, position, blockSize, 1));
    }
    ground->reindex();
    return ground;
}

JumpFigures measureJump(const Player& explorer, const Enemy& enemy, const World& ground,
                        float step) {
    JumpFigures figures;
    const FrameTimes steady = [step] { return step; };
    const float never = std::numeric_limits<float>::infinity();

    const Player still = standingOnFloor(explorer);
    const JumpTrace up = traceJump(still, enemy, ground, standingJumpKeys(), steady, never);
    const auto top = std::min_element(up.positions.begin(), up.positions.end(),
                                      [](glm::vec2 a, glm::vec2 b) { return a.y < b.y; });
    figures.height = still.Position.y - top->y;
    figures.heightBlocks = figures.height / ground.blocksize.y;
    figures.timeToTop = up.times[std::size_t(top - up.positions.begin())];
    figures.airTime = up.landed ? up.times.back() : kNever;

    const Player running = runningStart(still);
    const JumpTrace across =
        traceJump(running, enemy, ground, runningJumpKeys(running), steady, never);
    figures.runningLength = across.landed ? across.positions.back().x - running.Position.x : kNever;

    KeyState walk, run;
    walk.d = run.d = true;
    run.leftShift = true;
    figures.timeToWalk = timeToSpeed(explorer, enemy, ground, walk, explorer.maxWalkingSpeed, step);
    figures.timeToRun = timeToSpeed(explorer, enemy, ground, run, explorer.maxRunningSpeed, step);
    figures.stopFromWalk = stoppingDistance(explorer, enemy, ground, explorer.maxWalkingSpeed, step);
    figures.stopFromRun = stoppingDistance(explorer, enemy, ground, explorer.maxRunningSpeed, step);
    return figures;
}
