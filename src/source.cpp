// Entry point: builds the game, runs the frame loop, paced to the screen, until
// the window is asked to close, then shuts the libraries down in reverse order
// of start-up.

#include <chrono>
#include <cstdlib>
#include <thread>

#include "game/frame.h"
#include "game/game.h"
#include "game/pacer.h"

Game* game = nullptr;

namespace {

// QUARRYDELVE_FRAME_RATE=N (N from 1 to 1000) paces the loop at N frames a
// second in place of the screen's rate, vsync off, so that tests can play the
// game as a slow or busy machine runs it; 0 when unset or out of range.
double frameRateFromEnvironment() {
    const char* text = std::getenv("QUARRYDELVE_FRAME_RATE");
    if (text == nullptr) return 0.0;
    char* end = nullptr;
    const double rate = std::strtod(text, &end);
    return end != text && *end == '\0' && rate >= 1.0 && rate <= 1000.0 ? rate : 0.0;
}

// The screen's pacing, or the fixed rate asked for by the environment.
FramePacer pacerFromEnvironment(GLFWwindow* window) {
    const double rate = frameRateFromEnvironment();
    if (rate == 0.0) return startPacing(window, unpacedFromEnvironment());
    startPacing(window, true);  // only for its vsync off: the swap must not wait
    return FramePacer(1.0 / rate, [] { return glfwGetTime(); }, [](double seconds) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    });
}

}  // namespace

int main() {
    game = new Game(1920, 1080, "Game");
    if (!game->ok()) {
        delete game;
        return 1;
    }
    game->init();
    FramePacer pacer = pacerFromEnvironment(game->getWindow());
    runLoop(*game, pacer);
    shutDown(*game);
    delete game;
    return 0;
}
