// The fast forms an operation runs, chosen once at its start from what the
// processor can do. Every stage with more than one form picks its own from
// here; each form gives the same results as the stage's plain rule.
#pragma once

#include "vocabulary/RandomSource.h"

namespace tarnvale {

struct ProcessorForms {
    RefillForm refill = RefillPlain;  // the random source's regeneration
    // Every stage runs its rule as written, one draw at a time on the host's
    // codes; the fields below then count for nothing.
    bool plainRules = true;
    bool wideTests = false;       // percent tests and reductions eight words at a time (AVX2)
    bool wideLines = false;       // the filling's host map written 32 codes in two stores (AVX2)
    bool fillByDeposit = false;   // the filling's coasts by bit deposit
    bool bandsByDeposit = false;  // the bands' rows by bit deposit, tested eight at a time
    bool landBitsByLookUp = false;  // the land-mass definition's land bitmap by table look-ups (AVX2)
};

// The forms for the processor the library runs on (as far as LimitProcessor
// allows): the one place that asks it.
ProcessorForms ChooseForms();

// Only the plain rules: no fast form at all (the default).
inline ProcessorForms PlainForms() { return ProcessorForms{}; }

}  // namespace tarnvale
