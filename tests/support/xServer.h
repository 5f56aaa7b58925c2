#pragma once
// A private X server (Xvfb) of one screen size for a test or a benchmark, on
// the first free display number of a range, stopped with the object. It also
// ends with its last client (-terminate), so a program that dies leaves no
// server behind; one server therefore serves one run of the game.

#include <string>

#include <sys/types.h>

// Spawns argv (found on PATH) with its standard output and error sent to
// /dev/null and, when given, descriptor fd passed on as its descriptor asFd;
// the child's pid, 0 on failure.
pid_t spawnQuiet(const char* const argv[], int fd = -1, int asFd = -1);

class XServer {
public:
    // Starts width x height x 24 on a free display number from first up to
    // first + 99: free as scripts/with-display.sh finds them, by the socket
    // and lock files; a number taken meanwhile moves on to the next.
    XServer(int width, int height, int first);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Whether the server is up and its socket is there.
    bool up() const { return pid != 0; }
    // Its display name, ":N".
    const std::string& name() const { return display; }

private:
    pid_t pid = 0;
    std::string display;

    bool waitForSocket(const std::string& number);
    void stop();
};
