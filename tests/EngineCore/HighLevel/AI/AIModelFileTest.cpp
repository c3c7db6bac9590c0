// The AI model file: fixtures of every version written by the test-side writer from the layout,
// loaded with their version gates; the version 10 round trip; a model and its chunks in a pack;
// damaged, truncated and hostile files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/XML/XMLObject.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "tests/EngineCore/HighLevel/AI/AIModelTestSupport.h"
#include "tests/support/TestPacks.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;
using Velmora::Tools::PackWriter;

namespace {

const char* const kDamaged = "AI model file 'Hero' is damaged: some of its entries were lost";

class AIModelFileTest : public AIModelTestFixture {};

// One logical model written in each version; what each version stores comes back, the rest holds
// its defaults.
TEST_F(AIModelFileTest, EveryVersionLoadsWithItsGates) {
    for (unsigned version = 1; version <= 11; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        Warnings().clear();
        AimModel m = HeroModel();
        if (version <= 4) {
            // The older layout: base functions, then meta functions (a repeated name keeps the
            // first entry), meta variables after the base ones.
            m.aFunctions = {"add", "broken"};
            m.aMetaFunctions = {"describe", "add"};
            AimVariable meta;
            meta.sName = "mMeta";
            meta.fNumber = 2;
            AimVariable repeated = meta;
            repeated.sName = "nLife";
            m.aMetaVariables = {meta, repeated};
        }
        AIModel* model = Load(AimFile(m, version));
        ASSERT_NE(model, nullptr);
        const bool older = version <= 4;
        EXPECT_EQ(model->GetModelFlags(), version >= 4 ? 0x55u : 0u);
        EXPECT_EQ(HasWarning("Trying to load resource file 'Hero' which has been saved in a more recent format"),
                  version == 11);
        EXPECT_FALSE(HasWarning(kDamaged));
        EXPECT_FALSE(model->HasBeenModified());

        // Variables.
        std::vector<std::string> names = {"tLog", "vNil", "xDoc", "xRes", "hData", "nLife", "oGoal", "sName", "bAlive"};
        if (older) names.insert(names.begin() + 5, "mMeta");
        EXPECT_EQ(KeysOf(model->GetVariables()), names);
        const AIVariableTemplate& nLife = Variable(*model, "nLife");
        EXPECT_EQ(nLife.oValue.GetType(), AIVariable::kTypeNumber);
        EXPECT_EQ(nLife.oValue.GetNumberValue(), 5.5f);
        EXPECT_STREQ(nLife.sDescription.GetText(), "about nLife");
        EXPECT_EQ(nLife.iDesignerViewType, version >= 7 ? 3 : 0);
        EXPECT_EQ(nLife.iFlags, version >= 7 ? 1 : 0);
        EXPECT_STREQ(nLife.sDesignerViewParams.GetText(), version >= 7 ? "min=0" : "");
        EXPECT_STREQ(Variable(*model, "sName").oValue.GetStringValue(), "hero");
        EXPECT_TRUE(Variable(*model, "bAlive").oValue.GetBooleanValue());
        EXPECT_EQ(Variable(*model, "vNil").oValue.GetType(), AIVariable::kTypeNil);
        EXPECT_EQ(Variable(*model, "oGoal").oValue.GetType(), AIVariable::kTypeObject);
        EXPECT_EQ(Variable(*model, "hData").oValue.GetHashtableValue()->GetCount(), 0u);
        const AIVariable::Table* tLog = Variable(*model, "tLog").oValue.GetTableValue();
        ASSERT_NE(tLog, nullptr);
        ASSERT_EQ(tLog->GetCount(), version >= 6 ? 2u : 0u);
        if (version >= 6) {
            EXPECT_STREQ((*tLog)[1].GetStringValue(), "x");
        }
        const XMLObject* xDoc = Variable(*model, "xDoc").oValue.GetXMLValue();
        const XMLObject* xRes = Variable(*model, "xRes").oValue.GetXMLValue();
        ASSERT_NE(xDoc, nullptr);
        ASSERT_NE(xRes, nullptr);
        EXPECT_EQ(xDoc->IsEmpty(), version < 8);
        // Before version 10 a value without '<' is text too (that does not parse).
        EXPECT_EQ(xRes->IsEmpty(), version < 10);
        EXPECT_EQ(xRes->GetXMLTemplate() != nullptr, version >= 10);
        if (older) {
            EXPECT_EQ(Variable(*model, "mMeta").oValue.GetNumberValue(), 2.0f);
        }

        // Functions, states and handlers with their scripts: the older layout's under the old
        // names, as the player requests them.
        EXPECT_EQ(KeysOf(model->GetFunctions()), (std::vector<std::string>{"add", "broken", "describe"}));
        const char* function = older ? "Hero_BaseFunction_add" : "Hero_Function_add";
        EXPECT_EQ(NameOf(model->GetFunctions().GetValueAt(0).GetScript()), function);
        EXPECT_EQ(ChunkOf(model->GetFunctions().GetValueAt(0).GetScript()), HeroChunk("Function_add"));
        EXPECT_EQ(NameOf(model->GetFunctions().GetValueAt(2).GetScript()),
                  older ? "Hero_MetaFunction_describe" : "Hero_Function_describe");
        ASSERT_EQ(KeysOf(model->GetStates()), std::vector<std::string>{"idle"});
        const AIState& idle = model->GetStates().GetValueAt(0);
        EXPECT_EQ(idle.iFlags, version >= 9 ? 2 : 0);
        EXPECT_EQ(NameOf(idle.GetOnLoopScript()), older ? "Hero_BaseState_idle_onLoop" : "Hero_State_idle_onLoop");
        EXPECT_EQ(ChunkOf(idle.GetOnLeaveScript()), HeroChunk("State_idle_onLeave"));
        EXPECT_STREQ(model->GetInitialState().GetText(), "idle");
        EXPECT_EQ(KeysOf(model->GetHandlers()), (std::vector<std::string>{"onHit", "onInit", "onEnterFrame"}));
        // Before version 3 the flags come from the name: custom unless an engine event.
        EXPECT_EQ(Handler(*model, "onHit").iFlags, 2);
        EXPECT_EQ(Handler(*model, "onInit").iFlags, 0);
        EXPECT_EQ(Handler(*model, "onEnterFrame").iFlags, version >= 3 ? 4 : 0);
        EXPECT_EQ(NameOf(Handler(*model, "onInit").GetScript()),
                  older ? "Hero_MetaHandler_onInit" : "Hero_Handler_onInit");
        model->Release();
    }
}

TEST_F(AIModelFileTest, Version10RoundTripsByteForByte) {
    const RecordBytes file = AimFile(HeroModel(), 10);
    const std::string path = WriteModel("Hero", file);
    AIModel* model = Get("Hero");
    ASSERT_NE(model, nullptr);
    // A hashtable's initial value is written empty whatever it holds.
    AIVariable::Hashtable entries;
    entries.Add(String("k"), AIVariable());
    ASSERT_EQ(model->GetVariables().GetKeyAt(4), String("hData"));
    model->SetVariableHashTableInitValue(4, entries);
    ASSERT_TRUE(model->Save(String()));
    EXPECT_EQ(TemporaryFolder::ReadFile(path), AsString(file));
    model->Release();

    // A model with nothing in it.
    const RecordBytes empty = AimFile(AimModel(), 10);
    AIModel* bare = Load(empty, "Bare");
    ASSERT_NE(bare, nullptr);
    ASSERT_TRUE(bare->Save(String()));
    EXPECT_EQ(TemporaryFolder::ReadFile(oFolder / "Resources/AIModels/Bare.aim"), AsString(empty));
    bare->Release();

    // Older files are written back as version 10 with the tag they were read with.
    AimModel old = HeroModel();
    old.aVariables = {old.aVariables[5]};
    AIModel* converted = Load(AimFile(old, 2, "WbP"), "Old");
    ASSERT_NE(converted, nullptr);
    ASSERT_TRUE(converted->Save(String()));
    old.iFlags = 0;
    old.aVariables[0].iViewType = 0;
    old.aVariables[0].iFlags = 0;
    old.aVariables[0].sViewParams.clear();
    old.aStates[0].iFlags = 0;
    old.aHandlers[2].iFlags = 0;
    EXPECT_EQ(TemporaryFolder::ReadFile(oFolder / "Resources/AIModels/Old.aim"), AsString(AimFile(old, 10, "WbP")));
    converted->Release();
}

TEST_F(AIModelFileTest, FromAPackMadeWithThePackWriter) {
    std::vector<TestEntry> entries = {{"Games/Resources/AIModels/Hero.aim", AsString(AimFile(HeroModel(), 10))},
                                      {"Games/Resources/XML/Doc.xml", "<doc v='3'/>"}};
    for (const char* code : {"Function_add", "Function_broken", "Function_describe", "Handler_onHit", "Handler_onInit",
                             "Handler_onEnterFrame", "State_idle_onEnter", "State_idle_onLoop", "State_idle_onLeave"})
        entries.push_back({std::string("Games/Resources/Scripts/Hero_") + code + ".lub", HeroChunk(code)});
    const std::string path = oFolder.WriteFile("test.ypk", MakePack(PackWriter::Options(), entries));
    PakFile* pak = nullptr;
    ASSERT_TRUE(Alloc(pak, true, "AIModelFileTest", __LINE__, 0));
    ASSERT_TRUE(pak->LoadPakFile(String(path.c_str()), false, nullptr, String(), 0, false));
    Kernel::GetInstance()->GetFileManager()->AddPakFile(pak);
    pak->SetUsePakSystem(true);

    AIModel* model = Get("Games/Hero");
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model->GetLuaName().GetText(), "Hero");
    ASSERT_EQ(model->GetNamespaces().GetCount(), 1u);
    EXPECT_STREQ(model->GetNamespaces()[0].GetText(), "Games");
    const AIHandler& onHit = Handler(*model, "onHit");
    EXPECT_EQ(NameOf(onHit.GetScript()), "Games/Hero_Handler_onHit");
    EXPECT_EQ(ChunkOf(onHit.GetScript()), HeroChunk("Handler_onHit"));
    EXPECT_EQ(ChunkOf(model->GetStates().GetValueAt(0).GetOnEnterScript()), HeroChunk("State_idle_onEnter"));
    EXPECT_EQ(model->GetFunctions().GetCount(), 3u);
    EXPECT_FALSE(HasWarning(kDamaged));
    model->Release();
}

// A script the pack lacks is warned about once, however often the model is loaded again (a game's
// run and stop reload it); a state script flagged empty may be absent without a word.
TEST_F(AIModelFileTest, AMissingScriptIsWarnedAboutOnceAndOneFlaggedEmptyNever) {
    AimModel m;
    m.aStates = {{"calm", AIState::kFlagOnLoopEmpty | AIState::kFlagOnLeaveEmpty}, {"run", 0}};
    Warnings().clear();
    AIModel* model = Load(AimFile(m, 10));
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->Reload());
    ASSERT_TRUE(model->Reload());
    std::vector<std::string> scripts;
    for (const std::string& warning : Warnings()) {
        if (warning.find("Hero_") != std::string::npos) scripts.push_back(warning);
    }
    EXPECT_EQ(scripts, (std::vector<std::string>{"Could not load resource 'Hero_State_calm_onEnter'",
                                                 "Could not load resource 'Hero_State_run_onEnter'",
                                                 "Could not load resource 'Hero_State_run_onLoop'",
                                                 "Could not load resource 'Hero_State_run_onLeave'"}));
    model->Release();
}

TEST_F(AIModelFileTest, ReloadReadsTheFileAgain) {
    AIModel* model = Load(AimFile(HeroModel(), 10));
    ASSERT_NE(model, nullptr);
    AimModel smaller = HeroModel();
    smaller.aFunctions = {"add"};
    smaller.aHandlers.clear();
    smaller.aVariables = {smaller.aVariables[5]};
    WriteModel("Hero", AimFile(smaller, 10));
    ASSERT_TRUE(model->Reload());
    EXPECT_EQ(KeysOf(model->GetFunctions()), std::vector<std::string>{"add"});
    EXPECT_EQ(KeysOf(model->GetVariables()), std::vector<std::string>{"nLife"});
    EXPECT_EQ(model->GetHandlers().GetCount(), 0u);
    std::remove((oFolder / "Resources/AIModels/Hero.aim").c_str());
    EXPECT_FALSE(model->Reload());
    model->Release();
}

TEST_F(AIModelFileTest, WrongTagAndEmptyFile) {
    EXPECT_EQ(Load(AimFile(HeroModel(), 10, "WbZ")), nullptr);
    EXPECT_TRUE(HasWarning("Trying to load corrupted resource file 'Hero'"));
    EXPECT_TRUE(HasWarning("Could not load resource 'Hero'"));
    oFolder.WriteFile("Resources/AIModels/Empty.aim", "");
    EXPECT_EQ(Get("Empty"), nullptr);
    EXPECT_EQ(Get("Missing"), nullptr);
}

// Every cut of a file, in both layouts: no entry is made up, nothing leaks, and a file cut after
// its header loads what is whole with a warning.
TEST_F(AIModelFileTest, TruncatedAtEveryLength) {
    for (unsigned version : {1u, 3u, 6u, 10u}) {
        AimModel m = HeroModel();
        m.aMetaFunctions = {"extra"};
        const std::string file = AsString(AimFile(m, version));
        // The tag; a missing version byte reads as 0.
        const size_t header = 4 + 3;
        for (size_t length = 0; length < file.size(); ++length) {
            SCOPED_TRACE("version " + std::to_string(version) + ", " + std::to_string(length) + " bytes");
            Warnings().clear();
            oFolder.WriteFile("Resources/AIModels/Hero.aim", file.substr(0, length));
            AIModel* model = Get("Hero");
            ASSERT_EQ(model != nullptr, length >= header);
            if (!model) continue;
            EXPECT_TRUE(HasWarning(kDamaged));
            EXPECT_LE(model->GetVariables().GetCount(), 9u);
            EXPECT_LE(model->GetFunctions().GetCount(), 4u);
            // The initial state is read after the states: it is there only once they all are.
            EXPECT_TRUE(model->GetInitialState().IsEmpty() || model->GetStates().GetCount() == 1);
            model->Release();
        }
    }
}

TEST_F(AIModelFileTest, DamagedSectionsLoseTheirEntryOnly) {
    RecordBytes file;
    file.Str("WbX").U8(10).U32(0);
    // Variables: one whole, one whose string value runs past its section, one whole.
    file.U32(3);
    file.Section(RecordBytes().Str("nA").U32(1).Str("").F32(1).U8(0).U8(0).Str(""));
    file.Section(RecordBytes().Str("sB").U32(2).Str("").U32(50).Bytes({'a', 'b'}));
    file.Section(RecordBytes().Str("nC").U32(1).Str("").F32(3).U8(0).U8(0).Str(""));
    // Functions: the second section is too small for its name.
    file.U32(3).Section(RecordBytes().Str("add")).Section(RecordBytes().U16(7)).Section(RecordBytes().Str("describe"));
    file.U32(1).Section(RecordBytes().Str("idle").U8(0)).Str("idle");
    // Handlers: the last section claims more bytes than the file holds.
    file.U32(2).Section(RecordBytes().Str("onInit").U8(0)).U32(1000).Str("onHit").U8(2);
    AIModel* model = Load(file);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(HasWarning(kDamaged));
    EXPECT_EQ(KeysOf(model->GetVariables()), (std::vector<std::string>{"nA", "nC"}));
    EXPECT_EQ(Variable(*model, "nC").oValue.GetNumberValue(), 3.0f);
    EXPECT_EQ(KeysOf(model->GetFunctions()), (std::vector<std::string>{"add", "describe"}));
    EXPECT_STREQ(model->GetInitialState().GetText(), "idle");
    EXPECT_EQ(KeysOf(model->GetHandlers()), std::vector<std::string>{"onInit"});
    model->Release();
}

TEST_F(AIModelFileTest, HostileCountsNamesAndTypes) {
    RecordBytes file;
    file.Str("WbX").U8(10).U32(0);
    // A count far beyond the entries; a table value promising more elements than it holds; an
    // unknown type.
    file.U32(0xFFFFFFFFu);
    file.Section(RecordBytes().Str("tBig").U32(4).Str("").U32(0xFFFFFFFFu).Section(NumberElement(1)));
    file.Section(RecordBytes().Str("vOdd").U32(99).Str("").U8(0).U8(0).Str(""));
    AIModel* model = Load(file);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(HasWarning(kDamaged));
    EXPECT_EQ(KeysOf(model->GetVariables()), std::vector<std::string>{"vOdd"});
    EXPECT_EQ(Variable(*model, "vOdd").oValue.GetType(), AIVariable::kTypeNil);
    model->Release();

    // Names whose script names would leave the resource folders are refused.
    AimModel m;
    m.aFunctions = {"add", "../../../etc/passwd"};
    m.aHandlers = {{"onInit/../../..", 0}};
    Warnings().clear();
    model = Load(AimFile(m, 10));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(KeysOf(model->GetFunctions()), std::vector<std::string>{"add"});
    EXPECT_EQ(model->GetHandlers().GetCount(), 0u);
    EXPECT_TRUE(HasWarning("Bad script name: 'Hero_Function_../../../etc/passwd'"));
    EXPECT_TRUE(HasWarning("Bad script name: 'Hero_Handler_onInit/../../..'"));
    model->Release();
}

TEST_F(AIModelFileTest, DuplicatesKeepTheFirstAndAnUnknownInitialStateIsDropped) {
    AimModel m;
    AimVariable first;
    first.sName = "n";
    first.fNumber = 1;
    AimVariable second = first;
    second.fNumber = 2;
    second.sDescription = "second";
    m.aVariables = {first, second};
    m.aFunctions = {"add", "add"};
    m.aStates = {{"idle", 1}, {"idle", 2}};
    m.sInitialState = "walk";
    m.aHandlers = {{"onHit", 2}, {"onHit", 4}};
    AIModel* model = Load(AimFile(m, 10));
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(HasWarning(kDamaged));
    ASSERT_EQ(model->GetVariables().GetCount(), 1u);
    EXPECT_EQ(Variable(*model, "n").oValue.GetNumberValue(), 1.0f);
    EXPECT_TRUE(Variable(*model, "n").sDescription.IsEmpty());
    EXPECT_EQ(model->GetFunctions().GetCount(), 1u);
    ASSERT_EQ(model->GetStates().GetCount(), 1u);
    EXPECT_EQ(model->GetStates().GetValueAt(0).iFlags, 1);
    EXPECT_TRUE(model->GetInitialState().IsEmpty());
    EXPECT_EQ(Handler(*model, "onHit").iFlags, 2);
    model->Release();
}

}  // namespace
