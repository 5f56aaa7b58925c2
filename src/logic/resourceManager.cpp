/*
 * Loads shaders and textures from files and keeps them in static maps by name. The load and get
 * functions return copies that carry the same GL ids as the stored entries. The "shader" entry can
 * be exchanged while a scene is drawn, so a copy taken earlier may name a different program.
 */
#include "logic/resourceManager.h"

#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>

#include <stb_image.h>

std::map<std::string, Shader> ResourceManager::Shaders;
std::map<std::string, Texture> ResourceManager::Textures;

namespace {

// Whole contents of a file; a file that cannot be opened reads as empty text.
std::string readFile(const GLchar* path) {
    std::ifstream file(path);
    std::stringstream stream;
    stream << file.rdbuf();
    file.close();
    return stream.str();
}

}  // namespace

Shader ResourceManager::LoadShader(const GLchar* vShaderFile, const GLchar* fShaderFile,
                                   const GLchar* gShaderFile, std::string name) {
    Shader shader = loadShaderFromFile(vShaderFile, fShaderFile, gShaderFile);
    Shaders[name] = shader;
    return Shaders[name];
}

// An unknown name does not fail: the map adds a default-constructed Shader under it and returns
// that.
Shader ResourceManager::GetShader(std::string name) { return Shaders[name]; }

Texture ResourceManager::LoadTexture(const GLchar* file, std::string name) {
    Texture texture = loadTextureFromFile(file);
    Textures[name] = texture;
    return Textures[name];
}

Texture ResourceManager::GetTexture(std::string name) { return Textures[name]; }

// Deleting GL objects needs a current context, so this belongs before the window's context is
// destroyed.
void ResourceManager::Clear() {
    for (auto& entry : Shaders) glDeleteProgram(entry.second.ID);
    for (auto& entry : Textures) glDeleteTextures(1, &entry.second.ID);
}

Shader ResourceManager::loadShaderFromFile(const GLchar* vShaderFile, const GLchar* fShaderFile,
                                           const GLchar* gShaderFile) {
    std::string vertexCode;
    std::string fragmentCode;
    std::string geometryCode;
    try {
        vertexCode = readFile(vShaderFile);
        fragmentCode = readFile(fShaderFile);
        if (gShaderFile != nullptr) geometryCode = readFile(gShaderFile);
    } catch (const std::exception&) {
        std::cout << "ERROR::SHADER: Failed to read shader files" << std::endl;
    }
    Shader shader;
    // A null geometry source means no such stage, whereas empty text would still be compiled as
    // one. A file that could not be opened arrives here as empty text, so the trouble surfaces in
    // the compile and link checks.
    shader.Compile(vertexCode.c_str(), fragmentCode.c_str(),
                   gShaderFile != nullptr ? geometryCode.c_str() : nullptr);
    return shader;
}

Texture ResourceManager::loadTextureFromFile(const GLchar* file) {
    Texture texture;
    int width = 0;
    int height = 0;
    int nrChannels = 0;
    // The final 4 makes the decoder deliver RGBA whatever the file holds, so each pixel takes four
    // bytes.
    unsigned char* image = stbi_load(file, &width, &height, &nrChannels, 4);
    // The decoder leaves the size unset when it fails: record an empty texture.
    if (image == nullptr) width = height = 0;
    // The upload comes before the pixels are released. After a failed load both calls receive
    // null.
    texture.generate(width, height, image);
    stbi_image_free(image);
    return texture;
}
