/*
 * Draws one sprite per call from a unit quad, which the model matrix scales and moves into place.
 */
#include "logic/spriteRenderer.h"

#include "logic/quad.h"
#include "logic/resourceManager.h"

SpriteRenderer::SpriteRenderer(Shader& shader) : shader(shader) { initRenderData(); }

SpriteRenderer::~SpriteRenderer() { glDeleteVertexArrays(1, &quadVAO); }

void SpriteRenderer::DrawSprite(Texture& texture, glm::vec2 position, glm::vec4 UV,
                                glm::vec2 size, GLfloat /*rotate*/) {
    GLfloat vertices[16];
    quadVertices(vertices, glm::vec2(0.0f), glm::vec2(1.0f), UV);
    // Looked up at each draw because Screen may have put the picture shader in this entry.
    ResourceManager::GetShader("shader").Use();
    ResourceManager::GetShader("shader").SetMatrix4("model", quadModel(position, size), false);
    // Re-specified every call: each sprite brings its own UV rectangle.
    glBindBuffer(GL_ARRAY_BUFFER, VBO);
    glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
    drawQuad(texture, quadVAO, EBO);
}

void SpriteRenderer::initRenderData() {
    // By quadVertices' order these are top-left, top-right, bottom-left, then bottom-left,
    // top-right, bottom-right.
    const GLuint indices[6] = {2, 1, 0, 0, 1, 3};
    createQuad(quadVAO, VBO, EBO, indices, nullptr);
}
