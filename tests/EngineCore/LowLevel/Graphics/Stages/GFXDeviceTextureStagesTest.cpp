// The viewport and the texture units as the device writes them into the current context: viewport
// and scissor arithmetic, the filtering and addressing table, coordinate generation and the order
// of the texture matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDeviceStateFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Calls the device's viewport, filtering and texture mapping setups directly and reads back what
// they leave in the context and in the vertex configuration. Inputs go in as plain fields of the
// device (input, capabilities, resources), and results come out through Desired(), UnitAt() and
// oVPUConfig. One device and context serve a whole table of cases, so a row writes the fields it
// depends on before the call, and a few rows count on what an earlier one left. The matrix checks
// push sample coordinates through the unit's matrix instead of comparing its elements.
typedef GFXDeviceContext Context;
typedef Context::TextureUnit Unit;
typedef GFXMaterialTypes::TextureMappingModifier Modifier;

// Owns the render target that the viewport test hands to the device by raw pointer.
class TextureStages : public GFXDeviceStateTest {
protected:
    void TearDown() override {
        // oTarget is a member of this class and is destroyed before the base class's members, so
        // the device must let go of it first; otherwise it would hold a dangling pointer.
        oDevice.oInput.pCurrentRenderTarget = nullptr;
        GFXDeviceStateTest::TearDown();
    }
    const Unit& UnitAt(u32 unit) const { return oContext.aTextureUnits[unit]; }
    // Where the unit's texture matrix takes the coordinates (u, v).
    Vector2 Mapped(u32 unit, float u, float v) const {
        // The coordinates go in as the point (u, v, 0) and the translation applies to them, so (0,
        // 0) comes out as the matrix's pure offset.
        const Vector3 p = UnitAt(unit).mTexture.TransformVector34(Vector3(u, v, 0.0f));
        return Vector2(p.x, p.y);
    }

    GFXRenderTarget oTarget;
};

TEST_F(TextureStages, ViewportAndScissorOfTheTargetsFractionsAndTheClipRectangle) {
    const struct {
        const char* sName;
        u16 iWidth, iHeight;
        // Fractions of the target in the order x, y, width, height: {0.25, 0.5, 0.5, 0.5} of 64 x
        // 32 gives the rectangle 16, 16, 32, 16.
        float aFractions[4];
        bool bClip;
        // Left, bottom, right and top in -1..1 across the viewport, not the target. With the
        // viewport 16, 16, 32, 16, a left of -0.5 lands on 16 + 0.25 * 32 = 24 and a right of 0.5
        // on 40, so the scissor is 16 wide; values outside -1..1 stop at the viewport's edges.
        Vector4 vClip;
        // Flips both rectangles within the target's height: the viewport's y becomes 32 - 16 - 16
        // = 0, and a scissor from 16 to 24 starts at 32 - 24 = 8.
        u8 bOriginAtTop;
        s16 iRotation;
        float fPixelAspect;
        s32 aViewport[4];
        s32 aScissor[4];
        // Viewport height over width times the pixel aspect: 32 / 64 * 3 = 1.5. A quarter turn
        // swaps the sides and gives 64 / 32 = 2. An empty viewport, or a ratio as small as 0.5 *
        // 0.01 = 0.005, falls back to 1.
        float fAspect;
    } cases[] = {
        {"whole target", 64, 32, {0, 0, 1, 1}, false, {}, 0, 0, 1, {0, 0, 64, 32}, {0, 0, 64, 32}, 0.5f},
        {"upper right quarter",
         64,
         32,
         {0.25f, 0.5f, 0.5f, 0.5f},
         false,
         {},
         0,
         0,
         1,
         {16, 16, 32, 16},
         {16, 16, 32, 16},
         0.5f},
        {"clipped",
         64,
         32,
         {0.25f, 0.5f, 0.5f, 0.5f},
         true,
         {-0.5f, -1, 0.5f, 0},
         0,
         0,
         1,
         {16, 16, 32, 16},
         {24, 16, 16, 8},
         0.5f},
        {"clip beyond the edges",
         64,
         32,
         {0.25f, 0.5f, 0.5f, 0.5f},
         true,
         {-2, -3, 2, 3},
         0,
         0,
         1,
         {16, 16, 32, 16},
         {16, 16, 32, 16},
         0.5f},
        {"origin at the top",
         64,
         32,
         {0.25f, 0.5f, 0.5f, 0.5f},
         false,
         {},
         1,
         0,
         1,
         {16, 0, 32, 16},
         {16, 0, 32, 16},
         0.5f},
        {"origin at the top, clipped",
         64,
         32,
         {0.25f, 0.5f, 0.5f, 0.5f},
         true,
         {-0.5f, -1, 0.5f, 0},
         1,
         0,
         1,
         {16, 0, 32, 16},
         {24, 8, 16, 8},
         0.5f},
        {"wide pixels", 64, 32, {0, 0, 1, 1}, false, {}, 0, 0, 3, {0, 0, 64, 32}, {0, 0, 64, 32}, 1.5f},
        {"turned a quarter", 64, 32, {0, 0, 1, 1}, false, {}, 0, -90, 1, {0, 0, 64, 32}, {0, 0, 64, 32}, 2.0f},
        {"turned upside down", 64, 32, {0, 0, 1, 1}, false, {}, 0, 180, 1, {0, 0, 64, 32}, {0, 0, 64, 32}, 0.5f},
        {"empty target", 0, 0, {0, 0, 1, 1}, false, {}, 0, 0, 1, {0, 0, 0, 0}, {0, 0, 0, 0}, 1.0f},
        {"flat aspect", 64, 32, {0, 0, 1, 1}, false, {}, 0, 0, 0.01f, {0, 0, 64, 32}, {0, 0, 64, 32}, 1.0f},
    };
    oDevice.oInput.pCurrentRenderTarget = &oTarget;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sName);
        // No render textures are set during this loop, so the size comes from the context. The
        // last row leaves 64 x 32 here, which the final surface case further down expects.
        oContext.iWidth = c.iWidth;
        oContext.iHeight = c.iHeight;
        std::memcpy(oTarget.aViewport, c.aFractions, sizeof(c.aFractions));
        oDevice.oCaps.bOriginAtTop = c.bOriginAtTop;
        oDevice.oInput.iViewportRotation = c.iRotation;
        // With a null clip rectangle the scissor equals the viewport.
        oDevice.SetupViewport(c.fPixelAspect, c.bClip ? &c.vClip : nullptr);
        const Context::State& s = Desired();
        EXPECT_EQ(s.iViewportX, c.aViewport[0]);
        EXPECT_EQ(s.iViewportY, c.aViewport[1]);
        EXPECT_EQ(s.iViewportWidth, c.aViewport[2]);
        EXPECT_EQ(s.iViewportHeight, c.aViewport[3]);
        EXPECT_EQ(s.iScissorX, c.aScissor[0]);
        EXPECT_EQ(s.iScissorY, c.aScissor[1]);
        EXPECT_EQ(s.iScissorWidth, c.aScissor[2]);
        EXPECT_EQ(s.iScissorHeight, c.aScissor[3]);
        EXPECT_FLOAT_EQ(oDevice.fViewportAspect, c.fAspect);
        EXPECT_EQ(oDevice.nViewportTargetWidth, c.iWidth);
        EXPECT_EQ(oDevice.nViewportTargetHeight, c.iHeight);
        // The device's rectangle is the unflipped one.
        EXPECT_EQ(oDevice.nViewportY, u16(c.aFractions[1] * c.iHeight));
        EXPECT_EQ(oDevice.fViewportWidth, float(c.aViewport[2]));
        // An empty viewport must give an inverse of 0 and not a division by zero. The comparison
        // can be exact because the expected value comes from the same single division.
        EXPECT_EQ(oDevice.fViewportInvWidth, c.aViewport[2] ? 1.0f / c.aViewport[2] : 0.0f);
        EXPECT_EQ(oDevice.fViewportInvHeight, c.aViewport[3] ? 1.0f / c.aViewport[3] : 0.0f);
    }

    // Drawing into a texture sizes the viewport by that texture: the render-to-texture target's
    // colour, else its depth, else the frame buffer's colour when it has its depth.
    GFXRenderTexture color = {}, depth = {};
    // The two sizes differ from each other and from the context's 64 x 32, so the resulting size
    // tells which surface was picked.
    color.iWidth = 40;
    color.iHeight = 20;
    depth.iWidth = 8;
    depth.iHeight = 8;
    // Starts at half the width, a quarter wide and full height: on the 40 x 20 texture that is x
    // 20, width 10, height 20 and an aspect of 2.
    const float quarter[4] = {0.5f, 0.0f, 0.25f, 1.0f};
    std::memcpy(oTarget.aViewport, quarter, sizeof(quarter));
    oDevice.oCaps.bOriginAtTop = 0;
    oDevice.oInput.iViewportRotation = 0;
    const struct {
        const char* sName;
        // Colour comes first and depth second, as in the frame buffer's array below.
        const GFXRenderTexture* aRenderToTexture[3];
        const GFXRenderTexture* aFramebuffer[3];
        u16 iWidth, iHeight;
    } surfaces[] = {
        {"render-to-texture colour", {&color, &depth, nullptr}, {}, 40, 20},
        {"render-to-texture depth only", {nullptr, &depth, nullptr}, {}, 8, 8},
        {"frame buffer", {}, {&color, &depth, nullptr}, 40, 20},
        {"frame buffer without its depth: the target's", {}, {&color, nullptr, nullptr}, 64, 32},
    };
    for (const auto& c : surfaces) {
        SCOPED_TRACE(c.sName);
        // Both arrays are overwritten in each row, nulls included, so a texture from the row
        // before cannot decide the size of this one.
        std::memcpy(oDevice.oResources.aRenderToTexture, c.aRenderToTexture, sizeof(c.aRenderToTexture));
        std::memcpy(oDevice.oResources.aFramebuffer, c.aFramebuffer, sizeof(c.aFramebuffer));
        oDevice.SetupViewport(1.0f, nullptr);
        EXPECT_EQ(oDevice.nViewportTargetWidth, c.iWidth);
        EXPECT_EQ(oDevice.nViewportTargetHeight, c.iHeight);
        EXPECT_EQ(Desired().iViewportX, c.iWidth / 2);
        EXPECT_EQ(Desired().iViewportWidth, c.iWidth / 4);
        EXPECT_EQ(Desired().iViewportHeight, c.iHeight);
        EXPECT_FLOAT_EQ(oDevice.fViewportAspect, float(c.iHeight) / float(c.iWidth / 4));
    }
    // The device still points at color and depth, which are locals of this test, so its resources
    // are emptied before they go out of scope.
    oDevice.oResources = GFXDeviceResources();
}

TEST_F(TextureStages, FilteringAndAddressingFollowTheMaterialAndTheTextureOptions) {
    const float gameBias = -0.5f;
    oDevice.oInput.aTextureQuality[0] = 4;
    // The second quality entry carries the bits of a float, so the bias is copied in bytewise; the
    // entry before it is the anisotropy limit.
    std::memcpy(&oDevice.oInput.aTextureQuality[1], &gameBias, sizeof(gameBias));
    const u32 N = Context::kMinNearest, NMN = Context::kMinNearestMipmapNearest, L = Context::kMinLinear,
              LMN = Context::kMinLinearMipmapNearest, LML = Context::kMinLinearMipmapLinear;
    const u32 magN = Context::kMagNearest, magL = Context::kMagLinear;
    // Modes 0 and 3 keep anisotropy at 1, the others take the limit of 4. The bias applies only
    // where mipmaps are sampled, so modes 3 and 4, which ignore mipmaps, get 0 even for a
    // mipmapped texture. Without hardware rendering the linear filters drop to nearest, while the
    // anisotropy and the bias stay.
    const struct {
        u8 iMode;
        bool bMipmaps, bHardware;
        u32 eMin, eMag, iAnisotropy;
        float fBias;
    } cases[] = {
        {0, true, true, NMN, magN, 1, gameBias},
        {0, false, true, N, magN, 1, 0},
        {1, true, true, LMN, magL, 4, gameBias},
        {1, false, true, L, magL, 4, 0},
        {1, true, false, NMN, magN, 4, gameBias},
        {2, true, true, LML, magL, 4, gameBias},
        {2, false, true, L, magL, 4, 0},
        {2, true, false, NMN, magN, 4, gameBias},
        {3, true, true, N, magN, 1, 0},
        {4, true, true, L, magL, 4, 0},
        {4, true, false, N, magN, 4, 0},
        // Unknown modes keep the filters the unit had.
        {9, true, true, Context::kMinNearestMipmapLinear, magL, 4, gameBias},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << int(c.iMode) << (c.bMipmaps ? " mipmaps" : "") << (c.bHardware ? " hardware" : ""));
        // None of the known modes yields this minification filter, so a row whose setup failed to
        // write it would be caught, and the unknown mode has something recognisable to keep.
        oContext.SetUnitState(3, Unit::kBitMinFilter, &Unit::eMinFilter, u32(Context::kMinNearestMipmapLinear));
        oContext.SetUnitState(3, Unit::kBitMagFilter, &Unit::eMagFilter, u32(Context::kMagLinear));
        // Cleared so that the count checked at the end of the row comes from this call alone.
        oContext.iTextureUnitsToApply = 0;
        oDevice.oCaps.bHardwareRendering = c.bHardware;
        Material material = Opaque();
        material.iFilteringMode = c.iMode;
        // The third argument says that the texture is to be sampled without mipmaps, hence the
        // negation; the last one forces clamping.
        oDevice.SetupTextureFilteringAndAddressing(&material, 3, !c.bMipmaps, false);
        EXPECT_EQ(UnitAt(3).eMinFilter, c.eMin);
        EXPECT_EQ(UnitAt(3).eMagFilter, c.eMag);
        EXPECT_EQ(UnitAt(3).iMaxAnisotropy, c.iAnisotropy);
        EXPECT_EQ(UnitAt(3).fLodBias, c.fBias);
        // The count is the highest unit touched plus one: unit 3 gives 4.
        EXPECT_EQ(oContext.iTextureUnitsToApply, 4u);
    }

    const u32 repeat = Context::kWrapRepeat, clamp = Context::kWrapClampToEdge, mirror = Context::kWrapMirroredRepeat;
    // Forcing the clamp wins over both repeat and mirror. The unit is not reseeded between rows,
    // so the order matters: the last row passes only because the one before it left a clamp.
    const struct {
        u8 iMode;
        bool bForceClamp;
        u32 eWrap;
    } wraps[] = {{0, false, repeat},
                 {0, true, clamp},
                 {1, false, clamp},
                 {2, false, mirror},
                 {2, true, clamp},
                 // An unknown mode keeps the wrap of the case before.
                 {7, false, clamp}};
    for (const auto& w : wraps) {
        SCOPED_TRACE(::testing::Message() << int(w.iMode) << (w.bForceClamp ? " forced" : ""));
        Material material = Opaque();
        material.iAddressingMode = w.iMode;
        oDevice.SetupTextureFilteringAndAddressing(&material, 1, false, w.bForceClamp);
        EXPECT_EQ(UnitAt(1).eWrapU, w.eWrap);
        EXPECT_EQ(UnitAt(1).eWrapV, w.eWrap);
    }
}

TEST_F(TextureStages, TextureMatrixAppliesOffsetThenRotationThenScale) {
    // The neutral offset and scale. The rotation argument carries its centre in x and y and the
    // angle in radians in z.
    const Vector2 none(0, 0), unit(1, 1);
    // Nothing to transform: no texture matrix.
    oDevice.SetupTextureMappingModifier(nullptr, none, unit, Vector3(0, 0, 0), 0);
    EXPECT_EQ(UnitAt(0).bTextureMatrix, 0u);
    Modifier still;
    // An angle this small counts as no rotation, so a modifier without animation does not switch
    // the matrix on.
    oDevice.SetupTextureMappingModifier(&still, none, unit, Vector3(0, 0, 5e-7f), 0);
    EXPECT_EQ(UnitAt(0).bTextureMatrix, 0u);

    // Without rotation u maps to 2u + 0.5.
    oDevice.SetupTextureMappingModifier(nullptr, Vector2(0.5f, 0), Vector2(2, 2), Vector3(0, 0, 0), 0);
    EXPECT_EQ(UnitAt(0).bTextureMatrix, 1u);
    // Without rotation the offset is added after the scale and is not scaled itself: 2 * 1 + 0.5 =
    // 2.5, where scaling last would give 3.
    EXPECT_EQ(Mapped(0, 1, 1), Vector2(2.5f, 2));
    EXPECT_EQ(Mapped(0, 0, 0), Vector2(0.5f, 0));

    // A quarter turn about (0, 0): (1, 0) moves by the offset to (1.5, 0), turns onto the v axis
    // and is scaled to a distance of 3.
    oDevice.SetupTextureMappingModifier(nullptr, Vector2(0.5f, 0), Vector2(2, 2), Vector3(0, 0, 1.5707964f), 1);
    // With a rotation the offset goes first: (1 + 0.5) * 2 = 3 is the distance from the centre
    // after the turn.
    const Vector2 turned = Mapped(1, 1, 0);
    EXPECT_NEAR(turned.x, 0.0f, 1e-5f);
    // The absolute value accepts a turn in either direction; the tolerance covers the rounded
    // quarter turn.
    EXPECT_NEAR(std::fabs(turned.y), 3.0f, 1e-5f);
    // Rotation and scale keep their centre in place.
    oDevice.SetupTextureMappingModifier(nullptr, none, Vector2(3, 0.5f), Vector3(0.5f, 0.25f, 0.7f), 2);
    const Vector2 centre = Mapped(2, 0.5f, 0.25f);
    EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.25f, 1e-5f);

    // Animated components always make a matrix, here a neutral one; a scale wave multiplies the
    // scale given, an offset wave adds to the offset.
    Modifier animated;
    animated.iWaveFlags = Modifier::kWaveScaleU | Modifier::kWaveOffsetV;
    // A scale wave with a base of 1 leaves the scale alone, and the untouched offset wave adds 0.
    // The matrix is therefore an identity, yet it has to be switched on, because the decision
    // follows the flags and not the current values.
    animated.oScaleUWave.base = 1.0f;
    oDevice.SetupTextureMappingModifier(&animated, none, unit, Vector3(0, 0, 0), 3);
    EXPECT_EQ(UnitAt(3).bTextureMatrix, 1u);
    EXPECT_EQ(Mapped(3, 0.25f, 0.75f), Vector2(0.25f, 0.75f));
    animated.oScaleUWave.base = 3.0f;
    animated.oOffsetVWave.base = 0.5f;
    oDevice.SetupTextureMappingModifier(&animated, Vector2(0, 0.25f), Vector2(2, 1), Vector3(0, 0, 0), 3);
    // u is scaled by 2 * 3 = 6; v keeps its scale of 1 and moves by 0.25 + 0.5, giving 1.75.
    EXPECT_EQ(Mapped(3, 1, 1), Vector2(6, 1.75f));
    EXPECT_EQ(UnitAt(3).eTexGen, u32(Context::kTexGenNone));
}

TEST_F(TextureStages, MappingTypesGenerateCoordinatesFromTheirPlanes) {
    typedef float Planes[4][4];
    // The model moves the object by 5 along x; the draw tiles by 2 across and 0.25 to the right.
    Matrix44& model = oDevice.oInput.mModel;
    model.CreateIdentity();
    // Element 12 is the translation along x.
    model.m[12] = 5.0f;
    // Only the screen projection, type 5, takes the tiling into its planes; the planar types
    // expect planes without it.
    oDevice.oInput.aTileScale[0] = 2.0f;
    oDevice.oInput.aTileOffset[0] = 0.25f;
    const struct {
        u8 iType;
        u32 eTexGen;
        // One plane per coordinate, whose product with the position gives that coordinate. Types
        // 2, 3 and 4 pick xy, yz and xz after the model matrix, hence the 5 wherever x is used; 6,
        // 7 and 8 pick the same pairs before it. For type 5 the bias takes -1..1 to 0..1, so u = 2
        // * (0.5 * (x + 5) + 0.5) + 0.25 = x + 6.25.
        Planes aPlanes;
    } cases[] = {
        {2, Context::kTexGenObjectLinear, {{1, 0, 0, 5}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {3, Context::kTexGenObjectLinear, {{0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {4, Context::kTexGenObjectLinear, {{1, 0, 0, 5}, {0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {6, Context::kTexGenObjectLinear, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {7, Context::kTexGenObjectLinear, {{0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {8, Context::kTexGenObjectLinear, {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        // Tile x bias x projection x view x model, with identity projection and view.
        {5, Context::kTexGenEyeLinear, {{1, 0, 0, 6.25f}, {0, 0.5f, 0, 0.5f}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.iType));
        Modifier modifier;
        modifier.iMappingType = c.iType;
        // Cleared so that the code checked below is written by this row and not left over from the
        // last.
        oDevice.oVPUConfig.eTexCoordGen1 = 0;
        oDevice.SetupTextureMappingModifier(&modifier, Vector2(0, 0), Vector2(1, 1), Vector3(0, 0, 0), 1);
        EXPECT_EQ(UnitAt(1).eTexGen, c.eTexGen);
        // The vertex program's code: planar, or screen projection.
        EXPECT_EQ(oDevice.oVPUConfig.eTexCoordGen1, c.iType == 5 ? 3 : 2);
        // Offset, scale and rotation are neutral, so generated coordinates alone must not switch
        // on a texture matrix, here or in the unit.
        EXPECT_EQ(oDevice.oVPUConfig.bTexMatrix1, 0);
        for (u32 r = 0; r < 4; ++r) {
            for (u32 k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(UnitAt(1).aTexGenPlanes[r][k], c.aPlanes[r][k]) << r << k;
        }
        EXPECT_EQ(UnitAt(1).bTextureMatrix, 0u);
    }
    Modifier sphere;
    sphere.iMappingType = 1;
    oDevice.SetupTextureMappingModifier(&sphere, Vector2(0, 0), Vector2(1, 1), Vector3(0, 0, 0), 1);
    EXPECT_EQ(UnitAt(1).eTexGen, u32(Context::kTexGenSphereMap));
    EXPECT_EQ(oDevice.oVPUConfig.eTexCoordGen1, 1);
    Modifier unknown;
    // An unknown mapping type falls back to the vertex's own coordinates, in the unit and in the
    // vertex configuration alike.
    unknown.iMappingType = 9;
    oDevice.SetupTextureMappingModifier(&unknown, Vector2(0, 0), Vector2(1, 1), Vector3(0, 0, 0), 2);
    EXPECT_EQ(UnitAt(2).eTexGen, u32(Context::kTexGenNone));
    EXPECT_EQ(oDevice.oVPUConfig.eTexCoordGen2, 0);

    // A texture matrix is recorded for its own unit only.
    oDevice.SetupTextureMappingModifier(nullptr, Vector2(0.5f, 0), Vector2(1, 1), Vector3(0, 0, 0), 7);
    // The unit number selects the flag, so setting up unit 7 must leave unit 2's flag as it was.
    EXPECT_EQ(oDevice.oVPUConfig.bTexMatrix7, 1);
    EXPECT_EQ(oDevice.oVPUConfig.bTexMatrix2, 0);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
