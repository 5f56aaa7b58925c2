#pragma once
// Draws one textured rectangle per call with the shader registered as
// "shader": a unit quad placed by the "model" matrix, showing a UV rectangle
// (left, bottom, right, top) of a texture. Left > right mirrors the picture.
// The caller has set "projection", "view" and "image" (unit 0, the active
// unit). Nothing is unbound afterwards and "model" keeps the sprite's matrix.

#include <glad/gl.h>
#include <glm/glm.hpp>

#include "logic/shader.h"
#include "logic/texture.h"

class SpriteRenderer {
public:
    explicit SpriteRenderer(Shader& shader);
    ~SpriteRenderer();

    // rotate is accepted for the callers' sake and has no effect.
    void DrawSprite(Texture& texture, glm::vec2 position, glm::vec4 UV, glm::vec2 size,
                    GLfloat rotate);

private:
    Shader shader;
    GLuint quadVAO;
    GLuint VBO;
    GLuint EBO;

    void initRenderData();
};
