// The program step after the fragment stage, on llvmpipe: the generic program pair is the one
// the two stage configurations name, and the fixed-function vertex path asks for none.
#include <gtest/gtest.h>

#include <vector>

#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Programs/GFXDeviceProgramTexts.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDeviceGLFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

// One small valid program of each type for whatever identifier is asked, recording the asks.
class RecordingTexts : public GFXDeviceProgramTexts {
public:
    const char* GetGenericVertexProgramText(u64 id, u16& skinMatrices) override {
        skinMatrices = 0;
        aVertexIds.push_back(id);
        return "!!ARBvp1.0\nMOV result.position, vertex.position;\nEND\n";
    }
    const char* GetGenericFragmentProgramText(u64 id) override {
        aFragmentIds.push_back(id);
        return "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";
    }
    const char* GetSpecialVertexProgramText(u64) override { return nullptr; }
    const char* GetSpecialFragmentProgramText(u64) override { return nullptr; }

    std::vector<u64> aVertexIds, aFragmentIds;
};

class GFXDeviceStagePrograms : public GFXDeviceGLTest {
protected:
    void SetUp() override {
        GFXDeviceGLTest::SetUp();
        oDevice.SetProgramTexts(&oTexts);
    }
    void TearDown() override { oDevice.SetProgramTexts(nullptr); }

    RecordingTexts oTexts;
};

TEST_F(GFXDeviceStagePrograms, TheGenericPairComesFromBothConfigurations) {
    ASSERT_TRUE(oDevice.oCaps.bVertexPrograms && oDevice.oCaps.bFragmentPrograms);
    oDevice.oVPUConfig.nDirLights = 2;
    oDevice.oVPUConfig.bViewVector = 1;
    oDevice.oFPUConfig.eTextureEffect = 1;
    oDevice.oFPUConfig.bFog = 1;
    ASSERT_TRUE(oDevice.SetupVPU2());
    const u64 vertexId = oDevice.GetGenericVertexProgramID(oDevice.oVPUConfig);
    const u64 fragmentId = oDevice.GetGenericFragmentProgramID(oDevice.oFPUConfig);
    EXPECT_EQ(oTexts.aVertexIds, std::vector<u64>{vertexId});
    EXPECT_EQ(oTexts.aFragmentIds, std::vector<u64>{fragmentId});
    GFXDeviceContext* context = GFXDeviceContext::GetCurrent();
    EXPECT_NE(context->pVertexProgram, nullptr);
    EXPECT_NE(context->pFragmentProgram, nullptr);

    // Another configuration, another pair; the fixed-function vertex path asks for nothing.
    oDevice.oVPUConfig.nDirLights = 1;
    ASSERT_TRUE(oDevice.SetupVPU2());
    EXPECT_EQ(oTexts.aVertexIds.size(), 2u);
    EXPECT_NE(oTexts.aVertexIds[1], vertexId);
    oDevice.oInput.bProgrammableVertex = 0;
    oDevice.oVPUConfig.nDirLights = 3;
    EXPECT_TRUE(oDevice.SetupVPU2());
    EXPECT_EQ(oTexts.aVertexIds.size(), 2u);
    EXPECT_EQ(oTexts.aFragmentIds.size(), 1u);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
