// The engine's questions to the operating system and the machine: the user's folders, the
// system fonts, the language, the local time, the system's version and the device's identity.
#pragma once

#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class SystemUtils {
public:
    // The script constants of the system package's languages (3 and 24 are not used).
    enum Language : u32 {
        kLanguageUnknown = 0,
        kLanguageAlbanian = 1,
        kLanguageArabic = 2,
        kLanguageBulgarian = 4,
        kLanguageCatalan = 5,
        kLanguageSimplifiedChinese = 6,
        kLanguageCzech = 7,
        kLanguageDanish = 8,
        kLanguageDutch = 9,
        kLanguageEnglish = 10,
        kLanguageFinnish = 11,
        kLanguageFrench = 12,
        kLanguageGerman = 13,
        kLanguageGreek = 14,
        kLanguageHebrew = 15,
        kLanguageHungarian = 16,
        kLanguageIcelandic = 17,
        kLanguageItalian = 18,
        kLanguageJapanese = 19,
        kLanguageKorean = 20,
        kLanguageNorwegian = 21,
        kLanguagePolish = 22,
        kLanguagePortuguese = 23,
        kLanguageRomanian = 25,
        kLanguageRussian = 26,
        kLanguageSerboCroatian = 27,
        kLanguageSlovak = 28,
        kLanguageSpanish = 29,
        kLanguageSwedish = 30,
        kLanguageThai = 31,
        kLanguageTurkish = 32,
        kLanguageUrdu = 33,
        kLanguageTraditionalChinese = 34,
        kLanguageBrazilianPortuguese = 35,
        kLanguageBritishEnglish = 36
    };

    // The script constant of the system package's operating systems for Linux.
    static constexpr u32 kOSTypeLinux = 4;

    struct LocalTime {
        u16 iYearsSince1900;
        u16 iMonth;       // 0 to 11
        u16 iDayOfWeek;   // 0 Sunday to 6
        u16 iDayOfMonth;  // 1 to 31
        u16 iHours;
        u16 iMinutes;
        u16 iSeconds;
        u16 iMilliseconds;  // always 0
    };

    // Returns whether the services are up (also when they already were).
    static bool Init();
    static void Shutdown();

    // Folders. The home and temporary folders are read once and kept; a folder is never given
    // with a trailing '/'. False, output unchanged, when the folder is unknown.
    static bool GetCurrentUserHomeDirectory(String& path);
    static bool GetCurrentUserDocumentsDirectory(String& path);
    static bool GetCurrentUserPicturesDirectory(String& path);
    static bool GetCurrentUserFontsDirectory(String& path);
    // Where applications keep their data and their preferences (XDG data and configuration homes).
    static bool GetCurrentUserApplicationDataDirectory(String& path);
    static bool GetCurrentUserPreferencesDirectory(String& path);
    static bool GetCurrentUserTemporaryDirectory(String& path);
    static bool GetCurrentUserCacheDirectory(String& path);
    // Stores the cache folder without one trailing '/' or '\'; a path too long to keep (over
    // 511 bytes) leaves no cache folder.
    static void SetCurrentUserCacheDirectory(const String& path);
    static bool GetSystemFontsDirectory(String& path);

    // Fonts: the default font's name, and the file of a font found by name in the font folders
    // (name.ttf first, then name.ttc, without case). The default font falls back to a
    // sans-serif font of the system when the machine does not have it; any other name no file
    // matches is asked of fontconfig, whose font counts only when its family is the name.
    static const char* GetDefaultSystemFontName();
    static bool GetSystemFontFilePath(String& path, const String& name);

    // The operating system: its script type, the kernel's version numbers, its display name
    // (kept after the first call) and the engine's build date and time "YYYYMMDD.hhmmss".
    static u32 GetType();
    static bool GetVersion(u32& major, u32& minor, u32& revision);
    static const char* GetVersionString();
    static void SetVersionString(const char* text);
    static const char* GetEngineBuildString();
    // The build text for the compiler's date ("Mmm dd yyyy") and time ("hh:mm:ss") texts.
    static void FormatBuildString(const char* date, const char* time, char (&text)[16]);

    // The language set, else the one of the user's locale (detected again while unknown).
    static Language GetLanguage();
    static void SetLanguage(Language language);
    // The language of a language code such as "en-GB", "pt_BR" or "zh-Hant"; 0 when unknown.
    static void SetLanguage(const char* code);

    static bool GetLocalTime(LocalTime& time);
    static s64 GetTimestamp();

    // The device: an identifier of 32 lower-case hexadecimal digits that belongs to this engine
    // and machine (empty when the machine has none), its model, name and processor count.
    static const char* GetDeviceUniqueIdentifier();
    // Makes the identifier the digest of text, as it is made from the machine's identifier.
    static void SetDeviceUniqueIdentifier(const char* text);
    static const char* GetDeviceModel();
    static const char* GetDeviceName();
    static void SetDeviceName(const char* text);
    static void SetDeviceModel(const char* text);
    static u32 GetDeviceProcessorCount();
    static u32 GetDeviceVideoMemorySize();
    static const char* GetDeviceVideoDriverVersionString();

    // Handles of other host platforms, handed to native plug-ins; null here unless set.
    static void* GetJavaVM();
    static void SetJavaVM(void* vm);
    static void* GetNaClModuleInstance();
    static void SetNaClModuleInstance(void* instance);
    static void* GetSPURSInstance();
    static const char* GetBlackBerryWindowGroupID();

    // Whether the host keeps the system awake (true at start).
    static void SetWakeLock(bool enabled);
    static bool GetWakeLock();

    // Services this platform does not offer: they do nothing, and the clipboard gives false.
    static void SetUserInterfaceRotation(s32 degrees);
    static bool GetClipboardText(String& text);
    static void SetClipboardText(const String& text);
    static void DisplayFatalErrorMessage(u32 message, u32 detail);
    static void ShowVirtualKeyboard(bool show);

    // Opens an http, https or mailto address with the desktop's handler; false for any other
    // address or when the handler cannot be started. The target has no meaning here.
    static bool OpenURI(const String& url, const String& target);
};

}  // namespace EngineCore
}  // namespace Velmora
