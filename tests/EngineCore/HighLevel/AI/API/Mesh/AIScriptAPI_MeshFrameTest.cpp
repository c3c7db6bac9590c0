// The "mesh" package against frames that llvmpipe drew: the demo Stage's block shows a runtime
// mesh whose one subset, a flat quad under the light, a script builds with the package's rows; the
// quad is drawn where the test projects it. An index value a plug-in writes past its four vertices
// leaves the frame drawn without the quad, and one warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPI_Mesh.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShape.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageTwins.h"
#include "tests/EngineCore/HighLevel/AI/API/StageBlockFrameFixture.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererDemoSceneFixture.h"
#include "tests/data/DemoGame/DemoStage.h"
#include "tests/support/LogRecorder.h"

namespace Velmora {
namespace EngineCore {
namespace MeshFrameTest {

namespace Stage = Velmora::Test::DemoStage;

// The quad's corners in the block's own space: a square of half size 0.6 half a unit above the
// block's top, wound to face up.
const float kHalf = 0.6f, kHeight = 1.5f;
const Vector3 kCorners[4] = {
    {-kHalf, kHeight, -kHalf}, {-kHalf, kHeight, kHalf}, {kHalf, kHeight, kHalf}, {kHalf, kHeight, -kHalf}};
const u32 kIndices[6] = {0, 1, 2, 0, 2, 3};

// The statements that write the six indices into the quad's subset through the twins named.
std::string WriteIndices(const char* twins, const u32 (&indices)[6]) {
    std::string list;
    for (const u32 i : indices) list += (list.empty() ? "" : ", ") + std::to_string(i);
    return std::string("local M = ") + twins +
           ".mesh local m = shape.getMesh ( block ( ) ) "
           "M.lockSubsetIndexBuffer ( m, 0, 0, mesh.kLockModeWrite ) "
           "for i, v in ipairs ( { " +
           list +
           " } ) do M.setSubsetIndexValue ( m, 0, 0, i - 1, v ) end "
           "M.unlockSubsetIndexBuffer ( m, 0, 0 )";
}

std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    return text;
}

class AIScriptAPI_MeshFrameTest : public StageBlockFrameFixture {
protected:
    void SetUp() override {
        StageBlockFrameFixture::SetUp();
        if (HasFatalFailure()) return;
        Expose(AIScriptAPI_Mesh::oInstance);
        ASSERT_TRUE(RunCommand(Velmora::Test::PackageTwins::Bind({"mesh"})));
        // The block's material stays the instance's first: the new mesh's one subset takes it.
        std::string build =
            "local m = shape.createRuntimeMesh ( block ( ), false ) mesh.addSubset ( m ) "
            "mesh.createSubsetVertexBuffer ( m, 0, 4 ) mesh.lockSubsetVertexBuffer ( m, 0, mesh.kLockModeWrite ) ";
        for (u32 v = 0; v < 4; ++v) {
            const std::string at = "m, 0, " + std::to_string(v) + ", ";
            build += "mesh.setSubsetVertexPosition ( " + at + Number(kCorners[v].x) + ", " + Number(kCorners[v].y) +
                     ", " + Number(kCorners[v].z) + " ) mesh.setSubsetVertexNormal ( " + at +
                     "0, 1, 0 ) mesh.setSubsetVertexTexCoord ( " + at + "0, 0.5, 0.5 ) ";
        }
        build +=
            "mesh.unlockSubsetVertexBuffer ( m, 0 ) mesh.createSubsetIndexBuffer ( m, 0, 0, 6 ) "
            "mesh.updateBoundingVolumes ( m )";
        ASSERT_TRUE(RunCommand(build));
        ASSERT_TRUE(RunCommand(WriteIndices("scriptTwins", kIndices)));
        const GFXMesh* mesh = AIScriptAPIShape::GetMeshOf(pBlock);
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->GetSubsetCount(), 1u);
    }
    // Whether the pixel where a point of the quad's plane at (fx, fz) times its half size is drawn
    // shows the quad's texel lit straight from above.
    bool ShowsQuadAt(const std::vector<unsigned char>& frame, float fx, float fz) const {
        int x = 0, y = 0;
        ProjectLocal(Vector3(fx * kHalf, kHeight, fz * kHalf), x, y);
        EXPECT_TRUE(IsInFrame(x, y));
        const unsigned char* p = &frame[(size_t(y) * kDemoSceneWidth + size_t(x)) * 4];
        const u32 rgba = (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | p[3];
        return DemoSceneColorsNear(rgba,
                                   DemoSceneLit(Stage::BlockTexel(), Stage::MaterialAmbient(), Stage::SceneAmbient(),
                                                Stage::MaterialDiffuse(), Stage::LightColor(), 1.0f));
    }
};

// Inside the quad (its centre and 85% of the way to each corner) the lit texel shows; 125% of the
// way out it does not: the block's own mesh is gone.
TEST_F(AIScriptAPI_MeshFrameTest, TheQuadIsDrawnWhereItProjects) {
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const std::vector<unsigned char> frame = ReadFrame();
    EXPECT_TRUE(ShowsQuadAt(frame, 0.0f, 0.0f));
    for (const Vector3& c : kCorners) {
        const float sx = c.x / kHalf, sz = c.z / kHalf;
        EXPECT_TRUE(ShowsQuadAt(frame, sx * 0.85f, sz * 0.85f)) << sx << ", " << sz;
        EXPECT_FALSE(ShowsQuadAt(frame, sx * 1.25f, sz * 1.25f)) << sx << ", " << sz;
    }
}

// 60000 written into the quad's indices: the subset is skipped frame after frame with one warning,
// and the frame still draws; indices written back in range bring the quad back.
TEST_F(AIScriptAPI_MeshFrameTest, AnIndexPastTheVerticesLeavesTheQuadOut) {
    const u32 broken[6] = {0, 1, 60000, 0, 2, 3};
    ASSERT_TRUE(RunCommand(WriteIndices("nativeTwins", broken)));
    Velmora::Test::LogRecorder log;
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(pRenderer->Draw(pScene, true));
        EXPECT_FALSE(ShowsQuadAt(ReadFrame(), 0.0f, 0.0f)) << frame;
    }
    const std::string warning = "2:Index 60000 reaches past the 4 vertices: the subset is not drawn";
    EXPECT_EQ(std::count(log.Get().begin(), log.Get().end(), warning), 1);

    ASSERT_TRUE(RunCommand(WriteIndices("scriptTwins", kIndices)));
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_TRUE(ShowsQuadAt(ReadFrame(), 0.0f, 0.0f));
}

// Vertices moved under a read lock change only the buffer's own copy: the frame still shows the
// quad where it was, until a write lock's unlock sends the moved copy.
TEST_F(AIScriptAPI_MeshFrameTest, AReadLockNeverUploads) {
    for (const char* twins : Velmora::Test::PackageTwins::kTwins) {
        const std::string move = std::string("local M = ") + twins +
                                 ".mesh local m = shape.getMesh ( block ( ) ) "
                                 "M.lockSubsetVertexBuffer ( m, 0, mesh.kLockModeRead ) "
                                 "for v = 0, 3 do local x, y, z = M.getSubsetVertexPosition ( m, 0, v ) "
                                 "M.setSubsetVertexPosition ( m, 0, v, x + 5, y, z ) end "
                                 "M.unlockSubsetVertexBuffer ( m, 0 )";
        ASSERT_TRUE(RunCommand(move)) << twins;
        ASSERT_TRUE(pRenderer->Draw(pScene, true));
        EXPECT_TRUE(ShowsQuadAt(ReadFrame(), 0.0f, 0.0f)) << twins;
        const std::string send = std::string("local M = ") + twins +
                                 ".mesh local m = shape.getMesh ( block ( ) ) "
                                 "M.lockSubsetVertexBuffer ( m, 0, mesh.kLockModeWrite ) "
                                 "M.unlockSubsetVertexBuffer ( m, 0 )";
        ASSERT_TRUE(RunCommand(send)) << twins;
        ASSERT_TRUE(pRenderer->Draw(pScene, true));
        EXPECT_FALSE(ShowsQuadAt(ReadFrame(), 0.0f, 0.0f)) << twins;
        // Back in place for the other twin.
        ASSERT_TRUE(RunCommand(std::string("local M = ") + twins +
                               ".mesh local m = shape.getMesh ( block ( ) ) "
                               "M.lockSubsetVertexBuffer ( m, 0, mesh.kLockModeReadWrite ) "
                               "for v = 0, 3 do local x, y, z = M.getSubsetVertexPosition ( m, 0, v ) "
                               "M.setSubsetVertexPosition ( m, 0, v, x - 5, y, z ) end "
                               "M.unlockSubsetVertexBuffer ( m, 0 )"));
        ASSERT_TRUE(pRenderer->Draw(pScene, true));
        ASSERT_TRUE(ShowsQuadAt(ReadFrame(), 0.0f, 0.0f)) << twins;
    }
}

}  // namespace MeshFrameTest
}  // namespace EngineCore
}  // namespace Velmora
