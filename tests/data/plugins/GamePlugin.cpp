// A native plug-in for the game's plug-in tests (built by tests/CMakeLists.txt, not linked to the
// engine): a script package with a function and two constants, an audio back end, a settable
// interface version and an operation that may throw, all of it written to the tests' record file.
#include "tests/data/plugins/GamePlugin.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "EngineCore/KVEX/KVEXPlugin.h"
#include "EngineCore/LowLevel/Sound/SNDSources.h"

namespace {

using Velmora::EngineCore::u32;

// Opens, appends to and closes the record on each call, so a line is in the file before the next
// step runs, even a throw or the unloading of the library. The path is read from the environment
// every time; when it is unset or the file cannot be opened, the line is dropped silently.
void Note(const char* format, ...) {
    const char* path = std::getenv(VELMORA_GAME_PLUGIN_LOG);
    std::FILE* file = path ? std::fopen(path, "a") : nullptr;
    if (!file) return;
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(file, format, arguments);
    va_end(arguments);
    std::fputc('\n', file);
    std::fclose(file);
}

// Compares the whole name, so exactly one operation is chosen. Callers place it before Note when a
// throwing call must leave no line, and after Note when the line must still appear.
void ThrowIfAsked(const char* operation) {
    const char* chosen = std::getenv(VELMORA_GAME_PLUGIN_THROW);
    if (chosen && std::strcmp(chosen, operation) == 0) throw std::runtime_error(operation);
}

const char* Handle(const void* pointer) { return pointer ? "handle" : "null"; }

// The return value is the number of results written. With no arguments the loop is skipped and the
// sum is 0; 1 and 2.5 give 3.5.
int Add(int count, const KVEX::AIVariable* arguments, KVEX::AIVariable* results) {
    float sum = 0.0f;
    for (int i = 0; i < count; ++i) sum += arguments[i].GetNumberValue();
    results[0].SetNumberValue(sum);
    return 1;
}

class Package : public KVEX::AIPackage {
public:
    Package() {
        aConstants[0].szName = "kAnswer";
        aConstants[0].vValue.SetNumberValue(42.0f);
        aConstants[1].szName = "kGreeting";
        // The string value is assembled by hand: cleared first, then tag and pointer set together.
        // The pointer refers to a literal, so it stays valid for as long as the library is loaded.
        aConstants[1].vValue.SetNilValue();
        aConstants[1].vValue.iTag = KVEX::AIVariable::kTagString;
        aConstants[1].vValue.szString = "hello";
    }
    const char* GetName() override { return "echo"; }
    u32 GetFunctionCount() override { return 1; }
    u32 GetConstantCount() override { return 2; }
    const KVEX::AIFunction* GetFunctionAt(u32 index) override { return index == 0 ? &oAdd : nullptr; }
    const KVEX::AIConstant* GetConstantAt(u32 index) override { return index < 2 ? &aConstants[index] : nullptr; }

private:
    const KVEX::AIFunction oAdd = {"add", Add};
    // Callers get pointers into these members, which live inside the static plug-in object, so
    // they hold until the library is closed.
    KVEX::AIConstant aConstants[2] = {};
};

class Backend : public Velmora::EngineCore::SNDNativeBackend {
public:
    virtual ~Backend() = default;
    const char* GetName() const override { return "echo-audio"; }
    bool Activate() override {
        Note("activate");
        return true;
    }
    void Deactivate() override { Note("deactivate"); }
};

class GamePlugin : public KVEX::Plugin {
public:
    u32 GetSDKVersion() override { return iVersion; }
    void SetContentsDirectory(const char* path) override {
        ThrowIfAsked("SetContentsDirectory");
        Note("contents %s", path ? path : "(null)");
    }
    KVEX::AIEngineAPI* GetAIEngineAPI() override { return nullptr; }
    u32 GetAPIPackageCount() override {
        ThrowIfAsked("GetAPIPackageCount");
        return 1;
    }
    KVEX::AIPackage* GetAPIPackageAt(u32 index) override { return index == 0 ? &oPackage : nullptr; }
    void SetJavaVM(void* vm) override { Note("SetJavaVM %s", Handle(vm)); }
    void SetDirect3DDevice(void* device) override { Note("SetDirect3DDevice %s", Handle(device)); }
    void SetXAudio2(void* engine) override { Note("SetXAudio2 %s", Handle(engine)); }
    void OnEngineEvent(u32 event, void* first, void* second) override {
        // The line is written before the throw, so a throwing event is still recorded.
        Note("event %08X%s", event, first || second ? " with pointers" : "");
        // "event " and eight digits take 14 characters, 15 with the terminator. Event 0x1F becomes
        // "event 0000001F", the form the environment variable must match.
        char name[16];
        std::snprintf(name, sizeof(name), "event %08X", event);
        ThrowIfAsked(name);
    }
    void SetNaClModuleInstance(void* instance) override { Note("SetNaClModuleInstance %s", Handle(instance)); }
    u32 GetAudioBackendCount() override {
        ThrowIfAsked("GetAudioBackendCount");
        return 1;
    }
    Velmora::EngineCore::SNDNativeBackend* GetAudioBackendAt(u32 index) override {
        return index == 0 ? &oBackend : nullptr;
    }

    u32 iVersion = 0x01090200;

private:
    Package oPackage;
    Backend oBackend;
};

GamePlugin oPlugin;

// Its destructor runs when the loader unmaps the library.
struct UnloadNote {
    // Being defined after oPlugin, this object is destroyed before it, as statics go in reverse
    // order of construction.
    ~UnloadNote() { Note("unloaded"); }
} oUnloadNote;

}  // namespace

extern "C" __attribute__((visibility("default"))) KVEX::Plugin* GetPlugin() {
    ThrowIfAsked("GetPlugin");
    Note("GetPlugin");
    const char* version = std::getenv(VELMORA_GAME_PLUGIN_SDK);
    // Base 16 accepts the digits with or without a leading 0x; text with no digits gives version
    // 0. When the variable is unset the current version stays.
    if (version) oPlugin.iVersion = static_cast<u32>(std::strtoul(version, nullptr, 16));
    return &oPlugin;
}
