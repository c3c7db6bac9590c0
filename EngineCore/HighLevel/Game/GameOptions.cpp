// The game's numbered options: storage, the host's option callback and the effect of each option
// on the parts of the engine it drives.
#include <cstring>

#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemInstance.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/KVEX/KVEXAIVariable.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Entries of the device's lights-per-pass table that the options bound.
constexpr u32 kVertexLitTotal = 3;
constexpr u32 kPixelLitTotal = 7;
constexpr u32 kMaxVertexLightsPerPass = 6;
constexpr u32 kMaxPixelLightsPerPass = 12;

// Options whose effect is on the graphics device or the renderer (made once the device is
// initialised), applied again once it is initialised. Option 1 is left out: its level is option
// 23's, which it sets.
const u32 kGraphicsDeviceOptions[] = {Game::kOptionSwapInterval,
                                      Game::kOptionHardwareOcclusion,
                                      Game::kOptionUseSoftParticles,
                                      Game::kOptionUseLowResolutionParticles,
                                      Game::kOptionUseAutomaticRuntimeBatching,
                                      Game::kOptionMaxLightsPerMaterial,
                                      Game::kOptionShadersQuality,
                                      Game::kOptionViewportRotation,
                                      Game::kOptionTexturesAnisotropyLevel,
                                      Game::kOptionTexturesMipmapBias,
                                      Game::kOptionDynamicLightingMaxVertexLightsPerPass,
                                      Game::kOptionDynamicLightingMaxPixelLightsPerPass,
                                      Game::kOptionBloomFilterQuality,
                                      Game::kOptionOffscreenRenderingBufferWidth,
                                      Game::kOptionOffscreenRenderingBufferHeight,
                                      Game::kOptionOffscreenRenderingBlitToScreen,
                                      Game::kOptionUseOffscreenRendering};

float AsFloat(u32 word) {
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

u32 AsWord(float value) {
    u32 word;
    std::memcpy(&word, &value, sizeof(word));
    return word;
}

// The graphics device once initialised (its capabilities are known then); null before.
GFXDevice* InitialisedGraphicsDevice() {
    GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    return device && device->IsInitialized() ? device : nullptr;
}

// The kernel's main render target once the device is initialised; null before.
GFXRenderTarget* MainRenderTarget() {
    return InitialisedGraphicsDevice() ? Kernel::GetInstance()->GetMainRenderTarget() : nullptr;
}

// The renderer's shadow manager once the device is initialised; null before.
RendererShadowManager* Shadows() {
    Renderer* renderer = InitialisedGraphicsDevice() ? Kernel::GetInstance()->GetRenderer() : nullptr;
    return renderer ? renderer->GetShadowManager() : nullptr;
}

void SetAnisotropyLevel(u32 level) {
    if (GFXDevice* device = InitialisedGraphicsDevice()) {
        // A device that reports no anisotropic filtering still filters at level 1.
        const u32 maximum = device->oCaps.iMaxAnisotropy > 1 ? device->oCaps.iMaxAnisotropy : 1;
        device->oInput.aTextureQuality[0] = level < maximum ? level : maximum;
    }
}
}  // namespace

void Game::SetOption(u32 index, u32 value, bool apply) {
    if (index >= kOptionSlotCount) {
        Log::WarningF(Log::kCategoryNone, "Game::SetOption : invalid option index %u, ignored", index);
        return;
    }
    aOptions[index] = value;
    if (!apply) return;
    if (pOptionCallback) pOptionCallback(this, index, value, pOptionCallbackOwner);
    ApplyOption(index, value);
}

void Game::ApplyGraphicsDeviceOptions() {
    for (const u32 index : kGraphicsDeviceOptions) ApplyOption(index, aOptions[index]);
}

void Game::ApplyOption(u32 index, u32 value) {
    switch (index) {
        case kOptionFullscreen:
            ApplyFullscreen(value);
            break;
        case kOptionTexturesQuality:
            if (value <= 4) {
                const u32 level = 1u << value;
                SetAnisotropyLevel(level);
                aOptions[kOptionTexturesAnisotropyLevel] = level;
            }
            break;
        case kOptionDynamicShadowsQuality:
            ApplyDynamicShadowsQuality(value);
            break;
        case kOptionSwapInterval:
            if (GFXDevice* device = InitialisedGraphicsDevice()) device->SetSwapInterval(static_cast<int>(value));
            break;
        case kOptionShadersQuality:
            ApplyShadersQuality(value);
            break;
        case kOptionViewportRotation:
            if (value <= 3) {
                static const s16 kRotations[] = {0, -90, 180, 90};
                if (GFXDevice* device = InitialisedGraphicsDevice())
                    device->oInput.iViewportRotation = kRotations[value];
                if (INPDevice* input = Kernel::GetInstance()->GetINPDevice())
                    input->SetViewportRotation(kRotations[value]);
            }
            break;
        case kOptionHomeButtonMenuAllowed:
            if (INPDevice* input = Kernel::GetInstance()->GetINPDevice()) input->EnableHomeButtonCallback(value != 0);
            break;
        case kOptionNativeStringPoolSize:
            // A size no block can hold would make every later handler call fail.
            if (value > KVEX::AIVariable::kMaxStringPoolSize)
                Log::WarningF(Log::kCategoryNone, "kOptionNativeStringPoolSize : invalid parameter (use at most %u)",
                              unsigned(KVEX::AIVariable::kMaxStringPoolSize));
            else if (pAIStack)
                pAIStack->SetNativeStringPoolSize(value);
            break;
        case kOptionMaxJoypadsAllowed:
            if (INPDevice* input = Kernel::GetInstance()->GetINPDevice())
                input->SetMaxAllowedJoypads(static_cast<u8>(value & 0xFF));
            break;
        case kOptionDynamicShadowsBufferCount:
            if (value > 4) {
                Log::Warning(Log::kCategoryNone,
                             "kOptionDynamicShadowsBufferCount : invalid parameter (use 0, 1, 2, 3 or 4)");
            } else if (RendererShadowManager* shadows = Shadows()) {
                shadows->Enable(value != 0);
                if (value != 0) shadows->SetShadowCascadeCount(u16(value));
            }
            break;
        case kOptionDynamicShadowsBufferSize:
            if (value != 128 && value != 256 && value != 512 && value != 1024 && value != 2048 && value != 4096)
                Log::Warning(Log::kCategoryNone,
                             "kOptionDynamicShadowsBufferSize : invalid parameter (use 128, 256, 512, 1024, 2048 or "
                             "4096)");
            else if (RendererShadowManager* shadows = Shadows())
                shadows->SetShadowMapSize(u16(value));
            break;
        case kOptionDynamicShadowsScreenSpaceBlur:
            if (RendererShadowManager* shadows = Shadows()) shadows->EnableSoftShadows(value != 0);
            break;
        case kOptionDynamicShadowsPCFSampleCount:
            if (value == 0 || value == 4 || value == 8)
                if (RendererShadowManager* shadows = Shadows()) shadows->SetShadowPCFSampleCount(u16(value));
            break;
        case kOptionDynamicShadowsConstantSampling:
            if (RendererShadowManager* shadows = Shadows()) shadows->EnableFixedResolution(value != 0);
            break;
        case kOptionDynamicShadowsDepthBias:
            if (RendererShadowManager* shadows = Shadows()) shadows->SetShadowDepthBias(AsFloat(value));
            break;
        case kOptionDynamicShadowsScreenSpaceBlurPassCount:
            if (value <= 4)
                if (RendererShadowManager* shadows = Shadows()) shadows->SetShadowScreenSpaceBlurPassCount(u8(value));
            break;
        case kOptionDynamicShadowsScreenSpaceBlurBufferDownScaleU:
            if (value <= 3)
                if (RendererShadowManager* shadows = Shadows())
                    shadows->SetShadowScreenSpaceBlurBufferDownScaleU(u8(value));
            break;
        case kOptionDynamicShadowsScreenSpaceBlurBufferDownScaleV:
            if (value <= 3)
                if (RendererShadowManager* shadows = Shadows())
                    shadows->SetShadowScreenSpaceBlurBufferDownScaleV(u8(value));
            break;
        case kOptionAudioMasterVolume:
            if (SNDDevice* sound = Kernel::GetInstance()->GetSNDDevice())
                sound->SetMasterVolume(static_cast<float>(value) * 0.01f);
            break;
        case kOptionAudioSpatializationEnabled:
            if (SNDDevice* sound = Kernel::GetInstance()->GetSNDDevice()) sound->EnableAudioSpatialization(value != 0);
            break;
        case kOptionMaxEventBouncesPerFrame:
            if (pMessageManager) pMessageManager->SetMaxMessageBouncePerFrame(value);
            break;
        case kOptionPrioritizeEventBounces:
            if (pMessageManager) pMessageManager->SetPrioritizeEventBounces(value != 0);
            break;
        case kOptionTexturesAnisotropyLevel:
            if (value == 1 || value == 2 || value == 4 || value == 8 || value == 16) SetAnisotropyLevel(value);
            break;
        case kOptionTexturesMipmapBias:
            if (GFXDevice* device = InitialisedGraphicsDevice()) {
                const float maximum = device->oCaps.fMaxMipmapBias;
                float bias = AsFloat(value);
                // A bias that is not a number is none.
                if (!(bias == bias)) bias = 0.0f;
                bias = bias < -maximum ? -maximum : (bias > maximum ? maximum : bias);
                device->oInput.aTextureQuality[1] = AsWord(bias);
            }
            break;
        case kOptionDynamicLightingMaxVertexLightsPerPass:
        case kOptionDynamicLightingMaxPixelLightsPerPass:
            if (GFXDevice* device = InitialisedGraphicsDevice()) {
                const bool vertex = index == kOptionDynamicLightingMaxVertexLightsPerPass;
                const u32 maximum = vertex ? kMaxVertexLightsPerPass : kMaxPixelLightsPerPass;
                const u32 count = value & 0xFF;
                device->oInternal.aLightsPerPass[vertex ? kVertexLitTotal : kPixelLitTotal] =
                    count < maximum ? count : maximum;
            }
            break;
        case kOptionBloomFilterQuality:
            if (GFXRenderTarget* target = MainRenderTarget()) target->bHighQualityBloom = value != 0;
            break;
        case kOptionUseOffscreenRendering:
            if (GFXRenderTarget* target = MainRenderTarget()) target->EnableOffscreenRendering(value != 0);
            break;
        case kOptionOffscreenRenderingBufferWidth:
            if (GFXRenderTarget* target = MainRenderTarget()) target->iOffscreenRequestedWidth = u16(value);
            break;
        case kOptionOffscreenRenderingBufferHeight:
            if (GFXRenderTarget* target = MainRenderTarget()) target->iOffscreenRequestedHeight = u16(value);
            break;
        case kOptionOffscreenRenderingBlitToScreen:
            if (GFXRenderTarget* target = MainRenderTarget()) target->bOffscreenBlitToScreen = value != 0;
            break;
        case kOptionParticlesRotationEnabled:
            GFXParticleSystemInstance::bRotationsEnabled = value != 0;
            break;
        case kOptionParticlesEnabled:
            GFXParticleSystemInstance::bParticlesEnabled = value != 0;
            break;
        case kOptionBakeAnimations:
            AnimClip::EnableBaking(value != 0);
            break;
        case kOptionMaxParticlesPerEmitter:
            GFXParticleSystemInstance::iParticlesMaxCountLimit = static_cast<u16>(
                value < GFXParticleSystemInstance::kMaxCountLimit ? value : GFXParticleSystemInstance::kMaxCountLimit);
            break;
        case kOptionHardwareOcclusion:
            if (Renderer* renderer = Kernel::GetInstance()->GetRenderer()) {
                if (RendererOcclusionManager* occlusion = renderer->GetOcclusionManager())
                    occlusion->Enable(value != 0);
            }
            break;
        case kOptionUseSoftParticles:
            if (Renderer* renderer = Kernel::GetInstance()->GetRenderer()) renderer->SetUseSoftParticles(value != 0);
            break;
        case kOptionUseLowResolutionParticles:
            if (Renderer* renderer = Kernel::GetInstance()->GetRenderer())
                renderer->SetUseLowResolutionParticles(value != 0);
            break;
        case kOptionUseAutomaticRuntimeBatching:
            if (Renderer* renderer = Kernel::GetInstance()->GetRenderer()) renderer->SetUseBatching(value != 0);
            break;
        case kOptionMaxLightsPerMaterial:
            if (Renderer* renderer = Kernel::GetInstance()->GetRenderer()) renderer->SetMaxLightsPerMaterial(value);
            break;
        case kOptionMeshSkinningMaxJointsPerVertex:
            GFXVertexBuffer::SetSkinningMaxWeightsLimit(value < 2 ? 1 : (value > 3 ? 4 : u8(value)));
            break;
        default:
            break;
    }
}

void Game::ApplyFullscreen(u32 value) {
    // A host that watches the options switches the display itself.
    if (pOptionCallback) return;
    GFXDevice* device = InitialisedGraphicsDevice();
    if (!device) return;
    if (value != 0)
        device->SwitchToFullScreen(static_cast<u16>(aOptions[kOptionFullscreenWidth] & 0xFFFF),
                                   static_cast<u16>(aOptions[kOptionFullscreenHeight] & 0xFFFF));
    else
        device->SwitchToWindowed();
}

void Game::ApplyShadersQuality(u32 value) {
    GFXDevice* device = InitialisedGraphicsDevice();
    if (!device || value > 2) return;
    device->oInput.bProgrammableVertex = value >= 1 ? device->oCaps.bVertexPrograms : 0;
    device->oInput.bProgrammableFragment = value == 2 ? device->oCaps.bFragmentPrograms : 0;
}

void Game::ApplyDynamicShadowsQuality(u32 value) {
    struct Preset {
        u32 iCascades;
        u32 iSoftShadows;
        u32 iPCFSamples;
    };
    // Quality 0 only switches shadows off; the others also set the shadow options.
    static const Preset kPresets[] = {{3, 0, 0}, {3, 1, 0}, {4, 1, 0}, {4, 1, 4}, {4, 1, 8}};
    if (value > 5) return;
    if (RendererShadowManager* shadows = Shadows()) shadows->Enable(value != 0);
    if (value == 0) return;
    const Preset& preset = kPresets[value - 1];
    aOptions[kOptionDynamicShadowsBufferCount] = preset.iCascades;
    aOptions[kOptionDynamicShadowsScreenSpaceBlur] = preset.iSoftShadows;
    aOptions[kOptionDynamicShadowsPCFSampleCount] = preset.iPCFSamples;
    aOptions[kOptionDynamicShadowsBufferSize] = 1024;
}

}  // namespace EngineCore
}  // namespace Velmora
