// The "xml" package: its rows; building, reading, editing and printing documents; the insertion
// places; parse failures; handle kinds; handles that outlive the nodes they point at; exchanges
// through a recording download cache.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/XML/AIScriptAPI_XML.h"
#include "tests/EngineCore/HighLevel/AI/API/ContainerHarness.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageShape.h"
#include "tests/EngineCore/HighLevel/AI/API/XML/XMLFlatText.h"
#include "tests/EngineCore/HighLevel/AI/API/XML/XMLRecordingCache.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/LogRecorder.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// x is a document whose root r holds the elements A, B and C.
const std::string kABC =
    "local x = xml.newInstance ( ) local r = xml.getRootElement ( x ) xml.setElementName ( r, 'r' ) "
    "xml.appendElementChild ( r, 'A', '' ) xml.appendElementChild ( r, 'B', '' ) xml.appendElementChild ( r, 'C', '' ) ";

// Each case is a script that leaves its answer in the global trace, which is compared with an
// expected text. Besides the exposed package, scripts get two helpers: flat, which takes the
// layout out of printed XML so that it fits on one line, and names, which lists an element's
// children. The cache tests further down derive from this fixture and add a recording download
// cache.
class AIScriptAPI_XMLTest : public ContainerHarness {
protected:
    void SetUp() override {
        ContainerHarness::SetUp();
        Expose(AIScriptAPI_XML::oInstance);
        SetGlobalFunction("flat", FlatXMLText);
        // Gives the child names joined by commas, such as "A,B,C", so a case can check order and
        // count in one text. The loop runs to count - 1, so an element without children gives the
        // empty text.
        ASSERT_TRUE(RunCommand(
            "function names ( e )\n"
            " local s = ''\n"
            " for i = 0, xml.getElementChildCount ( e ) - 1 do\n"
            "  s = s .. ( i > 0 and ',' or '' ) .. xml.getElementName ( xml.getElementChildAt ( e, i ) )\n"
            " end\n"
            " return s\n"
            "end"));
    }
};

// Needs no fixture, since only the package's table is examined and no script runs.
TEST(AIScriptAPI_XMLRowsTest, ThirtyEightFunctions) {
    // A row holds the function's name, its results and its arguments, with several arguments in
    // one comma-separated text. The names don't tell what may be left out: cases below call
    // createFromString without a text and getElementFirstChildWithName without a name.
    ExpectPackageShape(AIScriptAPI_XML::oInstance, "xml",
                       {
                        {"getRootElement", "hXMLElement", "hXML", 0},
                        {"empty", "", "hXML", 0},
                        {"toString", "sValue", "hXMLElement", 0},
                        {"createFromString", "bOK", "hXML, sValue", 0},
                        {"send", "bOK", "hXML, sURI", 0},
                        {"receive", "bOK", "hXML, sURI, sOptionalHeader", 0},
                        {"getSendStatus", "nStatus", "hXML", 0},
                        {"getReceiveStatus", "nStatus", "hXML", 0},
                        {"newInstance", "hXML", "", 0},
                        {"copy", "", "hXML, hXMLToCopy", 0},
                        {"getElementName", "sName", "hXMLElement", 0},
                        {"setElementName", "", "hXMLElement, sName", 0},
                        {"getElementValue", "sValue", "hXMLElement", 0},
                        {"setElementValue", "", "hXMLElement, sValue", 0},
                        {"getElementChildCount", "nCount", "hXMLElement", 0},
                        {"getElementChildAt", "hXMLElement", "hXMLElement, nChild", 0},
                        {"getElementAttributeCount", "nCount", "hXMLElement", 0},
                        {"getElementAttributeAt", "hXMLAttribute", "hXMLElement, nAttribute", 0},
                        {"getElementAttributeWithName", "hXMLAttribute", "hXMLElement, sName", 0},
                        {"getElementParent", "hXMLElement", "hXMLElement", 0},
                        {"getElementFirstChild", "hXMLElement", "hXMLElement", 0},
                        {"getElementNextSibling", "hXMLElement", "hXMLElement", 0},
                        {"getElementFirstChildWithName", "hXMLElement", "hXMLElement, sName", 0},
                        {"getElementNextSiblingWithName", "hXMLElement", "hXMLElement, sName", 0},
                        {"appendElementChild", "hXMLElement", "hXMLElement, sName, sValue", 0},
                        {"insertElementChildAt", "hXMLElement", "hXMLElement, nIndex, sName, sValue", 0},
                        {"appendElementChildElement", "hXMLElement", "hXMLElement, hChild", 0},
                        {"insertElementChildElementAt", "hXMLElement", "hXMLElement, nIndex, hChild", 0},
                        {"removeElementChildAt", "", "hXMLElement, nIndex", 0},
                        {"removeElementChild", "", "hXMLElement, hChild", 0},
                        {"appendElementAttribute", "hXMLAttribute", "hXMLElement, sName, sValue", 0},
                        {"removeElementAttributeAt", "", "hXMLElement, nIndex", 0},
                        {"removeElementAttribute", "", "hXMLElement, hAttribute", 0},
                        {"getAttributeName", "sName", "hXMLAttribute", 0},
                        {"setAttributeName", "", "hXMLAttribute, sName", 0},
                        {"getAttributeValue", "sValue", "hXMLAttribute", 0},
                        {"setAttributeValue", "", "hXMLAttribute, sValue", 0},
                        {"createFromResource", "bOK", "hXML, sName", 0}},
                       {});
}

// A new document already has a root element named xml, and the document handle itself counts that
// root as its one child. The root's parent is nil, not the document. Handle kind 13 is an element
// here; a document shows as 12 in ParsingAndCopies.
TEST_F(AIScriptAPI_XMLTest, DocumentsAndElements) {
    // Attribute names may repeat: after k is added twice the count is 2, and the lookup by name
    // finds the first, 'v'. Two handles to the same node need not compare equal: the search for
    // the next A gives false against child 3, yet the case after it prints that node as <A/> among
    // 4 children. An empty name matches nothing, whereas an omitted one matches the first
    // candidate. Removing attribute 5 of 2 changes nothing.
    ExpectCases({
        {"local x = xml.newInstance ( ) local r = xml.getRootElement ( x ) "
         "trace = join ( flat ( xml.toString ( x ) ), xml.getElementName ( r ), xml.getElementParent ( r ), "
         "xml.getElementChildCount ( x ), handleKind ( r ) )",
         "'<xml/>','xml',nil,1,13"},
        {kABC + "local a = xml.appendElementAttribute ( r, 'k', 'v' ) xml.appendElementAttribute ( r, 'k', 'w' ) "
                "xml.setElementValue ( xml.getElementChildAt ( r, 1 ), 'b' ) trace = flat ( xml.toString ( r ) ) .. '|' .. "
                "flat ( xml.toString ( xml.getElementChildAt ( r, 1 ) ) ) .. '|' .. xml.getElementAttributeCount ( r ) .. "
                "xml.getAttributeValue ( xml.getElementAttributeWithName ( r, 'k' ) ) .. xml.getAttributeName ( a )",
         "<r k=\"v\" k=\"w\" ><A/><B>b</B><C/></r>|<B>b</B>|2vk"},
        // An element with a value takes no child.
        {kABC + "local b = xml.getElementChildAt ( r, 1 ) xml.setElementValue ( b, 'text' ) "
                "trace = join ( xml.appendElementChild ( b, 'n', '' ), xml.insertElementChildAt ( b, 0, 'n', '' ), "
                "xml.getElementChildCount ( b ) )",
         "nil,nil,0"},
        // Navigation: siblings of any type, names matched exactly, a missing name giving the first.
        {kABC + "local a = xml.getElementFirstChild ( r ) xml.appendElementChild ( r, 'A', '' ) "
                "trace = join ( xml.getElementName ( xml.getElementNextSibling ( a ) ), "
                "xml.getElementNextSibling ( xml.getElementChildAt ( r, 3 ) ), "
                "xml.getElementName ( xml.getElementFirstChildWithName ( r, 'C' ) ), "
                "xml.getElementName ( xml.getElementFirstChildWithName ( r ) ), "
                "xml.getElementFirstChildWithName ( r, 'a' ), xml.getElementFirstChildWithName ( r, '' ), "
                "xml.getElementNextSiblingWithName ( a, 'A' ) == xml.getElementChildAt ( r, 3 ), "
                "xml.getElementName ( xml.getElementNextSiblingWithName ( a ) ), "
                "xml.getElementName ( xml.getElementParent ( a ) ) )",
         "'B',nil,'C','A',nil,nil,false,'B','r'"},
        {kABC + "local a = xml.getElementFirstChild ( r ) xml.appendElementChild ( r, 'A', '' ) "
                "trace = flat ( xml.toString ( xml.getElementNextSiblingWithName ( a, 'A' ) ) ) .. "
                "xml.getElementChildCount ( r )",
         "<A/>4"},
        // Comments count as children and carry their name.
        {"local x = xml.newInstance ( ) trace = join ( xml.createFromString ( x, '<r><!-- c --><e/></r>' ), "
         "xml.getElementChildCount ( xml.getRootElement ( x ) ), "
         "xml.getElementName ( xml.getElementFirstChild ( xml.getRootElement ( x ) ) ) )",
         "true,2,'#COMMENT'"},
        {"local x = xml.newInstance ( ) local r = xml.getRootElement ( x ) local a = xml.appendElementAttribute ( r, 'a', '1' ) "
         "xml.setAttributeName ( a, 'b' ) xml.setAttributeValue ( a, '2' ) xml.setElementName ( r, 'top' ) "
         "xml.appendElementAttribute ( r, 'c', '3' ) xml.removeElementAttributeAt ( r, 5 ) "
         "trace = flat ( xml.toString ( x ) ) xml.removeElementAttributeAt ( r, 0 ) trace = trace .. flat ( xml.toString ( x ) )",
         "<top b=\"2\" c=\"3\" /><top c=\"3\" />"},
    });
}

// The index names the child to insert after, except that 0 puts the new one in front. With A, B,
// C, index 1 gives A,B,n,C, so no index puts a node directly between A and B. An index past the
// end or below zero appends.
TEST_F(AIScriptAPI_XMLTest, InsertionPlaces) {
    // Inserting an existing element adds a copy and returns the copy's handle: renaming c to S
    // leaves the source s alone, and s can be appended again. The copy of r into itself holds just
    // A, B and C, so it is taken before the new child is attached. Removal ignores index 3 of
    // three children, and also a child whose parent is not the element given, so A survives the
    // call made on y's root.
    ExpectCases({
        {kABC + "xml.insertElementChildAt ( r, 1, 'n', '' ) trace = names ( r )", "A,B,n,C"},
        {kABC + "xml.insertElementChildAt ( r, 0, 'n', '' ) trace = names ( r )", "n,A,B,C"},
        {kABC + "xml.insertElementChildAt ( r, 7, 'n', '' ) trace = names ( r )", "A,B,C,n"},
        {kABC + "xml.insertElementChildAt ( r, -1, 'n', '' ) trace = names ( r )", "A,B,C,n"},
        {"local x = xml.newInstance ( ) local r = xml.getRootElement ( x ) xml.insertElementChildAt ( r, 0, 'n', 'v' ) "
         "trace = flat ( xml.toString ( r ) )",
         "<xml><n>v</n></xml>"},
        // Copies of elements, possibly of another document, which stays as it was.
        {kABC + "local y = xml.newInstance ( ) local s = xml.appendElementChild ( xml.getRootElement ( y ), 's', '' ) "
                "xml.appendElementAttribute ( s, 'q', '1' ) xml.appendElementChild ( s, 'in', 'v' ) "
                "local c = xml.insertElementChildElementAt ( r, 1, s ) xml.setElementName ( c, 'S' ) "
                "xml.appendElementChildElement ( r, s ) trace = flat ( xml.toString ( r ) ) .. '|' .. flat ( xml.toString ( y ) )",
         "<r><A/><B/><S q=\"1\" ><in>v</in></S><C/><s q=\"1\" ><in>v</in></s></r>|<xml><s q=\"1\" ><in>v</in></s></xml>"},
        // An element copied into itself.
        {kABC + "xml.appendElementChildElement ( r, r ) trace = names ( r ) .. '|' .. names ( xml.getElementChildAt ( r, 3 ) )",
         "A,B,C,r|A,B,C"},
        {kABC + "xml.removeElementChildAt ( r, 3 ) xml.removeElementChildAt ( r, 1 ) trace = names ( r )", "A,C"},
        {kABC + "local y = xml.newInstance ( ) xml.removeElementChild ( xml.getRootElement ( y ), xml.getElementChildAt ( r, 0 ) ) "
                "xml.removeElementChild ( r, xml.getElementChildAt ( r, 2 ) ) trace = names ( r )",
         "A,B"},
    });
}

// Failure has two outcomes. An empty or omitted text returns false and keeps the document, while a
// text that fails to parse returns false after the old content is gone, leaving <xml/>. A text
// with only a declaration and a comment fails too, as it has no root element.
TEST_F(AIScriptAPI_XMLTest, ParsingAndCopies) {
    // xml.copy takes the destination first. y keeps the names it had when copied although x is
    // renamed afterwards, and it is also unharmed by copying x onto itself or by passing the
    // element r where a document belongs. A table keeps its own copy as well, so emptying x
    // doesn't reach the stored one.
    ExpectCases({
        // The empty text changes nothing; a malformed one leaves the single element xml.
        {kABC + "trace = join ( xml.createFromString ( x, '' ), xml.createFromString ( x ), names ( r ) )", "false,false,'A,B,C'"},
        {kABC + "trace = join ( xml.createFromString ( x, '<a><b></a>' ), flat ( xml.toString ( x ) ) )", "false,'<xml/>'"},
        {"local x = xml.newInstance ( ) trace = join ( xml.createFromString ( x, '<?xml version=\"1.0\"?><!-- only -->' ), "
         "xml.getElementName ( xml.getRootElement ( x ) ), xml.getElementChildCount ( x ) )",
         "false,'xml',1"},
        {kABC + "local y = xml.newInstance ( ) xml.copy ( y, x ) xml.setElementName ( xml.getRootElement ( x ), 'changed' ) "
                "xml.copy ( x, x ) xml.copy ( x, r ) xml.copy ( r, y ) trace = flat ( xml.toString ( y ) )",
         "<r><A/><B/><C/></r>"},
        {kABC + "xml.empty ( x ) trace = flat ( xml.toString ( x ) ) .. xml.getElementChildCount ( x )", "<xml/>1"},
        // Stored into a container by copy.
        {kABC + "local t = table.newInstance ( ) table.add ( t, x ) xml.empty ( x ) "
                "trace = flat ( xml.toString ( table.getAt ( t, 0 ) ) ) .. handleKind ( table.getAt ( t, 0 ) )",
         "<r><A/><B/><C/></r>12"},
    });
}

// A wrong kind of handle raises no script error: setters do nothing, and getters answer with an
// empty text, 0, nil, false or -1, depending on the result. Scripts can rely on these answers, so
// a change to them would show here.
TEST_F(AIScriptAPI_XMLTest, WrongHandleKinds) {
    // An attribute or a table where an element is expected, an element where a document is.
    for (const char* bad :
         {"table.newInstance ( )", "objectHandle ( )", "xml.appendElementAttribute ( xml.getRootElement ( x ), 'k', 'v' )",
          "nil", "'e'"}) {
        // x is created before b because one of the expressions adds an attribute to x's root. The
        // setters run first and x is printed last, which shows that none of them reached the
        // document.
        const std::string statements =
            std::string("local x = xml.newInstance ( ) local b = ") + bad +
            " xml.setElementName ( b, 'n' ) xml.setElementValue ( b, 'v' ) xml.appendElementChild ( b, 'c', '' ) "
            "xml.removeElementChildAt ( b, 0 ) xml.removeElementAttributeAt ( b, 0 ) "
            "trace = join ( xml.getElementName ( b ), xml.getElementValue ( b ), xml.getElementChildCount ( b ), "
            "xml.getElementChildAt ( b, 0 ), xml.getElementAttributeCount ( b ), xml.getElementParent ( b ), "
            "xml.getElementFirstChild ( b ), flat ( xml.toString ( b ) ), xml.appendElementChild ( b, 'c', '' ), "
            "xml.appendElementAttribute ( b, 'k', 'v' ) ) .. '|' .. flat ( xml.toString ( x ) )";
        const std::string trace = Run(statements);
        // Two texts are accepted because the attribute expression itself leaves k="v" on the root;
        // with the other four values the root stays bare.
        EXPECT_TRUE(trace == "'','',0,nil,0,nil,nil,'',nil,nil|<xml/>" || trace == "'','',0,nil,0,nil,nil,'',nil,nil|<xml k=\"v\" />")
            << bad << ": " << trace;
    }
    // Now a document is expected. An element is refused even though it is the root of one, so
    // there is no step from a root back to its document.
    for (const char* bad : {"xml.getRootElement ( xml.newInstance ( ) )", "table.newInstance ( )", "userHandle ( )", "nil"}) {
        const std::string statements =
            std::string("local b = ") + bad +
            " xml.empty ( b ) xml.copy ( b, xml.newInstance ( ) ) "
            "trace = join ( xml.getRootElement ( b ), xml.createFromString ( b, '<a/>' ), xml.createFromResource ( b, 'R' ), "
            "xml.send ( b, 'http://127.0.0.1/' ), xml.receive ( b, 'http://127.0.0.1/' ), xml.getSendStatus ( b ), "
            "xml.getReceiveStatus ( b ) )";
        EXPECT_EQ(Run(statements), "nil,false,false,false,false,-1,-1") << bad;
    }
    // The reverse mix-up, an element where an attribute is expected. The element has a name, yet
    // getAttributeName gives the empty text, and setAttributeName must not rename it: it is still
    // 'xml' at the end.
    EXPECT_EQ(Run("local a = xml.appendElementAttribute ( xml.getRootElement ( xml.newInstance ( ) ), 'k', 'v' ) "
                  "local e = xml.getRootElement ( xml.newInstance ( ) ) xml.setAttributeName ( e, 'x' ) "
                  "xml.setAttributeValue ( e, 'x' ) trace = join ( xml.getAttributeName ( e ), xml.getAttributeValue ( e ), "
                  "xml.getAttributeName ( a ), xml.getElementName ( e ) )"),
              "'','','k','xml'");
}

// Run under AddressSanitizer: handles on removed, emptied or replaced nodes read them detached.
TEST_F(AIScriptAPI_XMLTest, HandlesOutliveTheNodesTheyPointAt) {
    // A node leaves its document with its whole subtree. After b is removed it has no parent or
    // sibling, but its child i still finds it under the new name b2. Emptying x detaches r in one
    // piece, so A still has the parent r while r has none. Detached nodes can still be edited: the
    // removed C takes a child, the replaced tree takes a value and the removed attribute changes
    // to 'w', none of it showing in the live document.
    ExpectCases({
        {kABC + "local b = xml.getElementChildAt ( r, 1 ) xml.appendElementChild ( b, 'in', '' ) local i = xml.getElementFirstChild ( b ) "
                "xml.removeElementChild ( r, b ) xml.setElementName ( b, 'b2' ) "
                "trace = join ( xml.getElementName ( b ), xml.getElementParent ( b ), xml.getElementNextSibling ( b ), "
                "xml.getElementName ( xml.getElementParent ( i ) ), flat ( xml.toString ( b ) ), names ( r ) )",
         "'b2',nil,nil,'b2','<b2><in/></b2>','A,C'"},
        {kABC + "local c = xml.getElementChildAt ( r, 2 ) xml.removeElementChildAt ( r, 2 ) xml.appendElementChild ( c, 'n', '' ) "
                "trace = flat ( xml.toString ( c ) )",
         "<C><n/></C>"},
        {kABC + "local a = xml.getElementChildAt ( r, 0 ) xml.empty ( x ) trace = join ( xml.getElementName ( a ), "
                "xml.getElementName ( xml.getElementParent ( a ) ), xml.getElementParent ( r ), flat ( xml.toString ( x ) ) )",
         "'A','r',nil,'<xml/>'"},
        {kABC + "local a = xml.getElementChildAt ( r, 0 ) xml.createFromString ( x, '<new/>' ) xml.setElementValue ( a, 'v' ) "
                "trace = join ( flat ( xml.toString ( r ) ), flat ( xml.toString ( x ) ) )",
         "'<r><A>v</A><B/><C/></r>','<new/>'"},
        {kABC + "local y = xml.newInstance ( ) local b = xml.getElementChildAt ( r, 1 ) xml.copy ( x, y ) "
                "trace = join ( xml.getElementName ( b ), flat ( xml.toString ( x ) ) )",
         "'B','<xml/>'"},
        {"local x = xml.newInstance ( ) local r = xml.getRootElement ( x ) local a = xml.appendElementAttribute ( r, 'k', 'v' ) "
         "xml.removeElementAttribute ( r, a ) xml.setAttributeValue ( a, 'w' ) "
         "trace = join ( xml.getAttributeName ( a ), xml.getAttributeValue ( a ), xml.getElementAttributeCount ( r ) )",
         "'k','w',0"},
        {"local x = xml.newInstance ( ) local r = xml.getRootElement ( x ) local a = xml.appendElementAttribute ( r, 'k', 'v' ) "
         "xml.removeElementAttributeAt ( r, 0 ) trace = xml.getAttributeValue ( a )",
         "v"},
        // A document stored over another one in a container.
        {kABC + "local t = table.newInstance ( ) table.add ( t, x ) local e = xml.getRootElement ( table.getAt ( t, 0 ) ) "
                "table.setAt ( t, 0, xml.newInstance ( ) ) trace = join ( xml.getElementName ( e ), "
                "flat ( xml.toString ( table.getAt ( t, 0 ) ) ) )",
         "'r','<xml/>'"},
    });
}

// The other tests compare with texts written by hand; here an outside parser judges the output, so
// the text is passed on as printed, without flat.
TEST_F(AIScriptAPI_XMLTest, PrintedDocumentsAreWellFormed) {
    // The attribute and the values carry quotes, angle brackets, an ampersand and an apostrophe,
    // which the printer has to escape where XML demands it. A parse into another document sits
    // between the last edit and the print, so it must not disturb x.
    const std::string text = Run(
        "local x = xml.newInstance ( ) local r = xml.getRootElement ( x ) xml.setElementName ( r, 'doc' ) "
        "xml.appendElementAttribute ( r, 'q', 'a \"quoted\" <&> value' ) xml.appendElementChild ( r, 'v', '1 < 2 & 3 > 2' ) "
        "local n = xml.appendElementChild ( r, 'nested', '' ) xml.appendElementChild ( n, 'leaf', \"it's\" ) "
        "xml.createFromString ( xml.newInstance ( ), '<a/>' ) trace = xml.toString ( x )");
    // Stops here if the script gave no document, so that a script failure is not reported as an
    // xmllint one.
    ASSERT_NE(text.find("<doc"), std::string::npos) << text;
    std::vector<unsigned char> output;
    // With --noout xmllint prints nothing for a well-formed text, and 2>&1 brings its complaints
    // into output. The check for an empty output below therefore catches warnings too, and shows
    // them when it fails.
    EXPECT_TRUE(RunTool("xmllint --noout - 2>&1", std::vector<unsigned char>(text.begin(), text.end()), output)) << text;
    EXPECT_EQ(std::string(output.begin(), output.end()), "") << text;
}

// Adds a cache that records the calls made to it and keeps its files in memory, so transfers run
// without a network. The script functions deliver and cacheStatus let one script start a transfer,
// play the part of the download and look at the result.
class AIScriptAPI_XMLCacheTest : public AIScriptAPI_XMLTest {
protected:
    // The base comes first because installing the cache needs its folder and the global functions
    // need its script state.
    void SetUp() override {
        AIScriptAPI_XMLTest::SetUp();
        oCache.Install(oFolder.GetPath());
        SetGlobalFunction("deliver", XMLRecordingCache::ScriptDeliver);
        SetGlobalFunction("cacheStatus", XMLRecordingCache::ScriptStatus);
    }
    // Uninstalled before the base is taken down, while the cache object and the kernel's use of it
    // are both still in place.
    void TearDown() override {
        oCache.Uninstall();
        AIScriptAPI_XMLTest::TearDown();
    }

    // googletest builds a new fixture for each test, so the recorded calls and files start out
    // empty.
    XMLRecordingCache oCache;
};

// send returns true while its status is still 0.5: success means that the transfer was started,
// not that it has finished.
TEST_F(AIScriptAPI_XMLCacheTest, SendWritesTheTrimmedDocument) {
    EXPECT_EQ(Run("local x = xml.newInstance ( ) xml.appendElementChild ( xml.getRootElement ( x ), 'a', '1' ) "
                  "trace = join ( xml.send ( x, 'http://127.0.0.1/post' ), xml.getSendStatus ( x ) )"),
              "true,0.5");
    // Lines end in CR LF and children are indented by a tab, but there is no line break at either
    // end. That makes 24 characters, the size that the create call must announce before the send.
    const std::string text = "<xml>\r\n\t<a>1</a>\r\n</xml>";
    EXPECT_EQ(oCache.aCalls, (std::vector<std::string>{"create " + std::to_string(text.size()), "send http://127.0.0.1/post"}));
    ASSERT_EQ(oCache.aFiles.size(), 1u);
    EXPECT_EQ(oCache.aFiles.begin()->second, text);
    // rfind with position 0 tests for a prefix; the rest of the file name is left open.
    EXPECT_EQ(oCache.aFiles.begin()->first.rfind("Velmora@@Cache@@Temp/", 0), 0u) << oCache.aFiles.begin()->first;
}

TEST_F(AIScriptAPI_XMLCacheTest, ReceiveCompletesIntoTheDocument) {
    // The cache's own figure is what the status calls pass on while nothing has been delivered,
    // even before receive is called.
    oCache.fStatus = 0.25f;
    // Shared by both halves of the test. The bar separates the answers up to the start of the
    // receive from those after the delivery.
    const std::string start =
        "local x = xml.newInstance ( ) local r = xml.getRootElement ( x ) trace = join ( xml.getReceiveStatus ( x ), "
        "xml.receive ( x, 'http://127.0.0.1/get', 'H: 1' ), xml.getReceiveStatus ( x ) ) .. '|' ";
    // By the time the first status of 1 is back, the delivered text has replaced the content of x.
    // The second call answers 1 again although the file is gone by then. r was taken before the
    // receive, so it still points at the old root, now detached, and reads 'xml'.
    EXPECT_EQ(Run(start + "deliver ( '<got><a/></got>' ) trace = trace .. join ( xml.getReceiveStatus ( x ), "
                          "xml.getReceiveStatus ( x ), flat ( xml.toString ( x ) ), xml.getElementName ( r ) )"),
              "0.25,true,0.25|1,1,'<got><a/></got>','xml'");
    // The order matters: an earlier file is deleted and an empty one created before the download
    // is queued with its header after the bar. The delivery then writes the 15 characters of
    // <got><a/></got>, and the file is deleted once, after it has been read.
    EXPECT_EQ(oCache.aCalls,
              (std::vector<std::string>{"delete", "create 0", "add http://127.0.0.1/get|H: 1", "create 15", "delivered", "delete"}));
    EXPECT_TRUE(oCache.aFiles.empty());

    // A text that does not parse; a new receive starts over.
    oCache.aCalls.clear();
    oCache.fStatus = 0.5f;
    // Has to exist before the script runs, since the parse failure is logged during it.
    LogRecorder log;
    // A delivered text that does not parse gives -3, and repeated calls keep giving it. The
    // document then prints as the empty text, unlike after a failed createFromString, which leaves
    // <xml/>. The next receive clears the failure, so the status follows the cache again and reads
    // 0.75.
    EXPECT_EQ(Run(start + "deliver ( '<a><b></a>' ) trace = trace .. join ( xml.getReceiveStatus ( x ), "
                          "xml.getReceiveStatus ( x ), flat ( xml.toString ( x ) ) ) xml.receive ( x, 'u' ) cacheStatus ( 0.75 ) "
                          "trace = trace .. xml.getReceiveStatus ( x )"),
              "0.5,true,0.5|-3,-3,''0.75");
    // Only the file of the new receive is left.
    EXPECT_EQ(oCache.aFiles.size(), 1u);
    // Fatal, because the checks below read the first entry.
    ASSERT_FALSE(log.Get().empty());
    EXPECT_EQ(log.Get()[0].rfind("102:Parse XML failed : ", 0), 0u) << log.Get()[0];
    // The log line must end in a real reason from the parser, not a fallback text.
    EXPECT_EQ(log.Get()[0].find("unknown error"), std::string::npos) << log.Get()[0];
}

// Without the callbacks for creating files and asking their status, both transfers return false at
// once and both statuses are -1. That keeps a missing cache apart from the -3 of a text that
// failed to parse.
TEST_F(AIScriptAPI_XMLCacheTest, WithoutACacheTransfersFail) {
    Kernel* kernel = Kernel::GetInstance();
    // Cleared here because SetUp has already installed the recording cache.
    kernel->SetCacheCreateFileCallback(nullptr, nullptr);
    kernel->SetCacheGetFileStatusCallback(nullptr, nullptr);
    kernel->SetCacheGetFileSendStatusCallback(nullptr, nullptr);
    EXPECT_EQ(Run("local x = xml.newInstance ( ) trace = join ( xml.send ( x, 'u' ), xml.receive ( x, 'u' ), "
                  "xml.getSendStatus ( x ), xml.getReceiveStatus ( x ) )"),
              "false,false,-1,-1");
}

}  // namespace
