// The Game's start-up and shutdown against the real libraries: the loader
// failure line, the framebuffer callback it registers, and the order in which
// the panel, the window and GLFW are released. Two GLFW entry points are
// wrapped here (the game's own calls reach these first): the GL lookup, to make
// the loader fail, and glfwDestroyWindow, to see what is already released when
// the window goes.

#include <dlfcn.h>

#include <string>
#include <utility>

#include <backends/imgui_impl_opengl3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include "game/frame.h"
#include "game/game.h"

namespace {

template <class Function>
Function realGlfw(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// An X server resets when its last client leaves and refuses connections
// meanwhile; a connection of the program's own, held throughout, keeps the
// display up between the games these tests start and stop. (libX11 is loaded
// with GLFW.)
void* holdDisplay() {
    auto open = reinterpret_cast<void* (*)(const char*)>(dlsym(RTLD_DEFAULT, "XOpenDisplay"));
    return open != nullptr ? open(nullptr) : nullptr;
}
void* const heldDisplay = holdDisplay();

bool failGLLookups = false;

// What had been released when glfwDestroyWindow was called.
struct DestroySeen {
    int calls = 0;
    bool glfwRunning = false;       // GLFW up, the window's context current
    bool panelGone = false;         // the panel's context destroyed
    bool callbacksRestored = false; // the GLFW backend gave back the window's callbacks
    bool fontTextureDeleted = false;// the OpenGL 3 backend released its GL objects
};
DestroySeen seen;
bool watchingShutdown = false;
GLuint panelFontTexture = 0;

}  // namespace

extern "C" GLFWglproc glfwGetProcAddress(const char* name) {
    static auto real = realGlfw<GLFWglproc (*)(const char*)>("glfwGetProcAddress");
    return failGLLookups ? nullptr : real(name);
}

extern "C" void glfwDestroyWindow(GLFWwindow* window) {
    static auto real = realGlfw<void (*)(GLFWwindow*)>("glfwDestroyWindow");
    if (!watchingShutdown) return real(window);
    ++seen.calls;
    seen.glfwRunning = glfwGetCurrentContext() == window;
    seen.panelGone = ImGui::GetCurrentContext() == nullptr;
    seen.callbacksRestored = seen.glfwRunning && glfwSetKeyCallback(window, nullptr) == nullptr;
    seen.fontTextureDeleted = seen.glfwRunning && glIsTexture(panelFontTexture) == GL_FALSE;
    real(window);
}

namespace {

// True when GLFW has been terminated (any call then reports it).
bool glfwTerminated() {
    glfwGetError(nullptr);
    glfwGetCurrentContext();
    return glfwGetError(nullptr) == GLFW_NOT_INITIALIZED;
}

TEST(StartUpTest, LoaderFailurePrintsItsLineAndLeavesNoWindow) {
    failGLLookups = true;
    testing::internal::CaptureStdout();
    Game game(1920, 1080, "Game");
    const std::string out = testing::internal::GetCapturedStdout();
    failGLLookups = false;
    EXPECT_EQ(out, "Failed to initialize GLAD\n");
    EXPECT_FALSE(game.ok());
    EXPECT_EQ(game.getWindow(), nullptr);
    EXPECT_TRUE(glfwTerminated());
}

// A started game, shut down at the end unless the test did it.
class RunningGameTest : public ::testing::Test {
protected:
    Game game{1920, 1080, "Game"};
    bool shut = false;

    void SetUp() override { ASSERT_TRUE(game.ok()); }
    void TearDown() override {
        if (!shut && game.ok()) shutDown(game);
    }
};

TEST_F(RunningGameTest, RegisteredFramebufferCallbackSetsTheViewport) {
    GLFWframebuffersizefun registered =
        glfwSetFramebufferSizeCallback(game.getWindow(), nullptr);
    ASSERT_EQ(registered, &framebuffer_size_callback);
    for (std::pair<int, int> size : {std::pair{640, 360}, {1, 1}, {1920, 1080}, {1366, 768}}) {
        registered(game.getWindow(), size.first, size.second);
        GLint viewport[4] = {-1, -1, -1, -1};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 0);
        EXPECT_EQ(viewport[1], 0);
        EXPECT_EQ(viewport[2], size.first);
        EXPECT_EQ(viewport[3], size.second);
    }
}

TEST_F(RunningGameTest, ShutdownReleasesPanelThenWindowThenGLFW) {
    ImGui_ImplOpenGL3_NewFrame();  // the backend makes its GL objects on its first frame
    panelFontTexture = GLuint(reinterpret_cast<intptr_t>(ImGui::GetIO().Fonts->TexID));
    ASSERT_EQ(glIsTexture(panelFontTexture), GL_TRUE);
    seen = DestroySeen();
    watchingShutdown = true;
    shutDown(game);
    shut = true;
    watchingShutdown = false;
    EXPECT_EQ(seen.calls, 1) << "the window is destroyed once, before GLFW ends";
    EXPECT_TRUE(seen.glfwRunning);
    EXPECT_TRUE(seen.panelGone);
    EXPECT_TRUE(seen.callbacksRestored);
    EXPECT_TRUE(seen.fontTextureDeleted);
    EXPECT_TRUE(glfwTerminated());
}

}  // namespace
