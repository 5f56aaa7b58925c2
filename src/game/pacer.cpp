#include "game/pacer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "game/monitorChanges.h"
#include "game/monitors.h"

namespace {

const double kUnreportedRate = 60.0;
const double kLearningRate = 0.125;  // share of each new overshoot in the learnt one
// A frame this close to its interval (a sixteenth) counts as on time: a swap
// that waits for a screen a little faster than it reports ends its frames so,
// and sleeping then would make the next frame miss its refresh.
const double kOnTime = 1.0 / 16;

// A pacer of interval on GLFW's clock, sleeping the thread.
FramePacer onGlfwClock(double interval) {
    return FramePacer(interval, [] { return glfwGetTime(); }, [](double seconds) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    });
}

// QUARRYDELVE_FRAME_RATE=N, N from 1 to 1000; 0 when unset or out of range.
double frameRateFromEnvironment() {
    const char* text = std::getenv("QUARRYDELVE_FRAME_RATE");
    if (text == nullptr) return 0.0;
    char* end = nullptr;
    const double rate = std::strtod(text, &end);
    return end != text && *end == '\0' && rate >= 1.0 && rate <= 1000.0 ? rate : 0.0;
}

}  // namespace

FramePacer::FramePacer(double interval, std::function<double()> clock,
                       std::function<void(double)> sleep)
    : seconds(interval), clock(std::move(clock)), sleep(std::move(sleep)) {}

void FramePacer::follow(std::function<double()> source) {
    intervalSource = std::move(source);
    changesSeen = monitorChanges();
    seconds = intervalSource();
}

void FramePacer::pace() {
    if (intervalSource && changesSeen != monitorChanges()) {
        changesSeen = monitorChanges();
        seconds = intervalSource();
    }
    if (!(seconds > 0)) return;
    const double now = clock();
    const double early = started ? seconds - (now - frameStart) : 0.0;
    started = true;
    if (early <= seconds * kOnTime || early - overshoot <= 0) {
        frameStart = now;
        return;
    }
    const double wait = early - overshoot;
    sleep(wait);
    const double woke = clock();
    // Kept within a quarter interval, so one long stall cannot upset the pace.
    overshoot += kLearningRate * (woke - now - wait - overshoot);
    overshoot = std::clamp(overshoot, 0.0, seconds / 4);
    frameStart = woke;
}

bool unpacedFromEnvironment() {
    const char* unpaced = std::getenv("QUARRYDELVE_UNPACED");
    return unpaced != nullptr && std::string_view(unpaced) == "1";
}

double intervalOfRate(int reportedRate) {
    return 1.0 / (reportedRate > 0 ? double(reportedRate) : kUnreportedRate);
}

double refreshInterval(GLFWwindow* window) {
    GLFWmonitor* monitor = monitorOrPrimary(window);
    const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
    return intervalOfRate(mode != nullptr ? mode->refreshRate : 0);
}

FramePacer startPacing(GLFWwindow* window, bool unpaced) {
    glfwSwapInterval(unpaced ? 0 : 1);
    FramePacer pacer = onGlfwClock(0.0);
    if (!unpaced) pacer.follow([window] { return refreshInterval(window); });
    return pacer;
}

FramePacer pacingFromEnvironment(GLFWwindow* window) {
    const double rate = frameRateFromEnvironment();
    if (rate == 0.0) return startPacing(window, unpacedFromEnvironment());
    glfwSwapInterval(0);  // the fixed rate alone paces: the swap must not wait
    return onGlfwClock(1.0 / rate);
}
