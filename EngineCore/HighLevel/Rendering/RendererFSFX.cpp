// The camera's full-screen effect settings: which effects the render target runs for a main camera
// pass and with which values, from the scene's post-effect settings and the camera's own, with the
// textures, mesh and matrices the effects read.
#include <cmath>
#include <initializer_list>
#include <utility>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Turns the scene's and the camera's post-effect settings into switches and float parameters on
// the device's current render target. PrepareFSFX goes through the effects one by one with the
// small Effects helper, which writes parameters only for an effect that is on and hands the
// decision back, so that textures, meshes and matrices can be set to match. The target keeps this
// state after the call, so a call that finds a target decides each handled effect anew, or
// switches them all off when the scene or the camera settings are missing. The target's own
// PrepareFSFX comes last on both paths.
typedef GFXRenderTarget Target;

// Effect switches compare with this; the depth outline and the fades with kZero.
constexpr float kSwitch = 0.001f;
// Guards the divisions too: a distance range or crossfade time of smaller magnitude than this is
// not divided by.
constexpr float kZero = 1e-6f;
// From this crossfade progress on, the previous grading table alone no longer keeps the effect
// running. It lies just under 1 so that a quotient left slightly short by rounding still counts as
// finished.
constexpr float kGradingAlmostOne = 0.999999f;

// The types this mapping decides; the distortion grid is left as it is.
const Target::FSFXType kHandledTypes[] = {
    Target::kFSFXTypeBloom,          Target::kFSFXTypeLevels,       Target::kFSFXTypeSaturation,
    Target::kFSFXTypeMotionBlur,     Target::kFSFXTypeMonochrome,   Target::kFSFXTypeDepthBlur,
    Target::kFSFXTypeSSAO,           Target::kFSFXTypeDistortion,   Target::kFSFXTypeDepthOutline,
    Target::kFSFXTypeContrast,       Target::kFSFXTypeVelocityBlur, Target::kFSFXTypeDistortionMap,
    Target::kFSFXTypeDistortionMesh, Target::kFSFXTypeGamma,        Target::kFSFXTypeColorGrading,
    Target::kFSFXTypeHMDWarp};

// Switches the type and, when it is on, writes its parameters (index, value pairs).
struct Effects {
    // Borrowed for the length of one PrepareFSFX call, not owned.
    Target& oTarget;
    bool Switch(Target::FSFXType type, bool on, std::initializer_list<std::pair<Target::FSFXParameter, float>> values) {
        // Written for off as well as on, because the target remembers its last state and an effect
        // of an earlier camera would otherwise go on running. The callers build the value list
        // before this call, so its expressions must be valid even for an effect that stays off.
        oTarget.EnableFSFX(type, on);
        if (on)
            for (const auto& value : values) oTarget.SetFSFXParameter(value.first, value.second);
        // Lets the caller set the resources that go with the effect under the same condition,
        // without repeating it.
        return on;
    }
};

// Turns a view distance into its share of the near-to-far range, the form in which the depth blur
// receives its focus limits. With near 1 and far 101, a distance of 51 gives 50 / 100 = 0.5. There
// is no upper limit: a distance of 201 gives 2.
float FractionOfRange(float distance, float nearDistance, float farDistance) {
    const float range = farDistance - nearDistance;
    // Distances at or before the near plane are lifted to just behind it. With near 1 and far 101,
    // a distance of 0 counts as 1.001 and gives 0.00001.
    const float from = distance > nearDistance + kSwitch ? distance : nearDistance + kSwitch;
    // Near and far planes that coincide give 0 rather than a division by zero.
    return std::fabs(range) < kZero ? 0.0f : (from - nearDistance) / range;
}

}  // namespace

// Tells how far the change from the previous grading table to the current one has come.
// PrepareFSFX passes the result on as a parameter and also uses it to decide whether the previous
// table still matters.
float Renderer::ComputeColorGradingProgress(float crossfadeTime, float elapsed) {
    // Without a crossfade the current table shows at once.
    if (std::fabs(crossfadeTime) < kZero) return 1.0f;
    // An elapsed time of 0.5 in a crossfade of 2 gives 0.25. The quotient is not limited to 1: an
    // elapsed time of 3 gives 1.5, which the caller's comparison treats as finished.
    return elapsed / crossfadeTime;
}

// Works on whichever target the device has current, so the target the camera will draw into has to
// be set beforehand. Without a device or a target nothing happens; a null camera, or an object
// without camera attributes, takes the path that switches the effects off.
void Renderer::PrepareFSFX(Object* camera) {
    GFXRenderTarget* target = pDevice ? pDevice->oInput.pCurrentRenderTarget : nullptr;
    if (!target) return;
    const ObjectCameraAttributes* attributes =
        camera ? static_cast<ObjectCameraAttributes*>(camera->GetAttributes(Object::kTypeCamera)) : nullptr;
    if (!pScene || !attributes) {
        // The list has to name each effect decided further down. One left out would keep the state
        // that an earlier camera gave it whenever this path is taken.
        for (Target::FSFXType type : kHandledTypes) target->EnableFSFX(type, false);
        // The texture and mesh pointers are dropped as well, so that the target does not go on
        // referring to the resources of an earlier camera.
        target->SetFSFXDistortionMapTexture(nullptr, nullptr);
        target->SetFSFXDistortionMesh(nullptr, nullptr, nullptr);
        target->PrepareFSFX();
        return;
    }
    const Scene& scene = *pScene;
    const ObjectCameraAttributes& cam = *attributes;
    // Both planes are needed to scale the focus range, and they are also handed to the depth blur,
    // the ambient occlusion and the depth outline as parameters.
    const float n = cam.GetNearDistance(), f = cam.GetFarDistance();
    Effects effects{*target};

    // The master strength alone decides: at 0.001 or below the effect is off, whatever the three
    // colour values hold. Saturation and monochrome follow the same rule.
    effects.Switch(Target::kFSFXTypeLevels, scene.GetLevelsMaster() > kSwitch,
                   {{Target::kFSFXParameterLevelsStrength, scene.GetLevelsMaster()},
                    {Target::kFSFXParameterLevelsRed, scene.GetLevelsRed()},
                    {Target::kFSFXParameterLevelsGreen, scene.GetLevelsGreen()},
                    {Target::kFSFXParameterLevelsBlue, scene.GetLevelsBlue()}});
    effects.Switch(Target::kFSFXTypeSaturation, scene.GetSaturationMaster() > kSwitch,
                   {{Target::kFSFXParameterSaturationStrength, scene.GetSaturationMaster()},
                    {Target::kFSFXParameterSaturationRed, scene.GetSaturationRed()},
                    {Target::kFSFXParameterSaturationGreen, scene.GetSaturationGreen()},
                    {Target::kFSFXParameterSaturationBlue, scene.GetSaturationBlue()}});
    // A focus range over the whole view leaves nothing to blur.
    const bool focused = cam.fDepthBlurFocusRangeMin > n + kSwitch || f - kSwitch > cam.fDepthBlurFocusRangeMax;
    // With near 1 and far 1000, a focus range of 1 to 1000 switches the blur off even at full
    // factor, while 1 to 50 keeps it on because 999.999 is greater than 50. The limits go out as
    // fractions of the range, the planes as plain distances.
    effects.Switch(Target::kFSFXTypeDepthBlur, cam.fDepthBlurFactor > kSwitch && focused,
                   {{Target::kFSFXParameterDepthBlurFactor, cam.fDepthBlurFactor},
                    {Target::kFSFXParameterDepthBlurRangeStart, FractionOfRange(cam.fDepthBlurFocusRangeMin, n, f)},
                    {Target::kFSFXParameterDepthBlurRangeEnd, FractionOfRange(cam.fDepthBlurFocusRangeMax, n, f)},
                    {Target::kFSFXParameterDepthBlurNear, n},
                    {Target::kFSFXParameterDepthBlurFar, f}});
    // The product is tested, so a zero in either value is enough to switch the effect off, and two
    // small values can do it together: 0.02 times 0.02 is 0.0004, below the threshold.
    effects.Switch(Target::kFSFXTypeDistortion, cam.fDistortionFactor * cam.fDistortionAmplitude > kSwitch,
                   {{Target::kFSFXParameterDistortionFactor, cam.fDistortionFactor},
                    {Target::kFSFXParameterDistortionAmplitude, cam.fDistortionAmplitude},
                    {Target::kFSFXParameterDistortionFrequency, cam.fDistortionFrequency},
                    {Target::kFSFXParameterDistortionTiling, cam.fDistortionTiling}});

    // A pixel map distorts through its texture; one without a texture distorts nothing.
    GFXTexture* map = cam.GetDistortionMapTexture();
    if (const GFXPixelMap* pixelMap = cam.GetDistortionMapPixelMap()) map = pixelMap->GetTexture();
    // Needs a texture besides a large enough product of factor and amplitude. The addressing modes
    // are converted because every parameter travels as a float.
    const bool mapOn = effects.Switch(
        Target::kFSFXTypeDistortionMap, cam.fDistortionMapFactor * cam.fDistortionMapAmplitude > kSwitch && map,
        {{Target::kFSFXParameterDistortionMapFactor, cam.fDistortionMapFactor},
         {Target::kFSFXParameterDistortionMapAmplitude, cam.fDistortionMapAmplitude},
         {Target::kFSFXParameterDistortionMapOffsetU, cam.vDistortionMapUVOffset.x},
         {Target::kFSFXParameterDistortionMapOffsetV, cam.vDistortionMapUVOffset.y},
         {Target::kFSFXParameterDistortionMapScaleU, cam.vDistortionMapUVScale.x},
         {Target::kFSFXParameterDistortionMapScaleV, cam.vDistortionMapUVScale.y},
         {Target::kFSFXParameterDistortionMapAddressingU, float(cam.iDistortionMapAddressingModeU)},
         {Target::kFSFXParameterDistortionMapAddressingV, float(cam.iDistortionMapAddressingModeV)}});
    // Follows the switch in both directions, so an effect that has gone off leaves no texture
    // pointer behind in the target.
    if (mapOn)
        target->SetFSFXDistortionMapTexture(map, map);
    else
        target->SetFSFXDistortionMapTexture(nullptr, nullptr);

    GFXMesh* mesh = cam.GetDistortionMesh();
    // Unlike the map, the mesh has an explicit enable flag and no strength to test. The clear
    // colour is stored in bytes and sent as 0 to 1, so 51 becomes 0.2.
    const bool meshOn =
        effects.Switch(Target::kFSFXTypeDistortionMesh, mesh && cam.bDistortionMeshEnabled,
                       {{Target::kFSFXParameterDistortionMeshClear, cam.bDistortionMeshClear ? 1.0f : 0.0f},
                        {Target::kFSFXParameterDistortionMeshRed, cam.aDistortionMeshClearColor[0] / 255.0f},
                        {Target::kFSFXParameterDistortionMeshGreen, cam.aDistortionMeshClearColor[1] / 255.0f},
                        {Target::kFSFXParameterDistortionMeshBlue, cam.aDistortionMeshClearColor[2] / 255.0f}});
    if (meshOn) {
        // Only the first subset supplies the vertex and index buffers. The count is checked first
        // so that a mesh without subsets passes null buffers instead of asking for an entry that
        // does not exist.
        const GFXMeshSubset* subset = mesh->GetSubsetCount() ? mesh->GetSubsetAt(0) : nullptr;
        target->SetFSFXDistortionMesh(mesh, subset ? subset->GetVB() : nullptr, subset ? subset->GetIB() : nullptr);
    } else {
        target->SetFSFXDistortionMesh(nullptr, nullptr, nullptr);
    }

    // The matrix is copied only while the effect is on; when it is off, the target keeps the old
    // one.
    if (effects.Switch(Target::kFSFXTypeVelocityBlur, cam.fVelocityBlurFactor > kSwitch,
                       {{Target::kFSFXParameterVelocityBlurFactor, cam.fVelocityBlurFactor}}))
        target->mFSFXViewProjection = cam.GetViewProjection();
    effects.Switch(Target::kFSFXTypeMotionBlur, cam.fMotionBlurFactor > kSwitch,
                   {{Target::kFSFXParameterMotionBlurFactor, cam.fMotionBlurFactor}});
    // Besides an exposure, bloom needs a threshold below 0.999: at a threshold of 1 it stays off
    // however high the exposure is.
    effects.Switch(Target::kFSFXTypeBloom, scene.GetBloomExposure() > kSwitch && scene.GetBloomThreshold() < 0.999f,
                   {{Target::kFSFXParameterBloomExposure, scene.GetBloomExposure()},
                    {Target::kFSFXParameterBloomThreshold, scene.GetBloomThreshold()},
                    {Target::kFSFXParameterBloomPasses, scene.GetBloomBlurPasses()},
                    {Target::kFSFXParameterBloomColoring, scene.GetBloomColoring()},
                    {Target::kFSFXParameterBloomMotionBlur, scene.GetBloomMotionBlur()}});
    effects.Switch(Target::kFSFXTypeMonochrome, scene.GetMonochromeMaster() > kSwitch,
                   {{Target::kFSFXParameterMonochromeStrength, scene.GetMonochromeMaster()},
                    {Target::kFSFXParameterMonochromeRed, scene.GetMonochromeRed()},
                    {Target::kFSFXParameterMonochromeGreen, scene.GetMonochromeGreen()},
                    {Target::kFSFXParameterMonochromeBlue, scene.GetMonochromeBlue()}});
    // Contrast may be negative, so its magnitude is tested: -0.5 switches the effect on just as
    // 0.5 does.
    effects.Switch(Target::kFSFXTypeContrast, std::fabs(scene.GetContrastMaster()) > kSwitch,
                   {{Target::kFSFXParameterContrast, scene.GetContrastMaster()}});
    const float gamma = scene.GetGammaMaster();
    // A gamma of 1 changes nothing, so values within 0.001 of it skip the effect, as do those at
    // or near zero. 2.2 runs it, 1.0005 does not.
    effects.Switch(Target::kFSFXTypeGamma, gamma > kSwitch && std::fabs(gamma - 1.0f) > kSwitch,
                   {{Target::kFSFXParameterGamma, gamma}});

    GFXTexture* table = scene.GetColorGradingLUT();
    GFXTexture* previous = scene.GetColorGradingPreviousLUT();
    const float t = ComputeColorGradingProgress(scene.GetColorGradingLUTCrossfadeTime(),
                                                scene.GetColorGradingLUTCrossfadeElapsed());
    // Without a current table the effect still runs while a previous one is fading out: at t =
    // 0.25 it is on, at t = 1 it is off. With a current table the progress does not affect the
    // switch.
    if (effects.Switch(
            Target::kFSFXTypeColorGrading, scene.GetColorGradingMaster() > kSwitch && (table || (previous && t < kGradingAlmostOne)),
            {{Target::kFSFXParameterColorGradingStrength, scene.GetColorGradingMaster()},
             {Target::kFSFXParameterColorGradingProgress, t},
             {Target::kFSFXParameterColorGradingFiltering, float(scene.GetColorGradingLUTFilteringMode())}})) {
        // Slot 0 holds the current table and slot 1 the previous one. Either may be null here,
        // since one of them is enough to switch the effect on.
        target->SetFSFXColorGradingTexture(0, table, table);
        target->SetFSFXColorGradingTexture(1, previous, previous);
    }

    // A strength without a sampling distance, or the reverse, leaves the effect off. This effect
    // takes the plain projection, while the velocity blur takes the combined view and projection.
    if (effects.Switch(Target::kFSFXTypeSSAO, scene.GetSSAOMaster() > kSwitch && scene.GetSSAODistance() > kSwitch,
                       {{Target::kFSFXParameterSSAOStrength, scene.GetSSAOMaster()},
                        {Target::kFSFXParameterSSAOSamples, scene.GetSSAOSamples()},
                        {Target::kFSFXParameterSSAODistance, scene.GetSSAODistance()},
                        {Target::kFSFXParameterSSAOFadeDistance, scene.GetSSAOFadeDistance()},
                        {Target::kFSFXParameterSSAOClipDistance, scene.GetSSAOClipDistance()},
                        {Target::kFSFXParameterSSAODepthBias, scene.GetSSAODepthBias()},
                        {Target::kFSFXParameterSSAORed, scene.GetSSAORed()},
                        {Target::kFSFXParameterSSAOGreen, scene.GetSSAOGreen()},
                        {Target::kFSFXParameterSSAOBlue, scene.GetSSAOBlue()},
                        {Target::kFSFXParameterSSAONear, n},
                        {Target::kFSFXParameterSSAOFar, f}}))
        target->mFSFXProjection = cam.GetProjection();
    // Uses the much smaller threshold, so a strength of 0.0005 still draws an outline although the
    // same value would switch levels or saturation off.
    effects.Switch(Target::kFSFXTypeDepthOutline,
                   scene.GetDepthOutlineMaster() > kZero && scene.GetDepthOutlineThickness() > kZero,
                   {{Target::kFSFXParameterDepthOutlineStrength, scene.GetDepthOutlineMaster()},
                    {Target::kFSFXParameterDepthOutlineRed, scene.GetDepthOutlineRed()},
                    {Target::kFSFXParameterDepthOutlineGreen, scene.GetDepthOutlineGreen()},
                    {Target::kFSFXParameterDepthOutlineBlue, scene.GetDepthOutlineBlue()},
                    {Target::kFSFXParameterDepthOutlineThreshold, scene.GetDepthOutlineThreshold()},
                    {Target::kFSFXParameterDepthOutlineThickness, scene.GetDepthOutlineThickness()},
                    {Target::kFSFXParameterDepthOutlineFadeDistance, scene.GetDepthOutlineFadeDistance()},
                    {Target::kFSFXParameterDepthOutlineClipDistance, scene.GetDepthOutlineClipDistance()},
                    {Target::kFSFXParameterDepthOutlineNear, n},
                    {Target::kFSFXParameterDepthOutlineFar, f}});

    const Vector4& k = cam.GetStereoWarpCoefficients();
    const Vector2& screen = cam.GetStereoWarpScreenCenter();
    const Vector2& lens = cam.GetStereoWarpLensCenter();
    const Vector2& scaleIn = cam.GetStereoWarpScaleIn();
    const Vector2& scale = cam.GetStereoWarpScale();
    // Compared with exact zero, without a tolerance: one coefficient of any size or sign turns the
    // warp on, and four zeros turn it off.
    effects.Switch(Target::kFSFXTypeHMDWarp, k.x != 0.0f || k.y != 0.0f || k.z != 0.0f || k.w != 0.0f,
                   {{Target::kFSFXParameterHMDWarpK0, k.x},
                    {Target::kFSFXParameterHMDWarpK1, k.y},
                    {Target::kFSFXParameterHMDWarpK2, k.z},
                    {Target::kFSFXParameterHMDWarpK3, k.w},
                    {Target::kFSFXParameterHMDWarpScreenCenterX, screen.x},
                    {Target::kFSFXParameterHMDWarpScreenCenterY, screen.y},
                    {Target::kFSFXParameterHMDWarpLensCenterX, lens.x},
                    {Target::kFSFXParameterHMDWarpLensCenterY, lens.y},
                    {Target::kFSFXParameterHMDWarpScaleInX, scaleIn.x},
                    {Target::kFSFXParameterHMDWarpScaleInY, scaleIn.y},
                    {Target::kFSFXParameterHMDWarpScaleX, scale.x},
                    {Target::kFSFXParameterHMDWarpScaleY, scale.y}});

    // Must stay behind the switches, parameters, textures and matrices above, so that the target
    // prepares itself from this camera's complete settings and not from a mixture with the last
    // one's.
    target->PrepareFSFX();
}

}  // namespace EngineCore
}  // namespace Velmora
