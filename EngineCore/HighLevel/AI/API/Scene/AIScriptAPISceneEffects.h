// The "scene" package's post-effect rows, free of Lua so that the native bindings call them too:
// colour levels, saturation, contrast, monochrome filter, gamma, bloom, ambient occlusion and
// colour grading. Every value goes through the scene's setter, which clamps it; a null scene (a
// handle that did not resolve) makes setters do nothing and getters give zeros.
#pragma once

#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class Scene;

class AIScriptAPISceneEffects {
public:
    // Three channels and a factor: x, y, z red, green, blue and w the factor. The setters store
    // the factor first.
    static void SetColorLevels(Scene* scene, float r, float g, float b, float factor);
    static Vector4 GetColorLevels(Scene* scene);
    static void SetColorSaturation(Scene* scene, float r, float g, float b, float factor);
    static Vector4 GetColorSaturation(Scene* scene);
    static void SetMonochromeFilter(Scene* scene, float r, float g, float b, float factor);
    static Vector4 GetMonochromeFilter(Scene* scene);
    static void SetColorContrast(Scene* scene, float contrast);
    static float GetColorContrast(Scene* scene);
    static void SetGammaCorrection(Scene* scene, float gamma);
    static float GetGammaCorrection(Scene* scene);

    static void SetBloomIntensity(Scene* scene, float intensity);
    static float GetBloomIntensity(Scene* scene);
    static void SetBloomThreshold(Scene* scene, float threshold);
    static float GetBloomThreshold(Scene* scene);
    static void SetBloomColoring(Scene* scene, float coloring);
    static float GetBloomColoring(Scene* scene);
    static void SetBloomMotionBlurFactor(Scene* scene, float factor);
    static float GetBloomMotionBlurFactor(Scene* scene);

    static void SetAmbientOcclusionIntensity(Scene* scene, float intensity);
    static float GetAmbientOcclusionIntensity(Scene* scene);
    static void SetAmbientOcclusionDistance(Scene* scene, float distance);
    static float GetAmbientOcclusionDistance(Scene* scene);
    // The count as an unsigned 32-bit integer (a negative script number wraps to a large one);
    // the scene keeps 8, 16, 24 or 32.
    static void SetAmbientOcclusionSampleCount(Scene* scene, u32 count);
    static float GetAmbientOcclusionSampleCount(Scene* scene);
    static void SetAmbientOcclusionDepthBias(Scene* scene, float bias);
    static float GetAmbientOcclusionDepthBias(Scene* scene);
    static void SetAmbientOcclusionColor(Scene* scene, float r, float g, float b);
    static Vector3 GetAmbientOcclusionColor(Scene* scene);

    static void SetColorGradingIntensity(Scene* scene, float intensity);
    static float GetColorGradingIntensity(Scene* scene);
    // The low 8 bits are stored.
    static void SetColorGradingFilteringMode(Scene* scene, u32 mode);
    static u32 GetColorGradingFilteringMode(Scene* scene);
    // An empty name removes the look-up table, which then fades out as the previous one; a name
    // that names no texture (none loads, or it names another kind of resource) changes nothing;
    // the scene refuses a texture that is not a volume.
    static void SetColorGradingTexture(Scene* scene, StringView textureName);
    static void SetColorGradingFadeTime(Scene* scene, float seconds);
    static float GetColorGradingFadeTime(Scene* scene);
};

}  // namespace EngineCore
}  // namespace Velmora
