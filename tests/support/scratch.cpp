#include "support/scratch.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

std::filesystem::path scratchDir() {
    static const std::filesystem::path dir = [] {
        auto made = std::filesystem::temp_directory_path() /
                    ("game-tests-" + std::to_string(getpid()));
        std::filesystem::create_directories(made);
        return made;
    }();
    return dir;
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
