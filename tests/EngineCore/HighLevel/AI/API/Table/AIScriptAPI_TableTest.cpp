// The "table" package: its rows; reading, storing, removing and searching elements through script
// calls; containers copied on store and reached in place on read; bad handles; handles that
// outlive the element they pointed into; long ranges.
#include <gtest/gtest.h>

#include <string>

#include "tests/EngineCore/HighLevel/AI/API/ContainerHarness.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageShape.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

class AIScriptAPI_TableTest : public ContainerHarness {};

TEST(AIScriptAPI_TableRowsTest, TwentyOneFunctions) {
    ExpectPackageShape(AIScriptAPI_Table::oInstance, "table",
                       {{"isEmpty", "bYes", "hTable", 0},
                        {"getSize", "nSize", "hTable", 0},
                        {"getAt", "vElement", "hTable, nIndex", 0},
                        {"getFirst", "vElement", "hTable", 0},
                        {"getLast", "vElement", "hTable", 0},
                        {"getRangeAt", "...", "hTable, nIndex, nCount", 0},
                        {"setAt", "", "hTable, nIndex, vValue", 0},
                        {"setRangeAt", "", "hTable, nIndex, ...", 0},
                        {"add", "", "hTable, vValue", 0},
                        {"insertAt", "", "hTable, nIndex, vValue", 0},
                        {"removeAt", "", "hTable, nIndex", 0},
                        {"removeFirst", "", "hTable", 0},
                        {"removeLast", "", "hTable", 0},
                        {"empty", "", "hTable", 0},
                        {"contains", "bYes", "hTable, vValue", 0},
                        {"shuffle", "", "hTable", 0},
                        {"reverse", "", "hTable", 0},
                        {"swap", "", "hTable, nIndex0, nIndex1", 0},
                        {"reserve", "bOK", "hTable, nCount", 0},
                        {"newInstance", "hTable", "", 0},
                        {"copy", "", "hTable, hTableToCopy", 0}},
                       {});
}

// t holds 'a', 'b', 'c'.
const std::string kABC =
    "local t = table.newInstance ( ) table.add ( t, 'a' ) table.add ( t, 'b' ) table.add ( t, 'c' ) ";

TEST_F(AIScriptAPI_TableTest, ElementsAreReadAndStoredByIndex) {
    ExpectCases({
        {"local t = table.newInstance ( ) trace = table.getSize ( t ) .. tostring ( table.isEmpty ( t ) ) "
         "table.add ( t, 1 ) table.add ( t, 'abc' ) table.insertAt ( t, 0, true ) trace = trace .. show ( t ) .. "
         "tostring ( table.isEmpty ( t ) )",
         "0true{true,1,'abc'}false"},
        // Indices truncate toward zero; a negative one counts as a huge one.
        {kABC + "trace = join ( table.getAt ( t, -1 ), table.getAt ( t, 1.9 ), table.getAt ( t, 3 ), "
                "table.getFirst ( t ), table.getLast ( t ) )",
         "nil,'b',nil,'a','c'"},
        {"local t = table.newInstance ( ) trace = select ( '#', table.getFirst ( t ) ) .. "
         "select ( '#', table.getLast ( t ) ) .. select ( '#', table.getAt ( t, 0 ) )",
         "111"},
        // setAt never appends; insertAt appends at the count only.
        {kABC + "table.setAt ( t, 3, 'x' ) table.setAt ( t, 1, 2.5 ) table.insertAt ( t, 3, 'd' ) "
                "table.insertAt ( t, 5, 'f' ) table.insertAt ( t, -1, 'g' ) trace = show ( t )",
         "{'a',2.5,'c','d'}"},
        {kABC + "table.setRangeAt ( t, 1, 'x', 'y', 'z' ) table.setRangeAt ( t, 3, 'w' ) table.setRangeAt ( t, 0 ) "
                "table.setRangeAt ( t, -1, 'v' ) trace = show ( t )",
         "{'a','x','y'}"},
        // The range's end wraps around in 32 bits and is cut to the count.
        {kABC + "trace = join ( table.getRangeAt ( t, 1, 100 ) ) .. '|' .. select ( '#', table.getRangeAt ( t, 0, 0 ) ) .. "
                "select ( '#', table.getRangeAt ( t, 2, -1 ) ) .. select ( '#', table.getRangeAt ( t, 3, 1 ) ) .. "
                "select ( '#', table.getRangeAt ( t, -1, 2 ) ) .. '|' .. join ( table.getRangeAt ( t, 1, -1 ) )",
         "'b','c'|0000|"},
        // An empty text is an empty string element; a number keeps 32-bit float precision.
        {"local t = table.newInstance ( ) table.add ( t, '' ) table.add ( t, 16777217 ) table.add ( t, false ) "
         "trace = show ( t )",
         "{'',16777216,false}"},
    });
}

TEST_F(AIScriptAPI_TableTest, NilAndOtherHandlesAsElements) {
    ExpectCases({
        // nil is stored as the empty object value: read back as nil, found by contains nil.
        {"local t = table.newInstance ( ) table.add ( t, nil ) trace = join ( table.getAt ( t, 0 ) ) .. '|' .. "
         "select ( '#', table.getLast ( t ) ) .. tostring ( table.contains ( t, nil ) )",
         "nil|1true"},
        // A Lua table or function is stored the same way.
        {"local t = table.newInstance ( ) table.add ( t, { } ) table.add ( t, print ) "
         "trace = show ( t ) .. tostring ( table.contains ( t, nil ) ) .. tostring ( table.contains ( t, { } ) )",
         "{nil,nil}truefalse"},
        // A handle of an unsupported kind leaves a nil-typed element: getLast returns nothing.
        {"local t = table.newInstance ( ) table.add ( t, userHandle ( ) ) trace = select ( '#', table.getLast ( t ) ) .. "
         "select ( '#', table.getAt ( t, 0 ) ) .. tostring ( table.contains ( t, nil ) ) .. table.getSize ( t )",
         "01false1"},
        {kABC + "table.setAt ( t, 0, userHandle ( ) ) trace = show ( t )", "{'a','b','c'}"},
    });
}

TEST_F(AIScriptAPI_TableTest, ObjectElements) {
    EXPECT_EQ(Run("t0 = table.newInstance ( ) table.add ( t0, objectHandle ( ) ) table.add ( t0, 1 ) "
                  "trace = join ( table.getAt ( t0, 0 ) ) .. tostring ( table.contains ( t0, objectHandle ( ) ) ) .. "
                  "tostring ( table.contains ( t0, nil ) ) .. tostring ( table.contains ( t0, userHandle ( ) ) )"),
              "@truefalsefalse");
    // An element whose object is gone reads as nil and matches nil (and any handle but an object's).
    EXPECT_EQ(Run("local t = table.newInstance ( ) table.add ( t, objectHandle ( ) ) destroyObject ( ) "
                  "trace = join ( table.getAt ( t, 0 ), table.getRangeAt ( t, 0, 1 ) ) .. "
                  "tostring ( table.contains ( t, nil ) ) .. tostring ( table.contains ( t, userHandle ( ) ) )"),
              "nil,niltruetrue");
}

TEST_F(AIScriptAPI_TableTest, Contains) {
    ExpectCases({
        {"local t = table.newInstance ( ) table.add ( t, '' ) table.add ( t, '1' ) table.add ( t, 0.5 ) table.add ( t, true ) "
         "trace = join ( table.contains ( t, '' ), table.contains ( t, 1 ), table.contains ( t, '1' ), "
         "table.contains ( t, 0.5 ), table.contains ( t, 0 / 0 ), table.contains ( t, true ), table.contains ( t, false ), "
         "table.contains ( t, 'A' ), table.contains ( t, nil ) )",
         "true,false,true,true,false,true,false,false,false"},
        {"local t = table.newInstance ( ) table.add ( t, 0 / 0 ) trace = tostring ( table.contains ( t, 0 / 0 ) )", "false"},
    });
}

TEST_F(AIScriptAPI_TableTest, RemovingAndReordering) {
    ExpectCases({
        {kABC + "table.removeAt ( t, 1 ) table.removeAt ( t, 2 ) table.removeAt ( t, -1 ) trace = show ( t )", "{'a','c'}"},
        {kABC + "table.removeFirst ( t ) trace = show ( t ) table.removeLast ( t ) trace = trace .. show ( t )",
         "{'b','c'}{'b'}"},
        {"local t = table.newInstance ( ) table.removeFirst ( t ) table.removeLast ( t ) table.empty ( t ) "
         "trace = show ( t )",
         "{}"},
        {kABC + "table.reserve ( t, 100 ) table.empty ( t ) trace = show ( t ) .. table.getSize ( t ) table.add ( t, 1 ) "
                "trace = trace .. show ( t )",
         "{}0{1}"},
        {kABC + "table.reverse ( t ) trace = show ( t ) table.add ( t, 'd' ) table.reverse ( t ) trace = trace .. show ( t )",
         "{'c','b','a'}{'d','a','b','c'}"},
        {kABC + "table.swap ( t, 0, 2 ) trace = show ( t ) table.swap ( t, 1, 3 ) table.swap ( t, 1, 1 ) "
                "table.swap ( t, -1, 0 ) trace = trace .. show ( t )",
         "{'c','b','a'}{'c','b','a'}"},
        {"local t = table.newInstance ( ) table.add ( t, 'x' ) table.shuffle ( t ) trace = show ( t )", "{'x'}"},
        {"local t = table.newInstance ( ) table.reserve ( t, 0 ) table.shuffle ( t ) table.reverse ( t ) trace = show ( t )",
         "{}"},
        {kABC + "trace = tostring ( table.reserve ( t, 1000 ) ) .. tostring ( table.reserve ( t, 0 ) ) .. table.getSize ( t )",
         "truetrue3"},
        // A queue: two added at the end, one taken from the front, a hundred times; then copied.
        {"local t = table.newInstance ( ) for i = 1, 100 do table.add ( t, i ) table.add ( t, -i ) table.removeFirst ( t ) end "
         "local u = table.newInstance ( ) table.copy ( u, t ) "
         "trace = table.getAt ( t, 0 ) .. ' ' .. table.getAt ( t, 99 ) .. ' ' .. table.getSize ( t ) .. ' ' .. "
         "table.getFirst ( u ) .. ' ' .. table.getLast ( u ) .. ' ' .. table.getSize ( u )",
         "51 -100 100 51 -100 100"},
        // A stack at the front, partly taken off, then insertions at the front and in the middle.
        {"local t = table.newInstance ( ) for i = 1, 50 do table.insertAt ( t, 0, i ) end "
         "for i = 1, 10 do table.removeFirst ( t ) end table.insertAt ( t, 0, 'x' ) table.insertAt ( t, 3, 'y' ) "
         "table.removeAt ( t, 1 ) table.reserve ( t, 500 ) table.insertAt ( t, 0, 'z' ) "
         "trace = table.getAt ( t, 0 ) .. table.getAt ( t, 1 ) .. table.getAt ( t, 2 ) .. table.getAt ( t, 3 ) .. ' ' .. "
         "table.getLast ( t ) .. ' ' .. table.getSize ( t )",
         "zx39y 1 42"},
    });
    // A shuffle is a permutation.
    EXPECT_EQ(Run("local t = table.newInstance ( ) for i = 1, 50 do table.add ( t, i ) end table.shuffle ( t ) "
                  "local sum, seen = 0, { } for i = 0, 49 do local v = table.getAt ( t, i ) sum = sum + v seen [ v ] = true end "
                  "local n = 0 for k in pairs ( seen ) do n = n + 1 end trace = sum .. ' ' .. n"),
              "1275 50");
}

TEST_F(AIScriptAPI_TableTest, ContainersAreCopiedInAndReachedInPlace) {
    ExpectCases({
        // Storing a table copies it: later changes of the source do not show.
        {"local s = table.newInstance ( ) table.add ( s, 1 ) local t = table.newInstance ( ) table.add ( t, s ) "
         "table.add ( s, 2 ) trace = show ( t ) .. show ( s )",
         "{{1}}{1,2}"},
        // A nested table read back is the element's own: changes through it stay.
        {"local s = table.newInstance ( ) local t = table.newInstance ( ) table.add ( t, s ) "
         "local n = table.getAt ( t, 0 ) table.add ( n, 'x' ) table.add ( table.getLast ( t ), 'y' ) trace = show ( t ) .. "
         "tostring ( n == s )",
         "{{'x','y'}}false"},
        // A table element over a table keeps its container: handles on it stay on the element.
        {"local t = table.newInstance ( ) table.add ( t, table.newInstance ( ) ) local n = table.getAt ( t, 0 ) "
         "local s = table.newInstance ( ) table.add ( s, 7 ) table.setAt ( t, 0, s ) table.add ( n, 8 ) trace = show ( t )",
         "{{7,8}}"},
        // Hashtables are copied too.
        {"local h = hashtable.newInstance ( ) hashtable.add ( h, 'k', 1 ) local t = table.newInstance ( ) table.add ( t, h ) "
         "hashtable.add ( h, 'j', 2 ) hashtable.add ( table.getAt ( t, 0 ), 'z', 3 ) trace = show ( t )",
         "{{k=1,z=3}}"},
        // A table stored into its own element, or holding the destination, is copied through a temporary;
        // a table added to itself is copied as it was before the addition.
        {"local t = table.newInstance ( ) table.add ( t, 1 ) table.add ( t, t ) trace = show ( t )", "{1,{1}}"},
        {"local t = table.newInstance ( ) table.add ( t, 1 ) table.add ( t, t ) table.add ( t, t ) trace = show ( t )",
         "{1,{1},{1,{1}}}"},
        {"local t = table.newInstance ( ) table.add ( t, 1 ) table.add ( t, 2 ) table.setAt ( t, 1, t ) trace = show ( t )",
         "{1,{1,2}}"},
        {"local t = table.newInstance ( ) table.add ( t, table.newInstance ( ) ) table.add ( table.getAt ( t, 0 ), 5 ) "
         "table.setAt ( t, 0, t ) trace = show ( t )",
         "{{{5}}}"},
        // The destination's own table as source changes nothing.
        {"local t = table.newInstance ( ) table.add ( t, table.newInstance ( ) ) local n = table.getAt ( t, 0 ) "
         "table.add ( n, 4 ) table.setAt ( t, 0, n ) trace = show ( t )",
         "{{4}}"},
        // A nested table into the element holding its parent.
        {"local t = table.newInstance ( ) table.add ( t, table.newInstance ( ) ) local p = table.getAt ( t, 0 ) "
         "table.add ( p, table.newInstance ( ) ) local c = table.getAt ( p, 0 ) table.add ( c, 'c' ) "
         "table.setAt ( t, 0, c ) trace = show ( t )",
         "{{'c'}}"},
    });
}

TEST_F(AIScriptAPI_TableTest, Copy) {
    ExpectCases({
        {kABC + "local d = table.newInstance ( ) table.add ( d, 9 ) table.copy ( d, t ) table.setAt ( t, 0, 'z' ) "
                "trace = show ( d )",
         "{'a','b','c'}"},
        {kABC + "table.copy ( t, t ) trace = show ( t )", "{'a','b','c'}"},
        // The destination may hold the source.
        {"local t = table.newInstance ( ) table.add ( t, table.newInstance ( ) ) table.add ( table.getAt ( t, 0 ), 1 ) "
         "table.copy ( t, table.getAt ( t, 0 ) ) trace = show ( t )",
         "{1}"},
        {kABC + "table.copy ( t, hashtable.newInstance ( ) ) table.copy ( t, nil ) trace = show ( t )", "{'a','b','c'}"},
    });
}

TEST_F(AIScriptAPI_TableTest, BadHandles) {
    // Another kind of handle, a handle number no call made, nil, a number, a Lua table.
    for (const char* bad : {"hashtable.newInstance ( )", "objectHandle ( )", "userHandle ( )", "nil", "1", "{ }"}) {
        const std::string statements =
            std::string("local b = ") + bad +
            " table.add ( b, 1 ) table.insertAt ( b, 0, 1 ) table.setAt ( b, 0, 1 ) table.setRangeAt ( b, 0, 1 ) "
            "table.removeAt ( b, 0 ) table.removeFirst ( b ) table.removeLast ( b ) table.empty ( b ) table.shuffle ( b ) "
            "table.reverse ( b ) table.swap ( b, 0, 1 ) table.copy ( b, table.newInstance ( ) ) "
            "trace = join ( table.isEmpty ( b ), table.getSize ( b ), table.getAt ( b, 0 ), table.getFirst ( b ), "
            "table.getLast ( b ), table.contains ( b, nil ), table.reserve ( b, 1 ) ) .. '|' .. "
            "select ( '#', table.getRangeAt ( b, 0, 1 ) )";
        EXPECT_EQ(Run(statements), "true,0,nil,nil,nil,false,false|0") << bad;
    }
    // A table handle as source into a bad destination, and the other way round.
    EXPECT_EQ(Run(kABC + "table.copy ( t, userHandle ( ) ) trace = show ( t )"), "{'a','b','c'}");
}

TEST_F(AIScriptAPI_TableTest, HandlesOutliveTheElementsTheyPointInto) {
    // Each table reached through a handle is released while the handle lives: it reads empty
    // until the end of the call, and the memory checker sees no use after free.
    ExpectCases({
        {"local t = table.newInstance ( ) table.add ( t, table.newInstance ( ) ) local n = table.getAt ( t, 0 ) "
         "table.add ( n, 1 ) table.removeAt ( t, 0 ) trace = show ( n ) table.add ( n, 2 ) trace = trace .. show ( n ) .. show ( t )",
         "{}{2}{}"},
        {"local t = table.newInstance ( ) table.add ( t, table.newInstance ( ) ) local n = table.getAt ( t, 0 ) "
         "table.add ( n, hashtable.newInstance ( ) ) local h = table.getAt ( n, 0 ) hashtable.add ( h, 'k', 'v' ) "
         "table.empty ( t ) trace = show ( n ) .. show ( h ) hashtable.add ( h, 'j', 1 ) trace = trace .. show ( h )",
         "{}{}{j=1}"},
        {"local t = table.newInstance ( ) table.add ( t, table.newInstance ( ) ) table.add ( table.getAt ( t, 0 ), 'deep' ) "
         "local n = table.getAt ( table.getAt ( t, 0 ), 0 ) table.setAt ( t, 0, 3 ) trace = show ( t ) .. show ( n )",
         "{3}'deep'"},
        {"local t = table.newInstance ( ) table.add ( t, table.newInstance ( ) ) table.add ( table.getAt ( t, 0 ), table.newInstance ( ) ) "
         "local n = table.getAt ( table.getAt ( t, 0 ), 0 ) table.add ( n, 1 ) table.removeLast ( t ) table.add ( n, 2 ) "
         "trace = show ( n )",
         "{2}"},
        {"local t = table.newInstance ( ) table.add ( t, table.newInstance ( ) ) local n = table.getAt ( t, 0 ) "
         "local s = table.newInstance ( ) table.copy ( t, s ) table.add ( n, 1 ) trace = show ( n ) .. show ( t )",
         "{1}{}"},
    });
}

TEST_F(AIScriptAPI_TableTest, LongRangesStopAtTheLuaStackLimit) {
    const std::string trace = Run(
        "local t = table.newInstance ( ) for i = 1, 100000 do table.add ( t, i ) end "
        "local n = select ( '#', table.getRangeAt ( t, 0, 100000 ) ) "
        "trace = table.getSize ( t ) .. ' ' .. tostring ( n > 1000 and n < 100000 ) .. ' ' .. "
        "( select ( n, table.getRangeAt ( t, 0, 100000 ) ) ) - n .. ' ' .. select ( '#', table.getRangeAt ( t, 99990, 100 ) )");
    EXPECT_EQ(trace, "100000 true 0 10");
}

}  // namespace
