// SIGTERM, SIGINT and SIGHUP as the game takes them, each in a process of
// its own (a death test's forked child, since a caught signal stays caught;
// the parent starts no thread and no window of its own): the first is only
// recorded, the same one again ends the process at once, another kind does
// not; after shutdown the process ends by the caught signal with its output
// flushed; and in the real frame loop a signal ends the loop after the frame
// in hand, as Escape does.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "game/frame.h"
#include "game/game.h"
#include "game/stopSignals.h"
#include "support/scratch.h"

namespace {

const struct {
    const char* name;
    int signal;
} kSignals[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};

TEST(StopSignalsTest, TheFirstIsRecordedAndTheSameAgainEndsTheProcessAtOnce) {
    for (const auto& s : kSignals) {
        SCOPED_TRACE(s.name);
        EXPECT_EXIT(
            {
                catchStopSignals();
                std::raise(s.signal);
                std::fprintf(stderr, "recorded %d\n", stopSignal());
                std::raise(s.signal);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(s.signal), "recorded " + std::to_string(s.signal));
    }
}

TEST(StopSignalsTest, AnotherKindDuringShutdownDoesNotEndItAndTheFirstIsKept) {
    // A session ending sends SIGTERM and then SIGHUP.
    EXPECT_EXIT(
        {
            catchStopSignals();
            std::raise(SIGTERM);
            std::raise(SIGHUP);
            std::raise(SIGINT);
            std::_Exit(stopSignal() == SIGTERM ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
}

TEST(StopSignalsTest, AfterShutdownTheProcessEndsByTheCaughtSignalWithItsOutputFlushed) {
    const std::string out = scratchFile("stopped-output", "");
    for (const auto& s : kSignals) {
        SCOPED_TRACE(s.name);
        EXPECT_EXIT(
            {
                if (std::freopen(out.c_str(), "w", stdout) == nullptr) std::_Exit(2);
                catchStopSignals();
                std::raise(s.signal);
                std::cout << "the last line\n";
                std::printf("and one more\n");
                endAsStopped();
                std::_Exit(0);
            },
            ::testing::KilledBySignal(s.signal), "");
        std::ifstream file(out);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "the last line\nand one more\n");
    }
    EXPECT_EXIT(
        {
            catchStopSignals();
            endAsStopped();
            std::_Exit(5);
        },
        ::testing::ExitedWithCode(5), "")
        << "with no signal caught it returns";
}

// The real game's loop on an unpaced pacer: a signal that arrives during the
// third frame's event poll is seen by the fourth frame's step, which still
// finishes (drawn, presented, polled) before the loop ends.
TEST(StopSignalsTest, InTheFrameLoopASignalEndsItAfterTheFrameInHand) {
    for (const auto& s : kSignals) {
        SCOPED_TRACE(s.name);
        EXPECT_EXIT(
            {
                Game game(1920, 1080, "Game");
                if (!game.ok()) std::_Exit(2);
                game.layoutFile.path.clear();  // keep the run folder's layout file untouched
                game.init();
                catchStopSignals();
                FramePacer unpaced(0.0, [] { return 0.0; }, [](double) {});
                int polls = 0;
                runLoop(game, unpaced, [&] {
                    glfwPollEvents();
                    if (++polls == 3) std::raise(s.signal);
                    if (polls == 10) glfwSetWindowShouldClose(game.getWindow(), 1);
                });
                shutDown(game);
                std::_Exit(polls);
            },
            ::testing::ExitedWithCode(4), "");
    }
}

}  // namespace
