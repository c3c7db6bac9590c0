// What the native binding benchmarks share: a running game, whose script runtime holds the
// handles, and a native API table filled by the registration routine; and that with one object
// handle for the benchmarks that call a package's rows on one object.
#pragma once

#include <string>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AINativeAPI.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "bench/GrowthCase.h"

namespace Velmora {
namespace Bench {

// The slot of package.function in table; null without one.
inline KVEX::AINativeFunction FindNativeSlot(const EngineCore::AINativeAPI& table, const char* package,
                                             const char* function) {
    for (EngineCore::u32 slot = 0; slot < EngineCore::AINativeAPI::kSlotCount; ++slot) {
        const EngineCore::AINativeAPIRow& row = EngineCore::GetAINativeAPIRow(slot);
        if (row.szFunction && std::string(row.szPackage) == package && std::string(row.szFunction) == function)
            return table.GetSlot(slot);
    }
    return nullptr;
}

class NativeSetup {
public:
    NativeSetup() {
        EngineCore::AINativeAPI::RegisterCallbacks(&oTable);
        EngineCore::Game* game = EngineCore::Game::Create();
        if (!game) return;
        oKernel->SetCurrentGame(game);
        game->Release();
        pStack = oKernel->GetCurrentAIStack();
    }
    ~NativeSetup() { oKernel->SetCurrentGame(nullptr); }

    // The slot of package.function; null without one.
    KVEX::AINativeFunction Find(const char* package, const char* function) const {
        return FindNativeSlot(oTable, package, function);
    }
    // A handle argument to object, of that kind, valid until ClearTemporaryHandles.
    KVEX::AIVariable Handle(EngineCore::u32 kind, void* object) const {
        KVEX::AIVariable value = {};
        value.SetHandleValue(pStack->CreateTemporaryHandle(kind, object, false));
        return value;
    }
    EngineCore::AIStack* Stack() const { return pStack; }

private:
    QuietKernel oKernel;
    EngineCore::AINativeAPI oTable;
    EngineCore::AIStack* pStack = nullptr;
};

// A running game holding one handle (not owned) on an object the benchmark makes and releases;
// ready once Hold has been given the object.
class ObjectHandleSetup {
public:
    void Hold(EngineCore::Object* object) {
        iHandle = oNative.Stack()->CreateTemporaryHandle(EngineCore::AIStack::kHandleObject, object, false);
        oHandle.SetHandleValue(iHandle);
    }
    const NativeSetup& Native() const { return oNative; }
    EngineCore::u32 GetHandle() const { return iHandle; }
    // The handle as a native argument.
    const KVEX::AIVariable& GetHandleArgument() const { return oHandle; }
    bool IsReady() const { return iHandle != 0 && iHandle != EngineCore::AIStack::kInvalidHandle; }

private:
    NativeSetup oNative;
    EngineCore::u32 iHandle = 0;
    KVEX::AIVariable oHandle = {};
};

}  // namespace Bench
}  // namespace Velmora
