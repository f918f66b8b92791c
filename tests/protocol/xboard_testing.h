// Helpers of the xboard loop's in-process tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "protocol/xboard.h"

// Runs each line of `lines` (newline-terminated) through the command
// handler and returns what they printed.
inline std::string runxboardlines(const std::string& lines) {
    testing::internal::CaptureStdout();
    size_t pos = 0;
    while (pos < lines.size()) {
        size_t nl = lines.find('\n', pos);
        std::string line = lines.substr(pos, nl - pos + 1);
        xboardcommand(line.c_str());
        pos = nl + 1;
    }
    return testing::internal::GetCapturedStdout();
}
