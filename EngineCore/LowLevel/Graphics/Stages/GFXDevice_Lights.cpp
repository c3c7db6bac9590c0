// The per-draw inputs that the renderer gives the graphics device besides geometry: lights and
// projectors, model and view matrices with the camera decomposition, tiling and the lightmap
// mapping, colour and depth write access, and the material override block.
#include "EngineCore/LowLevel/Core/Memory/RefCounter.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"

namespace Velmora {
namespace EngineCore {

namespace {

typedef GFXMaterialTypes::TextureMappingModifier Modifier;

// A component away from its neutral value (a NaN counts as away) becomes a constant wave and
// sets its flag; otherwise the wave keeps what it held.
void SetConstantWaveIfUsed(Modifier& modifier, u8 flag, Wave& wave, float value, float neutral) {
    // Leaving the old wave in place works because the caller has cleared iWaveFlags: without its
    // flag the component doesn't count as used.
    if (value == neutral) return;
    modifier.iWaveFlags |= flag;
    wave.type = Wave::kWaveTypeConstant;
    wave.base = value;
}

// Without a current context the change goes no further than the caller's copy in oInput.
void SetWriteState(GFXDeviceContext::StateBit bit, u32 GFXDeviceContext::State::*field, u32 value) {
    if (GFXDeviceContext* context = GFXDeviceContext::GetCurrent()) context->SetState(bit, field, value);
}

}  // namespace

// Sorts a light into a list by type and flags. The lists hold the pointer itself, so the light
// must stay alive until EmptyLightLists. Null lights and lights whose red, green and blue are all
// 0 are refused; the shift drops the alpha byte, so 0x000000FF counts as black.
void GFXDevice::AddLight(GFXLight* light) {
    if (!light || (light->cColor.iRGBA >> 8) == 0) return;
    const u32 set = (light->iFlags & GFXLight::kFlagLightSet1) ? 1 : 0;
    // Directional lights go to the end of their list; the flags for the second point list and for
    // the first place are read for point lights only.
    if (light->iType == GFXLight::kTypeDirectional) {
        oInput.aDirectionalLights[set].Add(light);
        return;
    }
    Array<GFXLight*>& list =
        (light->iFlags & GFXLight::kFlagSecondPointList) ? oInput.aSecondPointLights[set] : oInput.aPointLights[set];
    // If several lights carry this flag, the one added last ends up in front.
    if (light->iFlags & GFXLight::kFlagFirstInList)
        list.InsertAt(0, light);
    else
        list.Add(light);
}

void GFXDevice::AddProjector(const Box& box, const Matrix44* world, const Matrix44* projection, float minClip,
                             float maxClip, GFXMaterialTypes::TextureMapType mapType, Resource* map, GFXColor color,
                             u8 blendMode) {
    // A slot is made in the array first and filled in place. If the array can't grow, the
    // projector is dropped without notice to the caller.
    const u32 index = oInput.aProjectors.AddEmpty(1, true);
    if (index == kInvalidIndex) return;
    GFXProjector& projector = oInput.aProjectors[index];
    projector.oBox = box;
    // A missing world or projection matrix becomes the identity, so the new slot doesn't keep
    // whatever it held.
    if (world)
        projector.mWorld = *world;
    else
        projector.mWorld.CreateIdentity();
    if (projection)
        projector.mProjection = *projection;
    else
        projector.mProjection.CreateIdentity();
    projector.fMinClip = minClip;
    projector.fMaxClip = maxClip;
    projector.cColor = color;
    projector.iBlendMode = blendMode;
    projector.iMapType = mapType;
    projector.pMap = map;
}

void GFXDevice::EmptyLightLists() {
    for (u32 set = 0; set < 2; ++set) {
        oInput.aDirectionalLights[set].RemoveAll(false);
        oInput.aPointLights[set].RemoveAll(false);
        oInput.aSecondPointLights[set].RemoveAll(false);
    }
}

// A null model keeps the former pair of matrices. A given inverse is taken without a check, so it
// must belong to this model: SetupRS_Lights uses it to move lights into object space. Passing none
// costs an inversion here.
bool GFXDevice::SetModelMatrix(const Matrix44* model, const Matrix44* inverse) {
    if (!model) return true;
    oInput.mModel = *model;
    if (inverse)
        oInput.mInverseModel = *inverse;
    else
        oInput.mInverseModel.SetInverse(*model);
    return true;
}

bool GFXDevice::SetViewMatrix(const Matrix44* view, const Matrix44* inverse) {
    if (!view) return true;
    InputDatas& in = oInput;
    in.mView = *view;
    // These defaults hold if the matrix can't be decomposed; the camera axes are then the unit
    // axes.
    in.vCameraXAxis = Vector3(1.0f, 0.0f, 0.0f);
    in.vCameraYAxis = Vector3(0.0f, 1.0f, 0.0f);
    in.vCameraZAxis = Vector3(0.0f, 0.0f, 1.0f);
    // At first vEyePosition receives the view's translation and not the camera's place. The block
    // below turns it into the place.
    if (view->ExtractTransfo(in.vEyePosition, in.qEyeRotation, in.vEyeScale, in.vEyeShear)) {
        // The view's rotation undone: the unit axes and the negated translation rotated by the
        // transpose of the rotation's matrix, whose columns are X, Y and Z.
        Vector3 X, Y, Z;
        in.qEyeRotation.GetAxis(X, Y, Z);
        const Vector3 t = in.vEyePosition;
        in.vCameraXAxis = Vector3(X.x, Y.x, Z.x);
        in.vCameraYAxis = Vector3(X.y, Y.y, Z.y);
        in.vCameraZAxis = Vector3(X.z, Y.z, Z.z);
        // Moves back along the rotated axes: an unrotated view with translation (0, 0, -10) puts
        // the eye at (0, 0, 10). Only rotation and translation are undone; scale and shear remain
        // in their own fields.
        in.vEyePosition = Vector3(-X.Dot(t), -Y.Dot(t), -Z.Dot(t));
    }
    if (inverse)
        in.mInverseView = *inverse;
    else
        in.mInverseView.SetInverse(*view);
    return true;
}

bool GFXDevice::SetTileOffsetAndScale(const Vector2& offset, const Vector2& scale) {
    oInput.aTileOffset[0] = offset.x;
    oInput.aTileOffset[1] = offset.y;
    oInput.aTileScale[0] = scale.x;
    oInput.aTileScale[1] = scale.y;
    return true;
}

// Rebuilds the modifier on every call. Offset (0.5, 0) with scale (1, 2) flags only the U offset,
// with base 0.5, and the V scale, with base 2.
bool GFXDevice::SetLightMapMappingModifier(const Vector2& offset, const Vector2& scale) {
    Modifier& modifier = oInput.oLightMapMappingModifier;
    // Clearing the flags first lets a component that has returned to its neutral value drop out.
    modifier.iWaveFlags = 0;
    SetConstantWaveIfUsed(modifier, Modifier::kWaveOffsetU, modifier.oOffsetUWave, offset.x, 0.0f);
    SetConstantWaveIfUsed(modifier, Modifier::kWaveOffsetV, modifier.oOffsetVWave, offset.y, 0.0f);
    SetConstantWaveIfUsed(modifier, Modifier::kWaveScaleU, modifier.oScaleUWave, scale.x, 1.0f);
    SetConstantWaveIfUsed(modifier, Modifier::kWaveScaleV, modifier.oScaleVWave, scale.y, 1.0f);
    return true;
}

bool GFXDevice::SetColorBufferAcces(bool enable) { return SetColorBufferAcces(enable, enable, enable, enable); }

// Keeps the four switches in oInput and also sends them to the current context at once.
bool GFXDevice::SetColorBufferAcces(bool red, bool green, bool blue, bool alpha) {
    oInput.aColorWrite[0] = red;
    oInput.aColorWrite[1] = green;
    oInput.aColorWrite[2] = blue;
    oInput.aColorWrite[3] = alpha;
    // One bit per channel, red lowest: red and blue alone give 1 + 4 = 5.
    const u32 mask = u32(red) | u32(green) << 1 | u32(blue) << 2 | u32(alpha) << 3;
    SetWriteState(GFXDeviceContext::kBitColorWriteMask, &GFXDeviceContext::State::iColorWriteMask, mask);
    return true;
}

// The stored flags act as permissions. SetupRS_AlphaBlending combines them with the material's own
// depth flags and sets both states again for each pass, so a material can't write depth while
// writing is off here.
bool GFXDevice::SetDepthBufferAcces(bool test, bool write) {
    oInput.bDepthTest = test;
    oInput.bDepthWrite = write;
    SetWriteState(GFXDeviceContext::kBitDepthTest, &GFXDeviceContext::State::bDepthTest, test);
    SetWriteState(GFXDeviceContext::kBitDepthWrite, &GFXDeviceContext::State::bDepthWrite, write);
    return true;
}

// Gives up the one reference held for each override map. Setting the pointer to null keeps a
// second call, for instance from DropDrawReferences after a reset, from releasing the same map
// twice.
void GFXDevice::ReleaseOverrideMaps() {
    MaterialOverrides& overrides = oInput.oOverrides;
    for (u32 i = 0; i < 4; ++i) {
        if (!overrides.aMaps[i]) continue;
        overrides.aMaps[i]->Release();
        overrides.aMaps[i] = nullptr;
        overrides.aMapTypes[i] = GFXMaterialTypes::kTextureMapTypeNone;
    }
}

// Puts every override at weight 0, where it leaves the material unchanged whatever value it holds.
bool GFXDevice::ResetMaterialOverrides() {
    MaterialOverrides& overrides = oInput.oOverrides;
    // For these colours the alpha byte is the weight, so zero means no override. The fresnel
    // colour has its weight in fFresnelAmount instead.
    for (GFXColor& color : overrides.aColors) color = GFXColor(0u);
    overrides.cFresnelColor = GFXColor(0u);
    overrides.fFresnelAmount = 0.0f;
    overrides.fShininess = 0.0f;
    overrides.fShininessAmount = 0.0f;
    ReleaseOverrideMaps();
    // Each pair is a value followed by its weight, the way SetupRS_AlphaBlending reads opacity and
    // alpha reference.
    for (float(&pair)[2] : overrides.aValues) pair[0] = pair[1] = 0.0f;
    for (u32 map = 0; map < 2; ++map) {
        overrides.aMappingOffsets[map][0] = overrides.aMappingOffsets[map][1] = 0.0f;
        // Scales multiply, so their neutral value is 1 and not 0.
        overrides.aMappingScales[map][0] = overrides.aMappingScales[map][1] = 1.0f;
        for (float& angle : overrides.aMappingRotations[map]) angle = 0.0f;
        overrides.aMappingInUse[map][MaterialOverrides::kInUseOffset] = 0;
        overrides.aMappingInUse[map][MaterialOverrides::kInUseScale] = 1;
        overrides.aMappingInUse[map][MaterialOverrides::kInUseRotation] = 0;
    }
    return true;
}

// Lets go of what earlier draws left in the device: draw resources, override maps, lights and
// projectors. Matrices, write access and the override colours and weights keep their values.
void GFXDevice::DropDrawReferences() {
    ReleaseDrawResources();
    ReleaseOverrideMaps();
    EmptyLightLists();
    oInput.aProjectors.RemoveAll(false);
}

// Before initialization there is nothing to drop, and the result is true in both cases.
bool GFXDevice::Reset() {
    if (IsInitialized()) DropDrawReferences();
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
