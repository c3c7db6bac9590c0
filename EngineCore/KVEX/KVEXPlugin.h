// The objects a native plug-in hands the engine: the plug-in itself (returned by its library's
// entry "GetPlugin" or registered by code compiled into the program), its script packages and their
// constants. The virtual operations keep this order: plug-ins built apart from the engine call
// through the same slots.
#pragma once

#include "EngineCore/KVEX/KVEXAIEngineAPI.h"
#include "EngineCore/KVEX/KVEXAIFunction.h"

namespace Velmora {
namespace EngineCore {
class SNDNativeBackend;
}  // namespace EngineCore
}  // namespace Velmora

namespace KVEX {

// A script constant of a plug-in package: a number or a string (any other value reads as nil).
struct AIConstant {
    const char* szName;
    AIVariable vValue;
};

// A script package: its functions become the functions of a global table named after it, its
// constants that table's fields.
class AIPackage {
public:
    virtual ~AIPackage() = default;
    virtual const char* GetName() = 0;
    virtual Velmora::EngineCore::u32 GetFunctionCount() = 0;
    virtual Velmora::EngineCore::u32 GetConstantCount() = 0;
    virtual const AIFunction* GetFunctionAt(Velmora::EngineCore::u32 index) = 0;
    virtual const AIConstant* GetConstantAt(Velmora::EngineCore::u32 index) = 0;
};

class Plugin {
public:
    // The interface versions from which the engine makes the calls below.
    static constexpr Velmora::EngineCore::u32 kSDKVersionJavaVM = 0x01090006;
    static constexpr Velmora::EngineCore::u32 kSDKVersionEvents = 0x01090009;
    static constexpr Velmora::EngineCore::u32 kSDKVersionModuleInstance = 0x01090100;
    static constexpr Velmora::EngineCore::u32 kSDKVersionAudioBackends = 0x01090200;
    // The newest interface version this engine knows; newer plug-ins only get a warning.
    static constexpr Velmora::EngineCore::u32 kSDKVersionCurrent = 0x01090200;

    // The events of OnEngineEvent.
    enum Event : Velmora::EngineCore::u32 {
        kEventGameRun = 0x7CBB0AEF,
        kEventGamePause = 0x3458CD8D,
        kEventGameResume = 0x2D9073A7,
        kEventGameStop = 0x1802643E,
        kEventFrameStart = 0x9791C035,
        kEventFrameEnd = 0x6A05F39A,
        kEventRenderStart = 0x7D99BEB9,
        kEventRenderEnd = 0x5ECCBEF5
    };

    virtual ~Plugin() = default;
    virtual Velmora::EngineCore::u32 GetSDKVersion() = 0;
    // The plug-in's "Contents" folder.
    virtual void SetContentsDirectory(const char* path) = 0;
    // The plug-in's own engine API table, or null.
    virtual AIEngineAPI* GetAIEngineAPI() = 0;
    virtual Velmora::EngineCore::u32 GetAPIPackageCount() = 0;
    virtual AIPackage* GetAPIPackageAt(Velmora::EngineCore::u32 index) = 0;
    // Platform handles; this engine passes null for each.
    virtual void SetJavaVM(void* vm) = 0;
    virtual void SetDirect3DDevice(void* device) = 0;
    virtual void SetXAudio2(void* engine) = 0;
    // An event of the list above; both pointers are null.
    virtual void OnEngineEvent(Velmora::EngineCore::u32 event, void* first, void* second) = 0;
    virtual void SetNaClModuleInstance(void* instance) = 0;
    // The audio back ends the plug-in offers to the sound device.
    virtual Velmora::EngineCore::u32 GetAudioBackendCount() = 0;
    virtual Velmora::EngineCore::SNDNativeBackend* GetAudioBackendAt(Velmora::EngineCore::u32 index) = 0;
};

}  // namespace KVEX
