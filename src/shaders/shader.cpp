/*
 * Compiles and links GL programs from source text and sets their uniforms by name. Compile stores
 * the program in ID, which Use and the setters rely on. Build errors are printed to standard
 * output and do not stop the caller.
 */
#include "logic/shader.h"

#include <iostream>

#include <glm/gtc/type_ptr.hpp>

namespace {

// Creates, sources and compiles one stage; the caller checks the result.
GLuint compileStage(GLenum kind, const GLchar* source) {
    GLuint stage = glCreateShader(kind);
    glShaderSource(stage, 1, &source, nullptr);
    glCompileShader(stage);
    return stage;
}

}  // namespace

// Returns the object so that a setter can be chained onto it.
Shader& Shader::Use() {
    glUseProgram(ID);
    return *this;
}

// The geometry stage is optional and left out when its source is null. ID is assigned before
// linking, so it can be nonzero even if the link failed; code that tests ID for 0 learns only
// whether a program was created.
void Shader::Compile(const GLchar* vertexSource, const GLchar* fragmentSource,
                     const GLchar* geometrySource) {
    GLuint sVertex = compileStage(GL_VERTEX_SHADER, vertexSource);
    checkCompileErrors(sVertex, "VERTEX");
    GLuint sFragment = compileStage(GL_FRAGMENT_SHADER, fragmentSource);
    checkCompileErrors(sFragment, "FRAGMENT");
    GLuint gShader = 0;
    if (geometrySource != nullptr) {
        gShader = compileStage(GL_GEOMETRY_SHADER, geometrySource);
        checkCompileErrors(gShader, "GEOMETRY");
    }
    ID = glCreateProgram();
    glAttachShader(ID, sVertex);
    glAttachShader(ID, sFragment);
    if (geometrySource != nullptr) glAttachShader(ID, gShader);
    glLinkProgram(ID);
    checkCompileErrors(ID, "PROGRAM");
    // The linked program keeps what it needs from the stages.
    glDeleteShader(sVertex);
    glDeleteShader(sFragment);
    if (geometrySource != nullptr) glDeleteShader(gShader);
}

// As in the other setters, glUniform writes to the program in use, so passing false for useShader
// requires this one to be current already. A name the program does not have gives location -1,
// which GL silently ignores.
void Shader::SetFloat(const GLchar* name, GLfloat value, GLboolean useShader) {
    if (useShader) Use();
    glUniform1f(glGetUniformLocation(ID, name), value);
}

void Shader::SetInteger(const GLchar* name, GLint value, GLboolean useShader) {
    if (useShader) Use();
    glUniform1i(glGetUniformLocation(ID, name), value);
}

void Shader::SetVector2f(const GLchar* name, GLfloat x, GLfloat y, GLboolean useShader) {
    if (useShader) Use();
    glUniform2f(glGetUniformLocation(ID, name), x, y);
}

void Shader::SetVector2f(const GLchar* name, const glm::vec2& value, GLboolean useShader) {
    SetVector2f(name, value.x, value.y, useShader);
}

void Shader::SetVector3f(const GLchar* name, GLfloat x, GLfloat y, GLfloat z,
                         GLboolean useShader) {
    if (useShader) Use();
    glUniform3f(glGetUniformLocation(ID, name), x, y, z);
}

void Shader::SetVector3f(const GLchar* name, const glm::vec3& value, GLboolean useShader) {
    SetVector3f(name, value.x, value.y, value.z, useShader);
}

void Shader::SetVector4f(const GLchar* name, GLfloat x, GLfloat y, GLfloat z, GLfloat w,
                         GLboolean useShader) {
    if (useShader) Use();
    glUniform4f(glGetUniformLocation(ID, name), x, y, z, w);
}

void Shader::SetVector4f(const GLchar* name, const glm::vec4& value, GLboolean useShader) {
    SetVector4f(name, value.x, value.y, value.z, value.w, useShader);
}

void Shader::SetMatrix4(const GLchar* name, const glm::mat4& matrix, GLboolean useShader) {
    if (useShader) Use();
    // GL_FALSE means no transposing: glm stores matrices by column, as GL expects.
    glUniformMatrix4fv(glGetUniformLocation(ID, name), 1, GL_FALSE, glm::value_ptr(matrix));
}

// The type is more than a label: "PROGRAM" selects the link status and program log, and other text
// selects those of a shader stage. The wrong one would query the object with calls meant for
// another kind.
void Shader::checkCompileErrors(GLuint object, std::string type) {
    GLint success = 0;
    // Zeroed so that it prints as empty text if GL writes no log; a log longer than the buffer is
    // cut short.
    GLchar infoLog[1024] = {};
    const char* prefix;
    if (type != "PROGRAM") {
        glGetShaderiv(object, GL_COMPILE_STATUS, &success);
        if (success) return;
        glGetShaderInfoLog(object, 1024, nullptr, infoLog);
        prefix = "| ERROR::SHADER: Compile-time error: Type: ";
    } else {
        glGetProgramiv(object, GL_LINK_STATUS, &success);
        if (success) return;
        glGetProgramInfoLog(object, 1024, nullptr, infoLog);
        prefix = "| ERROR::Shader: Link-time error: Type: ";
    }
    std::cout << prefix << type << "\n"
              << infoLog << "\n -- --------------------------------------------------- -- "
              << std::endl;
}
