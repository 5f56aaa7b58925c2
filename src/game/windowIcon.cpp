#include "game/windowIcon.h"

#include <string>
#include <vector>

#include <stb_image.h>

namespace {

// The sizes of the theme's icons, each hicolor/NxN/apps/quarrydelve.png.
const int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// Where the theme lies from the game's folder: the source tree, then an install.
const char* const kIconThemes[] = {"../art/icons/hicolor", "../art/../../../icons/hicolor"};

// The icon of one size from the first theme that has it; pixels null when none does.
GLFWimage loadIcon(int size) {
    const std::string file = "/" + std::to_string(size) + "x" + std::to_string(size) +
                             "/apps/quarrydelve.png";
    GLFWimage icon{0, 0, nullptr};
    for (const char* theme : kIconThemes) {
        int channels = 0;
        icon.pixels = stbi_load((theme + file).c_str(), &icon.width, &icon.height, &channels, 4);
        if (icon.pixels != nullptr) break;
    }
    return icon;
}

}  // namespace

void setWindowIcon(GLFWwindow* window) {
    std::vector<GLFWimage> icons;
    for (int size : kIconSizes) {
        const GLFWimage icon = loadIcon(size);
        if (icon.pixels != nullptr) icons.push_back(icon);
    }
    if (!icons.empty()) glfwSetWindowIcon(window, int(icons.size()), icons.data());
    for (const GLFWimage& icon : icons) stbi_image_free(icon.pixels);
}
