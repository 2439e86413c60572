// The operation context of native callers (tests, the world tool,
// benchmarks): a random source of their own, rules that they hold, and the
// forms of this processor unless they name others.
#pragma once

#include <utility>
#include <vector>

#include "grid/OperationContext.h"

namespace tarnvale {

// Rules that stay as they were given (for native callers that hold them).
class FixedRules : public CurrentRules {
public:
    FixedRules() = default;
    FixedRules(std::vector<CityType> cityTypes, TerrainTable terrain)
        : cityTypes_(std::move(cityTypes)), terrain_(std::move(terrain)) {}
    std::vector<CityType> CityTypes() const override { return cityTypes_; }
    TerrainTable Terrain() const override { return terrain_; }

private:
    std::vector<CityType> cityTypes_;
    TerrainTable terrain_;
};

// A context for native callers (tests, the world tool, benchmarks): their
// random source, rules that they hold, and the forms of this processor unless
// they name others.
namespace detail {
struct HeldRules {
    FixedRules held;
};
}  // namespace detail

class NativeContext : private detail::HeldRules, public OperationContext {
public:
    explicit NativeContext(RandomSource& random, const ProgressReporter* reporter = nullptr,
                           FixedRules rules = FixedRules())
        : HeldRules{std::move(rules)}, OperationContext(random, reporter, held, ChooseForms()) {}
    NativeContext(RandomSource& random, const ProgressReporter* reporter, FixedRules rules,
                  const ProcessorForms& forms)
        : HeldRules{std::move(rules)}, OperationContext(random, reporter, held, forms) {}
};

}  // namespace tarnvale
