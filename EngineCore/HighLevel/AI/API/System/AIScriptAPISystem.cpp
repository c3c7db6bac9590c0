// The "system" package's operations on the kernel's host services, graphics device and location
// feed, SystemUtils and FileUtils.
#include "EngineCore/HighLevel/AI/API/System/AIScriptAPISystem.h"

#include <cinttypes>
#include <cstdio>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIValue.h"
#include "EngineCore/HighLevel/AI/API/Table/AIScriptAPITable.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Core/System/SystemUtils.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Input/LocationManager.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Asked of the kernel at each call, not kept, so a device made or dropped later is seen. It may be
// null, which callers test, but the Kernel instance itself must exist.
const GFXDevice* Device() { return Kernel::GetInstance()->GetGFXDevice(); }
// May be null like the device. It is not const, since switching the feeds on or off goes through
// it.
LocationManager* Location() { return Kernel::GetInstance()->GetLocationManager(); }

// Marks the numbers as present even if they are all 0; absence is expressed by a default Numbers
// instead. A two-number result leaves 0 in the third place, and the binding's own count decides
// how many are handed out.
AIScriptAPISystem::Numbers MakeNumbers(float first, float second, float third = 0.0f) {
    AIScriptAPISystem::Numbers numbers;
    numbers.bValid = true;
    numbers.aValues[0] = first;
    numbers.aValues[1] = second;
    numbers.aValues[2] = third;
    return numbers;
}

// The local time; false when it cannot be read.
bool ReadLocalTime(SystemUtils::LocalTime& time) {
    // Cleared first, so a field the host call leaves alone reads 0 and not stack garbage.
    time = {};
    return SystemUtils::GetLocalTime(time);
}

// A user folder with Windows separators made '/'; "" when it cannot be had.
String UserDirectory(bool (*get)(String&)) {
    String path;
    // Returns a fresh String and not path, so whatever a failed call left in path is dropped.
    if (!get(path)) return String();
    // For example "C:\Data\In" becomes "C:/Data/In", so scripts see one separator on all
    // platforms.
    path.Replace('\\', '/');
    return path;
}

// Appends each name, as a string element, to the end of table.
bool AppendNames(AIVariable::Table& table, const Array<String>& names) {
    for (const String& name : names) {
        AIScriptValue value;
        value.eKind = AIScriptValue::kString;
        // The view borrows the characters of name, so names must stay alive and unchanged
        // throughout the loop.
        value.oText = StringView(name.GetText(), name.GetCharCount());
        // Stops at the first name that cannot be added; those added before it stay in the table.
        if (!AIScriptAPITable::Add(table, value)) return false;
    }
    // An empty list also ends here, as a success that adds nothing.
    return true;
}

// Whether a host function's result is one the package passes on.
bool IsKnownTag(u8 tag) {
    // CallClientFunction cuts the results at the first tag not listed here. A new tag must be
    // added both here and to the conversion that turns results into Lua values.
    return tag == KVEX::AIVariable::kTagNil || tag == KVEX::AIVariable::kTagNumber ||
           tag == KVEX::AIVariable::kTagString || tag == KVEX::AIVariable::kTagBoolean ||
           tag == KVEX::AIVariable::kTagHandle;
}
}  // namespace

u32 AIScriptAPISystem::GetOSType() { return SystemUtils::GetType(); }

AIScriptAPISystem::Numbers AIScriptAPISystem::GetOSVersion() {
    u32 major = 0, minor = 0, bugfix = 0;
    // A failed read may have filled some of the three already, so all are set back to 0. The
    // result still counts as valid, so scripts get three zeros and not nils.
    if (!SystemUtils::GetVersion(major, minor, bugfix)) major = minor = bugfix = 0;
    return MakeNumbers(static_cast<float>(major), static_cast<float>(minor), static_cast<float>(bugfix));
}

const char* AIScriptAPISystem::GetOSVersionString() { return SystemUtils::GetVersionString(); }
u32 AIScriptAPISystem::GetOSLanguage() { return SystemUtils::GetLanguage(); }

const char* AIScriptAPISystem::GetGPUModelDescription() {
    // A device can exist before it is initialised, and its caps have no texts to offer until then,
    // hence both tests.
    const GFXDevice* device = Device();
    return device && device->IsInitialized() ? device->oCaps.szDeviceName : "";
}

const char* AIScriptAPISystem::GetGPUDriverDescription() {
    const GFXDevice* device = Device();
    return device && device->IsInitialized() ? device->oCaps.szDriverName : "";
}

bool AIScriptAPISystem::GetGPUCapability(u32 code) {
    const GFXDevice* device = Device();
    // The code is unsigned, so -1 arrives as 4294967295 and is refused by the same comparison as
    // 21.
    if (!device || code > kLastGPUCapability) return false;
    const GFXDevice::Caps& caps = device->oCaps;
    // What the full-screen effects share: rendering into a texture, fragment programs, and
    // textures of a window's size. Either texture kind will do for the last, as both allow sizes
    // such as 1280 by 720.
    const bool effectsBase = caps.bFrameBufferObjects && caps.bFragmentPrograms &&
                             (caps.bRectangleTextures || caps.bNonPowerOfTwoTextures);
    switch (code) {
        case 0:
            return caps.bHardwareRendering;
        case 1:
            return caps.bVertexPrograms;
        case 2:
            return caps.bFragmentPrograms;
        case 5:
            // Shadows need no effectsBase: a depth target and the comparison on lookup are enough,
            // whatever texture sizes the device allows.
            return caps.bFrameBufferObjects && caps.bShadowComparison;
        // Depth blur, velocity blur and soft particles read the depth, which a multisampled
        // window does not give them.
        case 7:
        case 11:
        case 13:
            // This depends on the multisampling state as well as on the caps, so the answer can
            // change while the device stays the same and should not be cached.
            return effectsBase && caps.bDepthTextures && caps.bFlag70 && !device->oInput.bMultisamplingActive;
        case 9:
            return caps.bOcclusionQueries;
        case 14:
            // Tied to the GL driver, and to rectangle textures in particular; non-power-of-two
            // textures do not stand in for them here as they do in effectsBase.
            return device->GetDriver() == GFXDevice::kDriverGL && caps.bFragmentPrograms && caps.bRectangleTextures;
        case 16:
            return caps.bAnisotropicFiltering;
        case 18:
            return caps.bMultipleDrawBuffers && effectsBase;
        case 20:
            return caps.bVolumeTextures && effectsBase;
        // Codes 3, 4, 6, 8, 10, 12, 15, 17 and 19 end here. If kLastGPUCapability is raised, a new
        // code without its own case gets this answer too, not false.
        default:
            return effectsBase;
    }
}

const char* AIScriptAPISystem::GetDeviceUniqueIdentifier() { return SystemUtils::GetDeviceUniqueIdentifier(); }
const char* AIScriptAPISystem::GetDeviceModel() { return SystemUtils::GetDeviceModel(); }
const char* AIScriptAPISystem::GetDeviceName() { return SystemUtils::GetDeviceName(); }

// The 0 given without a device also guards GetSupportedScreenResolutionAt, which relies on it.
u32 AIScriptAPISystem::GetSupportedScreenResolutionCount() {
    const GFXDevice* device = Device();
    return device ? device->oInternal.aValidDisplayModes.GetCount() : 0;
}

AIScriptAPISystem::Numbers AIScriptAPISystem::GetSupportedScreenResolutionAt(u32 index) {
    // With three modes, 0 to 2 pass and 3 is refused. Without a device the count is 0 and no index
    // passes, so the Device() call below is reached only when there is one.
    if (index >= GetSupportedScreenResolutionCount()) return Numbers();
    const GFXDevice::DisplayMode& mode = Device()->oInternal.aValidDisplayModes[index];
    return MakeNumbers(mode.iWidth, mode.iHeight);
}

AIScriptAPISystem::Numbers AIScriptAPISystem::GetCurrentScreenResolution() {
    const GFXDevice* device = Device();
    GFXDevice::DisplayMode mode = {};
    // The mode is detected afresh at each call. A failure gives an invalid Numbers, which scripts
    // see as nils and not as a size of 0 by 0.
    if (!device || !device->DetectCurrentDisplayMode(mode)) return Numbers();
    return MakeNumbers(mode.iWidth, mode.iHeight);
}

float AIScriptAPISystem::GetCurrentScreenPixelAspectRatio() {
    const GFXDevice* device = Device();
    // Without a device the ratio is 1, square pixels, so that scaling by it changes nothing.
    return device ? device->oInternal.fPixelAspectRatio : 1.0f;
}

u32 AIScriptAPISystem::GetCurrentScreenPixelDensity() {
    const GFXDevice* device = Device();
    // Here 0 stands for an unknown density; test for it before dividing.
    return device ? device->oInternal.iPixelDensity : 0;
}

// The editor is tested first, and embedding counts only in runtime mode. Any other mode, and any
// IsEmbedded value but 1, falls through to standalone.
u32 AIScriptAPISystem::GetClientType() {
    const Kernel* kernel = Kernel::GetInstance();
    if (kernel->GetMode() == Kernel::kModeEditor) return kClientTypeEditor;
    if (kernel->GetMode() == Kernel::kModeRuntime && kernel->IsEmbedded() == 1) return kClientTypeEmbedded;
    return kClientTypeStandalone;
}

const String* AIScriptAPISystem::GetClientConfigString(StringView name) {
    // The key is built from the text pointer without the view's length, so the view's text must
    // end in a NUL. The option returned stays the kernel's property and must not be freed.
    return Kernel::GetInstance()->GetClientOption(String(name.GetText()));
}

KVEX::AINativeFunction AIScriptAPISystem::FindClientFunction(StringView name) {
    const KVEX::AIFunction* function = Kernel::GetInstance()->GetClientFunction(String(name.GetText()));
    // An entry registered with a null function pointer counts as not found, so callers need only
    // test the result for null.
    if (function && function->pFunction) return function->pFunction;
    Log::WarningF(Log::kCategoryScripting, "Could not find client function '%s'", name.GetText());
    return nullptr;
}

u32 AIScriptAPISystem::CallClientFunction(KVEX::AINativeFunction function, u32 count,
                                          const KVEX::AIVariable* arguments,
                                          KVEX::AIVariable (&results)[kClientFunctionValues]) {
    // Cleared before the call, so a slot the function counts but does not fill is read as nil.
    for (KVEX::AIVariable& result : results) result.SetNilValue();
    // Limited here as well as in the Lua binding, because other callers may pass a larger count.
    // Arguments past the 32nd are dropped silently.
    const int returned = function(static_cast<int>(count < kClientFunctionValues ? count : kClientFunctionValues),
                                  arguments, results);
    // The function's own count is held to the block's size: -1 gives 0, 3 gives 3 and 40 gives 32.
    const u32 written = returned <= 0 ? 0 : returned > static_cast<int>(kClientFunctionValues)
                                                ? kClientFunctionValues
                                                : static_cast<u32>(returned);
    // Only an unbroken run from the start is usable. With tags number, string, unknown, number the
    // result is 2: the last number is dropped, as skipping the unknown one would shift its
    // position.
    u32 usable = 0;
    while (usable < written && IsKnownTag(results[usable].iTag)) ++usable;
    return usable;
}

void AIScriptAPISystem::SetWakeLock(bool set) { SystemUtils::SetWakeLock(set); }

String AIScriptAPISystem::GetClipboardText() {
    String text;
    // A failed read gives a fresh empty String, whatever the call may have put into text.
    return SystemUtils::GetClipboardText(text) ? text : String();
}

void AIScriptAPISystem::SetClipboardText(StringView text) { SystemUtils::SetClipboardText(String(text.GetText())); }

void AIScriptAPISystem::OpenURL(StringView url, StringView target) {
    Kernel::GetInstance()->OpenURL(String(url.GetText()), String(target.GetText()));
}

// These getters read the clock anew, so values from separate calls can straddle midnight and not
// belong to the same day.
u32 AIScriptAPISystem::GetYear() {
    SystemUtils::LocalTime time;
    // A stored 125 gives 2025. The 0 of a failed read cannot be mistaken for a present-day year.
    return ReadLocalTime(time) ? time.iYearsSince1900 + 1900u : 0;
}
u32 AIScriptAPISystem::GetMonth() {
    SystemUtils::LocalTime time;
    return ReadLocalTime(time) ? time.iMonth : 0;
}
u32 AIScriptAPISystem::GetDayOfMonth() {
    SystemUtils::LocalTime time;
    return ReadLocalTime(time) ? time.iDayOfMonth : 0;
}
u32 AIScriptAPISystem::GetDayOfWeek() {
    SystemUtils::LocalTime time;
    return ReadLocalTime(time) ? time.iDayOfWeek : 0;
}
u32 AIScriptAPISystem::GetTimeOfDay() {
    SystemUtils::LocalTime time;
    // Seconds since local midnight: 13:05:09 gives 46800 + 300 + 9 = 47109. Midnight itself gives
    // 0, the same as a clock that cannot be read.
    return ReadLocalTime(time) ? time.iHours * 3600u + time.iMinutes * 60u + time.iSeconds : 0;
}

String AIScriptAPISystem::GetUnixTimestampString() {
    char text[32];
    // Returned as text because the package's numbers are floats, exact only up to 16777216, while
    // timestamps exceed a billion. The cast makes the argument match PRId64 on all platforms, and
    // 32 characters hold any 64-bit value with its sign and NUL.
    std::snprintf(text, sizeof(text), "%" PRId64, static_cast<int64_t>(SystemUtils::GetTimestamp()));
    return String(text);
}

bool AIScriptAPISystem::AreLocationUpdatesSupported() {
    LocationManager* location = Location();
    return location && location->IsLocationSupported();
}
bool AIScriptAPISystem::AreLocationUpdatesEnabled() {
    const LocationManager* location = Location();
    return location && location->IsLocationEnabled();
}
bool AIScriptAPISystem::EnableLocationUpdates(bool enable) {
    LocationManager* location = Location();
    // The answer is the manager's own, also when switching off; without a manager it is false for
    // either request.
    return location && location->EnableLocation(enable);
}
AIScriptAPISystem::Numbers AIScriptAPISystem::GetLastKnownLocation() {
    const LocationManager* location = Location();
    // The zeros are valid numbers, not nils. Latitude 0, longitude 0 is also a real place, so a
    // caller should ask AreLocationUpdatesEnabled to tell the two apart.
    if (!location || !location->IsLocationEnabled()) return MakeNumbers(0.0f, 0.0f, 0.0f);
    return MakeNumbers(location->GetLatitude(), location->GetLongitude(), location->GetAltitude());
}
bool AIScriptAPISystem::AreHeadingUpdatesSupported() {
    LocationManager* location = Location();
    return location && location->IsHeadingSupported();
}
bool AIScriptAPISystem::AreHeadingUpdatesEnabled() {
    const LocationManager* location = Location();
    return location && location->IsHeadingEnabled();
}
bool AIScriptAPISystem::EnableHeadingUpdates(bool enable) {
    LocationManager* location = Location();
    return location && location->EnableHeading(enable);
}
float AIScriptAPISystem::GetLastKnownHeading() {
    const LocationManager* location = Location();
    // A heading of 0 is north, so the off state needs a value outside the compass range.
    return location && location->IsHeadingEnabled() ? location->GetHeading() : -1.0f;
}
float AIScriptAPISystem::GetLastKnownTrueHeading() {
    const LocationManager* location = Location();
    // True heading has no switch of its own: it depends on the same one as the plain heading.
    return location && location->IsHeadingEnabled() ? location->GetTrueHeading() : -1.0f;
}

bool AIScriptAPISystem::HasPersistentStorageManager() { return FileUtils::HasPersistentPoolManager(); }

bool AIScriptAPISystem::OpenPersistentStorageManager(u32 argumentCount, u32 userID, u32 trackingID, bool flag) {
    // The identifiers are stored before the manager starts, so they are in place when it does. One
    // argument is enough to store both, the second then being whatever the caller's reader gives
    // for a missing one. With none, earlier identifiers are left alone.
    if (argumentCount >= 1) {
        FileUtils::SetPersistentPoolUserID(userID);
        FileUtils::SetPersistentPoolNuiSkeletonTrackingID(trackingID);
    }
    // Two arguments start the manager with true; with three, the caller's flag decides.
    return FileUtils::StartPersistentPoolManager(argumentCount >= 3 ? flag : true);
}

// The three folder getters differ only in the host call they pass, so failure and separators are
// treated alike.
String AIScriptAPISystem::GetHomeDirectory() { return UserDirectory(&SystemUtils::GetCurrentUserHomeDirectory); }
String AIScriptAPISystem::GetDocumentsDirectory() {
    return UserDirectory(&SystemUtils::GetCurrentUserDocumentsDirectory);
}
String AIScriptAPISystem::GetPicturesDirectory() {
    return UserDirectory(&SystemUtils::GetCurrentUserPicturesDirectory);
}

bool AIScriptAPISystem::FindFiles(AIVariable::Table* table, StringView directory, StringView filter) {
    if (!table) return false;
    String path(directory.GetText());
    path += "/";
    path += filter.GetText();
    // Converts the joined path in place, so it must come after the filter is added and before the
    // search.
    FileUtils::ConvertToValidFileName(path);
    Array<String> names;
    // Names are collected in a list of their own first, so the script's table is touched only once
    // the search has succeeded.
    return FileUtils::FindFiles(path, names) && AppendNames(*table, names);
}

bool AIScriptAPISystem::FindDirectories(AIVariable::Table* table, StringView directory) {
    if (!table) return false;
    // No pattern is added here: the folder itself is what the search is given.
    String path(directory.GetText());
    FileUtils::ConvertToValidFileName(path);
    Array<String> names;
    return FileUtils::FindDirectories(path, names) && AppendNames(*table, names);
}

AIScriptAPISystem::Numbers AIScriptAPISystem::GetDirectoryFreeSpace(StringView directory) {
    String path(directory.GetText());
    FileUtils::ConvertToValidFileName(path);
    u32 kilobytes = 0;
    if (!FileUtils::GetDirectoryFreeSpace(path, &kilobytes)) return Numbers();
    // A float is exact up to 16777216 kilobytes (16 GiB); larger amounts are rounded, 16777217
    // becoming 16777216. The second number is mere filler that the Lua binding does not push.
    return MakeNumbers(static_cast<float>(kilobytes), 0.0f);
}

// Gives no result of its own; IsInstalled and GetInstallationStatus, asked with the same URI, tell
// how the pack stands.
void AIScriptAPISystem::Install(StringView packURI) { Kernel::GetInstance()->Install(String(packURI.GetText())); }
bool AIScriptAPISystem::IsInstalled(StringView packURI) {
    return Kernel::GetInstance()->IsInstalled(String(packURI.GetText()));
}
float AIScriptAPISystem::GetInstallationStatus(StringView packURI) {
    return Kernel::GetInstance()->GetInstallationStatus(String(packURI.GetText()));
}
bool AIScriptAPISystem::Launch(StringView packURI, StringView configurationURI) {
    return Kernel::GetInstance()->Launch(String(packURI.GetText()), String(configurationURI.GetText()));
}

}  // namespace EngineCore
}  // namespace Velmora
