/*
 * Measures the game's frame and its floor at several screen sizes by starting this program again
 * for each. measureScreens sets up an X server per size, and runChild spawns the child on it and
 * parses the two lines that runScreenFrames writes to descriptor 3. A size counts as measured only
 * when the child exits with 0 and both figures arrive.
 */
#include "screens.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "game/frame.h"
#include "game/game.h"
#include "scene.h"
#include "support/xServer.h"

const char* const kScreenFramesMode = "screen-frames";

namespace {

// Children write "name value" lines here; their standard output stays the game's.
const int kReportFd = 3;

// Runs this program as a screen child on display; its figures, empty on failure.
bool runChild(const std::string& display, double& gameMs, double& floorMs) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof(self) - 1) <= 0) return false;
    const std::string previous = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    // The child inherits the environment at the spawn, so DISPLAY is switched just around it and
    // then put back for this process.
    setenv("DISPLAY", display.c_str(), 1);
    char* argv[] = {self, const_cast<char*>(kScreenFramesMode), nullptr};
    const pid_t pid = spawnQuiet(argv, fds[1], kReportFd);
    if (previous.empty()) unsetenv("DISPLAY"); else setenv("DISPLAY", previous.c_str(), 1);
    // While this process held a write end open, the read loop below would never see the end of the
    // pipe.
    close(fds[1]);
    int found = 0;
    FILE* in = fdopen(fds[0], "r");
    char name[64];
    double value = 0;
    while (fscanf(in, "%63s %lf", name, &value) == 2) {
        if (std::string(name) == "game") gameMs = value, ++found;
        if (std::string(name) == "floor") floorMs = value, ++found;
    }
    fclose(in);
    int status = 0;
    // A pid of 0 must not reach waitpid, which would take it as any child in the process group.
    if (pid == 0 || waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && found == 2;
}

}  // namespace

int runScreenFrames(const Scale& scale) {
    Game* game = new Game(1920, 1080, "Game");
    if (!game->ok()) return 1;
    game->init();
    // Swaps must not wait for the display's refresh, or both medians would include that wait.
    glfwSwapInterval(0);
    FullScreenQuad floor(*game);
    double oldTime = 0.0;
    // A frame counted as a million units gives ns per unit in ms per frame.
    const std::vector<double> ms =
        medianNsPerUnit({[&] { runFrame(*game, frameTime(oldTime)); },
                         [&] { floor.frameWithPanel(); }},
                        scale.frameTurns, scale.framesPerTurn, 1e6, [] {});
    dprintf(kReportFd, "game %.6f\nfloor %.6f\n", ms[0], ms[1]);
    return 0;
}

std::vector<ScreenFigures> measureScreens(const std::vector<std::pair<int, int>>& sizes) {
    std::vector<ScreenFigures> figures;
    for (const auto& [width, height] : sizes) {
        ScreenFigures f{width, height, false, 0, 0};
        XServer server(width, height, 250);  // above the tests' own numbers
        // A failed child may already have filled in a figure, so gameMs and floorMs mean something
        // only when measured is true.
        if (server.up()) f.measured = runChild(server.name(), f.gameMs, f.floorMs);
        figures.push_back(f);
    }
    return figures;
}
