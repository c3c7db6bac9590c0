// Processor skinning: vertices per second through the device's skinning step (positions, normals,
// texture coordinates into the shared skinning buffer) against a plain scalar loop doing the same
// arithmetic on the same vertex data into a plain array; and the skinning matrices of posed
// skeletons through the skinning data against a flat loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXJointMath.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkinningData.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

using namespace Velmora::EngineCore;

namespace {

typedef GFXVertexBuffer VB;

// Both vertex skinning benchmarks count this many items per iteration, so their rates compare
// directly.
const u32 kVertexCount = 20000;
const u32 kJointCount = 32;

// A mesh with four influences per vertex and its joints, made once.
struct SkinnedMesh {
    // Holds the reference taken by VB::Create until the destructor releases it.
    VB* pBuffer = nullptr;
    std::vector<Matrix44> aJoints;

    // The fixed seed gives both benchmarks repeatable input. The buffer is in system memory, and
    // its components are written only between Lock and Unlock.
    SkinnedMesh() {
        std::mt19937 random(1);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        aJoints.resize(kJointCount);
        for (Matrix44& joint : aJoints) {
            for (float& element : joint.m) element = value(random);
            // With these elements at 0, 0, 0 and 1 the matrix is affine, with its translation in
            // m[12] to m[14]. The scalar loop depends on this, as it never computes a fourth
            // coordinate.
            joint.m[3] = joint.m[7] = joint.m[11] = 0.0f;
            joint.m[15] = 1.0f;
        }
        VB::Create(VB::kFormatPositionNormalTexSkin, VB::kUsageSystemMemory, 0, kVertexCount, &pBuffer);
        pBuffer->Lock(VB::kLockWrite, 0, 0, VB::kLockOptionNone);
        for (u32 v = 0; v < kVertexCount; ++v) {
            for (VB::Component c : {VB::kPosition, VB::kNormal})
                for (u32 i = 0; i < 3; ++i) pBuffer->GetLockedComponent<float>(c, v)[i] = value(random);
            for (u32 i = 0; i < 4; ++i) {
                // The weights are 60, 60, 60 and 75, which add up to 255, or exactly 1 after
                // scaling. None is zero, so the scalar loop goes through all four influences of
                // every vertex.
                pBuffer->GetLockedComponent<u8>(VB::kSkinningWeights, v)[i] = u8(i == 3 ? 255 - 3 * 60 : 60);
                // The remainder keeps the index inside aJoints. The same joint may turn up more
                // than once in a vertex.
                pBuffer->GetLockedComponent<u8>(VB::kSkinningJoints, v)[i] = u8(random() % kJointCount);
            }
        }
        pBuffer->Unlock();
        pBuffer->SetSkinningMaxWeights(4);
    }
    ~SkinnedMesh() { pBuffer->Release(); }
};

SkinnedMesh& Mesh() {
    // Built on the first call and kept until the program ends, so both benchmarks read the same
    // vertices and neither times the construction.
    static SkinnedMesh mesh;
    return mesh;
}

void BM_SkinningThroughTheDevice(benchmark::State& state) {
    SkinnedMesh& mesh = Mesh();
    // The device is not initialised here; the skinning step gets its input directly through the
    // light list, the current vertex buffer and the joint matrices.
    GFXDevice device;
    GFXLight light = {GFXLight::kTypeDirectional, 0, Vector3(0, 0, 1), 0.0f, GFXColor(0xFFFFFFFFu)};
    device.oInput.aPassDirectionalLights.Add(&light);
    device.SetCurrentVertexBuffer(mesh.pBuffer);
    // The matrices are added in mesh order because the joint bytes in the vertices are positions
    // in this list, just as the scalar loop uses them to index aJoints.
    for (const Matrix44& joint : mesh.aJoints) device.oStageInput.aJointMatrices.Add(&joint);
    for (auto _ : state) {
        device.SetupVPU_SkinningC();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertexCount);
}
BENCHMARK(BM_SkinningThroughTheDevice)->Unit(benchmark::kMicrosecond);

// The same weighted blend of positions and normals, normalisation and texture coordinate copy,
// written as directly as it can be.
void BM_SkinningScalarReference(benchmark::State& state) {
    SkinnedMesh& mesh = Mesh();
    // The offsets below are fixed to the layout of kFormatPositionNormalTexSkin: position at byte
    // 0, normal at 12, texture coordinates at 24, weights at 32 and joints at 36. Changing the
    // mesh's format means changing them too.
    const u32 stride = mesh.pBuffer->GetStride();
    const u8* in = mesh.pBuffer->GetVertexData();
    // Eleven floats are reserved per vertex, but the loop writes only eight; slots 6, 9 and 10
    // keep their initial zero.
    std::vector<float> out(size_t(kVertexCount) * 11);
    for (auto _ : state) {
        for (u32 v = 0; v < kVertexCount; ++v) {
            const u8* vertex = in + size_t(v) * stride;
            float p[8];
            // Copying 32 bytes fetches position, normal and texture coordinates at once, without
            // reading floats through a byte pointer.
            std::memcpy(p, vertex, sizeof(p));
            const u8* weights = vertex + 32;
            const u8* joints = vertex + 36;
            float sp[3] = {0, 0, 0}, sn[3] = {0, 0, 0};
            // Stops at the first zero weight, so used influences must come before unused ones.
            for (u32 i = 0; i < 4 && weights[i] != 0; ++i) {
                const float* m = mesh.aJoints[joints[i]].m;
                const float w = weights[i] * (1.0f / 255.0f);
                for (u32 r = 0; r < 3; ++r) {
                    // Vectors are rows multiplied from the left, so the translation is m[12 + r].
                    // The normal's sum leaves it out, since a direction must not move with the
                    // joint.
                    sp[r] += w * (m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r]);
                    sn[r] += w * (m[r] * p[3] + m[4 + r] * p[4] + m[8 + r] * p[5]);
                }
            }
            const float lengthSquared = sn[0] * sn[0] + sn[1] * sn[1] + sn[2] * sn[2];
            // The blended joints are not pure rotations, so the normal has to be brought back to
            // length 1. One that has almost cancelled out becomes zero instead of being divided by
            // a length near zero.
            const float scale = lengthSquared > 1e-10f ? 1.0f / std::sqrt(lengthSquared) : 0.0f;
            float* o = &out[size_t(v) * 11];
            o[0] = sp[0];
            o[1] = sp[1];
            o[2] = sp[2];
            o[3] = sn[0] * scale;
            o[4] = sn[1] * scale;
            o[5] = sn[2] * scale;
            o[7] = p[6];
            o[8] = p[7];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertexCount);
}
BENCHMARK(BM_SkinningScalarReference)->Unit(benchmark::kMicrosecond);

}  // namespace

// Skinning poses: Unlock of 100 instances of one 64-joint skeleton, each given a new pose of every
// joint, against a flat loop that computes the same skinning matrices from the same poses with the
// parents' order worked out in advance.
namespace {

const u32 kPoseJointCount = 64;
const u32 kPoseInstanceCount = 100;

// One joint's input for one instance. Both pose benchmarks read the same array of these, which is
// what makes their matrices comparable.
struct JointPose {
    Vector3 vTranslation;
    Quaternion qRotation;
    Vector3 vScale;
};

// Owns one skeleton, the instances that share it and their poses. The pose of joint j in instance
// i is at i * kPoseJointCount + j, so instance 2, joint 5 is at 133.
struct PosedSkeleton {
    GFXSkeleton* pSkeleton = nullptr;
    std::vector<GFXSkinningData*> aInstances;
    // kPoseInstanceCount x kPoseJointCount poses, instance by instance.
    std::vector<JointPose> aPoses;

    PosedSkeleton() {
        std::mt19937 random(3);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        auto rotation = [&]() {
            // The axis has a z between 1 and 3, so it can never be the zero vector. The angle lies
            // between -3 and 3 radians.
            return Quaternion().SetAxisAngle(Vector3(value(random), value(random), value(random) + 2.0f),
                                             3.0f * value(random));
        };
        GFXSkeleton::Create(&pSkeleton);
        for (u32 i = 0; i < kPoseJointCount; ++i)
            pSkeleton->AddEmptyJoint(String(("Joint" + std::to_string(i)).c_str()));
        // Four limbs of sixteen joints below joint 0, each joint under the one named before it.
        for (u32 i = 1; i < kPoseJointCount; ++i) {
            u32 index = 0;
            // The index is looked up by key instead of being taken from i, so the parent links do
            // not depend on how the skeleton orders its joints.
            pSkeleton->SearchJointIndex(GFXSkeleton::ComputeJointKey(String(("Joint" + std::to_string(i)).c_str())),
                                        index);
            GFXSkeleton::Joint& joint = pSkeleton->GetJointAt(index);
            // Joints 1, 17, 33 and 49 hang from joint 0, and each other joint hangs from its
            // predecessor: 18 from 17, for example. The last limb ends at joint 63 and so has
            // fifteen joints.
            const u32 parent = (i % 16 == 1) ? 0 : i - 1;
            joint.iParentKey = GFXSkeleton::ComputeJointKey(String(("Joint" + std::to_string(parent)).c_str()));
            joint.vLocalTranslation = Vector3(value(random), value(random), value(random));
            joint.qLocalRotation = rotation();
            joint.qOrientation = rotation();
        }
        // This must follow the loop, since absolute values depend on every parent link and local
        // transform. The flat loop reads the results as its bind pose.
        pSkeleton->ComputeAbsoluteValues();
        aInstances.resize(kPoseInstanceCount);
        for (GFXSkinningData*& instance : aInstances) {
            GFXSkinningData::Create(&instance);
            instance->SetSkeleton(pSkeleton);
        }
        aPoses.resize(size_t(kPoseInstanceCount) * kPoseJointCount);
        for (JointPose& pose : aPoses) {
            pose.vTranslation = Vector3(value(random), value(random), value(random));
            pose.qRotation = rotation();
            // Each scale factor lies between 0.9 and 1.1, so it is never zero or negative.
            pose.vScale = Vector3(1.0f, 1.0f, 1.0f) + Vector3(value(random), value(random), value(random)) * 0.1f;
        }
    }
    ~PosedSkeleton() {
        // The instances are released before the skeleton they were given.
        for (GFXSkinningData* instance : aInstances) instance->Release();
        pSkeleton->Release();
    }
};

PosedSkeleton& Posed() {
    static PosedSkeleton posed;
    return posed;
}

void BM_SkinningDataUnlock(benchmark::State& state) {
    PosedSkeleton& posed = Posed();
    for (auto _ : state) {
        // Starts again at the first pose on every iteration, then runs on through all the
        // instances without resetting between them.
        const JointPose* pose = posed.aPoses.data();
        for (GFXSkinningData* instance : posed.aInstances) {
            // Poses are written only between Lock and Unlock, and SetChanged comes before Unlock,
            // the step this benchmark is meant to time. Copying the poses in is part of the
            // measured time as well.
            instance->Lock(GFXSkinningData::kLockWrite);
            for (u32 j = 0; j < kPoseJointCount; ++j, ++pose) {
                GFXSkinningData::Joint& joint = instance->GetJointAt(j);
                joint.vPoseTranslation = pose->vTranslation;
                joint.qPoseRotation = pose->qRotation;
                joint.vPoseScale = pose->vScale;
            }
            instance->SetChanged();
            instance->Unlock();
        }
        benchmark::ClobberMemory();
    }
    const double joints = double(kPoseInstanceCount) * kPoseJointCount;
    state.SetItemsProcessed(int64_t(state.iterations() * joints));
    // The inverted rate gives time per joint rather than joints per second. An iteration of 640
    // microseconds over 6400 joints shows as 100 ns.
    state.counters["time_per_joint"] =
        benchmark::Counter(joints, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SkinningDataUnlock)->Unit(benchmark::kMicrosecond);

// The same matrices, joint by joint in an order that puts parents first, into a plain array:
// rotation and translation through the parent, the rotation from the bind pose, the scaled rows
// and the bind translation taken off.
void BM_SkinningMatricesFlatLoop(benchmark::State& state) {
    PosedSkeleton& posed = Posed();
    const GFXSkeleton& skeleton = *posed.pSkeleton;
    u8 parents[kPoseJointCount];
    skeleton.ComputeParentIndices(parents);
    std::vector<u32> order;
    std::vector<bool> placed(kPoseJointCount, false);
    // Sweeps the joints repeatedly, taking each one whose parent is already placed, until all are
    // in. It ends only if the parent links have no cycle. The work is done before timing starts.
    while (order.size() < kPoseJointCount) {
        for (u32 j = 0; j < kPoseJointCount; ++j) {
            if (!placed[j] && (parents[j] == GFXSkeleton::kNoJoint || placed[parents[j]])) {
                placed[j] = true;
                order.push_back(j);
            }
        }
    }
    struct Current {
        Vector3 t, s;
        Quaternion r;
    };
    // One set is reused for all instances. That works because the order puts parents first, so a
    // joint never reads its parent's entry from the previous instance.
    std::vector<Current> current(kPoseJointCount);
    std::vector<Matrix44> matrices(size_t(kPoseInstanceCount) * kPoseJointCount);
    for (auto _ : state) {
        for (u32 i = 0; i < kPoseInstanceCount; ++i) {
            const JointPose* poses = &posed.aPoses[size_t(i) * kPoseJointCount];
            Matrix44* out = &matrices[size_t(i) * kPoseJointCount];
            for (const u32 j : order) {
                const GFXSkeleton::Joint& bind = skeleton.GetJointAt(j);
                Current& c = current[j];
                // The joint's fixed orientation is applied to the pose first, and the parent's
                // current rotation is multiplied on afterwards; swapping the factors would give a
                // different rotation.
                c.r = poses[j].qRotation * bind.qOrientation;
                c.t = poses[j].vTranslation;
                c.s = poses[j].vScale;
                if (parents[j] != GFXSkeleton::kNoJoint) {
                    const Current& p = current[parents[j]];
                    c.r = c.r * p.r;
                    // The parent's scale stretches only the offset to the child. It is not
                    // multiplied into c.s, so scale does not build up along a limb.
                    c.t = JointMath::Rotate(Vector3(c.t.x * p.s.x, c.t.y * p.s.y, c.t.z * p.s.z), p.r) + p.t;
                }
                // The conjugate undoes the bind rotation only if that quaternion has unit length.
                // What remains is the turn from the bind pose to the current one.
                const Quaternion d = bind.qAbsoluteRotation.GetConjugate() * c.r;
                // Dividing by the squared length keeps the matrix a pure rotation even if rounding
                // has moved d away from unit length. For an unrotated joint, d = (0, 0, 0, 1)
                // gives k = 2 and the rows reduce to the scale alone.
                const float k = 2.0f / (d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w);
                float* m = out[j].m;
                m[0] = (1.0f - k * (d.y * d.y + d.z * d.z)) * c.s.x;
                m[1] = k * (d.x * d.y - d.w * d.z) * c.s.x;
                m[2] = k * (d.x * d.z + d.w * d.y) * c.s.x;
                m[4] = k * (d.x * d.y + d.w * d.z) * c.s.y;
                m[5] = (1.0f - k * (d.x * d.x + d.z * d.z)) * c.s.y;
                m[6] = k * (d.y * d.z - d.w * d.x) * c.s.y;
                m[8] = k * (d.x * d.z - d.w * d.y) * c.s.z;
                m[9] = k * (d.y * d.z + d.w * d.x) * c.s.z;
                m[10] = (1.0f - k * (d.x * d.x + d.y * d.y)) * c.s.z;
                m[3] = m[7] = m[11] = 0.0f;
                const Vector3& b = bind.vAbsoluteTranslation;
                // Chosen so that a vertex at the joint's bind position lands on its current
                // position. Without rotation or scale, a bind x of 1 and a current x of 3 give 3 -
                // 1 = 2, which moves a vertex at 1 to 3.
                m[12] = c.t.x - (b.x * m[0] + b.y * m[4] + b.z * m[8]);
                m[13] = c.t.y - (b.x * m[1] + b.y * m[5] + b.z * m[9]);
                m[14] = c.t.z - (b.x * m[2] + b.y * m[6] + b.z * m[10]);
                m[15] = 1.0f;
            }
        }
        benchmark::DoNotOptimize(matrices.data());
        benchmark::ClobberMemory();
    }
    // Both paths must agree on the matrices of the last pose.
    GFXSkinningData* last = posed.aInstances.back();
    // The comparison reads the matrices that BM_SkinningDataUnlock left in the shared instances,
    // so that benchmark has to run earlier in the same process.
    const Matrix44* flat = &matrices[size_t(kPoseInstanceCount - 1) * kPoseJointCount];
    for (u32 j = 0; j < kPoseJointCount; ++j) {
        for (u32 e = 0; e < 16; ++e) {
            // The two paths may round differently, so elements may differ by up to 0.001. The
            // check sits after the timed loop and costs no measured time.
            if (std::fabs(flat[j].m[e] - last->GetJointAt(j).mSkinning.m[e]) > 1e-3f)
                state.SkipWithError("the flat loop's matrices differ from the skinning data's");
        }
    }
    const double joints = double(kPoseInstanceCount) * kPoseJointCount;
    state.SetItemsProcessed(int64_t(state.iterations() * joints));
    state.counters["time_per_joint"] =
        benchmark::Counter(joints, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SkinningMatricesFlatLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
