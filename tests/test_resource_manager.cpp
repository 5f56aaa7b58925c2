// The registry: default entries for unknown names, reloads that keep earlier
// records alive, missing shader files and the decoder's channel handling.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "logic/resourceManager.h"
#include "logic/spriteRenderer.h"
#include "support/gl_context.h"
#include "support/scratch.h"

namespace {

// Exercises the static registry of textures and shaders through its load, get and clear calls,
// with small pictures and shader files written to a scratch folder. Results are checked by reading
// texels back from GL, drawing to an offscreen target or capturing standard output. Texture and
// Shader values carry a GL object's ID, so a copy held by a test can be compared with what the
// registry returns later for the same name.
class ResourceManagerTest : public GLTest {};

// Writes a width x height PNG of one colour with the given channel count.
std::string solidPng(const std::string& name, int width, int height, int channels,
                     const unsigned char* colour) {
    std::vector<unsigned char> pixels(width * height * channels);
    // Pixels are packed without gaps, so the index modulo the channel count picks the channel. The
    // stride of 0 passed to the writer below means the same tight packing.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = colour[i % channels];
    std::string path = scratchFile(name, "");
    EXPECT_NE(stbi_write_png(path.c_str(), width, height, channels, pixels.data(), 0), 0);
    return path;
}

// Reads back the top-left texel of a texture.
Rgba firstTexel(const Texture& texture) {
    // The buffer is sized from the recorded width and height, which must match the stored image
    // because GL writes the whole level into it. For an empty texture at(0) throws instead of
    // reading nothing.
    std::vector<Rgba> texels(texture.Width * texture.Height);
    texture.bind();
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels.at(0);
}

// The first lookup creates a real GL texture of size 0 by 0 and keeps it under the name, so the
// second returns the same ID instead of making another.
TEST_F(ResourceManagerTest, UnknownTextureNameGivesOneEmptyRecord) {
    Texture first = ResourceManager::GetTexture("never loaded");
    Texture second = ResourceManager::GetTexture("never loaded");
    EXPECT_EQ(first.Width, 0u);
    EXPECT_EQ(first.Height, 0u);
    EXPECT_NE(first.ID, 0u);
    EXPECT_EQ(second.ID, first.ID);
}

TEST_F(ResourceManagerTest, UnknownShaderNameGivesNoProgram) {
    // 0 is the ID GL reserves for no program, unlike the texture case, where an object is made.
    EXPECT_EQ(ResourceManager::GetShader("never loaded").ID, 0u);
}

TEST_F(ResourceManagerTest, UnreadableImageGivesAnEmptyTextureQuietly) {
    testing::internal::CaptureStdout();
    // Two ways to fail, a path with no file and a file that does not decode, must end alike: size
    // 0 and nothing printed.
    Texture missing = ResourceManager::LoadTexture(missingFile("none.png").c_str(), "missing");
    Texture garbage = ResourceManager::LoadTexture(
        scratchFile("garbage.png", "not a picture").c_str(), "garbage");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    for (const Texture& t : {missing, garbage}) {
        EXPECT_EQ(t.Width, 0u);
        EXPECT_EQ(t.Height, 0u);
    }
}

TEST_F(ResourceManagerTest, ReloadingANameKeepsTheEarlierTextureDrawable) {
    const unsigned char red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
    Texture first = ResourceManager::LoadTexture(solidPng("red.png", 2, 2, 4, red).c_str(), "sky");
    Texture second =
        ResourceManager::LoadTexture(solidPng("blue.png", 2, 2, 4, blue).c_str(), "sky");
    // The second load takes over the name but must leave the first GL object alone, since copies
    // of the earlier record still refer to it.
    EXPECT_NE(first.ID, second.ID);
    EXPECT_EQ(ResourceManager::GetTexture("sky").ID, second.ID);

    // Differing IDs do not show that the first texture still exists, so it is drawn. The sprite
    // covers the whole target, and the middle pixel would be black if nothing were drawn and blue
    // if the new picture were used.
    OffscreenTarget target(8, 8);
    target.clear({0, 0, 0, 255});
    Shader shader = useSpriteShader(8, 8);
    SpriteRenderer renderer(shader);
    renderer.DrawSprite(first, {0, 0}, {0, 1, 1, 0}, {8, 8}, 0);
    EXPECT_EQ(target.pixel(4, 4), (Rgba{255, 0, 0, 255}));
}

TEST_F(ResourceManagerTest, ThreeChannelPictureGetsOpaqueAlpha) {
    const unsigned char green[3] = {0, 200, 0};
    Texture texture =
        ResourceManager::LoadTexture(solidPng("rgb.png", 3, 2, 3, green).c_str(), "rgb");
    // Unequal sides make a swap of width and height show up.
    EXPECT_EQ(texture.Width, 3u);
    EXPECT_EQ(texture.Height, 2u);
    EXPECT_EQ(firstTexel(texture), (Rgba{0, 200, 0, 255}));
}

// The rows differ in colour so that a vertical flip on loading would show. Texels come back row by
// row, two to a row: index 0 starts the first row, 2 the second, and 5 ends the third.
TEST_F(ResourceManagerTest, PictureIsUploadedTopRowFirst) {
    // Two columns by three rows: red, green and blue rows from the top down.
    const unsigned char rows[3][2][4] = {{{255, 0, 0, 255}, {255, 0, 0, 255}},
                                         {{0, 255, 0, 255}, {0, 255, 0, 255}},
                                         {{0, 0, 255, 255}, {0, 0, 255, 255}}};
    const std::string path = scratchFile("rows.png", "");
    ASSERT_NE(stbi_write_png(path.c_str(), 2, 3, 4, rows, 0), 0);
    Texture texture = ResourceManager::LoadTexture(path.c_str(), "rows");
    std::vector<Rgba> texels(6);
    texture.bind();
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(texels[0], (Rgba{255, 0, 0, 255})) << "first row stored: the picture's top";
    EXPECT_EQ(texels[2], (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(texels[5], (Rgba{0, 0, 255, 255})) << "last row stored: the picture's bottom";
}

TEST_F(ResourceManagerTest, MissingShaderFileIsReportedByTheCompilerNotTheReader) {
    const std::string fragment = scratchFile(
        "ok.frag", "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n");
    testing::internal::CaptureStdout();
    Shader shader = ResourceManager::LoadShader(missingFile("none.vert").c_str(),
                                                fragment.c_str(), nullptr, "broken");
    const std::string out = testing::internal::GetCapturedStdout();
    // A missing file passes the reader without a message, and the error comes only when GL is
    // given the source. The failed shader is still registered under its name, as the last check
    // shows.
    EXPECT_EQ(out.find("Failed to read"), std::string::npos) << out;
    EXPECT_NE(out.find("ERROR::"), std::string::npos) << "compile or link report expected";
    EXPECT_EQ(ResourceManager::GetShader("broken").ID, shader.ID);
}

TEST_F(ResourceManagerTest, MissingGeometryFileStillBuildsAGeometryStage) {
    testing::internal::CaptureStdout();
    // A geometry path that is not null asks for the stage even when no file is there, so its
    // compile error appears in the output. Passing nullptr, as the other tests do, leaves the
    // stage out. The shader paths are relative to the working directory.
    ResourceManager::LoadShader("../shaders/shader.vert", "../shaders/shader.frag",
                                missingFile("none.geom").c_str(), "with geometry");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Type: GEOMETRY\n"), std::string::npos) << out;
}

TEST_F(ResourceManagerTest, ClearDeletesEveryEntrysObjectButKeepsTheEntries) {
    Shader shader = ResourceManager::LoadShader("../shaders/shader.vert",
                                                "../shaders/shader.frag", nullptr, "cleared");
    Texture texture = ResourceManager::GetTexture("cleared");
    // A texture name counts as a texture for glIsTexture only once it has been bound; binding it
    // here makes the GL_FALSE below mean that it was deleted.
    texture.bind();
    ResourceManager::Clear();
    // GL only marks a program for deletion while it is in use, so this check needs the program not
    // to be the current one.
    EXPECT_EQ(glIsProgram(shader.ID), GL_FALSE);
    EXPECT_EQ(glIsTexture(texture.ID), GL_FALSE);
    // The entry outlives its object, so a lookup after Clear returns an ID that GL no longer
    // knows; the name has to be loaded again before use.
    EXPECT_EQ(ResourceManager::GetShader("cleared").ID, shader.ID);
}

}  // namespace
