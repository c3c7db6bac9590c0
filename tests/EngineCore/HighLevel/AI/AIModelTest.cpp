// The AI model: Lua name and namespace, the scripts and resources it uses, its script package
// dependencies from the words of its real compiled chunks, the release of the chunks, and its
// editing operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/ScriptAPI.h"
#include "EngineCore/HighLevel/XML/XMLObject.h"
#include "tests/EngineCore/HighLevel/AI/AIModelTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// A package with the given function and constant names.
class TestPackage : public ScriptAPIPackage {
public:
    // The names are kept as pointers and not copied, so they must outlive the package; the string
    // literals used below do.
    TestPackage(const char* name, std::vector<const char*> functions, std::vector<const char*> constants)
        : szName(name) {
        for (const char* function : functions) aFunctions.push_back({function, nullptr, "", "", "", 0});
        for (const char* constant : constants) {
            // Clears every member first, since just the name and the type are set afterwards.
            ScriptAPIConstant row = {};
            row.szName = constant;
            row.iType = ScriptAPIConstant::kTypeNumber;
            aConstants.push_back(row);
        }
    }
    const char* GetName() const override { return szName; }
    u32 GetFunctionsCount() const override { return static_cast<u32>(aFunctions.size()); }
    u32 GetConstantsCount() const override { return static_cast<u32>(aConstants.size()); }
    // Returns an address inside the vector. It stays valid because the vectors are filled in the
    // constructor and not changed later, and the dependency test compares these addresses. The
    // index is not checked, so it must be below the count.
    const ScriptAPIFunction* GetFunctionAt(u32 index) const override { return &aFunctions[index]; }
    const ScriptAPIConstant* GetConstantAt(u32 index) const override { return &aConstants[index]; }

private:
    const char* szName;
    std::vector<ScriptAPIFunction> aFunctions;
    std::vector<ScriptAPIConstant> aConstants;
};

// Keeps the order of the array, so a comparison with the result checks the order of the scripts as
// well as their names.
std::vector<std::string> ScriptNames(const Array<Script*, 0>& scripts) {
    std::vector<std::string> names;
    for (const Script* script : scripts) names.push_back(script->GetName().GetText());
    return names;
}

// Writes each reference as its type number and name, so one string shows both:
// "5:Hero_Function_add" is a script and "6:Doc" an XML resource.
std::vector<std::string> References(const ResourceRefList& list) {
    std::vector<std::string> names;
    for (const ResourceRef& reference : list)
        names.push_back(std::to_string(reference.iType) + ":" + reference.sName.GetText());
    return names;
}

class AIModelTest : public AIModelTestFixture {};

TEST_F(AIModelTest, LuaNameAndNamespace) {
    // The name is split at its last slash: "x/y/z" gives the Lua name "z" and the single namespace
    // "x/y", not one namespace for each folder.
    const struct {
        const char* name;
        const char* luaName;
        const char* space;
    } cases[] = {{"Hero", "Hero", nullptr}, {"Games/Hero", "Hero", "Games"}, {"x/y/z", "z", "x/y"}};
    for (const auto& c : cases) {
        // This model lives on the stack and does not come from the factory, so it is not released.
        AIModel model;
        model.SetName(String(c.name));
        EXPECT_STREQ(model.GetLuaName().GetText(), c.luaName) << c.name;
        // An assertion and not an expectation, because the next check reads element 0.
        ASSERT_EQ(model.GetNamespaces().GetCount(), c.space ? 1u : 0u) << c.name;
        if (c.space) {
            EXPECT_STREQ(model.GetNamespaces()[0].GetText(), c.space);
        }
    }
    AIModel model;
    model.SetName(String("a/b"));
    // The second name has no slash, so the namespace of the first must be gone and not merely have
    // nothing added to it.
    model.SetName(String("c"));
    EXPECT_EQ(model.GetNamespaces().GetCount(), 0u);
}

TEST_F(AIModelTest, APIDependenciesFromTheWordsOfTheChunks) {
    AimModel m = HeroModel();
    // Handler 0 is onHit. Flagging it empty takes the words of its chunk out of the search,
    // although the chunk itself is loaded.
    m.aHandlers[0].iFlags = AIHandler::kFlagEmpty;
    AIModel* model = Load(AimFile(m, 10));
    ASSERT_NE(model, nullptr);

    // "string" names "concat" but does not occur itself; "nDamage" occurs only in the handler
    // flagged empty; "object" occurs nowhere.
    TestPackage table("table", {"remove", "insert", "concat"}, {"kTop"});
    // A function counts when the name of its package and its own name both occur among the words.
    // "concat" occurs, but "string" does not, so the call is credited to table alone.
    TestPackage text("string", {"concat"}, {});
    TestPackage hero("Hero", {"add", "nDamage", "missing"}, {"nFrames", "tLog", "kNone"});
    TestPackage object("object", {"setTranslation"}, {});
    // The registry and the model's dependencies point to the packages. These are declared before
    // the registry and so destroyed after it, and the model is released before the test ends.
    ScriptAPI api;
    const ScriptAPIPackage* const packages[] = {&table, &text, &hero, &object};
    for (const ScriptAPIPackage* package : packages) ASSERT_TRUE(api.RegisterPackage(package));
    // Registering a package a second time is refused.
    EXPECT_FALSE(api.RegisterPackage(&table));

    EXPECT_TRUE(model->RebuildAPIDependencies(&api));
    // Keys are the package name, a dot and the function name. They come in the order of the map,
    // not of registration. "remove" and "missing" occur in none of the words searched and are left
    // out.
    EXPECT_EQ(KeysOf(model->GetAPIFunctionsDependencies()),
              (std::vector<std::string>{"Hero.add", "table.concat", "table.insert"}));
    EXPECT_EQ(KeysOf(model->GetAPIConstantsDependencies()), (std::vector<std::string>{"Hero.tLog", "Hero.nFrames"}));
    // Entry 2 is "table.insert", the package's function 1. The entry must point to the package's
    // own row and not to a copy.
    const AIModel::APIFunctionsDependency& insert = model->GetAPIFunctionsDependencies().GetValueAt(2);
    EXPECT_EQ(insert.pPackage, &table);
    EXPECT_EQ(insert.pFunction, table.GetFunctionAt(1));
    EXPECT_EQ(model->GetAPIConstantsDependencies().GetValueAt(1).pConstant, hero.GetConstantAt(0));

    // Without a registry, or once the chunks are released, there is nothing.
    EXPECT_TRUE(model->RebuildAPIDependencies(nullptr));
    // A rebuild starts from nothing: the three functions found before are gone, and finding none
    // still counts as success.
    EXPECT_EQ(model->GetAPIFunctionsDependencies().GetCount(), 0u);
    // The words are read from the chunks, so once these are released even a valid registry yields
    // no dependency.
    model->UnloadAllScripts();
    EXPECT_TRUE(model->RebuildAPIDependencies(&api));
    EXPECT_EQ(model->GetAPIFunctionsDependencies().GetCount(), 0u);
    EXPECT_EQ(model->GetAPIConstantsDependencies().GetCount(), 0u);
    model->Release();
}

TEST_F(AIModelTest, ScriptsInUseAndReferencedResources) {
    AimModel m = HeroModel();
    m.aStates[0].iFlags = AIState::kFlagOnLoopEmpty;
    AIModel* model = Load(AimFile(m, 10));
    ASSERT_NE(model, nullptr);

    // The empty flags leave out the onLoop code and the handler "onEnterFrame".
    Array<Script*, 0> scripts;
    EXPECT_TRUE(model->SearchReferencedScripts(scripts));
    // States come first, then functions, then handlers. onLoop and onEnterFrame are missing
    // because they are flagged empty.
    EXPECT_EQ(ScriptNames(scripts),
              (std::vector<std::string>{"Hero_State_idle_onEnter", "Hero_State_idle_onLeave", "Hero_Function_add",
                                        "Hero_Function_broken", "Hero_Function_describe", "Hero_Handler_onHit",
                                        "Hero_Handler_onInit"}));

    // References do not consult the flags, and never list one twice.
    ResourceRefList list;
    // Puts one of the model's own scripts in the list beforehand. It must keep its place at the
    // front and not be added again.
    list.Add(ResourceRef(Resource::kTypeScript, String("Hero_Function_broken")));
    EXPECT_TRUE(model->SearchReferencedResources(Resource::kTypeAll, list, false, false));
    EXPECT_EQ(References(list),
              (std::vector<std::string>{"5:Hero_Function_broken", "5:Hero_State_idle_onEnter", "5:Hero_State_idle_onLoop",
                                        "5:Hero_State_idle_onLeave", "5:Hero_Function_add", "5:Hero_Function_describe",
                                        "5:Hero_Handler_onHit", "5:Hero_Handler_onInit", "5:Hero_Handler_onEnterFrame",
                                        "6:Doc"}));
    // Everything is already in the list, so the result is false: it tells whether something was
    // added, not whether the model has references.
    EXPECT_FALSE(model->SearchReferencedResources(Resource::kTypeAll, list, false, false));
    // Only modified scripts with modifiedOnly; XML resources whatever their state.
    ResourceRefList modified;
    EXPECT_TRUE(model->SearchReferencedResources(Resource::kTypeAll, modified, true, false));
    EXPECT_EQ(References(modified), std::vector<std::string>{"6:Doc"});
    ResourceRefList xml;
    // Asking for scripts leaves out Doc, and asking for modified ones leaves out the freshly
    // loaded scripts, so nothing remains.
    model->SearchReferencedResources(Resource::kTypeScript, xml, true, false);
    EXPECT_TRUE(xml.IsEmpty());
    model->Release();

    // States whose code is all flagged empty, and nothing else.
    AimModel idle;
    // 7 is 1 + 2 + 4, the empty flags of onEnter, onLoop and onLeave together.
    idle.aStates = {{"idle", 7}};
    model = Load(AimFile(idle, 10), "Idle");
    ASSERT_NE(model, nullptr);
    // The array still holds the seven scripts of the model released above, so the call has to
    // clear it even when it finds nothing.
    EXPECT_FALSE(model->SearchReferencedScripts(scripts));
    EXPECT_TRUE(scripts.IsEmpty());
    model->Release();
}

TEST_F(AIModelTest, CompiledChunksAreReleasedOnce) {
    AIModel* model = Load(AimFile(HeroModel(), 10));
    ASSERT_NE(model, nullptr);
    // These pointers are borrowed from the model's entries, so they hold until the model is
    // released and are not released here.
    Script* add = model->GetFunctions().GetValueAt(0).GetScript();
    Script* onLeave = model->GetStates().GetValueAt(0).GetOnLeaveScript();
    model->UnloadAllScripts();
    // The flag records that the chunks were released; the second call below depends on it.
    EXPECT_EQ(model->GetRuntimeFlags(), u32(AIModel::kRuntimeFlagScriptsUnloaded));
    EXPECT_EQ(add->GetByteCode().GetSize(), 0u);
    // Flagged empty, released all the same.
    EXPECT_EQ(Handler(*model, "onEnterFrame").GetScript()->GetByteCode().GetSize(), 0u);
    EXPECT_EQ(onLeave->GetByteCode().GetSize(), 0u);
    // Brings the chunk of this one script back. The next UnloadAllScripts finds the flag set and
    // does nothing, so the chunk must still have its full size afterwards.
    ASSERT_TRUE(add->Reload());
    model->UnloadAllScripts();
    EXPECT_EQ(add->GetByteCode().GetSize(), HeroChunk("Function_add").size());
    model->Release();
}

TEST_F(AIModelTest, EditingMarksTheModelModified) {
    AIModel* model = Load(AimFile(HeroModel(), 10));
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->HasBeenModified());

    // Removing the initial state keeps its name.
    model->RemoveState(String("idle"));
    EXPECT_TRUE(model->HasBeenModified());
    EXPECT_EQ(model->GetStates().GetCount(), 0u);
    EXPECT_STREQ(model->GetInitialState().GetText(), "idle");
    // Index 1 is "broken", as the functions are held in the order add, broken, describe.
    model->RemoveFunctionAt(1);
    EXPECT_EQ(KeysOf(model->GetFunctions()), (std::vector<std::string>{"add", "describe"}));
    // Removing a name that is not there must do no harm; the entry that goes is onHit, removed by
    // index on the next line.
    model->RemoveHandler(String("absent"));
    model->RemoveHandlerAt(0);
    EXPECT_EQ(KeysOf(model->GetHandlers()), (std::vector<std::string>{"onInit", "onEnterFrame"}));

    // Variable setters, kept through a save and a reload.
    const u32 nLife = 5, sName = 7, tLog = 0, xDoc = 2, xRes = 3;
    // The setters take positions in the map, not names. This check stops the test if the order is
    // no longer the one these numbers were taken from.
    ASSERT_EQ(model->GetVariables().GetKeyAt(nLife), String("nLife"));
    // The flag works the other way round: bit 0 is set for a variable that is not exposed. nLife
    // is loaded with 1 and must end with 0, while xRes gets false further down and must end with
    // 1.
    model->SetVariableExposedToDesigners(nLife, true);
    model->SetVariableDesignerViewType(nLife, 9);
    model->SetVariableDesignerViewParams(nLife, String("max=3"));
    model->SetVariableDescription(nLife, String("life"));
    // sName was loaded as a string, so this setter also changes the type of the variable.
    model->SetVariableBooleanInitValue(sName, true);
    AIVariable::Table elements;
    // The table needs an element before the next line can give it a value.
    elements.AddEmpty(1, true);
    elements[0].SetStringValue(String("only"));
    model->SetVariableTableInitValue(tLog, elements);
    // Copies: a document typed in, and one made from an XML resource.
    const XMLObject* fromResource = model->GetVariables().GetValueAt(xRes).oValue.GetXMLValue();
    XMLObject typed;
    ASSERT_TRUE(typed.CreateFromString("<q/>"));
    model->SetVariableXMLObjectInitValue(xDoc, typed);
    // xRes - 2 is 1, the position of vNil, so a variable without a value becomes an XML one. The
    // source points into the model itself and must be used before the Reload below replaces the
    // variables.
    model->SetVariableXMLObjectInitValue(xRes - 2, *fromResource);
    model->SetVariableExposedToDesigners(xRes, false);
    ASSERT_TRUE(model->Save(String()));
    // Reload drops what is in memory and reads the file just saved, so the checks that follow test
    // what was written and not what the setters left behind.
    ASSERT_TRUE(model->Reload());
    EXPECT_FALSE(model->HasBeenModified());

    // Fetched anew, since references taken before the reload may no longer hold.
    const AIVariableTemplate& life = model->GetVariables().GetValueAt(nLife);
    EXPECT_EQ(life.iFlags, 0);
    EXPECT_EQ(life.iDesignerViewType, 9);
    EXPECT_STREQ(life.sDesignerViewParams.GetText(), "max=3");
    EXPECT_STREQ(life.sDescription.GetText(), "life");
    EXPECT_TRUE(model->GetVariables().GetValueAt(sName).oValue.GetBooleanValue());
    const AIVariable::Table* table = model->GetVariables().GetValueAt(tLog).oValue.GetTableValue();
    ASSERT_EQ(table->GetCount(), 1u);
    EXPECT_STREQ((*table)[0].GetStringValue(), "only");
    EXPECT_EQ(model->GetVariables().GetValueAt(xRes).iFlags, 1);
    // A document that was typed in has no template and comes back from its own text. One made from
    // a resource comes back with that resource as its template, as the copy below shows.
    EXPECT_EQ(model->GetVariables().GetValueAt(xDoc).oValue.GetXMLValue()->GetXMLTemplate(), nullptr);
    EXPECT_STREQ(model->GetVariables().GetValueAt(xDoc).oValue.GetXMLValue()->GetDocument().RootElement()->GetName().GetText(),
                 "q");
    // vNil became the copy made from the resource.
    const XMLObject* copy = model->GetVariables().GetValueAt(xRes - 2).oValue.GetXMLValue();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetXMLTemplate(), nullptr);
    EXPECT_STREQ(copy->GetXMLTemplate()->GetName().GetText(), "Doc");
    // The removal of the state reached the file too.
    EXPECT_EQ(model->GetStates().GetCount(), 0u);
    // The name of a state that is gone is dropped when read back.
    EXPECT_TRUE(model->GetInitialState().IsEmpty());
    model->Release();
}

TEST(AIModelNames, CustomHandlerNames) {
    EXPECT_FALSE(AIModel::IsValidCustomHandlerName(String("onInit")));
    EXPECT_FALSE(AIModel::IsValidCustomHandlerName(String("onApplicationHasResumed")));
    // The comparison respects case, so "oninit" is an ordinary name and free to use.
    EXPECT_TRUE(AIModel::IsValidCustomHandlerName(String("oninit")));
    EXPECT_TRUE(AIModel::IsValidCustomHandlerName(String("onMyEvent")));
    // An empty name is not reserved; this check answers that question and no other.
    EXPECT_TRUE(AIModel::IsValidCustomHandlerName(String()));
}

}  // namespace
