// Render target: the full-screen effects' textures, frame buffers and render-to-texture objects,
// made on first use at the reference size, the switch that releases them all, and the copies of
// the frame that effects and materials read.
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceTextureMaker.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Builds the effect textures and the objects that render into them when a caller first asks, and
// hands out copies of the frame to read. Each check method returns at once if its result exists,
// otherwise makes the parts it depends on first: textures, then the frame buffer or
// render-to-texture object that joins them. Sizes come from the reference size, the off-screen
// size while that mode is active and the context's otherwise. Existing textures are not compared
// with a changed size, so a change must go through EnableFSFXSupport, which destroys the objects,
// releases the textures and lets later checks rebuild them.
typedef GFXDeviceTextureMaker Maker;

// Below this many pixels across or up the effects are not supported.
constexpr u16 kMinimumSurfaceSize = 16;
// The first three are texture kinds and the last two are usages. They are plain bytes because
// CheckFSFXTexture takes both as u8 and casts them back to the maker's enums.
constexpr u8 kColor32 = Maker::kEffectColor32;
constexpr u8 kColor16 = Maker::kEffectColor16;
constexpr u8 kDepth24 = Maker::kEffectDepth24;
constexpr u8 kTexture = Maker::kEffectRenderTexture;
constexpr u8 kBuffer = Maker::kEffectRenderBuffer;

// The effects need multitexturing, frame buffer objects and rectangle textures.
bool RunsEffects(const GFXDevice& device) {
    // SupportOffscreenRendering tests the same three capabilities, so keep the two in step:
    // EnableFSFXSupport gives up here before it reaches the step that remakes the off-screen
    // buffers.
    const GFXDeviceCaps& caps = device.oCaps;
    return caps.bMultitexturing && caps.bFrameBufferObjects && caps.bRectangleTextures;
}

}  // namespace

// Null when the target has no current context, so callers test the result before using the device.
GFXDevice* GFXRenderTarget::FSFXDevice() const { return pCurrentContext ? pCurrentContext->pDevice : nullptr; }

// Null for a null texture, device or maker. CheckFSFXFramebuffer relies on this to pass on an
// absent second colour texture.
const GFXRenderTexture* GFXRenderTarget::Describe(const GFXTexture* texture) const {
    GFXDevice* device = FSFXDevice();
    Maker* maker = device ? device->GetTextureMaker() : nullptr;
    return texture && maker ? maker->Describe(texture) : nullptr;
}

// The off-screen size is the effective one, already limited to the largest texture and swapped for
// a quarter turn. Without off-screen mode or a context the result is 0.
u16 GFXRenderTarget::GetFSFXReferenceWidth() const {
    if (bOffscreenActive) return iOffscreenEffectiveWidth;
    return pCurrentContext ? pCurrentContext->iWidth : 0;
}

u16 GFXRenderTarget::GetFSFXReferenceHeight() const {
    if (bOffscreenActive) return iOffscreenEffectiveHeight;
    return pCurrentContext ? pCurrentContext->iHeight : 0;
}

// Makes the texture only if the slot is empty. A filled slot succeeds whatever size, kind or usage
// is asked for, so those arguments matter on the first call after a release. A failed creation
// leaves the slot null and the next call tries again.
bool GFXRenderTarget::CheckFSFXTexture(GFXTexture*& texture, u16 width, u16 height, u8 kind, u8 usage) {
    if (texture) return true;
    GFXDevice* device = FSFXDevice();
    Maker* maker = device ? device->GetTextureMaker() : nullptr;
    if (!maker) return false;
    texture = maker->CreateEffectTexture(width, height, Maker::EffectKind(kind), Maker::EffectUsage(usage));
    return texture != nullptr;
}

// Takes the slot by reference and nulls it, so the matching check makes a new texture next time
// and a second release does nothing.
void GFXRenderTarget::ReleaseFSFXTexture(GFXTexture*& texture) {
    if (!texture) return;
    GFXDevice* device = FSFXDevice();
    if (Maker* maker = device ? device->GetTextureMaker() : nullptr) maker->ReleaseTexture(texture);
    texture = nullptr;
}

// Index 0 or 1 picks one of two copies; anything higher fails. The colour depth follows the
// device: 5 + 6 + 5 bits add up to 16 and give the 16-bit kind, while 8 + 8 + 8 = 24 gives the
// 32-bit one.
bool GFXRenderTarget::CheckFSFXColorCopyTexture(u8 index) {
    GFXDevice* device = FSFXDevice();
    if (index > 1 || !device) return false;
    const GFXDeviceCaps& caps = device->oCaps;
    const u8 kind = caps.iRedBits + caps.iGreenBits + caps.iBlueBits == 16 ? kColor16 : kColor32;
    return CheckFSFXTexture(aFSFXColorCopyTextures[index], GetFSFXReferenceWidth(), GetFSFXReferenceHeight(), kind,
                            kTexture);
}

bool GFXRenderTarget::CheckFSFXDepthCopyTexture(u8 index) {
    GFXDevice* device = FSFXDevice();
    if (index > 1 || !device) return false;
    // Without depth textures the copy becomes a render buffer, which can still serve as a depth
    // attachment but cannot be sampled by a shader.
    const u8 usage = device->oCaps.bDepthTextures ? kTexture : kBuffer;
    return CheckFSFXTexture(aFSFXDepthCopyTextures[index], GetFSFXReferenceWidth(), GetFSFXReferenceHeight(), kDepth24,
                            usage);
}

bool GFXRenderTarget::CheckFSFXNormalTexture() {
    return CheckFSFXTexture(pFSFXNormalTexture, GetFSFXReferenceWidth(), GetFSFXReferenceHeight(), kColor32, kTexture);
}

bool GFXRenderTarget::CheckFSFXDownsampleDepthAndPackColorTexture() {
    // Half size in both directions, to match blur depth 0, which is attached beside it. Dividing
    // by 2 and shifting right by 1 round alike: a width of 1025 gives 512 both ways.
    return CheckFSFXTexture(pFSFXDownsampleDepthAndPackColorTexture, GetFSFXReferenceWidth() / 2,
                            GetFSFXReferenceHeight() / 2, kColor32, kTexture);
}

bool GFXRenderTarget::CheckFSFXBloomColorTexture() {
    // Quarter size, to match blur depth 1. A width of 1023 gives 255 here and 255 from the blur
    // set's shift by 2.
    return CheckFSFXTexture(pFSFXBloomColorTexture, GetFSFXReferenceWidth() / 4, GetFSFXReferenceHeight() / 4,
                            kColor32, kTexture);
}

bool GFXRenderTarget::CheckFSFXMotionBlurColorTexture() {
    return CheckFSFXTexture(pFSFXMotionBlurColorTexture, GetFSFXReferenceWidth(), GetFSFXReferenceHeight(), kColor32,
                            kTexture);
}

// A new frame buffer starts cleared to the device's clear colour, depth and stencil.
bool GFXRenderTarget::CheckFSFXFramebuffer(GFXHardwareHandle& handle, GFXTexture* color, GFXTexture* depth,
                                           GFXTexture* color2) {
    GFXDevice* device = FSFXDevice();
    if (!device) return false;
    // On failure the handle is reset to 0, because callers take a non-zero handle to mean the
    // frame buffer is ready.
    if (!device->CreateRenderToFramebufferObject(Describe(color), Describe(depth), Describe(color2), handle)) {
        handle = 0;
        return false;
    }
    // Clear works on the frame buffer that is bound, so the new one is bound just for this and
    // unbound afterwards.
    if (device->EnableRenderToFramebuffer(handle)) {
        device->Clear(true, true, true, true, device->oInput.cClearColor, true, true, true, true);
        device->DisableRenderToFramebuffer();
    }
    return handle != 0;
}

// Joins colour copy and depth copy of the same index. These two frame buffers are also the pair
// that off-screen rendering switches between.
bool GFXRenderTarget::CheckFSFXDrawToCopyTexture(u8 index) {
    if (index > 1) return false;
    if (aFSFXDrawToCopyFramebuffers[index]) return true;
    if (!CheckFSFXColorCopyTexture(index) || !CheckFSFXDepthCopyTexture(index)) return false;
    return CheckFSFXFramebuffer(aFSFXDrawToCopyFramebuffers[index], aFSFXColorCopyTextures[index],
                                aFSFXDepthCopyTextures[index], nullptr);
}

// Uses the same colour and depth textures as draw-to-copy frame buffer 0 and adds the normal
// texture as a second colour output. Drawing through either frame buffer therefore changes the
// same copy 0.
bool GFXRenderTarget::CheckFSFXDrawToCopyAndNormalTexture() {
    if (hFSFXDrawToCopyAndNormalFramebuffer) return true;
    if (!CheckFSFXColorCopyTexture(0) || !CheckFSFXDepthCopyTexture(0) || !CheckFSFXNormalTexture()) return false;
    return CheckFSFXFramebuffer(hFSFXDrawToCopyAndNormalFramebuffer, aFSFXColorCopyTextures[0],
                                aFSFXDepthCopyTextures[0], pFSFXNormalTexture);
}

// The objects below share the blur set's depth buffers (or depth copy 0) as their depth.
bool GFXRenderTarget::CheckFSFXDownsampleDepthAndPackTextures() {
    if (hFSFXDownsampleDepthAndPackObject) return true;
    // The blur set comes first because its half-size depth buffer is attached below.
    if (!CheckFSFXBlurTextures() || !CheckFSFXDownsampleDepthAndPackColorTexture()) return false;
    GFXDevice* device = FSFXDevice();
    return device->CreateRenderToTextureObject(Describe(pFSFXDownsampleDepthAndPackColorTexture),
                                               Describe(aFSFXBlurDepthTextures[0]), nullptr,
                                               hFSFXDownsampleDepthAndPackObject);
}

bool GFXRenderTarget::CheckFSFXDrawToBloomTexture() {
    if (hFSFXBloomObject) return true;
    if (!CheckFSFXBlurTextures() || !CheckFSFXBloomColorTexture()) return false;
    GFXDevice* device = FSFXDevice();
    return device->CreateRenderToTextureObject(Describe(pFSFXBloomColorTexture), Describe(aFSFXBlurDepthTextures[1]),
                                               nullptr, hFSFXBloomObject);
}

// The motion blur texture has the full reference size, so it takes depth copy 0 as its depth; the
// blur set's depth buffers are all smaller.
bool GFXRenderTarget::CheckFSFXDrawToMotionBlurTexture() {
    if (hFSFXMotionBlurObject) return true;
    if (!CheckFSFXMotionBlurColorTexture() || !CheckFSFXDepthCopyTexture(0)) return false;
    GFXDevice* device = FSFXDevice();
    return device->CreateRenderToTextureObject(Describe(pFSFXMotionBlurColorTexture),
                                               Describe(aFSFXDepthCopyTextures[0]), nullptr, hFSFXMotionBlurObject);
}

bool GFXRenderTarget::CheckFSFXBlurTextures() {
    // The first texture stands for the whole set. That holds because a failed build releases
    // everything at the end, so this slot stays filled only when all nine textures were made.
    if (aFSFXBlurTextures[kFSFXBlurHalfA]) return true;
    GFXDevice* device = FSFXDevice();
    if (!device) return false;
    const u16 w = GetFSFXReferenceWidth(), h = GetFSFXReferenceHeight();
    // Half, quarter and sixteenth sizes; colour textures A and B of each, then its depth.
    const u8 shifts[3] = {1, 2, 4};
    bool made = true;
    for (u32 size = 0; size < 3; ++size) {
        // A reference size of 1024x768 gives 512x384, 256x192 and 64x48.
        const u16 sw = u16(w >> shifts[size]), sh = u16(h >> shifts[size]);
        // The call stands to the left of the && so that it still runs after an earlier failure;
        // the other way round, the remaining textures would be skipped.
        made = CheckFSFXTexture(aFSFXBlurTextures[2 * size], sw, sh, kColor32, kTexture) && made;
        made = CheckFSFXTexture(aFSFXBlurTextures[2 * size + 1], sw, sh, kColor32, kTexture) && made;
        made = CheckFSFXTexture(aFSFXBlurDepthTextures[size], sw, sh, kDepth24, kBuffer) && made;
    }
    bool anyObject = false;
    if (made) {
        for (u32 i = 0; i < kFSFXBlurCount; ++i) {
            // Each A and B pair shares one depth buffer through i / 2: objects 0 and 1 use depth
            // 0, 2 and 3 use depth 1, 4 and 5 use depth 2. The creation call comes before the ||
            // so that one success does not stop the later objects from being made.
            anyObject = device->CreateRenderToTextureObject(Describe(aFSFXBlurTextures[i]),
                                                            Describe(aFSFXBlurDepthTextures[i / 2]), nullptr,
                                                            aFSFXBlurObjects[i]) ||
                        anyObject;
        }
    }
    if (anyObject) {
        Log::MessageF(Log::kCategoryRendering, "Created blur textures : %dx%d, %dx%d, %dx%d", w >> 1, h >> 1, w >> 2,
                      h >> 2, w >> 4, h >> 4);
        return aFSFXBlurTextures[kFSFXBlurHalfA] != nullptr;
    }
    // Undo a partial build, objects before the textures they refer to. With every slot empty
    // again, the next call starts from the beginning.
    for (GFXHardwareHandle& object : aFSFXBlurObjects) {
        if (object) device->DestroyRenderToTextureObject(object);
        object = 0;
    }
    for (GFXTexture*& texture : aFSFXBlurTextures) ReleaseFSFXTexture(texture);
    for (GFXTexture*& texture : aFSFXBlurDepthTextures) ReleaseFSFXTexture(texture);
    return false;
}

// Goes with GetFSFXDownsampledColorTexture: this object draws into the texture that method
// returns. The check's result is not needed, since a failed build leaves the slot at 0.
GFXHardwareHandle GFXRenderTarget::GetFSFXDownsampledRenderToTextureObject() {
    CheckFSFXBlurTextures();
    return aFSFXBlurObjects[kFSFXBlurQuarterB];
}

GFXTexture* GFXRenderTarget::GetFSFXDownsampledColorTexture() {
    CheckFSFXBlurTextures();
    return aFSFXBlurTextures[kFSFXBlurQuarterB];
}

namespace {

// The copy shared by the colour and depth accessors: off screen into the copy not drawn into,
// else into copy 0 unless it holds this frame already.
GFXTexture* CopyOfFrame(GFXRenderTarget& target, GFXTexture* (&copies)[2], bool force, u32 currentBit,
                        bool (GFXRenderTarget::*check)(u8), const GFXRenderTexture* (*describe)(GFXRenderTarget&,
                                                                                                 GFXTexture*)) {
    // Off screen, the buffer being drawn is one of the two copies, so the frame goes into the
    // other: with buffer index 0 the copy lands in 1. This path copies on every call and ignores
    // both force and the current bit.
    if (target.bOffscreenActive) {
        const u8 other = u8(1 - target.iOffscreenBufferIndex);
        if (!(target.*check)(other)) return nullptr;
        return target.CopyToTexture(describe(target, copies[other])) ? copies[other] : nullptr;
    }
    if (!(target.*check)(0)) return nullptr;
    // The bit spares a second copy when several readers ask for the same frame; force copies
    // anyway.
    if (!force && (target.iFSFXFlags & currentBit)) return copies[0];
    if (!target.CopyToTexture(describe(target, copies[0]))) return nullptr;
    // Set only after a successful copy, so a failed one is tried again on the next request.
    target.iFSFXFlags |= currentBit;
    return copies[0];
}

}  // namespace

// A null result means that the texture could not be made or the copy failed. The colour and depth
// copies have separate bits, so refreshing one does not mark the other as current.
GFXTexture* GFXRenderTarget::GetFSFXColorCopyTexture(bool force) {
    return CopyOfFrame(*this, aFSFXColorCopyTextures, force, kFSFXFlagColorCopyCurrent,
                       &GFXRenderTarget::CheckFSFXColorCopyTexture,
                       [](GFXRenderTarget& t, GFXTexture* x) { return t.Describe(x); });
}

GFXTexture* GFXRenderTarget::GetFSFXDepthCopyTexture(bool force) {
    return CopyOfFrame(*this, aFSFXDepthCopyTextures, force, kFSFXFlagDepthCopyCurrent,
                       &GFXRenderTarget::CheckFSFXDepthCopyTexture,
                       [](GFXRenderTarget& t, GFXTexture* x) { return t.Describe(x); });
}

// Must run before ReleaseFSFXTextures, since these objects refer to its textures. Zeroing each
// handle makes the checks build anew and makes a repeated call harmless. Without a device it
// returns with the handles unchanged.
void GFXRenderTarget::DestroyFSFXObjects() {
    GFXDevice* device = FSFXDevice();
    if (!device) return;
    GFXHardwareHandle* objects[] = {&hFSFXDownsampleDepthAndPackObject, &hFSFXMotionBlurObject, &hFSFXBloomObject};
    for (GFXHardwareHandle* object : objects) {
        if (*object) device->DestroyRenderToTextureObject(*object);
        *object = 0;
    }
    for (GFXHardwareHandle& object : aFSFXBlurObjects) {
        if (object) device->DestroyRenderToTextureObject(object);
        object = 0;
    }
    GFXHardwareHandle* framebuffers[] = {&aFSFXDrawToCopyFramebuffers[0], &aFSFXDrawToCopyFramebuffers[1],
                                         &hFSFXDrawToCopyAndNormalFramebuffer};
    for (GFXHardwareHandle* framebuffer : framebuffers) {
        if (*framebuffer) device->DestroyRenderToFramebufferObject(*framebuffer);
        *framebuffer = 0;
    }
}

// Empties every texture slot the checks fill, then passes null to the setters for the distortion
// map, distortion mesh and both colour grading textures. The grid buffer is released directly and
// its pointer nulled, so a second call does not release it twice.
void GFXRenderTarget::ReleaseFSFXTextures() {
    GFXTexture** textures[] = {&aFSFXColorCopyTextures[0],
                               &aFSFXColorCopyTextures[1],
                               &aFSFXDepthCopyTextures[0],
                               &aFSFXDepthCopyTextures[1],
                               &pFSFXNormalTexture,
                               &pFSFXDownsampleDepthAndPackColorTexture,
                               &pFSFXBloomColorTexture,
                               &pFSFXMotionBlurColorTexture};
    for (GFXTexture** texture : textures) ReleaseFSFXTexture(*texture);
    for (GFXTexture*& texture : aFSFXBlurTextures) ReleaseFSFXTexture(texture);
    for (GFXTexture*& texture : aFSFXBlurDepthTextures) ReleaseFSFXTexture(texture);
    SetFSFXDistortionMapTexture(nullptr, nullptr);
    SetFSFXDistortionMesh(nullptr, nullptr, nullptr);
    SetFSFXColorGradingTexture(0, nullptr, nullptr);
    SetFSFXColorGradingTexture(1, nullptr, nullptr);
    if (pFSFXDistortionGridBuffer) pFSFXDistortionGridBuffer->Release();
    pFSFXDistortionGridBuffer = nullptr;
}

// True while any texture, object handle, distortion resource or colour grading texture is still
// held. A new effect resource has to be added here as well as to the two release methods.
bool GFXRenderTarget::HoldsFSFXResources() const {
    const GFXTexture* const textures[] = {aFSFXColorCopyTextures[0],
                                          aFSFXColorCopyTextures[1],
                                          aFSFXDepthCopyTextures[0],
                                          aFSFXDepthCopyTextures[1],
                                          pFSFXNormalTexture,
                                          pFSFXDownsampleDepthAndPackColorTexture,
                                          pFSFXBloomColorTexture,
                                          pFSFXMotionBlurColorTexture,
                                          aFSFXBlurTextures[0],
                                          aFSFXBlurTextures[1],
                                          aFSFXBlurTextures[2],
                                          aFSFXBlurTextures[3],
                                          aFSFXBlurTextures[4],
                                          aFSFXBlurTextures[5],
                                          aFSFXBlurDepthTextures[0],
                                          aFSFXBlurDepthTextures[1],
                                          aFSFXBlurDepthTextures[2]};
    for (const GFXTexture* texture : textures)
        if (texture) return true;
    const GFXHardwareHandle objects[] = {aFSFXDrawToCopyFramebuffers[0], aFSFXDrawToCopyFramebuffers[1],
                                         hFSFXDrawToCopyAndNormalFramebuffer, hFSFXDownsampleDepthAndPackObject,
                                         hFSFXBloomObject, hFSFXMotionBlurObject, aFSFXBlurObjects[0],
                                         aFSFXBlurObjects[1], aFSFXBlurObjects[2], aFSFXBlurObjects[3],
                                         aFSFXBlurObjects[4], aFSFXBlurObjects[5]};
    for (GFXHardwareHandle object : objects)
        if (object) return true;
    return pFSFXDistortionMapTexture || pFSFXDistortionGridBuffer || pFSFXDistortionMesh ||
           aFSFXColorGradingTextures[0] || aFSFXColorGradingTextures[1];
}

// Resets the effects and, if asked, turns them on again. Levels and saturation stay marked as
// supported on every path, even when the call fails or disables the rest. With enable false, a
// true result means the device and surface could run the effects.
bool GFXRenderTarget::EnableFSFXSupport(bool enable) {
    iFSFXFlags |= kFSFXFlagMotionBlurRestart | kFSFXFlagBloomRestart | kFSFXFlagVelocityBlurRestart;
    // The copies are about to be released, so their current bits must go too; otherwise
    // CopyOfFrame would return a newly made texture without copying the frame into it.
    iFSFXFlags &= ~u32(kFSFXFlagColorCopyCurrent | kFSFXFlagDepthCopyCurrent | kFSFXFlagCopySpare);
    for (u32 type = 0; type < kFSFXTypeCount; ++type)
        aFSFXSupported[type] = type == kFSFXTypeLevels || type == kFSFXTypeSaturation;

    GFXDevice* device = FSFXDevice();
    if (!device || !RunsEffects(*device)) return false;
    DestroyFSFXObjects();
    ReleaseFSFXTextures();
    // Tested after the release, so a surface that has become too small also gives up its textures.
    // At 16 pixels the smallest blur size is still 16 >> 4 = 1 pixel; at 15 it would be 0.
    if (pCurrentContext->iWidth < kMinimumSurfaceSize || pCurrentContext->iHeight < kMinimumSurfaceSize) return false;
    if (!enable) return true;

    static const FSFXType kAlways[] = {kFSFXTypeBloom,         kFSFXTypeMotionBlur,     kFSFXTypeMonochrome,
                                       kFSFXTypeContrast,      kFSFXTypeVelocityBlur,   kFSFXTypeDistortion,
                                       kFSFXTypeDistortionMap, kFSFXTypeDistortionGrid, kFSFXTypeDistortionMesh,
                                       kFSFXTypeGamma,         kFSFXTypeColorGrading,   kFSFXTypeHMDWarp};
    for (FSFXType type : kAlways) aFSFXSupported[type] = true;
    // The depth effects read depth textures, which a multisampled window cannot copy into.
    const bool depth = device->oCaps.bDepthTextures && !device->oInput.bMultisamplingActive;
    aFSFXSupported[kFSFXTypeDepthBlur] = depth;
    aFSFXSupported[kFSFXTypeDepthOutline] = depth;
    // Needs multiple draw buffers on top of the depth condition, so it can be off while depth blur
    // and depth outline are on.
    aFSFXSupported[kFSFXTypeSSAO] = depth && device->oCaps.bMultipleDrawBuffers;

    // The off-screen buffers were destroyed above along with the other objects, so an active
    // off-screen mode needs both back at once. If either cannot be made, the mode is switched off,
    // yet the call still returns true because the effects themselves are available.
    if (bOffscreenActive) bOffscreenActive = CheckFSFXDrawToCopyTexture(0) && CheckFSFXDrawToCopyTexture(1);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
