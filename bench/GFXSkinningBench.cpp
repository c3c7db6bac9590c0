// Processor skinning: vertices per second through the device's skinning step (positions, normals,
// texture coordinates into the shared skinning buffer) against a plain scalar loop doing the same
// arithmetic on the same vertex data into a plain array.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

using namespace Velmora::EngineCore;

namespace {

typedef GFXVertexBuffer VB;

const u32 kVertexCount = 20000;
const u32 kJointCount = 32;

// A mesh with four influences per vertex and its joints, made once.
struct SkinnedMesh {
    VB* pBuffer = nullptr;
    std::vector<Matrix44> aJoints;

    SkinnedMesh() {
        std::mt19937 random(1);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        aJoints.resize(kJointCount);
        for (Matrix44& joint : aJoints) {
            for (float& element : joint.m) element = value(random);
            joint.m[3] = joint.m[7] = joint.m[11] = 0.0f;
            joint.m[15] = 1.0f;
        }
        VB::Create(VB::kFormatPositionNormalTexSkin, VB::kUsageSystemMemory, 0, kVertexCount, &pBuffer);
        pBuffer->Lock(VB::kLockWrite, 0, 0, VB::kLockOptionNone);
        for (u32 v = 0; v < kVertexCount; ++v) {
            for (VB::Component c : {VB::kPosition, VB::kNormal})
                for (u32 i = 0; i < 3; ++i) pBuffer->GetLockedComponent<float>(c, v)[i] = value(random);
            for (u32 i = 0; i < 4; ++i) {
                pBuffer->GetLockedComponent<u8>(VB::kSkinningWeights, v)[i] = u8(i == 3 ? 255 - 3 * 60 : 60);
                pBuffer->GetLockedComponent<u8>(VB::kSkinningJoints, v)[i] = u8(random() % kJointCount);
            }
        }
        pBuffer->Unlock();
        pBuffer->SetSkinningMaxWeights(4);
    }
    ~SkinnedMesh() { pBuffer->Release(); }
};

SkinnedMesh& Mesh() {
    static SkinnedMesh mesh;
    return mesh;
}

void BM_SkinningThroughTheDevice(benchmark::State& state) {
    SkinnedMesh& mesh = Mesh();
    GFXDevice device;
    GFXLight light = {GFXLight::kTypeDirectional, 0, Vector3(0, 0, 1), 0.0f, GFXColor(0xFFFFFFFFu)};
    device.oInput.aPassDirectionalLights.Add(&light);
    device.SetCurrentVertexBuffer(mesh.pBuffer);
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
    const u32 stride = mesh.pBuffer->GetStride();
    const u8* in = mesh.pBuffer->GetVertexData();
    std::vector<float> out(size_t(kVertexCount) * 11);
    for (auto _ : state) {
        for (u32 v = 0; v < kVertexCount; ++v) {
            const u8* vertex = in + size_t(v) * stride;
            float p[8];
            std::memcpy(p, vertex, sizeof(p));
            const u8* weights = vertex + 32;
            const u8* joints = vertex + 36;
            float sp[3] = {0, 0, 0}, sn[3] = {0, 0, 0};
            for (u32 i = 0; i < 4 && weights[i] != 0; ++i) {
                const float* m = mesh.aJoints[joints[i]].m;
                const float w = weights[i] * (1.0f / 255.0f);
                for (u32 r = 0; r < 3; ++r) {
                    sp[r] += w * (m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r]);
                    sn[r] += w * (m[r] * p[3] + m[4 + r] * p[4] + m[8 + r] * p[5]);
                }
            }
            const float lengthSquared = sn[0] * sn[0] + sn[1] * sn[1] + sn[2] * sn[2];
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
