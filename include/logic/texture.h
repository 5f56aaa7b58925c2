#pragma once
// Plain record of one GL 2D texture. Construction creates a new GL name;
// copies share that name, and nothing deletes it on destruction.
// Every operation, the constructor included, needs a current GL context.

#include <vector>

#include <glad/gl.h>

class Texture {
public:
    GLuint ID;
    GLuint Width, Height;
    GLuint Internal_Format;
    GLuint Image_Format;
    GLuint Wrap_S;
    GLuint Wrap_T;
    GLuint Filter_Min;
    GLuint Filter_Mag;

    // RGBA, repeat in both directions, nearest magnification so magnified
    // pixel art keeps hard edges; nearest minification too, the cheaper
    // filter, which the game's own sprites never need since every one of
    // them is drawn magnified.
    Texture();

    // Records the size and uploads width x height RGBA pixels (top row first);
    // leaves GL_TEXTURE_2D unbound afterwards.
    void generate(GLuint width, GLuint height, unsigned char* data);

    // Binds to GL_TEXTURE_2D on the active unit.
    void bind() const;

    // Reads back the Width x Height RGBA pixels (top row first, as uploaded);
    // leaves GL_TEXTURE_2D unbound and GL_PACK_ALIGNMENT as it found it.
    std::vector<unsigned char> pixels() const;
};
