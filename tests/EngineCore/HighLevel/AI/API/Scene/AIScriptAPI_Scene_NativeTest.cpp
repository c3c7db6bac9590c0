// The "scene" package's native twins: the tag, object list, runtime object and backdrop rows'
// edge cases as one table run through both twins on the same scene, handles of the wrong kind,
// setRuntimeObjectTag under its own identifier, the warning of a tag in use and the references a
// tag holds, model names read from the running model's folder, groups emptied by a destroyed
// child, users as user handles, and runtime objects made and destroyed through the native rows,
// readable for the rest of the call and gone after the frame.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPIScene.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageTwins.h"
#include "tests/EngineCore/HighLevel/AI/API/Scene/SceneScriptFixture.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

// Named, so that its helpers stay apart from the script twin's tests in a unity build.
namespace SceneNativeTest {

// The object that stranger ( ) gives handles of: an object of another scene, tagged there.
Object*& Stranger() {
    static Object* object = nullptr;
    return object;
}
int PushStranger(lua_State* state) {
    AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    AIStack::PushTemporaryHandle(state, stack->CreateTemporaryHandle(AIStack::kHandleObject, Stranger(), false));
    return 1;
}

class AIScriptAPI_Scene_NativeTest : public SceneScriptFixture {
protected:
    void SetUp() override {
        SceneScriptFixture::SetUp();
        pGame = Kernel::GetInstance()->GetCurrentGame();
        ASSERT_NE(pGame, nullptr);
        ASSERT_TRUE(RunCommand(PackageTwins::Bind({"scene"})));
        Add("a");
        Add("b");
        Add("c");
        pOther = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
        ASSERT_NE(pOther, nullptr);
        Stranger() = pOther->CreateObject(0);
        ASSERT_NE(Stranger(), nullptr);
        ASSERT_TRUE(pOther->AddObjectTag(String("mine"), Stranger()->GetID()));
        SetGlobalFunction("stranger", PushStranger);
        pSky = Held<GFXTexture>(Resource::kTypeTexture, "Sky");
        ASSERT_NE(pSky, nullptr);
        for (const char* name : {"Crate", "Kit/Crate", "Kit/Box"}) {
            ObjectModel* model = ObjectModel::GetFactory()->CreateObjectModel(Object::kTypeShape);
            ASSERT_NE(model, nullptr);
            model->SetName(String(name));
            aModels.push_back(model);
        }
    }
    void TearDown() override {
        Reset();
        for (ObjectModel* model : aModels) model->Release();
        Stranger() = nullptr;
        if (pOther) pOther->Release();
        SceneScriptFixture::TearDown();
    }

    // The scene as each case starts it: no tags, no runtime objects, black background, ambient
    // and fog colours, and the texture Sky as the background and on every sky box face.
    void Reset() {
        while (pScene->GetObjectTagCount() > 0) pScene->RemoveObjectTag(String(pScene->GetObjectTagAt(0)));
        pGame->DestroyAllRuntimeObjects();
        pScene->oBackgroundColor = GFXColor(0, 0, 0, 255);
        pScene->oAmbientColor = GFXColor(0, 0, 0, 255);
        pScene->oFogColor = GFXColor(0, 0, 0, 255);
        pScene->SetBackgroundTexture(pSky);
        for (u32 face = 0; face < Scene::kSkyBoxFaceCount; ++face)
            pScene->SetSkyBoxTexture(static_cast<Scene::SkyBoxFace>(face), pSky);
    }
    // The statements with S the twin of the package, s a handle of the scene and a, b, c handles
    // of its objects.
    std::string RunThrough(const char* twins, const std::string& statements) {
        EXPECT_TRUE(RunCommand(std::string("twins = ") + twins));
        return Run("local S, s, a, b, c = twins.scene, theScene ( ), obj ( 'a' ), obj ( 'b' ), obj ( 'c' ) " +
                   statements);
    }
    static std::string NameOf(const Resource* texture) { return texture ? texture->GetName().GetText() : "-"; }

    Game* pGame = nullptr;
    Scene* pOther = nullptr;
    GFXTexture* pSky = nullptr;
    std::vector<ObjectModel*> aModels;
};

struct Case {
    const char* szStatements;
    const char* szTrace;
};

TEST_F(AIScriptAPI_Scene_NativeTest, EdgeCasesThroughBothTwins) {
    const Case cases[] = {
        // An empty tag on an untagged object: true, nothing changes.
        {"trace = showAll ( S.setObjectTag ( s, a, '' ), S.setObjectTag ( s, a, nil ), S.getTaggedObjectCount ( s ) )",
         "true,true,0"},
        // Its own tag again: true; another object's tag: false, both keep theirs.
        {"S.setObjectTag ( s, a, 'x' ) S.setObjectTag ( s, b, 'y' ) trace = showAll ( S.setObjectTag ( s, a, 'x' ), "
         "S.setObjectTag ( s, b, 'x' ), S.getObjectTag ( s, a ), S.getObjectTag ( s, b ), S.getTaggedObjectCount ( s ) "
         ")",
         "true,false,x,y,2"},
        // Re-tagging replaces the old tag: it finds nothing, the count stays.
        {"S.setObjectTag ( s, a, 'old' ) trace = showAll ( S.setObjectTag ( s, a, 'new' ), S.getTaggedObject ( s, "
         "'old' ), "
         "S.getTaggedObjectCount ( s ), S.getObjectTag ( s, a ) )",
         "true,nil,1,new"},
        // The hidden twin is the same binding, for loaded objects too.
        {"trace = showAll ( S.setRuntimeObjectTag ( s, c, 'rt' ), S.getObjectTag ( s, c ), "
         "S.setRuntimeObjectTag ( s, c, '' ), S.getTaggedObjectCount ( s ) )",
         "true,rt,true,0"},
        // One-letter tags before two-letter ones, then by bytes; past the end nil and "".
        {"S.setObjectTag ( s, a, 'bb' ) S.setObjectTag ( s, b, 'z' ) S.setObjectTag ( s, c, 'ab' ) "
         "trace = showAll ( S.getTaggedObjectTagAt ( s, 0 ), S.getTaggedObjectTagAt ( s, 1 ), "
         "S.getTaggedObjectTagAt ( s, 2 ), S.getTaggedObjectTagAt ( s, 3 ), S.getTaggedObjectAt ( s, 3 ), "
         "S.getTaggedObjectTagAt ( s, -1 ), object.isEqualTo ( S.getTaggedObjectAt ( s, 0 ), b ) )",
         "z,ab,bb,,nil,,true"},
        // Handles are kind-checked: an object is no scene, a scene no object.
        {"S.setObjectTag ( s, a, 't' ) trace = showAll ( S.getObjectTag ( s, a ), S.getObjectTag ( a, a ), "
         "S.setObjectTag ( s, s, 'u' ), S.getTaggedObjectCount ( a ), S.getName ( a ), S.getObjectAt ( a, 0 ), "
         "S.getUserAt ( s, 0 ), S.getUserCount ( handle ( 99 ) ) )",
         "t,,false,0,,nil,nil,0"},
        // Runtime objects: "" and nil give visible bare objects, listed after the loaded ones; a
        // missing model gives nil and adds nothing.
        {"local e, n = S.createRuntimeObject ( s, '' ), S.createRuntimeObject ( s, nil ) "
         "trace = showAll ( object.isVisible ( e ), object.isVisible ( n ), S.createRuntimeObject ( s, 'NoSuchModel' "
         "), "
         "S.getObjectCount ( s ), object.isEqualTo ( S.getObjectAt ( s, 2 ), c ), object.isEqualTo ( S.getObjectAt ( "
         "s, 3 ), e ), "
         "object.isEqualTo ( S.getObjectAt ( s, 4 ), n ), S.getObjectAt ( s, 5 ) )",
         "true,true,nil,5,true,true,true,nil"},
        // A model by its bare name from a model without folders, and by a name with a folder.
        {"local m, k = S.createRuntimeObject ( s, 'Crate' ), S.createRuntimeObject ( s, 'Kit/Crate' ) "
         "trace = showAll ( object.isKindOf ( m, object.kTypeShape ), object.isKindOf ( k, object.kTypeShape ), "
         "object.isVisible ( m ), S.createRuntimeObject ( s, 'Kit' ) )",
         "true,true,false,nil"},
        // A destroyed runtime object leaves its tag at once and stays readable through its handle.
        {"local o = S.createRuntimeObject ( s, 'Crate' ) S.setObjectTag ( s, o, 'box' ) S.destroyRuntimeObject ( s, o "
         ") "
         "S.destroyRuntimeObject ( s, a ) trace = showAll ( S.getTaggedObjectCount ( s ), "
         "object.isKindOf ( o, object.kTypeShape ), S.getObjectCount ( s ) )",
         "0,true,4"},
        // Another scene's object has no tag here, even where an object of its identifier has one.
        {"S.setObjectTag ( s, a, 'here' ) trace = showAll ( S.getObjectTag ( s, stranger ( ) ), "
         "S.setObjectTag ( s, stranger ( ), 'q' ), S.getTaggedObjectCount ( s ) )",
         ",false,1"},
        // Colours: opacity survives the colour, components truncate and clamp.
        {"S.setBackgroundOpacity ( s, 0.5 ) S.setBackgroundColor ( s, 1, 0, 0 ) S.setFogColor ( s, 0.5, 0.5, 0.5 ) "
         "S.setAmbientColor ( s, -1, 2, 0.999 ) S.setShadowAmbientColor ( s, 0.2, 0.4, 0.6 ) "
         "trace = showAll ( S.getBackgroundOpacity ( s ), S.getBackgroundColor ( s ) ) .. '|' .. "
         "showAll ( S.getFogColor ( s ) ) .. '|' .. showAll ( S.getAmbientColor ( s ) ) .. '|' .. "
         "showAll ( S.getShadowAmbientColor ( s ) )",
         "0.49803921580315,1,0,0|0.49803921580315,0.49803921580315,0.49803921580315|0,1,0.99607843160629|"
         "0.20000000298023,0.40000000596046,0.60000002384186"},
        // Unresolved scenes give the defaults: opacity 1, black colours, zeros.
        {"trace = showAll ( S.getBackgroundOpacity ( nil ), S.getSkyBoxColor ( a ) ) .. '|' .. "
         "showAll ( S.getFogDensity ( nil ), S.getHeightFogLevel ( a ), S.getObjectCount ( nil ), S.getName ( nil ) )",
         "1,0,0,0|0,0,0,"},
        // Numbers as given.
        {"S.setFogDensity ( s, -1 ) S.setDistanceFogStart ( s, 1e9 ) S.setHeightFogLevel ( s, 0.25 ) "
         "S.setHeightFogDensityFactor ( s, 3 ) trace = showAll ( S.getFogDensity ( s ), S.getDistanceFogStart ( s ), "
         "S.getHeightFogLevel ( s ), S.getHeightFogDensityFactor ( s ) )",
         "-1,1000000000,0.25,3"},
    };
    for (const char* twins : PackageTwins::kTwins) {
        for (const Case& c : cases) {
            Reset();
            EXPECT_EQ(RunThrough(twins, c.szStatements), c.szTrace) << twins << ": " << c.szStatements;
        }
    }
}

// What the backdrop setters leave in the scene, through each twin: sky faces by the low byte of
// the face, a face outside the six untouched, an empty name clearing a face but keeping nothing
// else, the background texture kept when the name loads nothing and dropped for "", and modes by
// their low 8 bits.
TEST_F(AIScriptAPI_Scene_NativeTest, BackdropSettersLeaveTheSameScene) {
    const struct {
        const char* szStatements;
        Scene::SkyBoxFace eFace;
        const char* szFace;
        const char* szBackground;
    } cases[] = {
        {"S.setSkyBoxFaceMap ( s, 256, '' )", Scene::kSkyBoxNegativeZ, "-", "Sky"},
        {"S.setSkyBoxFaceMap ( s, 6, '' )", Scene::kSkyBoxNegativeZ, "Sky", "Sky"},
        {"S.setSkyBoxFaceMap ( s, 5, nil )", Scene::kSkyBoxNegativeY, "-", "Sky"},
        {"S.setSkyBoxFaceMap ( s, 3, '' )", Scene::kSkyBoxNegativeX, "-", "Sky"},
        {"S.setSkyBoxFaceMap ( s, 3, '' ) S.setSkyBoxFaceMap ( s, 3, 'Sky' )", Scene::kSkyBoxNegativeX, "Sky", "Sky"},
        {"S.setBackgroundTexture ( s, '' )", Scene::kSkyBoxPositiveX, "Sky", "-"},
        {"S.setBackgroundPixelMap ( s, 'NoSuchMap' )", Scene::kSkyBoxPositiveX, "Sky", "Sky"},
    };
    for (const char* twins : PackageTwins::kTwins) {
        for (const auto& c : cases) {
            Reset();
            EXPECT_EQ(RunThrough(twins, c.szStatements), "") << twins << ": " << c.szStatements;
            EXPECT_EQ(NameOf(pScene->GetSkyBoxTexture(c.eFace)), c.szFace) << twins << ": " << c.szStatements;
            EXPECT_EQ(NameOf(pScene->GetBackgroundTexture()), c.szBackground) << twins << ": " << c.szStatements;
        }
        Reset();
        EXPECT_EQ(RunThrough(twins,
                             "S.setBackgroundTextureAddressingMode ( s, 300, 1 ) "
                             "S.setBackgroundTextureFilteringMode ( s, 258 ) "
                             "S.setBackgroundTextureUVOffset ( s, 0.25, -3 ) "
                             "S.setBackgroundTextureUVScale ( s, 4, 5 ) S.setSkyBoxColor ( s, 0, 1, 0.5 ) "
                             "S.setShadowAmbientColor ( s, 0.2, 0.4, 0.6 )"),
                  "")
            << twins;
        EXPECT_EQ(pScene->GetBackgroundTextureWrapU(), 44) << twins;
        EXPECT_EQ(pScene->GetBackgroundTextureWrapV(), 1) << twins;
        EXPECT_EQ(pScene->GetBackgroundTextureFilteringMode(), 2) << twins;
        EXPECT_EQ(pScene->GetBackgroundTextureUVOffset().x, 0.25f) << twins;
        EXPECT_EQ(pScene->GetBackgroundTextureUVOffset().y, -3.0f) << twins;
        EXPECT_EQ(pScene->GetBackgroundTextureUVScale().y, 5.0f) << twins;
        EXPECT_EQ(pScene->GetSkyBoxColor(), GFXColor(0, 255, 127, 255)) << twins;
        EXPECT_EQ(pScene->oShadowAmbientColor, GFXColor(51, 102, 153, 255)) << twins;
    }
}

// The refusal of a tag in use logs the same warning through both twins; re-tagging keeps the
// object's reference count.
TEST_F(AIScriptAPI_Scene_NativeTest, ATagInUseIsRefusedWithTheWarningAndRetaggingKeepsTheReferences) {
    Object* a = pScene->GetObjectAt(0);
    const u32 untagged = a->GetReferenceCount();
    ASSERT_TRUE(pScene->AddObjectTag(String("x"), pScene->GetObjectAt(1)->GetID()));
    const TwinOutcome taken = RunTwins("scene.setObjectTag", "theScene ( ), obj ( 'a' ), 'x'");
    EXPECT_EQ(taken.sResults, "1: boolean=false");
    EXPECT_EQ(taken.aLines, std::vector<std::string>{"W:1:Tag 'x' already in use"});

    for (const char* twins : PackageTwins::kTwins) {
        EXPECT_EQ(RunThrough(twins, "S.setObjectTag ( s, a, 'one' )"), "") << twins;
        EXPECT_EQ(a->GetReferenceCount(), untagged + 1) << twins;
        EXPECT_EQ(RunThrough(twins, "S.setObjectTag ( s, a, 'two' )"), "") << twins;
        EXPECT_EQ(a->GetReferenceCount(), untagged + 1) << twins;
        EXPECT_EQ(RunThrough(twins, "S.setObjectTag ( s, a, '' )"), "") << twins;
        EXPECT_EQ(a->GetReferenceCount(), untagged) << twins;
    }
}

// A model in a folder finds bare model names in its folder and names with a '/' as they are; the
// harness's model, in no folder, finds bare names as they are.
TEST_F(AIScriptAPI_Scene_NativeTest, ModelNamesAreReadFromTheRunningModelsFolder) {
    AIInstance* builder = MakeInstance("Kit/Builder", {{"onRun", "function Builder.onRun ( )\n run ( )\nend", ""}});
    ASSERT_NE(builder, nullptr);
    const std::string made =
        "local S = twins.scene trace = showAll ( S.createRuntimeObject ( theScene ( ), 'Box' ) ~= nil, "
        "S.createRuntimeObject ( theScene ( ), 'Kit/Crate' ) ~= nil, "
        "S.createRuntimeObject ( theScene ( ), 'Kit/Box' ) ~= nil )";
    for (const char* twins : PackageTwins::kTwins) {
        Reset();
        ASSERT_TRUE(RunCommand(std::string("twins = ") + twins + " function run ( ) " + made + " end"));
        EXPECT_TRUE(builder->CallHandler("onRun", 0, nullptr)) << twins;
        EXPECT_EQ(TakeTrace(), "true,true,true") << twins;
        EXPECT_EQ(RunThrough(twins, made), "false,true,true") << twins;
    }
}

// A destroyed runtime object leaves its parent group at once, and a group it leaves empty stops
// being a group.
TEST_F(AIScriptAPI_Scene_NativeTest, ADestroyedChildLeavesItsGroupAndAnEmptiedGroupIsNoLongerOne) {
    for (const char* twins : PackageTwins::kTwins) {
        Reset();
        Add("g", Object::kTypeGroup);
        EXPECT_EQ(
            RunThrough(twins,
                       "local g, o = obj ( 'g' ), S.createRuntimeObject ( s, '' ) object.setParent ( o, g, false ) "
                       "local before = showAll ( object.isKindOf ( g, object.kTypeGroup ), "
                       "object.isEqualTo ( object.getParent ( o ), g ) ) S.destroyRuntimeObject ( s, o ) "
                       "trace = before .. '|' .. showAll ( object.isKindOf ( g, object.kTypeGroup ), "
                       "object.getParent ( o ) )"),
            "true,true|false,nil")
            << twins;
    }
}

// A group of two shapes combined into a new runtime object holding both meshes' vertices; an
// object that is no group, or a group handle given as the scene, combines into nothing.
TEST_F(AIScriptAPI_Scene_NativeTest, ACombinedGroupHoldsTheVerticesOfItsShapes) {
    for (const char* twins : PackageTwins::kTwins) {
        Reset();
        Object* group = Add("group", Object::kTypeGroup);
        ASSERT_NE(group->GetGroupAttributes(), nullptr);
        ASSERT_TRUE(group->GetGroupAttributes()->AddSubObject(AddShape("first", pCrate), true, kInvalidIndex));
        ASSERT_TRUE(group->GetGroupAttributes()->AddSubObject(AddShape("second", pCrate), true, kInvalidIndex));
        EXPECT_EQ(RunThrough(twins,
                             "local g = obj ( 'group' ) local m = S.combineRuntimeObjectsGroup ( s, g ) "
                             "trace = showAll ( shape.getMeshVertexCount ( m ), object.isEqualTo ( "
                             "S.getObjectAt ( s, S.getObjectCount ( s ) - 1 ), m ), "
                             "S.combineRuntimeObjectsGroup ( g, g ) )"),
                  "44,true,nil")
            << twins;
    }
}

// Users by the scene's table, given as user handles.
TEST_F(AIScriptAPI_Scene_NativeTest, UsersOfTheSceneAreUserHandles) {
    GamePlayer* user = pGame->CreatePlayer(4, Object::kRuntimeIDFlag, Object::kRuntimeIDFlag);
    ASSERT_NE(user, nullptr);
    pScene->AddPlayer(4);
    for (const char* twins : PackageTwins::kTwins) {
        EXPECT_EQ(RunThrough(twins,
                             "local u = S.getUserAt ( s, 0 ) "
                             "trace = showAll ( S.getUserCount ( s ), kindOf ( u ), S.getUserAt ( s, 1 ) )"),
                  "1,3,nil")
            << twins;
    }
    pScene->RemovePlayer(4);
    pGame->DestroyAllPlayers();
}

// Ten thousand runtime objects made and destroyed through the native rows in one call: each stays
// readable for the rest of the call, and none is left after the frame.
TEST_F(AIScriptAPI_Scene_NativeTest, RuntimeObjectsDestroyedNativelyGoAtTheFramesEnd) {
    const u32 before = pScene->GetObjectCount();
    EXPECT_EQ(Run("local S, s, seen = nativeTwins.scene, theScene ( ), 0 "
                  "for i = 1, 10000 do local o = S.createRuntimeObject ( s, '' ) S.destroyRuntimeObject ( s, o ) "
                  "if object.isVisible ( o ) then seen = seen + 1 end end trace = seen"),
              "10000");
    EXPECT_EQ(pGame->GetRuntimeObjectCount(), 10000u);
    pGame->DestroyQueuedRuntimeObjects();
    EXPECT_EQ(pGame->GetRuntimeObjectCount(), 0u);
    EXPECT_EQ(pScene->GetObjectCount(), before);
}

}  // namespace SceneNativeTest
