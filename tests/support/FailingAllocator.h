// Makes the allocation front fail on demand inside a scope, for the failure paths of containers.
#pragma once

#include <atomic>

#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace Test {

// While alive, every allocation fails (or, with a threshold, every one of at least that size).
class FailingAllocator {
public:
    explicit FailingAllocator(EngineCore::u32 minimumSize = 0) {
        sMinimumSize.store(minimumSize);
        EngineCore::Memory::SetFailureHook(&Fails);
    }
    ~FailingAllocator() { EngineCore::Memory::SetFailureHook(nullptr); }

private:
    static bool Fails(EngineCore::u32 size) { return size >= sMinimumSize.load(); }
    static inline std::atomic<EngineCore::u32> sMinimumSize{0};
};

}  // namespace Test
}  // namespace Velmora
