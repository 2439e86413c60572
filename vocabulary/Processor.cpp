#include "vocabulary/Processor.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <cpuid.h>
#define TARNVALE_HAS_CPUID 1
#endif

namespace tarnvale {

namespace {

#if defined(TARNVALE_HAS_CPUID)
// The first four letters of the processor makers whose pdep is microcoded
// (about 18 cycles per set bit of the mask) before family 0x19.
constexpr unsigned kVendorAuth = 0x68747541u;  // "Auth" (of "AuthenticAMD")
constexpr unsigned kVendorHygo = 0x6F677948u;  // "Hygo" (of "HygonGenuine")
constexpr unsigned kFastDepositFamily = 0x19u;

ProcessorFeatures Read() {
    ProcessorFeatures f;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(0, &a, &b, &c, &d) == 0 || a < 7) return f;
    const unsigned vendor = b;
    __get_cpuid(1, &a, &b, &c, &d);
    unsigned family = (a >> 8) & 0xFu;
    if (family == 0xFu) family += (a >> 20) & 0xFFu;
    const bool popcount = ((c >> 23) & 1u) != 0;
    const bool osSaves = ((c >> 27) & 1u) != 0;  // OSXSAVE: xgetbv may be read
    const bool avx = ((c >> 28) & 1u) != 0;
    __get_cpuid_count(7, 0, &a, &b, &c, &d);
    const bool bmi1 = ((b >> 3) & 1u) != 0;
    const bool bmi2 = ((b >> 8) & 1u) != 0;
    const bool avx2 = ((b >> 5) & 1u) != 0;

    f.bitDeposit = popcount && bmi1 && bmi2;
    const bool slowDeposit = (vendor == kVendorAuth || vendor == kVendorHygo) && family < kFastDepositFamily;
    f.fastBitDeposit = f.bitDeposit && !slowDeposit;
    if (osSaves && avx && avx2) {
        unsigned lo = 0, hi = 0;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        (void)hi;
        f.avx2 = (lo & 0x6u) == 0x6u;  // the SSE and the AVX register state
    }
    return f;
}
#else
ProcessorFeatures Read() { return ProcessorFeatures{}; }
#endif

const ProcessorFeatures& Detected() {
    static const ProcessorFeatures features = Read();
    return features;
}

ProcessorFeatures& InUse() {
    static ProcessorFeatures features = Detected();
    return features;
}

}  // namespace

const ProcessorFeatures& Processor() { return InUse(); }

ProcessorFeatures LimitProcessor(const ProcessorFeatures& allowed) {
    const ProcessorFeatures before = InUse();
    const ProcessorFeatures& detected = Detected();
    ProcessorFeatures& use = InUse();
    use.bitDeposit = detected.bitDeposit && allowed.bitDeposit;
    use.fastBitDeposit = detected.fastBitDeposit && allowed.fastBitDeposit;
    use.avx2 = detected.avx2 && allowed.avx2;
    return before;
}

}  // namespace tarnvale
