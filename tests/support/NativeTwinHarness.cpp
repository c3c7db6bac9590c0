// The twin harness: the script global native ( "package.function", ... ) calls a native binding
// through the kernel's table and hands its results back to the script.
#include "tests/support/NativeTwinHarness.h"

#include <gtest/gtest.h>

#include <lua.hpp>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AINativeAPI.h"
#include "EngineCore/HighLevel/AI/ScriptAPI.h"
#include "EngineCore/KVEX/KVEXAIVariable.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace Test {

using namespace EngineCore;

namespace {

constexpr int kMaxArguments = 32;
constexpr int kSpareEntries = 8;
constexpr int kResultRoom = 16;
// A tag no reader knows, for values native code cannot have (tables, functions).
constexpr u8 kOtherTag = 0x55;

std::map<std::string, KVEX::AINativeFunction>& UnlistedNatives() {
    static std::map<std::string, KVEX::AINativeFunction> natives;
    return natives;
}

std::map<std::string, int>& ResultCounts() {
    static std::map<std::string, int> counts;
    return counts;
}
std::set<std::string>& NoResultNatives() {
    static std::set<std::string> natives;
    return natives;
}
std::set<std::string>& PointerResultNatives() {
    static std::set<std::string> natives;
    return natives;
}

std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}
void KeepMessage(int category, const char* text) { Lines().push_back("M:" + std::to_string(category) + ":" + text); }
void KeepWarning(int category, const char* text) { Lines().push_back("W:" + std::to_string(category) + ":" + text); }
void KeepError(int category, const char* text) { Lines().push_back("E:" + std::to_string(category) + ":" + text); }

// The poison that fills every entry the binding must neither read nor write: a string that no
// case uses, so reading it shows in the results.
KVEX::AIVariable Poison() {
    KVEX::AIVariable value = {};
    value.iTag = KVEX::AIVariable::kTagString;
    value.szString = "<past argc>";
    return value;
}

// How many names a row's result list holds.
int ResultCount(const char* results) {
    if (!results || !*results) return 0;
    int count = 1;
    for (; *results; ++results) count += *results == ',';
    return count;
}

// The script package row of "package.function", null when there is none.
const ScriptAPIFunction* FindScriptRow(const std::string& package, const std::string& function) {
    const ScriptAPI* api = Kernel::GetInstance()->GetScriptAPI();
    for (u32 p = 0; api && p < api->GetPackageCount(); ++p) {
        const ScriptAPIPackage* rows = api->GetPackageAt(p);
        if (package != rows->GetName()) continue;
        for (u32 f = 0; f < rows->GetFunctionsCount(); ++f)
            if (function == rows->GetFunctionAt(f)->szName) return rows->GetFunctionAt(f);
    }
    return nullptr;
}

int CallNative(lua_State* state) {
    // Lua's errors jump past destructors: raised before anything owns memory.
    const int argc = lua_gettop(state) - 1;
    if (argc > kMaxArguments) return luaL_error(state, "too many arguments");
    const std::string key = luaL_checkstring(state, 1);
    const size_t dot = key.find('.');
    const std::string package = key.substr(0, dot), function = key.substr(dot + 1);
    const KVEX::AINativeFunction native = NativeTwinHarness::FindNative(key);
    const ScriptAPIFunction* row = FindScriptRow(package, function);
    // A row native code alone reaches has no script row; its count is the one the test expects.
    if (!native) {
        ADD_FAILURE() << key << " has no native binding in the kernel's table";
        return 0;
    }

    KVEX::AIVariable args[kMaxArguments + kSpareEntries];
    for (KVEX::AIVariable& value : args) value = Poison();
    for (int i = 0; i < argc; ++i) {
        const int index = i + 2;
        KVEX::AIVariable& value = args[i];
        switch (lua_type(state, index)) {
            case LUA_TNIL:
                value.SetNilValue();
                break;
            case LUA_TNUMBER:
                value.SetNumberValue(static_cast<float>(lua_tonumber(state, index)));
                break;
            case LUA_TBOOLEAN:
                value.SetBooleanValue(lua_toboolean(state, index) != 0);
                break;
            case LUA_TSTRING:
                // Lua's own characters stay while the argument is on the stack.
                value.SetNilValue();
                value.iTag = KVEX::AIVariable::kTagString;
                value.szString = lua_tostring(state, index);
                break;
            case LUA_TLIGHTUSERDATA:
                // A handle value, or a raw address (its whole 8 bytes) for the rows that take one.
                value.SetNilValue();
                value.iTag = KVEX::AIVariable::kTagHandle;
                value.iBits = static_cast<u64>(reinterpret_cast<uintptr_t>(lua_touserdata(state, index)));
                break;
            default:
                value.SetNilValue();
                value.iTag = kOtherTag;
                break;
        }
    }
    KVEX::AIVariable results[kResultRoom];
    for (KVEX::AIVariable& value : results) value = Poison();
    const int count = native(argc, args, results);
    // A row whose results are "..." gives as many as it finds; some rows may give none at all.
    const auto expected = ResultCounts().find(key);
    if (expected != ResultCounts().end())
        EXPECT_EQ(count, expected->second) << key << " returned another count than the test expects";
    else if (row && std::strcmp(row->szReturns, "...") != 0 && !(count == 0 && NoResultNatives().count(key)))
        EXPECT_EQ(count, ResultCount(row->szReturns)) << key << " returned another count than its row's";
    for (int i = count < 0 ? 0 : count; i < kResultRoom; ++i)
        EXPECT_EQ(std::memcmp(&results[i], &args[kMaxArguments], sizeof(KVEX::AIVariable)), 0)
            << key << " wrote result entry " << i << " past its count";
    if (count < 0 || count > kResultRoom) return 0;
    for (int i = 0; i < count; ++i) {
        const KVEX::AIVariable& value = results[i];
        switch (value.iTag) {
            case KVEX::AIVariable::kTagNumber:
                lua_pushnumber(state, value.fNumber);
                break;
            case KVEX::AIVariable::kTagString:
                lua_pushstring(state, value.szString ? value.szString : "");
                break;
            case KVEX::AIVariable::kTagBoolean:
                lua_pushboolean(state, value.iBoolean & 1);
                break;
            case KVEX::AIVariable::kTagHandle:
                if (PointerResultNatives().count(key))
                    lua_pushlightuserdata(state, reinterpret_cast<void*>(static_cast<uintptr_t>(value.iBits)));
                else
                    AIStack::PushTemporaryHandle(state, value.iHandle);
                break;
            default:
                lua_pushnil(state);
                break;
        }
    }
    return count;
}

// address ( n ): the light user data n, a raw address for the rows native code alone reaches.
// tostring of a value, but a handle of the running call is written as if the call's handles were
// numbered from 1 ("userdata: 0x1" for its first), so that results do not depend on the calls
// made before it.
int ShowValue(lua_State* state) {
    const AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    const uintptr_t value = reinterpret_cast<uintptr_t>(lua_touserdata(state, 1));
    if (stack && lua_islightuserdata(state, 1) && stack->GetTemporaryHandle(state, 1)) {
        const u32 place = static_cast<u32>(value) - stack->GetFirstTemporaryHandleValue();
        lua_pushfstring(state, "userdata: %p", reinterpret_cast<void*>(static_cast<uintptr_t>(place) + 1));
        return 1;
    }
    lua_getglobal(state, "tostring");
    lua_pushvalue(state, 1);
    lua_call(state, 1, 1);
    return 1;
}

int PushAddress(lua_State* state) {
    lua_pushlightuserdata(state, reinterpret_cast<void*>(static_cast<uintptr_t>(lua_tonumber(state, 1))));
    return 1;
}

}  // namespace

KVEX::AINativeFunction NativeTwinHarness::FindNative(const std::string& key) {
    const AINativeAPI* table = static_cast<const AINativeAPI*>(Kernel::GetInstance()->GetNativeAPI());
    // Most rows are found by the hash of their key at once; pinned identifiers by a walk.
    const u32 hashed = FindAINativeAPISlot(AINativeAPIHash(key.c_str()));
    if (table && hashed != kInvalidIndex) {
        const AINativeAPIRow& row = GetAINativeAPIRow(hashed);
        if (row.szFunction && key == std::string(row.szPackage) + "." + row.szFunction && table->GetSlot(hashed))
            return table->GetSlot(hashed);
    }
    for (u32 slot = 0; table && slot < kAINativeAPISlotCount; ++slot) {
        const AINativeAPIRow& row = GetAINativeAPIRow(slot);
        if (row.szFunction && key == std::string(row.szPackage) + "." + row.szFunction && table->GetSlot(slot))
            return table->GetSlot(slot);
    }
    const auto unlisted = UnlistedNatives().find(key);
    return unlisted == UnlistedNatives().end() ? nullptr : unlisted->second;
}

void NativeTwinHarness::AddUnlistedNative(const std::string& key, KVEX::AINativeFunction function) {
    UnlistedNatives()[key] = function;
}

void NativeTwinHarness::ExpectResultCount(const std::string& key, int count) { ResultCounts()[key] = count; }

void NativeTwinHarness::ExpectPointerResults(const std::string& key) { PointerResultNatives().insert(key); }

void NativeTwinHarness::SetUp() {
    ScriptHarness::SetUp();
    SetGlobalFunction("native", CallNative);
    SetGlobalFunction("address", PushAddress);
    SetGlobalFunction("showValue", ShowValue);
    ASSERT_TRUE(RunCommand("function show ( ... ) local s = select ( '#', ... ) .. ':' "
                           "for i = 1, select ( '#', ... ) do local v = select ( i, ... ) "
                           "s = s .. ' ' .. type ( v ) .. '=' .. showValue ( v ) end return s end"));
    // Registers the harness's model now, so that its log lines stay out of the cases'.
    ASSERT_EQ(Run(""), "");
    Log::SetMessageCallback(KeepMessage);
    Log::SetWarningCallback(KeepWarning);
    Log::SetErrorCallback(KeepError);
}

void NativeTwinHarness::AllowNoResult(const std::string& key) { NoResultNatives().insert(key); }

void NativeTwinHarness::TearDown() {
    UnlistedNatives().clear();
    ResultCounts().clear();
    NoResultNatives().clear();
    PointerResultNatives().clear();
    Log::Enable(true);
    Log::SetMessageCallback(nullptr);
    Log::SetWarningCallback(nullptr);
    Log::SetErrorCallback(nullptr);
    ScriptHarness::TearDown();
}

TwinOutcome NativeTwinHarness::RunCall(const std::string& call, const std::string& prelude) {
    Lines().clear();
    TwinOutcome outcome;
    outcome.sResults = Run(prelude + "\ntrace = show ( " + call + " )");
    outcome.aLines = Lines();
    return outcome;
}

TwinOutcome NativeTwinHarness::RunScript(const std::string& function, const std::string& arguments,
                                         const std::string& prelude) {
    return RunCall(function + " ( " + arguments + " )", prelude);
}

TwinOutcome NativeTwinHarness::RunNative(const std::string& function, const std::string& arguments,
                                         const std::string& prelude) {
    return RunCall("native ( '" + function + "'" + (arguments.empty() ? "" : ", " + arguments) + " )", prelude);
}

TwinOutcome NativeTwinHarness::RunTwins(const std::string& function, const std::string& arguments,
                                        const std::string& prelude) {
    const TwinOutcome script = RunScript(function, arguments, prelude);
    const TwinOutcome native = RunNative(function, arguments, prelude);
    EXPECT_EQ(native.sResults, script.sResults) << function << " ( " << arguments << " )";
    EXPECT_EQ(native.aLines, script.aLines) << function << " ( " << arguments << " )";
    return script;
}

bool NativeTwinHarness::AddPluginFunctions(const KVEX::AIFunction* functions, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        if (Stack()->AddNativePluginFunction(&functions[i]) != i) return false;
    }
    return true;
}

void* NativeTwinHarness::FailTestPlugin(const char* path, const char* reason, void* library) {
    ADD_FAILURE() << path << ": " << (reason ? reason : "cannot be opened");
    if (library) dlclose(library);
    return nullptr;
}

}  // namespace Test
}  // namespace Velmora
