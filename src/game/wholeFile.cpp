#include "game/wholeFile.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// false, keeping errno in error.
bool failed(int& error) {
    error = errno;
    return false;
}

// Writes all of contents to fd, going on after short writes.
bool writeAll(int fd, const std::string& contents) {
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t wrote = write(fd, contents.data() + done, contents.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) return false;
        done += std::size_t(wrote);
    }
    return true;
}

// The permissions for the replacement: the old file's, or what the umask leaves.
mode_t modeFor(const std::string& path) {
    struct stat old {};
    if (stat(path.c_str(), &old) == 0) return old.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The folder path lies in, "." for a bare name.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Fills the scratch file fd and flushes it to the disk, before it may replace anything.
bool fill(int fd, const std::string& contents, mode_t mode) {
    return writeAll(fd, contents) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
}

// Flushes the folder path lies in, so the rename reaches the disk too. The
// new file is whole either way, so a folder that cannot be flushed is no failure.
void syncFolder(const std::string& path) {
    const int folder = open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    fsync(folder);
    close(folder);
}

}  // namespace

bool readWholeFile(const std::string& path, std::string& contents, int& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failed(error);
    contents.clear();
    char block[4096];
    for (;;) {
        const ssize_t got = read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            const bool whole = got == 0 || failed(error);
            close(fd);
            return whole;
        }
        contents.append(block, std::size_t(got));
    }
}

bool replaceWholeFile(const std::string& path, const std::string& contents, int& error) {
    const mode_t mode = modeFor(path);
    const std::string pattern = path + ".XXXXXX";
    std::vector<char> scratch(pattern.c_str(), pattern.c_str() + pattern.size() + 1);
    const int fd = mkostemp(scratch.data(), O_CLOEXEC);
    if (fd < 0) return failed(error);
    // The first failure is the one told.
    bool ok = fill(fd, contents, mode) || failed(error);
    if (close(fd) != 0 && ok) ok = failed(error);
    if (ok && rename(scratch.data(), path.c_str()) != 0) ok = failed(error);
    if (!ok) {
        unlink(scratch.data());
        return false;
    }
    syncFolder(path);
    return true;
}
