// The scene's ocean: creation (grid sizes, index sizes, the grid's layout, the reflector, the
// normal-map parts), destruction, the setters and the ocean section of the scene file with its
// version gates, foam map and cut sections.
#include <cmath>

#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/ObjectReflectorAttributes.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/OceanTestSupport.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/SceneTestFixture.h"

using namespace Velmora::EngineCore;
using Velmora::Test::LogRecorder;
using Velmora::Test::MemoryRecordFile;
using Velmora::Test::OceanPositions;
using Velmora::Test::OceanSubset;
using Velmora::Test::OceanVertices;
using Velmora::Test::RecordBytes;
using Velmora::Test::SetDevicePrograms;

namespace {

// Tests that need shader programs switch them on themselves. The others rely on them being off, as
// the flattening test does when it writes vertex colours.
class SceneOceanTest : public SceneTestFixture {
protected:
    void TearDown() override {
        // Done here and not at the end of a test, so that it also happens when a fatal assertion
        // leaves the test early.
        SetDevicePrograms(false);
        SceneTestFixture::TearDown();
    }
    // Returns null when the scene has no ocean. The cast relies on the type passed to
    // GetAttributes matching the class it is cast to.
    static ObjectReflectorAttributes* Reflector(const Scene& scene) {
        Object* object = scene.GetOceanReflector();
        return object ? static_cast<ObjectReflectorAttributes*>(object->GetAttributes(Object::kTypeReflector))
                      : nullptr;
    }
};

TEST_F(SceneOceanTest, GridSizesThatAreNotPowersOfTwoUpTo1024LeaveNoOcean) {
    struct Case {
        u16 iSize;
        bool bMade;
    };
    // 2048 and 32768 are powers of two and fail for their size, while 0 and 100 fail for not being
    // one. A single vertex per side is accepted.
    const Case cases[] = {{0, false}, {100, false}, {1, true}, {2, true}, {1024, true}, {2048, false}, {32768, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iSize);
        // An ocean made before is gone whatever the outcome.
        ASSERT_TRUE(pScene->CreateOcean(4, 1.0f, 4.0f));
        // Created after the preparatory ocean, so that the log belongs to the call under test and
        // starts afresh for each size.
        LogRecorder log;
        EXPECT_EQ(pScene->CreateOcean(c.iSize, 1.0f, 4.0f), c.bMade);
        EXPECT_EQ(pScene->HasOcean(), c.bMade);
        EXPECT_EQ(pScene->GetOceanReflector() != nullptr, c.bMade);
        EXPECT_EQ(pScene->GetOceanHeightTransform() != nullptr, c.bMade);
        // Compares both ways: the message must appear for 2048 and 32768, and must be absent for 0
        // and 100, which are refused for another reason.
        EXPECT_EQ(log.Has("0:Ocean grid size " + std::to_string(c.iSize) + " is too large (at most 1024)"),
                  c.iSize > 1024);
        if (c.bMade) {
            EXPECT_EQ(pScene->GetOceanGridSize(), c.iSize);
        }
    }
}

// A side of 128 gives 16384 vertices, which two-byte indices can address. A side of 256 gives
// 65536, one more than the limit, so it is the smallest power of two that needs four bytes.
TEST_F(SceneOceanTest, GridsOfMoreThan65535VerticesUseFourByteIndices) {
    for (u16 size : {128, 256}) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(pScene->CreateOcean(size, 1.0f, 4.0f));
        GFXIndexBuffer* indices = OceanSubset(*pScene)->GetIB();
        ASSERT_NE(indices, nullptr);
        EXPECT_EQ(indices->GetIndexSize(), size == 256 ? 4 : 2);
        const u32 n = size;
        // There is one quad fewer than vertices along a side, and a quad takes two triangles of
        // three indices. For 128 that is 127 * 127 * 6 = 96774.
        ASSERT_EQ(indices->GetIndexCount(), (n - 1) * (n - 1) * 6);
        ASSERT_TRUE(indices->Lock(GFXIndexBuffer::kLockRead, 0, 0, GFXIndexBuffer::kLockOptionNone));
        // Reads through the lock pointer with the width that the size calls for, so it may be used
        // only between Lock and Unlock.
        auto index = [&](u32 i) -> u32 {
            const u8* data = indices->GetLockPointer();
            return size == 256 ? reinterpret_cast<const u32*>(data)[i] : reinterpret_cast<const u16*>(data)[i];
        };
        // The last quad, whose top-left vertex is (n - 2, n - 2).
        const u32 q = (n - 2) * n + (n - 2), last = (n - 1) * (n - 1) * 6 - 6;
        // Both triangles share the diagonal from q to q + n + 1 and run round the quad in the same
        // direction.
        const u32 expected[6] = {q, q + 1, q + n + 1, q + n + 1, q + n, q};
        for (u32 k = 0; k < 6; ++k) EXPECT_EQ(index(last + k), expected[k]) << k;
        EXPECT_EQ(index(0), 0u);
        // The first quad has q = 0, so its third index is the diagonal corner n + 1.
        EXPECT_EQ(index(2), n + 1);
        indices->Unlock();
    }
}

TEST_F(SceneOceanTest, GridStretchesBeyondAQuarterAndEndsInAFarSkirt) {
    ASSERT_TRUE(pScene->CreateOcean(128, 1.0f, 4.0f));
    const std::vector<Vector3> p = OceanPositions(*pScene);
    ASSERT_EQ(p.size(), 128u * 128u);
    // Vertices are stored row by row. The checks show that x changes with the row and z with the
    // column.
    auto at = [&](u32 row, u32 column) { return p[row * 128 + column]; };
    // The outermost rows and columns mirror each other and lie far beyond the regular spacing,
    // which carries the surface out towards the horizon.
    EXPECT_FLOAT_EQ(at(0, 64).x, -19968.25f);
    EXPECT_FLOAT_EQ(at(127, 64).x, 19968.25f);
    EXPECT_FLOAT_EQ(at(64, 0).z, -19968.25f);
    EXPECT_FLOAT_EQ(at(64, 127).z, 19968.25f);
    // Rows 32 to 95 lie within 31.75 of the centre, one unit apart; farther out, two apart, with
    // a step of 1.75 where the two meet.
    EXPECT_FLOAT_EQ(at(64, 64).x, 0.5f);
    EXPECT_FLOAT_EQ(at(95, 0).x - at(94, 0).x, 1.0f);
    EXPECT_FLOAT_EQ(at(32, 0).x - at(31, 0).x, 1.75f);
    EXPECT_FLOAT_EQ(at(97, 0).x - at(96, 0).x, 2.0f);
    EXPECT_FLOAT_EQ(at(64, 10).z - at(64, 9).z, 2.0f);
    for (const Vector3& v : p) EXPECT_EQ(v.y, 0.0f);

    // A unit size scales every position.
    ASSERT_TRUE(pScene->CreateOcean(128, 0.5f, 4.0f));
    // The positions are fetched again because the second CreateOcean made a new grid; p and the
    // helper at still describe the first one. The edge is now at 9984.125.
    EXPECT_FLOAT_EQ(OceanPositions(*pScene)[127 * 128 + 64].x, 19968.25f * 0.5f);
}

// Programs bring vertex normals and a normal map with its pixels, and their absence brings vertex
// colours instead. The refraction map depends on two further conditions.
TEST_F(SceneOceanTest, DevicePathDecidesNormalsNormalMapAndRefractionMap) {
    struct Case {
        bool bPrograms;
        bool bFramebufferRefraction;
        bool bDepthTextures;
        bool bRefractionMap;
    };
    // Without programs there is no refraction map. With them there is one unless the framebuffer
    // is to be used and depth textures exist. The last case asks for the framebuffer without depth
    // textures and falls back to the map.
    const Case cases[] = {
        {false, false, true, false}, {true, false, true, true}, {true, true, true, false}, {true, true, false, true}};
    GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bPrograms << c.bFramebufferRefraction << c.bDepthTextures);
        SetDevicePrograms(c.bPrograms);
        device->oCaps.bDepthTextures = c.bDepthTextures;
        // The ocean of the previous case goes first, so that the flag setter below finds none to
        // adjust and CreateOcean alone decides which maps exist.
        pScene->DestroyOcean(false);
        pScene->SetOceanUseFramebufferForRefraction(c.bFramebufferRefraction);
        ASSERT_TRUE(pScene->CreateOcean(8, 1.0f, 4.0f));
        GFXVertexBuffer* vertices = OceanVertices(*pScene);
        ASSERT_NE(vertices, nullptr);
        EXPECT_EQ(vertices->HasComponent(GFXVertexBuffer::kNormal), c.bPrograms);
        EXPECT_EQ(vertices->HasComponent(GFXVertexBuffer::kColor), !c.bPrograms);
        EXPECT_EQ(pScene->GetOceanNormalMap() != nullptr, c.bPrograms);
        EXPECT_EQ(pScene->GetOceanNormalMapPixels() != nullptr, c.bPrograms);
        ObjectReflectorAttributes* reflector = Reflector(*pScene);
        ASSERT_NE(reflector, nullptr);
        ASSERT_NE(reflector->GetReflectionRenderMap(), nullptr);
        EXPECT_EQ(reflector->GetReflectionRenderMap()->GetDesiredWidth(), 512);
        EXPECT_EQ(reflector->GetRefractionRenderMap() != nullptr, c.bRefractionMap);
    }
    // The capability was changed on the kernel's device and not on a copy, so it is put back once
    // the cases are done.
    device->oCaps.bDepthTextures = 0;
}

TEST_F(SceneOceanTest, ReflectorTakesTheColoursAndFollowsTheSetters) {
    // Set before the ocean exists, the colour is kept by the scene and handed to the reflector on
    // creation. The same setter called later has to reach the live reflector too.
    pScene->SetOceanReflectionColor(GFXColor(0x11223344u));
    ASSERT_TRUE(pScene->CreateOcean(4, 1.0f, 4.0f));
    ObjectReflectorAttributes* reflector = Reflector(*pScene);
    ASSERT_NE(reflector, nullptr);
    EXPECT_EQ(reflector->oReflectionClearColor, GFXColor(0x11223344u));
    // No fog colour or density has been set at this point, so these are the scene's defaults.
    EXPECT_EQ(reflector->oRefractionFogColor, GFXColor(0x405060FFu));
    EXPECT_FLOAT_EQ(reflector->fRefractionFogDensity, 0.05f);
    EXPECT_FLOAT_EQ(pScene->GetOceanReflector()->GetTransform().GetScale().x, 100000.0f);
    pScene->SetOceanUnderwaterFogColor(GFXColor(0x01020304u));
    pScene->SetOceanUnderwaterFogDensity(0.5f);
    pScene->SetOceanReflectionColor(GFXColor(0x0A0B0C0Du));
    // One setter feeds two fields: the refraction is cleared with the fog colour as well as fogged
    // with it. A change that updates just one would leave a visible difference between empty and
    // distant areas.
    EXPECT_EQ(reflector->oRefractionClearColor, GFXColor(0x01020304u));
    EXPECT_EQ(reflector->oRefractionFogColor, GFXColor(0x01020304u));
    EXPECT_FLOAT_EQ(reflector->fRefractionFogDensity, 0.5f);
    EXPECT_EQ(reflector->oReflectionClearColor, GFXColor(0x0A0B0C0Du));
}

TEST_F(SceneOceanTest, FramebufferRefractionSwapsTheRefractionMap) {
    // Without an ocean only the flag changes.
    pScene->SetOceanUseFramebufferForRefraction(true);
    EXPECT_EQ(pScene->GetOceanFlags(), Scene::kOceanFlagFramebufferRefraction);
    pScene->SetOceanUseFramebufferForRefraction(false);
    // Programs are needed before creation, since without them the ocean would have no refraction
    // map to take away.
    SetDevicePrograms(true);
    ASSERT_TRUE(pScene->CreateOcean(4, 1.0f, 4.0f));
    ObjectReflectorAttributes* reflector = Reflector(*pScene);
    ASSERT_NE(reflector->GetRefractionRenderMap(), nullptr);
    // The reflector pointer is fetched once and used throughout: the setter drops or makes the map
    // on the existing reflector and does not rebuild the ocean.
    pScene->SetOceanUseFramebufferForRefraction(true);
    EXPECT_EQ(reflector->GetRefractionRenderMap(), nullptr);
    pScene->SetOceanUseFramebufferForRefraction(false);
    EXPECT_NE(reflector->GetRefractionRenderMap(), nullptr);
    EXPECT_EQ(pScene->GetOceanFlags(), 0);
}

TEST_F(SceneOceanTest, FoamMapIsCountedAndKeptOnlyWhenAsked) {
    ResourceFactory* resources = Kernel::GetInstance()->GetResourceFactory();
    GFXTexture* foam = static_cast<GFXTexture*>(resources->CreateTemporaryResource(Resource::kTypeTexture));
    ASSERT_NE(foam, nullptr);
    // The count is taken before the scene sees the texture, so the checks do not depend on how
    // many references a new resource starts with.
    const u32 references = foam->GetRefCount();
    pScene->SetOceanFoamMap(foam);
    // Setting the map that is already set must not add a reference, nor release the one that is
    // held.
    pScene->SetOceanFoamMap(foam);
    EXPECT_EQ(foam->GetRefCount(), references + 1);
    ASSERT_TRUE(pScene->CreateOcean(4, 1.0f, 4.0f));
    // Creating an ocean first removes an existing one, and that step must not cost the scene its
    // foam map.
    EXPECT_EQ(pScene->GetOceanFoamMap(), foam);
    ResourceRefList found;
    EXPECT_TRUE(pScene->SearchReferencedResources(Object::kTypeAll, Resource::kTypeTexture, found, false, true, true));
    pScene->DestroyOcean(true);
    EXPECT_EQ(pScene->GetOceanFoamMap(), foam);
    // The ocean is already gone after the previous call, yet this one still has to let the map go.
    // The count returns to where it started.
    pScene->DestroyOcean(false);
    EXPECT_EQ(pScene->GetOceanFoamMap(), nullptr);
    EXPECT_EQ(foam->GetRefCount(), references);
    // Clear lets the foam map go too.
    pScene->SetOceanFoamMap(foam);
    pScene->Clear();
    EXPECT_EQ(pScene->GetOceanFoamMap(), nullptr);
    foam->Release();
}

TEST_F(SceneOceanTest, AmplitudeZeroFlattensOnce) {
    ASSERT_TRUE(pScene->CreateOcean(8, 1.0f, 4.0f));
    GFXVertexBuffer* vertices = OceanVertices(*pScene);
    // The lambda returns nothing, as GoogleTest requires of a function that uses a fatal
    // assertion. It raises the 8 * 8 vertices and marks the colour of one of them, so both kinds
    // of reset can be seen.
    auto setHeights = [&](float y) {
        ASSERT_TRUE(vertices->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone));
        for (u32 i = 0; i < 64; ++i) vertices->GetLockedComponent<Vector3>(GFXVertexBuffer::kPosition, i)->y = y;
        *vertices->GetLockedComponent<u32>(GFXVertexBuffer::kColor, 9) = 0x12345678u;
        vertices->Unlock();
    };
    setHeights(3.0f);
    // The heights were written behind the scene's back, so flat positions afterwards prove that
    // the setter rewrote the buffer. The marked vertex also turns back to opaque white.
    pScene->SetOceanWavesAmplitude(0.0f);
    for (const Vector3& v : OceanPositions(*pScene)) EXPECT_EQ(v.y, 0.0f);
    ASSERT_TRUE(vertices->Lock(GFXVertexBuffer::kLockRead, 0, 0, GFXVertexBuffer::kLockOptionNone));
    EXPECT_EQ(*vertices->GetLockedComponent<u32>(GFXVertexBuffer::kColor, 9), 0xFFFFFFFFu);
    vertices->Unlock();
    // The same value again does nothing.
    setHeights(3.0f);
    // The amplitude is already 0, so the setter leaves the buffer alone and the heights of 3
    // survive. Code that raises the vertices by other means cannot count on this call to flatten
    // them.
    pScene->SetOceanWavesAmplitude(0.0f);
    EXPECT_EQ(OceanPositions(*pScene)[5].y, 3.0f);
}

TEST_F(SceneOceanTest, CopyTakesTheSettingsAndMakesTheSameOcean) {
    pScene->SetOceanUnderwaterFogDensity(0.3f);
    pScene->SetOceanFoamMapScrollingSpeed(Vector2(1.0f, 2.0f));
    pScene->fOceanFresnelPower = 3.0f;
    pScene->vOceanOrigin.y = -4.0f;
    ASSERT_TRUE(pScene->CreateOcean(16, 0.5f, 7.0f));
    Scene* copy = NewScene();
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->Copy(*pScene));
    EXPECT_TRUE(copy->HasOcean());
    EXPECT_EQ(copy->GetOceanGridSize(), 16);
    EXPECT_EQ(copy->GetOceanUnitSize(), 0.5f);
    EXPECT_EQ(copy->GetOceanWavesTiling(), 7.0f);
    EXPECT_EQ(copy->GetOceanFoamMapScrollingSpeed(), Vector2(1.0f, 2.0f));
    EXPECT_EQ(copy->fOceanFresnelPower, 3.0f);
    EXPECT_EQ(copy->vOceanOrigin.y, -4.0f);
    // Read from the copy's own reflector and not from its settings: the density has to be copied
    // before the new ocean is created, or the reflector would start with the default.
    EXPECT_FLOAT_EQ(Reflector(*copy)->fRefractionFogDensity, 0.3f);
    copy->Release();
}

// ---- The scene file's section ----------------------------------------------------------------

struct OceanSection {
    // With 0 the settings are still written and read, but loading makes no ocean.
    u8 iExists = 1;
    float aOrigin[3] = {10.0f, -2.0f, 30.0f};
    u16 iGridSize = 16;
    float fUnitSize = 2.0f;
    float fAmplitude = 3.0f;
    float fTiling = 8.0f;
    float fFrequency = 0.5f;
    float aWind[2] = {3.0f, 4.0f};
    u32 iSurfaceColor = 0x10203040u;
    u32 iFogColor = 0x50607080u;
    // In file order: underwater fog density, reflection noise, refraction noise, surface colour
    // distance, normal-map tiling, foam-map tiling, Fresnel power and Fresnel bias. The loading
    // test compares them in this order.
    float aFloats[8] = {0.2f, 0.3f, 0.4f, 500.0f, 0.06f, 0.35f, 6.0f, 0.2f};
    std::string sFoamMap;
    float fReflectorBias = 1.5f;
    float fDepthAttenuation = 7.0f;
    u16 iFlags = 1;

    // The section's body as the writer of that scene version laid it out.
    RecordBytes Body(u8 version) const {
        RecordBytes r;
        r.U8(iExists).Vec3(aOrigin[0], aOrigin[1], aOrigin[2]).U16(iGridSize).F32(fUnitSize).F32(fAmplitude);
        r.F32(fTiling).F32(fFrequency).Vec2(aWind[0], aWind[1]).U32(iSurfaceColor).U32(iFogColor);
        for (float value : aFloats) r.F32(value);
        r.Str(sFoamMap);
        // The gates add up: version 32 writes none of these fields, 33 the bias, 36 the depth
        // attenuation as well and 40 also the flags. Reader and builder must agree on them, or
        // later fields would be read from the wrong place.
        if (version > 32) r.F32(fReflectorBias);
        if (version > 35) r.F32(fDepthAttenuation);
        if (version >= 40) r.U16(iFlags);
        return r;
    }
};

class SceneOceanFileTest : public SceneOceanTest {
protected:
    // Takes the bytes as they are, size field included, which lets tests pass sections that are
    // cut short or contradict themselves.
    bool Load(const std::vector<u8>& bytes, u8 version) {
        oFile.Load(bytes);
        return pScene->LoadOceanSettings(oFile.Get(), version);
    }
    bool LoadSection(const RecordBytes& body, u8 version) {
        RecordBytes section;
        section.Section(body);
        return Load(section.Get(), version);
    }
    MemoryRecordFile oFile;
};

TEST_F(SceneOceanFileTest, EachVersionReadsItsFieldsAndRebuildsTheOcean) {
    struct Case {
        u8 iVersion;
        bool bBias, bDepth, bFlags;
    };
    // The pairs 32 and 33 and 39 and 40 stand on both sides of a gate, where a wrong comparison
    // would show.
    const Case cases[] = {{31, false, false, false}, {32, false, false, false}, {33, true, false, false},
                          {36, true, true, false},   {39, true, true, false},   {40, true, true, true},
                          {42, true, true, true}};
    const OceanSection fields;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.iVersion));
        // Removes the ocean and settings of the previous case. Otherwise HasOcean could be true
        // without this load having made one.
        pScene->Clear();
        ASSERT_TRUE(LoadSection(fields.Body(c.iVersion), c.iVersion));
        EXPECT_TRUE(pScene->HasOcean());
        EXPECT_EQ(pScene->GetOceanGridSize(), 16);
        EXPECT_EQ(pScene->GetOceanUnitSize(), 2.0f);
        EXPECT_EQ(pScene->GetOceanWavesTiling(), 8.0f);
        EXPECT_EQ(pScene->GetOceanWavesAmplitude(), 3.0f);
        EXPECT_EQ(pScene->vOceanOrigin.y, -2.0f);
        EXPECT_EQ(pScene->fOceanWavesFrequency, 0.5f);
        EXPECT_EQ(pScene->vOceanWind, Vector2(3.0f, 4.0f));
        EXPECT_EQ(pScene->GetOceanReflectionColor(), GFXColor(0x10203040u));
        EXPECT_EQ(pScene->GetOceanUnderwaterFogColor(), GFXColor(0x50607080u));
        EXPECT_EQ(pScene->GetOceanUnderwaterFogDensity(), 0.2f);
        EXPECT_EQ(pScene->fOceanReflectionNoiseScale, 0.3f);
        EXPECT_EQ(pScene->fOceanRefractionNoiseScale, 0.4f);
        EXPECT_EQ(pScene->fOceanSurfaceColorMaxDistance, 500.0f);
        EXPECT_EQ(pScene->GetOceanNormalMapTiling(), 0.06f);
        EXPECT_EQ(pScene->GetOceanFoamMapTiling(), 0.35f);
        EXPECT_EQ(pScene->fOceanFresnelPower, 6.0f);
        EXPECT_EQ(pScene->fOceanFresnelBias, 0.2f);
        // A field that the version does not have must end up as 0, and not as bytes taken from
        // whatever follows it.
        EXPECT_EQ(pScene->GetOceanReflectorOffset(), c.bBias ? 1.5f : 0.0f);
        EXPECT_EQ(pScene->fOceanDepthAttenuationFactor, c.bDepth ? 7.0f : 0.0f);
        EXPECT_EQ(pScene->GetOceanFlags(), c.bFlags ? 1 : 0);
    }
}

TEST_F(SceneOceanFileTest, SavedSectionLoadsBackAndSaysWhetherAnOceanExists) {
    pScene->vOceanOrigin = Vector3(1.0f, 2.0f, 3.0f);
    pScene->SetOceanReflectorOffset(4.0f);
    pScene->fOceanDepthAttenuationFactor = 5.0f;
    pScene->SetOceanFlags(3);
    pScene->fOceanFresnelBias = 0.25f;
    ASSERT_TRUE(pScene->CreateOcean(32, 0.5f, 6.0f));
    ASSERT_TRUE(pScene->SaveOceanSettings(oFile.Get()));
    // The bytes are copied out because oFile is loaded with new content further down.
    const std::vector<u8> saved = oFile.Contents();
    // Size, exists, origin, grid size, unit size, amplitude, tiling, frequency, wind, two colours,
    // eight floats, an empty name, bias, depth attenuation and flags.
    EXPECT_EQ(saved.size(), 4u + 1 + 12 + 2 + 4 * 4 + 8 + 8 + 32 + 4 + 4 + 4 + 2);
    // Four bytes of size come first, so index 4 is the byte that tells whether an ocean exists.
    EXPECT_EQ(saved[4], 1);

    Scene* other = NewScene();
    ASSERT_NE(other, nullptr);
    oFile.Load(saved);
    ASSERT_TRUE(other->LoadOceanSettings(oFile.Get(), Scene::kFileVersion));
    EXPECT_TRUE(other->HasOcean());
    EXPECT_EQ(other->GetOceanGridSize(), 32);
    EXPECT_EQ(other->GetOceanUnitSize(), 0.5f);
    EXPECT_EQ(other->vOceanOrigin.z, 3.0f);
    EXPECT_EQ(other->GetOceanReflectorOffset(), 4.0f);
    EXPECT_EQ(other->fOceanDepthAttenuationFactor, 5.0f);
    EXPECT_EQ(other->GetOceanFlags(), 3);
    EXPECT_EQ(other->fOceanFresnelBias, 0.25f);
    other->Release();

    // Without an ocean the byte is 0 and loading makes none.
    pScene->DestroyOcean(false);
    MemoryRecordFile empty;
    ASSERT_TRUE(pScene->SaveOceanSettings(empty.Get()));
    EXPECT_EQ(empty.Contents()[4], 0);
    // An ocean of another size does not survive the loading.
    ASSERT_TRUE(pScene->CreateOcean(64, 1.0f, 4.0f));
    ASSERT_TRUE(Load(empty.Contents(), Scene::kFileVersion));
    // The saved settings include the grid size of the destroyed ocean, so the scene reports 32
    // although it has none. A grid size therefore does not prove that an ocean exists; HasOcean
    // does.
    EXPECT_EQ(pScene->GetOceanGridSize(), 32);
    EXPECT_FALSE(pScene->HasOcean());
}

TEST_F(SceneOceanFileTest, FoamMapIsLookedUpByNameOrReported) {
    OceanSection fields;
    // The foam map is looked up whether or not the section holds an ocean, so the case needs none.
    fields.iExists = 0;
    fields.sFoamMap = "Foam";
    {
        LogRecorder log;
        ASSERT_TRUE(LoadSection(fields.Body(42), 42));
        ASSERT_NE(pScene->GetOceanFoamMap(), nullptr);
        EXPECT_STREQ(pScene->GetOceanFoamMap()->GetName().GetText(), "Foam");
        EXPECT_FALSE(log.Has("3:Could not load ocean foam texture"));
    }
    // A name that no resource can have keeps the map and reports it.
    fields.sFoamMap = "../Foam";
    LogRecorder log;
    // The scene was not cleared in between, so the map that survives is the one from the first
    // load. The failed lookup is reported, but loading the section still succeeds.
    ASSERT_TRUE(LoadSection(fields.Body(42), 42));
    EXPECT_TRUE(log.Has("3:Could not load ocean foam texture"));
    EXPECT_STREQ(pScene->GetOceanFoamMap()->GetName().GetText(), "Foam");
}

TEST_F(SceneOceanFileTest, BadSectionsAreReadSafely) {
    // A grid size no ocean may have: the settings are read, no ocean is made.
    OceanSection huge;
    // The largest power of two that fits the 16-bit field, so it passes the power-of-two rule and
    // has to be stopped by the upper limit. Loading still returns true.
    huge.iGridSize = 32768;
    LogRecorder log;
    ASSERT_TRUE(LoadSection(huge.Body(42), 42));
    EXPECT_FALSE(pScene->HasOcean());
    EXPECT_TRUE(log.Has("0:Ocean grid size 32768 is too large (at most 1024)"));

    // Cut at every length, the size field telling the truth or claiming the whole body.
    const OceanSection fields;
    const std::vector<u8> body = fields.Body(42).Get();
    // The loop includes the full length, so the uncut body is covered as well as the empty one.
    for (size_t length = 0; length <= body.size(); ++length) {
        SCOPED_TRACE(length);
        const std::vector<u8> cut(body.begin(), body.begin() + length);
        RecordBytes honest;
        honest.Section(RecordBytes().Bytes(cut));
        // A body that ends early is accepted when the size field matches it, even with nothing in
        // it.
        EXPECT_TRUE(Load(honest.Get(), 42));
        RecordBytes lying;
        lying.U32(u32(body.size())).Bytes(cut);
        // The size promises more than the file holds. No result is expected here; the point is
        // that the reader returns without running past the end.
        Load(lying.Get(), 42);
    }
    // No room for the size field: the section cannot be opened.
    EXPECT_FALSE(Load({1, 0}, 42));
}

}  // namespace
