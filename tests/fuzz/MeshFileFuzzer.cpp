// Fuzz target of the mesh loader. Input: a whole mesh file (engine header, flags, volumes, subset
// records with their buffer records, skeleton name); a skeleton named "Seed" exists for it to
// link. A mesh that loads is measured, picked with segments and boxes, given tangents and runtime
// unindexed copies, morphed subset into subset, pruned of unused joints, copied and optimised,
// then saved and loaded again.
#include <cstdint>
#include <cstdlib>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Core/Math/Ray3.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/RecordBytes.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::KernelScope;

namespace {

// A version 2 skeleton of two joints keyed 1 and 2.
void WriteSeedSkeleton() {
    Velmora::Test::RecordBytes bytes;
    bytes.Str("WbX").U8(2).U32(0).U32(2);
    for (u32 key = 1; key <= 2; ++key) {
        Velmora::Test::RecordBytes joint;
        joint.U32(key).Vec3(0, float(key), 0).Quat(0, 0, 0, 1).Quat(0, 0, 0, 1).Vec3(1, 1, 1).U32(key - 1);
        bytes.Section(joint);
    }
    Velmora::Fuzz::WriteScratchFile("Resources/Skeletons/Seed.ske", bytes.Get().data(), bytes.Size());
}

void Exercise(GFXMesh& mesh) {
    mesh.ComputeBoundingVolumes();
    const Vector3 ends[] = {Vector3(-5, 0.1f, 0.2f), Vector3(5, 0.3f, -0.1f), Vector3(0.2f, 5, 0.1f),
                            Vector3(0.1f, -5, 0.3f)};
    for (u32 i = 0; i < 4; i += 2) {
        Array<u32> subsets, triangles;
        Array<float> distances;
        mesh.SearchIntersectingSubsets(Ray3(ends[i], ends[i + 1]), subsets, &distances, &triangles);
        if (subsets.GetCount() != distances.GetCount() || subsets.GetCount() != triangles.GetCount()) std::abort();
        Array<u32> first;
        mesh.SearchIntersectingSubsets(Ray3(ends[i], ends[i + 1]), first, nullptr, nullptr);
    }
    Array<Vector3> corners;
    mesh.SearchIntersectingTriangles(Box(Vector3(-1, -1, -1), Vector3(1, 1, 1)), corners);
    if (corners.GetCount() % 3 != 0) std::abort();
    mesh.UpdateBoundingVolumes();

    const u32 count = mesh.GetSubsetCount();
    for (u32 i = 0; i < count; ++i) {
        GFXMeshSubset* subset = mesh.GetSubsetAt(i);
        subset->BuildRuntimeUnindexedData();
        subset->BuildTangentSpace();
        subset->Morph(mesh.GetSubsetAt(0), mesh.GetSubsetAt(count - 1 - i), 0.5f, true, true, true, i % 2 ? 0.25f : 0.0f);
        subset->InvalidateRuntimeUnindexedData();
        subset->RemoveUnusedInfluencingJoints();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    WriteSeedSkeleton();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFFu) return 0;
    KernelScope kernel;
    if (Velmora::Fuzz::WriteScratchFile("Resources/Meshes/Fuzz.msh", data, size).empty()) return 0;

    GFXMesh* mesh = nullptr;
    if (!GFXMesh::Create(&mesh)) return 0;
    mesh->SetName(String("Fuzz"));
    if (mesh->Load()) {
        Exercise(*mesh);
        GFXMesh* copy = nullptr;
        if (GFXMesh::Create(&copy)) {
            copy->Copy(mesh);
            if (copy->GetSubsetCount() != mesh->GetSubsetCount()) std::abort();
            copy->Optimize();
            copy->ComputeAverageNormals();
            copy->Release();
        }
        const u32 count = mesh->GetSubsetCount();
        if (mesh->Save(String()) && (!mesh->Load() || mesh->GetSubsetCount() != count)) std::abort();
    }
    mesh->Release();
    return 0;
}
