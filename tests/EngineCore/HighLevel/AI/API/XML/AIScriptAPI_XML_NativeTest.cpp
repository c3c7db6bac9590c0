// The "xml" package's native twins: the package's edge cases through both twins, documents built
// by the natives checked by xmllint, exchanges through a recording host cache, XML values read from
// containers, and a plug-in that builds a document a script reads.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Log/AIScriptAPI_Log.h"
#include "EngineCore/HighLevel/AI/API/XML/AIScriptAPI_XML.h"
#include "tests/EngineCore/HighLevel/AI/API/ContainerTwinHarness.h"
#include "tests/EngineCore/HighLevel/AI/API/XML/XMLFlatText.h"
#include "tests/EngineCore/HighLevel/AI/API/XML/XMLRecordingCache.h"
#include "tests/data/plugins/NativeXMLPlugin.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/LogRecorder.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

// Named, so that its helpers stay apart from the script twin's tests in a unity build.
namespace XMLNativeTest {

// Statements run with X bound to one twin of the package (T and H too, by the container harness).
std::string X(const std::string& statements) { return "local X = twins.xml " + statements; }

// x is a document whose root r holds the elements A, B and C.
const std::string kABC =
    "local x = X.newInstance ( ) local r = X.getRootElement ( x ) X.setElementName ( r, 'r' ) "
    "X.appendElementChild ( r, 'A', '' ) X.appendElementChild ( r, 'B', '' ) X.appendElementChild ( r, 'C', '' ) ";

// Adds the xml package to the container harness. A case reaches it as twins.xml, so the same Lua
// statements run against the script functions or, through native ( ), against the C++ ones, and
// one expected trace has to fit both.
class AIScriptAPI_XML_NativeTest : public ContainerTwinHarness {
protected:
    // The base goes first: the chunk run at the end assigns into scriptTwins and nativeTwins, so
    // both tables must exist by then.
    void SetUp() override {
        ContainerTwinHarness::SetUp();
        // Has to come before the chunk below, which reads the global xml to fill scriptTwins.xml.
        Expose(AIScriptAPI_XML::oInstance);
        SetGlobalFunction("flat", FlatXMLText);
        // nativeTwins.xml stays an empty table: its __index builds a forwarder at each lookup, so
        // X.copy ( y, x ) becomes native ( 'xml.copy', y, x ). A misspelt name therefore still
        // yields a function and shows up only when it is called. names reads twins at the time of
        // its call, so it follows the twin under test; it gives 'A,B,C' for three children and ''
        // for none, as its loop then runs from 0 to -1.
        ASSERT_TRUE(RunCommand(
            "scriptTwins.xml = xml\n"
            "nativeTwins.xml = setmetatable ( { }, { __index = function ( _, name )\n"
            " return function ( ... ) return native ( 'xml.' .. name, ... ) end end } )\n"
            "function names ( e )\n"
            " local s = ''\n"
            " for i = 0, twins.xml.getElementChildCount ( e ) - 1 do\n"
            "  s = s .. ( i > 0 and ',' or '' ) .. twins.xml.getElementName ( twins.xml.getElementChildAt ( e, i ) )\n"
            " end\n"
            " return s\n"
            "end"));
    }
    // Prefixes the statements of a case with the local X and hands the list on to the harness. A
    // case leaves its result in the Lua global trace, which is compared with sTrace as text.
    void ExpectXMLCases(const std::vector<ScriptCase>& cases) {
        std::vector<TwinCase> twinCases;
        for (const ScriptCase& c : cases) twinCases.push_back({X(c.sStatements), c.sTrace, ""});
        ExpectTwinCases(twinCases);
    }
};

// In the expected traces join puts strings in quotes and leaves numbers, booleans and nil bare,
// while a trace set straight from names ( r ) or by concatenation has no quotes. A case builds its
// own document, so the order of the cases does not matter.
TEST_F(AIScriptAPI_XML_NativeTest, EdgeCasesThroughBothTwins) {
    // The insertion cases fix how an index is read: 0 puts the new element before A, 1 puts it
    // after B (the child at index 1) and 5, past the end, appends it. Removal is strict instead:
    // index 3 of three children, or a child named under a parent that is not its own, changes
    // nothing. Comments count as children, which is why p with one element and one comment reports
    // 2. Copying an emptied document onto itself leaves the bare root.
    ExpectXMLCases({
        // A new document holds the root "xml", whose parent is the document, not an element.
        {"local x = X.newInstance ( ) local r = X.getRootElement ( x ) trace = join ( flat ( X.toString ( r ) ), "
         "X.getElementName ( r ), X.getElementParent ( r ), handleKind ( x ), handleKind ( r ), "
         "X.getElementChildCount ( x ) )",
         "'<xml/>','xml',nil,12,13,1"},
        // An element with a value takes no child, by name or by copy.
        {kABC + "local b = X.getElementChildAt ( r, 1 ) X.setElementValue ( b, 'text' ) "
                "trace = join ( X.appendElementChild ( b, 'n', '' ), X.insertElementChildAt ( b, 0, 'n', '' ), "
                "X.appendElementChildElement ( b, r ), X.getElementChildCount ( b ), flat ( X.toString ( r ) ) )",
         "nil,nil,nil,0,'<r><A/><B>text</B><C/></r>'"},
        {kABC + "X.insertElementChildAt ( r, 0, 'N', '' ) trace = names ( r )", "N,A,B,C"},
        {kABC + "X.insertElementChildAt ( r, 1, 'N', '' ) trace = names ( r )", "A,B,N,C"},
        {kABC + "X.insertElementChildAt ( r, 5, 'N', '' ) trace = names ( r )", "A,B,C,N"},
        {kABC + "X.insertElementChildElementAt ( r, 0, X.getElementChildAt ( r, 2 ) ) trace = names ( r )", "C,A,B,C"},
        {kABC + "X.insertElementChildElementAt ( r, 1, X.getElementChildAt ( r, 2 ) ) trace = names ( r )", "A,B,C,C"},
        // A copied child of another document is its own: editing it leaves the source as it was.
        {kABC + "local y = X.newInstance ( ) local s = X.appendElementChild ( X.getRootElement ( y ), 's', '' ) "
                "X.appendElementAttribute ( s, 'q', '1' ) local c = X.appendElementChildElement ( r, s ) "
                "X.setElementName ( c, 'S' ) X.setAttributeValue ( X.getElementAttributeAt ( c, 0 ), '2' ) "
                "trace = join ( flat ( X.toString ( r ) ), flat ( X.toString ( y ) ) )",
         "'<r><A/><B/><C/><S q=\"2\" /></r>','<xml><s q=\"1\" /></xml>'"},
        // An empty text keeps the document; a malformed one leaves the root "xml".
        {kABC + "trace = join ( X.createFromString ( x, '' ), X.createFromString ( x ), names ( r ), "
                "X.createFromString ( x, '<a><b></a>' ), flat ( X.toString ( x ) ), "
                "X.getElementName ( X.getRootElement ( x ) ) )",
         "false,false,'A,B,C',false,'<xml/>','xml'"},
        {kABC + "trace = join ( X.createFromString ( x, '<p k=\"v\"><q>1</q><!-- c --></p>' ), "
                "X.getElementChildCount ( X.getRootElement ( x ) ), X.getElementValue ( X.getElementFirstChild ( "
                "X.getRootElement ( x ) ) ), X.getAttributeValue ( X.getElementAttributeWithName ( "
                "X.getRootElement ( x ), 'k' ) ) )",
         "true,2,'1','v'"},
        // Navigation: a name not given finds any child, an empty one none; siblings after a node.
        {kABC + "local a = X.getElementFirstChild ( r ) trace = join ( "
                "X.getElementName ( X.getElementFirstChildWithName ( r ) ), X.getElementFirstChildWithName ( r, '' ), "
                "X.getElementName ( X.getElementFirstChildWithName ( r, 'C' ) ), "
                "X.getElementName ( X.getElementNextSibling ( a ) ), "
                "X.getElementName ( X.getElementNextSiblingWithName ( a, 'C' ) ), "
                "X.getElementName ( X.getElementNextSiblingWithName ( a ) ), "
                "X.getElementNextSibling ( X.getElementChildAt ( r, 2 ) ), X.getElementChildAt ( r, 3 ), "
                "X.getElementAttributeWithName ( r, 'k' ), X.getElementAttributeAt ( r, 0 ) )",
         "'A',nil,'C','B','C','B',nil,nil,nil,nil"},
        // Attributes: appended even under a name already there; removed by index or handle.
        {"local x = X.newInstance ( ) local r = X.getRootElement ( x ) local a = X.appendElementAttribute ( r, 'k', "
         "'1' ) "
         "X.appendElementAttribute ( r, 'k', '2' ) X.setAttributeName ( a, 'j' ) X.removeElementAttributeAt ( r, 9 ) "
         "trace = flat ( X.toString ( r ) ) X.removeElementAttribute ( r, a ) "
         "trace = trace .. '|' .. flat ( X.toString ( r ) ) .. X.getElementAttributeCount ( r )",
         "<xml j=\"1\" k=\"2\" />|<xml k=\"2\" />1"},
        {kABC + "X.removeElementChildAt ( r, 3 ) X.removeElementChildAt ( r, 1 ) "
                "X.removeElementChild ( X.getRootElement ( X.newInstance ( ) ), X.getElementChildAt ( r, 0 ) ) "
                "trace = names ( r )",
         "A,C"},
        {kABC + "local y = X.newInstance ( ) X.copy ( y, x ) X.empty ( x ) X.copy ( x, x ) "
                "trace = join ( flat ( X.toString ( y ) ), flat ( X.toString ( x ) ) )",
         "'<r><A/><B/><C/></r>','<xml/>'"},
    });
}

// Run under AddressSanitizer: handles of removed or replaced nodes stay readable, detached.
TEST_F(AIScriptAPI_XML_NativeTest, HandlesOfRemovedNodesStaySafeInBothTwins) {
    // Removing b cuts only its link to r: its parent and next sibling become nil, but i inside it
    // still answers b as parent, under the new name 'b2'. The attribute a, taken off b, still
    // accepts and returns 'w'. In the last case x is emptied and parsed again, yet the old tree
    // holds together: a finds its parent r, and r, once the root, has none.
    ExpectXMLCases({
        {kABC + "local b = X.getElementChildAt ( r, 1 ) local i = X.appendElementChild ( b, 'in', '' ) "
                "local a = X.appendElementAttribute ( b, 'k', 'v' ) X.removeElementChild ( r, b ) "
                "X.setElementName ( b, 'b2' ) X.removeElementAttribute ( b, a ) X.setAttributeValue ( a, 'w' ) "
                "trace = join ( X.getElementName ( b ), X.getElementParent ( b ), X.getElementNextSibling ( b ), "
                "X.getElementName ( X.getElementParent ( i ) ), X.getAttributeValue ( a ), flat ( X.toString ( b ) ), "
                "names ( r ) )",
         "'b2',nil,nil,'b2','w','<b2><in/></b2>','A,C'"},
        {kABC + "local c = X.getElementChildAt ( r, 2 ) X.removeElementChildAt ( r, 2 ) X.appendElementChild ( c, 'n', "
                "'' ) "
                "X.removeElementChildAt ( c, 0 ) trace = join ( flat ( X.toString ( c ) ), names ( r ) )",
         "'<C/>','A,B'"},
        {kABC + "local a = X.getElementChildAt ( r, 0 ) X.empty ( x ) X.createFromString ( x, '<n/>' ) "
                "trace = join ( X.getElementName ( a ), X.getElementName ( X.getElementParent ( a ) ), "
                "X.getElementParent ( r ), flat ( X.toString ( x ) ) )",
         "'A','r',nil,'<n/>'"},
    });
}

// Handles of the wrong kind, a stale one, nil and a plain string are passed where another kind is
// expected. Getters must fall back to '', nil, 0, -1 or false according to their result type.
TEST_F(AIScriptAPI_XML_NativeTest, WrongHandleKindsGiveTheDefaultsInBothTwins) {
    // The edits before the trace must have no effect either: the final text still shows the
    // attribute k with 'v', no child added through the attribute handle, and a root that X.empty
    // did not clear, since r is an element and not a document.
    ExpectXMLCases({
        {"local x = X.newInstance ( ) local r = X.getRootElement ( x ) local a = X.appendElementAttribute ( r, 'k', "
         "'v' ) "
         "X.setElementName ( a, 'n' ) X.setAttributeValue ( r, 'w' ) X.empty ( r ) X.appendElementChild ( a, 'c', '' ) "
         "trace = join ( X.getElementName ( a ), X.getAttributeName ( r ), X.getRootElement ( r ), "
         "X.getElementChildCount ( T.newInstance ( ) ), X.getSendStatus ( staleHandle ( ) ), "
         "X.getReceiveStatus ( r ), X.createFromString ( 'a', '<a/>' ), X.toString ( objectHandle ( ) ), "
         "X.send ( nil, 'u' ), flat ( X.toString ( x ) ) )",
         "'','',nil,0,-1,-1,false,'',false,'<xml k=\"v\" />'"},
    });
}

// XML values stored in containers come back as document handles (kind 12) the natives read.
TEST_F(AIScriptAPI_XML_NativeTest, XMLValuesOfContainersReadAsDocuments) {
    // T.add stores a copy, so emptying x afterwards leaves A, B and C in the table. T.getAt gives
    // access to the stored value itself: D, appended through y, is seen again by a second T.getAt.
    // The second case reads a document back by key, through H.
    ExpectXMLCases({
        {kABC + "local t = T.newInstance ( ) T.add ( t, x ) X.empty ( x ) local y = T.getAt ( t, 0 ) "
                "X.appendElementChild ( X.getRootElement ( y ), 'D', '' ) "
                "trace = join ( handleKind ( y ), names ( X.getRootElement ( T.getAt ( t, 0 ) ) ), flat ( X.toString ( "
                "x ) ) )",
         "12,'A,B,C,D','<xml/>'"},
        {kABC + "local h = H.newInstance ( ) H.add ( h, 'doc', x ) "
                "trace = join ( handleKind ( H.get ( h, 'doc' ) ), flat ( X.toString ( H.get ( h, 'doc' ) ) ) )",
         "12,'<r><A/><B/><C/></r>'"},
    });
}

// Runs the native twin alone, with an outside parser as the judge. The indices follow from the
// order of the edits: after 'first' goes in at 0 and the copy of n is appended, the children are
// first, nested, nested, so index 2 is the copy to rename, and 'gone' then lands at index 3, where
// it is removed.
TEST_F(AIScriptAPI_XML_NativeTest, DocumentsBuiltByTheNativesParseWithXmllint) {
    // Element and attribute texts that need escaping, nesting, a copy, an insertion and a removal.
    const std::string text = RunThrough(
        "nativeTwins",
        X("local x = X.newInstance ( ) local r = X.getRootElement ( x ) X.setElementName ( r, 'doc' ) "
          "X.appendElementAttribute ( r, 'q', 'a \"quoted\" <&> value' ) "
          "local n = X.appendElementChild ( r, 'nested', '' ) X.appendElementChild ( n, 'leaf', \"it's < 2 & > 1\" ) "
          "X.appendElementAttribute ( X.insertElementChildAt ( r, 0, 'first', '' ), 'id', '0' ) "
          "X.appendElementChildElement ( r, n ) X.setElementName ( X.getElementChildAt ( r, 2 ), 'copy' ) "
          "X.appendElementChild ( r, 'gone', '' ) X.removeElementChildAt ( r, 3 ) trace = X.toString ( x )"));
    // rfind with position 0 can match only at the very start, so this also demands that nothing,
    // such as an XML declaration, stands before the root.
    ASSERT_EQ(text.rfind("<doc", 0), 0u) << text;
    std::vector<unsigned char> output;
    // The document goes in on standard input. With 2>&1 the tool's messages join its output, so
    // even a warning that leaves the exit status alone breaks the comparison below.
    ASSERT_TRUE(
        RunTool("xmllint --noblanks --c14n - 2>&1", std::vector<unsigned char>(text.begin(), text.end()), output))
        << text;
    // The canonical form makes the text independent of the writer's layout: --noblanks drops the
    // indentation and empty elements are written as a start and end pair. It also escapes > in
    // element text but not in attribute values, hence the two spellings here.
    EXPECT_EQ(std::string(output.begin(), output.end()),
              "<doc q=\"a &quot;quoted&quot; &lt;&amp;> value\"><first id=\"0\"></first>"
              "<nested><leaf>it's &lt; 2 &amp; &gt; 1</leaf></nested><copy><leaf>it's &lt; 2 &amp; &gt; 1</leaf></copy>"
              "</doc>")
        << text;
}

// Adds a recording host cache to the fixture, so that send and receive run without a network and
// the test decides when a download completes and with which bytes.
class AIScriptAPI_XML_NativeCacheTest : public AIScriptAPI_XML_NativeTest {
protected:
    void SetUp() override {
        AIScriptAPI_XML_NativeTest::SetUp();
        // Must precede any use of deliver or cacheStatus, which go through the static pointer that
        // Install sets without checking it. The folder comes from the base fixture, so the base
        // SetUp has to have run.
        oCache.Install(oFolder.GetPath());
        SetGlobalFunction("deliver", XMLRecordingCache::ScriptDeliver);
        SetGlobalFunction("cacheStatus", XMLRecordingCache::ScriptStatus);
    }
    void TearDown() override {
        // The callbacks are set on the shared kernel and file layer and would outlast this
        // fixture, so they are cleared before the base is torn down and before oCache is
        // destroyed.
        oCache.Uninstall();
        AIScriptAPI_XML_NativeTest::TearDown();
    }

    XMLRecordingCache oCache;
};

// Follows one document through two downloads, one that parses and one that does not, and checks
// the status the script sees as well as the host calls behind it.
TEST_F(AIScriptAPI_XML_NativeCacheTest, ReceiveStatusSequenceAndHeadersInBothTwins) {
    // Both twins share one cache object, so its state is reset for each pass. A leftover file
    // would make Deliver refuse, as it wants exactly one file held, and the previous pass ends
    // with fStatus at 1.
    for (const char* twins : {"scriptTwins", "nativeTwins"}) {
        SCOPED_TRACE(twins);
        oCache.aCalls.clear();
        oCache.aFiles.clear();
        oCache.fStatus = 0.25f;
        // Made anew in each pass, so the count of one message below holds for each twin
        // separately.
        LogRecorder log;
        const std::string trace = RunThrough(
            twins,
            X("local x = X.newInstance ( ) trace = join ( X.getReceiveStatus ( x ), "
              "X.receive ( x, 'http://127.0.0.1/a' ), X.receive ( x, 'http://127.0.0.1/b', 'Bad: 1\\r\\nX: 2' ), "
              "X.receive ( x, 'http://127.0.0.1/c', 'Accept: text/xml' ), X.getReceiveStatus ( x ) ) "
              "cacheStatus ( 0.5 ) trace = trace .. '|' .. X.getReceiveStatus ( x ) "
              "deliver ( '<got><a/></got>' ) trace = trace .. '|' .. join ( X.getReceiveStatus ( x ), "
              "X.getReceiveStatus ( x ), flat ( X.toString ( x ) ) ) "
              "X.receive ( x, 'http://127.0.0.1/d' ) cacheStatus ( 0.75 ) "
              "trace = trace .. '|' .. X.getReceiveStatus ( x ) deliver ( '<a><b></a>' ) "
              "trace = trace .. '|' .. join ( X.getReceiveStatus ( x ), X.getReceiveStatus ( x ), "
              "X.getElementChildCount ( x ) )"));
        // While a download is pending the host's figure is passed through: 0.25, 0.5, 0.75. Once
        // the bytes are there, the next status call parses them and gives 1, or -3 for malformed
        // text. The second call repeats -3 although the host still answers 1, so the failure is
        // remembered, and the document is left with no children.
        EXPECT_EQ(trace, "0.25,true,false,true,0.25|0.5|1,1,'<got><a/></got>'|0.75|-3,-3,0");
        // Two arguments send an empty header; the header with a line break never reaches the host.
        EXPECT_EQ(oCache.aCalls,
                  (std::vector<std::string>{"delete", "create 0", "add http://127.0.0.1/a|", "delete", "create 0",
                                            "add http://127.0.0.1/c|Accept: text/xml", "create 15", "delivered",
                                            "delete", "delete", "create 0", "add http://127.0.0.1/d|", "create 10",
                                            "delivered", "delete"}));
        // The file is dropped after the failed parse too, not just after the good one.
        EXPECT_TRUE(oCache.aFiles.empty());
        // One message although the status was read twice: the bad text is parsed once. Being an
        // ASSERT, it also guards the index on the next line.
        ASSERT_EQ(log.Get().size(), 1u);
        EXPECT_EQ(log.Get()[0].rfind("102:Parse XML failed : ", 0), 0u) << log.Get()[0];
    }
}

// Checks that a cache name belongs to one document: stable over its calls, different for the next
// document, and made of a fixed prefix, digits and a suffix.
TEST_F(AIScriptAPI_XML_NativeCacheTest, CacheNamesAreTheDocumentsOwnInBothTwins) {
    for (const char* twins : {"scriptTwins", "nativeTwins"}) {
        SCOPED_TRACE(twins);
        oCache.aNames.clear();
        oCache.aFiles.clear();
        // Two documents made one after the other, the first freed at the end of its call, so the
        // second may take its address.
        const std::string send =
            X("local x = X.newInstance ( ) X.appendElementChild ( X.getRootElement ( x ), 'a', '1' ) "
              "trace = join ( X.send ( x, 'http://127.0.0.1/post' ), X.getSendStatus ( x ) )");
        // The 0.5 is the fixed answer of the recording cache for the send status, so it shows that
        // the host was asked.
        EXPECT_EQ(RunThrough(twins, send), "true,0.5");
        EXPECT_EQ(RunThrough(twins, send), "true,0.5");
        // Two names per run, one from creating the file and one from sending it; the send status
        // callback records none.
        ASSERT_EQ(oCache.aNames.size(), 4u);
        EXPECT_EQ(oCache.aNames[0], oCache.aNames[1]);
        EXPECT_EQ(oCache.aNames[2], oCache.aNames[3]);
        // A name derived from the document's address could repeat here and let one document
        // overwrite the file of another.
        EXPECT_NE(oCache.aNames[0], oCache.aNames[2]);
        for (const std::string& name : oCache.aNames) {
            const std::string prefix = "Velmora@@Cache@@Temp/", suffix = ".xml";
            // Strictly greater, so at least one character is left for the token, and the size_t
            // subtractions below cannot wrap. With Velmora@@Cache@@Temp/42.xml the token would be
            // 42.
            ASSERT_GT(name.size(), prefix.size() + suffix.size()) << name;
            EXPECT_EQ(name.compare(0, prefix.size(), prefix), 0) << name;
            EXPECT_EQ(name.compare(name.size() - suffix.size(), suffix.size(), suffix), 0) << name;
            const std::string token = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
            EXPECT_EQ(token.find_first_not_of("0123456789"), std::string::npos) << name;
        }
        // Compared without flat, as these are the bytes sent to the host: CR LF line ends, a tab
        // per level, nothing after the root. Both runs write the same content, so it does not
        // matter which file the map puts first.
        EXPECT_EQ(oCache.aFiles.begin()->second, "<xml>\r\n\t<a>1</a>\r\n</xml>");
    }
}

TEST_F(AIScriptAPI_XML_NativeTest, APluginBuildsADocumentAScriptReads) {
    Expose(AIScriptAPI_Log::oInstance);
    void* library = AddTestPlugin<NativeXMLPlugin>(VELMORA_NATIVE_XML_TEST_PLUGIN_LIBRARY);
    ASSERT_NE(library, nullptr);
    // The statements in the last argument run first and the log.message call with the first list
    // follows, which is why 'items 3' is the last line expected. r is left global so that this
    // call can read it.
    const TwinOutcome outcome = RunScript(
        "log.message", "'items ', xml.getElementChildCount ( r )",
        "local x = ai.callNativePluginFunction ( 0, 'crates', 3 ) r = xml.getRootElement ( x ) "
        "log.message ( xml.getElementName ( r ), ' of ', xml.getAttributeValue ( xml.getElementAttributeWithName ( r, "
        "'owner' ) ) ) local e = xml.getElementFirstChild ( r ) while e do log.message ( xml.getElementName ( e ), ' "
        "', "
        "xml.getElementValue ( e ), ' ', xml.getAttributeValue ( xml.getElementAttributeAt ( e, 0 ) ) ) "
        "e = xml.getElementNextSibling ( e ) end");
    std::vector<std::string> scripting;
    // Keeps only the messages under this four-character prefix and strips it; other recorded lines
    // do not count. A line shorter than the prefix simply compares unequal.
    for (const std::string& line : outcome.aLines)
        if (line.compare(0, 4, "M:5:") == 0) scripting.push_back(line.substr(4));
    const std::vector<std::string> expected = {"inventory of crates", "item 1 0", "item 2 1", "item 3 2", "items 3"};
    EXPECT_EQ(scripting, expected);
    // Reached even when the comparison fails, as that is an EXPECT; the one early return is for a
    // null library, which leaves nothing to close.
    dlclose(library);
}

}  // namespace XMLNativeTest
