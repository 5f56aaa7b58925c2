/*
 * Runs an Xvfb child process for the life of an object. The constructor walks the display numbers,
 * spawns a server and waits for its socket, moving on when that fails. pid doubles as the state:
 * it is nonzero while there is a child still to be reaped, and stays 0 if no number worked.
 */
#include "support/xServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

}  // namespace

pid_t spawnQuiet(const char* const argv[], int fd, int asFd) {
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Actions run in the child in the order added, so an asFd of 1 or 2 replaces the /dev/null
    // opened above.
    if (fd >= 0) posix_spawn_file_actions_adddup2(&quiet, fd, asFd);
    pid_t pid = 0;
    // A failed spawn may leave pid unspecified, hence the reset to 0.
    if (posix_spawnp(&pid, argv[0], &quiet, nullptr, const_cast<char**>(argv), environ) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy(&quiet);
    return pid;
}

XServer::XServer(int width, int height, int first) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
    for (int n = first; n < first + 100 && pid == 0; ++n) {
        const std::string number = std::to_string(n);
        if (exists("/tmp/.X11-unix/X" + number) || exists("/tmp/.X" + number + "-lock")) continue;
        display = ":" + number;
        const char* const argv[] = {"Xvfb",     display.c_str(), "-screen",   "0", size.c_str(),
                                    "-nolisten", "tcp",          "-terminate", nullptr};
        pid = spawnQuiet(argv);
        if (pid != 0 && !waitForSocket(number)) stop();  // taken meanwhile: the next number
    }
}

XServer::~XServer() { stop(); }

// Up to five seconds for the socket; false as soon as the server has ended.
bool XServer::waitForSocket(const std::string& number) {
    for (int i = 0; i < 500; ++i) {
        if (exists("/tmp/.X11-unix/X" + number)) return true;
        // With WNOHANG the call returns 0 while the child runs. A match means it has been reaped,
        // so pid is cleared to keep stop from signalling a number the system may reuse.
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = 0;
            return false;
        }
        usleep(10000);
    }
    return false;
}

void XServer::stop() {
    if (pid == 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = 0;
}
