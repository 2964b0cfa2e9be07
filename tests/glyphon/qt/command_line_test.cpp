#include "glyphon/core/editor.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace glyphon {
namespace {

TEST(EditorStartTest, HelpPrintsTheUsageAndStartsNoWindow)
{
    // A platform that does not exist: making the window would end the program with an error.
    const std::string command =
        std::string("QT_QPA_PLATFORM=no-such-platform '") + GLYPHON_EXE + "' --help 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    const int status = pclose(pipe);
    EXPECT_EQ(output, UsageText);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
} // namespace glyphon
