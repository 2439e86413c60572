// Every expected-result file of tests/data/vectors, run through the core.
#include <gtest/gtest.h>

#include <memory>

#include "support/CaseNames.h"
#include "support/VectorRunner.h"

namespace tarnvale::testing {
namespace {

const std::string kVectorDir = std::string(TARNVALE_TEST_DATA) + "/vectors";

class Vector : public ::testing::TestWithParam<std::string> {};

// Each vector gets a backend of its own, freed at the end of the test. An empty list of
// differences is a pass; ADD_FAILURE does not stop the test, so every difference is reported.
TEST_P(Vector, MatchesThroughTheCore) {
    const nlohmann::json v = LoadVector(kVectorDir, GetParam());
    std::unique_ptr<VectorBackend> backend(NewCoreBackend());
    const std::vector<std::string> diffs = RunVector(*backend, v);
    for (const std::string& d : diffs) ADD_FAILURE() << d;
}

// One test for each name VectorNames returns, so none is listed here.
INSTANTIATE_TEST_SUITE_P(All, Vector, ::testing::ValuesIn(VectorNames(kVectorDir)),
                         VectorTestName);

}  // namespace
}  // namespace tarnvale::testing
