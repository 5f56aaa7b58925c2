#include "input.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/frame.h"
#include "game/pacer.h"
#include "measure.h"

namespace {

InputAge summary(const std::vector<double>& ms) {
    return {median(ms), ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end())};
}

// frames frames of the loop, appending each input's age at the step to ms;
// the pacer's wait before the poll or after it.
void runOrder(Game& game, FramePacer& pacer, bool paceFirst, int frames, std::vector<double>& ms) {
    std::int64_t polled = 0;
    auto poll = [&polled] {
        glfwPollEvents();
        polled = monotonicNs();
    };
    auto pace = [&pacer] { pacer.pace(); };
    double oldTime = glfwGetTime();
    for (int i = 0; i <= frames; ++i) {
        // The first frame's input came from before this run.
        if (i > 0) ms.push_back(double(monotonicNs() - polled) / 1e6);
        if (paceFirst)
            runFrame(game, frameTime(oldTime), pace, poll);
        else
            runFrame(game, frameTime(oldTime), [] {}, [&] { poll(); pace(); });
    }
}

}  // namespace

InputAges measureInputAge(Game& game, int turns, int framesPerTurn) {
    FramePacer pacer = startPacing(game.getWindow(), false);
    std::vector<double> before, after;
    for (int turn = 0; turn < turns; ++turn) {
        runOrder(game, pacer, false, framesPerTurn, before);
        runOrder(game, pacer, true, framesPerTurn, after);
    }
    glfwSwapInterval(0);
    return {summary(before), summary(after), 1000.0 * pacer.interval()};
}
