// Combining a group of 1,000 shape children of 1,000 vertices each into one mesh, against a plain
// memcpy of the same vertex bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

using namespace Velmora::EngineCore;

namespace {

// Both benchmarks take their sizes from these two counts: 1,000 x 1,000 vertices of 32 bytes make
// 32,000,000 vertex bytes per iteration.
const u32 kChildren = 1000;
const u32 kVertices = 1000;

// A group of shape children, each a subset of kVertices vertices (indexed), one material.
Object* MakeCombinableGroup(ObjectFactory* factory, GFXMaterial* material) {
    Object* group = factory->CreateObject(Object::kTypeGroup, 0);
    for (u32 i = 0; i < kChildren; ++i) {
        Object* child = factory->CreateObject(Object::kTypeShape, 0);
        GFXMesh* mesh = nullptr;
        GFXMesh::Create(&mesh);
        GFXMeshSubset* subset = mesh->CreateSubset();
        GFXVertexBuffer* vb = nullptr;
        GFXVertexBuffer::Create(GFXVertexBuffer::kFormatPositionNormalTex, GFXVertexBuffer::kUsageStatic, 0, kVertices,
                                &vb);
        if (vb->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
            float* data = reinterpret_cast<float*>(vb->GetLockPointer());
            // A vertex is 8 floats (position 3, normal 3, texture coordinates 2), so this writes
            // 8,000 floats. The values run from 0 to 0.96 and repeat every 97 floats; as 97 is no
            // multiple of 8, neighbouring vertices differ: vertex 0 starts at 0, vertex 1 at 0.08.
            for (u32 v = 0; v < kVertices * 8; ++v) data[v] = float(v % 97) * 0.01f;
        }
        vb->Unlock();
        subset->SetVB(vb);
        // Gives up the creating reference only after the subset has been handed the buffer; the
        // index buffer, mesh and child below follow the same order.
        vb->Release();
        GFXIndexBuffer* ib = nullptr;
        GFXIndexBuffer::Create(2, GFXIndexBuffer::kUsageStatic, 0, kVertices, &ib);
        // Index k names vertex k, so no vertex is shared or left out.
        if (ib->Lock(GFXIndexBuffer::kLockWrite, 0, 0, GFXIndexBuffer::kLockOptionNone))
            for (u32 k = 0; k < kVertices; ++k) ib->SetLockedIndex(k, k);
        ib->Unlock();
        subset->SetIB(ib);
        ib->Release();
        auto* shape = static_cast<ObjectShapeAttributes*>(child->GetAttributes(Object::kTypeShape));
        shape->CreateMeshInstance(mesh);
        // The instance exists only after CreateMeshInstance, so the material has to come second.
        // Every child gets the same one.
        shape->GetMeshInstance()->SetMaterial(0, material);
        mesh->Release();
        // Lays the children out in rows of 32 by integer division: child 999 lands at x = 7, z =
        // 31.
        child->GetTransform().SetTranslation(Vector3(float(i % 32), 0.0f, float(i / 32)), kParentSpace);
        group->GetGroupAttributes()->AddSubObject(child, false, kInvalidIndex);
        child->Release();
    }
    return group;
}

}  // namespace

static void BM_CombineObjectsGroup(benchmark::State& state) {
    Kernel* kernel = Kernel::GetInstance();
    kernel->Init(Kernel::kModeRuntime);
    ObjectFactory* factory = kernel->GetObjectFactory();
    GFXMaterial* material = nullptr;
    GFXMaterial::Create(&material);
    Object* group = MakeCombinableGroup(factory, material);
    for (auto _ : state) {
        // A new target for each iteration keeps one merge from building on the last; its creation
        // and release are timed too.
        Object* target = factory->CreateObject(u32(0), Object::kRuntimeIDFlag | 1u);
        if (!Object::CombineObjectsGroup(group, target, String(""), true)) state.SkipWithError("combining failed");
        target->Release();
    }
    // Counts vertex bytes only, leaving out the indices, to match the memcpy run.
    state.SetBytesProcessed(state.iterations() * int64_t(kChildren) * kVertices * 32);
    // The objects came from the kernel's factory, so they go before Shutdown.
    group->Release();
    material->Release();
    kernel->Shutdown();
}
BENCHMARK(BM_CombineObjectsGroup)->Unit(benchmark::kMillisecond);

// The floor: the same vertex bytes copied once into one buffer.
static void BM_CombineObjectsGroupMemcpyFloor(benchmark::State& state) {
    const size_t childBytes = size_t(kVertices) * 32;
    // One heap block per child, filled before timing starts.
    std::vector<std::vector<unsigned char>> children(kChildren, std::vector<unsigned char>(childBytes, 1));
    for (auto _ : state) {
        // Allocating and zeroing the 32,000,000 bytes falls inside the timed loop.
        std::vector<unsigned char> merged(childBytes * kChildren);
        // Child i starts at i x 32,000; the last one, at 31,968,000, ends exactly at the buffer's
        // end.
        for (u32 i = 0; i < kChildren; ++i) std::memcpy(merged.data() + i * childBytes, children[i].data(), childBytes);
        benchmark::DoNotOptimize(merged.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kChildren) * kVertices * 32);
}
BENCHMARK(BM_CombineObjectsGroupMemcpyFloor)->Unit(benchmark::kMillisecond);
