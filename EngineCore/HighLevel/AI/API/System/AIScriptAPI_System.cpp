// The "system" package: its tables and bindings, each over AIScriptAPISystem. The rows with
// results that may be nil, a count of their own or a table argument have bindings written out.
#include "EngineCore/HighLevel/AI/API/System/AIScriptAPI_System.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPILuaNativeValue.h"
#include "EngineCore/HighLevel/AI/API/System/AIScriptAPISystem.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The same .def is included once for each table, and the macros defined just before the include
// decide what its rows turn into. The end row closes the table, so it must stay last.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#define AISCRIPTAPI_NOTED_FUNCTION AISCRIPTAPI_NOTED_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/System/AIScriptAPI_System.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// Second pass over the .def, this time for its constant rows.
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/System/AIScriptAPI_System.def"
    AISCRIPTAPI_END_CONSTANT_ROW};

using S = AIScriptAPISystem;

// count numbers, or as many nils when there are none.
int PushNumbers(lua_State* state, const S::Numbers& numbers, int count) {
    // The result count stays fixed whether or not there are values: an invalid pair pushes nil,
    // nil and still returns 2, so a script's later assignments do not shift. count must not exceed
    // 3, the size of aValues.
    for (int i = 0; i < count; ++i) {
        if (numbers.bValid)
            PushNumberResult(state, numbers.aValues[i]);
        else
            lua_pushnil(state);
    }
    return count;
}

// The kind bit restricts the argument to table handles, which the cast relies on. FindFiles and
// FindDirectories test for null themselves, so the bindings pass the result on unchecked.
AIVariable::Table* ReadTable(lua_State* state, int index) {
    return static_cast<AIVariable::Table*>(ReadHandleArgument(state, index, HandleKindBit(AIStack::kHandleTable)));
}
}  // namespace

// Being constexpr and defined ahead of oInstance, it allows the instance to be set up at compile
// time, before run-time initialisers that might use the package. The two tables are static, so the
// package can refer to them for the whole run.
constexpr AIScriptAPI_System::AIScriptAPI_System() : AIScriptAPIPackage("system", kFunctions, kConstants) {}

const AIScriptAPI_System AIScriptAPI_System::oInstance;

// The returned int is Lua's count of results left on the stack. From here to launch the template
// is given just the operation, which suits rows with plain arguments and at most one result.
int AIScriptAPI_system_getOSType(lua_State* state) { return AIScriptAPIBinding<&S::GetOSType>(state); }
int AIScriptAPI_system_getOSVersionString(lua_State* state) { return AIScriptAPIBinding<&S::GetOSVersionString>(state); }
int AIScriptAPI_system_getOSLanguage(lua_State* state) { return AIScriptAPIBinding<&S::GetOSLanguage>(state); }
int AIScriptAPI_system_getGPUModelDescription(lua_State* state) { return AIScriptAPIBinding<&S::GetGPUModelDescription>(state); }
int AIScriptAPI_system_getGPUDriverDescription(lua_State* state) { return AIScriptAPIBinding<&S::GetGPUDriverDescription>(state); }
int AIScriptAPI_system_getDeviceUniqueIdentifier(lua_State* state) { return AIScriptAPIBinding<&S::GetDeviceUniqueIdentifier>(state); }
int AIScriptAPI_system_getDeviceModel(lua_State* state) { return AIScriptAPIBinding<&S::GetDeviceModel>(state); }
int AIScriptAPI_system_getDeviceName(lua_State* state) { return AIScriptAPIBinding<&S::GetDeviceName>(state); }
int AIScriptAPI_system_getSupportedScreenResolutionCount(lua_State* state) { return AIScriptAPIBinding<&S::GetSupportedScreenResolutionCount>(state); }
int AIScriptAPI_system_getCurrentScreenPixelAspectRatio(lua_State* state) { return AIScriptAPIBinding<&S::GetCurrentScreenPixelAspectRatio>(state); }
int AIScriptAPI_system_getCurrentScreenPixelDensity(lua_State* state) { return AIScriptAPIBinding<&S::GetCurrentScreenPixelDensity>(state); }
int AIScriptAPI_system_getClientType(lua_State* state) { return AIScriptAPIBinding<&S::GetClientType>(state); }
int AIScriptAPI_system_setWakeLock(lua_State* state) { return AIScriptAPIBinding<&S::SetWakeLock>(state); }
int AIScriptAPI_system_getClipboardText(lua_State* state) { return AIScriptAPIBinding<&S::GetClipboardText>(state); }
int AIScriptAPI_system_setClipboardText(lua_State* state) { return AIScriptAPIBinding<&S::SetClipboardText>(state); }
int AIScriptAPI_system_getYear(lua_State* state) { return AIScriptAPIBinding<&S::GetYear>(state); }
int AIScriptAPI_system_getMonth(lua_State* state) { return AIScriptAPIBinding<&S::GetMonth>(state); }
int AIScriptAPI_system_getDayOfMonth(lua_State* state) { return AIScriptAPIBinding<&S::GetDayOfMonth>(state); }
int AIScriptAPI_system_getDayOfWeek(lua_State* state) { return AIScriptAPIBinding<&S::GetDayOfWeek>(state); }
int AIScriptAPI_system_getTimeOfDay(lua_State* state) { return AIScriptAPIBinding<&S::GetTimeOfDay>(state); }
int AIScriptAPI_system_getUnixTimestampString(lua_State* state) { return AIScriptAPIBinding<&S::GetUnixTimestampString>(state); }
int AIScriptAPI_system_areLocationUpdatesSupported(lua_State* state) { return AIScriptAPIBinding<&S::AreLocationUpdatesSupported>(state); }
int AIScriptAPI_system_areLocationUpdatesEnabled(lua_State* state) { return AIScriptAPIBinding<&S::AreLocationUpdatesEnabled>(state); }
int AIScriptAPI_system_enableLocationUpdates(lua_State* state) { return AIScriptAPIBinding<&S::EnableLocationUpdates>(state); }
int AIScriptAPI_system_areHeadingUpdatesSupported(lua_State* state) { return AIScriptAPIBinding<&S::AreHeadingUpdatesSupported>(state); }
int AIScriptAPI_system_areHeadingUpdatesEnabled(lua_State* state) { return AIScriptAPIBinding<&S::AreHeadingUpdatesEnabled>(state); }
int AIScriptAPI_system_enableHeadingUpdates(lua_State* state) { return AIScriptAPIBinding<&S::EnableHeadingUpdates>(state); }
int AIScriptAPI_system_getLastKnownHeading(lua_State* state) { return AIScriptAPIBinding<&S::GetLastKnownHeading>(state); }
int AIScriptAPI_system_getLastKnownTrueHeading(lua_State* state) { return AIScriptAPIBinding<&S::GetLastKnownTrueHeading>(state); }
int AIScriptAPI_system_hasPersistentStorageManager(lua_State* state) { return AIScriptAPIBinding<&S::HasPersistentStorageManager>(state); }
int AIScriptAPI_system_openURL(lua_State* state) { return AIScriptAPIBinding<&S::OpenURL>(state); }
int AIScriptAPI_system_getHomeDirectory(lua_State* state) { return AIScriptAPIBinding<&S::GetHomeDirectory>(state); }
int AIScriptAPI_system_getDocumentsDirectory(lua_State* state) { return AIScriptAPIBinding<&S::GetDocumentsDirectory>(state); }
int AIScriptAPI_system_getPicturesDirectory(lua_State* state) { return AIScriptAPIBinding<&S::GetPicturesDirectory>(state); }
int AIScriptAPI_system_install(lua_State* state) { return AIScriptAPIBinding<&S::Install>(state); }
int AIScriptAPI_system_isInstalled(lua_State* state) { return AIScriptAPIBinding<&S::IsInstalled>(state); }
int AIScriptAPI_system_getInstallationStatus(lua_State* state) { return AIScriptAPIBinding<&S::GetInstallationStatus>(state); }
int AIScriptAPI_system_launch(lua_State* state) { return AIScriptAPIBinding<&S::Launch>(state); }
// GetOSVersion marks its numbers valid even on failure, so scripts get 0, 0, 0 here and no nils.
int AIScriptAPI_system_getOSVersion(lua_State* state) { return PushNumbers(state, S::GetOSVersion(), 3); }

// A code that is no number (a text that does not read as one) names no capability.
int AIScriptAPI_system_getGPUCapability(lua_State* state) {
    // Code 0 is a real capability, so an argument that is no number must be stopped before it can
    // be read as one.
    return PushBooleanResult(state, IsNumberArgument(state, 1) && S::GetGPUCapability(ReadIntegerArgument(state, 1)));
}

int AIScriptAPI_system_getSupportedScreenResolutionAt(lua_State* state) {
    // The script's index is passed on unshifted, so it counts from 0 and not from 1 as Lua tables
    // do. Past the list both results are nil.
    return PushNumbers(state, S::GetSupportedScreenResolutionAt(ReadIntegerArgument(state, 1)), 2);
}

int AIScriptAPI_system_getCurrentScreenResolution(lua_State* state) {
    // Two nils come back without a device or when the mode cannot be detected.
    return PushNumbers(state, S::GetCurrentScreenResolution(), 2);
}

int AIScriptAPI_system_getClientConfigString(lua_State* state) {
    // The text argument is a temporary that ends with this statement. That is fine for value,
    // which points to the kernel's option and not into the argument.
    const String* value = S::GetClientConfigString(TextArgument(state, 1).Get());
    // Nil tells an option the host did not pass from one passed as an empty text.
    if (!value) {
        lua_pushnil(state);
        return 1;
    }
    return PushStringResult(state, *value);
}

// Arguments 2 to 33 go to the host function, strings pointing at Lua's text for the call; its
// results come back up to the first of a tag Lua has no value for.
int AIScriptAPI_system_callClientFunction(lua_State* state) {
    const KVEX::AINativeFunction function = S::FindClientFunction(TextArgument(state, 1).Get());
    // An unknown function gives no results at all, not a nil; the warning has already been logged
    // by the lookup.
    if (!function) return 0;
    // The function's name takes the first stack place and is not counted as an argument.
    const int given = lua_gettop(state) - 1;
    // A stack of 4 gives 3 arguments, an empty one gives -1 and so 0, and 40 given arguments are
    // cut to 32.
    const u32 count = given <= 0 ? 0 : given > static_cast<int>(S::kClientFunctionValues) ? S::kClientFunctionValues
                                                                                          : static_cast<u32>(given);
    KVEX::AIVariable arguments[S::kClientFunctionValues] = {};
    // Element 0 comes from stack place 2, just after the name. The values are read, not popped, so
    // Lua keeps the strings alive while the host function uses them.
    for (u32 i = 0; i < count; ++i) arguments[i] = ReadLuaNativeValue(state, static_cast<int>(i) + 2);
    KVEX::AIVariable results[S::kClientFunctionValues];
    // The results need no clearing here, as CallClientFunction sets all of them to nil first.
    const u32 usable = S::CallClientFunction(function, count, arguments, results);
    // Lua promises a C function only 20 free stack places, while up to 32 results may be pushed.
    // If the stack cannot grow, the call ends with no results although the host function has run.
    if (!lua_checkstack(state, static_cast<int>(usable))) return 0;
    // Pushed in ascending order, as Lua takes the topmost value as the last result.
    for (u32 i = 0; i < usable; ++i) PushLuaNativeValue(state, results[i]);
    return static_cast<int>(usable);
}

int AIScriptAPI_system_getLastKnownLocation(lua_State* state) {
    // Without a location these are three zeros, not nils, since the operation marks them valid.
    return PushNumbers(state, S::GetLastKnownLocation(), 3);
}

int AIScriptAPI_system_openPersistentStorageManager(lua_State* state) {
    // The stack height tells an omitted argument from a nil one: with (1, 2) the flag defaults to
    // true, while with (1, 2, nil) the count is 3 and the flag is read from the nil.
    return PushBooleanResult(state, S::OpenPersistentStorageManager(
                                        static_cast<u32>(lua_gettop(state)), ReadIntegerArgument(state, 1),
                                        ReadIntegerArgument(state, 2), ReadBooleanArgument(state, 3)));
}

int AIScriptAPI_system_findFiles(lua_State* state) {
    // The names go into the table of argument 1; the script gets only the boolean. Both text
    // arguments live until the end of the statement, so their views hold throughout the search.
    return PushBooleanResult(state, S::FindFiles(ReadTable(state, 1), TextArgument(state, 2).Get(),
                                                 TextArgument(state, 3).Get()));
}

int AIScriptAPI_system_findDirectories(lua_State* state) {
    // As in findFiles, but without a filter argument.
    return PushBooleanResult(state, S::FindDirectories(ReadTable(state, 1), TextArgument(state, 2).Get()));
}

int AIScriptAPI_system_getDirectoryFreeSpace(lua_State* state) {
    // Pushes the kilobytes alone, or a single nil when the amount cannot be had.
    return PushNumbers(state, S::GetDirectoryFreeSpace(TextArgument(state, 1).Get()), 1);
}

}  // namespace EngineCore
}  // namespace Velmora
