#include "game/frame.h"

#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

namespace {

const float maxFrameTime = 0.1f;

}  // namespace

float frameTime(float& oldTime) {
    float newTime = float(glfwGetTime());
    float deltaTime = newTime - oldTime;
    if (deltaTime > maxFrameTime) deltaTime = maxFrameTime;
    oldTime = newTime;
    return deltaTime;
}

void clearToSky() {
    glClearColor(0.35f, 0.7f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void runFrame(Game& game, float deltaTime) {
    game.handleEvents(deltaTime);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    clearToSky();
    game.render(deltaTime);
    game.renderImgui();
    glfwSwapBuffers(game.getWindow());
    glfwPollEvents();
}

void shutDown(Game& game) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(game.getWindow());
    glfwTerminate();
}
