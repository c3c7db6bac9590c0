// Fuzz target of the client's settings file reader. Input: the file's bytes. The file is read, its
// pairs looked up, changed, written back and read again.
#include <cstdint>
#include <string>

#include "ClientCore/Engine/Config.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::ClientCore;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = Velmora::Fuzz::WriteScratchFile("KVEClient.cfg", data, size);
    if (path.empty()) return 0;
    const String name(path.c_str());
    Config config(true, name);
    const char* keys[] = {"ResWidth", "ShowLog", "UpdatePath", "", "[", "#"};
    for (const char* key : keys) {
        String text;
        int number = 0;
        config.GetStringValue(String(key), text);
        config.GetIntValue(String(key), number);
    }
    config.SetIntValue(String("ResWidth"), -3);
    config.SetStringValue(String("Added"), String("value = with equals"));
    const int saved = config.Save();
    Config again(true, name);
    if (saved > 0 && again.GetPairCount() > config.GetPairCount()) __builtin_trap();
    return 0;
}
