#include "game/layoutFile.h"

#include <cerrno>
#include <cstring>
#include <iostream>

#include <imgui.h>
#include <unistd.h>

#include "game/wholeFile.h"

namespace {

// The file's full name, so that the player can find it from any folder.
std::string fullName(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    char folder[4096];
    return getcwd(folder, sizeof folder) != nullptr ? std::string(folder) + "/" + path : path;
}

void tell(const char* what, const std::string& path, int error) {
    std::cout << what << " the panel layout " << fullName(path) << ": " << std::strerror(error)
              << std::endl;
}

}  // namespace

void LayoutFile::takeOverFromLibrary() { ImGui::GetIO().IniFilename = nullptr; }

void LayoutFile::loadOnce() {
    if (loaded) return;
    loaded = true;
    if (path.empty()) return;
    std::string contents;
    int error = 0;
    if (!readWholeFile(path, contents, error)) {
        if (error != ENOENT) tell("Could not read", path, error);
        return;
    }
    // Not the library's own reader, which runs past the end of an empty file;
    // and an empty one holds nothing.
    if (!contents.empty()) ImGui::LoadIniSettingsFromMemory(contents.data(), contents.size());
}

void LayoutFile::saveIfAsked() {
    ImGuiIO& io = ImGui::GetIO();
    if (!io.WantSaveIniSettings) return;
    io.WantSaveIniSettings = false;
    save();
}

void LayoutFile::save() {
    if (!loaded || path.empty()) return;
    std::size_t size = 0;
    const char* layout = ImGui::SaveIniSettingsToMemory(&size);
    int error = 0;
    if (!replaceWholeFile(path, std::string(layout, size), error)) tell("Could not save", path, error);
}
