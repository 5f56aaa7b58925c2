// Frame pacing on a fake clock: frames of seeded, varying work on a 60 Hz
// screen whose swap does not wait come out at 60 a second and evenly spaced,
// whatever the sleeps overshoot; frames that run over are not delayed; a swap
// that does wait, on a screen a little faster or slower than it reports, never
// makes a frame miss its refresh; unpaced, no sleep is asked for; a monitor
// that reports no rate is paced at 60 Hz; a pacer that follows the window's
// monitor takes a new monitor's rate from the first frame after the change,
// and reads the rate only after changes.

#include <climits>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "game/monitorChanges.h"
#include "game/pacer.h"

namespace {

const double kSixty = 1.0 / 60;

// A clock that moves only when the game works or sleeps; a sleep lasts a
// seeded 0.05 to 0.4 ms longer than asked, as a desktop's does.
struct FakeTime {
    double now = 0.0;
    std::vector<double> asked;  // the seconds of every sleep asked for
    std::mt19937 rng{18};

    FramePacer pacer(double interval) {
        return FramePacer(
            interval, [this] { return now; },
            [this](double seconds) {
                asked.push_back(seconds);
                now += seconds + std::uniform_real_distribution<double>(5e-5, 4e-4)(rng);
            });
    }
    double work(double from, double to) {
        return std::uniform_real_distribution<double>(from, to)(rng);
    }
};

// Start times of `frames` frames of work between the bounds, paced at interval.
std::vector<double> frameStarts(FakeTime& time, double interval, int frames, double least,
                                double most) {
    FramePacer pacer = time.pacer(interval);
    std::vector<double> starts;
    for (int k = 0; k < frames; ++k) {
        starts.push_back(time.now);
        time.now += time.work(least, most);  // the frame's work and its swap
        pacer.pace();
    }
    starts.push_back(time.now);
    return starts;
}

TEST(FramePacer, StandingStillOnASixtyHertzScreenDrawsSixtyFramesASecond) {
    FakeTime time;
    const int frames = 3600;
    const std::vector<double> starts = frameStarts(time, kSixty, frames, 0.001, 0.012);
    // After a few frames of learning the sleeps' overshoot.
    const int settled = 30;
    const double rate = (frames - settled) / (starts[frames] - starts[settled]);
    EXPECT_NEAR(rate, 60.0, 0.06);
    for (int k = settled; k < frames; ++k)
        ASSERT_NEAR(starts[k + 1] - starts[k], kSixty, 4e-4) << "frame " << k;
}

TEST(FramePacer, FramesThatRunOverAreNotDelayed) {
    FakeTime time;
    const std::vector<double> starts = frameStarts(time, kSixty, 200, 0.018, 0.09);
    EXPECT_EQ(time.asked, std::vector<double>());
    // Mixed: a slow frame is followed by the next at once, a quick one is paced.
    FakeTime mixed;
    FramePacer pacer = mixed.pacer(kSixty);
    for (int k = 0; k < 300; ++k) {
        const double start = mixed.now;
        const bool slow = k % 7 == 3;
        mixed.now += slow ? mixed.work(0.02, 0.05) : mixed.work(0.001, 0.01);
        const double worked = mixed.now;
        pacer.pace();
        if (slow) EXPECT_EQ(mixed.now, worked) << "frame " << k;
        if (!slow && k > 30 && k % 7 != 4)
            EXPECT_NEAR(mixed.now - start, kSixty, 4e-4) << "frame " << k;
    }
}

TEST(FramePacer, UnpacedNoSleepIsAskedFor) {
    FakeTime time;
    frameStarts(time, 0.0, 500, 0.0005, 0.003);
    EXPECT_EQ(time.asked, std::vector<double>()) << "not even one of no time";
}

TEST(FramePacer, AMonitorThatReportsNoRateIsPacedAtSixtyHertz) {
    const struct {
        int reported;
        double interval;
    } cases[] = {{0, kSixty},     {-1, kSixty}, {INT_MIN, kSixty},
                 {59, 1.0 / 59}, {60, kSixty}, {144, 1.0 / 144}};
    for (const auto& c : cases) {
        SCOPED_TRACE("reported " + std::to_string(c.reported) + " Hz");
        EXPECT_DOUBLE_EQ(intervalOfRate(c.reported), c.interval);
    }
    // And the pacer on that interval draws sixty frames a second.
    FakeTime time;
    const std::vector<double> starts = frameStarts(time, intervalOfRate(0), 1200, 0.001, 0.012);
    EXPECT_NEAR((1200 - 30) / (starts[1200] - starts[30]), 60.0, 0.06);
}

// A swap that waits for the screen's next refresh, on screens whose true rate
// is off the 60 Hz they report: each frame still shows at the refresh right
// after the one before.
TEST(FramePacer, AWaitingSwapNeverMissesARefresh) {
    for (double trueRate : {60.05, 59.94, 60.0}) {
        SCOPED_TRACE("screen at " + std::to_string(trueRate) + " Hz");
        FakeTime time;
        FramePacer pacer = time.pacer(kSixty);
        const double refresh = 1.0 / trueRate;
        long shown = 0;  // the refresh the last frame showed at
        for (int k = 0; k < 6000; ++k) {
            time.now += time.work(0.001, 0.012);
            const long next = long(std::floor(time.now / refresh)) + 1;
            ASSERT_EQ(next, shown + 1) << "frame " << k << " missed a refresh";
            shown = next;
            time.now = double(next) * refresh;  // the swap returns at the refresh
            pacer.pace();
        }
    }
}

// The window goes from a 60 Hz monitor to a 120 Hz one and back, on seeded
// frames of varying work; the monitor's rate is read once at the start and
// once per change, and each frame after a change is paced at the new rate.
TEST(FramePacer, FollowsTheMonitorFromTheFrameAfterAChange) {
    FakeTime time;
    FramePacer pacer = time.pacer(0.0);
    double monitorInterval = kSixty;
    int reads = 0;
    pacer.follow([&] {
        ++reads;
        return monitorInterval;
    });
    EXPECT_EQ(reads, 1);
    EXPECT_DOUBLE_EQ(pacer.interval(), kSixty);
    const auto paceFrames = [&](int frames, int changeAt, double interval) {
        std::vector<double> lengths;
        for (int k = 0; k < frames; ++k) {
            const double start = time.now;
            time.now += time.work(0.0005, 0.006);
            if (k == changeAt) {  // the window reaches the other monitor in this frame
                monitorInterval = interval;
                noteMonitorChange();
            }
            pacer.pace();
            lengths.push_back(time.now - start);
        }
        return lengths;
    };
    const int before = 200, changeAt = 100;
    for (double interval : {1.0 / 120, kSixty, 1.0 / 120}) {
        SCOPED_TRACE("to " + std::to_string(1.0 / interval) + " Hz");
        const std::vector<double> lengths = paceFrames(before, changeAt, interval);
        // Already the frame in which it moved ends on the new rate's beat.
        for (int k = changeAt; k < before; ++k)
            ASSERT_NEAR(lengths[std::size_t(k)], interval, 5e-4) << "frame " << k;
    }
    EXPECT_EQ(reads, 1 + 3) << "the rate is read once per change, not every frame";
}

TEST(FramePacer, UnpacedOnlyWhenTheVariableIsOne) {
    const struct {
        const char* value;
        bool unpaced;
    } cases[] = {{"1", true}, {"0", false}, {"", false}, {"yes", false}, {nullptr, false}};
    for (const auto& c : cases) {
        if (c.value != nullptr)
            setenv("QUARRYDELVE_UNPACED", c.value, 1);
        else
            unsetenv("QUARRYDELVE_UNPACED");
        EXPECT_EQ(unpacedFromEnvironment(), c.unpaced) << (c.value ? c.value : "unset");
    }
    unsetenv("QUARRYDELVE_UNPACED");
}

}  // namespace
