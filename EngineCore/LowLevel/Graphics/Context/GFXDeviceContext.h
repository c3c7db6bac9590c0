// The graphics state of one render target: the state its draws want, the state last given to the
// driver and their difference as dirty bits, so that each draw sends only what changed (the state
// without dirty bits is compared with what was last sent). Exactly one context is current; every
// draw, clear and state change goes to it.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Types.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXSentState.h"

namespace Velmora {
namespace Platform {
namespace Linux {
struct GLContext;
}
}  // namespace Platform

namespace EngineCore {

class GFXDevice;

class GFXDeviceContext {
public:
    enum Driver : u32 { kDriverNone = 0, kDriverGL = 1, kDriverNULL = 12 };

    // The one vocabulary of state codes; each field accepts its own subset.
    enum BlendFactor : u32 {
        kBlendZero = 0x10,
        kBlendOne = 0x20,
        kBlendSrcColor = 0x40,
        kBlendDstColor = 0x80,
        kBlendSrcAlpha = 0x100,
        kBlendInvSrcAlpha = 0x200,
        kBlendInvSrcColor = 0x400
    };
    enum CompareFunc : u32 {
        kCompareLess = 0x400,
        kCompareLessEqual = 0x800,
        kCompareGreater = 0x1000,
        kCompareGreaterEqual = 0x2000,
        kCompareNever = 0x4000,
        kCompareAlways = 0x8000,
        kCompareEqual = 0x10000,
        kCompareNotEqual = 0x20000
    };
    enum StencilOp : u32 {
        kStencilKeep = 0x40000,
        kStencilZero = 0x80000,
        kStencilReplace = 0x100000,
        kStencilIncrement = 0x200000,
        kStencilDecrement = 0x400000,
        kStencilInvert = 0x800000
    };
    enum CullMode : u32 { kCullFront = 0x1000000, kCullBack = 0x2000000 };
    enum ShadeModel : u32 { kShadeFlat = 0x4000000, kShadeSmooth = 0x8000000 };
    enum FillMode : u32 { kFillSolid = 0x100, kFillLines = 0x200, kFillPoints = 0x800 };

    // Texture unit codes.
    enum UnitOp : u32 { kOpModulate = 0, kOpModulate2x = 1, kOpAdd = 2, kOpInterpolate = 3, kOpReplace = 4 };
    enum UnitArg : u32 {
        kArgPrimaryColor = 6,
        kArgPrevious = 7,
        kArgConstant = 8,
        kArgTexture = 9,
        kArgTexture0 = 10,
        kArgTexture1 = 11
    };
    enum TexGen : u32 { kTexGenNone = 31, kTexGenSphereMap = 32, kTexGenObjectLinear = 35, kTexGenEyeLinear = 36 };
    enum Wrap : u32 { kWrapRepeat = 19, kWrapMirroredRepeat = 20, kWrapClampToEdge = 21, kWrapClampToBorder = 22 };
    enum Filter : u32 {
        kMinNearest = 23,
        kMinNearestMipmapNearest = 24,
        kMinNearestMipmapLinear = 25,
        kMinLinear = 26,
        kMinLinearMipmapNearest = 27,
        kMinLinearMipmapLinear = 28,
        kMagNearest = 29,
        kMagLinear = 30
    };

    // The desired state; every field is 32 bits, booleans are 0 or 1.
    struct State {
        u32 bBlend;
        u32 eBlendSrc;
        u32 eBlendDst;
        u32 bAlphaTestEnabled;
        u32 eAlphaFunc;
        float fAlphaRef;
        u32 bColorMaterial;
        u32 iColorWriteMask;
        u32 bCullFace;
        u32 bDepthTest;
        u32 bDepthWrite;
        u32 bFogEnabled;
        GFXColor cFogColor;
        float fFogDensity;
        u32 bLighting;
        u32 bNormalize;
        u32 bPolygonOffset;
        u32 bStencilTest;
        u32 iStencilWriteMask;
        u32 eStencilFunc;
        s32 iStencilRef;
        u32 iStencilReadMask;
        u32 eStencilFail;
        u32 eStencilPass;
        u32 eStencilDepthFail;
        u32 eShadeModel;
        u32 eCullMode;
        u32 eFillMode;
        u32 eDepthFunc;
        float fPolygonOffset;
        GFXColor cCurrentColor;
        float fLineWidth;
        GFXColor cEmissive;
        GFXColor cAmbient;
        GFXColor cDiffuse;
        GFXColor cSpecular;
        s32 iShininess;
        GFXColor cTextureConstant;
        u32 bLineSmooth;
        float fFogParam0;
        float fFogParam1;
        s32 iViewportX;
        s32 iViewportY;
        s32 iViewportWidth;
        s32 iViewportHeight;
        u32 bSeparateAlphaBlend;
        u32 eAlphaBlendSrc;
        u32 eAlphaBlendDst;
        u32 bPolygonOffsetSlope;
        s32 iScissorX;
        s32 iScissorY;
        s32 iScissorWidth;
        s32 iScissorHeight;
    };

    // The dirty bit of each desired field: 0 to 31 in the first mask word, 32 to 52 in the second.
    enum StateBit : u32 {
        kBitBlend = 0,
        kBitBlendSrc,
        kBitBlendDst,
        kBitAlphaTestEnabled,
        kBitAlphaFunc,
        kBitAlphaRef,
        kBitColorMaterial,
        kBitColorWriteMask,
        kBitCullFace,
        kBitDepthTest,
        kBitDepthWrite,
        kBitFogEnabled,
        kBitFogColor,
        kBitFogDensity,
        kBitLighting,
        kBitNormalize,
        kBitPolygonOffset,
        kBitStencilTest,
        kBitStencilWriteMask,
        kBitStencilFunc,
        kBitStencilRef,
        kBitStencilReadMask,
        kBitStencilFail,
        kBitStencilPass,
        kBitStencilDepthFail,
        kBitShadeModel,
        kBitCullMode,
        kBitFillMode,
        kBitDepthFunc,
        kBitPolygonOffsetValue,
        kBitCurrentColor,
        kBitLineWidth,
        kBitEmissive,
        kBitAmbient,
        kBitDiffuse,
        kBitSpecular,
        kBitShininess,
        kBitTextureConstant,
        kBitLineSmooth,
        kBitFogParam0,
        kBitFogParam1,
        kBitViewportX,
        kBitViewportY,
        kBitViewportWidth,
        kBitViewportHeight,
        kBitSeparateAlphaBlend,
        kBitAlphaBlendSrc,
        kBitAlphaBlendDst,
        kBitPolygonOffsetSlope,
        kBitScissorX,
        kBitScissorY,
        kBitScissorWidth,
        kBitScissorHeight
    };

    // The state of one texture unit; the bits named are those of iUnitDirty.
    struct TextureUnit {
        enum Bit : u32 {
            kBitColorOp = 1,
            kBitColorArg0 = 2,
            kBitColorArg1 = 3,
            kBitColorArg2 = 4,
            kBitAlphaOp = 7,
            kBitAlphaArg0 = 8,
            kBitAlphaArg1 = 9,
            kBitAlphaArg2 = 10,
            kBitTexGen = 12,
            kBitWrapU = 13,
            kBitWrapV = 14,
            kBitMinFilter = 15,
            kBitMagFilter = 16,
            kBitMaxAnisotropy = 17,
            kBitLodBias = 18,
            kBitTextureMatrix = 19,
            kBitDepthCompare = 20
        };
        enum Target : u8 { kTargetRectangle = 1, kTarget3D = 2, kTargetCubeMap = 4 };

        // The bound texture's GL names, one per rendering context; null for no texture.
        const u32* pTextureNames;
        u8 iTargetFlags;
        float aTexGenPlanes[4][4];
        Matrix44 mTexture;
        float aConstantColor[4];
        u32 iUnitDirty;
        u32 eColorOp;
        u32 eColorArg0;
        u32 eColorArg1;
        u32 eColorArg2;
        u32 eAlphaOp;
        u32 eAlphaArg0;
        u32 eAlphaArg1;
        u32 eAlphaArg2;
        u32 eTexGen;
        u32 eWrapU;
        u32 eWrapV;
        u32 eMinFilter;
        u32 eMagFilter;
        u32 iMaxAnisotropy;
        float fLodBias;
        u32 bTextureMatrix;
        u32 bDepthCompare;
    };

    struct DirLight {
        GFXColor cColor;
        Vector3 vDirection;
    };
    struct PntLight {
        GFXColor cColor;
        Vector3 vPosition;
        float fAttenuation;
    };

    // The vertex data of the next draw. A stream reads from a vertex buffer (its per-context GL
    // names) when it has one, else from client memory; its attribute sits at its offset within
    // each vertex, plus the base offset for the positions and for each stream whose bit is set in
    // iBaseOffsetStreams.
    struct StreamSet {
        enum Stream : u32 {
            Position = 0,
            Normal,
            Color,
            TexCoord0,
            TexCoord1,
            TexCoord2,
            SkinWeights,
            SkinIndices,
            Tangent,
            kStreamCount
        };

        const u8* aPointers[kStreamCount];
        const u32* aBuffers[kStreamCount];
        // One bit per stream (1 << Stream): those that come from a vertex buffer.
        u16 iBufferStreams;
        u16 iBaseOffsetStreams;
        u32 aStrides[kStreamCount];
        u32 aOffsets[kStreamCount];
        // The byte offset of the first vertex of the current range of a shared buffer.
        u32 iBaseOffset;

        bool IsPresent(Stream stream) const { return aBuffers[stream] || aPointers[stream]; }
        // A stream read from a vertex buffer, or from client memory.
        void SetBuffer(Stream stream, const u32* names, u32 stride, u32 offset, bool addBaseOffset) {
            aBuffers[stream] = names;
            aPointers[stream] = nullptr;
            iBufferStreams = static_cast<u16>(iBufferStreams | (1u << stream));
            Set(stream, stride, offset, addBaseOffset);
        }
        void SetPointer(Stream stream, const void* data, u32 stride, u32 offset, bool addBaseOffset) {
            aBuffers[stream] = nullptr;
            aPointers[stream] = static_cast<const u8*>(data);
            iBufferStreams = static_cast<u16>(iBufferStreams & ~(1u << stream));
            Set(stream, stride, offset, addBaseOffset);
        }

    private:
        void Set(Stream stream, u32 stride, u32 offset, bool addBaseOffset) {
            aStrides[stream] = stride;
            aOffsets[stream] = offset;
            if (addBaseOffset)
                iBaseOffsetStreams = static_cast<u16>(iBaseOffsetStreams | (1u << stream));
            else
                iBaseOffsetStreams = static_cast<u16>(iBaseOffsetStreams & ~(1u << stream));
        }
    };

    static constexpr u32 kTextureUnitCount = 8;
    static constexpr u32 kConstantSlotCount = 256;
    static_assert(kConstantSlotCount == GFXSentBindings::kConstantSlotCount, "one count of program constant slots");
    static constexpr u32 kVertexSemanticCount = 73;
    static constexpr u32 kFragmentSemanticCount = 143;
    static constexpr u32 kSamplerSemanticCount = 8;

    // The back end in use, set by the window creation of the device: every operation dispatches
    // on it.
    static u32 eDeviceDriver;
    static GFXDeviceContext* __pCurrentGFXDeviceContext;
    static const char* const aVertexProgramConstantNameFromSemantic[kVertexSemanticCount];
    static const char* const aFragmentProgramConstantNameFromSemantic[kFragmentSemanticCount];
    static const char* const aFragmentProgramSamplerNameFromSemantic[kSamplerSemanticCount];

    // Zero-filled, then Reset.
    GFXDeviceContext();

    // Writes every default, marks everything dirty, unbinds the programs and empties the lights.
    // The applied record keeps its values; what was last sent without dirty bits is forgotten.
    void Reset();

    // Makes the context current (null: none), first resetting and applying the old one and then
    // the new one when reset is set. True on the null back end; false on an unknown one.
    static bool SetCurrent(GFXDeviceContext* context, bool reset);
    static GFXDeviceContext* GetCurrent() { return __pCurrentGFXDeviceContext; }

    bool BeginScene();
    bool EndScene();
    void Clear(bool color, bool depth, bool stencil, GFXColor clearColor, bool red, bool green, bool blue, bool alpha);
    void Flush(bool finish);
    void Swap();
    // Sends what changed to the driver, then records the desired state as applied.
    void ApplyChanges();
    // For code that changes the driver's state behind the context: the next application sends
    // again all the state without dirty bits, or the texture units' part of it.
    void ForgetSentState() { oSent.Forget(); }
    void ForgetSentTextureUnits() { oSent.ForgetTextureUnits(); }
    // For a driver whose whole state is not known (a context made current again, a context lost):
    // every state with dirty bits is marked dirty, each texture unit's state too, and what was
    // sent without dirty bits is forgotten; the desired state keeps its values.
    void ForgetDriverState();
    // The programs, buffers and client arrays the driver holds as far as the context knows.
    const GFXSentBindings& GetSentBindings() const { return oSent.oBindings; }

    // Desired-state writers: store the value; the field's bit stays or becomes set when the value
    // differs from the applied one or the bit was already set, and is cleared otherwise.
    template <typename T>
    void SetState(StateBit bit, T State::*field, T value) {
        oDesired.*field = value;
        const u32 mask = 1u << (bit & 31);
        u32& word = aDirtyMask[bit >> 5];
        if ((word & mask) || !(oApplied.*field == value))
            word |= mask;
        else
            word &= ~mask;
    }
    // Per-unit writers: only a change stores the value, sets the unit's bit and makes the unit
    // one of those the next application visits.
    template <typename T>
    void SetUnitState(u32 unit, TextureUnit::Bit bit, T TextureUnit::*field, T value) {
        TextureUnit& record = aTextureUnits[unit];
        if (record.*field == value) return;
        record.*field = value;
        record.iUnitDirty |= 1u << bit;
        if (iTextureUnitsToApply < unit + 1) iTextureUnitsToApply = unit + 1;
    }
    // The texture and its target of a unit, bound at every application.
    void SetUnitTexture(u32 unit, const u32* names, u8 targetFlags) {
        aTextureUnits[unit].pTextureNames = names;
        aTextureUnits[unit].iTargetFlags = targetFlags;
    }
    bool IsDirty(StateBit bit) const { return (aDirtyMask[bit >> 5] >> (bit & 31)) & 1u; }

    // Draws with the streams, programs and state of the context; each binds the streams and
    // programs where they differ from what is bound, draws once or once per instance, and leaves
    // them bound for the next draw (until CloseShaders and CloseStreams). Modes and index types
    // are GL enumerants. An index buffer is given by its per-context GL names and the byte offset
    // of its first index; a maximum index of 0xFFFFFFFF means the index range is not known.
    void DrawIndexedPrimitiveBuffer(u32 mode, u32 indexOffset, u32 indexCount, u32 indexType, const u32* indexBuffer,
                                    u32 minIndex, u32 maxIndex);
    void DrawIndexedPrimitivePointer(u32 mode, u32 indexOffset, u32 indexCount, u32 indexType, const void* indices,
                                     u32 minIndex, u32 maxIndex);
    void DrawPrimitive(u32 mode, u32 firstVertex, u32 vertexCount);
    // The next draws are made once per model matrix, the view matrix first, each counted by its
    // occlusion query when queries are given. False, with nothing changed, for a count of 0.
    bool BeginInstancedDraw(u32 count, const Matrix44* matrices, const u32* queries);
    void EndInstancedDraw();
    // The binding steps of a draw, for code that binds without drawing.
    void SetupStreams();
    void SetupShaders();
    // What the end of a scene or of a full-screen pass leaves, for GL code that draws after it:
    // no program bound and both program stages off; no client array enabled, no array or element
    // buffer bound and the first client texture unit active. Only what the record does not show
    // so already is sent; the record then holds it, the program constants sent included.
    void CloseShaders();
    void CloseStreams();

    // The OpenGL bindings that draws and the back end's buffer and program code share: each is
    // sent only when it differs from the record of what the driver holds, and recorded. Buffer
    // targets are the array and element buffers; matrix modes and program targets GL's own.
    void BindBuffer_GL(u32 target, u32 name);
    void BindProgram_GL(u32 target, u32 name);
    void SetMatrixMode_GL(u32 mode);
    void SetClientUnit_GL(u32 unit);

    // Program constants: four floats into a slot, with the semantic it holds.
    void SetVertexProgramConstant(u32 slot, const float value[4], u8 semantic);
    void SetFragmentProgramConstant(u32 slot, const float value[4], u8 semantic);

    // The semantic of a program constant or sampler by name: -1 (constants) or 0 (samplers) when
    // the name is unknown.
    static s32 GetVertexProgramConstantSemanticFromName(const char* name);
    static s32 GetFragmentProgramConstantSemanticFromName(const char* name);
    static s32 GetFragmentProgramSamplerSemanticFromName(const char* name);

    GFXDevice* pDevice;
    // The platform context that drawing on this target uses; owned by the render target.
    Platform::Linux::GLContext* pActiveGLContext;
    u32 iContextIndex;
    u16 iWidth;
    u16 iHeight;
    u32 iSceneFlags;

    // The bound vertex program (its per-context names; null for the fixed-function stage).
    const u32* pVertexProgram;
    u32 aVertexProgramDescriptor[2];
    u32 iVPFirstSemantic;
    u32 iVPEndSemantic;
    u32 iVPFirstDirtySlot;
    u32 iVPEndDirtySlot;
    u32 aVPDirtySlots[kConstantSlotCount / 32];
    // The bound fragment program (null for the fixed-function texture environment).
    const u32* pFragmentProgram;
    u32 iFragmentProgramDescriptor;
    u32 iFPFirstSemantic;
    u32 iFPEndSemantic;
    u32 iFPFirstDirtySlot;
    u32 iFPEndDirtySlot;
    u32 aFPDirtySlots[kConstantSlotCount / 32];

    u32 iTextureUnitsToApply;
    StreamSet oStreams;
    u32 aDirtyMask[2];
    State oDesired;
    State oApplied;
    GFXSentState oSent;
    TextureUnit aTextureUnits[kTextureUnitCount];
    float aVPConstants[kConstantSlotCount][4];
    u8 aVPConstantSemantics[kConstantSlotCount];
    float aFPConstants[kConstantSlotCount][4];
    u8 aFPConstantSemantics[kConstantSlotCount];
    Array<DirLight, 0> aDirLights;
    Array<PntLight, 0> aPntLights;
    Matrix44 mProjection;
    Matrix44 mView;
    Matrix44 mModel;
    const Matrix44* pInstanceMatrices;
    const u32* pInstanceQueries;
    u32 iInstanceCount;

private:
    GFXDeviceContext(const GFXDeviceContext&) = delete;
    GFXDeviceContext& operator=(const GFXDeviceContext&) = delete;

    // The texture units the device's stages use, at most kTextureUnitCount.
    u32 DeviceUnitCount() const;
    static bool SetCurrent_GL(GFXDeviceContext* context, bool reset);
    void Clear_GL(bool color, bool depth, bool stencil, GFXColor clearColor, bool red, bool green, bool blue,
                  bool alpha);
    void ApplyChanges_GL();
    // The parts of an application sent where they differ from what was last sent.
    void ApplyMatrices_GL();
    void ApplyColorAndMaterial_GL();
    void ApplyLights_GL();
    void ApplyTextureUnits_GL();
    void DrawIndexedPrimitiveBuffer_GL(u32 mode, u32 indexOffset, u32 indexCount, u32 indexType, const u32* indexBuffer,
                                       u32 minIndex, u32 maxIndex);
    void DrawIndexedPrimitivePointer_GL(u32 mode, u32 indexOffset, u32 indexCount, u32 indexType, const void* indices,
                                        u32 minIndex, u32 maxIndex);
    void DrawPrimitive_GL(u32 mode, u32 firstVertex, u32 vertexCount);
    void SetupStreams_GL();
    void SetupShaders_GL();
    void CloseShaders_GL();
    void CloseStreams_GL();
    // glDrawElements, or glDrawRangeElementsEXT where the device allows it for the range.
    void DrawElements_GL(u32 mode, u32 indexCount, u32 indexType, const void* indices, u32 minIndex, u32 maxIndex);
};

}  // namespace EngineCore
}  // namespace Velmora
