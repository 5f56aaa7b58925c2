/*
 * Times reloading a level into a running game, in milliseconds. Each run reads the file on its
 * own, then reloads it and draws one frame; the build cost comes from subtracting medians.
 */
#include "reload.h"

#include <vector>

#include "game/frame.h"
#include "game/levelReload.h"
#include "measure.h"

namespace {

double msFrom(std::int64_t start) { return double(monotonicNs() - start) / 1e6; }

}  // namespace

ReloadFigures measureReload(Game& game, const std::string& map, int runs) {
    std::vector<double> reads, reloads, frames, totals;
    double oldTime = glfwGetTime();
    for (int i = 0; i < runs; ++i) {
        std::int64_t start = monotonicNs();
        readLevel(map.c_str());
        reads.push_back(msFrom(start));
        // Restarted so that totals cover the reload and its frame but not the separate read above.
        start = monotonicNs();
        reloadLevel(game, map.c_str());
        reloads.push_back(msFrom(start));
        const std::int64_t frameStart = monotonicNs();
        runFrame(game, frameTime(oldTime));
        glFinish();  // the frame's drawing done, not only queued
        frames.push_back(msFrom(frameStart));
        totals.push_back(msFrom(start));
    }
    const double read = median(reads);
    // Medians of 30 ms for the reload and 10 for the read give a build of 20; noise can push a
    // small difference below zero.
    return {game.world->objects.size(), read, median(reloads) - read, median(frames),
            median(totals)};
}
