#pragma once
// The simulation step's figures: stepSimulation with D held against bare
// loops of the collision kit's box test over the same block list.

#include "enemy.h"
#include "game/game.h"
#include "player.h"

// Both characters as they stood at one moment, so every timed run starts alike.
struct Characters {
    Player player;
    Enemy enemy;
};
Characters snapshot(const Game& game);
void restore(Game& game, const Characters& start);

// Nanoseconds per step of the game's step and of its two floors: the player's
// box alone against every block, and both characters' boxes (the two box
// tests per block that the step is bound to make).
struct StepFigures {
    std::size_t blocks;
    double step;
    double playerBox;
    double bothBoxes;
};
// Medians of `runs` timed runs of `steps` steps each, every run from start,
// the step and its floors taking turns.
StepFigures measureStep(Game& game, const Characters& start, int runs, int steps);

// Nanoseconds per step with D held on each of worlds, taking turns, every run
// from start.
std::vector<double> stepsOn(Game& game, const Characters& start, const std::vector<World*>& worlds,
                            int runs, int steps);

// Nanoseconds of one frame's whole simulation (simulateFrame, D held, all its
// sub-steps) at frame time frameDt: medians of runs of `frames` frames from start.
double frameSimulationNs(Game& game, const Characters& start, float frameDt, int runs,
                         int frames);
