#pragma once

#include "support/PeerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace rz::test {

// Runs a tool (sox, soxi, ffprobe …) to its end and returns what it printed; the test fails
// when it cannot run or ends with an error.
inline std::string runTool(const std::vector<std::string>& argv, const std::filesystem::path& log)
{
    std::string error;
    auto tool = PeerProcess::start(argv, log, &error);
    if (!tool) {
        ADD_FAILURE() << argv.front() << ": " << error;
        return {};
    }
    auto code = tool->waitForExit(std::chrono::seconds(60));
    EXPECT_EQ(code, 0) << argv.front() << ": " << tool->log();
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    std::string out = text.str();
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

} // namespace rz::test

namespace rz::test {

// The bytes of a file; empty when it cannot be read.
inline std::string readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace rz::test
