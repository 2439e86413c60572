// Test names for parameterised suites: a case's or a vector file's name with
// the characters a test name may not hold made underscores.
#pragma once

#include <string>

#include <gtest/gtest.h>

namespace tarnvale::testing {

inline std::string TestNameOf(std::string name) {
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

// For a suite over cases that carry a `name`.
template <class Case>
std::string CaseTestName(const ::testing::TestParamInfo<Case>& info) {
    return TestNameOf(info.param.name);
}

// For a suite over vector files: the file name without its ".json".
inline std::string VectorTestName(const ::testing::TestParamInfo<std::string>& info) {
    return TestNameOf(info.param.substr(0, info.param.size() - 5));
}

}  // namespace tarnvale::testing
