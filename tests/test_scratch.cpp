// Scratch folders go with the program that made them, also when its tests
// failed: a child writes a scratch file, tells where, and ends with status 1.
// A death test's child, which dies without cleaning up, writes inside the
// folder of the program that started it.

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/scratch.h"

namespace {

TEST(ScratchTest, FolderGoesWhenAFailingProgramEnds) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string path = scratchFile("left.txt", "behind?");
        ssize_t written = write(pipeEnds[1], path.data(), path.size());
        close(pipeEnds[1]);
        std::exit(written == ssize_t(path.size()) ? 1 : 2);  // as a failed test run ends
    }
    close(pipeEnds[1]);
    std::string path;
    char chunk[256];
    for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) path.append(chunk, n);
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    EXPECT_EQ(folder.filename().string(), "game-tests-" + std::to_string(child));
    EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
}

TEST(ScratchTest, ADeathTestsChildWritesInsideItsParentsFolder) {
    // The style the GL tests use: the child runs the test afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string own = std::filesystem::path(scratchFile("own.txt", "")).parent_path();
    EXPECT_DEATH(
        {
            std::cerr << "wrote " << scratchFile("child.txt", "behind?") << std::endl;
            std::abort();
        },
        "wrote " + own + "/death-test-[0-9]+/child\\.txt");
}

}  // namespace
