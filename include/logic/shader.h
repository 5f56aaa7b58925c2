#pragma once
// Handle of one linked GL program with by-name uniform setters.
// A plain value: copies name the same program and nothing deletes it on
// destruction. A never-compiled Shader has ID 0, which selects no program.
// Every operation needs a current GL 3.3 core context.

#include <string>

#include <glad/gl.h>
#include <glm/glm.hpp>

class Shader {
public:
    GLuint ID = 0;

    Shader() = default;

    // Makes this program current; returns *this so a look-up can be chained.
    Shader& Use();

    // Compiles and links the stages; geometrySource may be null (no geometry
    // stage). Failures are reported on standard output and never stop the
    // build: ID names the program whatever the checks found.
    void Compile(const GLchar* vertexSource, const GLchar* fragmentSource,
                 const GLchar* geometrySource = nullptr);

    // Each setter selects this program first only when useShader is set;
    // otherwise the value goes to whichever program is current, at the
    // location looked up in this one.
    void SetFloat(const GLchar* name, GLfloat value, GLboolean useShader = false);
    void SetInteger(const GLchar* name, GLint value, GLboolean useShader = false);
    void SetVector2f(const GLchar* name, GLfloat x, GLfloat y, GLboolean useShader = false);
    void SetVector2f(const GLchar* name, const glm::vec2& value, GLboolean useShader = false);
    void SetVector3f(const GLchar* name, GLfloat x, GLfloat y, GLfloat z,
                     GLboolean useShader = false);
    void SetVector3f(const GLchar* name, const glm::vec3& value, GLboolean useShader = false);
    void SetVector4f(const GLchar* name, GLfloat x, GLfloat y, GLfloat z, GLfloat w,
                     GLboolean useShader = false);
    void SetVector4f(const GLchar* name, const glm::vec4& value, GLboolean useShader = false);
    void SetMatrix4(const GLchar* name, const glm::mat4& matrix, GLboolean useShader = false);

private:
    // Prints the compile-time report for a stage or the link-time report for
    // "PROGRAM" when the check failed.
    void checkCompileErrors(GLuint object, std::string type);
};
