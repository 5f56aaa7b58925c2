#include "support/scratch.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

std::filesystem::path folderOf(pid_t process) {
    return std::filesystem::temp_directory_path() / ("game-tests-" + std::to_string(process));
}

// Removes the ending process's own folder with everything in it, whether its
// tests passed or failed, and whether or not it made the folder itself: a
// death test's child makes its own folder inside it.
struct FolderRemoval {
    ~FolderRemoval() {
        std::error_code ignored;
        std::filesystem::remove_all(folderOf(getpid()), ignored);
    }
};
const FolderRemoval removal;

// The folder scratch files go to, made on first use. A death test's child
// dies without cleaning up, so its files go below its parent's folder, which
// the parent removes.
const std::filesystem::path& scratchDir() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path path =
            testing::internal::InDeathTestChild()
                ? folderOf(getppid()) / ("death-test-" + std::to_string(getpid()))
                : folderOf(getpid());
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

}  // namespace

std::string scratchFile(const std::string& name, const std::string& contents) {
    std::filesystem::path path = scratchDir() / name;
    std::ofstream(path, std::ios::binary) << contents;
    return path.string();
}

std::string missingFile(const std::string& name) {
    std::filesystem::path path = scratchDir() / "missing" / name;
    return path.string();
}
