// A script harness on the demo game's Stage drawn by llvmpipe, for the packages whose rows change
// what the Stage's block shows: the scene loaded with its camera, the block found by its mesh, the
// "shape" package exposed, the Lua global block ( ) handing out a handle on the block, and the pixel
// where a point of the block's own space is drawn.
#pragma once

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShape.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPI_Shape.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererDemoSceneFixture.h"
#include "tests/data/DemoGame/DemoStage.h"
#include "tests/support/NativeTwinHarness.h"

namespace Velmora {
namespace EngineCore {

class StageBlockFrameFixture : public RendererDemoSceneFixtureOn<Velmora::Test::NativeTwinHarness> {
protected:
    void SetUp() override {
        NativeTwinHarness::SetUp();
        LoadScene(Velmora::Test::DemoStage::SceneName());
        for (u32 i = 0; i < pScene->GetObjectCount() && !pBlock; ++i) {
            const GFXMesh* mesh = AIScriptAPIShape::GetMeshOf(pScene->GetObjectAt(i));
            if (mesh && mesh->GetName() == String(Velmora::Test::DemoStage::BlockName()))
                pBlock = pScene->GetObjectAt(i);
        }
        ASSERT_NE(pBlock, nullptr);
        TheBlock() = pBlock;
        Expose(AIScriptAPI_Shape::oInstance);
        SetGlobalFunction("block", PushBlock);
    }
    void TearDown() override {
        TheBlock() = nullptr;
        RendererDemoSceneFixtureOn<Velmora::Test::NativeTwinHarness>::TearDown();
    }
    // The pixel where a point of the block's space is drawn.
    void ProjectLocal(Vector3 local, int& x, int& y) const {
        pBlock->GetTransform().LocalToGlobal(local, true, true, true, true);
        Project(local, x, y);
    }

    Object* pBlock = nullptr;

private:
    static Object*& TheBlock() {
        static Object* block = nullptr;
        return block;
    }
    static int PushBlock(lua_State* state) {
        AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
        AIStack::PushTemporaryHandle(state, stack->CreateTemporaryHandle(AIStack::kHandleObject, TheBlock(), false));
        return 1;
    }
};

}  // namespace EngineCore
}  // namespace Velmora
