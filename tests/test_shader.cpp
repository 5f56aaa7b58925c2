// Shader builds: the exact failure reports, silence on success, and where a
// uniform write goes when the program is not selected first.

#include <string>

#include <gtest/gtest.h>

#include "logic/shader.h"
#include "support/gl_context.h"

namespace {

// Builds small GLSL programs through Shader and checks them from two sides: the text Compile
// prints, captured from standard output, and the state GL itself reports for programs, stages and
// uniforms. The sources below make a valid pair that the tests share; a test that needs a failure
// or other uniforms passes its own source for that stage. Capture has to start before Compile and
// end before the text is compared.
const char* const kVertex =
    "#version 330 core\nlayout (location = 0) in vec4 vertex;\n"
    "uniform float offset;\n"
    "void main() { gl_Position = vec4(vertex.xy + vec2(offset), 0.0, 1.0); }\n";
// Both offset and tint feed a shader output, so the linker keeps them active and their locations
// can be queried.
const char* const kFragment =
    "#version 330 core\nout vec4 color;\nuniform vec4 tint;\n"
    "void main() { color = tint; }\n";
// Compared byte for byte, including the spaces at both ends.
const char* const kSeparator = " -- --------------------------------------------------- -- ";

class ShaderTest : public GLTest {};

TEST_F(ShaderTest, GoodBuildPrintsNothingAndLinks) {
    Shader shader;
    testing::internal::CaptureStdout();
    shader.Compile(kVertex, kFragment, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    GLint linked = 0;
    glGetProgramiv(shader.ID, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    // Exactly two stages, released once linked (they stay attached until the
    // program goes, flagged for deletion).
    GLuint stages[3] = {};
    GLsizei count = 0;
    // Room for three names lets a stray third stage show up: GL never returns a count above the
    // given maximum, so a limit of 2 would hide it.
    glGetAttachedShaders(shader.ID, 3, &count, stages);
    ASSERT_EQ(count, 2);
    for (GLuint stage : {stages[0], stages[1]}) {
        GLint deleted = GL_FALSE;
        glGetShaderiv(stage, GL_DELETE_STATUS, &deleted);
        EXPECT_EQ(deleted, GL_TRUE);
    }
}

TEST_F(ShaderTest, NeverCompiledShaderSelectsNoProgram) {
    // Zero is the name glUseProgram takes as no program.
    EXPECT_EQ(Shader().ID, 0u);
}

TEST_F(ShaderTest, BrokenVertexStageReportsCompileThenLink) {
    Shader shader;
    testing::internal::CaptureStdout();
    shader.Compile("#version 330 core\nvoid main() { this is not glsl }\n", kFragment, nullptr);
    const std::string out = testing::internal::GetCapturedStdout();

    const std::string compile = "| ERROR::SHADER: Compile-time error: Type: VERTEX\n";
    const std::string link = "| ERROR::Shader: Link-time error: Type: PROGRAM\n";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    ASSERT_EQ(out.rfind(compile, 0), 0u) << out;
    const size_t linkAt = out.find(link);
    ASSERT_NE(linkAt, std::string::npos) << out;
    // Each report ends with its log, a line break, the separator and a line break.
    const std::string ending = std::string("\n") + kSeparator + "\n";
    EXPECT_EQ(out.substr(linkAt - ending.size(), ending.size()), ending);
    EXPECT_EQ(out.substr(out.size() - ending.size()), ending);
    // With an empty log the two sides would be equal, so the strict comparison demands at least
    // one character of log.
    EXPECT_GT(linkAt, compile.size() + ending.size()) << "the driver's log sits between";
    EXPECT_EQ(out.find("FRAGMENT"), std::string::npos) << "the fragment stage compiled";
    EXPECT_NE(shader.ID, 0u) << "the program is created whatever the checks found";
}

TEST_F(ShaderTest, BrokenGeometryStageIsReportedByName) {
    Shader shader;
    testing::internal::CaptureStdout();
    // The other two stages are valid, so the geometry report has to come first in the output.
    shader.Compile(kVertex, kFragment, "#version 330 core\nbroken\n");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("| ERROR::SHADER: Compile-time error: Type: GEOMETRY\n", 0), 0u) << out;
}

TEST_F(ShaderTest, SetterWithoutUseWritesToTheCurrentProgram) {
    Shader first, second;
    first.Compile(kVertex, kFragment, nullptr);
    // Only vec4 uniforms, so whatever sits at the location first uses accepts it.
    second.Compile("#version 330 core\nlayout (location = 0) in vec4 vertex;\n"
                   "void main() { gl_Position = vertex; }\n",
                   "#version 330 core\nout vec4 color;\nuniform vec4 a, b, c, tint;\n"
                   "void main() { color = a + b + c + tint; }\n",
                   nullptr);
    second.Use();
    first.SetVector4f("tint", 0.25f, 0.5f, 0.75f, 1.0f, false);

    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(GLuint(current), second.ID) << "useShader false selects nothing";
    GLfloat written[4] = {}, untouched[4] = {1, 1, 1, 1};
    // The location comes from first but the value is read from second, because a uniform location
    // is just a number applied to the current program.
    glGetUniformfv(second.ID, glGetUniformLocation(first.ID, "tint"), written);
    // The array starts at ones, so the zero expected below must come from this query; linking sets
    // uniforms to zero.
    glGetUniformfv(first.ID, glGetUniformLocation(first.ID, "tint"), untouched);
    EXPECT_FLOAT_EQ(written[0], 0.25f);
    EXPECT_FLOAT_EQ(written[3], 1.0f);
    EXPECT_FLOAT_EQ(untouched[0], 0.0f) << "the named program was not written";
}

TEST_F(ShaderTest, SetterWithUseLeavesItsProgramCurrent) {
    Shader shader;
    shader.Compile(kVertex, kFragment, nullptr);
    // Deselects everything, so the check below passes only if the setter selects the program.
    glUseProgram(0);
    shader.SetFloat("offset", 0.5f, true);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(GLuint(current), shader.ID);
    GLfloat offset = 0;
    glGetUniformfv(shader.ID, glGetUniformLocation(shader.ID, "offset"), &offset);
    EXPECT_FLOAT_EQ(offset, 0.5f);
}

}  // namespace
