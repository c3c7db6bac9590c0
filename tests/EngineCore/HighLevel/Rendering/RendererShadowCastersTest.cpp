// The casters of a shadow source on Mesa's llvmpipe: which casters the light's flags, mask and
// scope let through, the order they are drawn in, whose shadow can reach the view, and what the
// caster pass writes into the map for masks and opacities.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/EngineCore/HighLevel/Rendering/RendererShadowFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

const float kHalfTurn = 3.1415927f;
const float kQuarterTurn = 1.5707963f;

class RendererShadowCasters : public RendererShadowFixture {
protected:
    // The first source's casters after a pass.
    std::vector<Object*> SourceCasters() const {
        std::vector<Object*> casters;
        if (pShadows->GetSources().IsEmpty()) return casters;
        for (Object* caster : pShadows->GetSources()[0].aCasters) casters.push_back(caster);
        return casters;
    }
    static std::vector<Object*> Sorted(std::vector<Object*> objects) {
        std::sort(objects.begin(), objects.end());
        return objects;
    }
};

// The light's mask, its scope around its parent and its two exclusion flags, over one family of
// casters: a parent, its child and grandchild, an unrelated shape and a terrain chunk.
TEST_F(RendererShadowCasters, TheLightsFlagsMaskAndScopeChooseTheCasters) {
    AddGround();
    Object* parent = AddShape(Vector3(-2.0f, 0.0f, -8.0f));
    Object* child = AddShape(Vector3(0.0f, 0.0f, -8.0f));
    Object* grandchild = AddShape(Vector3(2.0f, 0.0f, -8.0f));
    Object* other = AddShape(Vector3(0.0f, 2.0f, -8.0f));
    Object* terrain = AddShape(Vector3(0.0f, -2.0f, -8.0f));
    Adopt(parent, child);
    Adopt(child, grandchild);
    for (Object* caster : {parent, child, grandchild, other}) pShadows->AddShadowCaster(caster, 1, false);
    pShadows->AddShadowCaster(terrain, 1, true);
    Object* light = AddShadowLight(ObjectLightAttributes::kTypeDirectional, Vector3(0.0f, 10.0f, 0.0f),
                                   Vector3(kQuarterTurn, 0, 0));
    const u32 baseFlags = Light(light).GetFlags();

    struct Case {
        const char* sName;
        u32 iFlags;
        u16 iMask;
        bool bParented;
        std::vector<Object*> aExpected;
    };
    const std::vector<Case> cases = {
        {"any caster", 0, 1, false, {parent, child, grandchild, other, terrain}},
        {"light mask 0", 0, 0, false, {}},
        {"mask sharing no bit", 0, 2, false, {}},
        {"parent only", 0x08, 1, true, {parent}},
        {"below the parent", 0x10, 1, true, {child, grandchild}},
        {"parent and below", 0x18, 1, true, {parent, child, grandchild}},
        {"below without parent", 0x10, 1, false, {}},
        {"parent only without parent", 0x08, 1, false, {}},
        {"no terrain", 0x80, 1, false, {parent, child, grandchild, other}},
        {"terrain only", 0x40, 1, false, {terrain}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sName);
        Light(light).SetFlags(baseFlags | c.iFlags);
        Light(light).SetClipMask(c.iMask);
        if (c.bParented)
            Adopt(parent, light);
        else if (light->GetParent())
            light->SetParent(nullptr, true);
        pShadows->Draw(pCamera);
        EXPECT_EQ(Sorted(SourceCasters()), Sorted(c.aExpected));
        EXPECT_EQ(pShadows->GetPreparedSourceCount(), c.aExpected.empty() ? 0u : 1u);
    }
    light->SetParent(nullptr, true);
}

// A caster exactly at the minimum screen size stays; the next size up drops it.
TEST_F(RendererShadowCasters, KeepsACasterExactlyAtTheMinimumScreenSize) {
    AddGround();
    Object* caster = AddShape(Vector3(0.0f, 0.0f, -8.0f));
    pShadows->AddShadowCaster(caster, 1, false);
    AddShadowLight(ObjectLightAttributes::kTypeDirectional, Vector3(0.0f, 10.0f, 0.0f), Vector3(kQuarterTurn, 0, 0));
    const float size = Camera(pCamera).ComputeScreenSize(caster->GetBoundingBox());
    ASSERT_GT(size, 0.0f);
    pShadows->SetMinCasterScreenSize(size);
    pShadows->Draw(pCamera);
    EXPECT_EQ(SourceCasters(), std::vector<Object*>{caster});
    pShadows->SetMinCasterScreenSize(std::nextafter(size, 1.0f));
    pShadows->Draw(pCamera);
    EXPECT_TRUE(SourceCasters().empty());
    EXPECT_EQ(pShadows->GetPreparedSourceCount(), 0u);
}

// Dynamic occluders come first; casters sharing a mesh are drawn one after the other.
TEST_F(RendererShadowCasters, SortsOccludersFirstAndSharedMeshesTogether) {
    AddGround();
    GFXMesh* first = CubeMesh({Vector3(0.0f, 0.0f, 0.0f)});
    GFXMesh* second = CubeMesh({Vector3(0.0f, 0.0f, 0.0f)});
    std::vector<Object*> firstMesh, secondMesh, occluders;
    for (int i = 0; i < 6; ++i) {
        Object* caster = AddShape(Vector3(float(i) - 3.0f, 0.0f, -8.0f), i % 2 ? first : second);
        pShadows->AddShadowCaster(caster, 1, false);
        if (i == 2 || i == 3) {
            Instance(caster).SetMeshOptions(GFXMeshInstance::kMeshOptionDynamicOccluder);
            occluders.push_back(caster);
        } else {
            (i % 2 ? firstMesh : secondMesh).push_back(caster);
        }
    }
    AddShadowLight(ObjectLightAttributes::kTypeDirectional, Vector3(0.0f, 10.0f, 0.0f), Vector3(kQuarterTurn, 0, 0));
    pShadows->Draw(pCamera);
    const std::vector<Object*> list = SourceCasters();
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(Sorted({list[0], list[1]}), Sorted(occluders));
    const std::vector<Object*> rest(list.begin() + 2, list.end());
    const bool firstLeads = Instance(rest[0]).GetMesh() == first;
    EXPECT_EQ(Sorted({rest[0], rest[1]}), Sorted(firstLeads ? firstMesh : secondMesh));
    EXPECT_EQ(Sorted({rest[2], rest[3]}), Sorted(firstLeads ? secondMesh : firstMesh));
    // The larger mesh address leads.
    EXPECT_EQ(firstLeads, first > second);
}

// Out of view, a caster counts when its shadow swept along a directional light reaches the view,
// or when the camera stands inside it.
TEST_F(RendererShadowCasters, ADirectionalShadowCountsWhenItsSweepReachesTheView) {
    Object* ground = AddGround();
    Object* above = AddShape(Vector3(0.0f, 200.0f, -10.0f));
    Object* around = AddShape(Vector3(0.0f, 0.0f, 0.0f));
    Object* behind = AddShape(Vector3(0.0f, 0.0f, 3.0f));
    ASSERT_FALSE(pRenderer->IsInFrustum(above));
    struct Case {
        const char* sName;
        Vector3 vAngles;
        Vector3 vDirection;
        std::vector<Object*> aExpected;
    };
    const std::vector<Case> cases = {
        {"down", Vector3(kQuarterTurn, 0, 0), Vector3(0, -1, 0), {above, around}},
        {"up", Vector3(-kQuarterTurn, 0, 0), Vector3(0, 1, 0), {around}},
        {"backwards", Vector3(0, kHalfTurn, 0), Vector3(0, 0, 1), {around}},
        // Swept forwards the shape above passes over the far plane, but no single plane has all of
        // its sweep outside.
        {"forwards", Vector3(0, 0, 0), Vector3(0, 0, -1), {above, around, behind}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sName);
        pShadows->Reset();
        pShadows->AddShadowReceiver(ground);
        for (Object* caster : {above, around, behind}) pShadows->AddShadowCaster(caster, 1, false);
        Object* light = AddShadowLight(ObjectLightAttributes::kTypeDirectional, Vector3(0.0f, 10.0f, 0.0f), c.vAngles);
        const Vector3 direction = LightDirection(light);
        ASSERT_NEAR((direction - c.vDirection).GetLength(), 0.0f, 1e-5f);
        pShadows->Draw(pCamera);
        EXPECT_EQ(Sorted(SourceCasters()), Sorted(c.aExpected));
        Remove(light);
    }
}

// A point light casts the edges of a caster's box away from itself: above the view, a light above
// the caster throws its shadow into the view and a light below it throws it away.
TEST_F(RendererShadowCasters, APointLightShadowCountsWhenItsCastEdgesReachTheView) {
    ASSERT_EQ(pDevice->GetDriver(), GFXDevice::kDriverGL);
    Object* ground = AddGround();
    Object* caster = AddShape(Vector3(0.0f, 20.0f, -8.0f));
    ASSERT_FALSE(pRenderer->IsInFrustum(caster));
    struct Case {
        float fLightHeight;
        u32 iFaces;
    };
    for (const Case& c : {Case{30.0f, 6u}, Case{10.0f, 0u}}) {
        SCOPED_TRACE(c.fLightHeight);
        pShadows->Reset();
        pShadows->AddShadowReceiver(ground);
        pShadows->AddShadowCaster(caster, 1, false);
        Object* light =
            AddShadowLight(ObjectLightAttributes::kTypePoint, Vector3(0.0f, c.fLightHeight, -8.0f), Vector3(), 50.0f);
        pShadows->Draw(pCamera);
        // Every face takes the same casters: all six are prepared, or none.
        EXPECT_EQ(pShadows->GetPreparedSourceCount(), c.iFaces);
        Remove(light);
    }
}

// What the caster pass writes: opacity, its override, and alpha masks that cut or cast solid.
TEST_F(RendererShadowCasters, MasksAndOpacitiesDecideWhatTheMapHolds) {
    AddGround();
    GFXMaterial* material = CasterMaterial();
    Object* caster = AddFlatCaster(Vector3(0.0f, 0.0f, -5.0f), 2.0f, material);
    AddShadowLight(ObjectLightAttributes::kTypeDirectional, Vector3(0.0f, 10.0f, 0.0f), Vector3(kQuarterTurn, 0, 0));
    // Fully transparent texels, stored with and without their alpha channel.
    GFXTexture* withAlpha = NewResource<GFXTexture>(Resource::kTypeTexture);
    GFXTexture* withoutAlpha = NewResource<GFXTexture>(Resource::kTypeTexture);
    const u8 texels[4 * 4 * 4] = {};
    ASSERT_TRUE(
        withAlpha->CreateFromMemory(GFXTexture::kFormatR8G8B8A8, GFXTexture::kUsageStatic, 0, 4, 4, 1, texels, 1, 0));
    ASSERT_TRUE(
        withoutAlpha->CreateFromMemory(GFXTexture::kFormatR8G8B8, GFXTexture::kUsageStatic, 0, 4, 4, 1, texels, 1, 0));

    struct Case {
        const char* sName;
        u8 iOpacity;
        float fOverride;
        float fOverrideWeight;
        GFXTexture* pMask;
        bool bCasts;
    };
    const Case cases[] = {
        {"opaque", 255, 0.0f, 0.0f, nullptr, true},
        {"transparent", 0, 0.0f, 0.0f, nullptr, false},
        {"transparent made opaque", 0, 1.0f, 1.0f, nullptr, true},
        {"transparent half made opaque", 0, 1.0f, 0.5f, nullptr, true},
        {"opaque made transparent", 255, 0.0f, 1.0f, nullptr, false},
        {"override without weight", 255, 0.0f, 0.0f, nullptr, true},
        {"mask without alpha", 255, 0.0f, 0.0f, withoutAlpha, true},
        {"mask of transparent texels", 255, 0.0f, 0.0f, withAlpha, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sName);
        material->SetOpacity(c.iOpacity);
        material->SetUseAlphaTest(c.pMask != nullptr);
        material->SetAlphaReference(128);
        material->SetEffectMap0Texture(c.pMask);
        Instance(caster).SetOverriddenOpacity(0, c.fOverride, c.fOverrideWeight);
        ASSERT_TRUE(pShadows->Draw(pCamera));
        ASSERT_GE(pShadows->GetSources()[0].iMapCount, 1);
        float stored = 0.0f, expected = 0.0f;
        ReadDepthAt(0, 0, Vector3(0.3f, 0.0f, -5.2f), stored, expected);
        if (c.bCasts)
            EXPECT_NEAR(stored, expected, 1e-3f);
        else
            EXPECT_EQ(stored, 1.0f);
        const bool alphaTested = c.pMask == withAlpha;
        EXPECT_EQ((pShadows->GetCasterMaterial()->GetExtraFlags() & GFXMaterial::kExtraAlphaTest) != 0, alphaTested);
        EXPECT_EQ(pShadows->GetCasterMaterial()->GetEffectMap0Texture(0.0f), nullptr);
    }
}

// Without the caster material no caster is drawn that frame: the map keeps what it held, and the
// pass still reports its maps drawn (the cascades report no failure).
TEST_F(RendererShadowCasters, WithoutTheCasterMaterialNothingIsDrawn) {
    AddGround();
    GFXMaterial* material = CasterMaterial();
    AddFlatCaster(Vector3(0.0f, 0.0f, -5.0f), 2.0f, material);
    AddShadowLight(ObjectLightAttributes::kTypeDirectional, Vector3(0.0f, 10.0f, 0.0f), Vector3(kQuarterTurn, 0, 0));
    const Vector3 point(0.0f, 0.0f, -5.0f);
    float stored = 0.0f, expected = 0.0f;
    material->SetOpacity(0);
    ASSERT_TRUE(pShadows->Draw(pCamera));
    ReadDepthAt(0, 0, point, stored, expected);
    ASSERT_EQ(stored, 1.0f);

    material->SetOpacity(255);
    pShadows->DestroyShadowCasterMaterial();
    EXPECT_TRUE(pShadows->Draw(pCamera));
    ReadDepthAt(0, 0, point, stored, expected);
    EXPECT_EQ(stored, 1.0f);

    ASSERT_TRUE(pShadows->CreateShadowCasterMaterial());
    EXPECT_TRUE(pShadows->Draw(pCamera));
    ReadDepthAt(0, 0, point, stored, expected);
    EXPECT_NEAR(stored, expected, 1e-3f);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
