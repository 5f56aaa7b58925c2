#include "game/frame.h"

#include <sched.h>
#include <unistd.h>

#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "game/levelReload.h"
#include "game/simulation.h"

int coresAvailable() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return int(sysconf(_SC_NPROCESSORS_ONLN));
    return CPU_COUNT(&set);
}

float frameTime(double& oldTime, double now) {
    float deltaTime = float(now - oldTime);
    if (deltaTime > kFrameTimeCap) deltaTime = kFrameTimeCap;
    oldTime = now;
    return deltaTime;
}

void clearToSky() {
    glClearColor(0.35f, 0.7f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void drawFrame(Game& game, float deltaTime) {
    game.handleEvents(deltaTime);
    // A minimised window has no pixels to draw the scene into; the step above still ran.
    if (game.screen.beginScene(game.getWindow())) {
        // One clear to the sky: nothing the game draws tests or writes depth,
        // so clearing the depth buffer too would only cost a pass over it.
        clearToSky();
        game.render(deltaTime);
        game.screen.present();
    }
    // The panel goes over the fitted picture at the framebuffer's own resolution.
    game.renderImgui();
}

void runFrame(Game& game, float deltaTime, const std::function<void()>& pace,
              const std::function<void()>& poll) {
    drawFrame(game, deltaTime);
    glfwSwapBuffers(game.getWindow());
    pace();
    poll();
}

void runLoop(Game& game, FramePacer& pacer, const std::function<void()>& poll) {
    double oldTime = 0.0;
    LevelWatcher level(kLevelFile);
    while (!glfwWindowShouldClose(game.getWindow())) {
        followLevel(game, level);  // a new save of the level shows in this very frame
        runFrame(game, frameTime(oldTime), [&pacer] { pacer.pace(); }, poll);
    }
}

void shutDown(Game& game) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    game.layoutFile.save();  // where the panel library would save it
    ImGui::DestroyContext();
    glfwDestroyWindow(game.getWindow());
    glfwTerminate();
}
