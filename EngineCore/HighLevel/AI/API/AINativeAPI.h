// The kernel's native API table: one function slot per known native identifier, in the order of
// AINativeAPIRows.h, filled by the registration routine when the first game loads it and read by
// the program's own native code through KVEX::__pKVEXEAPIMI. Slots without a function are null.
#pragma once

#include "EngineCore/HighLevel/AI/API/AINativeAPIRows.h"
#include "EngineCore/KVEX/KVEXAIEngineAPI.h"

namespace Velmora {
namespace EngineCore {

class AINativeAPI : public KVEX::AIEngineAPI {
public:
    static constexpr u32 kSlotCount = kAINativeAPISlotCount;

    AINativeAPI() : aSlots() {}

    // Stores the function in the identifier's slot, replacing what it held; an identifier the
    // table does not know is ignored.
    void RegisterCallback(u32 identifier, KVEX::AINativeFunction function) override {
        const u32 slot = FindAINativeAPISlot(identifier);
        if (slot != kInvalidIndex) aSlots[slot] = function;
    }
    // Null for an empty slot or one past the table.
    KVEX::AINativeFunction GetSlot(u32 slot) const { return slot < kSlotCount ? aSlots[slot] : nullptr; }

    // The registration routine: offers every row that has a native binding to the table, in slot
    // order, and returns how many it offered.
    static u32 RegisterCallbacks(KVEX::AIEngineAPI* api);

private:
    KVEX::AINativeFunction aSlots[kSlotCount];
};

static_assert(sizeof(AINativeAPI) == sizeof(void*) * (1 + AINativeAPI::kSlotCount),
              "the table is its virtual table pointer followed by its slots");

}  // namespace EngineCore
}  // namespace Velmora
