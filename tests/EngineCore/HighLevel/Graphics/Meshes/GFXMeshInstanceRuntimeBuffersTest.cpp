// Mesh instance runtime buffers: the interleaved formats by geometry, device and lightmap, colours
// expanded per index, dynamic index buffers through the culling tree, Optimize's material rules,
// and colour buffers that do not cover the indices.
#include <gtest/gtest.h>

#include <algorithm>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXCullingTree.h"
#include "EngineCore/LowLevel/Core/Math/Frustum.h"
#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "tests/EngineCore/HighLevel/Graphics/Meshes/MeshInstanceTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

typedef GFXMeshInstance I;
typedef GFXVertexBuffer VB;
typedef GFXMaterial M;

// Vertex v of the geometry: position (v, v + 0.5, 1), normal (0, 0, 1), first coordinates (v, 0),
// second (0, v), weights (200, 55, 0, 0) on joints (v, 1, 0, 0).
GFXVertexBuffer* MakeGeometry(VB::VertexFormat format, u32 count) {
    // The caller gets the buffer with the reference from its creation and gives it up once a
    // subset holds the buffer.
    VB* buffer = nullptr;
    EXPECT_TRUE(VB::Create(format, VB::kUsageStatic, 0, count, &buffer));
    if (count == 0 || !buffer->Lock(VB::kLockWrite, 0, 0, VB::kLockOptionNone)) return buffer;
    for (u32 v = 0; v < count; ++v) {
        const float f = static_cast<float>(v);
        const float position[3] = {f, f + 0.5f, 1.0f}, normal[3] = {0, 0, 1}, t0[2] = {f, 0}, t1[2] = {0, f};
        // The two weights add up to 255, the full range of a byte. Having two that are not zero is
        // what makes the maximum weight count 2 later on.
        const u8 weights[4] = {200, 55, 0, 0}, joints[4] = {u8(v), 1, 0, 0};
        std::memcpy(buffer->GetLockedComponent<u8>(VB::kPosition, v), position, 12);
        // The normal, the second coordinates and the skinning data are written only where the
        // format has them. The position and the first coordinates are taken to be present in every
        // format passed in.
        if (buffer->HasComponent(VB::kNormal)) std::memcpy(buffer->GetLockedComponent<u8>(VB::kNormal, v), normal, 12);
        std::memcpy(buffer->GetLockedComponent<u8>(VB::kTexCoord0, v), t0, 8);
        if (buffer->HasComponent(VB::kTexCoord1)) std::memcpy(buffer->GetLockedComponent<u8>(VB::kTexCoord1, v), t1, 8);
        if (buffer->HasComponent(VB::kSkinningWeights)) {
            std::memcpy(buffer->GetLockedComponent<u8>(VB::kSkinningWeights, v), weights, 4);
            std::memcpy(buffer->GetLockedComponent<u8>(VB::kSkinningJoints, v), joints, 4);
        }
    }
    buffer->Unlock();
    // This reads the weights, so it has to come after they have been written and the buffer
    // unlocked.
    buffer->CalculateSkinningMaxWeights();
    return buffer;
}

class GFXMeshInstanceRuntimeBuffersTest : public MeshInstanceFixture {
protected:
    // Each test starts with multitexturing on and the alternative layouts off. Both influence the
    // format chosen for an interleaved buffer, so the format numbers expected below hold for these
    // settings unless a case changes them.
    void SetUp() override {
        MeshInstanceFixture::SetUp();
        Device().oCaps.bMultitexturing = 1;
        Device().oCaps.bAlternativeVertexFormats = 0;
    }
    // A new subset of the fixture's mesh holding the geometry.
    GFXMeshSubset* AddSubset(GFXVertexBuffer* geometry, GFXMesh* mesh = nullptr) {
        GFXMeshSubset* subset = (mesh ? mesh : pMesh)->CreateSubset();
        subset->SetVB(geometry);
        // The subset has its own reference after SetVB, so the one from the creation is given up
        // and the buffer lives as long as the subset uses it.
        geometry->Release();
        return subset;
    }
    // A new unindexed subset of count vertices in one plane, within the unit cube.
    GFXMeshSubset* AddFlatSubset(u32 count, GFXMesh* mesh = nullptr) {
        VB* buffer = nullptr;
        EXPECT_TRUE(VB::Create(VB::kFormatPositionNormalTex, VB::kUsageStatic, 0, count, &buffer));
        if (buffer->Lock(VB::kLockWrite, 0, 0, VB::kLockOptionNone)) {
            for (u32 v = 0; v < count; ++v) {
                float* p = buffer->GetLockedComponent<float>(VB::kPosition, v);
                // The remainders keep any number of vertices within bounds: x is 0, 0.25 or 0.5
                // and y runs from 0 to 0.5 in seven steps. Vertex 8, for example, lies at x = 0.5
                // and y = 0.5 / 6.
                p[0] = 0.5f * float(v % 3) / 2.0f;
                p[1] = 0.5f * float(v % 7) / 6.0f;
                p[2] = 0.25f;
            }
        }
        buffer->Unlock();
        return AddSubset(buffer, mesh);
    }
    bool Warned(const std::string& text) const {
        for (const std::string& line : Warnings()) {
            if (line == text) return true;
        }
        return false;
    }
};

TEST_F(GFXMeshInstanceRuntimeBuffersTest, InterleavedFormatsFollowTheGeometryAndTheDevice) {
    // The first four fields are the input. iFormat is the expected vertex format as a number, and
    // iLightMapSet is the coordinate set that receives the lightmap, 0 meaning none.
    struct Case {
        VB::VertexFormat eGeometry;
        bool bLit;
        bool bMultitexturing;
        bool bReversedLayout;
        u8 iFormat;
        u8 iLightMapSet;
    };
    // The lightmap goes into the first set that the geometry leaves free: set 1 after one set of
    // coordinates, set 2 after two. The format grows with it, so single-set geometry goes from 15
    // to 8 when lit, and two-set geometry from 8 to 11.
    const Case cases[] = {
        {VB::kFormatPositionNormalTex, false, true, false, 15, 0},
        {VB::kFormatPositionNormalTex, false, true, true, 18, 0},
        {VB::kFormatPositionNormalTex, true, true, false, 8, 1},
        {VB::kFormatPositionNormalTexSkin, false, true, false, 12, 0},
        {VB::kFormatPositionNormalTexSkin, true, true, false, 13, 1},
        {VB::kFormatPositionNormalTex2, false, true, false, 8, 0},
        {VB::kFormatPositionNormalTex2, true, true, false, 11, 2},
        {VB::kFormatPositionNormalTex2Skin, false, true, false, 13, 0},
        {VB::kFormatPositionNormalTex2Skin, true, true, false, 14, 2},
        // Without multitexturing the second set and the lightmap are dropped.
        {VB::kFormatPositionNormalTex2Skin, true, false, false, 12, 0},
        {VB::kFormatPositionNormalTex2, true, false, false, 15, 0},
    };
    const Colors colors = {0x10203040u, 0x50607080u, 0x90A0B0C0u};
    // None of these pairs occurs in the geometry's own coordinates, so a set filled from the wrong
    // source fails the comparison.
    const std::vector<float> uvs = {0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.eGeometry) + (c.bLit ? " lit" : "") + (c.bMultitexturing ? "" : " single") +
                     (c.bReversedLayout ? " reversed" : ""));
        Device().oCaps.bMultitexturing = c.bMultitexturing;
        Device().oCaps.bAlternativeVertexFormats = c.bReversedLayout;
        HeldMesh mesh;
        GFXMeshSubset* subset = mesh->CreateSubset();
        VB* geometry = MakeGeometry(c.eGeometry, 3);
        subset->SetVB(geometry);
        geometry->Release();
        I instance;
        instance.SetMesh(mesh.p);
        instance.SetColorVB(0, ColorVB(colors));
        // Coordinates and texture are both set, because the coordinates alone do not make the
        // instance count as lit.
        if (c.bLit) {
            instance.SetLightMapVB(0, LightMapVB(uvs));
            instance.SetLightMapTexture(NewTexture());
        }

        VB* built = instance.GetRuntimeInterleavedVB(0);
        // The geometry has no colours, so adding the instance's needs a new buffer. The next check
        // shows that the getter stored it in the instance's slot.
        ASSERT_NE(built, geometry);
        ASSERT_EQ(built, instance.GetRuntimeInterleavedVBAt(0));
        EXPECT_EQ(built->GetVertexFormat(), c.iFormat);
        EXPECT_EQ(built->GetVertexCount(), 3u);
        EXPECT_EQ(built->GetUsage(), VB::kUsageStatic);
        EXPECT_EQ(built->GetLightmapTexCoordSet(), c.iLightMapSet);
        EXPECT_EQ(ReadColors(built), colors);
        EXPECT_EQ(ReadPairs(built, VB::kTexCoord0), (std::vector<float>{0, 0, 1, 0, 2, 0}));
        ASSERT_TRUE(built->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone));
        // Vertex 2 has y = 2 + 0.5, and every normal has z = 1, which shows that the components
        // were copied to their places in the new layout.
        EXPECT_EQ(built->GetLockedComponent<float>(VB::kPosition, 2)[1], 2.5f);
        EXPECT_EQ(built->GetLockedComponent<float>(VB::kNormal, 1)[2], 1.0f);
        if (built->HasComponent(VB::kSkinningJoints)) {
            EXPECT_EQ(built->GetLockedComponent<u8>(VB::kSkinningJoints, 2)[0], 2);
            EXPECT_EQ(built->GetLockedComponent<u8>(VB::kSkinningWeights, 2)[1], 55);
            EXPECT_EQ(built->GetSkinningMaxWeights(), 2);
        }
        built->Unlock();
        const std::vector<float> second = ReadPairs(built, VB::kTexCoord1);
        // Set 1 holds either the lightmap or the geometry's second set. An empty result means the
        // format has no such set, as for unlit single-set geometry.
        if (c.iLightMapSet == 1) {
            EXPECT_EQ(second, uvs);
        } else if (!second.empty()) {
            EXPECT_EQ(second, (std::vector<float>{0, 0, 0, 1, 0, 2})) << "the geometry's second set";
        }
        if (c.iLightMapSet == 2) {
            EXPECT_EQ(ReadPairs(built, VB::kTexCoord2), uvs);
        }

        // Built once, then kept.
        EXPECT_EQ(instance.GetRuntimeInterleavedVB(0), built);
        // Only the instance holds the buffer. The getters return it without adding a reference, so
        // callers must not release it.
        EXPECT_EQ(built->GetRefCount(), 1u);
    }
}

TEST_F(GFXMeshInstanceRuntimeBuffersTest, OnlyInstanceDataCallsForAnInterleavedBuffer) {
    GFXMeshSubset* plain = AddSubset(MakeGeometry(VB::kFormatPositionNormalTex, 2));
    AddSubset(MakeGeometry(VB::kFormatPositionNormalTex, 2));
    EXPECT_EQ(pInstance->GetRuntimeInterleavedVB(0), nullptr) << "no mesh";
    pInstance->SetMesh(pMesh);

    // With neither colours nor lightmap to mix in, the geometry's own buffer is returned and the
    // instance's slot stays empty.
    EXPECT_EQ(pInstance->GetRuntimeInterleavedVB(0), plain->GetVB());
    EXPECT_EQ(pInstance->GetRuntimeInterleavedVBAt(0), nullptr);

    // Lightmap coordinates count once the lightmap texture has been set, even to none.
    pInstance->SetLightMapVB(1, LightMapVB({0, 0, 1, 1}));
    // The coordinates are set but no lightmap texture has been, so the geometry's buffer still
    // serves.
    EXPECT_EQ(pInstance->GetRuntimeInterleavedVB(1), pMesh->GetSubsetAt(1)->GetVB());
    pInstance->SetLightMapTexture(NewTexture());
    pInstance->SetLightMapTexture(nullptr);
    VB* built = pInstance->GetRuntimeInterleavedVB(1);
    EXPECT_NE(built, pMesh->GetSubsetAt(1)->GetVB());
    // The same format as lit single-set geometry in the test above, reached here without colours
    // and with a null texture.
    EXPECT_EQ(built->GetVertexFormat(), 8);

    // Clearing one entry makes the next call build it again.
    pInstance->ClearRuntimeInterleavedVB(1);
    EXPECT_EQ(pInstance->GetRuntimeInterleavedVBAt(1), nullptr);
    EXPECT_NE(pInstance->GetRuntimeInterleavedVB(1), nullptr);
    pInstance->ClearRuntimeInterleavedVBs();
    EXPECT_EQ(pInstance->GetRuntimeInterleavedVBAt(1), nullptr);
    // The mesh has subsets 0 and 1, so 2 is the first index out of range.
    EXPECT_FALSE(pInstance->BuildRuntimeInterleavedVB(2)) << "past the subsets";
}

TEST_F(GFXMeshInstanceRuntimeBuffersTest, UnindexedColorsFollowTheIndices) {
    const Colors colors = {0xC0000001u, 0xC1000002u, 0xC2000003u, 0xC3000004u};
    // The same quad is stored with 16-bit and 32-bit indices, as the expansion has to read both
    // widths.
    for (u8 indexSize : {u8(2), u8(4)}) {
        SCOPED_TRACE(int(indexSize));
        HeldMesh mesh;
        HeldMesh::AddTo(*mesh, {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0), Vertex(1, 1, 0)},
                        {0, 1, 2, 2, 1, 3}, indexSize);
        I instance;
        instance.SetMesh(mesh.p);
        EXPECT_FALSE(instance.BuildRuntimeUnindexedColorVB(0)) << "no colours";
        instance.SetColorVB(0, ColorVB(colors));
        ASSERT_TRUE(instance.BuildRuntimeUnindexedColorVB(0));
        VB* expanded = instance.GetRuntimeUnindexedColorVB(0);
        // Six indices give six colours, one per index. Vertices 1 and 2 are shared by both
        // triangles, so their colours appear twice.
        EXPECT_EQ(ReadColors(expanded), (Colors{colors[0], colors[1], colors[2], colors[2], colors[1], colors[3]}));
        EXPECT_EQ(expanded->GetVertexFormat(), VB::kFormatColor);
        EXPECT_EQ(instance.GetFlags() & I::kFlagHasRuntimeUnindexedColorVBs, I::kFlagHasRuntimeUnindexedColorVBs);
        // A rebuild of the right size reuses the buffer.
        ASSERT_TRUE(instance.BuildRuntimeUnindexedColorVB(0));
        EXPECT_EQ(instance.GetRuntimeUnindexedColorVB(0), expanded);
    }
}

TEST_F(GFXMeshInstanceRuntimeBuffersTest, AnUnindexedSubsetSharesItsColorBuffer) {
    AddSubset(MakeGeometry(VB::kFormatPositionNormalTex, 3));
    pInstance->SetMesh(pMesh);
    VB* colors = ColorVB({1, 2, 3});
    pInstance->SetColorVB(0, colors);
    EXPECT_FALSE(pInstance->BuildRuntimeUnindexedColorVB(3)) << "no colours for that subset";
    EXPECT_EQ(pInstance->GetFlags() & I::kFlagHasRuntimeUnindexedColorVBs, 0);
    ASSERT_TRUE(pInstance->BuildRuntimeUnindexedColorVB(0));
    // Without indices the colours are already in drawing order, so the runtime entry refers to the
    // same buffer and nothing is copied.
    EXPECT_EQ(pInstance->GetRuntimeUnindexedColorVB(0), colors);
    // The references are the test's own, the one of the instance's colour list and the one of the
    // runtime entry.
    EXPECT_EQ(colors->GetRefCount(), 3u);

    // This gives up the runtime entry's reference alone. The colour list keeps the buffer, which
    // is why the entry can be built again right after.
    pInstance->DestroyRuntimeUnindexedColorVB(0);
    EXPECT_EQ(colors->GetRefCount(), 2u);
    ASSERT_TRUE(pInstance->BuildRuntimeUnindexedColorVB(0));
    pInstance->DestroyRuntimeUnindexedColorVBs();
    EXPECT_EQ(colors->GetRefCount(), 2u);
    EXPECT_EQ(pInstance->GetFlags() & I::kFlagHasRuntimeUnindexedColorVBs, 0);
}

TEST_F(GFXMeshInstanceRuntimeBuffersTest, ColorsShorterThanTheIndicesRefuseTheCopy) {
    struct Case {
        const char* szName;
        Colors aColors;
        std::vector<u32> aIndices;
    };
    // The geometry has four vertices, so index 3 is valid for it but lies past three colours. For
    // the huge index, four bytes per colour gives an offset that no longer fits in 32 bits, so the
    // index itself has to be compared with the colour count.
    const Case cases[] = {
        {"index past three colours", {1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {"one colour", {1}, {0, 0, 1}},
        {"huge 32-bit index", {1, 2, 3, 4}, {0, 1, 0xFFFFFFF0u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        HeldMesh mesh;
        HeldMesh::AddTo(*mesh, {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0), Vertex(1, 1, 0)}, c.aIndices, 4);
        I instance;
        instance.SetMesh(mesh.p);
        instance.SetColorVB(0, ColorVB(c.aColors));
        EXPECT_FALSE(instance.BuildRuntimeUnindexedColorVB(0));
        // A refused build leaves neither a partly filled buffer nor the flag behind, so drawing
        // code that looks at the flag finds no entry to use.
        EXPECT_EQ(instance.GetRuntimeUnindexedColorVB(0), nullptr);
        EXPECT_EQ(instance.GetFlags() & I::kFlagHasRuntimeUnindexedColorVBs, 0);
    }
}

TEST_F(GFXMeshInstanceRuntimeBuffersTest, DynamicIndexBuffersHoldTheTrianglesInView) {
    // The first triangle lies inside the unit cube, while the second shares an edge with it and
    // reaches out to (5, 5, 5).
    HeldMesh::AddTo(*pMesh, {Vertex(0, 0, 0.5f), Vertex(0.5f, 0, 0.5f), Vertex(0, 0.5f, 0.5f), Vertex(5, 5, 5)},
                    {0, 1, 2, 1, 2, 3});
    GFXMeshSubset* unindexed = AddFlatSubset(9);
    EXPECT_FALSE(pInstance->CreateRuntimeDynamicIB(0)) << "no mesh";
    pInstance->SetMesh(pMesh);
    EXPECT_FALSE(pInstance->CreateRuntimeDynamicIB(2)) << "past the subsets";

    ASSERT_TRUE(pInstance->CreateRuntimeDynamicIB(0));
    ASSERT_TRUE(pInstance->CreateRuntimeDynamicIB(1));
    EXPECT_EQ(pInstance->GetFlags(), I::kFlagHasRuntimeDynamicIBs);
    GFXIndexBuffer* buffer = pInstance->GetRuntimeDynamicIB(0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(pInstance->CreateRuntimeDynamicIB(0));
    EXPECT_EQ(pInstance->GetRuntimeDynamicIB(0), buffer) << "made once";
    EXPECT_EQ(buffer->GetIndexSize(), 2);
    EXPECT_EQ(buffer->GetUsage(), GFXIndexBuffer::kUsageDynamic);
    // The index count is the room reserved, enough for both triangles. The draw count is what is
    // currently in view, and it stays 0 until the first update.
    EXPECT_EQ(buffer->GetIndexCount(), 6u);
    EXPECT_EQ(buffer->GetDrawCount(), 0u);
    EXPECT_EQ(pInstance->GetRuntimeDynamicIB(1)->GetIndexCount(), 9u) << "the vertex count without indices";
    // Creating the index buffer also gave the subset its culling tree. The tree belongs to the
    // mesh's subset and not to the instance, and the updates below depend on it.
    EXPECT_NE(pMesh->GetSubsetAt(0)->GetCullingTree(), nullptr);

    // The unit cube meets the subsets' boxes; carried far away by the matrix it meets neither.
    Frustum frustum;
    frustum.Setup(Matrix44().CreateIdentity());
    EXPECT_TRUE(pInstance->UpdateRuntimeDynamicIB(0, frustum, nullptr, nullptr));
    EXPECT_EQ(buffer->GetDrawCount(), 6u);
    std::vector<u32> drawn = ReadIndices(buffer);
    // The order in which the tree hands out triangles is not part of the check, so the indices are
    // sorted. Both triangles are drawn whole, including the one with a corner outside the cube.
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, (std::vector<u32>{0, 1, 1, 2, 2, 3}));
    Matrix44 away;
    away.CreateTransfo(Vector3(100.0f, 0.0f, 0.0f), Quaternion());
    EXPECT_TRUE(pInstance->UpdateRuntimeDynamicIBs(frustum, &away, nullptr));
    EXPECT_EQ(buffer->GetDrawCount(), 0u);
    EXPECT_EQ(pInstance->GetRuntimeDynamicIB(1)->GetDrawCount(), 0u);
    // Without a matrix the mesh is tested where it stands, so both buffers fill up again after
    // having been emptied.
    EXPECT_TRUE(pInstance->UpdateRuntimeDynamicIBs(frustum, nullptr, nullptr));
    EXPECT_EQ(buffer->GetDrawCount(), 6u);
    EXPECT_EQ(pInstance->GetRuntimeDynamicIB(1)->GetDrawCount(), 9u);

    // A subset that lost its tree fails the whole update.
    unindexed->RemoveCullingTree();
    EXPECT_FALSE(pInstance->UpdateRuntimeDynamicIB(1, frustum, nullptr, nullptr));
    // The last update already left 6 here. The 1 is a marker that shows whether the failing call
    // below still refilled this buffer.
    buffer->SetDrawCount(1);
    EXPECT_FALSE(pInstance->UpdateRuntimeDynamicIBs(frustum, nullptr, nullptr));
    EXPECT_EQ(buffer->GetDrawCount(), 6u) << "the others are still updated";

    pInstance->DestroyRuntimeDynamicIB(0);
    EXPECT_EQ(pInstance->GetRuntimeDynamicIB(0), nullptr);
    // Updating one missing buffer is a failure, whereas updating all of them when there are none
    // succeeds, as the last line checks.
    EXPECT_FALSE(pInstance->UpdateRuntimeDynamicIB(0, frustum, nullptr, nullptr)) << "no buffer to fill";
    pInstance->DestroyRuntimeDynamicIBs();
    EXPECT_EQ(pInstance->GetFlags(), 0);
    EXPECT_TRUE(pInstance->UpdateRuntimeDynamicIBs(frustum, nullptr, nullptr)) << "none left";
}

TEST_F(GFXMeshInstanceRuntimeBuffersTest, DynamicIndexBuffersNeedSixteenBitIndicesAndNoSkinning) {
    struct Case {
        u32 iVertices;
        bool bSkinned;
        bool bCreated;
        bool bWarned;
    };
    // The limit is on the vertex count: 65534 passes and 65535 is refused with a warning. The
    // skinned mesh has just nine vertices, so its refusal, which comes without that warning,
    // cannot be due to size.
    const Case cases[] = {{65534, false, true, false}, {65535, false, false, true}, {9, true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iVertices);
        Warnings().clear();
        HeldMesh mesh;
        AddFlatSubset(c.iVertices, mesh.p);
        if (c.bSkinned) mesh->SetSkeleton(pSkeleton);
        I instance;
        instance.SetMesh(mesh.p);
        EXPECT_EQ(instance.CreateRuntimeDynamicIB(0), c.bCreated);
        EXPECT_EQ(instance.GetRuntimeDynamicIB(0) != nullptr, c.bCreated);
        EXPECT_EQ((instance.GetFlags() & I::kFlagHasRuntimeDynamicIBs) != 0, c.bCreated);
        EXPECT_EQ(Warned("Could not create culling tree (too much vertices)"), c.bWarned);
        // A refusal must leave no tree on the subset either, so the mesh stays as it was.
        EXPECT_EQ(mesh->GetSubsetAt(0)->GetCullingTree() != nullptr, c.bCreated);
    }
}

TEST_F(GFXMeshInstanceRuntimeBuffersTest, OptimizeKeepsWhatTheMaterialsDrawWith) {
    // The first three values index the table of expected colours further down, so their order has
    // to match it. kDropped has no entry there, and the lookup is skipped for it.
    enum ColorResult { kWhole, kBlackened, kOpaque, kDropped };
    struct Case {
        const char* szName;
        bool bMaterial;
        bool bReceiver;
        u8 iPreLightingType;
        bool bVertexAlpha;
        u8 iEffectType;
        u32 iColorCount;
        ColorResult eColors;
        bool bLightMapKept;
    };
    // Colours stay whole for a type 1 receiver with vertex alpha. Where just the alpha is used
    // they turn black, and where just the colour is used the alpha becomes FF. The lightmap stays
    // for receivers of types 2, 3 and 4. The last row would keep its colours, but two of them do
    // not fit three vertices.
    const Case cases[] = {
        {"no material", false, false, 1, false, 1, 3, kDropped, false},
        {"type 1 with vertex alpha", true, true, 1, true, 1, 3, kWhole, false},
        {"type 2 without vertex alpha", true, true, 2, false, 1, 3, kDropped, true},
        {"type 3 without vertex alpha", true, true, 3, false, 1, 3, kOpaque, true},
        {"type 4 blending by vertex alpha", true, true, 4, false, M::kEffectVertexAlphaBlend, 3, kBlackened, true},
        {"no receiver with vertex alpha", true, false, 3, true, 1, 3, kBlackened, false},
        {"colours of another count", true, true, 1, true, 1, 2, kDropped, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        HeldMesh mesh;
        HeldMesh::AddTo(*mesh, {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)});
        I instance;
        instance.SetMesh(mesh.p);
        if (c.bMaterial) {
            GFXMaterial* material = NewMaterial();
            material->SetPreLightingReceiver(c.bReceiver);
            material->SetPreLightingType(M::PreLightingType(c.iPreLightingType));
            material->SetUseVertexAlphaOpacity(c.bVertexAlpha);
            material->SetTextureEffectType(M::TextureEffectType(c.iEffectType));
            instance.SetMaterial(0, material);
        }
        // The lowest byte is the alpha, so 0x11223344 becomes 0x00000044 when blackened and
        // 0x112233FF when made opaque.
        const Colors colors = {0x11223344u, 0x55667788u, 0x99AABBCCu};
        VB* buffer = ColorVB(Colors(colors.begin(), colors.begin() + c.iColorCount));
        instance.SetColorVB(0, buffer);
        instance.SetColorVB(4, ColorVB({1}));  // past the subsets: kept only while a subset has colours
        instance.SetLightMapVB(0, LightMapVB({0, 0, 1, 0, 0, 1}));
        GFXTexture* texture = NewTexture();
        instance.SetLightMapTexture(texture);

        instance.Optimize();
        const bool colorsKept = c.eColors != kDropped;
        // The same buffer object is expected back, because colours that are kept in part are
        // changed in place.
        EXPECT_EQ(instance.GetColorVB(0), colorsKept ? buffer : nullptr);
        // Slot 4 makes the list five entries long. It stays that long while subset 0 keeps its
        // colours, and is cleared as a whole when no subset has any.
        EXPECT_EQ(instance.GetColorVBCount(), colorsKept ? 5u : 0u);
        EXPECT_EQ((instance.GetFlags() & I::kFlagHasColorVBs) != 0, colorsKept);
        const Colors expected[] = {colors, {0x00000044u, 0x00000088u, 0x000000CCu},
                                   {0x112233FFu, 0x556677FFu, 0x99AABBFFu}};
        if (colorsKept) {
            EXPECT_EQ(ReadColors(buffer), expected[c.eColors]);
        }
        EXPECT_EQ(instance.GetLightMapVB(0) != nullptr, c.bLightMapKept);
        EXPECT_EQ((instance.GetFlags() & I::kFlagHasLightMapVBs) != 0, c.bLightMapKept);
        EXPECT_EQ(instance.GetLightMapTexture(), c.bLightMapKept ? texture : nullptr);
        // The test holds one reference and the instance the other, which it has to release when
        // the last lightmap coordinates go.
        EXPECT_EQ(texture->GetRefCount(), c.bLightMapKept ? 2u : 1u);
    }
}

TEST_F(GFXMeshInstanceRuntimeBuffersTest, OptimizeWithoutSubsetsDropsAllPerVertexData) {
    pInstance->SetColorVB(0, ColorVB({1}));
    pInstance->Optimize();
    // Without a mesh there are no vertex counts or subsets to judge the colours by, so they are
    // left alone.
    EXPECT_EQ(pInstance->GetColorVBCount(), 1u) << "nothing without a mesh";

    pInstance->SetMesh(pMesh);
    pInstance->SetLightMapVB(1, LightMapVB({0, 0}));
    pInstance->Optimize();
    // The mesh is set but has no subsets, so no entry can belong to one and both lists are
    // emptied.
    EXPECT_EQ(pInstance->GetColorVBCount() + pInstance->GetLightMapVBCount(), 0u);
    EXPECT_EQ(pInstance->GetFlags(), 0) << "no lightmap texture was held";
}

}  // namespace
