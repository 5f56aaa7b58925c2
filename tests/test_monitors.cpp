// Where the window lies among monitors, on the desktop of two the game is
// played on (a 1920 x 1080 primary and a 1280 x 720 monitor to its right,
// both with a 48-pixel bar across the top of the work area): the monitor
// holding the larger part of a window, wherever its corner is, none for a
// window off every monitor; and a window's place centred in a work area,
// shrunk to fit. The game on two real monitors is tests/e2e/monitors.sh.

#include <vector>

#include <gtest/gtest.h>

#include "game/monitors.h"

// Beside DesktopArea itself, where the test framework looks for them.
void PrintTo(const DesktopArea& a, std::ostream* os) {
    *os << a.width << " x " << a.height << " at (" << a.x << ", " << a.y << ")";
}

bool operator==(const DesktopArea& a, const DesktopArea& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

namespace {

const DesktopArea kPrimary{0, 0, 1920, 1080}, kSecond{1920, 0, 1280, 720};
const std::vector<DesktopArea> kMonitors{kPrimary, kSecond};

TEST(MonitorUnderTest, TheMonitorHoldingTheLargerPartOfTheWindow) {
    const struct {
        const char* name;
        DesktopArea window;
        int monitor;  // index in kMonitors, -1 for none
    } cases[] = {
        {"wholly on the primary", {320, 180, 1280, 720}, 0},
        {"wholly on the second", {1950, 50, 1000, 600}, 1},
        {"corner on the primary, most on the second", {1700, 300, 1280, 720}, 1},
        {"corner on the second, most on the primary", {1000, 100, 1280, 720}, 0},
        // Most of its columns on the second, but mostly below its bottom edge.
        {"below the second's bottom edge", {1700, 650, 1000, 430}, 0},
        {"corner above the desktop", {1880, -200, 1280, 720}, 1},
        {"half and half: the first of the two", {1280, 0, 1280, 720}, 0},
        {"right of every monitor", {3300, 100, 800, 600}, -1},
        {"below the second, off both", {2000, 800, 800, 200}, -1},
        {"touching the second's edge only", {3200, 0, 400, 300}, -1},
        {"an empty window", {100, 100, 0, 0}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(largestShare(c.window, kMonitors), c.monitor);
    }
    EXPECT_EQ(largestShare(kPrimary, {}), -1) << "no monitor at all";
    // A monitor that reported no mode has no area and holds nothing.
    EXPECT_EQ(largestShare({1950, 50, 1000, 600}, {kPrimary, {1920, 0, 0, 0}}), -1);
}

TEST(MonitorUnderTest, SharedPixelsCountOnlyTheOverlap) {
    const struct {
        DesktopArea a, b;
        long pixels;
    } cases[] = {
        {kPrimary, kPrimary, 1920L * 1080},
        {{1700, 300, 1280, 720}, kPrimary, 220L * 720},
        {{1700, 300, 1280, 720}, kSecond, 1060L * 420},
        {{-100, -100, 200, 200}, kPrimary, 100L * 100},
        {kPrimary, kSecond, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sharedPixels(c.a, c.b), c.pixels);
        EXPECT_EQ(sharedPixels(c.b, c.a), c.pixels) << "either way round";
    }
}

TEST(WindowPlaceTest, CentredInTheWorkAreaShrunkToFit) {
    const DesktopArea primaryWork{0, 48, 1920, 1032}, secondWork{1920, 48, 1280, 672};
    const struct {
        const char* name;
        DesktopArea work;
        int width, height;
        DesktopArea place;
    } cases[] = {
        {"the primary, below its bar", primaryWork, 1280, 720, {320, 204, 1280, 720}},
        {"the second, right of the primary", secondWork, 1000, 600, {2060, 84, 1000, 600}},
        {"too tall for the second", secondWork, 1280, 720, {1920, 48, 1280, 672}},
        {"too big both ways", secondWork, 1600, 900, {1920, 48, 1280, 672}},
        {"too wide only", secondWork, 1500, 500, {1920, 134, 1280, 500}},
        {"exactly the work area", primaryWork, 1920, 1032, primaryWork},
        {"odd spare pixels", {10, 20, 101, 51}, 50, 20, {35, 35, 50, 20}},
        {"a work area left of the origin", {-1280, 0, 1280, 720}, 640, 360, {-960, 180, 640, 360}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(centredWithin(c.work, c.width, c.height), c.place);
    }
}

}  // namespace
