// Base of the engine's script packages: the package's Lua name and its two static row tables,
// each closed by an end row (all zero but the hidden flag) that the counts leave out. A package
// lists its rows once, in its AIScriptAPI_<Package>.def file, as
//   AISCRIPTAPI_FUNCTION(name, binding, hidden, "results", "arguments", native, identifier)
//   AISCRIPTAPI_NOTED_FUNCTION(name, binding, hidden, "results", "arguments", "note", native,
//                              identifier)             (a row with a note, such as a deprecation)
//   AISCRIPTAPI_NATIVE(name, native, identifier)         (a function native code alone reaches)
//   AISCRIPTAPI_SCRIPT_FUNCTION(name, binding, hidden, "results", "arguments")
//                                                       (a function scripts alone reach, such as an
//                                                        older name of another row)
//   AISCRIPTAPI_NOTED_SCRIPT_FUNCTION(name, binding, hidden, "results", "arguments", "note")
//                                                       (the same with a note)
//   AISCRIPTAPI_CONSTANT(name, value, hidden)           (a number constant)
// and its source expands them into the tables with the macros below. The native columns feed the
// native API table (AINativeAPIRows.h): native is NATIVE(function), UNLISTED(function) (a native
// binding that is built but never offered, its slot staying empty) or NO_NATIVE, identifier the
// function's 32-bit native identifier, AUTO for the hash of "package.function".
#pragma once

#include "EngineCore/HighLevel/AI/ScriptAPIPackage.h"

namespace KVEX {
struct AIVariable;
}  // namespace KVEX

namespace Velmora {
namespace EngineCore {

// A handle result of a package operation: a new temporary handle of that kind to the object, nil
// for no object unless bEvenWithoutObject asks for a handle without target.
struct AIScriptAPIHandleResult {
    u32 iKind = 0;
    void* pObject = nullptr;
    bool bEvenWithoutObject = false;
};

class AIScriptAPIPackage : public ScriptAPIPackage {
public:
    template <u32 FunctionRows, u32 ConstantRows>
    constexpr AIScriptAPIPackage(const char* name, const ScriptAPIFunction (&functions)[FunctionRows],
                                 const ScriptAPIConstant (&constants)[ConstantRows])
        : szName(name),
          pFunctions(functions),
          iFunctionCount(FunctionRows - 1),
          pConstants(constants),
          iConstantCount(ConstantRows - 1) {}

    const char* GetName() const override { return szName; }
    u32 GetFunctionsCount() const override { return iFunctionCount; }
    u32 GetConstantsCount() const override { return iConstantCount; }
    // No range check: the index stays below the count (the count itself gives the end row).
    const ScriptAPIFunction* GetFunctionAt(u32 index) const override { return &pFunctions[index]; }
    const ScriptAPIConstant* GetConstantAt(u32 index) const override { return &pConstants[index]; }

private:
    const char* szName;
    const ScriptAPIFunction* pFunctions;
    u32 iFunctionCount;
    const ScriptAPIConstant* pConstants;
    u32 iConstantCount;
};

}  // namespace EngineCore
}  // namespace Velmora

// Row expansions of a .def file (each .def undefines both macros at its end).
#define AISCRIPTAPI_FUNCTION_ROW(name, binding, hidden, results, arguments, native, identifier) \
    {#name, binding, results, arguments, "", hidden},
#define AISCRIPTAPI_SCRIPT_FUNCTION_ROW(name, binding, hidden, results, arguments) \
    {#name, binding, results, arguments, "", hidden},
#define AISCRIPTAPI_NOTED_SCRIPT_FUNCTION_ROW(name, binding, hidden, results, arguments, note) \
    {#name, binding, results, arguments, note, hidden},
#define AISCRIPTAPI_NOTED_FUNCTION_ROW(name, binding, hidden, results, arguments, note, native, identifier) \
    {#name, binding, results, arguments, note, hidden},
#define AISCRIPTAPI_CONSTANT_ROW(name, value, hidden) \
    {#name, ::Velmora::EngineCore::ScriptAPIConstant::kTypeNumber, {value}, hidden},
#define AISCRIPTAPI_FUNCTION_DECLARATION(name, binding, hidden, results, arguments, native, identifier) \
    int binding(lua_State* state);
#define AISCRIPTAPI_END_FUNCTION_ROW {nullptr, nullptr, nullptr, nullptr, nullptr, 1}
#define AISCRIPTAPI_END_CONSTANT_ROW {nullptr, 0, {0.0f}, 1}

// The parameters of every native binding (AIScriptAPINative.h), and the declarations of a
// package's native bindings from its rows, for its package header: NATIVE(function) declares
// the function, UNLISTED(function) too, NO_NATIVE nothing.
#define AISCRIPTAPI_NATIVE_PARAMETERS int argc, const KVEX::AIVariable *args, KVEX::AIVariable *results
#define AISCRIPTAPI_NATIVE_DECLARE_NO_NATIVE
#define AISCRIPTAPI_NATIVE_DECLARE_NATIVE(function) int function(AISCRIPTAPI_NATIVE_PARAMETERS);
#define AISCRIPTAPI_NATIVE_DECLARE_UNLISTED(function) int function(AISCRIPTAPI_NATIVE_PARAMETERS);
#define AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION(name, binding, hidden, results, arguments, native, identifier) \
    AISCRIPTAPI_NATIVE_DECLARE_##native
#define AISCRIPTAPI_NATIVE_ONLY_DECLARATION(name, native, identifier) AISCRIPTAPI_NATIVE_DECLARE_##native
