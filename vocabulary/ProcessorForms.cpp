#include "vocabulary/ProcessorForms.h"

#include "vocabulary/Processor.h"
#include "vocabulary/RandomSourceForms.h"

namespace tarnvale {

ProcessorForms ChooseForms() {
    const ProcessorFeatures& p = Processor();
    ProcessorForms forms;
#if defined(TARNVALE_X86_FORMS)
    forms.refill = p.avx2 ? RefillAvx2 : RefillSse2;  // every x86 target is built for SSE2
#endif
    forms.wideTests = p.avx2;
    forms.wideLines = p.avx2;
    forms.landBitsByLookUp = p.avx2;
    forms.plainRules = false;
    // Bit deposit pays only where pdep takes a few cycles; the bands want the
    // eight-at-a-time tests as well.
    forms.fillByDeposit = p.fastBitDeposit;
    forms.bandsByDeposit = p.fastBitDeposit && p.avx2;
    return forms;
}

}  // namespace tarnvale
