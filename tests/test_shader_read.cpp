// The shader loader's one reading failure: a standard exception while the files
// are read (here the allocator refusing once) is reported with its own line,
// and the build goes on with what was read. This program replaces the global
// allocation functions, so it stays apart from the others.

#include <cstdlib>
#include <new>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "logic/resourceManager.h"
#include "support/gl_context.h"

namespace {

bool refuseNextAllocation = false;

void* allocate(std::size_t size) {
    if (refuseNextAllocation) {
        refuseNextAllocation = false;
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace {

class ShaderReadTest : public GLTest {};

TEST_F(ShaderReadTest, ExceptionWhileReadingIsReportedAndTheBuildGoesOn) {
    testing::internal::CaptureStdout();
    refuseNextAllocation = true;  // the first file stream's buffer
    Shader shader = ResourceManager::LoadShader("../shaders/shader.vert",
                                                "../shaders/shader.frag", nullptr, "unread");
    const bool refused = !refuseNextAllocation;
    refuseNextAllocation = false;
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(refused);
    std::istringstream lines(out);
    std::string first;
    std::getline(lines, first);
    EXPECT_EQ(first, "ERROR::SHADER: Failed to read shader files");
    // Nothing was read, so the empty stages fail to build, and are reported so.
    EXPECT_NE(out.find("| ERROR::"), std::string::npos) << out;
    EXPECT_EQ(ResourceManager::GetShader("unread").ID, shader.ID);
}

TEST_F(ShaderReadTest, ReadableFilesBuildWithoutAReport) {
    testing::internal::CaptureStdout();
    ResourceManager::LoadShader("../shaders/shader.vert", "../shaders/shader.frag", nullptr,
                                "read");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
