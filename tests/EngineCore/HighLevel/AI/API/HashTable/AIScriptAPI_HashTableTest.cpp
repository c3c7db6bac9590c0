// The "hashtable" package: its rows; the key order that gives the indices; adding, setting and
// removing entries; values copied on store and reached in place on read; bad handles and keys;
// handles that outlive the value they pointed into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/EngineCore/HighLevel/AI/API/ContainerHarness.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageShape.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// h holds bb = 1, a = 2, ccc = 3, added in that order.
const std::string kEntries =
    "local h = hashtable.newInstance ( ) hashtable.add ( h, 'bb', 1 ) hashtable.add ( h, 'a', 2 ) "
    "hashtable.add ( h, 'ccc', 3 ) ";

// Adds nothing to the harness and only names the suite of the TEST_F cases below. The rows test
// keeps a suite name of its own, because GoogleTest does not let TEST and TEST_F share one.
class AIScriptAPI_HashTableTest : public ContainerHarness {};

// Needs no script state, so it runs without the fixture and looks only at the package instance.
TEST(AIScriptAPI_HashTableRowsTest, ThirteenFunctions) {
    // A row gives a function's name, its result and its parameters. The five that change a table,
    // set, add, remove, empty and copy, have no result, so a script learns whether an entry went
    // in only by asking afterwards, with contains or getSize.
    ExpectPackageShape(AIScriptAPI_HashTable::oInstance, "hashtable",
                       {{"isEmpty", "bYes", "hHashTable", 0},
                        {"getSize", "nSize", "hHashTable", 0},
                        {"get", "vElement", "hHashTable, sKey", 0},
                        {"getAt", "vElement", "hHashTable, nIndex", 0},
                        {"getIndex", "nIndex", "hHashTable, sKey", 0},
                        {"getKeyAt", "sKey", "hHashTable, nIndex", 0},
                        {"set", "", "hHashTable, sKey, vValue", 0},
                        {"add", "", "hHashTable, sKey, vValue", 0},
                        {"remove", "", "hHashTable, sKey", 0},
                        {"empty", "", "hHashTable", 0},
                        {"contains", "bYes", "hHashTable, sKey", 0},
                        {"newInstance", "hHashTable", "", 0},
                        {"copy", "", "hHashTable, hHashTableToCopy", 0}},
                       {});
}

// Indices count from 0 in key order and are not stable: an added or removed key shifts those after
// it. kEntries adds bb before a, so a table that kept insertion order would give other traces.
TEST_F(AIScriptAPI_HashTableTest, EntriesAndTheirIndices) {
    // With B added the order is B, a, bb, ccc, so a moves from 0 to 1, bb to 2 and ccc to 3. A nil
    // value still makes an entry, shown as k=nil, so get alone cannot tell it from an absent key.
    // In the number key case, the table, nil and print all become the empty key: the first add
    // stores 'e', the second finds the key present and changes nothing, and set replaces 'e' with
    // 'f'. A user handle is stored as nil, yet get still returns one value.
    ExpectCases({
        {"local h = hashtable.newInstance ( ) trace = tostring ( hashtable.isEmpty ( h ) ) .. hashtable.getSize ( h )",
         "true0"},
        // Shorter keys first, then bytes: B before b.
        {kEntries + "hashtable.add ( h, 'B', 4 ) trace = show ( h ) .. join ( hashtable.getIndex ( h, 'a' ), "
                    "hashtable.getIndex ( h, 'bb' ), hashtable.getIndex ( h, 'ccc' ), hashtable.getKeyAt ( h, 1 ) )",
         "{B=4,a=2,bb=1,ccc=3}1,2,3,'a'"},
        // add keeps a present key's value; set changes present keys only.
        {kEntries + "hashtable.add ( h, 'a', 'new' ) hashtable.set ( h, 'zz', 5 ) hashtable.set ( h, 'bb', true ) "
                    "trace = show ( h ) .. hashtable.getSize ( h )",
         "{a=2,bb=true,ccc=3}3"},
        {kEntries + "trace = join ( hashtable.getIndex ( h, 'x' ), hashtable.get ( h, 'x' ), hashtable.get ( h, 'ccc' ), "
                    "hashtable.getAt ( h, 0 ), hashtable.getAt ( h, 3 ), hashtable.getAt ( h, -1 ), "
                    "hashtable.getKeyAt ( h, -1 ), hashtable.getKeyAt ( h, 3 ), hashtable.contains ( h, 'bb' ), "
                    "hashtable.contains ( h, 'BB' ) )",
         "-1,nil,3,2,nil,nil,'','',true,false"},
        // Removing the first key moves every other one down.
        {kEntries + "hashtable.remove ( h, 'a' ) hashtable.remove ( h, 'x' ) trace = show ( h ) .. "
                    "hashtable.getIndex ( h, 'bb' ) .. hashtable.getIndex ( h, 'ccc' )",
         "{bb=1,ccc=3}01"},
        {kEntries + "hashtable.empty ( h ) trace = show ( h ) .. tostring ( hashtable.isEmpty ( h ) ) "
                    "hashtable.add ( h, 'k', nil ) trace = trace .. show ( h )",
         "{}true{k=nil}"},
        // A number key is its text; any other value the empty key.
        {"local h = hashtable.newInstance ( ) hashtable.add ( h, 12, 'n' ) hashtable.add ( h, { }, 'e' ) "
         "hashtable.add ( h, nil, 'again' ) hashtable.set ( h, print, 'f' ) "
         "trace = show ( h ) .. join ( hashtable.get ( h, '12' ), hashtable.get ( h, '' ), hashtable.contains ( h, true ), "
         "hashtable.getIndex ( h, nil ) )",
         "{='f',12='n'}'n','f',true,0"},
        {"local h = hashtable.newInstance ( ) hashtable.add ( h, 'u', userHandle ( ) ) hashtable.add ( h, 'o', objectHandle ( ) ) "
         "trace = show ( h ) .. select ( '#', hashtable.get ( h, 'u' ) )",
         "{o=@,u=nil}1"},
    });
}

// Storing a container copies it, while get and getAt hand back a handle to the stored copy, so
// changes through that handle show in the table.
TEST_F(AIScriptAPI_HashTableTest, ContainersAreCopiedInAndReachedInPlace) {
    // In the first case the copy is taken while t is {1}; the later 2 reaches only t, and the 3
    // goes through get into the copy, giving {1,3}. A table added to itself is copied once its new
    // key exists with nil, so the inner self is nil and the nesting ends there. copy replaces the
    // old entries, and its source must survive that even when it is the destination or lies inside
    // it.
    ExpectCases({
        {"local t = table.newInstance ( ) table.add ( t, 1 ) local h = hashtable.newInstance ( ) hashtable.add ( h, 'k', t ) "
         "table.add ( t, 2 ) table.add ( hashtable.get ( h, 'k' ), 3 ) trace = show ( h )",
         "{k={1,3}}"},
        {"local h = hashtable.newInstance ( ) hashtable.add ( h, 'k', 1 ) hashtable.add ( h, 'self', h ) trace = show ( h )",
         "{k=1,self={k=1,self=nil}}"},
        {"local h = hashtable.newInstance ( ) hashtable.add ( h, 'k', 1 ) hashtable.add ( h, 'n', hashtable.newInstance ( ) ) "
         "hashtable.set ( h, 'n', h ) trace = show ( h )",
         "{k=1,n={k=1,n={}}}"},
        {kEntries + "local d = hashtable.newInstance ( ) hashtable.add ( d, 'old', 0 ) hashtable.copy ( d, h ) "
                    "hashtable.remove ( h, 'a' ) hashtable.copy ( h, h ) trace = show ( d ) .. show ( h )",
         "{a=2,bb=1,ccc=3}{bb=1,ccc=3}"},
        // The destination may hold the source.
        {"local h = hashtable.newInstance ( ) hashtable.add ( h, 'n', hashtable.newInstance ( ) ) "
         "hashtable.add ( hashtable.get ( h, 'n' ), 'x', 1 ) hashtable.copy ( h, hashtable.get ( h, 'n' ) ) trace = show ( h )",
         "{x=1}"},
    });
}

// For a value that is no hashtable, the changing calls do nothing and the reads give the results
// of an empty table.
TEST_F(AIScriptAPI_HashTableTest, BadHandles) {
    for (const char* bad : {"table.newInstance ( )", "objectHandle ( )", "userHandle ( )", "nil", "'h'"}) {
        // The changing calls run before trace is set, so one that raised a Lua error would end the
        // statements before the reads.
        const std::string statements =
            std::string("local b = ") + bad +
            " hashtable.add ( b, 'k', 1 ) hashtable.set ( b, 'k', 2 ) hashtable.remove ( b, 'k' ) hashtable.empty ( b ) "
            "hashtable.copy ( b, hashtable.newInstance ( ) ) "
            "trace = join ( hashtable.isEmpty ( b ), hashtable.getSize ( b ), hashtable.get ( b, 'k' ), "
            "hashtable.getAt ( b, 0 ), hashtable.getIndex ( b, 'k' ), hashtable.getKeyAt ( b, 0 ), "
            "hashtable.contains ( b, 'k' ) )";
        // isEmpty gives true and getSize 0, so a script cannot tell a bad handle from an empty
        // table by these reads.
        EXPECT_EQ(Run(statements), "true,0,nil,nil,-1,'',false") << bad;
    }
    // A bad source leaves the destination as it was, whereas copying from a real empty hashtable
    // empties it.
    EXPECT_EQ(Run(kEntries + "hashtable.copy ( h, table.newInstance ( ) ) trace = show ( h )"), "{a=2,bb=1,ccc=3}");
}

// A handle whose value is gone reads as an empty container of its kind and can still be filled,
// without bringing the old value back or reaching the table it came from.
TEST_F(AIScriptAPI_HashTableTest, HandlesOutliveTheValuesTheyPointInto) {
    // The value goes by remove, by set and by copy in turn. In the first case n held 1, shows {}
    // after the remove, then takes 2 and shows {2}, not {1,2}. In the second, replacing k also
    // ends the table nested in n, so both n and t start again empty, and the 1 added to t appears
    // in neither h nor n.
    ExpectCases({
        {"local h = hashtable.newInstance ( ) hashtable.add ( h, 'k', table.newInstance ( ) ) local n = hashtable.get ( h, 'k' ) "
         "table.add ( n, 1 ) hashtable.remove ( h, 'k' ) trace = show ( n ) table.add ( n, 2 ) trace = trace .. show ( n )",
         "{}{2}"},
        {"local h = hashtable.newInstance ( ) hashtable.add ( h, 'k', hashtable.newInstance ( ) ) local n = hashtable.get ( h, 'k' ) "
         "hashtable.add ( n, 'x', table.newInstance ( ) ) local t = hashtable.get ( n, 'x' ) hashtable.set ( h, 'k', 'text' ) "
         "table.add ( t, 1 ) trace = show ( h ) .. show ( n ) .. show ( t )",
         "{k='text'}{}{1}"},
        {"local h = hashtable.newInstance ( ) hashtable.add ( h, 'k', hashtable.newInstance ( ) ) local n = hashtable.get ( h, 'k' ) "
         "hashtable.copy ( h, hashtable.newInstance ( ) ) hashtable.add ( n, 'y', 1 ) trace = show ( h ) .. show ( n )",
         "{}{y=1}"},
    });
}

}  // namespace
