#pragma once
// The age of the newest input when the step reads it: from the end of one
// frame's event poll to the start of the next frame, whose first work is the
// step, over the game's own paced loop standing still. Measured in both orders
// of the loop's end: the pacer's wait before the poll (the game's order), and
// after it (the order the game had before), where the input waits out the
// sleep.

#include "game/game.h"

struct InputAge {
    double medianMs;
    double worstMs;
};

struct InputAges {
    InputAge pollThenPace;  // swap, poll, pace: the earlier order
    InputAge paceThenPoll;  // swap, pace, poll: the game's order
    double intervalMs;      // the pacing interval, one refresh of the screen
};

// `turns` turns of `framesPerTurn` frames in each order, taking turns.
InputAges measureInputAge(Game& game, int turns, int framesPerTurn);
