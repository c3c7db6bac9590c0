// The plug-in of the plug-in authors' guide (docs/plugins.md), built from the installed plug-in
// headers alone: its script package "words" reverses a text with KVEX::AIVariable's own string
// helpers and shouts one through the engine's string.upper, which it receives in its engine API
// table under its published identifier.
#include <string>

#include "EngineCore/KVEX/KVEXPlugin.h"
#include "KVEX/KVEXAIEngineAPIIdentifiers.h"

namespace {

using Velmora::EngineCore::u32;

// The engine functions the plug-in calls, as the engine offers them.
class EngineFunctions : public KVEX::AIEngineAPI {
public:
    void RegisterCallback(u32 identifier, KVEX::AINativeFunction function) override {
        if (identifier == KVEX::AIEngineAPIIdentifier::string_upper) pUpper = function;
    }
    KVEX::AINativeFunction pUpper = nullptr;
};

EngineFunctions oEngine;

// words.reverse ( sText ): the text's bytes in reverse order.
int Reverse(int count, const KVEX::AIVariable* arguments, KVEX::AIVariable* results) {
    std::string text = count > 0 ? arguments[0].GetStringValue() : "";
    text.assign(text.rbegin(), text.rend());
    results[0].SetStringValue(text.c_str());
    return 1;
}

// words.shout ( sText ): the text in capitals and with an exclamation mark.
int Shout(int count, const KVEX::AIVariable* arguments, KVEX::AIVariable* results) {
    if (count < 1 || !oEngine.pUpper) return 0;
    KVEX::AIVariable upper = {};
    if (oEngine.pUpper(1, arguments, &upper) != 1) return 0;
    std::string text = upper.GetStringValue();
    text += '!';
    results[0].SetStringValue(text.c_str());
    return 1;
}

class Words : public KVEX::AIPackage {
public:
    const char* GetName() override { return "words"; }
    u32 GetFunctionCount() override { return 2; }
    u32 GetConstantCount() override { return 0; }
    const KVEX::AIFunction* GetFunctionAt(u32 index) override { return index < 2 ? &aFunctions[index] : nullptr; }
    const KVEX::AIConstant* GetConstantAt(u32) override { return nullptr; }

private:
    const KVEX::AIFunction aFunctions[2] = {{"reverse", Reverse}, {"shout", Shout}};
};

class WordsPlugin : public KVEX::Plugin {
public:
    u32 GetSDKVersion() override { return KVEX::Plugin::kSDKVersionCurrent; }
    void SetContentsDirectory(const char*) override {}
    KVEX::AIEngineAPI* GetAIEngineAPI() override { return &oEngine; }
    u32 GetAPIPackageCount() override { return 1; }
    KVEX::AIPackage* GetAPIPackageAt(u32 index) override { return index == 0 ? &oWords : nullptr; }
    void SetJavaVM(void*) override {}
    void SetDirect3DDevice(void*) override {}
    void SetXAudio2(void*) override {}
    void OnEngineEvent(u32, void*, void*) override {}
    void SetNaClModuleInstance(void*) override {}
    u32 GetAudioBackendCount() override { return 0; }
    Velmora::EngineCore::SNDNativeBackend* GetAudioBackendAt(u32) override { return nullptr; }

private:
    Words oWords;
};

WordsPlugin oPlugin;

}  // namespace

extern "C" __attribute__((visibility("default"))) KVEX::Plugin* GetPlugin() { return &oPlugin; }
