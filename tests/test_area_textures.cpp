// The stand-in copies a picture mixed by area binds: the cut-off applied,
// linear filtering, and a name whose pixels changed after forget getting a
// copy of its new pixels (GL may hand a deleted name out again; Mesa does
// not, so the test changes one texture's pixels in place to stand for it).

#include <vector>

#include <gtest/gtest.h>

#include "logic/areaTextures.h"
#include "support/gl_context.h"

namespace {

class AreaTexturesTest : public GLTest {
protected:
    AreaTextures set;
    void TearDown() override { AreaTextures::mixing = nullptr; }

    // What a bind of texture puts on GL_TEXTURE_2D: its texels and filter.
    static std::vector<unsigned char> boundTexels(const Texture& texture, GLint& filter) {
        AreaTextures::bind(texture);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
        std::vector<unsigned char> texels(texture.Width * texture.Height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return texels;
    }
};

TEST_F(AreaTexturesTest, MixingBindsACutOffLinearCopyAndPlainBindsTheTexture) {
    // Opaque red, half-seen green (kept, made opaque), faint blue (cut off).
    const unsigned char pixels[12] = {255, 0, 0, 255, 0, 200, 0, 128, 0, 0, 90, 127};
    Texture texture;
    texture.generate(3, 1, const_cast<unsigned char*>(pixels));
    GLint filter = 0;
    EXPECT_EQ(boundTexels(texture, filter), std::vector<unsigned char>(pixels, pixels + 12));
    EXPECT_EQ(filter, GL_NEAREST);
    AreaTextures::mixing = &set;
    const std::vector<unsigned char> cut = {255, 0, 0, 255, 0, 200, 0, 255, 0, 0, 0, 0};
    EXPECT_EQ(boundTexels(texture, filter), cut);
    EXPECT_EQ(filter, GL_LINEAR);
}

TEST_F(AreaTexturesTest, ANameWhosePixelsChangeAfterForgetGetsACopyOfTheNewOnes) {
    const unsigned char before[4] = {255, 0, 0, 255}, after[4] = {0, 0, 255, 255};
    Texture texture;
    texture.generate(1, 1, const_cast<unsigned char*>(before));
    AreaTextures::mixing = &set;
    GLint filter = 0;
    ASSERT_EQ(boundTexels(texture, filter), std::vector<unsigned char>(before, before + 4));
    // As when a deleted chunk's name comes back for another chunk.
    AreaTextures::forget(texture.ID);
    texture.generate(1, 1, const_cast<unsigned char*>(after));
    EXPECT_EQ(boundTexels(texture, filter), std::vector<unsigned char>(after, after + 4));
}

}  // namespace
