// Watches the allocation front inside a scope: the largest request made, none of them refused, so
// that a test can show that a loader never asked for the memory a damaged file claims.
#pragma once

#include <atomic>

#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace Test {

// Records the largest allocation asked for while alive (none fails).
class LargestAllocation {
public:
    LargestAllocation() {
        sLargest = 0;
        EngineCore::Memory::SetFailureHook(&Record);
    }
    ~LargestAllocation() { EngineCore::Memory::SetFailureHook(nullptr); }
    EngineCore::u32 Get() const { return sLargest.load(); }

private:
    static bool Record(EngineCore::u32 size) {
        for (EngineCore::u32 seen = sLargest.load(); size > seen && !sLargest.compare_exchange_weak(seen, size);) {
        }
        return false;
    }
    static inline std::atomic<EngineCore::u32> sLargest{0};
};

}  // namespace Test
}  // namespace Velmora
