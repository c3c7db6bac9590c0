// AIScriptAPIMesh: vertex positions, normals and tangents blended between two subsets.
#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPIMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Blends one vertex component of a base and a target subset into a destination subset. Each public
// method names its component and passes either a factor or a maximum distance, with 0 for the
// other, to MorphSubsets, which resolves the three subsets and calls Morph on the destination. The
// subsets may belong to different meshes, and nothing is written unless all three have a vertex
// buffer.
enum class MorphedComponent { kPositions, kNormals, kTangents };

// Runs the subset morph when the three meshes resolve and the three subsets exist with vertices.
void MorphSubsets(GFXMesh* mesh, u32 subset, GFXMesh* base, u32 baseSubset, GFXMesh* target, u32 targetSubset,
                  MorphedComponent component, float factor, float maxDistance) {
    GFXMeshSubset* destination = AIScriptAPIMesh::GetSubset(mesh, subset);
    const GFXMeshSubset* from = AIScriptAPIMesh::GetSubset(base, baseSubset);
    const GFXMeshSubset* to = AIScriptAPIMesh::GetSubset(target, targetSubset);
    // One missing piece cancels the whole morph silently, as the methods return nothing to the
    // caller.
    if (!destination || !from || !to || !destination->GetVB() || !from->GetVB() || !to->GetVB()) return;
    // Exactly one of the three flags is true, so morphing positions and normals together takes two
    // calls.
    destination->Morph(from, to, factor, component == MorphedComponent::kPositions,
                       component == MorphedComponent::kNormals, component == MorphedComponent::kTangents, maxDistance);
}
}  // namespace

void AIScriptAPIMesh::MorphSubsetVertexPositions(GFXMesh* mesh, u32 subset, GFXMesh* base, u32 baseSubset,
                                                 GFXMesh* target, u32 targetSubset, float factor) {
    MorphSubsets(mesh, subset, base, baseSubset, target, targetSubset, MorphedComponent::kPositions, factor, 0.0f);
}

void AIScriptAPIMesh::MorphSubsetVertexPositionsAbsolute(GFXMesh* mesh, u32 subset, GFXMesh* base, u32 baseSubset,
                                                         GFXMesh* target, u32 targetSubset, float maxDistance) {
    // The factor is fixed at 0 here and the distance is what steers the morph; the other three
    // methods do the reverse.
    MorphSubsets(mesh, subset, base, baseSubset, target, targetSubset, MorphedComponent::kPositions, 0.0f, maxDistance);
}

void AIScriptAPIMesh::MorphSubsetVertexNormals(GFXMesh* mesh, u32 subset, GFXMesh* base, u32 baseSubset,
                                               GFXMesh* target, u32 targetSubset, float factor) {
    MorphSubsets(mesh, subset, base, baseSubset, target, targetSubset, MorphedComponent::kNormals, factor, 0.0f);
}

void AIScriptAPIMesh::MorphSubsetVertexTangents(GFXMesh* mesh, u32 subset, GFXMesh* base, u32 baseSubset,
                                                GFXMesh* target, u32 targetSubset, float factor) {
    // Tangents are blended from those the base and target hold, not rebuilt from the morphed
    // positions; ComputeSubsetVertexTangents does the rebuilding.
    MorphSubsets(mesh, subset, base, baseSubset, target, targetSubset, MorphedComponent::kTangents, factor, 0.0f);
}

}  // namespace EngineCore
}  // namespace Velmora
