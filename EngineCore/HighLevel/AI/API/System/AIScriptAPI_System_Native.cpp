// The "system" package's native bindings, each over AIScriptAPISystem as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/System/AIScriptAPISystem.h"
#include "EngineCore/HighLevel/AI/API/System/AIScriptAPI_System.h"

namespace Velmora {
namespace EngineCore {

namespace {
using S = AIScriptAPISystem;

// count numbers, or as many nils when there are none.
int WriteNumbers(KVEX::AIVariable* results, const S::Numbers& numbers, int count) {
    // The validity flag belongs to the whole set, so the results are all numbers or all nils,
    // never a mix. The number of results is the same either way: a version that cannot be had
    // still gives three nils, and a script that unpacks three values keeps its positions. The
    // caller must have room for count results, and count must not pass the size of aValues.
    for (int i = 0; i < count; ++i) {
        if (numbers.bValid)
            WriteNativeNumber(results[i], numbers.aValues[i]);
        else
            WriteNativeNil(results[i]);
    }
    return count;
}

// The last argument is a set of accepted handle kinds, one bit for each, here only the table's.
// The cast below checks nothing itself, so it relies on this mask: adding another kind's bit would
// let a pointer to something else be used as a table.
AIVariable::Table* ReadNativeTable(int argc, const KVEX::AIVariable* args, int index) {
    return static_cast<AIVariable::Table*>(ReadNativeHandle(argc, args, index, 1u << AIStack::kHandleTable));
}

// An argument for a host function: nil, numbers, booleans (their low bit) and handles as they
// are, a string pointing at the caller's text ("" for none); any other tag nil.
KVEX::AIVariable ClientArgument(const KVEX::AIVariable& value) {
    // The zeroed record is already the nil that the default case returns, so that case has nothing
    // to set.
    KVEX::AIVariable argument = {};
    switch (value.iTag) {
        case KVEX::AIVariable::kTagNumber:
            argument.SetNumberValue(value.fNumber);
            break;
        case KVEX::AIVariable::kTagString:
            // Only the pointer is stored, so the argument stays good just as long as the caller's
            // text does. That covers a host call made before the binding returns, but not one that
            // keeps the pointer. A null pointer becomes "", so the host function never receives a
            // string argument without text.
            argument.iTag = KVEX::AIVariable::kTagString;
            argument.szString = value.szString ? value.szString : "";
            break;
        case KVEX::AIVariable::kTagBoolean:
            // Only the lowest bit decides: 1 and 3 read as true, 0 and 2 as false.
            argument.SetBooleanValue((value.iBoolean & 1) != 0);
            break;
        case KVEX::AIVariable::kTagHandle:
            // The handle is passed on with no check of its kind; unlike ReadNativeTable, this does
            // not look at what it names.
            argument.SetHandleValue(value.iHandle);
            break;
        default:
            break;
    }
    return argument;
}

// A host function's result for the caller; a string is copied into the pool.
void WriteClientResult(KVEX::AIVariable& result, const KVEX::AIVariable& value) {
    // A string cannot go through ClientArgument here, as that would leave the caller's result
    // pointing at the host's text, which may not outlive the call. The other tags carry their
    // value in the record itself, so the same conversion serves both directions.
    if (value.iTag == KVEX::AIVariable::kTagString)
        WriteNativeString(result, value.szString ? value.szString : "");
    else
        result = ClientArgument(value);
}
}  // namespace

// The operation is a template argument, not a call, so nothing here reads arguments or writes
// results by hand; the binding does both. The functions from here down to launch all have this
// form. Those after them are written out because they return several values, may return nil, take
// a table or treat their arguments in a special way.
int KVEX_AIScriptAPI_system_getOSType(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::GetOSType>(argc, args, results);
}
int KVEX_AIScriptAPI_system_getOSVersionString(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::GetOSVersionString>(argc, args, results);
}
int KVEX_AIScriptAPI_system_getOSLanguage(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::GetOSLanguage>(argc, args, results);
}
int KVEX_AIScriptAPI_system_getGPUModelDescription(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::GetGPUModelDescription>(argc, args, results);
}
int KVEX_AIScriptAPI_system_getGPUDriverDescription(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::GetGPUDriverDescription>(argc, args, results);
}
int KVEX_AIScriptAPI_system_getDeviceUniqueIdentifier(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::GetDeviceUniqueIdentifier>(argc, args, results);
}
int KVEX_AIScriptAPI_system_getDeviceModel(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::GetDeviceModel>(argc, args, results);
}
int KVEX_AIScriptAPI_system_getDeviceName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::GetDeviceName>(argc, args, results);
}
int KVEX_AIScriptAPI_system_getSupportedScreenResolutionCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::GetSupportedScreenResolutionCount>(argc, args, results);
}
int KVEX_AIScriptAPI_system_getCurrentScreenPixelAspectRatio(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::GetCurrentScreenPixelAspectRatio>(argc, args, results);
}
int KVEX_AIScriptAPI_system_getCurrentScreenPixelDensity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::GetCurrentScreenPixelDensity>(argc, args, results);
}
int KVEX_AIScriptAPI_system_getClientType(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::GetClientType>(argc, args, results);
}
int KVEX_AIScriptAPI_system_setWakeLock(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::SetWakeLock>(argc, args, results);
}
int KVEX_AIScriptAPI_system_getClipboardText(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::GetClipboardText>(argc, args, results);
}
int KVEX_AIScriptAPI_system_setClipboardText(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::SetClipboardText>(argc, args, results);
}
int KVEX_AIScriptAPI_system_getYear(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::GetYear>(argc, args, results);
}
int KVEX_AIScriptAPI_system_getMonth(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::GetMonth>(argc, args, results);
}
int KVEX_AIScriptAPI_system_getDayOfMonth(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::GetDayOfMonth>(argc, args, results);
}
int KVEX_AIScriptAPI_system_getDayOfWeek(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::GetDayOfWeek>(argc, args, results);
}
int KVEX_AIScriptAPI_system_getTimeOfDay(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::GetTimeOfDay>(argc, args, results);
}
int KVEX_AIScriptAPI_system_getUnixTimestampString(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::GetUnixTimestampString>(argc, args, results);
}
int KVEX_AIScriptAPI_system_areLocationUpdatesSupported(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::AreLocationUpdatesSupported>(argc, args, results);
}
int KVEX_AIScriptAPI_system_areLocationUpdatesEnabled(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::AreLocationUpdatesEnabled>(argc, args, results);
}
int KVEX_AIScriptAPI_system_enableLocationUpdates(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::EnableLocationUpdates>(argc, args, results);
}
int KVEX_AIScriptAPI_system_areHeadingUpdatesSupported(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::AreHeadingUpdatesSupported>(argc, args, results);
}
int KVEX_AIScriptAPI_system_areHeadingUpdatesEnabled(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::AreHeadingUpdatesEnabled>(argc, args, results);
}
int KVEX_AIScriptAPI_system_enableHeadingUpdates(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::EnableHeadingUpdates>(argc, args, results);
}
int KVEX_AIScriptAPI_system_getLastKnownHeading(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::GetLastKnownHeading>(argc, args, results);
}
int KVEX_AIScriptAPI_system_getLastKnownTrueHeading(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::GetLastKnownTrueHeading>(argc, args, results);
}
int KVEX_AIScriptAPI_system_hasPersistentStorageManager(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::HasPersistentStorageManager>(argc, args, results);
}
int KVEX_AIScriptAPI_system_openURL(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::OpenURL>(argc, args, results);
}
int KVEX_AIScriptAPI_system_getHomeDirectory(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::GetHomeDirectory>(argc, args, results);
}
int KVEX_AIScriptAPI_system_getDocumentsDirectory(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::GetDocumentsDirectory>(argc, args, results);
}
int KVEX_AIScriptAPI_system_getPicturesDirectory(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::GetPicturesDirectory>(argc, args, results);
}
int KVEX_AIScriptAPI_system_install(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::Install>(argc, args, results);
}
int KVEX_AIScriptAPI_system_isInstalled(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::IsInstalled>(argc, args, results);
}
int KVEX_AIScriptAPI_system_getInstallationStatus(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::GetInstallationStatus>(argc, args, results);
}
int KVEX_AIScriptAPI_system_launch(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&S::Launch>(argc, args, results);
}
// The argument count and list are unnamed because they are not used. Three results are written
// whether or not the version is known, so results must have room for three.
int KVEX_AIScriptAPI_system_getOSVersion(int, const KVEX::AIVariable*, KVEX::AIVariable* results) {
    return WriteNumbers(results, S::GetOSVersion(), 3);
}

// A code that is no number (a text that does not read as one) names no capability.
int KVEX_AIScriptAPI_system_getGPUCapability(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // An integer read on its own could not tell a missing code from a real one, so the argument is
    // tested first. When the test fails, && skips the query altogether and the script gets false,
    // not nil.
    const bool given = NativeArgument(argc, args, 0).IsNumberValue();
    return WriteNativeBoolean(results[0], given && S::GetGPUCapability(ReadNativeInteger(argc, args, 0)));
}

int KVEX_AIScriptAPI_system_getSupportedScreenResolutionAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The index is handed on as read, with no range check here. If the operation answers with an
    // invalid set, the script gets two nils, which is how it can tell a bad index from a real
    // width and height.
    return WriteNumbers(results, S::GetSupportedScreenResolutionAt(ReadNativeInteger(argc, args, 0)), 2);
}

int KVEX_AIScriptAPI_system_getCurrentScreenResolution(int, const KVEX::AIVariable*, KVEX::AIVariable* results) {
    return WriteNumbers(results, S::GetCurrentScreenResolution(), 2);
}

int KVEX_AIScriptAPI_system_getClientConfigString(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The pointer keeps two cases apart: an option that is not there gives nil, while one set to
    // an empty text gives "". It must be tested before it is dereferenced.
    const String* value = S::GetClientConfigString(ReadNativeText(argc, args, 0));
    return value ? WriteNativeString(results[0], *value) : WriteNativeNil(results[0]);
}

// At most 32 arguments after the name reach the host function; its results are written up to the
// first of an unknown tag.
int KVEX_AIScriptAPI_system_callClientFunction(AISCRIPTAPI_NATIVE_PARAMETERS) {
    const KVEX::AINativeFunction function = S::FindClientFunction(ReadNativeText(argc, args, 0));
    // An unknown name gives no results at all, not a nil, and the remaining arguments are not
    // looked at.
    if (!function) return 0;
    // The name takes one argument, so 5 arguments leave 4 values, and 40 leave 39, cut to 32. The
    // test for argc <= 1 comes first because the subtraction would otherwise give -1 for an empty
    // call, which as a u32 is 4294967295.
    const u32 count = argc <= 1 ? 0 : argc - 1 > static_cast<int>(S::kClientFunctionValues) ? S::kClientFunctionValues
                                                                                           : static_cast<u32>(argc - 1);
    // All slots start as nil, so those past count hold no leftover data if the host function looks
    // at them.
    KVEX::AIVariable arguments[S::kClientFunctionValues] = {};
    // args[0] is the function's name, hence the shift by one.
    for (u32 i = 0; i < count; ++i) arguments[i] = ClientArgument(args[i + 1]);
    // The host function writes here and not straight into results, so that each string can pass
    // through WriteClientResult and be copied. The array is not filled beforehand; only the first
    // usable entries are read back.
    KVEX::AIVariable values[S::kClientFunctionValues];
    const u32 usable = S::CallClientFunction(function, count, arguments, values);
    for (u32 i = 0; i < usable; ++i) WriteClientResult(results[i], values[i]);
    // The number of results varies from call to call, from none up to what the host function
    // returned in usable form.
    return static_cast<int>(usable);
}

int KVEX_AIScriptAPI_system_getLastKnownLocation(int, const KVEX::AIVariable*, KVEX::AIVariable* results) {
    // Three numbers when a location is known, otherwise three nils; a script can test the first to
    // know about them all.
    return WriteNumbers(results, S::GetLastKnownLocation(), 3);
}

int KVEX_AIScriptAPI_system_openPersistentStorageManager(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The argument count goes along with the values, so the operation can tell an argument left
    // out from one that merely reads as zero or false. A negative count becomes 0 before the cast,
    // which would otherwise turn -1 into 4294967295.
    return WriteNativeBoolean(results[0], S::OpenPersistentStorageManager(
                                              argc < 0 ? 0 : static_cast<u32>(argc), ReadNativeInteger(argc, args, 0),
                                              ReadNativeInteger(argc, args, 1), ReadNativeBoolean(argc, args, 2)));
}

int KVEX_AIScriptAPI_system_findFiles(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The files found go into the caller's table, and the only result is the boolean. What
    // ReadNativeTable gives for an argument that is no table handle is passed on as it is, so the
    // operation decides what happens then.
    return WriteNativeBoolean(results[0], S::FindFiles(ReadNativeTable(argc, args, 0), ReadNativeText(argc, args, 1),
                                                       ReadNativeText(argc, args, 2)));
}

int KVEX_AIScriptAPI_system_findDirectories(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // As for files, but with one text after the table instead of two.
    return WriteNativeBoolean(results[0],
                              S::FindDirectories(ReadNativeTable(argc, args, 0), ReadNativeText(argc, args, 1)));
}

int KVEX_AIScriptAPI_system_getDirectoryFreeSpace(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // A set of one number is used so that an unknown amount comes back as nil; 0 stays a real
    // answer, a full volume.
    return WriteNumbers(results, S::GetDirectoryFreeSpace(ReadNativeText(argc, args, 0)), 1);
}

}  // namespace EngineCore
}  // namespace Velmora
