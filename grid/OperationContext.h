// What one make operation works with, gathered once at its start and handed
// to its stages: the random source it draws from, the host's progress table,
// the host's rules as they stand when a rule reads them, and the processor
// forms chosen for this operation. No stage reaches for library-wide state:
// the boundary builds the context from it, and native callers (tests, the
// world tool, benchmarks) build one of their own, with a random source of
// their own if they like.
#pragma once

#include <utility>
#include <vector>

#include "vocabulary/CoreDatabases.h"
#include "vocabulary/ProgressReport.h"
#include "vocabulary/ProcessorForms.h"
#include "vocabulary/RandomSource.h"

namespace tarnvale {

// The host's rules, read at the moment a rule needs them: a host that
// replaces its databases from inside a report has the new ones read from that
// point on.
class CurrentRules {
public:
    virtual ~CurrentRules() = default;
    // The unit types whose city flag is set, in database order.
    virtual std::vector<CityType> CityTypes() const = 0;
    // Terrain code -> category.
    virtual TerrainTable Terrain() const = 0;
};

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

class OperationContext {
public:
    // Installs the chosen regeneration form in `random` (the forms make the
    // same words, so this never changes a result).
    OperationContext(RandomSource& random, const ProgressReporter* reporter, const CurrentRules& rules,
                     const ProcessorForms& forms)
        : random_(random), progress_(reporter), rules_(rules), forms_(forms) {
        random_.UseRefill(forms_.refill);
    }

    RandomSource& random() const { return random_; }
    const Progress& progress() const { return progress_; }
    const CurrentRules& rules() const { return rules_; }
    const ProcessorForms& forms() const { return forms_; }

    OperationContext(const OperationContext&) = delete;
    OperationContext& operator=(const OperationContext&) = delete;

private:
    RandomSource& random_;
    Progress progress_;
    const CurrentRules& rules_;
    ProcessorForms forms_;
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
