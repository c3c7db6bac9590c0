// A script package: one Lua table of engine functions and constants (such as "object"), described
// by a static table of function rows and one of constant rows. Every package class derives from
// ScriptAPIPackage and has one static instance.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

struct lua_State;

namespace Velmora {
namespace EngineCore {

// One function of a package: its name in the package table and its binding, then documentation
// texts (result and argument names, comma-separated, "" for none) and the hidden flag, which the
// runtime does not read. Two rows may share a binding: one operation under two names.
struct ScriptAPIFunction {
    const char* szName;
    int (*pFunction)(lua_State* state);
    const char* szReturns;
    const char* szArguments;
    const char* szNote;
    u32 iHidden;
};

// What a generated variable accessor keeps of its variable: its index among the variables of the
// model whose revision is given (0: none yet).
struct ScriptAPIVariableSlot {
    u32 iRevision;
    u32 iIndex;
};
typedef int (*ScriptAPIVariableSlotAccessor)(lua_State* state, ScriptAPIVariableSlot& slot, int arguments);

// One constant of a package: its name, its type (kTypeNumber or kTypeString) and its value.
struct ScriptAPIConstant {
    enum Type : u32 { kTypeNumber = 1, kTypeString = 2 };

    const char* szName;
    u32 iType;
    union {
        float fNumber;
        const char* szString;
    };
    u32 iHidden;
};

class ScriptAPIPackage {
public:
    virtual ~ScriptAPIPackage() = default;
    // The package's Lua name.
    virtual const char* GetName() const = 0;
    // A description of the package; none has one.
    virtual const char* GetDescription() const { return ""; }
    virtual u32 GetFunctionsCount() const = 0;
    virtual u32 GetConstantsCount() const = 0;
    // The rows; the index must be below the count.
    virtual const ScriptAPIFunction* GetFunctionAt(u32 index) const = 0;
    virtual const ScriptAPIConstant* GetConstantAt(u32 index) const = 0;
    // The package's variable accessor (the "ai" package's "setget") in the form a generated
    // accessor runs it in its own frame: with the slot the generated accessor keeps and the count
    // of its arguments (from index 1: the value to assign when there is exactly one), the
    // variable's name at the index AIStack::kAccessorNameUpvalue names; it pushes the
    // variable's value and returns 1. Null: the accessor is given the variable's name first, as a
    // call from Lua gives it.
    virtual ScriptAPIVariableSlotAccessor GetVariableSlotAccessor() const { return nullptr; }
};

}  // namespace EngineCore
}  // namespace Velmora
