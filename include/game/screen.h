#pragma once
// Fits the game's fixed-size picture (its world view, 1920 x 1080 units) into
// whatever framebuffer the window has: the largest uniform scale that fits,
// centred, with plain dark bars around it, so nothing is ever stretched.
//
// On a framebuffer of exactly the picture's size the scene is drawn straight
// to the default framebuffer and the Screen touches no GL state at all.
// Otherwise beginScene binds an off-screen picture of that size (made on first
// use) and present copies it once into the centred rectangle with "sharp
// bilinear" filtering: at a whole-number scale every picture pixel becomes an
// exact square of screen pixels; at any other scale each picture pixel still
// covers the same area, and only the screen pixels on a seam between two of
// them mix their colours in proportion. After present the default framebuffer
// is bound with a viewport over all of it, and the program in use is the one
// that was in use before. Needs a current GL 3.3 core context.

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include "logic/shader.h"
#include "logic/texture.h"

// The picture's rectangle within a framebuffer, in pixels from the top-left.
struct Letterbox {
    int x, y, width, height;
};

// The largest rectangle of the picture's aspect (within one pixel) that fits a
// framebuffer, centred; empty for an empty framebuffer (a minimised window).
Letterbox fitPicture(int framebufferWidth, int framebufferHeight, int pictureWidth,
                     int pictureHeight);

class Screen {
public:
    // The bars' colour, 8-bit RGB.
    static constexpr unsigned char barColour[3] = {12, 14, 20};

    Screen(int pictureWidth, int pictureHeight);

    // Reads the window's framebuffer size and, unless it is the picture's own
    // size, binds the off-screen picture with a viewport over it.
    void beginScene(GLFWwindow* window);
    // Off screen: paints the bars and the scaled picture into the default
    // framebuffer. At the picture's own size it does nothing.
    void present();
    // Where the picture lies in the framebuffer this frame (all of it when native).
    Letterbox picture() const { return placed; }
    // True while the scene is drawn straight to the default framebuffer.
    bool native() const { return !offscreen; }

private:
    int pictureWidth, pictureHeight;
    int framebufferWidth = 0, framebufferHeight = 0;
    Letterbox placed{0, 0, 0, 0};
    bool offscreen = false;
    GLuint fbo = 0, vao = 0, vbo = 0, ebo = 0;
    Texture* image = nullptr;  // made with the other GL objects, on first use
    Shader scaler;

    // The off-screen picture, its framebuffer, the scaling program and its quad.
    void makeGLObjects();
};
