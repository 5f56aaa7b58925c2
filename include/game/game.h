#pragma once
// Owns the window, its GL 3.3 core context, the panel library and the scene.
// The constructor opens a full-screen window on the primary monitor at the
// monitor's own video mode (the world view stays scrWidth x scrHeight units,
// fitted to the window by screen) and starts the panel; ok() tells whether all of that succeeded (a failure has already
// printed its line, GLFW's own error description under it when GLFW itself
// would not start, and left no window and GLFW shut down). init() then builds
// the scene once, and each frame runs handleEvents, render and renderImgui in
// that order, with the sprite shader in use.

#include <vector>

#include <glad/gl.h>
#include <GLFW/glfw3.h>
#include <glm/glm.hpp>

#include "background.h"
#include "enemy.h"
#include "game/jumpPreview.h"
#include "game/keyboard.h"
#include "game/layoutFile.h"
#include "game/panelFit.h"
#include "game/screen.h"
#include "game/windowMode.h"
#include "logic/spriteRenderer.h"
#include "object.h"
#include "player.h"
#include "world.h"

class Game {
public:
    float x;
    std::vector<Object*> objects;
    SpriteRenderer* renderer;
    Player* player;
    World* world;
    Enemy* enemy;
    Background* background;
    float pos;
    GLFWwindow* window;
    float scrWidth;
    float scrHeight;
    // The picture of scrWidth x scrHeight units, fitted to the framebuffer.
    Screen screen;
    WindowMode windowMode;
    Keyboard keyboard;
    PanelFit panelFit;
    // "imgui.ini" in the working folder, which the launcher keeps per player.
    LayoutFile layoutFile;
    // F2's jump path in the level and its figures beside the panel.
    JumpPreview jumpPreview;
    // Whether render hands the scene drawn so far to the renderer (a flush)
    // before the preview's and the panel's work, so that a software renderer
    // with cores to spare draws it meanwhile; set at construction when the
    // process may run on 8 cores or more (game.cpp has the figures). A flush
    // changes no pixel.
    bool handOverScene;

    Game(unsigned int SCR_WIDTH, unsigned int SCR_HEIGHT, const char* name);
    ~Game();

    // False when GLFW, the window and context or the GL loader failed to start.
    bool ok() const;

    // Loads the sprite shader, sets its sampler and projection once, and
    // creates the renderer, player, enemy, world and backdrop in that order.
    void init();
    // The tuning panel: sliders bound straight to the player's fields and the
    // averaged frame time.
    void renderImgui();
    // The window kept on a monitor that is there, a window switch asked for
    // by F11 or Alt+Enter, the preview by F2, the keys and every pad, read
    // once (Escape or a stop signal closes the window), and dt seconds of
    // simulation in steps of at most 1/120 s (simulateFrame).
    void handleEvents(float dt);
    // The clouds under the slow parallax camera (they drift by dt), then the
    // player and the terrain on screen under the camera that follows the player
    // (then handed over when handOverScene), and over them the jump preview
    // while it is shown.
    void render(float dt);
    GLFWwindow* getWindow();

private:
    // Start-up stages; each prints its failure line and returns false, leaving
    // no window and GLFW terminated.
    bool openWindow(const char* name);
    bool loadGL();
    void startPanel();
    // The panel's scale and place from the picture's, in window coordinates.
    void fitPanel();
    // Writes the view of a camera whose offset lies at the screen's top-left.
    void setView(glm::vec2 offset);
};

// Keeps the viewport matching the framebuffer; the projection stays as set.
void framebuffer_size_callback(GLFWwindow* window, int width, int height);

// Camera offsets: the world point drawn at the screen's top-left, from the
// player's rectangle (position, size) and the screen size. The clouds' camera
// follows the player's centre a fifth as far across and a twentieth as far down.
glm::vec2 backdropCameraOffset(glm::vec2 position, glm::vec2 size, float width, float height);
// The main camera keeps the player's centre 250 pixels below mid-screen.
glm::vec2 mainCameraOffset(glm::vec2 position, glm::vec2 size, float width, float height);
// A view that draws world point offset at the screen's top-left (a pure translation).
glm::mat4 cameraView(glm::vec2 offset);
