#pragma once
// Tells when a level file has been saved anew, from the kernel's notifications
// on its folder (inotify), read without waiting: a file closed after writing
// under the level's name, or another file renamed onto that name, as editors
// and the level converter save. A file still being written gives nothing, so
// what is read after a report is a complete save. Lost notifications (the
// kernel's queue overflowed) count as a save. A folder that cannot be watched
// (missing, say) never reports; nor does one replaced after the watch began.

#include <string>

class LevelWatcher {
public:
    explicit LevelWatcher(std::string file);
    ~LevelWatcher();
    LevelWatcher(const LevelWatcher&) = delete;
    LevelWatcher& operator=(const LevelWatcher&) = delete;

    // Whether the folder is watched.
    bool watching() const { return fd >= 0; }
    // Whether the file has been saved since the last call (or the watch
    // began); takes every notification pending, never waits.
    bool saved();
    const std::string& file() const { return path; }

private:
    std::string path;
    std::string name;  // the file's name within its folder
    int fd = -1;
};
