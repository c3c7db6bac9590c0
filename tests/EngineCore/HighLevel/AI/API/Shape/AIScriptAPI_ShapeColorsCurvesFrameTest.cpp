// The "shape" package's curves and vertex colours against frames that llvmpipe drew on the demo
// Stage: a curve a script adds to the block, red at its start and blue at its end, is drawn where
// the test projects it with the colour of its place along it; the block painted red through the
// colour rows is lit as the test computes with red vertex colours; and a bake through the rows
// draws the same frame as the scene's lightmap manager asked directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShape.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Scene/SceneLightmapManager.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageTwins.h"
#include "tests/EngineCore/HighLevel/AI/API/StageBlockFrameFixture.h"
#include "tests/data/DemoGame/DemoStage.h"

namespace Velmora {
namespace EngineCore {
namespace ShapeColorsCurvesFrameTest {

namespace Stage = Velmora::Test::DemoStage;

// The curve's ends in the block's own space, above its top.
const Vector3 kCurveStart(-0.8f, 2.6f, 0.0f), kCurveEnd(0.8f, 2.6f, 0.0f);

u32 PixelAt(const std::vector<unsigned char>& frame, int x, int y) {
    const unsigned char* p = &frame[(size_t(y) * kDemoSceneWidth + size_t(x)) * 4];
    return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | p[3];
}

// The largest channel difference of red, green and blue.
int Distance(u32 a, u32 b) {
    int most = 0;
    for (u32 shift = 8; shift <= 24; shift += 8)
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

class AIScriptAPI_ShapeColorsCurvesFrameTest : public StageBlockFrameFixture {
protected:
    void SetUp() override {
        StageBlockFrameFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(RunCommand(Velmora::Test::PackageTwins::Bind({"shape"})));
    }
    // The pixel nearest in colour to the expected one within two pixels of where the point is drawn
    // (a line one pixel wide may round to either side).
    u32 NearestAround(const std::vector<unsigned char>& frame, const Vector3& local, u32 expected) const {
        int x = 0, y = 0;
        ProjectLocal(local, x, y);
        EXPECT_TRUE(IsInFrame(x, y));
        u32 best = 0;
        int bestDistance = 256;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                if (!IsInFrame(x + dx, y + dy)) continue;
                const u32 pixel = PixelAt(frame, x + dx, y + dy);
                if (Distance(pixel, expected) < bestDistance) {
                    best = pixel;
                    bestDistance = Distance(pixel, expected);
                }
            }
        return best;
    }
    u32 SubsetCount() const { return AIScriptAPIShape::GetMeshSubsetCount(pBlock); }
    // The block's materials receive pre-lighting from vertex colours.
    void PreLightBlock() {
        GFXMeshInstance* instance = AIScriptAPIShape::GetMeshInstance(pBlock);
        ASSERT_NE(instance, nullptr);
        for (u32 s = 0; s < SubsetCount(); ++s) {
            GFXMaterial* material = instance->GetMaterialAt(s);
            ASSERT_NE(material, nullptr);
            material->SetPreLightingReceiver(true);
            material->SetPreLightingType(GFXMaterial::kPreLightingType1);
        }
    }
};

// Along the line the colour runs from red to blue: the pixel at a tenth of the way is red with a
// little blue, at nine tenths the reverse; before the curve is added no such colours are there.
TEST_F(AIScriptAPI_ShapeColorsCurvesFrameTest, ACurveIsDrawnFromItsStartColourToItsEndColour) {
    const float fractions[] = {0.1f, 0.5f, 0.9f};
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const std::vector<unsigned char> before = ReadFrame();
    for (const char* twins : Velmora::Test::PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        const std::string add = std::string("local S, h = ") + twins +
                                ".shape, block ( ) S.addCurve ( h, shape.kCurveTypePolyLine )"
                                " S.addCurvePoint ( h, 0, -0.8, 2.6, 0 ) S.addCurvePoint ( h, 0, 0.8, 2.6, 0 )"
                                " S.setCurveStartColor ( h, 0, 1, 0, 0 ) S.setCurveEndColor ( h, 0, 0, 0, 1 )";
        ASSERT_TRUE(RunCommand(add));
        ASSERT_TRUE(pRenderer->Draw(pScene, true));
        const std::vector<unsigned char> frame = ReadFrame();
        for (float f : fractions) {
            const Vector3 at = kCurveStart + (kCurveEnd - kCurveStart) * f;
            const u32 expected = (u32(255.0f * (1.0f - f)) << 24) | u32(255.0f * f) << 8 | 0xFF;
            EXPECT_LE(Distance(NearestAround(frame, at, expected), expected), 12) << f;
            EXPECT_GT(Distance(NearestAround(before, at, expected), expected), 40) << f;
        }
        ASSERT_TRUE(RunCommand(std::string("local S = ") + twins + ".shape S.removeCurve ( block ( ), 0 )"));
        ASSERT_TRUE(pRenderer->Draw(pScene, true));
        EXPECT_TRUE(std::equal(before.begin(), before.end(), ReadFrame().begin()));
    }
}

// Every vertex of the block painted opaque red, its material made a receiver of pre-lighting by
// vertex colours (type 1), as a painted object's is: the vertex colours take the place of the ambient
// lighting (the scene's ambient light on the material's ambient colour), so the top, lit straight
// from above, adds red to its diffuse lighting and the front, which the light does not reach, shows
// the texel's red alone. Without the buffers both are lit as before.
TEST_F(AIScriptAPI_ShapeColorsCurvesFrameTest, ABlockPaintedRedIsTintedAsComputed) {
    const GFXColor red(255, 0, 0, 255), white(255, 255, 255, 255);
    const struct {
        Vector3 vWorld;
        float fIncidence;
    } faces[] = {{Stage::BlockCentre() + Vector3(0.0f, Stage::BlockSize().y * 0.5f, 0.0f), 1.0f},
                 {Stage::BlockCentre() + Vector3(0.0f, 0.0f, Stage::BlockSize().z * 0.5f), 0.0f}};
    ASSERT_GE(SubsetCount(), 1u);
    PreLightBlock();
    for (const char* twins : Velmora::Test::PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        const std::string paint = std::string("local S, h = ") + twins + ".shape, block ( ) for s = 0, " +
                                  std::to_string(SubsetCount() - 1) +
                                  " do S.createMeshSubsetVertexColorBuffer ( h, s )"
                                  " S.lockMeshSubsetVertexColorBuffer ( h, s, shape.kLockModeWrite )"
                                  " for v = 0, S.getMeshSubsetVertexColorCount ( h, s ) - 1 do"
                                  "  S.setMeshSubsetVertexColor ( h, s, v, 255, 0, 0, 255 ) end"
                                  " S.unlockMeshSubsetVertexColorBuffer ( h, s ) end";
        ASSERT_TRUE(RunCommand(paint));
        ASSERT_TRUE(pRenderer->Draw(pScene, true));
        std::vector<unsigned char> frame = ReadFrame();
        for (const auto& face : faces) {
            int x = 0, y = 0;
            Project(face.vWorld, x, y);
            ASSERT_TRUE(IsInFrame(x, y));
            EXPECT_TRUE(DemoSceneColorsNear(PixelAt(frame, x, y),
                                            DemoSceneLit(Stage::BlockTexel(), red, white, Stage::MaterialDiffuse(),
                                                         Stage::LightColor(), face.fIncidence)))
                << face.fIncidence;
        }
        for (u32 s = 0; s < SubsetCount(); ++s) AIScriptAPIShape::DestroyMeshSubsetVertexColorBuffer(pBlock, s);
        ASSERT_TRUE(pRenderer->Draw(pScene, true));
        frame = ReadFrame();
        for (const auto& face : faces) {
            int x = 0, y = 0;
            Project(face.vWorld, x, y);
            EXPECT_TRUE(DemoSceneColorsNear(
                PixelAt(frame, x, y), DemoSceneLit(Stage::BlockTexel(), Stage::MaterialAmbient(), Stage::SceneAmbient(),
                                                   Stage::MaterialDiffuse(), Stage::LightColor(), face.fIncidence)))
                << face.fIncidence;
        }
    }
}

// A bake through the rows leaves the buffers and the frame as the lightmap manager leaves them
// when it is asked directly.
TEST_F(AIScriptAPI_ShapeColorsCurvesFrameTest, ABakeThroughTheRowsDrawsAsTheManagersOwn) {
    PreLightBlock();
    GFXMeshInstance* instance = AIScriptAPIShape::GetMeshInstance(pBlock);
    // The manager's own bake, then the rows' through each twin.
    std::vector<std::vector<u8>> wanted;
    for (u32 s = 0; s < SubsetCount(); ++s) {
        ASSERT_TRUE(AIScriptAPIShape::CreateMeshSubsetVertexColorBuffer(pBlock, s));
        ASSERT_TRUE(pScene->GetLightmapManager()->ComputeVertexColors(pBlock->GetID(), s));
        const GFXVertexBuffer* buffer = instance->GetColorVB(s);
        wanted.emplace_back(buffer->GetVertexData(), buffer->GetVertexData() + buffer->GetVertexCount() * 4);
        EXPECT_FALSE(std::all_of(wanted.back().begin(), wanted.back().end(), [](u8 b) { return b == 0; }));
    }
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const std::vector<unsigned char> expected = ReadFrame();
    for (const char* twins : Velmora::Test::PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        const std::string bake = std::string("local S, h = ") + twins + ".shape, block ( ) trace = '' for s = 0, " +
                                 std::to_string(SubsetCount() - 1) +
                                 " do S.createMeshSubsetVertexColorBuffer ( h, s )"
                                 " trace = trace .. tostring ( S.computeMeshSubsetVertexColors ( h, s ) ) end";
        std::string allTrue;
        for (u32 s = 0; s < SubsetCount(); ++s) allTrue += "true";
        EXPECT_EQ(Run(bake), allTrue);
        for (u32 s = 0; s < SubsetCount(); ++s) {
            const GFXVertexBuffer* buffer = instance->GetColorVB(s);
            EXPECT_EQ(std::vector<u8>(buffer->GetVertexData(), buffer->GetVertexData() + buffer->GetVertexCount() * 4),
                      wanted[s]);
        }
        ASSERT_TRUE(pRenderer->Draw(pScene, true));
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), ReadFrame().begin()));
    }
}

}  // namespace ShapeColorsCurvesFrameTest
}  // namespace EngineCore
}  // namespace Velmora
