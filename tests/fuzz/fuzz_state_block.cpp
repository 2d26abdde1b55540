// Any bytes a host could hand back as a project state.

#include "FuzzRig.h"
#include "state/StateBlock.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    startFramework();
    static FuzzRig rig;

    const auto restored = halyard::restoreStateBlock (data, static_cast<int> (size), rig.parameters, rig.slotParameters);
    if (! restored)
        return 0;

    requireSoundSettings (rig, restored->otherSlot);

    // What was restored must save again and read back.
    juce::MemoryBlock saved;
    halyard::writeStateBlock (rig.parameters.copyState(),
                              halyard::makeOtherSlotTree (rig.slotParameters, restored->otherSlot, restored->activeSlot),
                              saved);
    if (! halyard::restoreStateBlock (saved.getData(), static_cast<int> (saved.getSize()), rig.parameters, rig.slotParameters))
        __builtin_trap();
    return 0;
}
