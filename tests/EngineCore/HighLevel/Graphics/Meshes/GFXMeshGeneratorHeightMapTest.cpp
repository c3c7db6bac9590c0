// Mesh generator: the height field, its tiles and samples, its progress reports in phase order,
// and the inputs it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "tests/EngineCore/HighLevel/Graphics/Meshes/MeshTestSupport.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::HeldMesh;
using Velmora::Test::MeshVertex;

// (phase, step, step count) at each report; the plain hook's call count; the data hook's values.
std::vector<std::tuple<u32, u32, u32>> gReports;
u32 gPlainCalls = 0;
std::vector<u32> gUserData;

void OnProgress() { ++gPlainCalls; }
void OnProgressData(u32 userData) {
    const GFXMeshGenerator* g = GFXMeshGenerator::GetInstance();
    gReports.emplace_back(g->GetPhase(), g->GetCurrentStep(), g->GetStepCount());
    gUserData.push_back(userData);
}

class GFXMeshGeneratorHeightMap : public ::testing::Test {
protected:
    void SetUp() override {
        gReports.clear();
        gUserData.clear();
        gPlainCalls = 0;
        GFXMeshGenerator::GetInstance()->SetProgressCallbacks(OnProgress, OnProgressData, 77);
    }
    void TearDown() override { GFXMeshGenerator::GetInstance()->SetProgressCallbacks(nullptr, nullptr, 0); }
};

std::vector<MeshVertex> Corners(const GFXMeshSubset* subset) {
    const std::vector<MeshVertex> vertices = Velmora::Test::ReadVertices(subset->GetVB());
    std::vector<MeshVertex> corners;
    for (u32 index : Velmora::Test::ReadIndices(subset->GetIB())) corners.push_back(vertices.at(index));
    return corners;
}

TEST_F(GFXMeshGeneratorHeightMap, TilesShareTheirBordersAndCarryTheSamples) {
    // 5 x 4 samples in tiles of at most 3 x 3: columns 0-2 and 2-4, rows 0-2 and 2-3.
    const u32 width = 5, depth = 4;
    std::vector<u8> heights(width * depth);
    for (u32 k = 0; k < heights.size(); ++k) heights[k] = u8(k * 13);
    const Vector3 scale(2, 0.5f, 3);
    HeldMesh mesh;
    ASSERT_TRUE(GFXMeshGenerator::GetInstance()->GenerateHeightMap(mesh.p, scale, width, depth, heights.data(), 3));
    ASSERT_EQ(mesh->GetSubsetCount(), 4u);
    const u32 cornersPerTile[4] = {24, 24, 12, 12};
    std::vector<u32> cellsSeen(width * depth, 0);
    for (u32 s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        const GFXMeshSubset* subset = mesh->GetSubsetAt(s);
        EXPECT_TRUE(subset->GetFlags() & GFXMeshSubset::kFlagIndexed);
        const std::vector<MeshVertex> corners = Corners(subset);
        ASSERT_EQ(corners.size(), cornersPerTile[s]);
        for (size_t t = 0; t < corners.size(); t += 3) {
            u32 lowX = width, lowZ = depth;
            for (u32 k = 0; k < 3; ++k) {
                const MeshVertex& c = corners[t + k];
                // Back to the sample: x from -width / 2, z from -depth / 2, in steps of the scale.
                const float fx = c.p[0] / scale.x + 2.5f, fz = c.p[2] / scale.z + 2.0f;
                const u32 x = u32(std::lround(fx)), z = u32(std::lround(fz));
                ASSERT_FLOAT_EQ(fx, float(x));
                ASSERT_FLOAT_EQ(fz, float(z));
                ASSERT_LT(x, width);
                ASSERT_LT(z, depth);
                EXPECT_FLOAT_EQ(c.p[1], heights[z * width + x] * scale.y);
                EXPECT_FLOAT_EQ(c.uv[0], float(x) / (width - 1));
                EXPECT_FLOAT_EQ(c.uv[1], float(z) / (depth - 1));
                EXPECT_GT(c.n[1], 0.0f);
                lowX = std::min(lowX, x);
                lowZ = std::min(lowZ, z);
            }
            ++cellsSeen[lowZ * width + lowX];
        }
    }
    // Every cell of the field is covered by exactly two triangles.
    for (u32 z = 0; z + 1 < depth; ++z) {
        for (u32 x = 0; x + 1 < width; ++x) EXPECT_EQ(cellsSeen[z * width + x], 2u) << x << ", " << z;
    }
    // The bounding volumes are the field's.
    EXPECT_FLOAT_EQ(mesh->GetBoundingBox().min.x, -5.0f);
    EXPECT_FLOAT_EQ(mesh->GetBoundingBox().max.x, 3.0f);
    EXPECT_FLOAT_EQ(mesh->GetBoundingBox().min.z, -6.0f);
    EXPECT_FLOAT_EQ(mesh->GetBoundingBox().max.z, 3.0f);
}

TEST_F(GFXMeshGeneratorHeightMap, ProgressRunsOverTheSamplesThenOverFourSteps) {
    const u32 width = 5, depth = 4;
    const std::vector<u8> heights(width * depth, 9);
    HeldMesh mesh;
    ASSERT_TRUE(GFXMeshGenerator::GetInstance()->GenerateHeightMap(mesh.p, Vector3(1, 1, 1), width, depth,
                                                                   heights.data(), 3));
    // The four tiles own 4, 6, 4 and 6 samples.
    const std::vector<std::tuple<u32, u32, u32>> expected = {
        {0, 0, 20}, {0, 4, 20}, {0, 10, 20}, {0, 14, 20}, {0, 20, 20},
        {1, 0, 4},  {1, 1, 4},  {1, 2, 4},   {1, 3, 4},   {1, 4, 4},
    };
    EXPECT_EQ(gReports, expected);
    EXPECT_EQ(gPlainCalls, expected.size());
    EXPECT_EQ(gUserData, std::vector<u32>(expected.size(), 77u));
    // A flat field: every normal straight up.
    for (u32 s = 0; s < mesh->GetSubsetCount(); ++s) {
        for (const MeshVertex& c : Corners(mesh->GetSubsetAt(s))) {
            EXPECT_NEAR(c.n[0], 0.0f, 1e-6f);
            EXPECT_NEAR(c.n[1], 1.0f, 1e-6f);
            EXPECT_NEAR(c.n[2], 0.0f, 1e-6f);
        }
    }
}

TEST_F(GFXMeshGeneratorHeightMap, OnlyTheNewTilesAreFinishedAndSmallTilesHoldOneCell) {
    HeldMesh mesh;
    // A subset already in the mesh keeps its own vertices, unindexed.
    HeldMesh::AddTo(*mesh, {Velmora::Test::Vertex(0, 0, 0), Velmora::Test::Vertex(1, 0, 0),
                            Velmora::Test::Vertex(0, 1, 0)});
    const std::vector<u8> heights(9, 0);
    // A tile size of 1 counts as 2: one cell per tile.
    ASSERT_TRUE(GFXMeshGenerator::GetInstance()->GenerateHeightMap(mesh.p, Vector3(1, 1, 1), 3, 3, heights.data(), 1));
    ASSERT_EQ(mesh->GetSubsetCount(), 5u);
    EXPECT_EQ(mesh->GetSubsetAt(0)->GetIB(), nullptr);
    EXPECT_EQ(Velmora::Test::ReadVertices(mesh->GetSubsetAt(0)->GetVB())[0].n[2], 1.0f);
    for (u32 s = 1; s < 5; ++s) EXPECT_EQ(mesh->GetSubsetAt(s)->GetIB()->GetIndexCount(), 6u);
}

TEST_F(GFXMeshGeneratorHeightMap, MissingInputsAndEmptyGridsAreRefused) {
    GFXMeshGenerator* g = GFXMeshGenerator::GetInstance();
    const std::vector<u8> heights(16, 1);
    const Vector3 scale(1, 1, 1);
    HeldMesh mesh;
    EXPECT_FALSE(g->GenerateHeightMap(nullptr, scale, 4, 4, heights.data(), 2));
    EXPECT_FALSE(g->GenerateHeightMap(mesh.p, scale, 4, 4, nullptr, 2));
    EXPECT_FALSE(g->GenerateHeightMap(mesh.p, scale, 4, 4, heights.data(), 0));
    EXPECT_FALSE(g->GenerateHeightMap(mesh.p, scale, 0, 4, heights.data(), 2));
    EXPECT_FALSE(g->GenerateHeightMap(mesh.p, scale, 4, 0, heights.data(), 2));
    // One row or column of samples has no cell.
    EXPECT_FALSE(g->GenerateHeightMap(mesh.p, scale, 1, 16, heights.data(), 2));
    EXPECT_FALSE(g->GenerateHeightMap(mesh.p, scale, 16, 1, heights.data(), 2));
    EXPECT_EQ(mesh->GetSubsetCount(), 0u);
    EXPECT_TRUE(gReports.empty());
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
