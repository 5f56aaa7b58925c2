// Entry point: builds the game, runs the frame loop until the window is asked
// to close, then shuts the libraries down in reverse order of start-up.

#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "game/game.h"

Game* game = nullptr;

namespace {

const float maxFrameTime = 0.1f;

// Seconds since the last reading, capped so a stall slows the game instead of
// making it jump; the surplus is dropped.
float frameTime(float& oldTime) {
    float newTime = float(glfwGetTime());
    float deltaTime = newTime - oldTime;
    if (deltaTime > maxFrameTime) deltaTime = maxFrameTime;
    oldTime = newTime;
    return deltaTime;
}

// One frame: simulate, clear to the sky, draw the scene and the panel, present.
void runFrame(float deltaTime) {
    game->handleEvents(deltaTime);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0.35f, 0.7f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    game->render(deltaTime);
    game->renderImgui();
    glfwSwapBuffers(game->getWindow());
    glfwPollEvents();
}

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
    while (!glfwWindowShouldClose(game->getWindow())) runFrame(frameTime(oldTime));
    shutDown();
    delete game;
    return 0;
}
