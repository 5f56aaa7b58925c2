/*
 * Times the simulation with D held, at the level of single steps and of whole frames, beside bare
 * box tests over the same blocks. A snapshot of both characters is taken once by the caller and
 * written back before each run, so all runs cover the same path. The measuring functions wrap
 * their loops as variants for medianNsPerUnit and pass the loop count as its units, which turns a
 * run's time into time per step or frame. They leave the characters moved when they return.
 */
#include "step.h"

#include <array>
#include <functional>

#include <benchmark/benchmark.h>

#include "c2/manifold.h"
#include "game/simulation.h"
#include "measure.h"

namespace {

// A 120 Hz frame's step, the longest a sub-step is.
const float kStepSeconds = kMaxStepTime;

// One pass over the list testing each box against each block; the results
// are kept alive so the compiler cannot drop the calls.
template <std::size_t N>
void testAll(const std::array<c2AABB, N>& boxes, const World& world) {
    for (const Object* block : world.objects) {
        for (const c2AABB& box : boxes) {
            c2Manifold m;
            c2AABBtoAABBManifold(box, block->objectBody, &m);
            benchmark::DoNotOptimize(m);
        }
    }
}

}  // namespace

// Copies both objects, so later steps through the game's pointers leave the snapshot as it was.
Characters snapshot(const Game& game) { return {*game.player, *game.enemy}; }

// Assigns into the existing objects instead of replacing them, so game.player and game.enemy keep
// their addresses for the variants.
void restore(Game& game, const Characters& start) {
    *game.player = start.player;
    *game.enemy = start.enemy;
}

KeyState holdingD() {
    KeyState keys;
    keys.d = true;
    return keys;
}

StepFigures measureStep(Game& game, const Characters& start, int runs, int steps) {
    const KeyState keys = holdingD();
    const World& world = *game.world;
    // One timed run per turn: with 120 steps, a run of 240000 ns becomes a sample of 2000 ns per
    // step.
    const std::vector<double> ns = medianNsPerUnit(
        {[&] {
             for (int i = 0; i < steps; ++i)
                 stepSimulation(keys, kStepSeconds, game.player, game.enemy, world);
         },
         [&] {
             // Nothing moves in the two floors, so their boxes stay at the starting position in
             // every pass.
             for (int i = 0; i < steps; ++i) testAll(std::array{game.player->playerBody}, world);
         },
         [&] {
             for (int i = 0; i < steps; ++i)
                 testAll(std::array{game.player->playerBody, game.enemy->EnemyBody}, world);
         }},
        runs, 1, steps, [&] { restore(game, start); });
    return {world.objects.size(), ns[0], ns[1], ns[2]};
}

std::vector<double> stepsOn(Game& game, const Characters& start, const std::vector<World*>& worlds,
                            int runs, int steps) {
    // The variants hold keys by reference, which works because they all run before this function
    // returns.
    const KeyState keys = holdingD();
    std::vector<std::function<void()>> variants;
    for (World* world : worlds)
        variants.push_back([&game, &keys, world, steps] {
            for (int i = 0; i < steps; ++i)
                stepSimulation(keys, kStepSeconds, game.player, game.enemy, *world);
        });
    // The medians come back in the order of worlds; an empty list gives an empty result.
    return medianNsPerUnit(variants, runs, 1, steps, [&] { restore(game, start); });
}

double frameSimulationNs(Game& game, const Characters& start, float frameDt, int runs,
                         int frames) {
    const KeyState keys = holdingD();
    // A single variant, so the result has one element, and frames as the unit count makes it
    // nanoseconds per frame, however many sub-steps frameDt leads to.
    return medianNsPerUnit({[&] {
                                for (int i = 0; i < frames; ++i)
                                    simulateFrame(keys, frameDt, game.player, game.enemy,
                                                  *game.world);
                            }},
                           runs, 1, frames, [&] { restore(game, start); })[0];
}
