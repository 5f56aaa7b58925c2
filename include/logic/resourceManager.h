#pragma once
// Process-wide registry of named shader programs and textures. Records are
// stored and handed out by value; loading a name again replaces the entry
// without deleting the GL object it named, so earlier copies keep working.
// Looking up a name that was never loaded silently makes a default entry.
// Everything here needs a current GL 3.3 core context.

#include <map>
#include <string>

#include <glad/gl.h>

#include "logic/shader.h"
#include "logic/texture.h"

class ResourceManager {
public:
    static std::map<std::string, Shader> Shaders;
    static std::map<std::string, Texture> Textures;

    // gShaderFile may be null: no geometry stage. A missing file reads as
    // empty text and shows up as the compiler's or linker's report.
    static Shader LoadShader(const GLchar* vShaderFile, const GLchar* fShaderFile,
                             const GLchar* gShaderFile, std::string name);
    static Shader GetShader(std::string name);

    // The image is always decoded to RGBA; one that cannot be opened or
    // decoded gives a 0 x 0 texture and no message.
    static Texture LoadTexture(const GLchar* file, std::string name);
    static Texture GetTexture(std::string name);

    // Deletes the GL objects of every entry; the entries stay.
    static void Clear();

private:
    ResourceManager() {}
    static Shader loadShaderFromFile(const GLchar* vShaderFile, const GLchar* fShaderFile,
                                     const GLchar* gShaderFile);
    static Texture loadTextureFromFile(const GLchar* file);
};
