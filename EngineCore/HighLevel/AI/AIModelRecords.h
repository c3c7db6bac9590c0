// The entries of an AI model's tables: a variable with its initial value and designer settings, a
// function, a state with its three pieces of code, and a handler. Functions, states and handlers
// hold counted references to their scripts.
#pragma once

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

// A counted reference to a script, null allowed.
class AIScriptRef {
public:
    AIScriptRef() : pScript(nullptr) {}
    AIScriptRef(const AIScriptRef& other) : pScript(nullptr) { Set(other.pScript); }
    AIScriptRef& operator=(const AIScriptRef& other) {
        Set(other.pScript);
        return *this;
    }
    ~AIScriptRef() { Set(nullptr); }

    Script* Get() const { return pScript; }
    // Releases the script held before and keeps a reference on the new one.
    void Set(Script* script) {
        if (script) script->AddRef();
        if (pScript) pScript->Release();
        pScript = script;
    }

private:
    Script* pScript;
};

struct AIVariableTemplate {
    enum Flags : u8 { kFlagHidden = 0x01 };

    // The number 0, empty texts, view type 0, flags 0.
    AIVariableTemplate() : iDesignerViewType(0), iFlags(0) { oValue.SetNumberValue(0.0f); }

    // Its type is the variable's type.
    AIVariable oValue;
    String sDescription;
    u8 iDesignerViewType;
    u8 iFlags;
    String sDesignerViewParams;
};

struct AIFunction {
    Script* GetScript() const { return oScript.Get(); }
    void SetScript(Script* script) { oScript.Set(script); }

    AIScriptRef oScript;
};

struct AIState {
    enum Flags : u8 { kFlagOnEnterEmpty = 0x01, kFlagOnLoopEmpty = 0x02, kFlagOnLeaveEmpty = 0x04 };

    AIState() : iFlags(0) {}

    Script* GetOnEnterScript() const { return oOnEnter.Get(); }
    Script* GetOnLoopScript() const { return oOnLoop.Get(); }
    Script* GetOnLeaveScript() const { return oOnLeave.Get(); }
    void SetOnEnterScript(Script* script) { oOnEnter.Set(script); }
    void SetOnLoopScript(Script* script) { oOnLoop.Set(script); }
    void SetOnLeaveScript(Script* script) { oOnLeave.Set(script); }
    void SetOnEnterScriptAsEmpty(bool empty) { SetFlag(kFlagOnEnterEmpty, empty); }
    void SetOnLoopScriptAsEmpty(bool empty) { SetFlag(kFlagOnLoopEmpty, empty); }
    void SetOnLeaveScriptAsEmpty(bool empty) { SetFlag(kFlagOnLeaveEmpty, empty); }

    void SetFlag(u8 flag, bool set) { iFlags = static_cast<u8>(set ? iFlags | flag : iFlags & ~flag); }

    AIScriptRef oOnEnter;
    AIScriptRef oOnLoop;
    AIScriptRef oOnLeave;
    // The empty flags, and other bits as loaded.
    u8 iFlags;
};

struct AIHandler {
    enum Flags : u8 { kFlagCustom = 0x02, kFlagEmpty = 0x04 };

    AIHandler() : iFlags(0) {}

    Script* GetScript() const { return oScript.Get(); }
    void SetScript(Script* script) { oScript.Set(script); }
    // A handler named by the model's author rather than one of the engine's events.
    void SetAsCustom(bool custom) { SetFlag(kFlagCustom, custom); }
    void SetAsEmpty(bool empty) { SetFlag(kFlagEmpty, empty); }
    bool IsEmpty() const { return (iFlags & kFlagEmpty) != 0; }

    void SetFlag(u8 flag, bool set) { iFlags = static_cast<u8>(set ? iFlags | flag : iFlags & ~flag); }

    AIScriptRef oScript;
    // The custom and empty flags, and other bits as loaded.
    u8 iFlags;
};

}  // namespace EngineCore
}  // namespace Velmora
