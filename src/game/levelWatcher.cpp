#include "game/levelWatcher.h"

#include <cstring>
#include <filesystem>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Only finished saves: a write in place ends with its close, a replacement
// with its rename. Never IN_MODIFY, which comes while the file is half written.
const std::uint32_t kSaves = IN_CLOSE_WRITE | IN_MOVED_TO;

}  // namespace

LevelWatcher::LevelWatcher(std::string file) : path(std::move(file)) {
    const std::filesystem::path where(path);
    name = where.filename().string();
    const std::string folder = where.has_parent_path() ? where.parent_path().string() : ".";
    fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd >= 0 && inotify_add_watch(fd, folder.c_str(), kSaves) < 0) {
        close(fd);
        fd = -1;
    }
}

LevelWatcher::~LevelWatcher() {
    if (fd >= 0) close(fd);
}

bool LevelWatcher::saved() {
    bool seen = false;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t length = fd >= 0 ? read(fd, buffer, sizeof buffer) : -1;
        if (length <= 0) return seen;  // nothing more pending (EAGAIN), or no watch
        for (ssize_t at = 0; at < length;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* eventName = buffer + at + sizeof event;
            if ((event.mask & IN_Q_OVERFLOW) != 0) seen = true;
            if ((event.mask & kSaves) != 0 && event.len > 0 && name == eventName) seen = true;
            at += ssize_t(sizeof event + event.len);
        }
    }
}
