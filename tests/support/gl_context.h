#pragma once
// A real OpenGL 3.3 core context for the tests (a hidden GLFW window, made
// once per test program), an offscreen colour target whose pixels are read
// back, and the sprite shader set up as the game sets it up.

#include <array>
#include <cstdint>
#include <vector>

#include <glad/gl.h>
#include <GLFW/glfw3.h>
#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "logic/shader.h"
#include "logic/texture.h"

using Rgba = std::array<std::uint8_t, 4>;

// Creates the shared hidden window and loads GL on first use; fails the
// calling test when no 3.3 core context can be had.
GLFWwindow* glContext();

// Base fixture of every test that touches GL.
class GLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { glContext(); }
};

// An RGBA8 framebuffer of its own, bound with a matching viewport while it
// lives; pixel (x, y) counts from the top-left, as the game's screen does.
class OffscreenTarget {
public:
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    void clear(Rgba colour);
    Rgba pixel(int x, int y) const;

private:
    int width, height;
    GLuint fbo = 0, colour = 0;
};

// Loads "../shaders/shader.vert" and "../shaders/shader.frag" as "shader",
// puts it in use with "image" on unit 0, a top-left-origin orthographic
// projection of width x height and the given view.
Shader useSpriteShader(int width, int height, const glm::mat4& view = glm::mat4(1.0f));

// The bound framebuffer's width x height pixels as RGBA bytes, bottom row
// first as GL reads them, once every draw has finished.
std::vector<unsigned char> readFramebuffer(int width, int height);

// How many pixels differ between two read-backs of one size.
long differingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b);

// Uploads a width x height texture of RGBA pixels given row by row from the top.
Texture makeTexture(int width, int height, const Rgba* pixels);

inline bool operator==(const Rgba& a, const Rgba& b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}
void PrintTo(const Rgba& c, std::ostream* os);
