#pragma once
// Owns the window, its GL 3.3 core context, the panel library and the scene.
// The constructor opens a full-screen window on the primary monitor and starts
// the panel; ok() tells whether all of that succeeded (a failure has already
// printed its line). init() then builds the scene once, and each frame runs
// handleEvents, render and renderImgui in that order.

#include <vector>

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include "background.h"
#include "enemy.h"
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

    Game(unsigned int SCR_WIDTH, unsigned int SCR_HEIGHT, const char* name);
    ~Game();

    // False when GLFW, the window and context or the GL loader failed to start.
    bool ok() const;

    void init();
    void renderImgui();
    void handleEvents(float dt);
    void render(float dt);
    GLFWwindow* getWindow();
};

// Keeps the viewport matching the framebuffer; the projection stays as set.
void framebuffer_size_callback(GLFWwindow* window, int width, int height);
