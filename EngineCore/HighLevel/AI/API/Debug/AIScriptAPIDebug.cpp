// The "debug" package's operations on the kernel's graphics device and factories.
#include "EngineCore/HighLevel/AI/API/Debug/AIScriptAPIDebug.h"

#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Answers questions about memory, frame counters and shaders, and passes debug commands to the
// graphics device, the factories and the renderer. Parts are looked up through the Kernel at the
// time of the call, so none is cached here. A missing part gives zero, an empty string or no
// action, but the Kernel instance itself has to exist for those lookups.
GFXDevice* Device() { return Kernel::GetInstance()->GetGFXDevice(); }

// A counter of the device's last frame, 0 without a device.
template <typename T>
T LastFrame(T GFXDevice::FrameStatistics::*counter) {
    // The counter is a pointer to member, so one function serves integer and float fields: without
    // a device T() gives 0 for a u32 and 0.0f for a float.
    const GFXDevice* device = Device();
    return device ? device->oLastFrameStatistics.*counter : T();
}
}  // namespace

// The two memory figures come from Memory's static functions and need neither Kernel nor device.
u32 AIScriptAPIDebug::GetTotalMemoryUsed() { return Memory::GetAllocSize(); }
u32 AIScriptAPIDebug::GetGraphicMemoryUsed() { return Memory::GetDeviceAllocSize(); }
u32 AIScriptAPIDebug::GetLastFrameTotalDrawCalls() { return LastFrame(&GFXDevice::FrameStatistics::iDrawCalls); }
u32 AIScriptAPIDebug::GetLastFrameTotalTriangles() { return LastFrame(&GFXDevice::FrameStatistics::iTriangles); }
u32 AIScriptAPIDebug::GetLastFrameTotalVertices() { return LastFrame(&GFXDevice::FrameStatistics::iVertices); }
// What is counted here is the device's compiled programs.
u32 AIScriptAPIDebug::GetLastFrameTotalCompiledShaders() {
    return LastFrame(&GFXDevice::FrameStatistics::iCompiledPrograms);
}
u32 AIScriptAPIDebug::GetLastFrameTotalLinkedShaders() { return 0; }
float AIScriptAPIDebug::GetLastFrameTotalShaderCompileTime() {
    return LastFrame(&GFXDevice::FrameStatistics::fCompileSeconds);
}
float AIScriptAPIDebug::GetLastFrameTotalShaderLinkTime() { return 0.0f; }

// An empty string can also mean that there is no device.
String AIScriptAPIDebug::GetFailedToCompileShaderList() {
    const GFXDevice* device = Device();
    return device ? device->GetShadersThatFailedToCompileAsString() : String();
}

String AIScriptAPIDebug::GetCompiledShaderList() {
    const GFXDevice* device = Device();
    return device ? device->GetShadersThatDidCompileAsString(false) : String();
}

// The view's text is made into a String for the device call.
String AIScriptAPIDebug::GetEstimatedShaderVariations(StringView list) {
    GFXDevice* device = Device();
    return device ? device->GetShadersEstimatedVariationsAsString(String(list.GetText())) : String();
}

void AIScriptAPIDebug::CompileShaderList(StringView list) {
    if (GFXDevice* device = Device()) device->CompileShadersList(String(list.GetText()));
}

// Goes through the device's ReloadShaders, the way to drop shaders used here.
void AIScriptAPIDebug::DestroyAllShaders() {
    if (GFXDevice* device = Device()) device->ReloadShaders(0.0f);
}

void AIScriptAPIDebug::DumpLoadedResources() {
    if (const ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory()) factory->DumpContent();
}

void AIScriptAPIDebug::DumpLoadedModels() {
    if (const ObjectModelFactory* factory = Kernel::GetInstance()->GetObjectModelFactory()) factory->DumpContent();
}

void AIScriptAPIDebug::SetDisplayFilter(u32 filter, bool enable) {
    // Other filter values are ignored before the renderer is looked up, so they have no effect.
    if (filter != kDisplayFilterOcclusionVolumes) return;
    Renderer* renderer = Kernel::GetInstance()->GetRenderer();
    // Either the renderer or its occlusion manager may be missing; both cases end as null and
    // leave the setting alone.
    RendererOcclusionManager* occlusion = renderer ? renderer->GetOcclusionManager() : nullptr;
    if (occlusion) occlusion->EnableDebugDraw(enable);
}

}  // namespace EngineCore
}  // namespace Velmora
