/*
 * Draws a fixed-size picture as large as fits, centred in the framebuffer between bars. beginScene
 * measures, sets the viewport and picks the shader: the sprite shader at whole-number scales, the
 * picture shader at others. At whole scales above 1, beginSky and endSky swap the picture shader
 * in for part of the frame. The swaps change shared state (the "shader" entry,
 * AreaTextures::mixing, QuadBuffers::texture), which present puts back before it clears the bars.
 */
#include "game/screen.h"

#include <algorithm>

#include <glm/gtc/type_ptr.hpp>

#include "logic/areaTextures.h"
#include "logic/quad.h"
#include "logic/resourceManager.h"

// A 640 by 360 picture in 1000 by 1000 fills the width; its height of 562.5 rounds to 563, placed
// 218 rows down.
Letterbox fitPicture(int framebufferWidth, int framebufferHeight, int pictureWidth,
                     int pictureHeight) {
    if (framebufferWidth <= 0 || framebufferHeight <= 0) return {0, 0, 0, 0};
    const long long w = framebufferWidth, h = framebufferHeight;
    int width = framebufferWidth, height = framebufferHeight;
    // Rounded to the nearest pixel along the side that does not fill.
    if (w * pictureHeight <= h * pictureWidth)
        height = int((2 * w * pictureHeight + pictureWidth) / (2LL * pictureWidth));
    else
        width = int((2 * h * pictureWidth + pictureHeight) / (2LL * pictureHeight));
    // In a very thin framebuffer a side can round to 0; one pixel at least keeps a zero width
    // meaning no framebuffer.
    width = std::clamp(width, 1, framebufferWidth);
    height = std::clamp(height, 1, framebufferHeight);
    return {(framebufferWidth - width) / 2, (framebufferHeight - height) / 2, width, height};
}

Screen::Screen(int pictureWidth, int pictureHeight)
    : pictureWidth(pictureWidth), pictureHeight(pictureHeight) {}

bool Screen::beginScene(GLFWwindow* window) {
    glfwGetFramebufferSize(window, &framebufferWidth, &framebufferHeight);
    placed = fitPicture(framebufferWidth, framebufferHeight, pictureWidth, pictureHeight);
    fitted = framebufferWidth != pictureWidth || framebufferHeight != pictureHeight;
    snapped = swapped = false;
    if (placed.width == 0) {
        fitted = false;  // nothing to put back
        return false;
    }
    // Every frame sets its own: the framebuffer callback runs only at the next
    // poll, after a frame drawn at a size just switched to. GL counts rows from the bottom.
    glViewport(placed.x, framebufferHeight - placed.y - placed.height, placed.width,
               placed.height);
    if (!fitted) return true;
    sprite = ResourceManager::Shaders["shader"];
    const int scale = placed.width / pictureWidth;
    // Width 1000 for a 640 picture gives scale 1, and 640 is not 1000, so not whole. Shrinking
    // gives scale 0, which never matches.
    const bool whole = placed.width == scale * pictureWidth && placed.height == scale * pictureHeight;
    if (whole && scale > 1) {
        snapped = true;
        sprite.Use().SetVector2f("snapTo", float(pictureWidth), float(pictureHeight));
    } else if (!whole) {
        swapInPictureShader(false);
    }
    return true;
}

void Screen::beginSky() {
    // At other scales beginScene has already swapped the picture shader in.
    if (snapped) swapInPictureShader(true);
}

void Screen::endSky() {
    if (snapped) putBackSpriteShader();
}

void Screen::swapInPictureShader(bool wholeScale) {
    Shader& picture = scaler.program(!wholeScale);
    // The scene's projection, set once on the sprite shader, carries over.
    glm::mat4 projection(1.0f);
    glGetUniformfv(sprite.ID, glGetUniformLocation(sprite.ID, "projection"),
                   glm::value_ptr(projection));
    picture.Use();
    picture.SetMatrix4("projection", projection);
    picture.SetInteger("image", 0);
    const glm::vec2 scale(float(placed.width) / float(pictureWidth),
                          float(placed.height) / float(pictureHeight));
    // gl_FragCoord counts rows from the bottom, so this is the picture's lower-left corner.
    const glm::vec2 origin(float(placed.x), float(framebufferHeight - placed.y - placed.height));
    scaler.place(origin, scale, glm::vec2(pictureWidth, pictureHeight));
    if (!wholeScale) AreaTextures::mixing = &copies;
    QuadBuffers::texture = scaler.cornerTexture();
    ResourceManager::Shaders["shader"] = picture;
    swapped = true;
}

void Screen::putBackSpriteShader() {
    // Lets present call this even when endSky has already put the shader back.
    if (!swapped) return;
    ResourceManager::Shaders["shader"] = sprite;
    // Uniforms set next (the camera's view) go to the program in use.
    sprite.Use();
    AreaTextures::mixing = nullptr;
    QuadBuffers::texture = 0;
    swapped = false;
}

void Screen::present() {
    if (!fitted) return;
    putBackSpriteShader();
    // A uniform stays in its program between frames, so a later frame at another scale would still
    // snap.
    if (snapped) sprite.Use().SetVector2f("snapTo", 0.0f, 0.0f);
    snapped = false;
    clearBars();
    glViewport(0, 0, framebufferWidth, framebufferHeight);
}

void Screen::clearBars() {
    glClearColor(barColour[0] / 255.0f, barColour[1] / 255.0f, barColour[2] / 255.0f, 1.0f);
    const int bottom = framebufferHeight - placed.y - placed.height;
    const int right = placed.x + placed.width, top = bottom + placed.height;
    // Left and right of the picture, full height; below and above it.
    const int bars[4][4] = {{0, 0, placed.x, framebufferHeight},
                            {right, 0, framebufferWidth - right, framebufferHeight},
                            {placed.x, 0, placed.width, bottom},
                            {placed.x, top, placed.width, framebufferHeight - top}};
    for (const auto& bar : bars) {
        if (bar[2] <= 0 || bar[3] <= 0) continue;
        // glClear ignores the viewport; only the scissor keeps it off the picture.
        glEnable(GL_SCISSOR_TEST);
        glScissor(bar[0], bar[1], bar[2], bar[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
}
