// Texture records: the sampling defaults as GL sees them, copies that share
// one GL name, and the read-back that leaves the caller's packing alone.

#include <vector>

#include <gtest/gtest.h>

#include "logic/texture.h"
#include "support/gl_context.h"

namespace {

// The tests here drive Texture against a live GL context from the fixture and ask GL itself what
// happened, instead of relying on the record's fields alone. Queries made through GL_TEXTURE_2D
// answer for whichever texture is bound, so each test binds the record it wants to inspect first.
class TextureTest : public GLTest {};

// Reads from the current binding, so bind before calling. If GL rejects the query, value stays 0.
GLint parameter(GLenum name) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

TEST_F(TextureTest, FreshRecordHasTheDefaultsAndANewName) {
    Texture first, second;
    EXPECT_NE(first.ID, 0u);
    EXPECT_NE(first.ID, second.ID);
    EXPECT_EQ(first.Width, 0u);
    EXPECT_EQ(first.Height, 0u);
    EXPECT_EQ(first.Internal_Format, GLuint(GL_RGBA));
    EXPECT_EQ(first.Image_Format, GLuint(GL_RGBA));
}

TEST_F(TextureTest, GenerateUploadsWithTheRecordsSettings) {
    const Rgba pixels[6] = {};
    Texture texture;
    texture.generate(3, 2, (unsigned char*)pixels);
    EXPECT_EQ(texture.Width, 3u);
    EXPECT_EQ(texture.Height, 2u);
    // Starts at -1 so that a query which writes nothing cannot pass for the expected 0.
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0) << "generate leaves no texture bound";

    // Needed because generate left name 0 bound; without it the checks below would read the
    // default texture.
    texture.bind();
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    GLint width = 0, format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(format, GL_RGBA);
}

TEST_F(TextureTest, CopiesShareOneGLName) {
    Texture original;
    Texture copy = original;
    EXPECT_EQ(copy.ID, original.ID);
    GLuint after = 0;
    glGenTextures(1, &after);
    // Relies on names being handed out in sequence: if original holds 5 and the copy had taken 6,
    // this would get 7.
    EXPECT_EQ(after, original.ID + 1) << "copying created no GL name";

    const Rgba pixels[4] = {};
    copy.generate(2, 2, (unsigned char*)pixels);
    // Binds through the original although the copy did the upload, so a width of 2 can only come
    // from the shared name.
    original.bind();
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 2) << "the original names the texture the copy filled";
    EXPECT_EQ(original.Width, 0u) << "only the copy's record changed";
}

TEST_F(TextureTest, PixelsReadBackWhatWasUploadedAndKeepTheCallersPacking) {
    // Three pixels a row: rows of 12 bytes, which packing by 8 would pad.
    const Rgba uploaded[6] = {{1, 2, 3, 4},     {5, 6, 7, 8},     {9, 10, 11, 12},
                              {13, 14, 15, 16}, {17, 18, 19, 20}, {21, 22, 23, 24}};
    const Texture texture = makeTexture(3, 2, uploaded);
    // Tightly packed, 3 * 2 texels of 4 bytes make 24.
    const std::vector<unsigned char> expected(uploaded[0].data(), uploaded[0].data() + 24);
    // 1, 2 and 4 all divide the 12-byte row; only 8 would stretch it to 16.
    for (GLint packing : {1, 2, 4, 8}) {
        SCOPED_TRACE("packed by " + std::to_string(packing));
        glPixelStorei(GL_PACK_ALIGNMENT, packing);
        EXPECT_EQ(texture.pixels(), expected);
        GLint after = 0;
        glGetIntegerv(GL_PACK_ALIGNMENT, &after);
        EXPECT_EQ(after, packing) << "the caller's packing was not put back";
    }
    // Returns to GL's initial pack alignment, since the loop ends on 8.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

}  // namespace
