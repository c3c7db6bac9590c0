// Scene dynamics manager: starting and closing ODE, and the hooks that take its allocations from
// the engine allocator. Each block carries its size in a 16-byte header, which keeps the block's
// doubles on the heap's alignment.
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"

#include <ode/ode.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kSceneDynamicsManagerSourcePath = "EngineCore/HighLevel/Scene/SceneDynamicsManager";
const dsizeint kODEBlockHeader = 16;

bool gODEStarted = false;
bool gODEHooksInstalled = false;
std::atomic<u64> gODEAllocSize{0};

// The block's size lives in front of what ODE sees; sizes the engine allocator cannot count
// (32 bits with the header) are refused.
void* ODEAlloc(dsizeint size) {
    if (size > 0xFFFFFFFFu - kODEBlockHeader) return nullptr;
    u8* block =
        static_cast<u8*>(Memory::OptimizedMalloc(static_cast<u32>(size + kODEBlockHeader), Memory::kCategoryDynamics,
                                                 kSceneDynamicsManagerSourcePath, __LINE__));
    if (!block) return nullptr;
    std::memcpy(block, &size, sizeof(size));
    gODEAllocSize.fetch_add(size, std::memory_order_relaxed);
    return block + kODEBlockHeader;
}

void ODEFree(void* pointer, dsizeint) {
    if (!pointer) return;
    u8* block = static_cast<u8*>(pointer) - kODEBlockHeader;
    dsizeint size = 0;
    std::memcpy(&size, block, sizeof(size));
    gODEAllocSize.fetch_sub(size, std::memory_order_relaxed);
    Memory::OptimizedFree(block, static_cast<u32>(size + kODEBlockHeader));
}

void* ODERealloc(void* pointer, dsizeint, dsizeint newSize) {
    if (!pointer) return ODEAlloc(newSize);
    if (newSize > 0xFFFFFFFFu - kODEBlockHeader) return nullptr;
    u8* block = static_cast<u8*>(pointer) - kODEBlockHeader;
    dsizeint oldSize = 0;
    std::memcpy(&oldSize, block, sizeof(oldSize));
    u8* moved = static_cast<u8*>(Memory::OptimizedRealloc(
        block, static_cast<u32>(oldSize + kODEBlockHeader), static_cast<u32>(newSize + kODEBlockHeader),
        Memory::kCategoryDynamics, kSceneDynamicsManagerSourcePath, __LINE__));
    if (!moved) return nullptr;
    std::memcpy(moved, &newSize, sizeof(newSize));
    gODEAllocSize.fetch_add(newSize, std::memory_order_relaxed);
    gODEAllocSize.fetch_sub(oldSize, std::memory_order_relaxed);
    return moved + kODEBlockHeader;
}

// ODE's notes (not its errors, which stop the process) go to the engine's log.
void ODEMessage(int number, const char* format, va_list arguments) {
    char text[512];
    std::vsnprintf(text, sizeof(text), format, arguments);
    Log::MessageF(Log::kCategoryDebug, "ODE message %d: %s", number, text);
}
}  // namespace

bool SceneDynamicsManager::Init() {
    if (gODEStarted) return true;
    // The hooks go in before the library allocates anything, and once: blocks made through them
    // may outlive a close and a new start.
    if (!gODEHooksInstalled) {
        dSetAllocHandler(ODEAlloc);
        dSetReallocHandler(ODERealloc);
        dSetFreeHandler(ODEFree);
        dSetMessageHandler(ODEMessage);
        gODEHooksInstalled = true;
    }
    if (!dInitODE2(0)) {
        Log::Warning(Log::kCategoryDebug, "Unable to initialize ODE");
        return false;
    }
    if (!dAllocateODEDataForThread(dAllocateMaskAll)) {
        Log::Warning(Log::kCategoryDebug, "Unable to allocate ODE data for the main thread");
        dCloseODE();
        return false;
    }
    gODEStarted = true;
    return true;
}

void SceneDynamicsManager::Shutdown() {
    if (!gODEStarted) return;
    dCloseODE();
    gODEStarted = false;
}

bool SceneDynamicsManager::IsInitialized() { return gODEStarted; }

u64 SceneDynamicsManager::GetODEAllocSize() { return gODEAllocSize.load(std::memory_order_relaxed); }

void SceneDynamicsManager::PrintODEConfiguration() {
    Log::MessageF(Log::kCategoryDebug, "ODE configuration: %s", dGetConfiguration());
    Log::MessageF(Log::kCategoryDebug, "ODE memory used: %llu", static_cast<unsigned long long>(GetODEAllocSize()));
}

}  // namespace EngineCore
}  // namespace Velmora
