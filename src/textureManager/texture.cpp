/*
 * Wraps one OpenGL 2D texture: construction reserves the name, generate gives it storage and
 * sampling state, and pixels reads level 0 back. The format, wrap and filter fields reach GL only
 * inside generate, so changing one takes effect at the next generate call. generate and pixels
 * both end with no texture bound to the target.
 */
#include "logic/texture.h"

Texture::Texture()
    : Width(0),
      Height(0),
      Internal_Format(GL_RGBA),
      Image_Format(GL_RGBA),
      Wrap_S(GL_REPEAT),
      Wrap_T(GL_REPEAT),
      Filter_Min(GL_NEAREST),
      Filter_Mag(GL_NEAREST) {
    glGenTextures(1, &ID);
}

void Texture::generate(GLuint width, GLuint height, unsigned char* data) {
    Width = width;
    Height = height;
    glBindTexture(GL_TEXTURE_2D, ID);
    glTexImage2D(GL_TEXTURE_2D, 0, Internal_Format, width, height, 0, Image_Format,
                 GL_UNSIGNED_BYTE, data);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, Wrap_S);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, Wrap_T);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, Filter_Min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, Filter_Mag);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Texture::bind() const { glBindTexture(GL_TEXTURE_2D, ID); }

std::vector<unsigned char> Texture::pixels() const {
    // Four bytes a pixel whatever Image_Format says, so 3 x 1 gives 12; the cast widens the
    // product before it can overflow.
    std::vector<unsigned char> rgba(std::size_t(Width) * Height * 4);
    bind();
    // Rows packed tight whatever the caller packs by; its setting is put back.
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, 0);
    return rgba;
}
