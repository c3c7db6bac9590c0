// The texture units of a pass: which texture lands on which unit and target on both fragment
// paths (as the context's next application binds them), and each unit's filtering, wrap and
// coordinates, the frame-buffer copy's viewport mapping and the device's own textures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <utility>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceTextureMaker.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "tests/EngineCore/LowLevel/Graphics/Stages/GFXDeviceStageFixture.h"
#include "tests/support/RecordingGLDriver.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Sets up the texture units of a pass with made-up textures, GL names behind hardware handles, and
// checks where they end up. Maps reach the device through the draw's slots, its own dummy and
// noise textures through a texture maker owned by the fixture. Most checks read the unit's state
// in the context; the landing test also applies that state to a recording driver and reads the
// bind calls back. The maker has to be in place before the dummy is created and until it is
// released. Names are distinct within a test, so the bound name alone tells which texture won.
typedef GFXDeviceContext::TextureUnit Unit;
typedef GFXMaterialTypes::TextureMappingModifier Modifier;
typedef GFXStageMaterial Slot;
using Velmora::Test::RecordingGLDriver;

// A texture as the device sees it: a GL name behind a hardware handle.
struct FakeTexture {
    // The record's handle is the address of this object, so a FakeTexture must stay where it is
    // once the handle is set.
    GFXHardwareObject oObject;
    GFXRenderTexture oRecord;
};

// The device's own textures, handed out as opaque handles on records of their own.
class OwnTextures : public GFXDeviceTextureMaker {
public:
    GFXTexture* CreateTexture(u16 width, u16 height, const u8*) override {
        // Stands for a texture that cannot be created.
        if (!bWorks) return nullptr;
        // The number is taken before the element is added, so the first texture is 900, the next
        // 901, well away from the names the tests choose.
        aTextures.push_back(FakeTexture{{{u32(900 + aTextures.size())}, 0}, {}});
        GFXRenderTexture& record = aTextures.back().oRecord;
        record.hHardware = reinterpret_cast<GFXHardwareHandle>(&aTextures.back().oObject);
        record.iWidth = width;
        record.iHeight = height;
        record.iDepth = 1;
        record.iLevelCount = 1;
        // The opaque pointer is the record itself; Describe() casts it straight back, which also
        // works for records that a test passes off as textures.
        return reinterpret_cast<GFXTexture*>(&record);
    }
    // The tests give the effect copies themselves.
    GFXTexture* CreateEffectTexture(u16, u16, EffectKind, EffectUsage) override { return nullptr; }
    // Nothing to free: the deque owns the records until the fixture is destroyed.
    void ReleaseTexture(GFXTexture*) override {}
    const GFXRenderTexture* Describe(const GFXTexture* texture) override {
        return reinterpret_cast<const GFXRenderTexture*>(texture);
    }

    bool bWorks = true;
    // A deque because adding at its end leaves existing elements in place; the handles and the
    // returned pointers rely on that.
    std::deque<FakeTexture> aTextures;
};

// Adds the texture maker and a store of fake map textures to the stage fixture, and leaves a dummy
// texture ready for the tests.
class TextureUnits : public GFXDeviceStageTest {
protected:
    void SetUp() override {
        GFXDeviceStageTest::SetUp();
        oContext.pDevice = &oDevice;
        oContext.Reset();
        // Has to precede the dummy's creation, which asks the maker for its texture.
        oDevice.SetTextureMaker(&oMaker);
        ASSERT_TRUE(oDevice.CreateDummyTexture());
        // Without hardware rendering the linear filters would come out as nearest, and the filter
        // checks below would not hold.
        oDevice.oCaps.bHardwareRendering = 1;
        UseMaterial();
    }
    void TearDown() override {
        oDevice.ReleaseDrawResources();
        // The dummy and the noise texture are given back while the maker that made them is still
        // set.
        oDevice.ReleaseDummyTexture();
        oDevice.ReleaseNoiseTexture();
        oDevice.SetTextureMaker(nullptr);
        // One test points this at a target on its own stack, which is gone by now; it is cleared
        // before the base teardown runs.
        oDevice.oInput.pCurrentRenderTarget = nullptr;
        GFXDeviceStageTest::TearDown();
    }

    // A texture named name on the GPU, with its levels and targets, shown by the map of slot.
    const GFXRenderTexture* Texture(u32 name, u8 levels = 1, bool rectangle = false, u16 depth = 1) {
        aTextures.push_back(FakeTexture{{{name}, 0}, {}});
        GFXRenderTexture& record = aTextures.back().oRecord;
        // Points into the element just added, not at a temporary, so the handle stays valid while
        // more textures are added.
        record.hHardware = reinterpret_cast<GFXHardwareHandle>(&aTextures.back().oObject);
        record.bRectangle = rectangle;
        // A depth above 1 makes a volume texture, which is bound to the 3D target.
        record.iDepth = depth;
        record.iLevelCount = levels;
        return &record;
    }
    void Show(u32 slot, const GFXRenderTexture* texture, bool withoutMipmaps = false) {
        // Only the pointer is stored, so the texture has to outlive the setup calls; null means
        // that the map shows nothing.
        oDevice.oDraw.aMapTextures[slot] = texture;
        oDevice.oDraw.aMapsWithoutMipmaps[slot] = withoutMipmaps;
    }
    const Unit& UnitAt(u32 unit) const { return oContext.aTextureUnits[unit]; }
    // Gives 0 for a unit without a texture, the name GL itself uses for none.
    u32 NameAt(u32 unit) const { return UnitAt(unit).pTextureNames ? UnitAt(unit).pTextureNames[0] : 0; }
    // SetUp() creates the dummy before anything else asks the maker, so it is the first record.
    u32 DummyName() const { return oMaker.aTextures.front().oObject.aGLNames[0]; }
    // Where the unit's texture matrix takes (u, v).
    Vector2 Mapped(u32 unit, float u, float v) const {
        const Vector3 p = UnitAt(unit).mTexture.TransformVector34(Vector3(u, v, 0.0f));
        return Vector2(p.x, p.y);
    }

    OwnTextures oMaker;
    std::deque<FakeTexture> aTextures;
};

// The GL target and name each unit gets bound to by the context's next application.
std::map<u32, std::pair<u32, u32>> BoundUnits(const RecordingGLDriver& driver) {
    std::map<u32, std::pair<u32, u32>> bound;
    // GL starts with unit 0 active, so a bind before the first unit switch counts for unit 0.
    u32 unit = 0;
    for (const std::string& call : driver.GetCalls()) {
        unsigned a = 0, b = 0;
        if (std::sscanf(call.c_str(), "glActiveTextureARB(%u)", &a) == 1) unit = a - GL_TEXTURE0_ARB;
        // A later bind on the same unit replaces the earlier one, leaving what is bound at the
        // end. In the calls, the target comes first and the name second.
        if (std::sscanf(call.c_str(), "glBindTexture(%u, %u)", &a, &b) == 2) bound[unit] = {a, b};
    }
    return bound;
}

TEST_F(TextureUnits, EachMapLandsOnItsUnitAndTargetOnBothPaths) {
    const u32 kBase = 10, kEffect = 11, kNormal = 12, kSpecular = 13, kLightMap = 14;
    const u32 kDummy = DummyName();
    const struct Case {
        const char* sName;
        u8 bProgrammable;
        u8 eEffect;
        u8 bLightMap;
        u8 bCrossbar;
        u8 bNormalAndSpecular;
        // Has to list the units from 0 upwards without a gap, because its size decides how many
        // units are compared. A closing entry with name 0 demands that the first unit after the
        // used ones is unbound.
        std::map<u32, std::pair<u32, u32>> aUnits;
    } cases[] = {
        {"program: lightmap, base, effect, normal, specular",
         1,
         2,
         1,
         1,
         1,
         {{0, {GL_TEXTURE_2D, kLightMap}},
          {1, {GL_TEXTURE_2D, kBase}},
          {2, {GL_TEXTURE_RECTANGLE_ARB, kEffect}},
          {3, {GL_TEXTURE_2D, kNormal}},
          {4, {GL_TEXTURE_3D, kSpecular}},
          {5, {GL_TEXTURE_2D, 0}}}},
        {"program: distortion puts the effect map first",
         1,
         5,
         0,
         1,
         0,
         {{0, {GL_TEXTURE_RECTANGLE_ARB, kEffect}}, {1, {GL_TEXTURE_2D, kBase}}, {2, {GL_TEXTURE_2D, 0}}}},
        {"fixed function: decal with the crossbar",
         0,
         4,
         0,
         1,
         0,
         {{0, {GL_TEXTURE_2D, kBase}}, {1, {GL_TEXTURE_RECTANGLE_ARB, kEffect}}, {2, {GL_TEXTURE_2D, 0}}}},
        {"fixed function: decal without the crossbar ends on the dummy",
         0,
         4,
         0,
         0,
         0,
         {{0, {GL_TEXTURE_2D, kBase}},
          {1, {GL_TEXTURE_RECTANGLE_ARB, kEffect}},
          {2, {GL_TEXTURE_2D, kDummy}},
          {3, {GL_TEXTURE_2D, 0}}}},
        {"fixed function: pre-lit base map",
         0,
         1,
         1,
         1,
         0,
         {{0, {GL_TEXTURE_2D, kLightMap}}, {1, {GL_TEXTURE_2D, kBase}}, {2, {GL_TEXTURE_2D, 0}}}},
        {"fixed function: no base map draws the dummy", 0, 0, 0, 1, 0, {{0, {GL_TEXTURE_2D, kDummy}}}},
    };
    // Put on the first eight units before each setup, so a unit the setup should have emptied but
    // did not shows up as 77.
    const u32 kStale = 77;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sName);
        oContext.Reset();
        for (u32 unit = 0; unit < 8; ++unit) oContext.SetUnitTexture(unit, &kStale, 0);
        oDevice.oInput.bProgrammableFragment = c.bProgrammable;
        oDevice.oCaps.bTextureEnvCrossbar = c.bCrossbar;
        // The four maps are shown in every row, even where the effect does not use them, so one
        // that wrongly takes a unit is noticed. The rectangle effect map and the specular map of
        // depth 4 make the GL targets differ as well.
        Show(Slot::kSlotEffectMap0, Texture(kBase, 4));
        Show(Slot::kSlotEffectMap1, Texture(kEffect, 1, true));
        Show(Slot::kSlotNormalMap, Texture(kNormal, 4));
        Show(Slot::kSlotSpecularMap, Texture(kSpecular, 1, false, 4));
        // The copied record keeps its handle, which still points at the object in the deque.
        oLightMapDescription = *Texture(kLightMap);
        oDevice.oFPUConfig = GFXFPUConfig();
        oDevice.oFPUConfig.eTextureEffect = c.eEffect;
        // The same lightmap is asked for differently on the two paths: as pre-lit on the
        // fixed-function path, in every pass on the programs' path.
        oDevice.oFPUConfig.bLightMapPreLit = c.bLightMap && !c.bProgrammable;
        oDevice.oFPUConfig.bLightMapEveryPass = c.bLightMap && c.bProgrammable;
        oDevice.oFPUConfig.bNormalMap = oDevice.oFPUConfig.bSpecularMap = c.bNormalAndSpecular;
        UseLightMapTexture();
        ASSERT_TRUE(c.bProgrammable ? oDevice.SetupFPU_PFP() : oDevice.SetupFPU_FFP());

        // The driver kind is a static member that would outlast this test, so it is put back after
        // the application.
        const u32 saved = GFXDeviceContext::eDeviceDriver;
        GFXDeviceContext::eDeviceDriver = GFXDeviceContext::kDriverGL;
        oDevice.oCaps.bMultitexturing = oDevice.oCaps.bRectangleTextures = oDevice.oCaps.bVolumeTextures = 1;
        {
            // Created after the setup and gone at the end of the block, so it records the
            // application's calls only.
            RecordingGLDriver driver;
            oContext.ApplyChanges();
            std::map<u32, std::pair<u32, u32>> bound = BoundUnits(driver);
            // Units from the table's size upwards are dropped: with a single entry only unit 0 is
            // compared. erase() returns the next element, so the loop steps forward only when
            // nothing was erased.
            for (auto it = bound.begin(); it != bound.end();)
                it = it->first >= c.aUnits.size() ? bound.erase(it) : ++it;
            EXPECT_EQ(bound, c.aUnits);
        }
        GFXDeviceContext::eDeviceDriver = saved;
    }
}

TEST_F(TextureUnits, FilteringWrapAndCoordinatesOfEachUnit) {
    // A reference into the draw itself, so changing the mode in the loop below reaches the next
    // setup call without setting the material again.
    GFXDevice::DrawMaterial& material = oDevice.oDraw.oMaterial;
    material.iFilteringMode = 2;
    material.iAddressingMode = 2;
    oDevice.oInput.aTextureQuality[0] = 4;

    // Filtering: one level or a movie's texture samples without mipmaps; a normal map with
    // mipmaps is trilinear whatever the material says.
    const struct {
        const char* sName;
        u32 iSlot;
        u8 iLevels;
        bool bWithoutMipmaps;
        u8 iFilteringMode;
        u32 eMin, eMag;
    } filtering[] = {
        {"base, one level", Slot::kSlotEffectMap0, 1, false, 2, Context::kMinLinear, Context::kMagLinear},
        {"base, mipmapped", Slot::kSlotEffectMap0, 5, false, 2, Context::kMinLinearMipmapLinear, Context::kMagLinear},
        {"effect map from a movie", Slot::kSlotEffectMap1, 5, true, 1, Context::kMinLinear, Context::kMagLinear},
        {"normal map, mipmapped", Slot::kSlotNormalMap, 5, false, 0, Context::kMinLinearMipmapLinear,
         Context::kMagLinear},
        {"normal map, one level", Slot::kSlotNormalMap, 1, false, 0, Context::kMinNearest, Context::kMagNearest},
        {"specular map, mipmapped", Slot::kSlotSpecularMap, 5, false, 0, Context::kMinNearestMipmapNearest,
         Context::kMagNearest},
    };
    // Indexed by the row's slot number, so the order here has to follow the slots: base, effect,
    // normal, specular.
    bool (GFXDevice::*const kSetups[4])(u32) = {&GFXDevice::SetupBaseTexture, &GFXDevice::SetupEffectTexture,
                                                &GFXDevice::SetupNormalTexture, &GFXDevice::SetupSpecularTexture};
    for (const auto& c : filtering) {
        SCOPED_TRACE(c.sName);
        material.iFilteringMode = c.iFilteringMode;
        // The name contains the slot, so a setup that read the wrong map would bind a name other
        // than 20 plus its own slot.
        Show(c.iSlot, Texture(20 + c.iSlot, c.iLevels), c.bWithoutMipmaps);
        EXPECT_TRUE((oDevice.*kSetups[c.iSlot])(3));
        EXPECT_EQ(NameAt(3), 20 + c.iSlot);
        EXPECT_EQ(UnitAt(3).eMinFilter, c.eMin);
        EXPECT_EQ(UnitAt(3).eMagFilter, c.eMag);
        // Addressing mode 2 mirrors on all four kinds of map; none of these setups forces a clamp.
        EXPECT_EQ(UnitAt(3).eWrapU, u32(Context::kWrapMirroredRepeat));
        // At least 4, for unit 3; the count is not reset between rows, hence no exact comparison.
        EXPECT_GE(oContext.iTextureUnitsToApply, 4u);
    }

    // The base map takes its modifier and the draw's mapping override; a normal map on the same
    // unit afterwards has neither, in the unit and in the vertex configuration.
    Modifier sphere;
    sphere.iMappingType = 1;
    oMaterial.aModifiers[0] = &sphere;
    GFXDevice::MaterialOverrides& overrides = oDevice.oInput.oOverrides;
    // An override counts only when its flag is set. Offset and scale have separate flags, and the
    // first index is the base map's.
    overrides.aMappingInUse[0][GFXDevice::MaterialOverrides::kInUseOffset] = 1;
    overrides.aMappingInUse[0][GFXDevice::MaterialOverrides::kInUseScale] = 1;
    overrides.aMappingOffsets[0][0] = 0.25f;
    overrides.aMappingScales[0][0] = overrides.aMappingScales[0][1] = 2.0f;
    Show(Slot::kSlotEffectMap0, Texture(30, 5));
    EXPECT_TRUE(oDevice.SetupBaseTexture(2));
    EXPECT_EQ(UnitAt(2).eTexGen, u32(Context::kTexGenSphereMap));
    EXPECT_EQ(oDevice.oVPUConfig.eTexCoordGen2, 1);
    EXPECT_EQ(oDevice.oVPUConfig.bTexMatrix2, 1);
    // Scale, then offset: 2 * 1 + 0.25 = 2.25 for u, while v is only scaled. The sphere mapping
    // and the matrix are in effect together.
    EXPECT_FLOAT_EQ(Mapped(2, 1, 1).x, 2.25f);
    EXPECT_FLOAT_EQ(Mapped(2, 1, 1).y, 2.0f);
    Show(Slot::kSlotNormalMap, Texture(31, 5));
    // Uses unit 2 again on purpose: the base map's sphere mapping and matrix have to be switched
    // off, or the normal map would be sampled with them.
    EXPECT_TRUE(oDevice.SetupNormalTexture(2));
    EXPECT_EQ(UnitAt(2).eTexGen, u32(Context::kTexGenNone));
    EXPECT_EQ(UnitAt(2).bTextureMatrix, 0u);
    EXPECT_EQ(oDevice.oVPUConfig.eTexCoordGen2, 0);
    EXPECT_EQ(oDevice.oVPUConfig.bTexMatrix2, 0);

    // A map that shows nothing, or a texture not on the GPU, binds the dummy texture.
    Show(Slot::kSlotEffectMap1, nullptr);
    EXPECT_TRUE(oDevice.SetupEffectTexture(4));
    EXPECT_EQ(NameAt(4), DummyName());
    // Empty, so it has no hardware handle: the map has a texture, but there is no GL name to bind.
    GFXRenderTexture notUploaded = {};
    Show(Slot::kSlotSpecularMap, &notUploaded);
    EXPECT_TRUE(oDevice.SetupSpecularTexture(5));
    EXPECT_EQ(NameAt(5), DummyName());
    // The dummy brings its own repeat; the material still asks for mirroring.
    EXPECT_EQ(UnitAt(5).eWrapU, u32(Context::kWrapRepeat));
    EXPECT_EQ(UnitAt(5).eMinFilter, u32(Context::kMinNearest));
}

TEST_F(TextureUnits, LightMapNoiseAndDummyUnits) {
    // The lightmap clamps, filters linearly and takes the draw's lightmap coordinate modifier.
    ASSERT_TRUE(oDevice.SetLightMapMappingModifier(Vector2(0.5f, 0.0f), Vector2(1.0f, 2.0f)));
    // Six levels, so the plain linear filter checked below shows that the lightmap ignores its
    // mipmaps.
    oLightMapDescription = *Texture(40, 6);
    UseLightMapTexture();
    EXPECT_TRUE(oDevice.SetupLightMapTexture(1));
    EXPECT_EQ(NameAt(1), 40u);
    EXPECT_EQ(UnitAt(1).eWrapU, u32(Context::kWrapClampToEdge));
    EXPECT_EQ(UnitAt(1).eWrapV, u32(Context::kWrapClampToEdge));
    EXPECT_EQ(UnitAt(1).eMinFilter, u32(Context::kMinLinear));
    EXPECT_EQ(UnitAt(1).eMagFilter, u32(Context::kMagLinear));
    EXPECT_EQ(oDevice.oVPUConfig.bTexMatrix1, 1);
    // The offset moves u to 1 + 0.5 = 1.5, and the scale takes v to 2.
    EXPECT_FLOAT_EQ(Mapped(1, 1, 1).x, 1.5f);
    EXPECT_FLOAT_EQ(Mapped(1, 1, 1).y, 2.0f);

    // The noise texture is made on first use; when it cannot be, the unit keeps what it had.
    const u32 kKept = 5;
    oContext.SetUnitTexture(6, &kKept, 0);
    oMaker.bWorks = false;
    // The failure is reported through the return value, and the unit is not touched on the way.
    EXPECT_FALSE(oDevice.SetupNoiseTexture(6));
    EXPECT_EQ(NameAt(6), kKept);
    oMaker.bWorks = true;
    // Wrap, filter and matrix are set to the opposite of what the noise texture needs, so the
    // checks below pass only if its setup writes each of them.
    oContext.SetUnitState(6, Unit::kBitWrapU, &Unit::eWrapU, u32(Context::kWrapClampToEdge));
    oContext.SetUnitState(6, Unit::kBitMagFilter, &Unit::eMagFilter, u32(Context::kMagLinear));
    oContext.SetUnitState(6, Unit::kBitTextureMatrix, &Unit::bTextureMatrix, 1u);
    // The same call succeeds once the maker works again, so a failed attempt does not rule out a
    // later one.
    EXPECT_TRUE(oDevice.SetupNoiseTexture(6));
    // The noise texture is the latest one the maker handed out.
    EXPECT_EQ(NameAt(6), oMaker.aTextures.back().oObject.aGLNames[0]);
    EXPECT_NE(NameAt(6), DummyName());
    EXPECT_EQ(UnitAt(6).eWrapU, u32(Context::kWrapRepeat));
    EXPECT_EQ(UnitAt(6).eMagFilter, u32(Context::kMagNearest));
    EXPECT_EQ(UnitAt(6).bTextureMatrix, 0u);

    // The dummy leaves the coordinates as they are.
    oContext.SetUnitState(7, Unit::kBitTexGen, &Unit::eTexGen, u32(Context::kTexGenSphereMap));
    EXPECT_TRUE(oDevice.SetupDummyTexture(7));
    EXPECT_EQ(NameAt(7), DummyName());
    EXPECT_EQ(UnitAt(7).eTexGen, u32(Context::kTexGenSphereMap));
    EXPECT_EQ(UnitAt(7).eMinFilter, u32(Context::kMinNearest));
}

TEST_F(TextureUnits, FrameBufferCopySamplesTheViewportsPart) {
    GFXRenderTarget target;
    target.pCurrentContext = &oContext;
    // The viewport starts at half the width and a quarter of the height, and covers half the width
    // and a quarter of the height.
    const float quarter[4] = {0.5f, 0.25f, 0.5f, 0.25f};
    std::memcpy(target.aViewport, quarter, sizeof(quarter));
    oDevice.oInput.pCurrentRenderTarget = &target;
    // SetupViewport() is not called here, so the size it would record is given by hand.
    oDevice.nViewportTargetWidth = 64;
    oDevice.nViewportTargetHeight = 32;
    // Makes the base map show the frame buffer's copy in place of the texture in its slot.
    oMaterial.bEffectMap0Framebuffer = 1;
    // Mode 0 repeats, so the clamp checked below can only come from the copy's own handling.
    oDevice.oDraw.oMaterial.iAddressingMode = 0;
    const struct {
        const char* sName;
        bool bRectangle;
        u8 bOriginAtTop;
        // Where (0, 0) and (1, 1) end up. A 2D copy is addressed in fractions, giving 0.5 to 1
        // across; a rectangle copy in texels, so the same part runs from 0.5 * 64 = 32 to 64
        // across and from 0.25 * 32 = 8 to 16 in height.
        Vector2 vCorner0, vCorner1;
    } cases[] = {
        {"2D copy", false, 0, Vector2(0.5f, 0.25f), Vector2(1.0f, 0.5f)},
        {"rectangle copy in texels", true, 0, Vector2(32, 8), Vector2(64, 16)},
        {"rows from the top", false, 1, Vector2(0.5f, 1.25f), Vector2(1.0f, 1.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sName);
        oDevice.oCaps.bOriginAtTop = c.bOriginAtTop;
        // The target's colour copy, made and holding this frame already.
        target.aFSFXColorCopyTextures[0] = reinterpret_cast<GFXTexture*>(const_cast<GFXRenderTexture*>(
            Texture(50, 1, c.bRectangle)));
        target.iFSFXFlags |= GFXRenderTarget::kFSFXFlagColorCopyCurrent;
        EXPECT_TRUE(oDevice.SetupBaseTexture(0));
        EXPECT_EQ(NameAt(0), 50u);
        // The kind of target follows the copy's own record, not the material.
        EXPECT_EQ(UnitAt(0).iTargetFlags, c.bRectangle ? Unit::kTargetRectangle : 0);
        // Repeat addressing is clamped for the copy.
        EXPECT_EQ(UnitAt(0).eWrapU, u32(Context::kWrapClampToEdge));
        // Two opposite corners settle both the offset and the scale of an unrotated mapping.
        EXPECT_FLOAT_EQ(Mapped(0, 0, 0).x, c.vCorner0.x);
        EXPECT_FLOAT_EQ(Mapped(0, 0, 0).y, c.vCorner0.y);
        EXPECT_FLOAT_EQ(Mapped(0, 1, 1).x, c.vCorner1.x);
        EXPECT_FLOAT_EQ(Mapped(0, 1, 1).y, c.vCorner1.y);
    }

    // While drawing into a texture the copy is not sampled: the dummy is.
    oDevice.oResources.hActiveRenderToTexture = 1;
    EXPECT_TRUE(oDevice.SetupBaseTexture(0));
    oDevice.oResources.hActiveRenderToTexture = 0;
    EXPECT_EQ(NameAt(0), DummyName());
    // The map's own texture is not the frame: without a copy the dummy shows.
    target.aFSFXColorCopyTextures[0] = nullptr;
    target.pCurrentContext = nullptr;
    // Gives the slot a valid texture named 51, so binding the dummy shows that the frame buffer
    // flag outranks it even when there is no copy. The maker returns null for effect textures, so
    // it cannot supply one either.
    Show(Slot::kSlotEffectMap0, Texture(51));
    EXPECT_TRUE(oDevice.SetupBaseTexture(0));
    EXPECT_EQ(NameAt(0), DummyName());
    target.aFSFXColorCopyTextures[0] = nullptr;
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
