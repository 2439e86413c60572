// What the processor the library runs on can do beyond SSE2, read once with
// cpuid. The library is built for any x86 processor with SSE2; a few hot loops
// have a second form for newer instruction sets and pick it from here at run
// time, with the same results.
#pragma once

namespace tarnvale {

struct ProcessorFeatures {
    bool bitDeposit = false;      // popcnt, BMI1 and BMI2 (pdep, pext), all present
    bool fastBitDeposit = false;  // bitDeposit, and pdep takes a few cycles (not a hundred and more)
    bool avx2 = false;            // AVX2, with the operating system saving the 256-bit registers
};

// The features the library uses: those of this processor (on targets other
// than x86: none), as far as LimitProcessor allows.
const ProcessorFeatures& Processor();

// For tests: from now on the library uses only the features of this
// processor that `allowed` has too, so that the forms for older processors
// run here as well. Returns the features used before.
ProcessorFeatures LimitProcessor(const ProcessorFeatures& allowed);

// LimitProcessor for the lifetime of the object (for tests).
class ProcessorLimit {
public:
    explicit ProcessorLimit(const ProcessorFeatures& allowed) : before_(LimitProcessor(allowed)) {}
    ~ProcessorLimit() { LimitProcessor(before_); }
    ProcessorLimit(const ProcessorLimit&) = delete;
    ProcessorLimit& operator=(const ProcessorLimit&) = delete;

private:
    ProcessorFeatures before_;
};

}  // namespace tarnvale
