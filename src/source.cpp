// Entry point: builds the game, runs the frame loop until the window is asked
// to close, then shuts the libraries down in reverse order of start-up.

#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "game/frame.h"
#include "game/game.h"

Game* game = nullptr;

namespace {

// Releases the panel backends, the panel, the window and GLFW in that order.
void shutDown() {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(game->getWindow());
    glfwTerminate();
}

}  // namespace

int main() {
    game = new Game(1920, 1080, "Game");
    if (!game->ok()) {
        delete game;
        return 1;
    }
    game->init();
    float oldTime = 0.0f;
    while (!glfwWindowShouldClose(game->getWindow())) runFrame(*game, frameTime(oldTime));
    shutDown();
    delete game;
    return 0;
}
