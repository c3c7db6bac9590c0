// What the native binding benchmarks share: a running game, whose script runtime holds the
// handles, and a native API table filled by the registration routine; and that with one object
// under test held by a handle.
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
    // The handle table emptied, then a handle to object made again (it takes the first entry).
    KVEX::AIVariable FreshHandle(EngineCore::u32 kind, void* object) const {
        pStack->ClearTemporaryHandles();
        return Handle(kind, object);
    }
    EngineCore::AIStack* Stack() const { return pStack; }

private:
    QuietKernel oKernel;
    EngineCore::AINativeAPI oTable;
    EngineCore::AIStack* pStack = nullptr;
};

// A native set-up holding the object under test, released with the set-up, and one temporary handle
// on it: as the number a Lua loop passes and as a native argument.
class ObjectHandleSetup {
public:
    ~ObjectHandleSetup() { ReleaseObject(); }
    const NativeSetup& Native() const { return oNative; }
    EngineCore::u32 GetHandle() const { return iHandle; }
    const KVEX::AIVariable& GetHandleArgument() const { return oHandle; }
    bool IsReady() const { return iHandle != 0 && iHandle != EngineCore::AIStack::kInvalidHandle; }

protected:
    // The object the set-up holds from now on (null for none).
    void Hold(EngineCore::Object* object) { pObject = object; }
    // Hands out the handle on the object held: the set-up is then ready.
    void MakeHandle() {
        if (!pObject || !oNative.Stack()) return;
        iHandle = oNative.Stack()->CreateTemporaryHandle(EngineCore::AIStack::kHandleObject, pObject, false);
        oHandle.SetHandleValue(iHandle);
    }
    void ReleaseObject() {
        if (pObject) pObject->Release();
        pObject = nullptr;
    }

    NativeSetup oNative;

private:
    EngineCore::Object* pObject = nullptr;
    EngineCore::u32 iHandle = 0;
    KVEX::AIVariable oHandle = {};
};

}  // namespace Bench
}  // namespace Velmora
