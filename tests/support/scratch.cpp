#include "support/scratch.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace {

// The program's own folder, made on first use and removed with everything in
// it when the program ends, whether its tests passed or failed.
struct ScratchFolder {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("game-tests-" + std::to_string(getpid()));
    ScratchFolder() { std::filesystem::create_directories(path); }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::filesystem::path& scratchDir() {
    static const ScratchFolder folder;
    return folder.path;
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
