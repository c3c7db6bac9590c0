// The graphics state cache of a render target: defaults, dirty tracking, context switching and
// the dispatch of its operations to the back end.
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"

#include <cstring>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

// Keeps the state that the draws of one render target want, tracks which parts the driver has yet
// to receive, and passes scene, clear and apply calls to the GL back end. Writers change oDesired,
// the texture units or the constant slots and mark them dirty. ApplyChanges lets the back end act
// on the marks, then makes oApplied a copy of oDesired. Reset and ForgetDriverState both set the
// whole mask, but only Reset also restores defaults. The static eDeviceDriver decides which calls
// do anything, so it must be set before a context is used.
u32 GFXDeviceContext::eDeviceDriver = GFXDeviceContext::kDriverNone;
GFXDeviceContext* GFXDeviceContext::__pCurrentGFXDeviceContext = nullptr;

// The empty initialisers zero the plain fields of whole arrays and structures. Reset relies on
// this, because it leaves some fields alone, such as the two fog parameters, the units' texture
// names and oApplied.
GFXDeviceContext::GFXDeviceContext()
    : pDevice(nullptr),
      pActiveGLContext(nullptr),
      iContextIndex(0),
      iWidth(0),
      iHeight(0),
      iSceneFlags(0),
      pVertexProgram(nullptr),
      aVertexProgramDescriptor(),
      iVPFirstSemantic(0),
      iVPEndSemantic(0),
      iVPFirstDirtySlot(0),
      iVPEndDirtySlot(0),
      aVPDirtySlots(),
      pFragmentProgram(nullptr),
      iFragmentProgramDescriptor(0),
      iFPFirstSemantic(0),
      iFPEndSemantic(0),
      iFPFirstDirtySlot(0),
      iFPEndDirtySlot(0),
      aFPDirtySlots(),
      iTextureUnitsToApply(0),
      oStreams(),
      aDirtyMask(),
      oDesired(),
      oApplied(),
      oSent(),
      aTextureUnits(),
      aVPConstants(),
      aVPConstantSemantics(),
      aFPConstants(),
      aFPConstantSemantics(),
      mProjection(),
      mView(),
      mModel(),
      pInstanceMatrices(nullptr),
      pInstanceQueries(nullptr),
      iInstanceCount(0) {
    // pDevice is still null here, so this call visits no texture unit. The units stay zeroed
    // (eColorOp 0 is kOpModulate, not kOpReplace) until Reset runs again with a device set.
    Reset();
}

void GFXDeviceContext::Reset() {
    State& s = oDesired;
    s.bBlend = 0;
    s.eBlendSrc = kBlendSrcAlpha;
    s.eBlendDst = kBlendInvSrcAlpha;
    s.bAlphaTestEnabled = 0;
    s.eAlphaFunc = kCompareGreater;
    s.fAlphaRef = 0.0f;
    s.bColorMaterial = 0;
    s.iColorWriteMask = 15;
    s.bCullFace = 0;
    s.bDepthTest = 0;
    s.bDepthWrite = 0;
    s.bFogEnabled = 0;
    s.cFogColor = GFXColor(0x000000FFu);
    s.fFogDensity = 0.0f;
    s.bLighting = 0;
    s.bNormalize = 0;
    s.bPolygonOffset = 0;
    s.bStencilTest = 0;
    s.iStencilWriteMask = 0xFFFFFFFFu;
    s.eStencilFunc = kCompareAlways;
    s.iStencilRef = 0;
    s.iStencilReadMask = 0xFFFFFFFFu;
    s.eStencilFail = s.eStencilPass = s.eStencilDepthFail = kStencilKeep;
    s.eShadeModel = kShadeFlat;
    s.eCullMode = kCullBack;
    s.eFillMode = kFillSolid;
    s.eDepthFunc = kCompareLessEqual;
    s.fPolygonOffset = 0.0f;
    s.fLineWidth = 1.0f;
    s.cEmissive = GFXColor(0u);
    s.cAmbient = GFXColor(0u);
    s.cDiffuse = GFXColor(0x000000FFu);
    s.cSpecular = GFXColor(0u);
    s.iShininess = 64;
    s.cTextureConstant = GFXColor(0x000000FFu);
    s.bLineSmooth = 0;
    s.iViewportX = s.iViewportY = s.iViewportWidth = s.iViewportHeight = 0;
    s.bSeparateAlphaBlend = 0;
    s.eAlphaBlendSrc = kBlendOne;
    s.eAlphaBlendDst = kBlendZero;
    s.bPolygonOffsetSlope = 1;
    s.iScissorX = s.iScissorY = s.iScissorWidth = s.iScissorHeight = 0;
    // A set bit makes SetState keep the field dirty even when the new value equals the applied
    // one. Bits 21 to 31 of the second word belong to no field.
    aDirtyMask[0] = aDirtyMask[1] = 0xFFFFFFFFu;

    const u32 units = DeviceUnitCount();
    for (u32 i = 0; i < units; ++i) {
        TextureUnit& unit = aTextureUnits[i];
        unit.iUnitDirty = 0xFFFFFFFFu;
        unit.eColorOp = unit.eAlphaOp = kOpReplace;
        unit.eColorArg0 = unit.eColorArg1 = unit.eColorArg2 = kArgPrevious;
        unit.eAlphaArg0 = unit.eAlphaArg1 = unit.eAlphaArg2 = kArgPrevious;
        unit.eTexGen = kTexGenNone;
        unit.eWrapU = unit.eWrapV = kWrapRepeat;
        unit.eMinFilter = kMinNearest;
        unit.eMagFilter = kMagNearest;
        unit.iMaxAnisotropy = 1;
        unit.fLodBias = 0.0f;
        unit.bTextureMatrix = 0;
        unit.bDepthCompare = 0;
    }
    // Every unit given defaults above has to be visited by the next application; without a device
    // this is 0.
    iTextureUnitsToApply = units;

    pVertexProgram = nullptr;
    pFragmentProgram = nullptr;
    // First at the maximum and end at 0 form an empty half-open range, which the first constant
    // written narrows to its own index. The constants keep their values, but the marks of those
    // not yet sent are dropped.
    iVPFirstSemantic = iFPFirstSemantic = 0xFFFFFFFFu;
    iVPEndSemantic = iFPEndSemantic = 0;
    iVPFirstDirtySlot = iFPFirstDirtySlot = 0xFFFFFFFFu;
    iVPEndDirtySlot = iFPEndDirtySlot = 0;
    std::memset(aVPDirtySlots, 0, sizeof(aVPDirtySlots));
    std::memset(aFPDirtySlots, 0, sizeof(aFPDirtySlots));
    aDirLights.RemoveAll(false);
    aPntLights.RemoveAll(false);
    mProjection.CreateIdentity();
    mView.CreateIdentity();
    mModel.CreateIdentity();
    oStreams = StreamSet();
    EndInstancedDraw();
    oSent.Forget();
}

// Takes the larger of the two device limits and caps it at the size of aTextureUnits: limits of 4
// and 16 give 16, then 8. Without a device it is 0, so loops over the units do nothing.
u32 GFXDeviceContext::DeviceUnitCount() const {
    if (!pDevice) return 0;
    const GFXDeviceCaps& caps = pDevice->oCaps;
    const u32 units = caps.iMaxTextureUnits > caps.iFPMaxImageUnits ? caps.iMaxTextureUnits : caps.iFPMaxImageUnits;
    return units > kTextureUnitCount ? kTextureUnitCount : units;
}

void GFXDeviceContext::ForgetDriverState() {
    aDirtyMask[0] = aDirtyMask[1] = 0xFFFFFFFFu;
    const u32 units = DeviceUnitCount();
    for (u32 i = 0; i < units; ++i) aTextureUnits[i].iUnitDirty = 0xFFFFFFFFu;
    // Only raised, since SetUnitState may already have asked for a unit beyond the device's count.
    if (iTextureUnitsToApply < units) iTextureUnitsToApply = units;
    oSent.Forget();
}

// The null back end reports success without touching __pCurrentGFXDeviceContext, so GetCurrent
// does not follow the call there.
bool GFXDeviceContext::SetCurrent(GFXDeviceContext* context, bool reset) {
    if (eDeviceDriver == kDriverNULL) return true;
    if (eDeviceDriver == kDriverGL) return SetCurrent_GL(context, reset);
    return false;
}

// Bit 0 of iSceneFlags marks an open scene, so a nested begin fails. Outside GL the bit is never
// set here, and EndScene then fails as well.
bool GFXDeviceContext::BeginScene() {
    if (iSceneFlags & 1u) return false;
    if (eDeviceDriver != kDriverGL) return false;
    iSceneFlags |= 1u;
    return true;
}

bool GFXDeviceContext::EndScene() {
    if (!(iSceneFlags & 1u)) return false;
    if (eDeviceDriver != kDriverGL) return false;
    iSceneFlags &= ~1u;
    return true;
}

void GFXDeviceContext::Clear(bool color, bool depth, bool stencil, GFXColor clearColor, bool red, bool green, bool blue,
                             bool alpha) {
    if (eDeviceDriver == kDriverGL) Clear_GL(color, depth, stencil, clearColor, red, green, blue, alpha);
}

// The back end must run first, because the copy and the cleared mask erase what distinguishes
// changed fields. Both still happen on other drivers, so change tracking goes on without a device
// to send to. The units' own dirty bits are not cleared here.
void GFXDeviceContext::ApplyChanges() {
    if (eDeviceDriver == kDriverGL) ApplyChanges_GL();
    oApplied = oDesired;
    aDirtyMask[0] = aDirtyMask[1] = 0;
}

namespace {

// Shared by both program stages. It stores one constant and widens two half-open ranges, one of
// semantics and one of slots. The value is not compared with the old one, so writing an equal
// value marks the slot again. Writing slots 5 and 40 after a Reset sets bit 5 of word 0 and bit 8
// of word 1, and gives the slot range 5 to 41.
void WriteConstant(float (&slots)[GFXDeviceContext::kConstantSlotCount][4], u8* semantics, u32* dirtySlots,
                   u32& firstSemantic, u32& endSemantic, u32& firstDirty, u32& endDirty, u32 slot, const float value[4],
                   u8 semantic) {
    // An out-of-range slot is dropped before any mark or range changes.
    if (slot >= GFXDeviceContext::kConstantSlotCount) return;
    std::memcpy(slots[slot], value, sizeof(slots[slot]));
    semantics[slot] = semantic;
    if (semantic < firstSemantic) firstSemantic = semantic;
    // The sum is computed in 32 bits, so a semantic of 255 gives 256 instead of wrapping to 0.
    if (semantic + 1u > endSemantic) endSemantic = semantic + 1u;
    dirtySlots[slot / 32] |= 1u << (slot % 32);
    if (slot < firstDirty) firstDirty = slot;
    if (slot + 1 > endDirty) endDirty = slot + 1;
}

}  // namespace

void GFXDeviceContext::SetVertexProgramConstant(u32 slot, const float value[4], u8 semantic) {
    WriteConstant(aVPConstants, aVPConstantSemantics, aVPDirtySlots, iVPFirstSemantic, iVPEndSemantic,
                  iVPFirstDirtySlot, iVPEndDirtySlot, slot, value, semantic);
}

void GFXDeviceContext::SetFragmentProgramConstant(u32 slot, const float value[4], u8 semantic) {
    WriteConstant(aFPConstants, aFPConstantSemantics, aFPDirtySlots, iFPFirstSemantic, iFPEndSemantic,
                  iFPFirstDirtySlot, iFPEndDirtySlot, slot, value, semantic);
}

}  // namespace EngineCore
}  // namespace Velmora
