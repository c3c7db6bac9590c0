// Skinning: the processor path against a reference computed here in double precision, the shared
// buffer's append and restart, the joint palette of the vertex program, and where a mesh skins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "tests/EngineCore/LowLevel/Graphics/Stages/GFXDeviceStageFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Checks skinning by comparing what the device writes with a slow, separately computed result. The
// fixture builds random joints and meshes, the tests call a setup step on the device directly, and
// the results are then read back from the shared skinning buffer, the context's vertex constants
// or the device's flags. Joints have to be made before a random mesh, because the mesh draws its
// joint indices from their count, and before any comparison, because the reference reads the same
// joints. Random data comes from fixed seeds, so a failing vertex number can be reproduced. The
// later tests cover buffer placement, the constant layout and the choice between vertex program
// and processor.
struct Influence {
    u8 iWeight;
    u8 iJoint;
};

class GFXDeviceSkinning : public GFXDeviceStageTest {
protected:
    // Random affine joints, the device's palette pointing at them.
    void MakeJoints(u32 count, u32 seed) {
        // The second loop adds the addresses only after every matrix is filled in. The assignment
        // may move the vector's storage, so the palette is emptied and refilled on each call.
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> value(-2.0f, 2.0f);
        aJoints.assign(count, Matrix44());
        oDevice.oStageInput.aJointMatrices.RemoveAll(false);
        for (Matrix44& joint : aJoints) {
            for (float& element : joint.m) element = value(random);
            // Matrices are stored by column: elements 12 to 14 hold the translation, and 3, 7, 11
            // and 15 form the constant last row 0, 0, 0, 1. The reference and the palette both use
            // only the first three rows.
            joint.m[3] = joint.m[7] = joint.m[11] = 0.0f;
            joint.m[15] = 1.0f;
        }
        for (const Matrix44& joint : aJoints) oDevice.oStageInput.aJointMatrices.Add(&joint);
    }

    // A skinned mesh of random vertices whose influences come from the given function.
    template <typename Influences>
    VB* MakeMesh(VB::VertexFormat format, u32 count, u32 seed, Influences influences) {
        // The returned mesh belongs to the fixture, which releases it at teardown, so callers keep
        // a plain pointer.
        VB* buffer = MakeBuffer(format, count);
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> value(-10.0f, 10.0f);
        EXPECT_TRUE(buffer->Lock(VB::kLockWrite, 0, 0, VB::kLockOptionNone));
        for (u32 v = 0; v < count; ++v) {
            for (VB::Component c : {VB::kPosition, VB::kNormal})
                for (u32 i = 0; i < 3; ++i) buffer->GetLockedComponent<float>(c, v)[i] = value(random);
            for (u32 i = 0; i < 2; ++i) buffer->GetLockedComponent<float>(VB::kTexCoord0, v)[i] = value(random);
            // Formats without a colour give null here, so the same helper serves both kinds of
            // mesh.
            if (u8* color = buffer->GetLockedComponent<u8>(VB::kColor, v))
                for (u32 i = 0; i < 4; ++i) color[i] = u8(random());
            // The function gets the generator that also fills the vertices, so the number of
            // values it draws shifts every later vertex.
            const std::vector<Influence> set = influences(v, random);
            // Unused places get weight 0, which ends the influence list. A set of two therefore
            // becomes two influences followed by two zero weights.
            for (u32 i = 0; i < 4; ++i) {
                buffer->GetLockedComponent<u8>(VB::kSkinningWeights, v)[i] = i < set.size() ? set[i].iWeight : 0;
                buffer->GetLockedComponent<u8>(VB::kSkinningJoints, v)[i] = i < set.size() ? set[i].iJoint : 0;
            }
        }
        buffer->Unlock();
        buffer->SetSkinningMaxWeights(4);
        return buffer;
    }
    // Weights run from 1 to 255, so no list ends early, and they are not made to add up to 255:
    // four influences can total nearly 4.0, which shows up any renormalising. Joints must exist
    // already, since the index is a remainder by their count.
    VB* MakeRandomMesh(VB::VertexFormat format, u32 count, u32 seed) {
        const u32 joints = u32(aJoints.size());
        return MakeMesh(format, count, seed, [joints](u32, std::mt19937& random) {
            std::vector<Influence> set;
            const u32 n = 1 + random() % 4;
            for (u32 i = 0; i < n; ++i) set.push_back({u8(1 + random() % 255), u8(random() % joints)});
            return set;
        });
    }

    // The rule, independently: weights / 255 over the influences up to the first zero weight,
    // skipping joints past the palette; the normal without translation, then normalised.
    void Reference(const float p[3], const float n[3], const u8* w, const u8* j, double position[3],
                   double normal[3]) const {
        double sp[3] = {0, 0, 0}, sn[3] = {0, 0, 0};
        // A zero weight ends the loop, while a joint past the palette only skips its own turn. The
        // remaining weights are not scaled up to make good a skipped one.
        for (u32 i = 0; i < 4 && w[i] != 0; ++i) {
            if (j[i] >= aJoints.size()) continue;
            const float* m = aJoints[j[i]].m;
            const double k = w[i] / 255.0;
            for (u32 r = 0; r < 3; ++r) {
                sp[r] += k * (double(m[r]) * p[0] + double(m[4 + r]) * p[1] + double(m[8 + r]) * p[2] + m[12 + r]);
                sn[r] += k * (double(m[r]) * n[0] + double(m[4 + r]) * n[1] + double(m[8 + r]) * n[2]);
            }
        }
        const double length = std::sqrt(sn[0] * sn[0] + sn[1] * sn[1] + sn[2] * sn[2]);
        for (u32 r = 0; r < 3; ++r) {
            position[r] = sp[r];
            // A sum of length 1e-5 or less gives a zero normal, which also avoids dividing by zero
            // when no influence counted.
            normal[r] = length * length > 1e-10 ? sn[r] / length : 0.0;
        }
    }

    // Compares the skinning buffer's range from first with the reference of every mesh vertex.
    void ExpectSkinned(VB* mesh, u32 first, bool normals, bool swapColor) {
        VB* skinned = oDevice.oInternal.pSkinningBuffer;
        ASSERT_NE(skinned, nullptr);
        const u32 count = mesh->GetVertexCount();
        ASSERT_TRUE(mesh->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone));
        // Only the range of this draw is locked, so index v in the skinned buffer means vertex
        // first + v and lines up with mesh vertex v.
        ASSERT_TRUE(skinned->Lock(VB::kLockRead, first, count, VB::kLockOptionNone));
        for (u32 v = 0; v < count; ++v) {
            double position[3], normal[3];
            Reference(mesh->GetLockedComponent<float>(VB::kPosition, v), mesh->GetLockedComponent<float>(VB::kNormal, v),
                      mesh->GetLockedComponent<u8>(VB::kSkinningWeights, v),
                      mesh->GetLockedComponent<u8>(VB::kSkinningJoints, v), position, normal);
            const float* outPosition = skinned->GetLockedComponent<float>(VB::kPosition, v);
            const float* outNormal = skinned->GetLockedComponent<float>(VB::kNormal, v);
            for (u32 r = 0; r < 3; ++r) {
                // The tolerance grows with the value: a coordinate of 50 may differ by 0.051.
                // Normals are at most of unit length, so a fixed 1e-4 serves them.
                EXPECT_NEAR(outPosition[r], position[r], 1e-3 * (1.0 + std::fabs(position[r]))) << "vertex " << v;
                EXPECT_NEAR(outNormal[r], normals ? normal[r] : 0.0, 1e-4) << "vertex " << v;
            }
            const float* uv = mesh->GetLockedComponent<float>(VB::kTexCoord0, v);
            const float* outUV = skinned->GetLockedComponent<float>(VB::kTexCoord0, v);
            EXPECT_EQ(outUV[0], uv[0]);
            EXPECT_EQ(outUV[1], uv[1]);
            if (const u8* color = mesh->GetLockedComponent<u8>(VB::kColor, v)) {
                const u8* out = skinned->GetLockedComponent<u8>(VB::kColor, v);
                EXPECT_EQ(out[0], swapColor ? color[2] : color[0]);
                EXPECT_EQ(out[1], color[1]);
                EXPECT_EQ(out[2], swapColor ? color[0] : color[2]);
                EXPECT_EQ(out[3], color[3]);
            }
        }
        skinned->Unlock();
        mesh->Unlock();
    }

    // The device's palette holds the addresses of these elements, so the vector must not be
    // resized except through MakeJoints.
    std::vector<Matrix44> aJoints;
};

TEST_F(GFXDeviceSkinning, ProcessorSkinningMatchesTheReference) {
    struct Case {
        const char* szName;
        VB::VertexFormat eFormat;
        u32 nDirLights;
        u32 nPntLights;
        u32 nPntLights2;
        bool bViewVector;
        bool bAlternativeColors;
        bool bNormals;
    };
    // Normals are expected with a directional light, a light in the first point list or a view
    // vector. A light in the second point list alone does not call for them, and the output normal
    // is then expected to be 0.
    const Case cases[] = {
        {"directional light: normals", VB::kFormatPositionNormalTexSkin, 1, 0, 0, false, false, true},
        {"point light: normals", VB::kFormatPositionNormalTexSkin, 0, 2, 0, false, false, true},
        {"second point list only: no normals", VB::kFormatPositionNormalTexSkin, 0, 0, 1, false, false, false},
        {"unlit: no normals", VB::kFormatPositionNormalTexSkin, 0, 0, 0, false, false, false},
        {"view vector: normals", VB::kFormatPositionNormalTexSkin, 0, 0, 0, true, false, true},
        {"colours copied", VB::kFormatPositionNormalColorTexSkin, 1, 0, 0, false, false, true},
        {"colours with red and blue exchanged", VB::kFormatPositionNormalColorTexSkin, 1, 0, 0, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        // Each case starts without a buffer, so normals from an earlier case cannot remain where 0
        // is expected, and the append position is expected to begin at 0.
        oDevice.DestroySkinningBuffer();
        // AddPassLights only appends, so lights of the previous case would otherwise still count.
        oDevice.oInput.aPassDirectionalLights.RemoveAll(false);
        oDevice.oInput.aPassPointLights.RemoveAll(false);
        oDevice.oInput.aPassSecondPointLights.RemoveAll(false);
        AddPassLights(c.nDirLights, c.nPntLights, c.nPntLights2);
        oDevice.oVPUConfig.bViewVector = c.bViewVector;
        oDevice.oCaps.bAlternativeColorByteOrder = c.bAlternativeColors;
        MakeJoints(12, 7);
        VB* mesh = MakeRandomMesh(c.eFormat, 500, 11);
        oDevice.SetCurrentVertexBuffer(mesh);
        // Set beforehand so that the check below proves the processor path clears it.
        oDevice.bSkinningInVP = true;

        EXPECT_TRUE(oDevice.SetupVPU_SkinningC());
        EXPECT_FALSE(oDevice.bSkinningInVP);
        // A mesh of 500 vertices still gets a buffer of the minimum size, leaving room for later
        // draws to append.
        EXPECT_EQ(oDevice.oInternal.pSkinningBuffer->GetVertexCount(), 65536u);
        EXPECT_EQ(oDevice.oInternal.nSkinningBaseVertex, 0u);
        EXPECT_EQ(oDevice.oInternal.nSkinningNextVertex, 500u);
        ExpectSkinned(mesh, 0, c.bNormals, c.bAlternativeColors);
    }
}

// Vertex 1 ends up with 100/255 of joint 0 plus 100/255 of joint 2, a total of about 0.78 that
// stays as it is. Vertex 2 gets 128/255 of joint 1 alone.
TEST_F(GFXDeviceSkinning, InfluencesEndAtTheFirstZeroWeightAndSkipJointsPastThePalette) {
    MakeJoints(3, 5);
    // Vertex 0: first weight 0, everything after it ignored. Vertex 1: joint 9 skipped, the
    // influence after it still counts. Vertex 2: a zero weight in the middle ends the list.
    const std::vector<std::vector<Influence>> sets = {
        {{0, 1}, {255, 2}},
        {{100, 0}, {55, 9}, {100, 2}},
        {{128, 1}, {0, 0}, {127, 2}},
    };
    VB* mesh = MakeMesh(VB::kFormatPositionNormalTexSkin, 3, 3,
                        [&sets](u32 v, std::mt19937&) { return sets[v]; });
    AddPassLights(1, 0, 0);
    oDevice.SetCurrentVertexBuffer(mesh);
    ASSERT_TRUE(oDevice.SetupVPU_SkinningC());
    ExpectSkinned(mesh, 0, true, false);

    VB* skinned = oDevice.oInternal.pSkinningBuffer;
    // Vertex 0 has no influence that counts, so its sums are exactly 0 and are compared without a
    // tolerance.
    ASSERT_TRUE(skinned->Lock(VB::kLockRead, 0, 1, VB::kLockOptionNone));
    for (u32 r = 0; r < 3; ++r) {
        EXPECT_EQ(skinned->GetLockedComponent<float>(VB::kPosition, 0)[r], 0.0f);
        EXPECT_EQ(skinned->GetLockedComponent<float>(VB::kNormal, 0)[r], 0.0f);
    }
    skinned->Unlock();
}

TEST_F(GFXDeviceSkinning, DrawsAppendToTheSharedBufferAndRestartWhenOneDoesNotFit) {
    MakeJoints(4, 2);
    VB* large = MakeRandomMesh(VB::kFormatPositionNormalTexSkin, 30000, 1);
    VB* small = MakeRandomMesh(VB::kFormatPositionNormalTexSkin, 5536, 2);
    GFXDevice::InternalDatas& internal = oDevice.oInternal;
    struct Step {
        VB* pMesh;
        u32 iBase;
        u32 iNext;
    };
    // 65536 vertices: 30000 + 30000 fit, 5536 more would reach the end exactly and restarts.
    const Step steps[] = {{large, 0, 30000}, {large, 30000, 60000}, {small, 0, 5536}, {large, 5536, 35536}};
    oDevice.oCaps.bDynamicBufferAppend = 1;
    for (const Step& step : steps) {
        oDevice.SetCurrentVertexBuffer(step.pMesh);
        ASSERT_TRUE(oDevice.SetupVPU_SkinningC());
        EXPECT_EQ(internal.nSkinningBaseVertex, step.iBase);
        EXPECT_EQ(internal.nSkinningNextVertex, step.iNext);
    }
    // Reads back the last step, which starts after the small mesh. No lights were added, so no
    // normals are expected.
    ExpectSkinned(large, 5536, false, false);

    // Without appending, every draw starts at vertex 0.
    oDevice.oCaps.bDynamicBufferAppend = 0;
    // The position stands at 35536, and 5536 more would fit, so the return to 0 comes from the
    // capability alone.
    oDevice.SetCurrentVertexBuffer(small);
    ASSERT_TRUE(oDevice.SetupVPU_SkinningC());
    EXPECT_EQ(internal.nSkinningBaseVertex, 0u);
    EXPECT_EQ(internal.nSkinningNextVertex, 5536u);

    // A mesh larger than the minimum grows the buffer to its size.
    VB* huge = MakeRandomMesh(VB::kFormatPositionNormalTexSkin, 70000, 3);
    oDevice.SetCurrentVertexBuffer(huge);
    ASSERT_TRUE(oDevice.SetupVPU_SkinningC());
    EXPECT_EQ(internal.pSkinningBuffer->GetVertexCount(), 70000u);
    ExpectSkinned(huge, 0, false, false);
}

TEST_F(GFXDeviceSkinning, WithoutJointsNothingIsWritten) {
    MakeJoints(2, 4);
    VB* mesh = MakeRandomMesh(VB::kFormatPositionNormalTexSkin, 10, 4);
    oDevice.SetCurrentVertexBuffer(mesh);
    // Emptied only now, because building the random mesh needed the joint count.
    oDevice.oStageInput.aJointMatrices.RemoveAll(false);
    // An arbitrary position that must survive the call, showing that no range was taken even
    // though the call succeeds.
    oDevice.oInternal.nSkinningNextVertex = 7;
    oDevice.bSkinningInVP = true;
    EXPECT_TRUE(oDevice.SetupVPU_SkinningC());
    EXPECT_FALSE(oDevice.bSkinningInVP);
    EXPECT_EQ(oDevice.oInternal.nSkinningNextVertex, 7u);
    VB* skinned = oDevice.oInternal.pSkinningBuffer;
    ASSERT_TRUE(skinned->Lock(VB::kLockRead, 0, 10, VB::kLockOptionNone));
    for (u32 v = 0; v < 10; ++v) EXPECT_EQ(skinned->GetLockedComponent<float>(VB::kPosition, v)[0], 0.0f);
    skinned->Unlock();
}

TEST_F(GFXDeviceSkinning, ThePaletteTakesThreeRowsPerJointFromSlotTwo) {
    MakeJoints(64, 9);
    ASSERT_TRUE(oDevice.SetupVPU_SkinningVP());
    EXPECT_TRUE(oDevice.bSkinningInVP);
    // Joints 60 and 61 lie on either side of the semantic limit: the last row of joint 60 has 72 +
    // 180 + 2 = 254, and joint 61 starts at 255 and stays there.
    for (u32 j : {0u, 1u, 60u, 61u, 63u}) {
        const float* m = aJoints[j].m;
        for (u32 k = 0; k < 3; ++k) {
            const u32 slot = 2 + 3 * j + k;
            EXPECT_EQ(VertexConstant(slot), (std::vector<float>{m[k], m[4 + k], m[8 + k], m[12 + k]}));
            // Semantics are bytes: past 255 they stay at 255.
            EXPECT_EQ(oContext.aVPConstantSemantics[slot], std::min(72u + 3 * j + k, 255u));
        }
    }
    EXPECT_EQ(oContext.iVPFirstDirtySlot, 2u);
    // The end is exclusive: the last row of joint 63 is in slot 2 + 189 + 2 = 193.
    EXPECT_EQ(oContext.iVPEndDirtySlot, 194u);
}

TEST_F(GFXDeviceSkinning, WhereAMeshSkins) {
    struct Case {
        const char* szName;
        u32 nJoints;
        u32 iHighestJoint;
        u32 iLocalParameters;
        bool bCPUSkinning;
        bool bProgrammableVertex;
        bool bInVP;
    };
    // With 64 joints, 3 * 64 + 32 = 224, so a limit of 224 fails and 225 passes. With 65 joints
    // the sum is 227, well below 256, so that case shows a separate cap of 64 joints.
    const Case cases[] = {
        {"64 joints within 256 parameters", 64, 63, 256, false, true, true},
        {"65 joints", 65, 63, 256, false, true, false},
        {"3 J + 32 not below the limit", 64, 63, 224, false, true, false},
        {"3 J + 32 just below the limit", 64, 63, 225, false, true, true},
        {"processor skinning capability", 8, 7, 256, true, true, false},
        {"no vertex programs", 8, 7, 256, false, false, false},
        {"an index past the palette", 8, 8, 256, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        MakeJoints(c.nJoints, 1);
        const u8 highest = u8(c.iHighestJoint);
        // Only the last vertex uses the highest joint, so the index check has to look at the whole
        // mesh.
        VB* mesh = MakeMesh(VB::kFormatPositionNormalTexSkin, 4, 1, [highest](u32 v, std::mt19937&) {
            return std::vector<Influence>{{200, u8(v == 3 ? highest : 0)}, {55, 1}};
        });
        // Replaces the 4 set by MakeMesh; this is the count the configuration must report when the
        // vertex program skins.
        mesh->SetSkinningMaxWeights(2);
        oDevice.SetCurrentVertexBuffer(mesh);
        oDevice.oCaps.iVPMaxLocalParameters = c.iLocalParameters;
        oDevice.oCaps.bCPUSkinning = c.bCPUSkinning;
        oDevice.oInput.bProgrammableVertex = c.bProgrammableVertex;
        ASSERT_TRUE(oDevice.SetupVPUConfig());
        // True in every case: the cases change where the mesh skins, not whether it does.
        EXPECT_TRUE(oDevice.bSkinning);
        EXPECT_EQ(oDevice.bSkinningInVP, c.bInVP);
        EXPECT_EQ(oDevice.oVPUConfig.nSkinningWeights, c.bInVP ? 2 : 0);
    }

    // A mesh without weights is not skinned.
    oDevice.SetCurrentVertexBuffer(MakeBuffer(VB::kFormatPositionNormalTex, 4));
    ASSERT_TRUE(oDevice.SetupVPUConfig());
    EXPECT_FALSE(oDevice.bSkinning);
    EXPECT_FALSE(oDevice.bSkinningInVP);
    EXPECT_EQ(oDevice.oVPUConfig.nSkinningWeights, 0);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
