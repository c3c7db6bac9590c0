// AI model authoring: the skeleton texts of new states, functions and handlers, byte for byte and
// on disk; entries refused with their scripts kept; reserved names; the empty-code flags; and the
// duplication of a model on a platform that cannot copy files.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "tests/EngineCore/HighLevel/AI/AIModelTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// The dashed line occurs six times in every expected skeleton. Each header, separator and footer
// line begins with "--", so Lua reads it as a comment and runs just the function line, the body
// and "end".
const std::string kRule = std::string(80, '-') + "\n";

// The skeleton spelled out piece by piece.
std::string Skeleton(const std::string& title, const std::string& name, const std::string& definition,
                     const std::string& author, const std::string& body) {
    // The body goes in exactly as given, so a caller must supply its own tabs and line ends. With
    // an empty body the two "\t\n" lines stand next to each other between the rules.
    return kRule + title + name + "\n" + "--  Author........... : " + author + "\n" + "--  Description...... : \n" +
           kRule + "\n" + kRule + "function " + definition + "\n" + kRule + "\t\n" + body + "\t\n" + kRule +
           "end\n" + kRule;
}

// Tells whether the file can be opened for reading, so a missing folder gives false just like a
// missing file.
bool FileExists(const std::string& path) { return std::ifstream(path).good(); }

class AIModelAuthoringTest : public AIModelTestFixture {
protected:
    // The script through the factory, with the reference the caller releases.
    Script* GetScript(const std::string& name) {
        // A null result passes through the static_cast as null, and SourceOf relies on that to
        // tell a script that cannot be had.
        Resource* resource = pFactory->GetResource(Resource::kTypeScript, String(name.c_str()), String(), true);
        return static_cast<Script*>(resource);
    }
    // The text is copied before Release, because the script may not outlive the reference given
    // back. "(none)" matches no skeleton, so a missing script shows up as a failed comparison and
    // not as a crash.
    std::string SourceOf(const std::string& name) {
        Script* script = GetScript(name);
        if (!script) return "(none)";
        std::string text = script->GetSourceText().GetText();
        script->Release();
        return text;
    }
    std::string SavedText(const std::string& name) {
        // Reads the .lua source from disk, past the factory, so it shows what was really written
        // and not what the loaded script holds.
        return TemporaryFolder::ReadFile(oFolder / ("Resources/Scripts/" + name + ".lua"));
    }
    // An empty model named name, as an authoring tool starts one.
    AIModel* NewModel(const std::string& name) {
        // The tests own the reference returned here and end with model->Release().
        Resource* resource = pFactory->CreatePersistantResource(Resource::kTypeAIModel, String(name.c_str()));
        return static_cast<AIModel*>(resource);
    }
};

TEST_F(AIModelAuthoringTest, NewEntriesGetSkeletonScriptsByteForByte) {
    AIModel* model = NewModel("Hero");
    ASSERT_NE(model, nullptr);
    // The three bodies are given in the order enter, loop, leave. The loop body is left empty here
    // to get the skeleton without code as well.
    ASSERT_TRUE(model->AddState("walk", "Ann", "\tenter ( )\n", "", "\tleave ( )\n"));
    ASSERT_TRUE(model->AddFunction("jump", "Bob", "\treturn 1\n"));
    ASSERT_TRUE(model->AddHandler("onHitBy", "nDamage, sFrom", true, "Cy", "\tlog ( nDamage )\n"));
    ASSERT_TRUE(model->AddHandler("onReset", "", false, "", ""));
    // The dots bring the colon to the same column as in the Author and Description lines, so each
    // kind of entry has its own number of dots.
    const std::string state = "--  State............ : ";
    // One row per script made above. States and functions take no parameters and give "( )". A
    // handler's parameter text is set between two spaces, so the empty one of onReset gives "(
    // )".
    const struct {
        const char* script;
        std::string text;
    } cases[] = {
        {"Hero_State_walk_onEnter", Skeleton(state, "walk", "Hero.walk_onEnter ( )", "Ann", "\tenter ( )\n")},
        {"Hero_State_walk_onLoop", Skeleton(state, "walk", "Hero.walk_onLoop ( )", "Ann", "")},
        {"Hero_State_walk_onLeave", Skeleton(state, "walk", "Hero.walk_onLeave ( )", "Ann", "\tleave ( )\n")},
        {"Hero_Function_jump", Skeleton("--  Function......... : ", "jump", "Hero.jump ( )", "Bob", "\treturn 1\n")},
        {"Hero_Handler_onHitBy",
         Skeleton("--  Handler.......... : ", "onHitBy", "Hero.onHitBy ( nDamage, sFrom )", "Cy",
                  "\tlog ( nDamage )\n")},
        {"Hero_Handler_onReset", Skeleton("--  Handler.......... : ", "onReset", "Hero.onReset (  )", "", "")},
    };
    // Memory and disk are compared separately, since a script could hold the right text without
    // having been written, or the other way round.
    for (const auto& c : cases) {
        EXPECT_EQ(SourceOf(c.script), c.text) << c.script;
        EXPECT_EQ(SavedText(c.script), c.text) << c.script;
    }
    // The handler definition line as an author sees it.
    EXPECT_NE(SavedText("Hero_Handler_onHitBy").find("\nfunction Hero.onHitBy ( nDamage, sFrom )\n"),
              std::string::npos);

    EXPECT_EQ(KeysOf(model->GetStates()), std::vector<std::string>{"walk"});
    // The reference points into the model's own map, so it must not be used after the Release at
    // the end.
    const AIState& walk = model->GetStates().GetValueAt(0);
    // onLoop was given no code, yet no empty flag is set: adding an entry does not examine its
    // body, Optimize does.
    EXPECT_EQ(walk.iFlags, 0);
    EXPECT_EQ(NameOf(walk.GetOnEnterScript()), "Hero_State_walk_onEnter");
    EXPECT_EQ(NameOf(walk.GetOnLoopScript()), "Hero_State_walk_onLoop");
    EXPECT_EQ(NameOf(walk.GetOnLeaveScript()), "Hero_State_walk_onLeave");
    EXPECT_EQ(NameOf(model->GetFunctions().GetValueAt(0).GetScript()), "Hero_Function_jump");
    EXPECT_EQ(Handler(*model, "onHitBy").iFlags, AIHandler::kFlagCustom);
    // onReset has an empty body too, and its flags are still 0 because it was added with custom
    // set to false.
    EXPECT_EQ(Handler(*model, "onReset").iFlags, 0);
    EXPECT_TRUE(model->HasBeenModified());
    // The new scripts count as changed, so that a save of the model's work writes them.
    ResourceRefList modified;
    EXPECT_TRUE(model->SearchReferencedResources(Resource::kTypeScript, modified, true, false));
    // Six is three scripts for the state, one for the function and two for the handlers.
    EXPECT_EQ(modified.GetCount(), 6u);
    // The entries hold the only references.
    EXPECT_EQ(walk.GetOnLoopScript()->GetRefCount(), 1u);
    model->Release();
}

TEST_F(AIModelAuthoringTest, TakenNamesAreRefusedButTheirScriptsAreMade) {
    // onLost names a script that does not exist.
    AimModel hero = HeroModel();
    hero.aHandlers.push_back({"onLost", 2});
    AIModel* model = Load(AimFile(hero, 10));
    ASSERT_NE(model, nullptr);
    // The key lists are copied before the calls below, so the comparison at the end also catches
    // an entry that moved.
    const std::vector<std::string> handlers = KeysOf(model->GetHandlers());
    const std::vector<std::string> functions = KeysOf(model->GetFunctions());
    const std::vector<std::string> states = KeysOf(model->GetStates());

    // The script is made before the name is found to be taken, so the call returns false and still
    // leaves a file behind. The existing entry is not touched: it keeps its null script, and its
    // flags stay 2 although false is passed for custom.
    EXPECT_FALSE(model->AddHandler("onLost", "nCode", false, "Ann", "\tx ( )\n"));
    EXPECT_EQ(SavedText("Hero_Handler_onLost"),
              Skeleton("--  Handler.......... : ", "onLost", "Hero.onLost ( nCode )", "Ann", "\tx ( )\n"));
    EXPECT_EQ(Handler(*model, "onLost").GetScript(), nullptr);
    EXPECT_EQ(Handler(*model, "onLost").iFlags, 2);
    // Taken names whose scripts exist: nothing is written.
    EXPECT_FALSE(model->AddHandler("onHit", "n", false, "Ann", "x"));
    EXPECT_FALSE(model->AddFunction("add", "Ann", "x"));
    EXPECT_FALSE(model->AddState("idle", "Ann", "a", "b", "c"));
    // Looks for .lua files because the fixture's scripts come as compiled chunks: a source file
    // here could come from nothing but the refused calls.
    for (const char* script : {"Hero_Handler_onHit", "Hero_Function_add", "Hero_State_idle_onEnter",
                               "Hero_State_idle_onLoop", "Hero_State_idle_onLeave"})
        EXPECT_FALSE(FileExists(oFolder / ("Resources/Scripts/" + std::string(script) + ".lua"))) << script;
    EXPECT_EQ(Handler(*model, "onHit").iFlags, 2);
    EXPECT_EQ(ChunkOf(Handler(*model, "onHit").GetScript()), HeroChunk("Handler_onHit"));

    // All three calls run while the list is built, before the first check. The refusal of an empty
    // name has to come from the Add methods, as the reserved-name checks accept an empty string.
    for (bool added : {model->AddState("", "Ann", "", "", ""), model->AddFunction("", "Ann", ""),
                       model->AddHandler("", "", false, "Ann", "")})
        EXPECT_FALSE(added);
    EXPECT_EQ(KeysOf(model->GetHandlers()), handlers);
    EXPECT_EQ(KeysOf(model->GetFunctions()), functions);
    EXPECT_EQ(KeysOf(model->GetStates()), states);
    // Refused entries leave the model unmodified, even though one of the calls above wrote a
    // script.
    EXPECT_FALSE(model->HasBeenModified());
    model->Release();
}

TEST_F(AIModelAuthoringTest, ExistingScriptsAreGivenToTheNewStateUnchanged) {
    // The new model takes the name the fixture's chunks were made for, so the script names built
    // for the state idle lead to scripts that already exist.
    AIModel* model = NewModel("Hero");
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->AddState("idle", "Ann", "x", "y", "z"));
    const AIState& idle = model->GetStates().GetValueAt(0);
    // An empty source text shows that the bodies "x", "y" and "z" were dropped, and the unmodified
    // state that a later save has no reason to write these scripts.
    for (const Script* script : {idle.GetOnEnterScript(), idle.GetOnLoopScript(), idle.GetOnLeaveScript()}) {
        ASSERT_NE(script, nullptr);
        EXPECT_TRUE(script->GetSourceText().IsEmpty()) << NameOf(script);
        EXPECT_FALSE(script->HasBeenModified()) << NameOf(script);
    }
    EXPECT_EQ(ChunkOf(idle.GetOnLoopScript()), HeroChunk("State_idle_onLoop"));
    EXPECT_FALSE(FileExists(oFolder / "Resources/Scripts/Hero_State_idle_onEnter.lua"));
    model->Release();
}

// The checks are static and work on the name alone, so this test needs neither the fixture nor a
// model.
TEST(AIModelAuthoringNames, ReservedNamesAreExactAndCaseSensitive) {
    const char* const handlers[] = {
        "onInit", "onEnterFrame", "onMouseMove", "onMouseWheel", "onMouseButtonDown", "onMouseButtonUp",
        "onKeyboardKeyDown", "onKeyboardKeyUp", "onJoypadStickMove", "onJoypadButtonDown",
        "onJoypadButtonPressureChange", "onJoypadButtonUp", "onJoypadMove", "onJoypadIRMove", "onJoypadIRPointerMove",
        "onSensorCollision", "onSensorCollisionBegin", "onSensorCollisionEnd", "onActivate", "onDeactivate",
        "onUserEnterSession", "onUserLeaveSession", "onUserEnterScene", "onUserLeaveScene", "onUserIDChange",
        "onTouchSequenceBegin", "onTouchSequenceChange", "onTouchSequenceEnd", "onApplicationWillQuit",
        "onApplicationWillPause", "onApplicationHasResumed"};
    const char* const functions[] = {"setBaseVariable", "getLinkedObject", "getLinkedUser",
                                     "changeState",     "sendStateChange", "postStateChange",
                                     "sendEvent",       "postEvent",       "callNativePluginFunction"};
    // The two lists are independent: an engine event name is refused for a handler but free for a
    // function, and the loop after this one checks the reverse.
    for (const char* name : handlers) {
        EXPECT_FALSE(AIModel::IsValidCustomHandlerName(String(name))) << name;
        EXPECT_TRUE(AIModel::IsValidCustomFunctionName(String(name))) << name;
    }
    for (const char* name : functions) {
        EXPECT_FALSE(AIModel::IsValidCustomFunctionName(String(name))) << name;
        EXPECT_TRUE(AIModel::IsValidCustomHandlerName(String(name))) << name;
    }
    // Near misses must pass: other case, a trailing space, a suffix. The empty name passes too,
    // because it is not reserved.
    for (const char* name : {"", "sendevent", "SendEvent", "sendEvent ", "postEvent2", "add"})
        EXPECT_TRUE(AIModel::IsValidCustomFunctionName(String(name))) << name;
}

TEST_F(AIModelAuthoringTest, OptimizeFlagsMissingAndEmptyCode) {
    // As loaded: onLoop of idle and onEnterFrame flagged empty, model flags 0x55; the state lost
    // names scripts that do not exist.
    AimModel hero = HeroModel();
    hero.aStates.push_back({"lost", 0});
    AIModel* model = Load(AimFile(hero, 10));
    ASSERT_NE(model, nullptr);
    // One state with all the outcomes: no text at all, real code, and nothing but white space. The
    // first and the last must be flagged empty.
    ASSERT_TRUE(model->AddState("rest", "Ann", "", "\tgo ( )\n", " \t\n"));
    // A body made up of a comment counts as empty, so Optimize has to look past comments and not
    // just at the length of the text.
    ASSERT_TRUE(model->AddHandler("onEmpty", "", true, "Ann", "-- nothing yet\n"));
    ASSERT_TRUE(model->AddHandler("onFull", "", true, "Ann", "\tgo ( )\n"));
    model->Optimize();

    // The player's scripts hold only chunks: without a body to examine, their code counts.
    const struct {
        // idle was loaded with its onLoop flag set and must come back as 0: Optimize clears flags
        // that do not hold as well as setting those that do.
        const char* name;
        u8 flags;
    } states[] = {{"idle", 0},
                  {"lost", AIState::kFlagOnEnterEmpty | AIState::kFlagOnLoopEmpty | AIState::kFlagOnLeaveEmpty},
                  {"rest", AIState::kFlagOnEnterEmpty | AIState::kFlagOnLeaveEmpty}};
    for (const auto& s : states) {
        // The state is looked up by name, so the test does not depend on the order of the map. The
        // assertion stops the test before an index that was not found could be used.
        u32 index = 0;
        ASSERT_TRUE(model->GetStates().SearchIndex(String(s.name), index)) << s.name;
        EXPECT_EQ(model->GetStates().GetValueAt(index).iFlags, s.flags) << s.name;
    }
    // The custom bit, 2, must survive while the empty bit, 4, is worked out anew: onEnterFrame
    // goes from 4 to 0, and onEmpty becomes 2 | 4 = 6.
    const struct {
        const char* name;
        u8 flags;
    } handlers[] = {{"onHit", 2}, {"onInit", 0}, {"onEnterFrame", 0}, {"onEmpty", 2 | 4}, {"onFull", 2}};
    for (const auto& h : handlers) EXPECT_EQ(Handler(*model, h.name).iFlags, h.flags) << h.name;
    // 0x55 without bit 0 is 0x54; the other bits are kept.
    EXPECT_EQ(model->GetModelFlags(), 0x54u);
    model->Release();

    // Nothing to change: the model stays unmodified, and bit 0 still goes.
    AimModel settled = HeroModel();
    // These flags already equal what Optimize works out for scripts that hold chunks, so no entry
    // changes.
    settled.aStates = {{"idle", 0}};
    settled.aHandlers = {{"onHit", 2}};
    AIModel* clean = Load(AimFile(settled, 10));
    ASSERT_NE(clean, nullptr);
    clean->Optimize();
    EXPECT_FALSE(clean->HasBeenModified());
    EXPECT_EQ(clean->GetModelFlags(), 0x54u);
    clean->Release();
}

TEST_F(AIModelAuthoringTest, DuplicateFailsWithoutAFileCopyAndMakesNothing) {
    AIModel* model = Load(AimFile(HeroModel(), 10));
    ASSERT_NE(model, nullptr);
    // The copy is tried on the model itself and then through the factory; both ways have to report
    // the failure.
    EXPECT_FALSE(model->Duplicate(String("Copy")));
    Resource* copy = pFactory->DuplicatePersistantResource(Resource::kTypeAIModel, String("Hero"), String("Copy"));
    EXPECT_EQ(copy, nullptr);
    EXPECT_FALSE(FileExists(oFolder / "Resources/AIModels/Copy.aim"));
    // A handler's chunk is looked for as well as the model file, since a copy that failed halfway
    // could leave either of them.
    EXPECT_FALSE(FileExists(oFolder / "Resources/Scripts/Copy_Handler_onInit.lub"));
    // The factory must not know the name either, or a later request for Copy would find a model
    // that was not completed.
    EXPECT_EQ(pFactory->SearchResource(Resource::kTypeAIModel, String("Copy"), String()), nullptr);
    model->Release();
}

}  // namespace
