#pragma once
// The game's whole frame on screens of other sizes, each beside its own floor:
// one opaque textured quad over the whole screen, the same panel and the swap.
// Each size runs in a fresh child of this program under a private X server of
// that size (Xvfb on a free display number), full screen as a player would
// have it; the child inherits the cores and LP_NUM_THREADS of this run.

#include <string>
#include <vector>

#include "measure.h"

// The argument that starts a child; it measures on the display it is given.
extern const char* const kScreenFramesMode;

// The child's body: alternates the game's frame and the floor, then reports
// their medians; returns the process's exit status.
int runScreenFrames(const Scale& scale);

struct ScreenFigures {
    int width, height;
    bool measured;          // false when the X server or the child failed
    double gameMs, floorMs;  // medians per frame
};

// Every size in turn, each in its own child and X server.
std::vector<ScreenFigures> measureScreens(const std::vector<std::pair<int, int>>& sizes);
