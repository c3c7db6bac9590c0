// The model "Painter" (tests/data/lua50/canvas) run by a game as its default user's AI: its compiled
// chunk locks the pixel map "Canvas", draws with pens, fills and brushes, reads pixels back and
// saves, and what it logs in the scripting category is canvas.expected, line for line.
#include <gtest/gtest.h>

#include <string>

#include "tests/EngineCore/HighLevel/AI/API/PixelMap/CanvasModelRun.h"
#include "tests/EngineCore/HighLevel/AI/API/PixelMap/CanvasPixelMap.h"
#include "tests/EngineCore/HighLevel/Game/GameLifecycleTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

const std::string kPainterFolder = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/canvas/";

class PainterModelTest : public GameFrameFixture {};

TEST_F(PainterModelTest, LogsItsExpectedLines) {
    GFXPixelMap* canvas = LoadCanvasPixelMap(oFolder);
    ASSERT_NE(canvas, nullptr);
    const CanvasModelOutcome outcome = RunCanvasModel(*pGame, oFolder, kPainterFolder, "Painter");
    const std::vector<std::string> expected = CanvasModelOutcome::Expected(kPainterFolder + "canvas.expected");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(outcome.aLines, expected);
    // One image left the game, the TGA the model saved.
    ASSERT_EQ(outcome.aCacheNames.size(), 1u);
    EXPECT_NE(outcome.aCacheNames[0].find("Painting.tga"), std::string::npos) << outcome.aCacheNames[0];
    canvas->Release();
    Kernel::GetInstance()->GetGFXDevice()->Shutdown();
}

}  // namespace
