// The "table" package's native twins: the package's edge cases through both twins, the ruled
// differences of native results, tables made by newInstance freed at the end of the call, and a
// plug-in filling and reading containers a script gave it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Log/AIScriptAPI_Log.h"
#include "tests/EngineCore/HighLevel/AI/API/ContainerTwinHarness.h"
#include "tests/data/plugins/NativeContainerPlugin.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

// Named, so that its helpers stay apart from the script twin's tests in a unity build.
namespace TableNativeTest {

class AIScriptAPI_Table_NativeTest : public ContainerTwinHarness {};

// t holds 'a', 'b', 'c'.
const std::string kABC = "local t = T.newInstance ( ) T.add ( t, 'a' ) T.add ( t, 'b' ) T.add ( t, 'c' ) ";

TEST_F(AIScriptAPI_Table_NativeTest, EdgeCasesThroughBothTwins) {
    ExpectTwinCases({
        {"local t = T.newInstance ( ) T.add ( t, nil ) trace = join ( T.getAt ( t, 0 ), T.getFirst ( t ) ) .. '|' .. "
         "T.getSize ( t ) .. tostring ( T.contains ( t, nil ) ) .. tostring ( T.isEmpty ( t ) )",
         "nil,nil|1truefalse"},
        // A text never matches a number, nor a number a text.
        {"local t = T.newInstance ( ) T.add ( t, 3 ) T.add ( t, '4' ) trace = join ( T.contains ( t, '3' ), "
         "T.contains ( t, 3 ), T.contains ( t, 4 ), T.contains ( t, '4' ), T.contains ( t, 0 / 0 ) )",
         "false,true,false,true,false"},
        {"local t = T.newInstance ( ) T.add ( t, newObject ( ) ) trace = join ( T.getAt ( t, 0 ) ) .. "
         "tostring ( T.contains ( t, nil ) ) destroyNewObject ( ) trace = trace .. join ( T.getAt ( t, 0 ) ) .. "
         "tostring ( T.contains ( t, nil ) )",
         "@falseniltrue"},
        // Stored tables are copies; a nested one read back is the element's own.
        {"local s = T.newInstance ( ) T.add ( s, 1 ) local t = T.newInstance ( ) T.add ( t, s ) T.add ( s, 2 ) "
         "T.add ( T.getAt ( t, 0 ), 'x' ) trace = show ( t ) .. show ( s ) .. handleKind ( T.getLast ( t ) )",
         "{{1,'x'}}{1,2}8"},
        {"local h = hashtable.newInstance ( ) hashtable.add ( h, 'k', 1 ) local t = T.newInstance ( ) T.add ( t, h ) "
         "hashtable.add ( h, 'j', 2 ) trace = show ( t ) .. handleKind ( T.getAt ( t, 0 ) )",
         "{{k=1}}11"},
        {kABC + "T.insertAt ( t, T.getSize ( t ), 'd' ) T.insertAt ( t, T.getSize ( t ) + 1, 'e' ) "
                "T.insertAt ( t, 0, 'z' ) trace = show ( t )",
         "{'z','a','b','c','d'}"},
        {kABC + "T.removeAt ( t, -1 ) T.removeAt ( t, 3 ) T.removeAt ( t, 1 ) trace = show ( t )", "{'a','c'}"},
        // The range ends at the wrapped 32-bit sum cut to the count: nothing when it is not beyond
        // the index (0xFFFFFFFF is -1: 4294967295 reads as 2^32, whose low 32 bits are 0).
        {kABC + "trace = join ( T.getRangeAt ( t, 1, 100 ) ) .. '|' .. select ( '#', T.getRangeAt ( t, 3, 1 ) ) .. "
                "select ( '#', T.getRangeAt ( t, 1, -1 ) ) .. select ( '#', T.getRangeAt ( t, 1, 4294967295 ) ) .. "
                "select ( '#', T.getRangeAt ( t, 0, 0 ) ) .. select ( '#', T.getRangeAt ( t, -1, 2 ) ) .. '|' .. "
                "join ( T.getRangeAt ( t, 0, 3 ) )",
         "'b','c'|00000|'a','b','c'"},
        {"local t = T.newInstance ( ) T.add ( t, 1 ) T.add ( t, 2 ) T.setRangeAt ( t, 0, 'a', 'b', 'c' ) "
         "T.setRangeAt ( t, 1, true, false ) T.setRangeAt ( t, 2, 'x' ) T.setRangeAt ( t, -1, 'y' ) T.setRangeAt ( t, "
         "0 ) "
         "trace = show ( t )",
         "{'a',true}"},
        {kABC + "T.swap ( t, 1, 1 ) T.swap ( t, 0, 3 ) T.swap ( t, -1, 0 ) trace = show ( t ) T.swap ( t, 0, 2 ) "
                "trace = trace .. show ( t )",
         "{'a','b','c'}{'c','b','a'}"},
        // reserve of a count past 2^32 - 1 in all answers false.
        {kABC + "trace = join ( T.reserve ( t, 0 ), T.reserve ( t, 1000 ), T.reserve ( t, -1 ), T.getSize ( t ) )",
         "true,true,false,3"},
        {kABC + "T.add ( t, 'd' ) T.add ( t, 'e' ) T.reverse ( t ) trace = show ( t ) T.removeLast ( t ) "
                "T.reverse ( t ) trace = trace .. show ( t )",
         "{'e','d','c','b','a'}{'b','c','d','e'}"},
        {"local t = T.newInstance ( ) T.add ( t, '' ) T.add ( t, false ) trace = join ( T.contains ( t, '' ), "
         "T.contains ( t, false ), T.contains ( t, true ), T.getAt ( t, 0 ) )",
         "true,true,false,''"},
        // A copy onto itself changes nothing; a copy from a hashtable or nothing neither.
        {kABC + "T.copy ( t, t ) T.copy ( t, hashtable.newInstance ( ) ) T.copy ( t, nil ) local d = T.newInstance ( ) "
                "T.add ( d, 9 ) T.copy ( d, t ) T.setAt ( t, 0, 'z' ) trace = show ( t ) .. show ( d )",
         "{'z','b','c'}{'a','b','c'}"},
        {kABC +
             "T.removeFirst ( t ) T.removeLast ( t ) trace = show ( t ) T.empty ( t ) trace = trace .. show ( t ) .. "
             "tostring ( T.isEmpty ( t ) ) .. join ( T.getFirst ( t ), T.getLast ( t ) )",
         "{'b'}{}truenil,nil"},
        // A shuffle is a permutation.
        {"local t = T.newInstance ( ) for i = 1, 50 do T.add ( t, i ) end T.shuffle ( t ) local sum, seen = 0, { } "
         "for i = 0, 49 do local v = T.getAt ( t, i ) sum = sum + v seen [ v ] = true end local n = 0 "
         "for k in pairs ( seen ) do n = n + 1 end trace = sum .. ' ' .. n",
         "1275 50"},
    });
}

TEST_F(AIScriptAPI_Table_NativeTest, HandlesThatStoreNothing) {
    ExpectTwinCases({
        // A handle of another kind, or one that names no entry, leaves the appended element nil:
        // the script twin's getLast gives no value, the native one a nil result.
        {"local t = T.newInstance ( ) T.add ( t, userHandle ( ) ) T.insertAt ( t, 0, staleHandle ( ) ) "
         "trace = T.getSize ( t ) .. select ( '#', T.getLast ( t ) ) .. join ( T.getAt ( t, 0 ), T.getFirst ( t ) ) .. "
         "tostring ( T.contains ( t, nil ) )",
         "20nil,nilfalse", "21nil,nilfalse"},
        // setAt keeps the element's value.
        {kABC + "T.setAt ( t, 0, staleHandle ( ) ) T.setAt ( t, 1, userHandle ( ) ) T.setRangeAt ( t, 2, staleHandle ( "
                ") ) "
                "trace = show ( t )",
         "{'a','b','c'}"},
        // A bad table handle: setters do nothing, getters give their defaults.
        {"local b = staleHandle ( ) T.add ( b, 1 ) T.setRangeAt ( b, 0, 1 ) T.copy ( b, T.newInstance ( ) ) "
         "trace = join ( T.isEmpty ( b ), T.getSize ( b ), T.getAt ( b, 0 ), T.getLast ( b ), T.contains ( b, nil ), "
         "T.reserve ( b, 1 ) ) .. select ( '#', T.getRangeAt ( b, 0, 1 ) ) .. join ( T.isEmpty ( userHandle ( ) ) )",
         "true,0,nil,nil,false,false0true"},
    });
}

// A long-lived table the tests store into, outside any call.
AIVariable::Table oKept;
int KeptTable(lua_State* state) { return PushHandleResult(state, AIStack::kHandleTable, &oKept); }

TEST_F(AIScriptAPI_Table_NativeTest, NewInstancesAreFreedAtTheEndOfTheCallAndStoredAsCopies) {
    SetGlobalFunction("kept", KeptTable);
    oKept.RemoveAll(false);
    // Made, filled and stored in one call; the kept copy outlives the instance, which the
    // memory checker sees freed (no leak, no use after free).
    EXPECT_EQ(RunThrough("nativeTwins",
                         "local t = T.newInstance ( ) local n = T.newInstance ( ) T.add ( n, 'deep' ) T.add ( t, n ) "
                         "T.add ( t, 2 ) T.add ( kept ( ), t ) lastHandle = t trace = show ( t )"),
              "{{'deep'},2}");
    // The instance's handle names nothing in the next call.
    EXPECT_EQ(RunThrough("nativeTwins", "local size = T.getSize ( lastHandle ) trace = show ( kept ( ) ) .. size"),
              "{{{'deep'},2}}0");
    EXPECT_EQ(Stack()->GetTemporaryHandleCount(), 0u);
    oKept.RemoveAll(false);
}

TEST_F(AIScriptAPI_Table_NativeTest, APluginFillsAndReadsTheContainersAScriptGivesIt) {
    Expose(AIScriptAPI_Log::oInstance);
    void* library = AddTestPlugin<NativeContainerPlugin>(VELMORA_NATIVE_CONTAINER_TEST_PLUGIN_LIBRARY);
    ASSERT_NE(library, nullptr);
    // The script reads back with the script packages what the plug-in stored; the plug-in's
    // ranges land in arrays of exactly the count it asks for.
    const TwinOutcome outcome =
        RunScript("log.message",
                  "'range ', join ( ai.callNativePluginFunction ( 1, t, 1, 100 ) ), ' | ', "
                  "join ( ai.callNativePluginFunction ( 1, t, 0, 2 ) ), ' | ', "
                  "select ( '#', ai.callNativePluginFunction ( 1, t, 4, 1 ) )",
                  "t = table.newInstance ( ) local h = hashtable.newInstance ( ) "
                  "log.message ( 'size ', ai.callNativePluginFunction ( 0, t, h ), ' ', show ( t ) ) "
                  "log.message ( 'keys ', show ( h ) )");
    std::vector<std::string> scripting;
    for (const std::string& line : outcome.aLines)
        if (line.compare(0, 4, "M:5:") == 0) scripting.push_back(line);
    EXPECT_EQ(scripting, (std::vector<std::string>{
                             "M:5:size 4 {1.5,'two',true,{'inner'}}",
                             "M:5:keys {b=2,12='twelve',list={1.5,'two',true,{'inner'}}}",
                             "M:5:range 'two',true,{'inner'} | 1.5,'two' | 0",
                         }));
    dlclose(library);
}

}  // namespace TableNativeTest
