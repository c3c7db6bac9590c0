// The fixed render state of a mesh pass as the device writes it into the current context: culling,
// depth, blending with the alpha test, fog, fill mode, matrices, the lighting colours and lights.
#include <gtest/gtest.h>

#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Stages/GFXLight.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDeviceStateFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

// TEST_F takes the suite name from this alias, so the tests are reported under RenderStates and
// not under the fixture's own name.
typedef GFXDeviceStateTest RenderStates;
typedef GFXDeviceContext Context;
typedef GFXDevice::DrawMaterial Material;

// Writes the diagonal entries 0, 5 and 10. A negative factor mirrors the axis, which reverses the
// winding of triangles.
Matrix44 Scale(float x, float y, float z) {
    Matrix44 m;
    m.CreateIdentity();
    m.m[0] = x;
    m.m[5] = y;
    m.m[10] = z;
    return m;
}

TEST_F(RenderStates, CullingFollowsTheMaterialTheRequestAndTheModelHandedness) {
    // An inverted request, a mirrored model and a vertical flip each swap the culled side, and two
    // swaps cancel out: the mirrored and flipped row is back at kCullBack. A double-sided material
    // turns culling off, except when the request is inverted, where front faces are still culled.
    const struct {
        const char* sName;
        bool bMaterial;
        u32 iFlags;
        bool bInverted;
        float fScaleX;
        bool bFlip;
        bool bProgrammable;
        u32 bCull, eMode, bNormalize;
        // In these rows a model counts as scaled when its X factor, negated by a flip, is not 1.
        // Mirrored gives -1 and counts, while mirrored and flipped gives 1 and does not. Normals
        // are renormalised only if the model is scaled and the vertex path is fixed function.
        bool bScaled;
    } cases[] = {
        {"no material", false, 0, false, 1, false, false, 1, Context::kCullBack, 0, false},
        {"single sided inverted", true, 0, true, 1, false, false, 1, Context::kCullFront, 0, false},
        {"double sided", true, Material::kFlagDoubleSided, false, 1, false, false, 0, Context::kCullBack, 0, false},
        {"double sided inverted", true, Material::kFlagDoubleSided, true, 1, false, false, 1, Context::kCullFront, 0,
         false},
        {"mirrored model", true, 0, false, -1, false, false, 1, Context::kCullFront, 1, true},
        {"mirrored and flipped", true, 0, false, -1, true, false, 1, Context::kCullBack, 0, false},
        {"flipped", true, 0, false, 1, true, false, 1, Context::kCullFront, 1, true},
        {"scaled, vertex programs", true, 0, false, 2, false, true, 1, Context::kCullBack, 0, true},
        {"scaled, fixed function", true, 0, false, 2, false, false, 1, Context::kCullBack, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sName);
        Material material = Opaque();
        material.iFlags |= c.iFlags;
        if (c.bMaterial)
            Use(material);
        else
            oDevice.ReleaseDrawResources();
        oDevice.oDraw.bInvertedCulling = c.bInverted;
        oDevice.oDraw.bVerticalFlip = c.bFlip;
        oDevice.oInput.bProgrammableVertex = c.bProgrammable;
        // Written straight to the field, so the stored inverse is not updated along with it as it
        // would be by SetModelMatrix.
        oDevice.oInput.mModel = Scale(c.fScaleX, 1, 1);
        EXPECT_TRUE(oDevice.SetupRS_CullMode());
        EXPECT_EQ(Desired().bCullFace, c.bCull);
        // Checked even where culling is off, so the mode has to be set in that case too.
        EXPECT_EQ(Desired().eCullMode, c.eMode);
        EXPECT_EQ(Desired().bNormalize, c.bNormalize);
        EXPECT_EQ(oDevice.bScaledModel, c.bScaled);
    }
}

TEST_F(RenderStates, DepthTestAndWriteFollowThePermissionsTheMaterialAndThePass) {
    const u32 both = Material::kFlagDepthTest | Material::kFlagDepthWrite;
    // OpenGL writes no depth while the depth test is disabled. A material that writes without
    // testing, or that may not test, therefore keeps the test on with kCompareAlways. An extra
    // light pass still tests but does not write. Without a material the two permissions are passed
    // on as they are.
    const struct {
        const char* sName;
        bool bMaterial;
        u32 iFlags;
        // The first two are the permissions that SetDepthBufferAcces stores in oInput. They limit
        // what the material's flags can ask for.
        u8 bMayTest, bMayWrite, bExtraPass;
        u32 bTest, bWrite, eFunc;
    } cases[] = {
        {"tested and written", true, both, 1, 1, 0, 1, 1, Context::kCompareLessEqual},
        {"written only", true, Material::kFlagDepthWrite, 1, 1, 0, 1, 1, Context::kCompareAlways},
        {"extra light pass", true, both, 1, 1, 1, 1, 0, Context::kCompareLessEqual},
        {"test not allowed", true, both, 0, 1, 0, 1, 1, Context::kCompareAlways},
        {"nothing allowed", true, both, 0, 0, 0, 0, 0, Context::kCompareLessEqual},
        {"neither wanted", true, 0, 1, 1, 0, 0, 0, Context::kCompareLessEqual},
        {"no material, test", false, 0, 1, 0, 0, 1, 0, Context::kCompareLessEqual},
        {"no material, write", false, 0, 0, 1, 0, 0, 1, Context::kCompareLessEqual},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sName);
        Material material = Opaque();
        // Replaces the flags instead of adding to them, so that the depth flags of the opaque
        // material do not leak into rows that want neither.
        material.iFlags = c.iFlags;
        if (c.bMaterial)
            Use(material);
        else
            oDevice.ReleaseDrawResources();
        oDevice.oInput.bDepthTest = c.bMayTest;
        oDevice.oInput.bDepthWrite = c.bMayWrite;
        oDevice.oDraw.bExtraLightPass = c.bExtraPass;
        // The depth state is set by the same step as blending and the alpha test, so there is no
        // separate depth call to make.
        EXPECT_TRUE(oDevice.SetupRS_AlphaBlending());
        EXPECT_EQ(Desired().bDepthTest, c.bTest);
        EXPECT_EQ(Desired().bDepthWrite, c.bWrite);
        EXPECT_EQ(Desired().eDepthFunc, c.eFunc);
    }
}

TEST_F(RenderStates, BlendingAndAlphaTestFollowOpacityTextureAlphaAndThePass) {
    const u32 srcA = Context::kBlendSrcAlpha, invA = Context::kBlendInvSrcAlpha, one = Context::kBlendOne;
    const u32 test = Material::kFlagAlphaTest, additive = Material::kFlagAdditiveBlending;
    // Anything that makes the surface translucent gives source alpha with inverse source alpha.
    // Additive blending uses one and one when opaque, and source alpha and one when translucent.
    // For textures with alpha, the rows with alpha mode 0 blend, those with mode 1 use the alpha
    // test instead, and the one with mode 2 does neither.
    const struct {
        const char* sName;
        u32 iFlags;
        bool bWritesDepth;
        u8 iOpacity, iBaseFormat, iAlphaMode, iReference, bExtraPass;
        float fMultiplier;
        bool bBlend;
        u32 eSrc, eDst;
        bool bAlphaTest;
        // The byte reference is divided by 255, so 51 becomes 0.2. A reference of 0 still matters
        // when depth is written, because fully transparent pixels would otherwise leave their
        // depth behind. Without depth writes, blending already makes them invisible and the test
        // is dropped.
        float fReference;
        // bPassBlending tells whether the surface itself is translucent, which is not the same as
        // blending being on. An opaque additive material and an extra light pass both blend, yet
        // leave it false.
        bool bPassBlending, bBaseAlpha;
    } cases[] = {
        {"opaque", 0, true, 255, 0, 0, 0, 0, 1, false, 0, 0, false, 0, false, false},
        {"translucent", 0, true, 128, 0, 0, 0, 0, 1, true, srcA, invA, false, 0, true, false},
        {"faded by the draw", 0, true, 255, 0, 0, 0, 0, 0.5f, true, srcA, invA, false, 0, true, false},
        {"fresnel opacity", Material::kFlagFresnelOpacity, true, 255, 0, 0, 0, 0, 1, true, srcA, invA, false, 0, true,
         false},
        {"vertex alpha", Material::kFlagVertexAlphaOpacity, true, 255, 0, 0, 0, 0, 1, true, srcA, invA, false, 0, true,
         false},
        {"additive opaque", additive, true, 255, 0, 0, 0, 0, 1, true, one, one, false, 0, false, false},
        {"additive translucent", additive, true, 128, 0, 0, 0, 0, 1, true, srcA, one, false, 0, true, false},
        {"extra light pass", 0, true, 255, 0, 0, 0, 1, 1, true, srcA, one, false, 0, false, false},
        {"tested at 0 writing depth", test, true, 128, 0, 0, 0, 0, 1, true, srcA, invA, true, 0, true, false},
        {"tested at 0 not writing", test, false, 128, 0, 0, 0, 0, 1, true, srcA, invA, false, 0, true, false},
        {"tested at 51 not writing", test, false, 128, 0, 0, 51, 0, 1, true, srcA, invA, true, 0.2f, true, false},
        {"texture alpha blends", 0, true, 255, 3, 0, 0, 0, 1, true, srcA, invA, false, 0, true, true},
        {"texture alpha tests", test, true, 255, 37, 1, 128, 0, 1, false, 0, 0, true, 128 / 255.0f, false, false},
        {"texture alpha tests at 0", 0, true, 255, 5, 1, 128, 0, 1, false, 0, 0, true, 0, false, false},
        {"texture without alpha", 0, true, 255, 1, 1, 128, 0, 1, false, 0, 0, false, 0, false, false},
        {"texture alpha kept mode", 0, true, 255, 3, 2, 0, 0, 1, false, 0, 0, false, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sName);
        Material material = Opaque();
        material.iFlags |= c.iFlags;
        if (!c.bWritesDepth) material.iFlags &= ~Material::kFlagDepthWrite;
        material.iOpacity = c.iOpacity;
        material.iBaseTextureFormat = c.iBaseFormat;
        material.iEffectMap0AlphaMode = c.iAlphaMode;
        material.iAlphaReference = c.iReference;
        Use(material);
        oDevice.oDraw.bExtraLightPass = c.bExtraPass;
        oDevice.oDraw.fOpacityMultiplier = c.fMultiplier;
        // Clears what the previous case wrote to the context, so that a state this case fails to
        // set cannot pass by accident.
        oContext.Reset();
        EXPECT_TRUE(oDevice.SetupRS_AlphaBlending());
        EXPECT_EQ(Desired().bBlend, u32(c.bBlend));
        // The factors have no effect while blending is off, so those rows leave them open.
        if (c.bBlend) {
            EXPECT_EQ(Desired().eBlendSrc, c.eSrc);
            EXPECT_EQ(Desired().eBlendDst, c.eDst);
        }
        EXPECT_EQ(Desired().bAlphaTestEnabled, u32(c.bAlphaTest));
        if (c.bAlphaTest) {
            // Strictly greater: a pixel whose alpha equals the reference is rejected, which is how
            // a reference of 0 removes fully transparent pixels.
            EXPECT_EQ(Desired().eAlphaFunc, u32(Context::kCompareGreater));
            EXPECT_FLOAT_EQ(Desired().fAlphaRef, c.fReference);
        }
        EXPECT_EQ(oDevice.bPassBlending, c.bPassBlending);
        EXPECT_EQ(oDevice.bBaseTextureAlpha, c.bBaseAlpha);
        // The opacity byte as a fraction, times the multiplier of the draw: 255 with 0.5 gives
        // 0.5, and 128 with 1 gives about 0.502.
        EXPECT_FLOAT_EQ(oDevice.fPassOpacity, c.iOpacity / 255.0f * c.fMultiplier);
    }
    // Without a material nothing blends and the pass is opaque.
    oDevice.ReleaseDrawResources();
    EXPECT_TRUE(oDevice.SetupRS_AlphaBlending());
    EXPECT_EQ(Desired().bBlend, 0u);
    EXPECT_EQ(Desired().bAlphaTestEnabled, 0u);
    EXPECT_EQ(oDevice.fPassOpacity, 1.0f);
    EXPECT_FALSE(oDevice.bPassBlending);
}

TEST_F(RenderStates, OverridesMixIntoThePassColoursOpacityAndAlphaReference) {
    Material material = Opaque();
    // Turns the alpha test on, so that the mixed reference reaches the context. The material's own
    // reference of 255, which is 1.0, is the starting point for the mix.
    material.iFlags |= Material::kFlagAlphaTest;
    material.cDiffuse = GFXColor(0x10203040u);
    material.cSpecular = GFXColor(0x10203040u);
    material.cFresnel = GFXColor(0u);
    material.iAlphaReference = 255;
    Use(material);
    GFXDevice::MaterialOverrides& o = oDevice.oInput.oOverrides;
    o.aColors[2] = GFXColor(0x804020FFu);  // full replacement
    o.aColors[3] = GFXColor(0x80402000u);  // no amount
    o.cFresnelColor = GFXColor(0xFF804000u);
    // The Fresnel colour has its amount in a separate value, while the two colours above carry
    // theirs in their alpha. Half becomes 127 of 255 and results are rounded down: from 0, 0xFF
    // goes to 127 (0x7F), 0x80 to 63 (0x3F) and 0x40 to 31 (0x1F).
    o.fFresnelAmount = 0.5f;
    // The first entry of a pair is the target value and the second its weight. A weight of 1
    // replaces the material's opacity, giving 0.25.
    o.aValues[GFXDevice::MaterialOverrides::kValueOpacity][0] = 0.25f;
    o.aValues[GFXDevice::MaterialOverrides::kValueOpacity][1] = 1.0f;
    // Half of the material's 1.0 plus half of the target 0.5 gives the 0.75 expected at the end.
    o.aValues[GFXDevice::MaterialOverrides::kValueAlphaReference][0] = 0.5f;
    o.aValues[GFXDevice::MaterialOverrides::kValueAlphaReference][1] = 0.5f;
    EXPECT_TRUE(oDevice.SetupRS_AlphaBlending());
    EXPECT_EQ(oDevice.nPassDiffuseColor, GFXColor(0x804020FFu));
    EXPECT_EQ(oDevice.nPassSpecularColor, GFXColor(0x10203040u));
    // Each channel moves 127/255 of the way.
    EXPECT_EQ(oDevice.nPassFresnelColor, GFXColor(0x7F3F1F00u));
    EXPECT_FLOAT_EQ(oDevice.fPassOpacity, 0.25f);
    // The overridden opacity alone is enough to make the pass translucent, although the material
    // started out opaque.
    EXPECT_TRUE(oDevice.bPassBlending);
    EXPECT_EQ(Desired().bAlphaTestEnabled, 1u);
    EXPECT_FLOAT_EQ(Desired().fAlphaRef, 0.75f);
}

TEST_F(RenderStates, FogNeedsItsFlagADensityAndAVertexPathForHeightFog) {
    // Fog needs both its flag and a density other than zero. Height fog also needs vertex
    // programs, so with the fixed-function path it is switched off and not replaced by distance
    // fog.
    const struct {
        const char* sName;
        u8 bFog;
        float fDensity;
        u8 bHeightFog, bProgrammable, bExtraPass;
        u32 bEnabled;
        // An extra light pass is added onto what is already drawn, so its fog is black: the added
        // light still fades with distance, but the fog colour is not counted a second time.
        u32 iColor;
    } cases[] = {
        {"distance fog", 1, 0.5f, 0, 0, 0, 1, 0x336699FFu},
        {"no density", 1, 0.0f, 0, 0, 0, 0, 0},
        {"not asked", 0, 0.5f, 0, 0, 0, 0, 0},
        {"height fog, fixed function", 1, 0.5f, 1, 0, 0, 0, 0},
        {"height fog, vertex programs", 1, 0.5f, 1, 1, 0, 1, 0x336699FFu},
        {"extra light pass", 1, 0.5f, 0, 0, 1, 1, 0x000000FFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sName);
        oContext.Reset();
        GFXDevice::DrawInputs& draw = oDevice.oDraw;
        draw.bFog = c.bFog;
        draw.fFogDensity = c.fDensity;
        draw.bHeightFog = c.bHeightFog;
        draw.bExtraLightPass = c.bExtraPass;
        draw.cFogColor = GFXColor(0x336699FFu);
        draw.aFogParams[0] = 10.0f;
        draw.aFogParams[1] = 20.0f;
        oDevice.oInput.bProgrammableVertex = c.bProgrammable;
        EXPECT_TRUE(oDevice.SetupRS_Fog());
        EXPECT_EQ(Desired().bFogEnabled, c.bEnabled);
        // With fog off, the colour, density and parameters have no effect and are not compared.
        if (!c.bEnabled) continue;
        EXPECT_EQ(Desired().cFogColor, GFXColor(c.iColor));
        EXPECT_EQ(Desired().fFogDensity, c.fDensity);
        EXPECT_EQ(Desired().fFogParam0, 10.0f);
        EXPECT_EQ(Desired().fFogParam1, 20.0f);
    }
}

TEST_F(RenderStates, FillModeDepthBiasAndFlippedProjection) {
    // Wireframe turns the polygon offset on even with a zero bias. Solid fill turns it on only for
    // a bias that is not negligible: 1e-7 is treated as none, and the offset is then stored as 0.
    const struct {
        u8 bWireframe;
        float fBias;
        u32 eFill, bOffset;
        float fOffset;
    } cases[] = {{1, -2.0f, Context::kFillLines, 1, -2.0f},
                 {1, 0.0f, Context::kFillLines, 1, 0.0f},
                 {0, 0.0f, Context::kFillSolid, 0, 0.0f},
                 {0, 1e-7f, Context::kFillSolid, 0, 0.0f},
                 {0, -1.0f, Context::kFillSolid, 1, -1.0f}};
    for (const auto& c : cases) {
        oContext.Reset();
        oDevice.oDraw.bWireframe = c.bWireframe;
        oDevice.oDraw.fDepthBias = c.fBias;
        oDevice.oDraw.bSlopeScaledDepthBias = 1;
        oDevice.oDraw.fLineWidth = 3.0f;
        EXPECT_TRUE(oDevice.SetupRS_FillMode());
        // The line width is passed on for solid fill as well, not just for wireframe.
        EXPECT_EQ(Desired().fLineWidth, 3.0f);
        EXPECT_EQ(Desired().eFillMode, c.eFill);
        EXPECT_EQ(Desired().bPolygonOffset, c.bOffset);
        EXPECT_EQ(Desired().fPolygonOffset, c.fOffset);
        // The slope-scaled option goes with the bias.
        if (c.bOffset) {
            EXPECT_EQ(Desired().bPolygonOffsetSlope, 1u);
        }
    }

    Matrix44& projection = oDevice.oInput.mProjection;
    // The values 1 to 16 make each entry recognisable. The different factors for view and model
    // below serve the same purpose, so that the two cannot be mixed up.
    for (u32 i = 0; i < 16; ++i) projection.m[i] = float(i + 1);
    oDevice.oInput.mView = Scale(2, 2, 2);
    oDevice.oInput.mModel = Scale(3, 3, 3);
    // The flip negates entries 4 to 6 of the projection, here 5, 6 and 7, which turns the picture
    // upside down. That also reverses the winding on screen, which is why the culling step takes
    // the same flag into account.
    oDevice.oDraw.bVerticalFlip = 1;
    EXPECT_TRUE(oDevice.SetupRS_Matrices());
    for (u32 i = 0; i < 16; ++i) EXPECT_EQ(oContext.mProjection.m[i], i >= 4 && i <= 6 ? -float(i + 1) : float(i + 1));
    EXPECT_EQ(oContext.mView.m[0], 2.0f);
    EXPECT_EQ(oContext.mModel.m[0], 3.0f);
    oDevice.oDraw.bVerticalFlip = 0;
    EXPECT_TRUE(oDevice.SetupRS_Matrices());
    // Back to +6 after the flip is cleared: the sign change is made on the matrix sent to the
    // context and not on oInput, where it would have added up from call to call.
    EXPECT_EQ(oContext.mProjection.m[5], 6.0f);
}

TEST_F(RenderStates, MaterialColoursOfFixedFunctionLighting) {
    GFXLight light = {};
    light.iType = GFXLight::kTypeDirectional;
    GFXVertexBuffer* colors = nullptr;
    ASSERT_TRUE(
        GFXVertexBuffer::Create(GFXVertexBuffer::kFormatColor, GFXVertexBuffer::kUsageSystemMemory, 0, 1, &colors));
    // The ambient part is 128 * 128 / 255 = 64, and with the emissive 16 that is 80, or 0x50. Rows
    // without texture scaling expect twice as much, 0xA0. A pre-lit material drops this colour
    // only when a colour buffer is bound to supply its light.
    const struct {
        const char* sName;
        bool bLights, bCombine, bPreLit, bColorBuffer;
        u8 iShininess;
        u32 iEmissive, iCurrent, iDiffuse;
        // The shininess byte maps to an exponent between 1 and 128, the largest that OpenGL
        // accepts: 255 gives 128 and 0 gives 1. It is compared only in the lit rows.
        s32 iShine;
    } cases[] = {
        {"unlit", false, true, false, false, 255, 0x50505000u, 0x50505000u, 0, 0},
        {"unlit, no texture scaling", false, false, false, false, 255, 0xA0A0A000u, 0xA0A0A000u, 0, 0},
        {"pre-lit by colours", false, true, true, true, 255, 0u, 0u, 0, 0},
        {"pre-lit without colours", false, true, true, false, 255, 0x50505000u, 0x50505000u, 0, 0},
        {"lit", true, true, false, false, 255, 0x50505000u, 0x808080FFu, 0x808080FFu, 128},
        {"lit, no texture scaling", true, false, false, false, 0, 0xA0A0A000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sName);
        oContext.Reset();
        Material material = Opaque();
        material.cEmissive = GFXColor(0x10101000u);
        material.cAmbient = GFXColor(0x80808000u);
        material.iShininess = c.iShininess;
        if (c.bPreLit) material.iFlags |= Material::kFlagPreLightingReceiver;
        Use(material);
        oDevice.SetCurrentColorBuffer(c.bColorBuffer ? colors : nullptr);
        oDevice.oInput.cSceneAmbient = GFXColor(0x808080FFu);
        oDevice.oCaps.bTextureEnvCombine = c.bCombine;
        // Emptied in each round, since whether the pass has lights decides between the lit and
        // unlit colours.
        oDevice.oInput.aPassDirectionalLights.RemoveAll(false);
        if (c.bLights) oDevice.oInput.aPassDirectionalLights.Add(&light);
        // Has to run before the material step, because this is where the pass colours and opacity
        // are worked out.
        EXPECT_TRUE(oDevice.SetupRS_AlphaBlending());
        EXPECT_TRUE(oDevice.SetupRS_Material());
        EXPECT_EQ(Desired().eShadeModel, u32(Context::kShadeSmooth));
        EXPECT_EQ(Desired().cEmissive, GFXColor(c.iEmissive));
        // Without lights the current colour equals the emissive one, as it is the colour drawn.
        // With lights it equals the diffuse colour.
        EXPECT_EQ(Desired().cCurrentColor, GFXColor(c.iCurrent));
        if (!c.bLights) continue;
        // Zero because the ambient light is already part of the emissive colour and would
        // otherwise count twice.
        EXPECT_EQ(Desired().cAmbient, GFXColor(0u));
        EXPECT_EQ(Desired().cDiffuse, GFXColor(c.iDiffuse));
        // Without its alpha, which GL does not take: a fade's weight there sends nothing again.
        EXPECT_EQ(Desired().cSpecular, GFXColor(0x80808000u));
        EXPECT_EQ(Desired().iShininess, c.iShine);
    }

    // Without a material: white lighting with lights, flat grey without.
    oDevice.ReleaseDrawResources();
    // Gives back the reference obtained from Create. The last case had already set the current
    // colour buffer to null.
    colors->Release();
    // The light of the last case is still in the pass list, so this call takes the lit branch. The
    // list is emptied below for the unlit one.
    EXPECT_TRUE(oDevice.SetupRS_Material());
    EXPECT_EQ(Desired().cDiffuse, GFXColor(0xFFFFFFFFu));
    EXPECT_EQ(Desired().cEmissive, GFXColor(0x000000FFu));
    EXPECT_EQ(Desired().iShininess, 1);
    oDevice.oInput.aPassDirectionalLights.RemoveAll(false);
    EXPECT_TRUE(oDevice.SetupRS_Material());
    EXPECT_EQ(Desired().eShadeModel, u32(Context::kShadeFlat));
    EXPECT_EQ(Desired().cCurrentColor, GFXColor(0x808080FFu));
}

TEST_F(RenderStates, LightsGoToTheObjectsSpaceUnlessLitPerPixel) {
    GFXLight sun = {}, lamp = {}, second = {};
    sun.iType = GFXLight::kTypeDirectional;
    // For a directional light, vPosition holds the direction in which the light travels, here
    // straight down.
    sun.vPosition = Vector3(0, -1, 0);
    sun.cColor = GFXColor(0xFFEEDDFFu);
    lamp.iType = second.iType = GFXLight::kTypePoint;
    lamp.vPosition = Vector3(12, 1, 0);
    lamp.fInvRange = 0.1f;
    second.vPosition = Vector3(10, 0, 4);
    second.fInvRange = 0.5f;
    GFXDevice::InputDatas& input = oDevice.oInput;
    input.aPassDirectionalLights.Add(&sun);
    input.aPassPointLights.Add(&lamp);
    input.aPassSecondPointLights.Add(&second);
    // The object sits at x = 10, twice its size.
    Matrix44 model = Scale(2, 2, 2);
    model.m[12] = 10.0f;
    // Only the inverse is filled in, since that is what takes the lights from world space to
    // object space.
    ASSERT_TRUE(input.mInverseModel.SetInverse(model));

    EXPECT_TRUE(oDevice.SetupRS_Lights());
    EXPECT_EQ(Desired().bLighting, 1u);
    ASSERT_EQ(oContext.aDirLights.GetCount(), 1u);
    EXPECT_EQ(oContext.aDirLights[0].cColor, sun.cColor);
    // Reversed to point towards the light, then halved by the inverse scale. It is not normalised
    // again, and the translation is not applied, or X would not be 0.
    EXPECT_EQ(oContext.aDirLights[0].vDirection, Vector3(0, 0.5f, 0));
    // Both point lists of the pass end up in one list, the second after the first.
    ASSERT_EQ(oContext.aPntLights.GetCount(), 2u);
    // The lamp at (12, 1, 0) is moved by -10 in X and halved, which gives (1, 0.5, 0). The other
    // one, at (10, 0, 4), becomes (0, 0, 2).
    EXPECT_EQ(oContext.aPntLights[0].vPosition, Vector3(1, 0.5f, 0));
    // The inverse range is handed over as it is, without adjusting it to the object's scale.
    EXPECT_EQ(oContext.aPntLights[0].fAttenuation, 0.1f);
    EXPECT_EQ(oContext.aPntLights[1].vPosition, Vector3(0, 0, 2));

    // Lit per pixel: fixed-function lighting off and its lists kept.
    Material material = Opaque();
    material.iFlags |= Material::kFlagPerPixelDynLighting;
    Use(material);
    // Lighting per pixel is set up here with the material's flag, programmable fragments and the
    // draw's permission together.
    input.bProgrammableFragment = 1;
    oDevice.oDraw.bPerPixelLightingAllowed = 1;
    EXPECT_TRUE(oDevice.SetupRS());
    EXPECT_EQ(Desired().bLighting, 0u);
    EXPECT_EQ(oContext.aPntLights.GetCount(), 2u);
    // Without lights in the pass.
    oDevice.oDraw.bPerPixelLightingAllowed = 0;
    // The permission for per-pixel lighting has just been withdrawn, so it is the empty lists that
    // keep fixed-function lighting off this time.
    input.aPassDirectionalLights.RemoveAll(false);
    input.aPassPointLights.RemoveAll(false);
    input.aPassSecondPointLights.RemoveAll(false);
    EXPECT_TRUE(oDevice.SetupRS_Lights());
    EXPECT_EQ(Desired().bLighting, 0u);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
