// Scene render settings: their values at construction and after Clear, the rounding of the
// ambient-occlusion sample count, the frame time factors' guard, and the copy of another scene's
// settings.
#include "EngineCore/HighLevel/Scene/Scene.h"

#include <cmath>

#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

void Scene::SetSSAOSamples(float count) {
    if (count < 12.0f)
        fSSAOSamples = 8.0f;
    else if (count < 20.0f)
        fSSAOSamples = 16.0f;
    else if (count < 28.0f)
        fSSAOSamples = 24.0f;
    else
        fSSAOSamples = 32.0f;
}

// Writes through the reference only when the value is finite, so a NaN or an infinity leaves the
// earlier factor in force. Only finiteness is tested: zero and negative factors pass unchanged.
void Scene::SetTimeFactor(float& factor, float value) {
    if (!std::isfinite(value)) {
        Log::Warning(Log::kCategoryDebug, "Frame time factor refused: not a finite number");
        return;
    }
    factor = value;
}

// The flag tells a cleared scene from a newly constructed one and changes just three colours: fog,
// shadow ambient and background. Textures are not touched here, nor are the background texture's
// UV offset, scale, wrap and filtering modes, which keep their values.
void Scene::ResetRenderSettings(bool cleared) {
    fFogDensity = 0.0f;
    // The two greys are one step apart in each of the upper three bytes, 0x80 against 0x7F, so the
    // cases are nearly alike but not equal when compared exactly.
    oFogColor = GFXColor(cleared ? 0x808080FFu : 0x7F7F7FFFu);
    iFogFlags = 1;
    fHeightFogLevel = 0.0f;
    fHeightFogDensityFactor = 1.0f;
    fDistanceFogStart = 0.0f;
    fBloomExposure = 0.0f;
    fBloomThreshold = 0.7f;
    fBloomBlurPasses = 1.0f;
    fBloomColoring = 0.5f;
    fBloomMotionBlur = 0.25f;
    fLevelsMaster = 0.0f;
    fLevelsRed = fLevelsGreen = fLevelsBlue = 1.0f;
    fSaturationMaster = 0.0f;
    fSaturationRed = fSaturationGreen = fSaturationBlue = 0.0f;
    fColorGradingMaster = 0.0f;
    fColorGradingLUTCrossfadeTime = 1.0f;
    // Nothing has elapsed of the one-unit crossfade time set above; SetColorGradingLUT zeroes this
    // again whenever it takes a different LUT.
    fColorGradingLUTCrossfadeElapsed = 0.0f;
    iColorGradingLUTFilteringMode = 1;
    fContrastMaster = 0.0f;
    fGammaMaster = 1.0f;
    fMonochromeMaster = 0.0f;
    fMonochromeRed = fMonochromeGreen = fMonochromeBlue = 1.0f;
    fSSAOMaster = 0.0f;
    fSSAODistance = 0.75f;
    // One of the four values SetSSAOSamples can produce, so passing this default through that
    // setter leaves it at 16.
    fSSAOSamples = 16.0f;
    fSSAODepthBias = 0.01f;
    fSSAORed = fSSAOGreen = fSSAOBlue = 0.0f;
    // The fade distance stays below the clip distance, leaving a band of 100 units between them;
    // the depth outline and dynamic shadow defaults use the same 900 and 1000 pair.
    fSSAOFadeDistance = 900.0f;
    fSSAOClipDistance = 1000.0f;
    fDepthOutlineMaster = 0.0f;
    fDepthOutlineRed = fDepthOutlineGreen = fDepthOutlineBlue = 0.0f;
    fDepthOutlineThreshold = 0.1f;
    fDepthOutlineThickness = 1.0f;
    fDepthOutlineFadeDistance = 900.0f;
    fDepthOutlineClipDistance = 1000.0f;
    oSkyBoxColor = GFXColor(0x7F7F7FFFu);
    oAmbientColor = GFXColor(0x808080FFu);
    oShadowAmbientColor = GFXColor(cleared ? 0x808080FFu : 0x7F7F7FFFu);
    oBackgroundColor = GFXColor(cleared ? 0x8C808CFFu : 0x303030FFu);
    iShadowNormalAttenuation = 0;
    fReservedVisibilityThreshold4 = 0.2f;
    fDynamicShadowCastersMinScreenSize = 0.05f;
    fReservedVisibilityThreshold2 = 0.05f;
    fReservedVisibilityThreshold1 = 0.025f;
    fPerPixelLightingMinScreenSize = 0.03f;
    // The fade size is kept above the minimum size, 0.05 against 0.02 here and 0.05 against 0.03
    // for normal mapping.
    fSpecularLightingFadeScreenSize = 0.05f;
    fSpecularLightingMinScreenSize = 0.02f;
    fNormalMappingFadeScreenSize = 0.05f;
    fNormalMappingMinScreenSize = 0.03f;
    fDynamicShadowsFadeDistance = 900.0f;
    fDynamicShadowsMaxDistance = 1000.0f;
    fPotentiallyOccludedObjectMaxSize = 9999.0f;
    // Written directly rather than through SetTimeFactor, as a constant 1 needs no finiteness
    // test.
    fDynamicsTimeFactor = fAnimationsTimeFactor = fParticlesTimeFactor = fTrailsTimeFactor = 1.0f;
}

// Takes over the source's values but no textures; those are shared by CopyTextureSlots. The four
// time factors, fPotentiallyOccludedObjectMaxSize and fColorGradingLUTCrossfadeElapsed are not
// copied, so this scene keeps its own.
void Scene::CopyRenderSettings(const Scene& source) {
    fFogDensity = source.fFogDensity;
    oFogColor = source.oFogColor;
    // Only the low three bits are carried over: 9 arrives as 1, while the default 1 is unchanged.
    iFogFlags = source.iFogFlags & 0x7;
    fHeightFogLevel = source.fHeightFogLevel;
    fHeightFogDensityFactor = source.fHeightFogDensityFactor;
    fDistanceFogStart = source.fDistanceFogStart;
    SetBloomExposure(source.fBloomExposure);
    SetBloomThreshold(source.fBloomThreshold);
    SetBloomBlurPasses(source.fBloomBlurPasses);
    SetBloomColoring(source.fBloomColoring);
    SetBloomMotionBlur(source.fBloomMotionBlur);
    SetLevelsMaster(source.fLevelsMaster);
    SetLevelsRed(source.fLevelsRed);
    SetLevelsGreen(source.fLevelsGreen);
    SetLevelsBlue(source.fLevelsBlue);
    SetSaturationMaster(source.fSaturationMaster);
    SetSaturationRed(source.fSaturationRed);
    SetSaturationGreen(source.fSaturationGreen);
    SetSaturationBlue(source.fSaturationBlue);
    SetColorGradingMaster(source.fColorGradingMaster);
    iColorGradingLUTFilteringMode = source.iColorGradingLUTFilteringMode;
    // Copies how long a crossfade lasts, not how far the source has got in one.
    SetColorGradingLUTCrossfadeTime(source.fColorGradingLUTCrossfadeTime);
    SetMonochromeMaster(source.fMonochromeMaster);
    SetMonochromeRed(source.fMonochromeRed);
    SetMonochromeGreen(source.fMonochromeGreen);
    SetMonochromeBlue(source.fMonochromeBlue);
    SetContrastMaster(source.fContrastMaster);
    SetGammaMaster(source.fGammaMaster);
    SetSSAOMaster(source.fSSAOMaster);
    SetSSAODistance(source.fSSAODistance);
    // Rounding a stored count again changes nothing, since 8, 16, 24 and 32 each map to
    // themselves; 24, for instance, falls between 20 and 28.
    SetSSAOSamples(source.fSSAOSamples);
    SetSSAODepthBias(source.fSSAODepthBias);
    SetSSAORed(source.fSSAORed);
    SetSSAOGreen(source.fSSAOGreen);
    SetSSAOBlue(source.fSSAOBlue);
    SetSSAOFadeDistance(source.fSSAOFadeDistance);
    SetSSAOClipDistance(source.fSSAOClipDistance);
    SetDepthOutlineMaster(source.fDepthOutlineMaster);
    SetDepthOutlineRed(source.fDepthOutlineRed);
    SetDepthOutlineGreen(source.fDepthOutlineGreen);
    SetDepthOutlineBlue(source.fDepthOutlineBlue);
    SetDepthOutlineThreshold(source.fDepthOutlineThreshold);
    SetDepthOutlineThickness(source.fDepthOutlineThickness);
    SetDepthOutlineFadeDistance(source.fDepthOutlineFadeDistance);
    SetDepthOutlineClipDistance(source.fDepthOutlineClipDistance);
    oAmbientColor = source.oAmbientColor;
    oShadowAmbientColor = source.oShadowAmbientColor;
    fDynamicShadowsFadeDistance = source.fDynamicShadowsFadeDistance;
    fDynamicShadowsMaxDistance = source.fDynamicShadowsMaxDistance;
    iShadowNormalAttenuation = source.iShadowNormalAttenuation;
    oBackgroundColor = source.oBackgroundColor;
    // These five fields only say how the background texture is placed and sampled; the texture
    // itself comes with CopyTextureSlots.
    vBackgroundTextureUVOffset = source.vBackgroundTextureUVOffset;
    vBackgroundTextureUVScale = source.vBackgroundTextureUVScale;
    iBackgroundTextureWrapU = source.iBackgroundTextureWrapU;
    iBackgroundTextureWrapV = source.iBackgroundTextureWrapV;
    iBackgroundTextureFilteringMode = source.iBackgroundTextureFilteringMode;
    oSkyBoxColor = source.oSkyBoxColor;
    fReservedVisibilityThreshold4 = source.fReservedVisibilityThreshold4;
    fDynamicShadowCastersMinScreenSize = source.fDynamicShadowCastersMinScreenSize;
    fReservedVisibilityThreshold2 = source.fReservedVisibilityThreshold2;
    fReservedVisibilityThreshold1 = source.fReservedVisibilityThreshold1;
    fPerPixelLightingMinScreenSize = source.fPerPixelLightingMinScreenSize;
    fSpecularLightingFadeScreenSize = source.fSpecularLightingFadeScreenSize;
    fSpecularLightingMinScreenSize = source.fSpecularLightingMinScreenSize;
    fNormalMappingFadeScreenSize = source.fNormalMappingFadeScreenSize;
    fNormalMappingMinScreenSize = source.fNormalMappingMinScreenSize;
}

}  // namespace EngineCore
}  // namespace Velmora
