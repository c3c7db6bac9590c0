// Colliders in a stepped scene: on the demo game's scene "Boxes", box 1 loses its body and a script
// run in the game's Lua state makes it a collider, and box 2, released straight above it,
// comes to rest on its top at the height worked out here from both boxes' sizes. Always disabled,
// or disabled while inactive with the box forced inactive, the collider lets box 2 fall through
// and a ray cast down onto it misses; cleared, or with the box active again, the ray meets its top
// once more. The demo game's pack run with "Boxes" logs exactly what the model "Mason" must log
// (tests/data/lua50/collider/collider.expected), and the pack holds the model's real chunk.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <lua.hpp>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/LowLevel/Core/Math/Ray3.h"
#include "tests/EngineCore/HighLevel/Game/DemoSceneRunFixture.h"
#include "tests/data/DemoGame/DemoBoxes.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace ColliderFrameTest {

namespace Boxes = Velmora::Test::DemoBoxes;

// The object of the scene with a body nearest to the point, within a quarter unit.
Object* BodyNear(Scene* scene, const Vector3& point) {
    for (u32 i = 0; i < scene->GetObjectCount(); ++i) {
        Object* object = scene->GetObjectAt(i);
        if (object->GetDYNController() &&
            (object->GetTransform().ComputeGlobalTranslation() - point).GetLength() < 0.25f)
            return object;
    }
    return nullptr;
}

// What a ray cast straight down through the stack's axis meets among the enabled colliders.
struct Hit {
    bool bHit = false;
    float fTop = 0.0f;
};
Hit CastDown(Scene* scene, const Vector3& over) {
    Object* object = nullptr;
    Vector3 position, normal;
    float distance = 0.0f;
    u8 surface = 0;
    Hit hit;
    const Vector3 origin(over.x, 10.0f, over.z);
    hit.bHit = scene->GetDynamicsManager()->LaunchRayOnObjectStaticGeom(Ray3(origin, Vector3(over.x, -10.0f, over.z)),
                                                                        object, position, normal, distance, surface);
    hit.fTop = position.y;
    return hit;
}

// Runs the statements in the running game's Lua state with o a handle of the object, as a handler
// would, the game current meanwhile; the value of the global trace afterwards, "<error>" when they
// fail.
std::string RunScript(Object* object, const std::string& statements) {
    Kernel* kernel = Kernel::GetInstance();
    Game* game = kernel->GetGameFactory()->GetGameCount() == 1 ? kernel->GetGameFactory()->GetGameAt(0) : nullptr;
    lua_State* state = game && game->GetAIStack() ? game->GetAIStack()->GetLuaState() : nullptr;
    if (!state) return "<no script runtime>";
    Game* previous = kernel->GetCurrentGame();
    if (previous) previous->AddRef();
    kernel->SetCurrentGame(game);
    AIStack* stack = game->GetAIStack();
    AIStack::PushTemporaryHandle(state, stack->CreateTemporaryHandle(AIStack::kHandleObject, object, false));
    lua_setglobal(state, "o");
    std::string trace = "<error>";
    if (luaL_dostring(state, ("trace = '' " + statements).c_str()) == 0) {
        lua_getglobal(state, "trace");
        trace = lua_tostring(state, -1) ? lua_tostring(state, -1) : "";
    }
    lua_settop(state, 0);
    stack->ClearTemporaryHandles();
    kernel->SetCurrentGame(previous);
    if (previous) previous->Release();
    return trace;
}

class AIScriptAPI_ColliderFrameTest : public DemoSceneRunFixture {};

TEST_F(AIScriptAPI_ColliderFrameTest, ABoxMadeAColliderStopsTheBoxAboveUntilSwitchedOff) {
    struct Switch {
        const char* szName;
        // Takes the collider out, then brings it back.
        std::function<void(Object*)> fOff, fOn;
        // Frames after fOff or fOn before the ray sees the change: an activity change waits for
        // the scene's next frame.
        int iDelay;
    };
    const Switch switches[] = {
        {"always disabled", [](Object* o) { RunScript(o, "collider.setAlwaysDisabled ( o, true )"); },
         [](Object* o) { RunScript(o, "collider.setAlwaysDisabled ( o, false )"); }, 0},
        {"disabled while inactive",
         [](Object* o) {
             RunScript(o, "collider.setDisabledWhenObjectInactive ( o, true )");
             o->SetNeverActive(true, false);
         },
         [](Object* o) { o->SetNeverActive(false, false); }, 1},
    };
    // Frames: the collider made after the first; box 2 (a fall of one unit) at rest by kRest;
    // switched off at kOff, back on at kOn.
    const int kRest = 60, kOff = 75, kOn = 120, kFrames = 125;
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.szName);
        Object* base = nullptr;
        Object* falling = nullptr;
        float baseY = 0.0f, restY = 0.0f, fallenY = 0.0f;
        std::vector<Hit> hits;
        int frame = 0;
        RunSceneFrames(Boxes::SceneName(), kFrames, [&](Scene* scene) {
            if (frame == 0) {
                base = BodyNear(scene, Boxes::BoxStart(1));
                falling = BodyNear(scene, Boxes::BoxStart(2));
                ASSERT_NE(base, nullptr);
                ASSERT_NE(falling, nullptr);
                base->DestroyDYNController();
                EXPECT_EQ(RunScript(base,
                                    "trace = tostring ( collider.create ( o ) ) .. ',' .. "
                                    "tostring ( collider.create ( o ) )"),
                          "true,false");
                baseY = base->GetTransform().ComputeGlobalTranslation().y;
            }
            if (base && falling) {
                const float y = falling->GetTransform().ComputeGlobalTranslation().y;
                if (frame == kRest) restY = y;
                if (frame == kOff) {
                    hits.push_back(CastDown(scene, Boxes::BoxStart(1)));
                    s.fOff(base);
                }
                if (frame == kOff + s.iDelay) hits.push_back(CastDown(scene, Boxes::BoxStart(1)));
                if (frame == kOn - 1) fallenY = y;
                if (frame == kOn) s.fOn(base);
                if (frame == kOn + s.iDelay) hits.push_back(CastDown(scene, Boxes::BoxStart(1)));
            }
            ++frame;
        });
        ASSERT_EQ(frame, kFrames);
        ASSERT_EQ(hits.size(), 3u);
        // The collider's top is half the base box's size above its centre; box 2 rests with its
        // centre half its own size above that.
        const float top = baseY + 0.5f * Boxes::kBoxSize;
        EXPECT_NEAR(restY, top + 0.5f * Boxes::kBoxSize, 0.02f);
        EXPECT_TRUE(hits[0].bHit);
        EXPECT_NEAR(hits[0].fTop, top, 1e-3f);
        EXPECT_FALSE(hits[1].bHit);
        // Three quarters of a second later, box 2 has passed the base's bottom.
        EXPECT_LT(fallenY, baseY - 0.5f * Boxes::kBoxSize);
        EXPECT_TRUE(hits[2].bHit);
        EXPECT_NEAR(hits[2].fTop, top, 1e-3f);
    }
}

// Box 1, its body gone, made a collider and taken back by a script every other frame for 200 frames
// while box 2 falls onto it and the others land: each create answers true and each destroy leaves
// no collider, the scene keeps stepping, and box 2 stays a number.
TEST_F(AIScriptAPI_ColliderFrameTest, MadeAndTakenEveryFrameWhileBodiesFall) {
    const int kFrames = 200;
    Object* base = nullptr;
    Object* falling = nullptr;
    int frame = 0, answered = 0;
    RunSceneFrames(Boxes::SceneName(), kFrames, [&](Scene* scene) {
        if (frame == 0) {
            base = BodyNear(scene, Boxes::BoxStart(1));
            falling = BodyNear(scene, Boxes::BoxStart(2));
            ASSERT_NE(base, nullptr);
            base->DestroyDYNController();
        }
        if (base) {
            const std::string answer =
                frame % 2 == 0 ? RunScript(base, "trace = tostring ( collider.create ( o ) )")
                               : RunScript(base,
                                           "collider.destroy ( o ) "
                                           "trace = tostring ( not object.isKindOf ( o, object.kTypeCollider ) )");
            answered += answer == "true";
        }
        ++frame;
    });
    EXPECT_EQ(frame, kFrames);
    EXPECT_EQ(answered, kFrames);
    ASSERT_NE(falling, nullptr);
    EXPECT_TRUE(std::isfinite(falling->GetTransform().ComputeGlobalTranslation().y));
}

const std::string kCollider = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/collider/";
const std::string kScripts = std::string(VELMORA_TEST_DATA_DIR) + "/DemoGame/Game/Resources/Scripts/";

TEST(DemoBoxesFolder, HoldsMasonsRealChunks) {
    for (const std::string& code : Boxes::MasonCodes()) {
        const std::string name = std::string(Boxes::MasonModelName()) + "_" + code + ".lub";
        const std::string chunk = Velmora::Test::TemporaryFolder::ReadFile(kCollider + name);
        EXPECT_FALSE(chunk.empty()) << name;
        EXPECT_EQ(Velmora::Test::TemporaryFolder::ReadFile(kScripts + name), chunk) << name;
    }
}

// Mason's whole log is made in its onInit, in the first frame.
TEST_F(AIScriptAPI_ColliderFrameTest, MasonLogsWhatItsScriptMustLog) {
    std::vector<std::string> mason;
    for (const std::string& line : RunScene(Boxes::SceneName(), 3))
        if (line.compare(0, 11, "... Mason: ") == 0) mason.push_back(line);
    const std::vector<std::string> expected = DemoExpectedLines(kCollider + "collider.expected");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(mason, expected);
}

}  // namespace ColliderFrameTest
}  // namespace EngineCore
}  // namespace Velmora
