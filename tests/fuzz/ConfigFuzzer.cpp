// Fuzz target of the client's settings file reader. Input: the file's bytes. The file is read, its
// pairs looked up, changed, written back and read again; the options manager reads it too, and its
// levels must stay within their bounds whatever the file says.
#include <cstdint>
#include <string>

#include "ClientCore/Engine/Config.h"
#include "ClientCore/Engine/OptionsManager.h"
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
    {
        OptionsManager options;
        options.LoadRegistryState(name);
        const int levels[][3] = {{options.GetRenderLevel(), 0, 2},  {options.GetAALevel(), 0, 3},
                                 {options.GetShadowLevel(), 0, 1},  {options.GetPostRELevel(), 0, 1},
                                 {options.GetReflectLevel(), 0, 1}, {options.GetSoundLevel(), 0, 100},
                                 {options.GetMusicLevel(), 0, 100}};
        for (const auto& level : levels) {
            if (level[0] < level[1] || level[0] > level[2]) __builtin_trap();
        }
    }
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
