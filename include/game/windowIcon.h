#pragma once
// The game's icon on its window, for the task bar and Alt+Tab: the icon
// theme's PNGs the package installs, found relative to the data folders as
// the game's other data is (the game runs one folder below them): the source
// tree's art/icons, or the theme an install puts beside the data
// (PREFIX/share/icons beside PREFIX/share/games/quarrydelve, reached through
// the data's art folder). Sizes that are missing are left out; with none the
// window keeps the desktop's default, and nothing is said. Main thread only.

#include <GLFW/glfw3.h>

void setWindowIcon(GLFWwindow* window);
