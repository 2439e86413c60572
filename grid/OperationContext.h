// What one make operation works with, gathered once at its start and handed
// to its stages: the random source it draws from, the host's progress table,
// the host's rules as they stand when a rule reads them, and the processor
// forms chosen for this operation. No stage reaches for library-wide state:
// the boundary builds the context from it, and native callers (tests, the
// world tool, benchmarks) build one of their own (nativehost/NativeContext.h),
// with a random source of their own if they like.
#pragma once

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

}  // namespace tarnvale
