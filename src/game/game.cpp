#include "game/game.h"

#include <algorithm>
#include <iostream>
#include <string>

#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <imgui.h>

#include "game/frame.h"
#include "game/gamepad.h"
#include "game/levelReload.h"
#include "game/monitorChanges.h"
#include "game/simulation.h"
#include "game/stopSignals.h"
#include "game/windowIcon.h"
#include "logic/resourceManager.h"

namespace {

const float backgroundHorizontalDelay = 5.0f;
const float backgroundVerticalDelay = 20.0f;
const float mainCameraDrop = 250.0f;
const char* const panelTitle = "quarrydelve";
const float panelWidth = 520.0f;  // first-use width of the tuning panel at 1920 x 1080
const ImVec2 panelPlace(60.0f, 60.0f);  // the library's own first place for a window
// Cores from which handing the scene over early pays on llvmpipe, measured at
// 1920 x 1080: with 2 to 4 the split scene costs a frame up to 0.9 ms more, at
// 6 it evens out, from 8 on it saves 0.03 to 0.3 ms (0.4 to 0.5 with F2's preview).
const int handOverCores = 8;

// A start-up failure: one line, flushed before the program stops.
bool startFailed(const char* line) {
    std::cout << line << std::endl;
    // Always false, so a caller can report and fail in one statement.
    return false;
}

// GLFW's description of its latest error, shown under a start-up failure line
// so that the player learns why (no display, for instance).
std::string lastGlfwError;

// Copies the text, because GLFW's own string need not outlive the callback.
void keepGlfwError(int /*code*/, const char* description) { lastGlfwError = description; }

// One slider of the tuning panel, bound to a player field.
struct Slider {
    const char* label;
    float* field;
    float minimum, maximum;
};

}  // namespace

Game::Game(unsigned int SCR_WIDTH, unsigned int SCR_HEIGHT, const char* name)
    : x(0.0f),
      renderer(nullptr),
      player(nullptr),
      world(nullptr),
      enemy(nullptr),
      background(nullptr),
      pos(0.0f),
      window(nullptr),
      scrWidth(float(SCR_WIDTH)),
      scrHeight(float(SCR_HEIGHT)),
      screen(int(SCR_WIDTH), int(SCR_HEIGHT)),
      panelFit(panelTitle),
      layoutFile("imgui.ini"),
      handOverScene(coresAvailable() >= handOverCores) {
    if (openWindow(name) && loadGL()) {
        startPanel();
        keyboard.watch(window);
        // After the panel's backend, whose monitor callback passes nothing on.
        watchMonitorChanges(window);
    }
}

Game::~Game() {}

// Both failure paths leave window null: creation returns null, and loadGL() resets it.
bool Game::ok() const { return window != nullptr; }

bool Game::openWindow(const char* name) {
    glfwSetErrorCallback(keepGlfwError);
    if (!glfwInit()) {
        startFailed("Failed to initialize GLFW");
        return startFailed(lastGlfwError.c_str());
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    window = windowMode.open(name);
    if (window == nullptr) {
        glfwTerminate();
        startFailed("Failed to create GLFW window");
        return startFailed(lastGlfwError.c_str());
    }
    glfwMakeContextCurrent(window);
    glfwSetFramebufferSizeCallback(window, framebuffer_size_callback);
    setWindowIcon(window);
    return true;
}

bool Game::loadGL() {
    if (gladLoadGL(glfwGetProcAddress) != 0) return true;
    glfwDestroyWindow(window);
    window = nullptr;
    glfwTerminate();
    return startFailed("Failed to initialize GLAD");
}

void Game::startPanel() {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::StyleColorsDark();
    LayoutFile::takeOverFromLibrary();
    panelFit.keepInLayoutFile();
    ImGui_ImplGlfw_InitForOpenGL(window, true);
    // The sprite shader's own GLSL version, which every 3.3 core context accepts.
    ImGui_ImplOpenGL3_Init("#version 330 core");
}

void Game::init() {
    Shader shader = ResourceManager::LoadShader("../shaders/shader.vert",
                                                "../shaders/shader.frag", nullptr, "shader");
    glm::mat4 projection = glm::ortho(0.0f, scrWidth, scrHeight, 0.0f, -1.0f, 1.0f);
    ResourceManager::GetShader("shader").Use();
    GLuint program = ResourceManager::GetShader("shader").ID;
    glUniform1i(glGetUniformLocation(program, "image"), 0);
    glUniformMatrix4fv(glGetUniformLocation(program, "projection"), 1, GL_FALSE,
                       glm::value_ptr(projection));
    renderer = new SpriteRenderer(shader);
    player = new Player(glm::vec2(900.0f, 1500.0f), glm::vec2(192.0f, 192.0f));
    enemy = new Enemy(glm::vec2(100.0f, 2100.0f), glm::vec2(96.0f, 96.0f));
    world = new World(kLevelFile, glm::vec2(32.0f, 32.0f));
    background = new Background();
}

void Game::renderImgui() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    fitPanel();
    layoutFile.loadOnce();
    ImGui::NewFrame();
    // Sliders take 65 % of the width, so the longest label needs this much;
    // the height fits the rows.
    panelFit.placeNextWindow(panelPlace, ImVec2(panelWidth, 0.0f));
    ImGui::Begin(panelTitle, nullptr, 0);
    panelFit.remember();
    ImGui::Text("Very nice game info window hmhmhmh tetyeysyessss");
    // Both position sliders show "Height"; the hidden suffix keeps them apart.
    const Slider sliders[] = {
        {"Height", &player->Position.y, 0.0f, 4000.0f},
        {"Height##x", &player->Position.x, 0.0f, 4000.0f},
        {"MaxGrav", &player->maxGravity, 0.0f, 4000.0f},
        {"Grav", &player->gravity, 0.0f, 2000.0f},
        {"Leg boi", &player->jumpStrength, 0.0f, -3000.0f},  // rightwards jumps higher
        {"maxWalki", &player->maxWalkingSpeed, 0.0f, 10000.0f},
        {"maxriunnkmmm", &player->maxRunningSpeed, 0.0f, 10000.0f},
        {"walkaccilatraion oui", &player->hAcceleration, 0.0f, 10000.0f},
        {"walkdeaccilatraion oui", &player->hDeacceleration, 0.0f, 5000.0f},
    };
    for (const Slider& slider : sliders)
        ImGui::SliderFloat(slider.label, slider.field, slider.minimum, slider.maximum, "%.3f",
                           1.0f);
    float framerate = ImGui::GetIO().Framerate;
    ImGui::Text("Application average %.3f ms/frame (%.1f FPS)", 1000.0f / framerate, framerate);
    const ImVec2 besidePanel(
        ImGui::GetWindowPos().x + ImGui::GetWindowWidth() + ImGui::GetStyle().ItemSpacing.x,
        ImGui::GetWindowPos().y);
    ImGui::End();
    if (jumpPreview.isShown()) jumpPreview.showFigures(besidePanel);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    layoutFile.saveIfAsked();
}

void Game::fitPanel() {
    // The panel is built after present, so this is where this frame's scene went.
    const Letterbox picture = screen.picture();
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    // The panel counts in window coordinates, which may differ from pixels.
    const float toWindow = width > 0 ? ImGui::GetIO().DisplaySize.x / float(width) : 1.0f;
    // The tighter axis decides. A 1280 x 720 picture of a 1920 x 1080 scene gives 2/3, making the
    // 520-wide panel about 347.
    const float scale = std::min(picture.width / scrWidth, picture.height / scrHeight);
    panelFit.fit(ImVec2(picture.x * toWindow, picture.y * toWindow), scale * toWindow);
}

void Game::handleEvents(float dt) {
    windowMode.keepOnAMonitor(window);
    if (keyboard.takeSwitchRequest()) windowMode.toggle(window);
    if (keyboard.takePreviewToggle()) jumpPreview.toggle();
    const KeyState keys = withPads(keyboard.read(window), connectedPads());
    if (keys.escape || stopSignal() != 0) glfwSetWindowShouldClose(window, 1);
    simulateFrame(keys, dt, player, enemy, *world);
}

void Game::render(float dt) {
    const glm::vec2 sky = backdropCameraOffset(player->Position, player->Size, scrWidth, scrHeight);
    const glm::vec2 camera = mainCameraOffset(player->Position, player->Size, scrWidth, scrHeight);
    screen.beginSky();
    setView(sky);
    background->drawBackground(*renderer, dt, SkyView{sky, {scrWidth, scrHeight}, world, camera});
    screen.endSky();
    setView(camera);
    player->drawPlayer(*renderer);
    // Terrain vertices are already in world units.
    ResourceManager::GetShader("shader").SetMatrix4("model", glm::mat4(1.0f), false);
    world->drawWorld(*renderer, camera, camera + glm::vec2(scrWidth, scrHeight));
    if (handOverScene) glFlush();
    if (jumpPreview.isShown()) {
        jumpPreview.follow(*player, *enemy, *world, dt);
        jumpPreview.draw();  // over the terrain, so a path into rock still shows
    }
}

GLFWwindow* Game::getWindow() { return window; }

// Writes to the program in use without binding it, so the sprite shader must be current when this
// is called.
void Game::setView(glm::vec2 offset) {
    glm::mat4 view = cameraView(offset);
    GLuint program = ResourceManager::GetShader("shader").ID;
    glUniformMatrix4fv(glGetUniformLocation(program, "view"), 1, GL_FALSE, glm::value_ptr(view));
}

void framebuffer_size_callback(GLFWwindow* /*window*/, int width, int height) {
    glViewport(0, 0, width, height);
}

// With the player at (900, 1500), size 192 x 192 and a 1920 x 1080 view, the centre is (36, 1056)
// from the view's, giving (7.2, 52.8).
glm::vec2 backdropCameraOffset(glm::vec2 position, glm::vec2 size, float width, float height) {
    return glm::vec2((size.x / 2 + position.x - width / 2) / backgroundHorizontalDelay,
                     (size.y / 2 + position.y - height / 2) / backgroundVerticalDelay);
}

// The same player gives (36, 806): 1056 less the 250 drop.
glm::vec2 mainCameraOffset(glm::vec2 position, glm::vec2 size, float width, float height) {
    return glm::vec2(size.x / 2 + position.x - width / 2,
                     (size.y / 2 + position.y - height / 2) - mainCameraDrop);
}

// Looking straight down the z axis makes this a plain shift by -offset. It also moves z = 0 to -1,
// exactly the far plane of init()'s projection and still inside the clip range.
glm::mat4 cameraView(glm::vec2 offset) {
    return glm::lookAt(glm::vec3(offset, 1.0f), glm::vec3(offset, 0.0f),
                       glm::vec3(0.0f, 1.0f, 0.0f));
}
