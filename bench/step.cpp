#include "step.h"

#include <array>

#include <benchmark/benchmark.h>

#include "c2/manifold.h"
#include "game/simulation.h"
#include "measure.h"

namespace {

// A 60 Hz frame's step.
const float kStepSeconds = 1.0f / 60.0f;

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

Characters snapshot(const Game& game) { return {*game.player, *game.enemy}; }

void restore(Game& game, const Characters& start) {
    *game.player = start.player;
    *game.enemy = start.enemy;
}

StepFigures measureStep(Game& game, const Characters& start, int runs, int steps) {
    KeyState keys;
    keys.d = true;
    const World& world = *game.world;
    const std::vector<double> ns = medianNsPerUnit(
        {[&] {
             for (int i = 0; i < steps; ++i)
                 stepSimulation(keys, kStepSeconds, game.player, game.enemy, world);
         },
         [&] {
             for (int i = 0; i < steps; ++i) testAll(std::array{game.player->playerBody}, world);
         },
         [&] {
             for (int i = 0; i < steps; ++i)
                 testAll(std::array{game.player->playerBody, game.enemy->EnemyBody}, world);
         }},
        runs, 1, steps, [&] { restore(game, start); });
    return {world.objects.size(), ns[0], ns[1], ns[2]};
}
