#include "screens.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game/frame.h"
#include "game/game.h"
#include "scene.h"

extern char** environ;

const char* const kScreenFramesMode = "screen-frames";

namespace {

// Children write "name value" lines here; their standard output stays the game's.
const int kReportFd = 3;

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Spawns argv with standard output and error sent to /dev/null (and the
// report pipe on kReportFd when given); 0 on failure.
pid_t spawnQuiet(char* const argv[], int reportFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (reportFd >= 0) posix_spawn_file_actions_adddup2(&actions, reportFd, kReportFd);
    pid_t pid = 0;
    const bool ok = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return ok ? pid : 0;
}

// A private X server of one size on a free display number, stopped with the object.
class XServer {
public:
    XServer(int width, int height) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
        for (int n = 250; n < 300 && pid == 0; ++n) {
            const std::string number = std::to_string(n);
            if (exists("/tmp/.X11-unix/X" + number) || exists("/tmp/.X" + number + "-lock"))
                continue;
            display = ":" + number;
            const char* argv[] = {"Xvfb", display.c_str(), "-screen", "0", size.c_str(),
                                  "-nolisten", "tcp", "-noreset", nullptr};
            pid = spawnQuiet(const_cast<char* const*>(argv), -1);
            if (pid != 0 && !waitForSocket(number)) stop();  // taken meanwhile: the next one
        }
    }
    ~XServer() { stop(); }
    const std::string& name() const { return display; }
    bool up() const { return pid != 0; }

private:
    pid_t pid = 0;
    std::string display;

    bool waitForSocket(const std::string& number) {
        for (int i = 0; i < 500; ++i) {
            if (exists("/tmp/.X11-unix/X" + number)) return true;
            if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
            usleep(10000);
        }
        return false;
    }
    void stop() {
        if (pid == 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = 0;
    }
};

// Runs this program as a screen child on display; its figures, empty on failure.
bool runChild(const std::string& display, double& gameMs, double& floorMs) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof(self) - 1) <= 0) return false;
    const std::string previous = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", display.c_str(), 1);
    char* argv[] = {self, const_cast<char*>(kScreenFramesMode), nullptr};
    const pid_t pid = spawnQuiet(argv, fds[1]);
    if (previous.empty()) unsetenv("DISPLAY"); else setenv("DISPLAY", previous.c_str(), 1);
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
    if (pid == 0 || waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && found == 2;
}

}  // namespace

int runScreenFrames(const Scale& scale) {
    Game* game = new Game(1920, 1080, "Game");
    if (!game->ok()) return 1;
    game->init();
    glfwSwapInterval(0);
    FullScreenQuad floor(*game);
    float oldTime = 0.0f;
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
        XServer server(width, height);
        if (server.up()) f.measured = runChild(server.name(), f.gameMs, f.floorMs);
        figures.push_back(f);
    }
    return figures;
}
