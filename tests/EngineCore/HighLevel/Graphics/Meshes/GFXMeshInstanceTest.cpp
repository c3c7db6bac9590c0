// Mesh instance: defaults, the mesh and its skinning data, materials with their shadow counts,
// colour and lightmap buffers with their flags, the lightmap texture, refused subset indices, and
// every reference given back when the instance is destroyed.
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkinningData.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTextureClip.h"
#include "tests/EngineCore/HighLevel/Graphics/Meshes/MeshInstanceTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

typedef GFXMeshInstance I;
typedef GFXMaterial M;

// Expected counts rest on each object starting with one reference held by the test, so 2 means
// that the instance holds exactly one more and 1 means that it has let go.
class GFXMeshInstanceTest : public MeshInstanceFixture {};

TEST_F(GFXMeshInstanceTest, ANewInstanceHasEveryDefault) {
    const I& i = *pInstance;
    EXPECT_EQ(i.GetFlags(), 0);
    EXPECT_EQ(i.GetMeshOptions(), 0u);
    EXPECT_EQ(i.GetOpacity(), 255);
    EXPECT_EQ(i.GetLightMask(), 1);
    EXPECT_EQ(i.GetProjectorMask(), 1);
    EXPECT_EQ(i.GetShadowCasterCount(), 0);
    EXPECT_EQ(i.GetShadowReceiverCount(), 0);
    EXPECT_EQ(i.GetMesh(), nullptr);
    EXPECT_EQ(i.GetSkinningData(), nullptr);
    EXPECT_EQ(i.GetLightMapTexture(), nullptr);
    // The counts are unsigned, so a sum of zero checks the four list lengths at once.
    EXPECT_EQ(i.GetMaterialCount() + i.GetOverriddenParamsCount() + i.GetColorVBCount() + i.GetLightMapVBCount(), 0u);

    // A default override record is all zero but for the two texture coordinate scales.
    I::OverriddenParams defaults = I::OverriddenParams();
    const Vector2 one(1.0f, 1.0f);
    EXPECT_EQ(defaults.vBaseMapUVScale.x, one.x);
    EXPECT_EQ(defaults.vEffectMapUVScale.y, one.y);
    // With both scales overwritten by a zero vector, the whole record can be compared with zero
    // byte by byte. That covers every member, and padding too, without naming them, so a member
    // added later with a nonzero default fails here.
    defaults.vBaseMapUVScale = defaults.vEffectMapUVScale = Vector2();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&defaults);
    for (size_t b = 0; b < sizeof(defaults); ++b) ASSERT_EQ(bytes[b], 0) << "byte " << b;
}

TEST_F(GFXMeshInstanceTest, SkinningDataFollowsTheMesh) {
    AddJoint("Root", "", Vector3());
    pSkeleton->ComputeAbsoluteValues();
    // The skeleton is on the mesh before the instance receives it, because SetMesh is the call
    // after which the test expects skinning data. The single joint added above is the 1 that
    // GetJointCount reports.
    pMesh->SetSkeleton(pSkeleton);
    HeldMesh plain;

    pInstance->SetMesh(pMesh);
    EXPECT_EQ(pMesh->GetRefCount(), 2u);
    GFXSkinningData* data = pInstance->GetSkinningData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetSkeleton(), pSkeleton);
    EXPECT_EQ(data->GetJointCount(), 1u);
    // Comparing the whole flag value, not just the bit, also shows that setting a mesh raises no
    // other flag.
    EXPECT_EQ(pInstance->GetFlags(), I::kFlagSkinned);

    // The same mesh again changes nothing; another skinned one keeps the pose object.
    pInstance->SetMesh(pMesh);
    EXPECT_EQ(pMesh->GetRefCount(), 2u);
    EXPECT_EQ(pInstance->GetSkinningData(), data);

    // This material is set before the swap only so that the count checked afterwards can show it
    // survived.
    pInstance->SetMaterial(0, NewMaterial());
    // The plain mesh has no skeleton, so this swap has to release the old mesh, drop the skinning
    // data and clear the flag together.
    pInstance->SetMesh(plain.p);
    EXPECT_EQ(pMesh->GetRefCount(), 1u);
    EXPECT_EQ(pInstance->GetSkinningData(), nullptr);
    EXPECT_EQ(pInstance->GetFlags() & I::kFlagSkinned, 0);
    EXPECT_EQ(pInstance->GetMaterialCount(), 1u) << "materials stay with a new mesh";

    pInstance->SetMesh(nullptr);
    EXPECT_EQ(plain->GetRefCount(), 1u);
    EXPECT_EQ(pInstance->GetMesh(), nullptr);
}

TEST_F(GFXMeshInstanceTest, ShadowCountsFollowTheMaterials) {
    GFXMaterial* caster = NewMaterial(M::kFlagDynShadowCaster);
    GFXMaterial* receiver = NewMaterial(M::kFlagDynShadowReceiver);
    GFXMaterial* both = NewMaterial(M::kFlagDynShadowCaster | M::kFlagDynShadowReceiver);
    GFXMaterial* neither = NewMaterial();
    // One SetMaterial call and the totals expected right after it. iCount is the length of the
    // list, empty entries included, not the number of materials set.
    struct Step {
        u32 iSubset;
        GFXMaterial* pMaterial;
        u16 iCasters;
        u16 iReceivers;
        u32 iCount;
    };
    // The steps build on each other. Setting subset 2 first gives length 3 with entries 0 and 1
    // empty. Replacing "both" by "neither" takes one from each total, 2 and 2 becoming 1 and 1.
    // Setting subset 0 to null removes a caster but keeps length 3, and subset 4 stretches the
    // list to 5 with entry 3 empty.
    const Step steps[] = {
        {2, both, 1, 1, 3},      {2, both, 1, 1, 3},  // the same material twice counts once
        {0, caster, 2, 1, 3},    {1, receiver, 2, 2, 3}, {2, neither, 1, 1, 3},
        {0, nullptr, 0, 1, 3},   {4, caster, 1, 1, 5},
    };
    for (const Step& s : steps) {
        pInstance->SetMaterial(s.iSubset, s.pMaterial);
        EXPECT_EQ(pInstance->GetMaterialAt(s.iSubset), s.pMaterial);
        EXPECT_EQ(pInstance->GetShadowCasterCount(), s.iCasters) << s.iSubset;
        EXPECT_EQ(pInstance->GetShadowReceiverCount(), s.iReceivers) << s.iSubset;
        EXPECT_EQ(pInstance->GetMaterialCount(), s.iCount);
    }
    // "both" was replaced in the fifth step, so only the test's reference is left. "caster" was
    // released from subset 0 and taken again at subset 4, which makes 2.
    EXPECT_EQ(both->GetRefCount(), 1u);
    EXPECT_EQ(caster->GetRefCount(), 2u);

    // A material changed in place is counted again only by a rebuild.
    receiver->SetDynLightingShadowCaster(true);
    // The stored total does not look at the material again, so it still counts only the caster at
    // subset 4.
    EXPECT_EQ(pInstance->GetShadowCasterCount(), 1);
    pInstance->RebuildDynShadowProperties();
    // The rebuild finds casters at subsets 1 and 4. The receiver at subset 1 kept its first flag,
    // so that total stays 1.
    EXPECT_EQ(pInstance->GetShadowCasterCount(), 2);
    EXPECT_EQ(pInstance->GetShadowReceiverCount(), 1);

    // Clearing has to bring down the list, both shadow totals and the references held through the
    // entries.
    pInstance->ClearMaterials();
    EXPECT_EQ(pInstance->GetMaterialCount(), 0u);
    EXPECT_EQ(pInstance->GetShadowCasterCount() + pInstance->GetShadowReceiverCount(), 0);
    EXPECT_EQ(caster->GetRefCount(), 1u);
    EXPECT_EQ(receiver->GetRefCount(), 1u);
}

// The two per-vertex lists share their rules: each takes only its own format and keeps its flag
// equal to whether an entry is still set.
struct PerVertexList {
    const char* szName;
    GFXVertexBuffer* (*pMake)();
    // Makes a buffer in the other list's format, which this list must refuse.
    GFXVertexBuffer* (*pMakeOther)();
    // Member pointers let one test body drive either list, called as (i.*l.pSet)(subset, buffer).
    void (I::*pSet)(u32, GFXVertexBuffer*);
    void (I::*pClear)();
    GFXVertexBuffer* (I::*pGet)(u32) const;
    u32 (I::*pCount)() const;
    u8 iFlag;
};

TEST_F(GFXMeshInstanceTest, ColorAndLightMapBuffersKeepTheirFlags) {
    // Lambdas without captures convert to the plain function pointers of the struct.
    const PerVertexList lists[] = {
        {"colours", [] { return MakeColorVB({0x11223344u, 0x55667788u}); }, [] { return MakeLightMapVB({0, 0}); },
         &I::SetColorVB, &I::ClearColorVBs, &I::GetColorVB, &I::GetColorVBCount, I::kFlagHasColorVBs},
        {"lightmaps", [] { return MakeLightMapVB({0, 0, 1, 1}); }, [] { return MakeColorVB({0}); }, &I::SetLightMapVB,
         &I::ClearLightMapVBs, &I::GetLightMapVB, &I::GetLightMapVBCount, I::kFlagHasLightMapVBs},
    };
    // Both rounds use the same instance, so the first has to leave its list empty and its flag
    // clear, as its last checks confirm.
    for (const PerVertexList& l : lists) {
        SCOPED_TRACE(l.szName);
        I& i = *pInstance;
        GFXVertexBuffer* a = Held(l.pMake());
        GFXVertexBuffer* b = Held(l.pMake());
        GFXVertexBuffer* other = Held(l.pMakeOther());
        // Ordinary mesh vertices fit neither list, so this buffer is refused in both rounds.
        GFXVertexBuffer* geometry = Held(MakeVB({Vertex(0, 0, 0)}));

        (i.*l.pSet)(1, other);
        (i.*l.pSet)(1, geometry);
        // A refused buffer must not even grow the list, although index 1 lies beyond its end.
        EXPECT_EQ((i.*l.pCount)(), 0u) << "another format changes nothing";
        EXPECT_EQ(i.GetFlags() & l.iFlag, 0);

        (i.*l.pSet)(1, a);
        (i.*l.pSet)(1, a);
        // Setting index 1 on an empty list gives length 2 with a null entry 0. The second call
        // with the same buffer adds no reference, so the count below is 2 and not 3.
        EXPECT_EQ((i.*l.pCount)(), 2u);
        EXPECT_EQ((i.*l.pGet)(0), nullptr);
        EXPECT_EQ((i.*l.pGet)(1), a);
        EXPECT_EQ(a->GetRefCount(), 2u);
        EXPECT_EQ(i.GetFlags() & l.iFlag, l.iFlag);

        (i.*l.pSet)(3, b);
        (i.*l.pSet)(1, nullptr);
        // Clearing entry 1 gives back its reference, while b at index 3 keeps the flag up and the
        // length at 4.
        EXPECT_EQ(a->GetRefCount(), 1u);
        EXPECT_EQ(i.GetFlags() & l.iFlag, l.iFlag) << "another entry is still set";
        EXPECT_EQ((i.*l.pCount)(), 4u);
        (i.*l.pSet)(3, nullptr);
        EXPECT_EQ(i.GetFlags() & l.iFlag, 0);
        EXPECT_EQ((i.*l.pCount)(), 0u) << "the last buffer gone empties the list";

        (i.*l.pSet)(0, b);
        (i.*l.pClear)();
        // Clearing the list with an entry still set must release that buffer as well as reset the
        // length and flag.
        EXPECT_EQ(b->GetRefCount(), 1u);
        EXPECT_EQ((i.*l.pCount)(), 0u);
        EXPECT_EQ(i.GetFlags() & l.iFlag, 0);
    }
}

TEST_F(GFXMeshInstanceTest, ClearingColorsOrAlphasRewritesTheBuffer) {
    const Colors colors = {0x11223344u, 0xAABBCCDDu};
    GFXVertexBuffer* buffer = ColorVB(colors);
    // Called before the instance has any colour list, this must simply do nothing.
    pInstance->ClearColorVBColor(0);
    pInstance->SetColorVB(0, buffer);
    // The list has one entry by now, so subset 1 is past its end and the buffer must stay
    // untouched.
    pInstance->ClearColorVBColor(1);
    EXPECT_EQ(ReadColors(buffer), colors) << "nothing for a subset without colours";

    pInstance->ClearColorVBAlpha(0);
    // Alpha is the low byte, and clearing it means setting it to FF: 0x11223344 becomes
    // 0x112233FF. The values are read back through the test's own pointer, so the change is made
    // in the buffer that was handed in, not in a copy.
    EXPECT_EQ(ReadColors(buffer), (Colors{0x112233FFu, 0xAABBCCFFu}));
    pInstance->ClearColorVBColor(0);
    // Clearing the colour zeroes the upper three bytes and leaves FF in the low one, so both
    // vertices end up as 0x000000FF.
    EXPECT_EQ(ReadColors(buffer), (Colors{0x000000FFu, 0x000000FFu}));
}

TEST_F(GFXMeshInstanceTest, TheLightMapTextureMarksEveryChange) {
    pInstance->SetLightMapTexture(nullptr);
    EXPECT_EQ(pInstance->GetFlags(), 0) << "no texture to none is no change";

    GFXTexture* texture = NewTexture();
    pInstance->SetLightMapTexture(texture);
    EXPECT_EQ(pInstance->GetFlags(), I::kFlagLightMapTextureChanged);
    EXPECT_EQ(texture->GetRefCount(), 2u);
    pInstance->SetLightMapTexture(texture);
    // Setting the texture already held takes no second reference.
    EXPECT_EQ(texture->GetRefCount(), 2u);

    pInstance->SetLightMapTexture(nullptr);
    EXPECT_EQ(texture->GetRefCount(), 1u);
    EXPECT_EQ(pInstance->GetLightMapTexture(), nullptr);
    // The flag records that a change happened, not that a texture is present, so removing the
    // texture leaves it raised.
    EXPECT_EQ(pInstance->GetFlags(), I::kFlagLightMapTextureChanged) << "the flag stays";
}

TEST_F(GFXMeshInstanceTest, HugeSubsetIndicesAreRefused) {
    GFXMaterial* material = NewMaterial(M::kFlagDynShadowCaster);
    GFXVertexBuffer* colors = ColorVB({0});
    GFXVertexBuffer* uvs = LightMapVB({0, 0});
    GFXTexture* texture = NewTexture();
    // The limit itself is the first index refused. The others catch size arithmetic: 0xFFFFFFFF +
    // 1 wraps to 0 in 32 bits, and 0x7FFFFFFF + 1 no longer fits a signed value.
    for (u32 subset : {I::kMaxSubsetEntries, 0x7FFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(subset);
        pInstance->SetMaterial(subset, material);
        pInstance->SetColorVB(subset, colors);
        pInstance->SetLightMapVB(subset, uvs);
        pInstance->SetOverriddenDiffuse(subset, GFXColor(0xFFFFFFFFu));
        pInstance->SetOverriddenBaseMap(subset, texture);
        EXPECT_FALSE(pInstance->SetupMissingMaterialsOverriddes(subset));
        EXPECT_FALSE(pInstance->BuildRuntimeUnindexedColorVB(subset));
        EXPECT_EQ(pInstance->GetOverriddenBaseMapTexture(subset, 0.0f), nullptr);
    }
    EXPECT_EQ(pInstance->GetMaterialCount() + pInstance->GetColorVBCount() + pInstance->GetLightMapVBCount() +
                  pInstance->GetOverriddenParamsCount(),
              0u);
    EXPECT_EQ(pInstance->GetFlags(), 0);
    EXPECT_EQ(pInstance->GetShadowCasterCount(), 0);
    // Four objects with one reference each give 4, so no refused call kept a reference.
    EXPECT_EQ(material->GetRefCount() + colors->GetRefCount() + uvs->GetRefCount() + texture->GetRefCount(), 4u);

    // The last index allowed still grows the list.
    pInstance->SetMaterial(I::kMaxSubsetEntries - 1, material);
    // The length is the highest index plus one, so the last valid index gives exactly the limit.
    EXPECT_EQ(pInstance->GetMaterialCount(), I::kMaxSubsetEntries);
}

TEST_F(GFXMeshInstanceTest, DestructionReleasesEveryReference) {
    // One triangle gives subset 0 the geometry for the runtime buffers below. The three colours
    // and three UV pairs match its three vertices.
    HeldMesh::AddTo(*pMesh, {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)}, {0, 1, 2});
    GFXMaterial* material = NewMaterial();
    GFXTexture* texture = NewTexture();
    GFXTexture* lightMap = NewTexture();
    GFXTextureClip* clip = nullptr;
    ASSERT_TRUE(GFXTextureClip::Create(&clip));
    aHeld.push_back(clip);
    GFXVertexBuffer* colors = ColorVB({1, 2, 3});
    GFXVertexBuffer* uvs = LightMapVB({0, 0, 1, 0, 0, 1});
    const std::vector<RefCounter*> watched = {pMesh, material, texture, lightMap, clip, colors, uvs};
    std::vector<u32> before;
    // The starting counts are recorded rather than assumed, so the final check compares each
    // object with its own baseline.
    for (RefCounter* r : watched) before.push_back(r->GetRefCount());

    pInstance->SetMesh(pMesh);
    pInstance->SetMaterial(0, material);
    // The material sits in two subsets and the texture in two override slots, so destruction has
    // to release once per entry, not once per object.
    pInstance->SetMaterial(3, material);
    pInstance->SetOverriddenBaseMap(0, texture);
    pInstance->SetOverriddenNormalMap(2, clip);
    pInstance->SetOverriddenSpecularMap(2, texture);
    pInstance->SetColorVB(0, colors);
    pInstance->SetLightMapVB(0, uvs);
    pInstance->SetLightMapTexture(lightMap);
    // With colours and lightmap UVs set, the instance must supply a vertex buffer of its own
    // instead of the mesh's.
    ASSERT_NE(pInstance->GetRuntimeInterleavedVB(0), pMesh->GetSubsetAt(0)->GetVB());
    ASSERT_TRUE(pInstance->BuildRuntimeUnindexedColorVB(0));
    ASSERT_TRUE(pInstance->CreateRuntimeDynamicIB(0));
    // Every count must have risen first; otherwise the comparison after Destroy would pass for an
    // object that was not held at all.
    for (size_t w = 0; w < watched.size(); ++w) EXPECT_GT(watched[w]->GetRefCount(), before[w]) << w;

    GFXMeshInstance::Destroy(pInstance);
    // The instance is gone after Destroy, so the fixture's pointer must not keep its address.
    pInstance = nullptr;
    for (size_t w = 0; w < watched.size(); ++w) EXPECT_EQ(watched[w]->GetRefCount(), before[w]) << w;
}

}  // namespace
