// The operations of the "system" package, free of Lua so that its native bindings call them too:
// the machine and its operating system, the graphics device's descriptions, capabilities and
// display modes, the host (client type and options, host functions, pack services, URLs), the
// local clock, the location feed, the user's folders and file searches. Without a graphics
// device or a location manager their answers are the defaults (nothing, false, 0, -1 headings).
#pragma once

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/KVEX/KVEXAIFunction.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPISystem {
public:
    enum ClientType : u32 { kClientTypeStandalone = 0, kClientTypeEmbedded = 1, kClientTypeEditor = 2 };
    // The highest capability code; every code above it (negative ones too) is unsupported.
    static constexpr u32 kLastGPUCapability = 20;
    // The blocks a host function receives: at most this many arguments and results.
    static constexpr u32 kClientFunctionValues = 32;

    // Two or three numbers, or none when the value cannot be had (nil results).
    struct Numbers {
        bool bValid = false;
        float aValues[3] = {0.0f, 0.0f, 0.0f};
    };

    static u32 GetOSType();
    // Major, minor and bug-fix numbers; 0, 0, 0 when the version cannot be read.
    static Numbers GetOSVersion();
    static const char* GetOSVersionString();
    static u32 GetOSLanguage();
    // The driver's renderer and version texts; "" while the device is not initialised.
    static const char* GetGPUModelDescription();
    static const char* GetGPUDriverDescription();
    static bool GetGPUCapability(u32 code);
    static const char* GetDeviceUniqueIdentifier();
    static const char* GetDeviceModel();
    static const char* GetDeviceName();

    static u32 GetSupportedScreenResolutionCount();
    // Width and height of the display mode at index; invalid past the list.
    static Numbers GetSupportedScreenResolutionAt(u32 index);
    static Numbers GetCurrentScreenResolution();
    static float GetCurrentScreenPixelAspectRatio();
    static u32 GetCurrentScreenPixelDensity();

    static u32 GetClientType();
    // The value of a client option the host passed; null when there is none.
    static const String* GetClientConfigString(StringView name);
    // The host function registered under name; null, with a warning, when there is none.
    static KVEX::AINativeFunction FindClientFunction(StringView name);
    // Calls function with count arguments (at most 32) and results cleared to nil; the number of
    // results usable: what it returned, at most 32 and never below 0, cut before the first result
    // of an unknown tag.
    static u32 CallClientFunction(KVEX::AINativeFunction function, u32 count, const KVEX::AIVariable* arguments,
                                  KVEX::AIVariable (&results)[kClientFunctionValues]);
    static void SetWakeLock(bool set);
    // Always "" on this platform, whose clipboard is not reached.
    static String GetClipboardText();
    static void SetClipboardText(StringView text);
    static void OpenURL(StringView url, StringView target);

    // Local time of the machine; 0 when it cannot be read.
    static u32 GetYear();
    static u32 GetMonth();
    static u32 GetDayOfMonth();
    static u32 GetDayOfWeek();
    static u32 GetTimeOfDay();
    static String GetUnixTimestampString();

    static bool AreLocationUpdatesSupported();
    static bool AreLocationUpdatesEnabled();
    static bool EnableLocationUpdates(bool enable);
    // Latitude, longitude, altitude; 0, 0, 0 while location updates are off.
    static Numbers GetLastKnownLocation();
    static bool AreHeadingUpdatesSupported();
    static bool AreHeadingUpdatesEnabled();
    static bool EnableHeadingUpdates(bool enable);
    // -1 while heading updates are off.
    static float GetLastKnownHeading();
    static float GetLastKnownTrueHeading();

    static bool HasPersistentStorageManager();
    // With at least one argument the identifiers are stored first; the flag is true with fewer
    // than three arguments.
    static bool OpenPersistentStorageManager(u32 argumentCount, u32 userID, u32 trackingID, bool flag);

    // The folder with every '\' made '/'; "" when it cannot be had.
    static String GetHomeDirectory();
    static String GetDocumentsDirectory();
    static String GetPicturesDirectory();
    // The names of directory/filter's matches (findFiles) or of directory's folders, in the
    // listing's order, appended as strings to table (not emptied first); false, the table
    // unchanged, without a table or when nothing is found.
    static bool FindFiles(AIVariable::Table* table, StringView directory, StringView filter);
    static bool FindDirectories(AIVariable::Table* table, StringView directory);
    // Free space in kilobytes; invalid when it cannot be had (always on this platform).
    static Numbers GetDirectoryFreeSpace(StringView directory);

    static void Install(StringView packURI);
    static bool IsInstalled(StringView packURI);
    static float GetInstallationStatus(StringView packURI);
    static bool Launch(StringView packURI, StringView configurationURI);
};

}  // namespace EngineCore
}  // namespace Velmora
