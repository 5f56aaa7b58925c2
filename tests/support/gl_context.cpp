/*
 * Gives tests a hidden OpenGL window, an offscreen target to draw into, and helpers that set up
 * the sprite shader, upload textures and read pixels back. glContext has to run before the helpers
 * that call GL. Clears and reads act on whichever framebuffer is bound at that moment, normally
 * the OffscreenTarget made last; destroying a target binds framebuffer 0 again.
 */
#include "support/gl_context.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "logic/resourceManager.h"
#include "logic/texture.h"

GLFWwindow* glContext() {
    // The lambda runs on the first call alone; later calls return the same window.
    static GLFWwindow* window = [] {
        if (!glfwInit()) return static_cast<GLFWwindow*>(nullptr);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        GLFWwindow* created = glfwCreateWindow(64, 64, "tests", nullptr, nullptr);
        if (created == nullptr) return created;
        glfwMakeContextCurrent(created);
        // Functions are looked up through the current context, so this has to follow
        // glfwMakeContextCurrent.
        if (gladLoadGL(glfwGetProcAddress) == 0) return static_cast<GLFWwindow*>(nullptr);
        return created;
    }();
    if (window == nullptr) {
        ADD_FAILURE() << "no OpenGL 3.3 core context (is DISPLAY set?)";
        std::exit(1);  // GL calls would crash; exit still removes the scratch folder
    }
    return window;
}

OffscreenTarget::OffscreenTarget(int width, int height) : width(width), height(height) {
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    // The null pointer reserves storage with undefined contents, so clear the target before
    // reading pixels that no draw has covered.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glViewport(0, 0, width, height);
}

OffscreenTarget::~OffscreenTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &colour);
}

void OffscreenTarget::clear(Rgba c) {
    glClearColor(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// In a target 400 high, y = 0 reads GL row 399 and y = 399 reads GL row 0.
Rgba OffscreenTarget::pixel(int x, int y) const {
    Rgba out{};
    glFinish();
    // GL counts rows from the bottom; the game's screen counts them from the top.
    glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

std::vector<unsigned char> readFramebuffer(int width, int height) {
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
    glFinish();
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

long differingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    long differ = 0;
    // Steps by whole pixels, so one counts once however many of its channels differ; b must be at
    // least as long as a.
    for (std::size_t i = 0; i < a.size(); i += 4) differ += !std::equal(&a[i], &a[i] + 4, &b[i]);
    return differ;
}

Shader useSpriteShader(int width, int height, const glm::mat4& view) {
    Shader shader = ResourceManager::LoadShader("../shaders/shader.vert",
                                                "../shaders/shader.frag", nullptr, "shader");
    // The glUniform calls below write to the program in use, so this comes first.
    shader.Use();
    // Giving height as the bottom and 0 as the top makes y grow downwards: with height 400, y = 0
    // lands at +1 in clip space and y = 400 at -1.
    glm::mat4 projection = glm::ortho(0.0f, float(width), float(height), 0.0f, -1.0f, 1.0f);
    glUniform1i(glGetUniformLocation(shader.ID, "image"), 0);
    glUniformMatrix4fv(glGetUniformLocation(shader.ID, "projection"), 1, GL_FALSE,
                       glm::value_ptr(projection));
    glUniformMatrix4fv(glGetUniformLocation(shader.ID, "view"), 1, GL_FALSE,
                       glm::value_ptr(view));
    return shader;
}

Texture makeTexture(int width, int height, const Rgba* pixels) {
    // generate takes a pointer to non-const bytes, hence the copy, which is needed only until
    // glTexImage2D returns.
    std::vector<unsigned char> bytes(reinterpret_cast<const unsigned char*>(pixels),
                                     reinterpret_cast<const unsigned char*>(pixels) +
                                         4 * width * height);
    Texture texture;
    texture.generate(width, height, bytes.data());
    return texture;
}

void PrintTo(const Rgba& c, std::ostream* os) {
    *os << "rgba(" << int(c[0]) << ", " << int(c[1]) << ", " << int(c[2]) << ", " << int(c[3])
        << ")";
}
