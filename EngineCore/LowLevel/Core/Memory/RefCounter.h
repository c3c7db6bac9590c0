// Base of the reference-counted engine objects: born with one reference, each holder adds one
// and releases it, and the last Release destroys the object and gives its memory back.
#pragma once

#include <atomic>

#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

class RefCounter {
public:
    RefCounter() : refCount(1) {}
    virtual void Release() = 0;
    virtual ~RefCounter() {}

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    u32 GetRefCount() const { return refCount.load(std::memory_order_relaxed); }

protected:
    // The shared body of every derived Release: drops one reference and, when it was the last,
    // runs the object's destructor and returns its sizeof(T) bytes to the allocation front.
    // Objects released this way are made with Alloc<T> (or OptimizedMalloc of sizeof(T) and
    // construction in place).
    template <typename T>
    static void ReleaseObject(T* object) {
        if (object->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
        object->~T();
        Memory::OptimizedFree(object, sizeof(T));
    }

private:
    RefCounter(const RefCounter&) = delete;
    RefCounter& operator=(const RefCounter&) = delete;

    std::atomic<u32> refCount;
};

}  // namespace EngineCore
}  // namespace Velmora
