// The "ai" package: its rows, the running instance's variables read and assigned by type (through
// the functions generated into the model's table and through ai.setget), the owner lookups, and
// calls of native plug-in functions with the values crossing both ways.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/AIScriptAPI.h"
#include "EngineCore/HighLevel/AI/API/AI/AIScriptAPI_AI.h"
#include "EngineCore/KVEX/KVEXAIFunction.h"
#include "tests/EngineCore/HighLevel/AI/API/AI/AIScriptAPI_AITestSupport.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageShape.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// M: one variable of each type.
AimModel VariablesModel() {
    // The model has no states, handlers or code, so what the tests see comes from these variables
    // and the functions generated for them. The expected strings below repeat the starting values
    // (3, 'abc', true, {1,'x'}, <a/>), so a change here has to be carried into those tables.
    AimModel m;
    AimVariable tList;
    tList.sName = "tList";
    tList.iType = AimLayout::kTable;
    tList.aElements = {NumberElement(1), StringElement("x")};
    AimVariable hMap;
    hMap.sName = "hMap";
    // No starting content is set, so the variable begins as an empty hashtable, shown as {}. oGoal
    // below is left unset in the same way and reads as nil.
    hMap.iType = AimLayout::kHashtable;
    AimVariable xDoc;
    xDoc.sName = "xDoc";
    xDoc.iType = AimLayout::kXML;
    xDoc.sText = "<a/>";
    AimVariable oGoal;
    oGoal.sName = "oGoal";
    oGoal.iType = AimLayout::kObject;
    AimVariable bOn;
    bOn.sName = "bOn";
    bOn.iType = AimLayout::kBoolean;
    bOn.bBoolean = true;
    AimVariable vNone;
    vNone.sName = "vNone";
    // No value fits this type: this.vNone ( 4 ) is expected to leave nil in place.
    vNone.iType = AimLayout::kNil;
    m.aVariables = {NumberVariable("nScore", 3), StringVariable("sName", "abc"), bOn, tList, hMap, xDoc, oGoal, vNone};
    return m;
}

class AIScriptAPI_AITest : public AIPackageFixture {
protected:
    // The base SetUp runs first because AddRunner builds on what it prepares. A failed ASSERT here
    // keeps the test body from running, so the tests use pInstance without checking it again.
    void SetUp() override {
        AIPackageFixture::SetUp();
        pInstance = AddRunner("M", VariablesModel());
        ASSERT_NE(pInstance, nullptr);
    }
    AIInstance* pInstance = nullptr;
};

TEST(AIScriptAPI_AIRowsTest, TenHiddenRowsInOrderWithoutConstants) {
    ExpectPackageShape(AIScriptAPI_AI::oInstance, "ai",
                       {{"setget", "", "", 1},
                        {"setBaseVariable", "", "", 1, 0},
                        {"getLinkedObject", "", "", 1},
                        {"getLinkedUser", "", "", 1},
                        {"changeState", "", "", 1},
                        {"sendStateChange", "", "", 1, 4},
                        {"postStateChange", "", "", 1},
                        {"sendEvent", "", "", 1},
                        {"postEvent", "", "", 1},
                        {"callNativePluginFunction", "", "", 1}},
                       {});
    // The registry holds it first, so that every new state has it whole.
    AIScriptAPI api;
    // An ASSERT rather than an EXPECT, so that an empty registry ends the test before index 0 is
    // read.
    ASSERT_GT(api.GetPackageCount(), 0u);
    // Compares addresses: the registry has to refer to oInstance itself, not to an equal package.
    EXPECT_EQ(api.GetPackageAt(0), &AIScriptAPI_AI::oInstance);
}

// An accessor returns what the variable holds after the attempt, so a refused value shows the old
// one: nScore ( 'seven' ) gives 3. Numbers and numeric strings convert both ways, '7' being stored
// as 7 and 12 as '12', while a string is cut at its first zero byte. The stored column is read
// from C++, which catches a setter that only echoes its argument.
TEST_F(AIScriptAPI_AITest, ScalarVariablesTakeOnlyValuesThatFitTheirType) {
    const struct {
        const char* szExpression;
        const char* szResult;
        const char* szVariable;
        const char* szStored;
    } cases[] = {
        {"this.nScore ( )", "3", "nScore", "3"},
        {"this.nScore ( 5 )", "5", "nScore", "5"},
        {"this.nScore ( '7' )", "7", "nScore", "7"},
        {"this.nScore ( 'seven' )", "3", "nScore", "3"},
        {"this.nScore ( true )", "3", "nScore", "3"},
        {"this.nScore ( nil )", "3", "nScore", "3"},
        {"this.nScore ( 1.25 )", "1.25", "nScore", "1.25"},
        {"this.nScore ( 6, 7 )", "3", "nScore", "3"},
        {"this.sName ( )", "'abc'", "sName", "'abc'"},
        {"this.sName ( 12 )", "'12'", "sName", "'12'"},
        {"this.sName ( 'de\\0f' )", "'de'", "sName", "'de'"},
        {"this.sName ( '' )", "''", "sName", "''"},
        {"this.sName ( false )", "'abc'", "sName", "'abc'"},
        {"this.bOn ( false )", "false", "bOn", "false"},
        {"this.bOn ( 0 )", "true", "bOn", "true"},
        {"this.vNone ( 4 )", "nil", "vNone", "nil"},
        // The generated setter passes exactly two arguments.
        {"this.setBaseVariable ( 'nScore', 8 )", "8", "nScore", "8"},
        {"ai.setBaseVariable ( 'nScore', 9 )", "9", "nScore", "9"},
        // Three arguments assign nothing.
        {"ai.setget ( 'nScore', 9, 1 )", "3", "nScore", "3"},
        {"ai.setget ( 'nScore' )", "3", "nScore", "3"},
        {"ai.setget ( 'nMissing', 1 )", "nil", "nScore", "3"},
        {"ai.setget ( true )", "nil", "nScore", "3"},
    };
    for (const auto& c : cases) {
        // Puts the model's starting values back, so that a case does not depend on the one before
        // it: after nScore ( 5 ) the next case starts from 3 again.
        pInstance->RebuildVariablesMapping();
        // The script has to run before the variable is described on the next line, since running
        // it is what assigns.
        EXPECT_EQ(Show(pInstance, c.szExpression), c.szResult) << c.szExpression;
        EXPECT_EQ(Describe(*Variable(pInstance, c.szVariable)), c.szStored) << c.szExpression;
    }
}

// An empty trace means that the statements write none, and the case is then judged by the stored
// text alone. A container of another kind, a number or nil leaves the variable as it was.
// Assigning a variable's own handle to it must also keep the content, which a setter that emptied
// the target before copying would lose.
TEST_F(AIScriptAPI_AITest, ContainerVariablesCopyTheGivenContainerAndReturnTheirOwn) {
    const struct {
        const char* szStatements;
        const char* szTrace;
        const char* szVariable;
        const char* szStored;
    } cases[] = {
        {"trace = describe ( this.tList ( ) )", "table {1,'x'}", "tList", "{1,'x'}"},
        // Copied, not adopted: the given table changes alone afterwards.
        {"local t = newTable ( 4, 'y' ) trace = describe ( this.tList ( t ) ) tableAdd ( t, 5 )", "table {4,'y'}",
         "tList", "{4,'y'}"},
        // The handle returned designates the variable's own table.
        {"tableAdd ( this.tList ( ), 6 )", "", "tList", "{1,'x',6}"},
        {"this.tList ( this.tList ( ) )", "", "tList", "{1,'x'}"},
        {"this.tList ( newHashtable ( 'k', 1 ) )", "", "tList", "{1,'x'}"},
        {"this.tList ( 3 )", "", "tList", "{1,'x'}"},
        {"this.tList ( nil )", "", "tList", "{1,'x'}"},
        {"trace = describe ( this.hMap ( newHashtable ( 'b', 2, 'a', 'z' ) ) )", "hashtable {a='z',b=2}", "hMap",
         "{a='z',b=2}"},
        {"hashtableSet ( this.hMap ( ), 'q', 1 )", "", "hMap", "{q=1}"},
        {"this.hMap ( newTable ( 1 ) )", "", "hMap", "{}"},
        {"trace = describe ( this.xDoc ( ) )", "xml <a/>", "xDoc", "<a/>"},
        {"this.xDoc ( newXML ( '<b c=\"1\"/>' ) )", "", "xDoc", "<b c=\"1\" />"},
        {"this.xDoc ( this.xDoc ( ) )", "", "xDoc", "<a/>"},
        {"this.xDoc ( newTable ( ) )", "", "xDoc", "<a/>"},
    };
    // The statements run as the instance, so that `this` designates it, and they start from the
    // model's own containers each time.
    for (const auto& c : cases) {
        pInstance->RebuildVariablesMapping();
        EXPECT_EQ(RunAs(pInstance, c.szStatements), c.szTrace) << c.szStatements;
        EXPECT_EQ(Describe(*Variable(pInstance, c.szVariable)), c.szStored) << c.szStatements;
    }
}

TEST_F(AIScriptAPI_AITest, ATableHeldInsideTheVariableCanBeAssignedToIt) {
    AIVariable inner;
    inner.SetType(AIVariable::kTypeTable);
    // Adds an empty element and then fills it in place through the index. The variable is added to
    // the list twice below, so it must still hold {'deep'} after the first assignment.
    inner.GetTableValue()->Add(AIVariable());
    (*inner.GetTableValue())[0].SetStringValue(String("deep"));
    // Kept across the script calls below: they change the content of this variable, and nothing in
    // this test rebuilds the mapping.
    AIVariable* list = Variable(pInstance, "tList");
    list->GetTableValue()->Add(inner);
    ASSERT_EQ(Describe(*list), "{1,'x',{'deep'}}");
    // The source table lies inside the elements being replaced.
    EXPECT_EQ(RunAs(pInstance, "trace = describe ( this.tList ( tableAt ( this.tList ( ), 3 ) ) )"), "table {'deep'}");
    // The third element became the whole content. Emptying the list before reading the source
    // would have destroyed {'deep'} before it was copied.
    EXPECT_EQ(Describe(*list), "{'deep'}");
    // A handle on a table the assignment releases stays usable until the call ends; it reads empty.
    list->GetTableValue()->Add(inner);
    // The list is {'deep',{'deep'}} at this point, and d designates its second element. Assigning
    // {1} releases that element, so d reads as an empty table; adding 2 through d then gives {2}
    // in d alone.
    EXPECT_EQ(RunAs(pInstance, "local d = tableAt ( this.tList ( ), 2 ) this.tList ( newTable ( 1 ) ) "
                               "trace = describe ( d ) tableAdd ( d, 2 ) trace = trace .. ' ' .. describe ( d )"),
              "table {} table {2}");
    // The 2 added through the old handle must not reach the variable.
    EXPECT_EQ(Describe(*list), "{1}");
}

TEST_F(AIScriptAPI_AITest, ObjectVariablesTakeObjectHandlesAndNil) {
    const std::string owner = std::to_string(pObject->GetID());
    EXPECT_EQ(Show(pInstance, "this.oGoal ( )"), "nil");
    // What is stored is the object's ID and not the handle, as the description on the next line
    // shows.
    EXPECT_EQ(Show(pInstance, "this.oGoal ( this.getObject ( ) )"), "object " + owner);
    EXPECT_EQ(Describe(*Variable(pInstance, "oGoal")), "object 0/" + owner);
    // Handles of another kind, and values that are no handle, leave it.
    EXPECT_EQ(Show(pInstance, "this.oGoal ( makeHandle ( 5 ) )"), "object " + owner);
    EXPECT_EQ(Show(pInstance, "this.oGoal ( 1 )"), "object " + owner);
    // Here nil is a value that fits and clears the variable to 0/0, whereas a number, string or
    // container variable ignores it.
    EXPECT_EQ(Show(pInstance, "this.oGoal ( nil )"), "nil");
    EXPECT_EQ(Describe(*Variable(pInstance, "oGoal")), "object 0/0");
    // An object the game no longer finds reads as nil: scripts find objects through this table
    // alone from here on.
    RunAs(pInstance, "this.oGoal ( this.getObject ( ) )");
    TestGameObjects found;
    // The read that follows is the control: it shows that the lookup goes through this table and
    // succeeds before the object is taken out.
    found.Add(pObject);
    EXPECT_EQ(Show(pInstance, "this.oGoal ( )"), "object " + owner);
    // Nothing is assigned between the two reads, so the change from the object to nil shows that
    // the accessor looks the object up at each read.
    found.Remove(pObject);
    EXPECT_EQ(Show(pInstance, "this.oGoal ( )"), "nil");
}

TEST_F(AIScriptAPI_AITest, OwnersOfObjectAndUserInstances) {
    GamePlayer* user = Kernel::GetInstance()->GetCurrentGame()->CreatePlayer(7, 0, 0);
    ASSERT_NE(user, nullptr);
    // An empty model is enough, because the owner functions do not depend on its variables. The
    // last argument puts the instance on the user's controller instead of the object's.
    AIInstance* onUser = AddRunner("U", AimModel(), {}, user->GetAIController());
    ASSERT_NE(onUser, nullptr);
    const std::string object = "object " + std::to_string(pObject->GetID());
    const struct {
        // Hides the fixture's member of the same name only inside the struct; the pInstance in the
        // rows is still the fixture's.
        AIInstance* pInstance;
        const char* szExpression;
        std::string sResult;
    } cases[] = {
        {pInstance, "ai.getLinkedObject ( )", object}, {pInstance, "this.getObject ( )", object},
        {pInstance, "ai.getLinkedUser ( )", "nil"},    {onUser, "ai.getLinkedUser ( )", "user 7"},
        {onUser, "this.getUser ( )", "user 7"},        {onUser, "ai.getLinkedObject ( )", "nil"},
    };
    for (const auto& c : cases) EXPECT_EQ(Show(c.pInstance, c.szExpression), c.sResult) << c.szExpression;
}

TEST_F(AIScriptAPI_AITest, NothingRunningGivesNil) {
    // Called from the game's state outside any instance.
    ASSERT_TRUE(Run("trace = describe ( ai.setget ( 'nScore' ), ai.getLinkedObject ( ), ai.getLinkedUser ( ) )"));
    // The last call in a Lua argument list passes on all its results, and describe shows nothing
    // for a missing one. The third nil therefore shows that getLinkedUser returns a nil rather
    // than no value.
    EXPECT_EQ(TakeTrace(), "nil nil nil");
}

TEST_F(AIScriptAPI_AITest, AccessorsReachTheRunningInstancesVariableOfTheirNameThroughModelChanges) {
    // N holds nScore at another place of its table than M, and no sName.
    AimModel n;
    n.aVariables = {NumberVariable("nA", 1), NumberVariable("nScore", 20)};
    AIInstance* other = AddRunner("N", n);
    ASSERT_NE(other, nullptr);
    struct Case {
        // Chooses the instance that runs the expression. The table named in the expression only
        // supplies the accessor: N.nScore ( ) run by M's instance reads M's 3, not N's 20.
        bool bOther;
        const char* szExpression;
        const char* szResult;
    };
    // The rows build on each other, with no rebuild between them, so their order matters: M.nScore
    // ( 4 ) is what makes the later N.nScore ( ) give 4, and the 21 written through N is read back
    // through M.
    const Case cases[] = {
        // Each model registers at its first call.
        {false, "M.nScore ( )", "3"},     {true, "M.nScore ( )", "20"},
        {false, "N.nScore ( )", "3"},     {false, "M.nScore ( 4 )", "4"},
        {true, "N.nScore ( 21 )", "21"},  {true, "M.sName ( )", "nil"},     {false, "N.nScore ( )", "4"},
        {true, "this.nA ( )", "1"},       {false, "M.sName ( 'x' )", "'x'"}, {true, "M.nScore ( )", "21"},
        {false, "ai.setget ( 'nScore' )", "4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(c.bOther ? other : pInstance, c.szExpression), c.szResult) << c.szExpression;

    // N's variables move: each accessor finds its variable again, or none.
    AIModel* model = other->GetModel();
    // With nA gone, nScore is the only variable left and moves to index 0, which the next line
    // relies on.
    model->RemoveVariable(String("nA"));
    model->SetVariableNumberInitValue(0, 30);
    // The instance takes the changed variables from its model here: nScore becomes 30 and the 21
    // written earlier is lost. M's instance is not rebuilt and keeps its 4.
    other->RebuildVariablesMapping();
    const Case afterwards[] = {
        {true, "this.nA ( )", "nil"},     {true, "M.nScore ( )", "30"}, {false, "N.nA ( )", "nil"},
        {false, "N.nScore ( )", "4"},     {true, "N.nScore ( 31 )", "31"}, {true, "ai.setget ( 'nScore' )", "31"},
    };
    for (const Case& c : afterwards)
        EXPECT_EQ(Show(c.bOther ? other : pInstance, c.szExpression), c.szResult) << c.szExpression;
}

TEST_F(AIScriptAPI_AITest, AReplacedPackageAccessorIsGivenTheNameThenTheArguments) {
    // The accessor looks up ai.setget when it is called, so the replacement sees nScore ( 6 ) as
    // the name and then 6. Once the original is back, the same accessor reads 6, stores 8 and
    // reads 8.
    const std::string statements =
        "local original = ai.setget\n"
        "ai.setget = function ( name, v ) seen = name .. ',' .. v return original ( name, v ) end\n"
        "local v = this.nScore ( 6 )\n"
        "ai.setget = original\n"
        "trace = seen .. ' ' .. v .. ' ' .. this.nScore ( ) .. ' ' .. this.nScore ( 8 ) .. ' ' .. this.nScore ( )";
    EXPECT_EQ(RunAs(pInstance, statements), "nScore,6 6 6 8 8");
}

TEST_F(AIScriptAPI_AITest, AccessorsReadThePackageAsLuaCodeReadsIt) {
    // The package or its accessor reached only through a metamethod, replaced, or not a table: the
    // accessors find what a plain `ai.setget` would give, each time they run.
    const struct {
        const char* szSetup;
        const char* szStatements;
        const char* szTrace;
    } cases[] = {
        {"hidden = ai ai = nil setmetatable ( _G, { __index = function ( t, k ) if k == 'ai' then return hidden end end } )",
         "trace = this.nScore ( 9 ) .. ' ' .. this.nScore ( )", "9 9"},
        {"ai = setmetatable ( { }, { __index = original } )", "trace = this.nScore ( 4 ) .. ' ' .. this.nScore ( )",
         "4 4"},
        {"ai = setmetatable ( { }, { __index = function ( t, k ) return function ( name, v ) return name .. '!' end end } )",
         "trace = this.nScore ( 5 ) .. ' ' .. this.nScore ( )", "nScore! nScore!"},
        {"ai = { setget = function ( name, v ) return 'first' end }",
         "local a = this.nScore ( ) ai.setget = function ( name ) return 'second' end trace = a .. ' ' .. this.nScore ( )",
         "first second"},
        {"ai = 'text'", "trace = tostring ( pcall ( this.nScore ) )", "false"},
    };
    for (const auto& c : cases) {
        // The old package is kept in a global because the setup, the statements and the restoring
        // line are separate chunks and a local would not reach across them.
        ASSERT_TRUE(Run(std::string("original = ai ") + c.szSetup)) << c.szSetup;
        // For the text package, pcall returns false and a message, and tostring uses only the
        // first, so the case checks that the call fails and not how the message is worded.
        EXPECT_EQ(RunAs(pInstance, c.szStatements), c.szTrace) << c.szSetup;
        // The metatable of _G goes first, so that restoring ai and clearing hidden act on a plain
        // table.
        ASSERT_TRUE(Run("setmetatable ( _G, nil ) ai = original hidden = nil"));
        // Shows that the accessor works again with the original package, and leaves nScore at 3
        // for the next case, since this loop does not rebuild the variables.
        EXPECT_EQ(Show(pInstance, "this.nScore ( 3 )"), "3") << c.szSetup;
    }
}

// Native functions for the tests: each writes what it received into gReceived.
std::string gReceived;
// What Record hands back on its next call. Its strings are pointers, so the text has to live until
// the results are converted; the tests use literals.
std::vector<KVEX::AIVariable> gResults;

std::string DescribeNative(const KVEX::AIVariable& value) {
    // The tag decides which field is read. A handle is shown by its number without being resolved.
    switch (value.iTag) {
        case KVEX::AIVariable::kTagNil:
            return "nil";
        case KVEX::AIVariable::kTagNumber: {
            char text[32];
            snprintf(text, sizeof(text), "%g", value.fNumber);
            return text;
        }
        case KVEX::AIVariable::kTagString:
            return std::string("'") + value.szString + "'";
        case KVEX::AIVariable::kTagBoolean:
            // Any non-zero value counts as true here, which is looser than the package's reading
            // of results, where 2 is false.
            return value.iBoolean ? "true" : "false";
        case KVEX::AIVariable::kTagHandle:
            return "handle " + std::to_string(value.iHandle);
        default:
            return "tag " + std::to_string(value.iTag);
    }
}

// Notes its arguments and returns gResults.
int Record(int count, const KVEX::AIVariable* arguments, KVEX::AIVariable* results) {
    // The count comes first, so a call without arguments leaves "0:" and can be told from the
    // "none" set before a call.
    gReceived = std::to_string(count) + ":";
    for (int i = 0; i < count; ++i) gReceived += " " + DescribeNative(arguments[i]);
    // Room for 32 results: a function may claim more than it can write.
    for (size_t i = 0; i < gResults.size() && i < AIScriptAPI_AI::kMaxNativeValues; ++i) results[i] = gResults[i];
    // Returns the full size even when fewer were written. With 40 results set, 32 are written and
    // 40 are claimed, and the caller has to limit what it reads.
    return static_cast<int>(gResults.size());
}
// Ignores its arguments and leaves a fixed mark, so that a test can tell which function a number
// selected.
int Second(int, const KVEX::AIVariable*, KVEX::AIVariable* results) {
    results[0].iTag = KVEX::AIVariable::kTagString;
    results[0].szString = "second";
    gReceived = "second";
    return 1;
}

KVEX::AIVariable Native(KVEX::AIVariable::Tag tag) {
    // Clears the other fields, so a test sets only the one it needs. A string value left without
    // text is used on purpose in the results test.
    KVEX::AIVariable value = {};
    value.iTag = tag;
    return value;
}

class AIScriptAPI_AINativeTest : public AIScriptAPI_AITest {
protected:
    void SetUp() override {
        AIScriptAPI_AITest::SetUp();
        // The globals outlive a test, so both are reset here.
        gReceived = "none";
        gResults.clear();
        // The order gives the numbers the scripts use: 0 is Record, 1 is Second and 2 is the
        // record without a function.
        for (const KVEX::AIFunction* function : {&oRecord, &oSecond, &oNoFunction})
            ASSERT_NE(Stack()->AddNativePluginFunction(function), kInvalidIndex);
        // A null record is accepted too and takes number 3, which makes 4 the first number past
        // the end.
        ASSERT_NE(Stack()->AddNativePluginFunction(nullptr), kInvalidIndex);
    }
    // Registered by address, hence members and not locals of SetUp: they have to exist while a
    // test's scripts call them.
    const KVEX::AIFunction oRecord = {"record", Record};
    const KVEX::AIFunction oSecond = {"second", Second};
    // Its name has nothing to do with the "none" in gReceived, which means that no native function
    // ran.
    const KVEX::AIFunction oNoFunction = {"none", nullptr};
};

TEST_F(AIScriptAPI_AINativeTest, TheNumberChoosesAFunctionOfTheTable) {
    const struct {
        const char* szNumber;
        // An empty result means that no value came back. That also happens when Record runs, as
        // gResults is empty in this test, so only the received column separates number 0 ("0:")
        // from a number that selects nothing ("none").
        const char* szResult;
        const char* szReceived;
    } cases[] = {
        {"1", "'second'", "second"},
        {"1.9", "'second'", "second"},
        {"'1'", "'second'", "second"},
        // Truncated toward zero.
        {"-0.5", "", "0:"},
        {"0", "", "0:"},
        {"-1", "", "none"},
        {"-1.5", "", "none"},
        {"2", "", "none"},  // no native function
        {"3", "", "none"},  // no record
        {"4", "", "none"},  // the count
        {"1e30", "", "none"},
        {"0/0", "", "none"},
        {"{}", "", "0:"},
    };
    for (const auto& c : cases) {
        // Reset for each case, or the mark of an earlier call would pass for one of this case.
        gReceived = "none";
        EXPECT_EQ(Show(pInstance, std::string("ai.callNativePluginFunction ( ") + c.szNumber + " )"), c.szResult)
            << c.szNumber;
        EXPECT_EQ(gReceived, c.szReceived) << c.szNumber;
    }
}

TEST_F(AIScriptAPI_AINativeTest, ArgumentsCrossAsNativeValues) {
    RunAs(pInstance,
          "ai.callNativePluginFunction ( 0, nil, true, false, this.getObject ( ), 2.5, 'text', {}, run, 7 )");
    EXPECT_EQ(gReceived, "9: nil true false handle 1 2.5 'text' nil nil 7");
    // At most 32 arguments are passed; the first ones.
    std::string many = "ai.callNativePluginFunction ( 0";
    // Forty arguments follow the function number; the expected text below holds 1 to 32, so 33 to
    // 40 are dropped.
    for (int i = 1; i <= 40; ++i) many += ", " + std::to_string(i);
    RunAs(pInstance, many + " )");
    std::string expected = "32:";
    for (int i = 1; i <= 32; ++i) expected += " " + std::to_string(i);
    EXPECT_EQ(gReceived, expected);
}

TEST_F(AIScriptAPI_AINativeTest, ResultsCrossUntilTheFirstUnknownTag) {
    KVEX::AIVariable number = Native(KVEX::AIVariable::kTagNumber);
    number.fNumber = 1.5f;
    KVEX::AIVariable text = Native(KVEX::AIVariable::kTagString);
    text.szString = "t";
    KVEX::AIVariable trueByBit = Native(KVEX::AIVariable::kTagBoolean);
    // Only the lowest bit counts: 3 has it set and is true, while 2 below does not and is false
    // although it is not zero.
    trueByBit.iBoolean = 3;
    KVEX::AIVariable falseByBit = Native(KVEX::AIVariable::kTagBoolean);
    falseByBit.iBoolean = 2;
    gResults = {Native(KVEX::AIVariable::kTagNil),    number,    text,
                Native(KVEX::AIVariable::kTagString), trueByBit, falseByBit};
    EXPECT_EQ(Show(pInstance, "ai.callNativePluginFunction ( 0 )"), "nil 1.5 't' '' true false");

    // A handle passes through unchanged and resolves in the same table.
    KVEX::AIVariable handle = Native(KVEX::AIVariable::kTagHandle);
    // The number that getObject's handle gets when it is the first one made in a call. The script
    // therefore calls getObject before the native function, so that handle 1 exists when the
    // result is resolved.
    handle.iHandle = 1;
    gResults = {handle};
    EXPECT_EQ(Show(pInstance, "this.getObject ( ), ai.callNativePluginFunction ( 0 )"),
              "object " + std::to_string(pObject->GetID()) + " object " + std::to_string(pObject->GetID()));

    KVEX::AIVariable unknown = Native(KVEX::AIVariable::kTagNumber);
    // Native accepts only the named tags, so the unknown one is written into the field afterwards.
    unknown.iTag = 7;
    // The number after the unknown tag must be dropped as well: conversion stops there instead of
    // skipping one value, which would give "1.5 1.5".
    gResults = {number, unknown, number};
    EXPECT_EQ(Show(pInstance, "ai.callNativePluginFunction ( 0 )"), "1.5");

    gResults.assign(40, number);
    // The results are collected in a table and counted. None of them is nil, so the count equals
    // the number of values returned.
    EXPECT_EQ(RunAs(pInstance,
                    "local n = 0 for _ in pairs ( { ai.callNativePluginFunction ( 0 ) } ) do n = n + 1 end "
                    "trace = describe ( n )"),
              "32");
}

TEST_F(AIScriptAPI_AINativeTest, WithoutAGameNothingIsCalled) {
    // A state of its own, independent of the game's, so it can still be used after StopGame.
    lua_State* state = luaL_newstate();
    ASSERT_NE(state, nullptr);
    StopGame();
    // This number would select Record if there were a game, so the unchanged gReceived at the end
    // shows that the call stopped earlier.
    lua_pushnumber(state, 0);
    EXPECT_EQ(AIScriptAPI_ai_callNativePluginFunction(state), 0);
    // Removes the number, so that the name becomes the first argument of the next call.
    lua_settop(state, 0);
    lua_pushstring(state, "nScore");
    // Unlike the native call, which returns no values, this one still returns one, a nil.
    EXPECT_EQ(AIScriptAPI_ai_setget(state), 1);
    EXPECT_TRUE(lua_isnil(state, -1));
    EXPECT_EQ(gReceived, "none");
    lua_close(state);
}

}  // namespace
