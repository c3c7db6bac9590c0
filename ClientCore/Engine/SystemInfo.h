// What the client asks the system about itself: processor, memory, system and display texts for
// the log and the options panel, its folders, the key of the running game's folder, a small store
// of preferences, the proxy settings, and the cache file name of a URL.
#pragma once

#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace ClientCore {

using EngineCore::String;

class SystemInfo {
public:
    // Descriptions this platform does not give: one processor, and "N/A" for the rest.
    static unsigned GetNumberOfProcessors();
    static String GetProcessorType(unsigned index);
    static String GetProcessorSpeed(unsigned index);
    static String GetTotalRAM();
    static String GetDisplaySettings();
    // "Linux (major.minor.revision)" of the running kernel, else "Linux".
    static String GetOSVersion();

    // The player's folder ("Quellmark/Player/") and the work folder ("Quellmark/") in the user's
    // data home, ending with '/'; empty when there is no data home.
    static String GetEngineDirectory();
    static String GetWorkDirectory();

    // The name of the running game's folder in the work folder; an empty key clears it.
    static void SetAppKey(const String& key);
    static String GetAppKey();

    // The player's preferences: key=value lines in Quellmark/Player/Preferences.cfg of the user's
    // configuration home. Root and path are ignored. A read leaves value untouched when name holds
    // nothing (an integer that is not a number reads as 0) and is true. A write is false when the
    // name or value cannot be kept as one line (an empty name, a name with '=' or beginning with
    // '[', a line end in either), the store is full (64 names) or the file cannot be written.
    static bool GetIntRegKey(int root, const char* path, const char* name, int& value);
    static bool WriteIntRegKey(int root, const char* path, const char* name, int value);
    static bool GetStringRegKey(int root, const char* path, const char* name, String& value);
    static bool WriteStringRegKey(int root, const char* path, const char* name, const String& value);

    // The platform offers no proxy settings: false, outputs untouched.
    static bool GetProxySettings(String* host, int* port);

    // The cache file name of a text: the CRC-32 of its first half and that of the rest (of the text
    // itself when it has one byte, 0 for none), as 8 lower-case hexadecimal digits each, then "1".
    static String ComputeKeyFileName(const String& text);

private:
    static char* szAppKey;
};

}  // namespace ClientCore
}  // namespace Velmora
