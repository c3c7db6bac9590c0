// The runtime's model glue with the real chunks of "Hero": the model's table with its chunks'
// functions and the generated accessors, namespaces, the binding of `this`, re-registration,
// Reinit, lazy package members, and names, globals and chunks that are not as they should be.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/ScriptAPI.h"
#include "tests/EngineCore/HighLevel/AI/AIModelTestSupport.h"
#include "tests/EngineCore/HighLevel/AI/AIStackTestSupport.h"
#include "tests/support/LogRecorder.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

const char* const kHeroCodes[] = {"Function_add",       "Function_broken",   "Function_describe",
                                  "Handler_onHit",      "Handler_onInit",    "Handler_onEnterFrame",
                                  "State_idle_onEnter", "State_idle_onLoop", "State_idle_onLeave"};

class AIStackModelTest : public AIModelTestFixture {
protected:
    void SetUp() override {
        AIModelTestFixture::SetUp();
        const ScriptAPIPackage* const packages[] = {&oAI, &oTable, &oObject};
        for (const ScriptAPIPackage* package : packages) ASSERT_TRUE(oAPI.RegisterPackage(package));
        pStack.reset(new AIStack());
        ASSERT_TRUE(pStack->LoadScriptAPI(&oAPI));
    }
    void TearDown() override {
        pStack.reset();
        Kernel::GetInstance()->SetLastAIErrorScript(nullptr);
        AIModelTestFixture::TearDown();
    }

    // The chunks of "Hero" under another model name.
    void WriteHeroScriptsAs(const std::string& model) {
        for (const char* code : kHeroCodes) WriteScript(model + "_" + code, HeroChunk(code));
    }
    AIModel* LoadHero(const std::string& name = "Hero") { return Load(AimFile(HeroModel(), 10), name); }
    // "Hero" with its chunks, as the model name in a folder: the folder's resources hold them.
    AIModel* LoadHeroIn(const std::string& folder, const std::string& name) {
        for (const char* code : kHeroCodes)
            oFolder.WriteFile(folder + "/Resources/Scripts/" + name + "_" + code + ".lub", HeroChunk(code));
        oFolder.WriteFile(folder + "/Resources/AIModels/" + name + ".aim", AsString(AimFile(HeroModel(), 10)));
        return Get(folder + "/" + name);
    }

    lua_State* State() const { return pStack->GetLuaState(); }
    // tostring of a Lua expression, with "<error>" when it fails.
    std::string Eval(const std::string& expression) {
        if (!pStack->RunCommand(("result = tostring(" + expression + ")").c_str())) return "<error>";
        lua_getfield(State(), LUA_GLOBALSINDEX, "result");
        std::string value = lua_tostring(State(), -1);
        lua_pop(State(), 1);
        return value;
    }
    // The string keys of the table a global expression names.
    std::set<std::string> Keys(const std::string& expression) {
        std::set<std::string> keys;
        if (!pStack->RunCommand(("keysOf = " + expression).c_str())) return keys;
        lua_getfield(State(), LUA_GLOBALSINDEX, "keysOf");
        if (lua_istable(State(), -1)) {
            lua_pushnil(State());
            while (lua_next(State(), -2) != 0) {
                lua_pop(State(), 1);
                if (lua_type(State(), -1) == LUA_TSTRING) keys.insert(lua_tostring(State(), -1));
            }
        }
        lua_pop(State(), 1);
        return keys;
    }
    std::string LastErrorScript() const {
        const Script* script = Kernel::GetInstance()->GetLastAIErrorScript();
        return script ? script->GetName().GetText() : "(none)";
    }

    TestScriptPackage oAI = RecordingAIPackage();
    TestScriptPackage oTable{"table",
                             {{"insert", TableInsert, "", "", "", 0},
                              {"concat", TableConcat, "", "", "", 0},
                              {"remove", TableRemove, "", "", "", 0}},
                             {StringConstant("field", "F"), NumberConstant("nDamage", 3), NumberConstant("kTop", 1)}};
    TestScriptPackage oObject{"object", {{"getTranslation", TableRemove, "", "", "", 0}}};
    ScriptAPI oAPI;
    std::unique_ptr<AIStack> pStack;
};

const std::set<std::string> kGeneratedMembers = {
    // One accessor per variable, then the fixed members, then the state switch.
    "tLog",   "vNil",      "xDoc",    "xRes",      "hData",     "nLife",           "oGoal",           "sName",
    "bAlive", "getObject", "getUser", "sendEvent", "postEvent", "postStateChange", "sendStateChange", "setBaseVariable",
    "idle"};

TEST_F(AIStackModelTest, HeroTableHoldsItsChunksAndTheGeneratedFunctions) {
    AIModel* model = LoadHero();
    ASSERT_NE(model, nullptr);
    const u32 references = model->GetRefCount();
    LogRecorder log;
    ASSERT_TRUE(pStack->RegisterAIModel(model));
    EXPECT_TRUE(log.Has("1:Registered AIModel 'Hero'"));
    EXPECT_TRUE(pStack->IsAIModelRegistered(model));
    EXPECT_EQ(model->GetRefCount(), references + 1);
    // The chunks now live in the state.
    EXPECT_TRUE(model->GetRuntimeFlags() & AIModel::kRuntimeFlagScriptsUnloaded);
    EXPECT_EQ(model->GetFunctions().GetValueAt(0).GetScript()->GetByteCode().GetSize(), 0u);

    std::set<std::string> expected = kGeneratedMembers;
    for (const char* chunk : {"add", "broken", "describe", "onHit", "onInit", "onEnterFrame", "idle_onEnter",
                              "idle_onLoop", "idle_onLeave"})
        expected.insert(chunk);
    EXPECT_EQ(Keys("Hero"), expected);

    // The chunks' functions, with the 5.0 behaviours they rely on.
    EXPECT_EQ(Eval("Hero.add(2, 3)"), "5");
    EXPECT_EQ(Eval("(Hero.describe('x', 1, nil, 'z'))"), "x,1,nil,z");
    EXPECT_EQ(Eval("select(2, Hero.describe('x', 1, nil, 'z'))"), "3");
    EXPECT_EQ(Eval("pcall(Hero.broken)"), "false");
    ASSERT_TRUE(pStack->RunCommand("Hero.onInit() Hero.idle_onEnter() Hero.onEnterFrame() Hero.idle_onLoop()"));
    EXPECT_EQ(Eval("Hero.onHit(12, 'orc')"), "true");
    EXPECT_EQ(Eval("table.concat(Hero.tLog, '|')"), "init|enter idle|orc:12");

    // The generated functions call the ai package: accessors and state switches lead with their
    // name and pass every argument on, trailing nils included.
    const struct {
        const char* call;
        const char* result;
    } cases[] = {
        {"Hero.nLife()", "setget:nLife"},
        {"Hero.nLife(7)", "setget:nLife,7"},
        {"Hero.nLife(nil)", "setget:nLife,nil"},
        {"Hero.sName('a', nil, nil)", "setget:sName,a,nil,nil"},
        {"Hero.idle()", "sendStateChange:idle"},
        {"Hero.idle(1, nil)", "sendStateChange:idle,1,nil"},
        {"Hero.getObject(1, 2)", "getLinkedObject:"},
        {"Hero.getUser()", "getLinkedUser:"},
        {"Hero.sendEvent('onX', 1, nil)", "sendEvent:onX,1,nil"},
        {"Hero.postEvent(0.5, 'onX')", "postEvent:0.5,onX"},
        {"Hero.postStateChange(0, 'idle')", "postStateChange:0,idle"},
        {"Hero.sendStateChange('idle')", "sendStateChange:idle"},
        {"Hero.setBaseVariable('nLife')", "setBaseVariable:nLife,nil"},
        {"Hero.setBaseVariable('nLife', 1, 2)", "setBaseVariable:nLife,1"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.call), c.result) << c.call;
    // They read the ai package when called: without it they fail like any call of nil.
    ASSERT_TRUE(pStack->RunCommand("savedAI = ai ai = nil"));
    EXPECT_EQ(Eval("pcall(Hero.nLife, 1)"), "false");
    ASSERT_TRUE(pStack->RunCommand("ai = savedAI"));

    // Registering again keeps one entry and the same table, which is rebuilt: the released chunks
    // each fail, the generated functions come back.
    ASSERT_TRUE(pStack->RunCommand("first = Hero Hero.nLife = nil Hero.add = nil"));
    log.Clear();
    EXPECT_FALSE(pStack->RegisterAIModel(model));
    EXPECT_EQ(log.Get(), std::vector<std::string>{"5:Failed registering AIModel 'Hero'"});
    EXPECT_EQ(Eval("first == Hero"), "true");
    EXPECT_EQ(Eval("Hero.nLife(2)"), "setget:nLife,2");
    EXPECT_EQ(Eval("Hero.add"), "nil");
    EXPECT_EQ(LastErrorScript(), "Hero_Handler_onEnterFrame");
    EXPECT_EQ(model->GetRefCount(), references + 1);

    pStack->UnregisterAIModel(model);
    EXPECT_FALSE(pStack->IsAIModelRegistered(model));
    EXPECT_EQ(model->GetRefCount(), references);
    // Once only.
    log.Clear();
    pStack->UnregisterAIModel(model);
    EXPECT_TRUE(log.Get().empty());
    EXPECT_EQ(model->GetRefCount(), references);
    model->Release();
}

TEST_F(AIStackModelTest, ThisNamesTheRunningModelsTable) {
    AIModel* model = LoadHero();
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(pStack->RegisterAIModel(model));
    AIInstance* const instance = reinterpret_cast<AIInstance*>(0x1234);
    pStack->SetupAIInstance(instance, model);
    EXPECT_EQ(pStack->GetRunningInstance(), instance);
    EXPECT_EQ(Eval("this == Hero"), "true");
    EXPECT_EQ(Eval("this.nLife(nil)"), "setget:nLife,nil");
    // Reset forgets the instance and leaves `this` alone.
    pStack->Reset();
    EXPECT_EQ(pStack->GetRunningInstance(), nullptr);
    EXPECT_EQ(Eval("this == Hero"), "true");
    // A model without a table (or whose global is not one) binds nil.
    AIModel* other = nullptr;
    ASSERT_TRUE(AIModel::Create(&other));
    other->SetName(String("Nobody"));
    pStack->SetupAIInstance(instance, other);
    EXPECT_EQ(Eval("this"), "nil");
    ASSERT_TRUE(pStack->RunCommand("Nobody = 3"));
    pStack->SetupAIInstance(instance, other);
    EXPECT_EQ(Eval("this"), "nil");
    pStack->SetupAIInstance(nullptr, nullptr);
    EXPECT_EQ(Eval("this"), "nil");
    other->Release();
    model->Release();
}

TEST_F(AIStackModelTest, ReinitForgetsModelsAndPackagesInOrder) {
    WriteHeroScriptsAs("Knight");
    AIModel* hero = LoadHero();
    AIModel* knight = LoadHero("Knight");
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(knight, nullptr);
    const u32 references = hero->GetRefCount();
    ASSERT_TRUE(pStack->RegisterAIModel(hero));
    ASSERT_TRUE(pStack->RegisterAIModel(knight));
    ASSERT_TRUE(pStack->RunCommand("this = Hero"));

    LogRecorder log;
    ASSERT_TRUE(pStack->Reinit());
    // Models leave in registry order (by address).
    const bool heroFirst = hero < knight;
    EXPECT_EQ(log.Get(), (std::vector<std::string>{
                             heroFirst ? "1:Unregistered AIModel 'Hero'" : "1:Unregistered AIModel 'Knight'",
                             heroFirst ? "1:Unregistered AIModel 'Knight'" : "1:Unregistered AIModel 'Hero'",
                             "1:Unregistered all AIModels", "1:Reinitialized Lua", "1:Registered scripting packages"}));
    EXPECT_EQ(hero->GetRefCount(), references);
    EXPECT_FALSE(pStack->IsAIModelRegistered(hero));
    // A new state: the first package whole, nothing else.
    EXPECT_EQ(Eval("Hero"), "nil");
    EXPECT_EQ(Eval("this"), "nil");
    EXPECT_EQ(Eval("table"), "nil");
    EXPECT_EQ(Keys("ai").size(), 8u);
    EXPECT_TRUE(pStack->IsAPIPackageRegistered(&oAI));
    EXPECT_FALSE(pStack->IsAPIPackageRegistered(&oTable));

    // Registered again after its chunks were released, the model runs none of them.
    ASSERT_TRUE(pStack->RegisterAIModel(hero));
    EXPECT_EQ(Keys("Hero"), kGeneratedMembers);
    EXPECT_EQ(LastErrorScript(), "Hero_Handler_onEnterFrame");
    hero->Release();
    knight->Release();
}

TEST_F(AIStackModelTest, NamespacedModelRunsInItsNamespace) {
    AIModel* model = LoadHeroIn("Games", "Hero");
    ASSERT_NE(model, nullptr);
    LogRecorder log;
    ASSERT_TRUE(pStack->RegisterAIModel(model));
    EXPECT_TRUE(log.Has("1:Registered AIModel 'Games.Hero'"));
    // "function Hero.add" landed in the namespace's table.
    EXPECT_EQ(Eval("Hero"), "nil");
    EXPECT_EQ(Keys("Games"), std::set<std::string>{"Hero"});
    EXPECT_TRUE(Keys("Games.Hero").count("add"));
    EXPECT_TRUE(Keys("Games.Hero").count("nLife"));
    EXPECT_EQ(Eval("Games.Hero.idle(3)"), "sendStateChange:idle,3");
    // Its functions see the ordinary globals: "table" is one, and "Hero" is not a global.
    EXPECT_EQ(Eval("Games.Hero.describe('x', 2)"), "x,2");
    EXPECT_EQ(Eval("pcall(Games.Hero.onInit)"), "false");
    Array<String> namespaces;
    namespaces.Add(String("Games"));
    EXPECT_FALSE(pStack->CallFunction(namespaces, "Hero", "add", 0, nullptr));
    AIVariable arguments[2];
    arguments[0].SetNumberValue(1);
    arguments[1].SetNumberValue(2);
    EXPECT_TRUE(pStack->CallFunction(namespaces, "Hero", "add", 2, arguments));
    pStack->SetupAIInstance(nullptr, model);
    EXPECT_EQ(Eval("this == Games.Hero"), "true");

    // Another model of the same namespace shares its table; a namespace spelt with a slash works
    // as any other name.
    AIModel* knight = LoadHeroIn("Games", "Knight");
    AIModel* deep = LoadHeroIn("a/b", "Hero");
    ASSERT_NE(knight, nullptr);
    ASSERT_NE(deep, nullptr);
    ASSERT_TRUE(pStack->RegisterAIModel(knight));
    ASSERT_TRUE(pStack->RegisterAIModel(deep));
    EXPECT_EQ(Keys("Games"), (std::set<std::string>{"Hero", "Knight"}));
    EXPECT_EQ(Eval("_G['a/b'].Hero.add(4, 5)"), "9");
    model->Release();
    knight->Release();
    deep->Release();
}

TEST_F(AIStackModelTest, UnusableNamesAreRefused) {
    LogRecorder log;
    for (const char* name : {"3D", "Games/3D", "0"}) {
        AIModel* model = nullptr;
        ASSERT_TRUE(AIModel::Create(&model));
        model->SetName(String(name));
        EXPECT_FALSE(pStack->RegisterAIModel(model)) << name;
        EXPECT_FALSE(pStack->IsAIModelRegistered(model)) << name;
        model->Release();
    }
    EXPECT_EQ(Eval("_G['3D']"), "nil");
    EXPECT_EQ(Eval("Games"), "nil");
    EXPECT_TRUE(log.Get().empty());

    // Without a registry nothing registers.
    AIStack bare;
    AIModel* model = LoadHero();
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(bare.RegisterAIModel(model));
    EXPECT_FALSE(pStack->RegisterAIModel(nullptr));
    model->Release();
}

TEST_F(AIStackModelTest, NamesFromFilesNeverBecomeCode) {
    // Each would run code if it were pasted into a Lua statement.
    const char* const variableName = "v\",(function() injected=true end)(),\"";
    AimModel m;
    AimVariable variable;
    variable.sName = variableName;
    m.aVariables = {variable};
    AIModel* model = Load(AimFile(m, 10), "Evil");
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(pStack->RegisterAIModel(model));
    std::vector<AIModel*> named;
    for (const char* name : {"x=(function() injected=true end)()--", "Bad Name/not an identifier", "/Hero"}) {
        AIModel* other = nullptr;
        ASSERT_TRUE(AIModel::Create(&other));
        other->SetName(String(name));
        EXPECT_TRUE(pStack->RegisterAIModel(other)) << name;
        named.push_back(other);
    }
    EXPECT_EQ(Eval("injected"), "nil");
    EXPECT_EQ(Eval(std::string("Evil[ [[") + variableName + "]] ](1)"), std::string("setget:") + variableName + ",1");
    EXPECT_EQ(Eval("type(_G['x=(function() injected=true end)()--'].getObject)"), "function");
    EXPECT_EQ(Eval("type(_G['Bad Name']['not an identifier'].getObject)"), "function");
    // An empty namespace is a name like any other.
    EXPECT_EQ(Eval("type(_G[''].Hero.getUser)"), "function");
    pStack->SetupAIInstance(nullptr, named.back());
    EXPECT_EQ(Eval("this == _G[''].Hero"), "true");
    EXPECT_EQ(Eval("injected"), "nil");
    for (AIModel* other : named) {
        pStack->UnregisterAIModel(other);
        other->Release();
    }
    model->Release();
}

TEST_F(AIStackModelTest, GlobalsReplacedByScriptsGetNothing) {
    AIModel* hero = LoadHeroIn("Games", "Hero");
    AIModel* knight = LoadHeroIn("Games", "Knight");
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(knight, nullptr);
    ASSERT_TRUE(pStack->RegisterAIModel(hero));
    // The namespace's global is no table any more: the next model of the namespace sets nothing
    // into it and its chunks, which have nowhere to run, fail.
    ASSERT_TRUE(pStack->RunCommand("Games = 5"));
    EXPECT_TRUE(pStack->RegisterAIModel(knight));
    EXPECT_EQ(Eval("Games"), "5");
    EXPECT_EQ(LastErrorScript(), "Games/Knight_Handler_onEnterFrame");
    EXPECT_EQ(Eval("1 + 1"), "2");
    hero->Release();
    knight->Release();
}

TEST_F(AIStackModelTest, ChunksThatFailAreRecordedAndRegistrationGoesOn) {
    // One chunk cut short, one given as source text that stops half-way, one as text that does
    // not compile.
    const std::string add = HeroChunk("Function_add");
    WriteScript("Hero_Function_add", add.substr(0, add.size() / 2));
    AIModel* model = LoadHero();
    ASSERT_NE(model, nullptr);
    const AIModel::FunctionTable& functions = model->GetFunctions();
    Script* broken = functions.GetValueAt(1).GetScript();
    broken->ReleaseByteCode();
    broken->SetSourceText(
        String("function Hero.partial ( ) return 1 end -- a comment\nerror ( 'stop' )\n"
               "function Hero.never ( ) end"));
    Script* describe = functions.GetValueAt(2).GetScript();
    describe->ReleaseByteCode();
    describe->SetSourceText(String("function Hero.describe ( ) return 'from text' end end"));

    std::vector<std::string> warnings;
    {
        LogRecorder log;
        ASSERT_TRUE(pStack->RegisterAIModel(model));
        for (const std::string& line : log.Get())
            if (line.rfind("5:", 0) == 0) warnings.push_back(line);
    }
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings[0].rfind("5:Refused Lua chunk: ", 0), 0u) << warnings[0];
    EXPECT_EQ(warnings[1], "5:LUA Error ! Unable to load buffer");
    EXPECT_EQ(warnings[2], "5:LUA Error ! Unable to load buffer");
    // The chunks after them ran; what the stopped chunk defined before the error stays.
    EXPECT_EQ(Eval("Hero.add"), "nil");
    EXPECT_EQ(Eval("Hero.partial()"), "1");
    EXPECT_EQ(Eval("Hero.never"), "nil");
    EXPECT_EQ(Eval("Hero.describe"), "nil");
    EXPECT_EQ(Eval("type(Hero.onInit)"), "function");
    EXPECT_EQ(LastErrorScript(), "Hero_Function_describe");
    EXPECT_EQ(pStack->GetErrorCount(), 3u);

    // Alone, each failing chunk becomes the last AI error script.
    Kernel::GetInstance()->SetLastAIErrorScript(nullptr);
    broken->SetSourceText(String("error ( 'stop' )"));
    LogRecorder log;
    EXPECT_FALSE(pStack->RunScript(broken, model));
    EXPECT_TRUE(log.Get().empty());
    EXPECT_EQ(LastErrorScript(), "Hero_Function_broken");
    // Source text never brings a compiled chunk in.
    broken->SetSourceText(String("\x1bLua"));
    EXPECT_FALSE(pStack->RunScript(broken, model));
    EXPECT_EQ(log.Get(), std::vector<std::string>{"5:LUA Error ! Unable to load buffer"});
    // Text that strips to nothing runs.
    broken->SetSourceText(String("-- nothing\n"));
    EXPECT_TRUE(pStack->RunScript(broken, model));
    EXPECT_EQ(pStack->GetErrorCount(), 5u);
    EXPECT_EQ(pStack->GetCallCount(), 0u);
    model->Release();
}

TEST_F(AIStackModelTest, PackageMembersAreSetAsModelsNameThem) {
    // Right after the start only the first package is there, whole, hidden rows included.
    EXPECT_EQ(Keys("ai").size(), 8u);
    EXPECT_EQ(Eval("table"), "nil");
    EXPECT_EQ(Eval("object"), "nil");

    AIModel* hero = LoadHero();
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(pStack->RegisterAIModel(hero));
    // Only what the chunks name: "remove", "kTop" and the package "object" are never named.
    EXPECT_EQ(Keys("table"), (std::set<std::string>{"insert", "concat", "field", "nDamage"}));
    EXPECT_EQ(Eval("table.field"), "F");
    EXPECT_EQ(Eval("table.nDamage"), "3");
    EXPECT_EQ(Eval("object"), "nil");

    // A member is set once per state: a second model naming it sets nothing again.
    WriteHeroScriptsAs("Knight");
    AIModel* knight = LoadHero("Knight");
    ASSERT_NE(knight, nullptr);
    ASSERT_TRUE(pStack->RunCommand("table.insert = nil"));
    ASSERT_TRUE(pStack->RegisterAIModel(knight));
    EXPECT_EQ(Eval("table.insert"), "nil");
    hero->Release();
    knight->Release();
}

TEST_F(AIStackModelTest, PackageGlobalOverwrittenByAScript) {
    ASSERT_TRUE(pStack->RunCommand("table = 5"));
    AIModel* hero = LoadHero();
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(pStack->RegisterAIModel(hero));
    EXPECT_EQ(Eval("table"), "5");
    // The members were not set, so a later model that names them sets them.
    ASSERT_TRUE(pStack->RunCommand("table = nil"));
    WriteHeroScriptsAs("Knight");
    AIModel* knight = LoadHero("Knight");
    ASSERT_NE(knight, nullptr);
    ASSERT_TRUE(pStack->RegisterAIModel(knight));
    EXPECT_EQ(Keys("table"), (std::set<std::string>{"insert", "concat", "field", "nDamage"}));
    hero->Release();
    knight->Release();
}

TEST_F(AIStackModelTest, WholePackages) {
    EXPECT_FALSE(pStack->RegisterScriptAPIPackage(nullptr));
    // Into an existing table, such as a model's of the same name.
    ASSERT_TRUE(pStack->RunCommand("object = {own = 1}"));
    ASSERT_TRUE(pStack->RegisterScriptAPIPackage(&oObject));
    EXPECT_EQ(Keys("object"), (std::set<std::string>{"own", "getTranslation"}));
    EXPECT_TRUE(pStack->IsAPIPackageRegistered(&oObject));
    // Not into another value; a string constant without text and a row of another type give nil.
    TestScriptPackage odd("odd", {{nullptr, TableRemove, "", "", "", 0}, {"noFunction", nullptr, "", "", "", 0}},
                          {StringConstant("kNull", nullptr), StringConstant(nullptr, "x"), NumberConstant("kOne", 1)});
    ASSERT_TRUE(pStack->RunCommand("odd = 'text'"));
    ASSERT_TRUE(pStack->RegisterScriptAPIPackage(&odd));
    EXPECT_EQ(Eval("odd"), "text");
    ASSERT_TRUE(pStack->RunCommand("odd = nil"));
    ASSERT_TRUE(pStack->RegisterScriptAPIPackage(&odd));
    EXPECT_EQ(Keys("odd"), std::set<std::string>{"kOne"});
    // An empty registry or none leaves the state as it is.
    ScriptAPI empty;
    EXPECT_TRUE(pStack->LoadScriptAPI(&empty));
    EXPECT_TRUE(pStack->LoadScriptAPI(nullptr));
}

}  // namespace
