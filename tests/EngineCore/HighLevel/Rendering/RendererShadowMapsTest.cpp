// The shadow maps on Mesa's llvmpipe: the cascades' depth range and splits, their light matrices
// with fixed-resolution texel snapping, the point-light faces, the depth the casters leave in each
// map, and the shadow buffers the sources are given.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/EngineCore/HighLevel/Rendering/RendererShadowFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

const float kDownAngle = 1.5707963f;

class RendererShadowMaps : public RendererShadowFixture {
protected:
    // Casters of side 4 at the height of the camera, one in each of the three cascades of the
    // ground's depth range (splits 22.67, 56.83 and 101).
    void AddCascadeCasters() {
        for (const float z : {kCasterDepths[0], kCasterDepths[1], kCasterDepths[2]})
            AddFlatCaster(Vector3(0.0f, 0.0f, z), 4.0f);
    }
    Object* AddDownwardLight() {
        return AddShadowLight(ObjectLightAttributes::kTypeDirectional, Vector3(0.0f, 10.0f, 0.0f),
                              Vector3(kDownAngle, 0.0f, 0.0f));
    }
    // Links the renderer again so that the manager reads the device's separate-buffers flag.
    void SetSeparateBuffers(bool separate) {
        pDevice->oCaps.bSeparateShadowBuffers = separate;
        pShadows->SetRenderer(nullptr);
        pShadows->SetRenderer(pRenderer);
        ASSERT_EQ(pShadows->IsSeparateBuffersPerSource(), separate);
    }
    const RendererShadowManager::ShadowSource& Source(u32 index) const { return pShadows->GetSources()[index]; }

    static constexpr float kCasterDepths[3] = {-5.0f, -40.0f, -80.0f};
};

constexpr float RendererShadowMaps::kCasterDepths[3];

TEST(RendererShadowSplits, LieBetweenTheEvenAndLogarithmicSplitsAndAtLeastOneUnitApart) {
    struct Case {
        u8 iCount;
        float fNear, fFar;
        float aExpected[4];
    };
    const Case cases[] = {
        {1, 1.0f, 101.0f, {101.0f}},
        {2, 0.0f, 100.0f, {37.5f, 100.0f}},
        {3, 1.0f, 101.0f, {22.666667f, 56.833333f, 101.0f}},
        {4, 10.0f, 110.0f, {25.0f, 47.5f, 75.0f, 110.0f}},
        // Over a range of 2 every split takes its minimum, past the far end.
        {4, 5.0f, 7.0f, {6.0f, 7.0f, 8.0f, 9.0f}},
    };
    for (const Case& c : cases) {
        float splits[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
        RendererShadowManager::ComputeSplitDistances(c.iCount, c.fNear, c.fFar, splits);
        for (u8 i = 0; i < 4; ++i)
            EXPECT_NEAR(splits[i], i < c.iCount ? c.aExpected[i] : -1.0f, 1e-4f) << int(c.iCount) << " " << int(i);
    }
}

// Three cascades over the ground: each caster's depth shows in its own cascade's map where the
// cascade's texture matrix puts it, and the rest of the map stays at the far depth.
TEST_F(RendererShadowMaps, EachCastersDepthShowsInItsCascadesMap) {
    AddGround();
    AddCascadeCasters();
    Object* light = AddDownwardLight();
    ASSERT_TRUE(pShadows->Draw(pCamera));
    ASSERT_EQ(pShadows->GetPreparedSourceCount(), 1u);
    const RendererShadowManager::ShadowSource& source = Source(0);
    EXPECT_FLOAT_EQ(source.fNear, 1.0f);
    EXPECT_FLOAT_EQ(source.fFar, 101.0f);
    EXPECT_NEAR(source.aSplitDistances[0], 22.666667f, 1e-4f);
    EXPECT_NEAR(source.aSplitDistances[1], 56.833333f, 1e-4f);
    EXPECT_NEAR(source.aSplitDistances[2], 101.0f, 1e-4f);
    ASSERT_EQ(source.iMapCount, 3);
    ASSERT_EQ(pShadows->GetShadowBuffers().GetCount(), 3u);
    const Vector3 direction = LightDirection(light);
    ASSERT_NEAR(direction.y, -1.0f, 1e-5f);

    const float emptyDepths[3] = {-15.0f, -30.0f, -65.0f};
    for (u32 cascade = 0; cascade < 3; ++cascade) {
        SCOPED_TRACE(cascade);
        EXPECT_EQ(source.aBufferIndices[cascade], cascade);
        // The light looks down the light view's -z.
        const Vector3 down = source.aLightViewMatrices[cascade].TransformVector33(direction);
        EXPECT_NEAR(down.z, -1.0f, 1e-5f);
        float stored = 0.0f, expected = 0.0f;
        ReadDepthAt(0, cascade, Vector3(0.5f, 0.0f, kCasterDepths[cascade] + 0.5f), stored, expected);
        EXPECT_GT(expected, 0.0f);
        EXPECT_LT(expected, 1.0f);
        EXPECT_NEAR(stored, expected, 1e-3f);
        ReadDepthAt(0, cascade, Vector3(0.5f, 0.0f, emptyDepths[cascade]), stored, expected);
        EXPECT_EQ(stored, 1.0f);
    }
}

// Every slice is prepared whether casters cross it or not, so that the slices beyond an empty one
// still cast: a map holds depth only where its slice holds a caster and is otherwise drawn
// empty. Without casters the light is not prepared; the faces of a point light have one map each
// and no cascades.
TEST_F(RendererShadowMaps, EverySliceIsPreparedAndOnlyThoseWithCastersHoldDepth) {
    pShadows->SetShadowMapSize(256);
    struct Case {
        const char* sName;
        ObjectLightAttributes::LightType iLight;
        std::vector<int> aCasters;  // indices into kCasterDepths
        u32 nSources;
        u8 iMaps;
        u8 iMapsWithDepth;  // bit c: map c holds a caster's depth
    };
    const Case cases[] = {
        {"near", ObjectLightAttributes::kTypeDirectional, {0}, 1, 3, 0x1},
        {"middle", ObjectLightAttributes::kTypeDirectional, {1}, 1, 3, 0x2},
        {"far", ObjectLightAttributes::kTypeDirectional, {2}, 1, 3, 0x4},
        {"near and far", ObjectLightAttributes::kTypeDirectional, {0, 2}, 1, 3, 0x5},
        {"none", ObjectLightAttributes::kTypeDirectional, {}, 0, 0, 0},
        // Six faces whose shadow can reach the view; which one holds the caster another test shows.
        {"point light, far", ObjectLightAttributes::kTypePoint, {2}, 6, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sName);
        pShadows->Reset();
        AddGround();
        for (const int caster : c.aCasters) AddFlatCaster(Vector3(0.0f, 0.0f, kCasterDepths[caster]), 4.0f);
        if (c.iLight == ObjectLightAttributes::kTypePoint) {
            // Above the far caster: only the face looking down sees it.
            AddShadowLight(c.iLight, Vector3(0.0f, 2.0f, kCasterDepths[2]), Vector3(), 20.0f);
        } else {
            AddDownwardLight();
        }
        EXPECT_EQ(pShadows->Draw(pCamera), c.nSources > 0);
        ASSERT_EQ(pShadows->GetPreparedSourceCount(), c.nSources);
        if (c.nSources == 0) continue;
        for (u32 i = 0; i < c.nSources; ++i) EXPECT_EQ(Source(i).iMapCount, c.iMaps) << i;
        const RendererShadowManager::ShadowSource& source = Source(0);
        if (c.iLight == ObjectLightAttributes::kTypePoint) {
            // A face cannot be prepared as cascades: it keeps none, and still counts as prepared.
            EXPECT_FALSE(pShadows->CSM_ComputeLightMatrices(0, 0));
            EXPECT_TRUE(pShadows->CSM_Prepare(0));
            EXPECT_EQ(source.iMapCount, 0);
            continue;
        }
        const u16 size = pShadows->GetActiveShadowMapSize();
        std::vector<float> depths(size_t(size) * size);
        for (u8 map = 0; map < source.iMapCount; ++map) {
            ASSERT_TRUE(ReadShadowDepths(source.aBufferIndices[map], 0, 0, size, size, depths.data()));
            int touched = 0;
            for (const float depth : depths) touched += depth != 1.0f;
            EXPECT_EQ(touched > 0, ((c.iMapsWithDepth >> map) & 1) != 0) << int(map) << " " << touched;
        }
    }
}

// The depth range follows the receivers, clamped to the near clip, the shadow distance and the far
// clip.
TEST_F(RendererShadowMaps, TheDepthRangeFollowsTheReceivers) {
    Object* ground = AddGround();
    AddCascadeCasters();
    AddDownwardLight();
    struct Case {
        const char* sName;
        float fGroundZ;
        float fMaxDistance;
        float fFarClip;
        float fNear, fFar;
    };
    const Case cases[] = {
        {"in front", -50.5f, 1000.0f, 200.0f, 1.0f, 101.0f},
        {"beyond the shadow distance", -50.5f, 30.0f, 200.0f, 1.0f, 31.0f},
        {"beyond the far clip", -50.5f, 1000.0f, 50.0f, 1.0f, 51.0f},
        {"starting further", -60.5f, 1000.0f, 200.0f, 10.0f, 111.0f},
        {"behind the near plane", 60.0f, 1000.0f, 200.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sName);
        MoveTo(ground, Vector3(0.0f, -1.0f, c.fGroundZ));
        pShadows->SetMaxShadowDistance(c.fMaxDistance);
        Camera(pCamera).SetFarDistance(c.fFarClip);
        ASSERT_TRUE(pRenderer->SetupCamera(pCamera, nullptr, nullptr));
        pShadows->Draw(pCamera);
        ASSERT_EQ(pShadows->GetPreparedSourceCount(), 1u);
        EXPECT_NEAR(Source(0).fNear, c.fNear, 1e-4f);
        EXPECT_NEAR(Source(0).fFar, c.fFar, 1e-4f);
        // The source's view frustum keeps what lies between the two.
        const Frustum& range = Source(0).oViewFrustum;
        EXPECT_NEAR(range.GetPlane(Frustum::kPlaneNear).GetDistance(Vector3(0.0f, 0.0f, -c.fNear)), 0.0f, 1e-3f);
        EXPECT_NEAR(range.GetPlane(Frustum::kPlaneFar).GetDistance(Vector3(0.0f, 0.0f, -c.fFar)), 0.0f, 1e-3f);
        EXPECT_GT(range.GetPlane(Frustum::kPlaneFar).GetDistance(Vector3(0.0f, 0.0f, -c.fNear)), -1e-3f);
    }
}

// With fixed resolution the light view moves by whole texels: after it steps, a further move of
// less than half a texel leaves it as it is. Without, it follows every move.
TEST_F(RendererShadowMaps, FixedResolutionKeepsTheLightViewOnWholeTexels) {
    AddGround();
    AddCascadeCasters();
    AddDownwardLight();
    pShadows->EnableFixedResolution(true);
    ASSERT_TRUE(pShadows->Draw(pCamera));
    const Vector3* corners = Source(0).aSliceCorners[0];
    const float size = std::fmax((corners[0] - corners[6]).GetLength(), (corners[4] - corners[6]).GetLength());
    const float texel = size / pShadows->GetActiveShadowMapSize();
    ASSERT_GT(texel, 0.0f);

    std::vector<Matrix44> views;
    for (int step = 0; step < 25; ++step) {
        MoveTo(pCamera, Vector3(0.1f * texel * step, 0.0f, 0.0f));
        ASSERT_TRUE(pRenderer->SetupCamera(pCamera, nullptr, nullptr));
        ASSERT_TRUE(pShadows->Draw(pCamera));
        views.push_back(Source(0).aLightViewMatrices[0]);
        for (int axis = 12; axis < 15; ++axis) {
            const float whole = views.back().m[axis] / texel;
            EXPECT_NEAR(whole, std::round(whole), 1e-2f) << step << " " << axis;
        }
    }
    int stepped = 0;
    for (int step = 1; step < 25 && !stepped; ++step)
        if (std::fabs(views[step].m[12] - views[step - 1].m[12]) > 0.5f * texel) stepped = step;
    ASSERT_GT(stepped, 0);
    ASSERT_LE(stepped, 11);
    EXPECT_NEAR(std::fabs(views[stepped].m[12] - views[stepped - 1].m[12]), texel, 1e-3f * texel + 1e-6f);
    for (int step = stepped + 1; step <= stepped + 4; ++step)
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(views[step].m[i], views[stepped].m[i], 1e-5f) << step << " " << i;

    pShadows->EnableFixedResolution(false);
    MoveTo(pCamera, Vector3(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(pShadows->Draw(pCamera));
    const float before = Source(0).aLightViewMatrices[0].m[12];
    MoveTo(pCamera, Vector3(0.4f * texel, 0.0f, 0.0f));
    ASSERT_TRUE(pShadows->Draw(pCamera));
    EXPECT_NEAR(std::fabs(Source(0).aLightViewMatrices[0].m[12] - before), 0.4f * texel, 0.05f * texel);
}

// A point light's six faces each get a map of their own (separate buffers): the caster below the
// light shows only in the face that looks down at it.
TEST_F(RendererShadowMaps, APointLightsCasterShowsInTheOneFaceThatHoldsIt) {
    ASSERT_EQ(pDevice->GetDriver(), GFXDevice::kDriverGL);
    SetSeparateBuffers(true);
    AddGround();
    const Vector3 position(0.0f, 1.0f, -30.0f);
    AddFlatCaster(position - Vector3(0.0f, 1.0f, 0.0f), 1.0f);
    AddShadowLight(ObjectLightAttributes::kTypePoint, position, Vector3(), 20.0f);
    ASSERT_TRUE(pShadows->Draw(pCamera));
    ASSERT_EQ(pShadows->GetPreparedSourceCount(), 6u);
    ASSERT_EQ(pShadows->GetShadowBuffers().GetCount(), 6u);

    const u16 size = pShadows->GetActiveShadowMapSize();
    std::vector<float> depths(size_t(size) * size);
    const Vector3 point = position + Vector3(0.2f, -1.0f, 0.1f);
    for (u32 face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        const RendererShadowManager::ShadowSource& source = Source(face);
        EXPECT_EQ(source.iKind, RendererShadowManager::ShadowSource::kKindPointFace);
        EXPECT_EQ(source.aBufferIndices[0], face);
        // Each face looks down its light view's -z.
        const Vector3 ahead = source.aLightViewMatrices[0].TransformVector33(source.vDirection);
        EXPECT_NEAR(ahead.z, -1.0f, 1e-5f);
        if (source.vDirection.y < -0.99f) {
            float stored = 0.0f, expected = 0.0f;
            ReadDepthAt(face, 0, point, stored, expected);
            EXPECT_LT(expected, 0.995f);
            EXPECT_NEAR(stored, expected, 1e-3f);
        } else {
            ASSERT_TRUE(ReadShadowDepths(face, 0, 0, size, size, depths.data()));
            int touched = 0;
            for (const float depth : depths) touched += depth != 1.0f;
            EXPECT_EQ(touched, 0);
        }
    }
    SetSeparateBuffers(false);
}

// A point light whose range does not reach past the faces' near distance prepares no face.
TEST_F(RendererShadowMaps, APointLightOfNoRangePreparesNoFace) {
    AddGround();
    AddFlatCaster(Vector3(0.0f, 0.0f, -30.0f), 1.0f);
    Object* light = AddShadowLight(ObjectLightAttributes::kTypePoint, Vector3(0.0f, 1.0f, -30.0f), Vector3(), 0.01f);
    EXPECT_FALSE(pShadows->Draw(pCamera));
    EXPECT_EQ(pShadows->GetPreparedSourceCount(), 0u);
    Light(light).SetRange(0.02f);
    EXPECT_TRUE(pShadows->Draw(pCamera));
    EXPECT_EQ(pShadows->GetPreparedSourceCount(), 6u);
}

// Two directional lights of three cascades share buffers 0 to 2; with separate buffers the
// second takes 3 to 5.
TEST_F(RendererShadowMaps, SeparateBuffersNumberEachSourcesMapsOnward) {
    AddGround();
    AddCascadeCasters();
    AddDownwardLight();
    AddDownwardLight();
    struct Case {
        bool bSeparate;
        u32 aSecond[3];
        u32 nBuffers;
    };
    for (const Case& c : {Case{false, {0, 1, 2}, 3}, Case{true, {3, 4, 5}, 6}}) {
        SCOPED_TRACE(c.bSeparate);
        SetSeparateBuffers(c.bSeparate);
        ASSERT_TRUE(pShadows->Draw(pCamera));
        ASSERT_EQ(pShadows->GetPreparedSourceCount(), 2u);
        for (u32 map = 0; map < 3; ++map) {
            EXPECT_EQ(Source(0).aBufferIndices[map], map);
            EXPECT_EQ(Source(1).aBufferIndices[map], c.aSecond[map]);
        }
        EXPECT_EQ(pShadows->GetShadowBuffers().GetCount(), c.nBuffers);
    }
    SetSeparateBuffers(false);
}

// A buffer that cannot be made leaves no buffer and no shadows that frame; the next frame makes
// them again.
TEST_F(RendererShadowMaps, AFailedBufferLeavesNoneAndTheNextFrameRetries) {
    AddGround();
    AddCascadeCasters();
    AddDownwardLight();
    const u32 maximum = pDevice->oCaps.iMaxTextureSize;
    pDevice->oCaps.iMaxTextureSize = 512;
    EXPECT_FALSE(pShadows->Draw(pCamera));
    EXPECT_EQ(pShadows->GetShadowBuffers().GetCount(), 0u);
    pDevice->oCaps.iMaxTextureSize = maximum;
    EXPECT_TRUE(pShadows->Draw(pCamera));
    EXPECT_EQ(pShadows->GetShadowBuffers().GetCount(), 3u);
    EXPECT_TRUE(pShadows->Draw(pCamera));
    EXPECT_EQ(pShadows->GetShadowBuffers().GetCount(), 3u);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
