// The "hashtable" package's native twins: the package's edge cases through both twins.
#include <gtest/gtest.h>

#include <string>

#include "tests/EngineCore/HighLevel/AI/API/ContainerTwinHarness.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

// Named, so that its helpers stay apart from the script twin's tests in a unity build.
namespace HashTableNativeTest {

class AIScriptAPI_HashTable_NativeTest : public ContainerTwinHarness {};

// h holds b = 1, aa = 2, a = 3, added in that order.
const std::string kKeys = "local h = H.newInstance ( ) H.add ( h, 'b', 1 ) H.add ( h, 'aa', 2 ) H.add ( h, 'a', 3 ) ";

TEST_F(AIScriptAPI_HashTable_NativeTest, EdgeCasesThroughBothTwins) {
    ExpectTwinCases({
        // Shorter keys first, then bytes.
        {kKeys + "trace = join ( H.getKeyAt ( h, 0 ), H.getKeyAt ( h, 1 ), H.getKeyAt ( h, 2 ), H.getKeyAt ( h, 3 ), "
                 "H.getKeyAt ( h, -1 ), H.getAt ( h, 2 ), H.getAt ( h, 3 ), H.getIndex ( h, 'aa' ), H.getSize ( h ) )",
         "'a','b','aa','','',2,nil,2,3"},
        // set of an absent key adds nothing; add of a present key keeps its value.
        {kKeys + "H.set ( h, 'c', 4 ) H.add ( h, 'b', 5 ) H.set ( h, 'a', 'x' ) trace = join ( H.getSize ( h ), "
                 "H.contains ( h, 'c' ), H.get ( h, 'c' ), H.get ( h, 'b' ), H.get ( h, 'a' ) )",
         "3,false,nil,1,'x'"},
        // Case matters; the empty text is a key like any other.
        {"local h = H.newInstance ( ) H.add ( h, 'Key', 1 ) H.add ( h, '', 2 ) trace = join ( H.contains ( h, 'key' ), "
         "H.get ( h, 'key' ), H.get ( h, 'Key' ), H.get ( h, '' ), H.getIndex ( h, 'KEY' ), H.getKeyAt ( h, 0 ) )",
         "false,nil,1,2,-1,''"},
        {"local h = H.newInstance ( ) H.add ( h, 'n', nil ) trace = join ( H.get ( h, 'n' ), H.contains ( h, 'n' ), "
         "H.isEmpty ( h ) )",
         "nil,true,false"},
        // A number key is its "%g" text.
        {"local h = H.newInstance ( ) H.add ( h, 12, 'twelve' ) H.add ( h, 0.5, 'half' ) trace = join ( "
         "H.get ( h, '12' ), H.getKeyAt ( h, 0 ), H.contains ( h, '0.5' ), H.get ( h, 12 ) )",
         "'twelve','12',true,'twelve'"},
        {kKeys + "local before = H.getIndex ( h, 'aa' ) H.remove ( h, 'b' ) H.remove ( h, 'zz' ) "
                 "trace = join ( before, H.getIndex ( h, 'aa' ), H.getSize ( h ) )",
         "2,1,2"},
        // Stored tables are copies; the value read back is the copy itself.
        {"local t = table.newInstance ( ) table.add ( t, 1 ) local h = H.newInstance ( ) H.add ( h, 't', t ) "
         "table.add ( t, 2 ) table.add ( H.get ( h, 't' ), 'x' ) trace = show ( h ) .. show ( t ) .. "
         "handleKind ( H.get ( h, 't' ) )",
         "{t={1,'x'}}{1,2}8"},
        // A handle that names no entry leaves the added key's value nil, and set keeps the value.
        {kKeys + "H.add ( h, 'z', staleHandle ( ) ) H.set ( h, 'a', staleHandle ( ) ) H.set ( h, 'b', userHandle ( ) ) "
                 "trace = join ( H.contains ( h, 'z' ), H.get ( h, 'z' ), H.get ( h, 'a' ), H.get ( h, 'b' ) )",
         "true,nil,3,1"},
        // copy: in order, onto itself nothing; empty.
        {kKeys + "local d = H.newInstance ( ) H.add ( d, 'q', 0 ) H.copy ( d, h ) H.copy ( h, h ) H.copy ( h, nil ) "
                 "H.set ( h, 'a', 9 ) trace = show ( d ) .. show ( h ) H.empty ( h ) trace = trace .. show ( h ) .. "
                 "tostring ( H.isEmpty ( h ) )",
         "{a=3,b=1,aa=2}{a=9,b=1,aa=2}{}true"},
        {"local b = staleHandle ( ) H.add ( b, 'k', 1 ) trace = join ( H.isEmpty ( b ), H.getSize ( b ), H.get ( b, "
         "'k' ), "
         "H.getAt ( b, 0 ), H.getKeyAt ( b, 0 ), H.getIndex ( b, 'k' ), H.contains ( b, 'k' ), "
         "H.isEmpty ( table.newInstance ( ) ) )",
         "true,0,nil,nil,'',-1,false,true"},
    });
}

}  // namespace HashTableNativeTest
