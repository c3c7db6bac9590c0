// The frame's readers of an object "of type X" and "with controller Y": a handle of an object,
// then its attribute bit or controller flag; anything else reads as no object.
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "tests/EngineCore/HighLevel/AI/API/Object/ObjectScriptFixture.h"

using namespace Velmora::EngineCore;

namespace ObjectReadersTest {

// ofType ( h, bit ) and withController ( h, flag ): whether the reader gives an object.
int OfType(lua_State* state) {
    lua_pushboolean(state, ReadObjectOfTypeArgument(state, 1, static_cast<u32>(lua_tonumber(state, 2))) != nullptr);
    return 1;
}
int WithController(lua_State* state) {
    lua_pushboolean(state,
                    ReadObjectWithControllerArgument(state, 1, static_cast<u32>(lua_tonumber(state, 2))) != nullptr);
    return 1;
}

class AIScriptAPIObjectReadersTest : public Velmora::Test::ObjectScriptFixture {};

TEST_F(AIScriptAPIObjectReadersTest, TypeBitsAndControllerFlagsPickTheObjects) {
    Add("dummy");
    Add("group", Object::kTypeGroup);
    Add("shape group", Object::kTypeShape | Object::kTypeGroup);
    ASSERT_TRUE(Add("thinker")->CreateAIController());
    SetGlobalFunction("ofType", OfType);
    SetGlobalFunction("withController", WithController);
    const struct {
        const char* szCall;
        const char* szTrace;
    } cases[] = {
        {"ofType ( obj ( 'group' ), 2 )", "1: boolean=true"},
        {"ofType ( obj ( 'shape group' ), 2 )", "1: boolean=true"},
        {"ofType ( obj ( 'shape group' ), 16 )", "1: boolean=true"},
        {"ofType ( obj ( 'group' ), 16 )", "1: boolean=false"},
        {"ofType ( obj ( 'dummy' ), 2 )", "1: boolean=false"},
        // A scene handle, a number and nil are no objects, whatever the bit.
        {"ofType ( scene ( ), 2 )", "1: boolean=false"},
        {"ofType ( 2, 2 )", "1: boolean=false"},
        {"ofType ( nil, 2 )", "1: boolean=false"},
        {"withController ( obj ( 'thinker' ), 64 )", "1: boolean=true"},
        {"withController ( obj ( 'thinker' ), 128 )", "1: boolean=false"},
        {"withController ( obj ( 'dummy' ), 64 )", "1: boolean=false"},
        {"withController ( scene ( ), 64 )", "1: boolean=false"},
    };
    for (const auto& c : cases) EXPECT_EQ(Run(std::string("trace = show ( ") + c.szCall + " )"), c.szTrace) << c.szCall;
}

}  // namespace ObjectReadersTest
