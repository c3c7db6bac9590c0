// The operations of the "debug" package, free of Lua so that its native bindings call them too.
// Without a graphics device the counters read 0 and the lists are empty.
#pragma once

#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPIDebug {
public:
    enum DisplayFilter : u32 { kDisplayFilterOcclusionVolumes = 1 };

    // Bytes held through the tracked allocator, and bytes recorded as graphics memory.
    static u32 GetTotalMemoryUsed();
    static u32 GetGraphicMemoryUsed();
    // The graphics device's totals of the last frame presented. Programs are never linked here
    // (the device runs separate vertex and fragment programs), so the linked count and link time
    // read 0.
    static u32 GetLastFrameTotalDrawCalls();
    static u32 GetLastFrameTotalTriangles();
    static u32 GetLastFrameTotalVertices();
    static u32 GetLastFrameTotalCompiledShaders();
    static u32 GetLastFrameTotalLinkedShaders();
    // In seconds.
    static float GetLastFrameTotalShaderCompileTime();
    static float GetLastFrameTotalShaderLinkTime();
    // Program lists: names separated by single spaces.
    static String GetFailedToCompileShaderList();
    static String GetCompiledShaderList();
    static String GetEstimatedShaderVariations(StringView list);
    static void CompileShaderList(StringView list);
    // Destroys the compiled programs and makes them again when they are next used.
    static void DestroyAllShaders();
    // The resource factory's and the object model factory's contents, written into the log.
    static void DumpLoadedResources();
    static void DumpLoadedModels();
    // Display filter 1 (occlusion volumes) shows or hides the occlusion query boxes through the
    // kernel's renderer, made now when the graphics device is ready; other filters do nothing.
    static void SetDisplayFilter(u32 filter, bool enable);
};

}  // namespace EngineCore
}  // namespace Velmora
