#include <gtest/gtest.h>

#include <string>

#include "EngineCore/LowLevel/Core/XML/XMLDoc.h"

using namespace Velmora::EngineCore;

namespace {

struct Parsed {
    XMLDoc oDoc;
    const char* pEnd = nullptr;
    explicit Parsed(const char* text, XMLParseInfo* info = nullptr) { pEnd = oDoc.Parse(text, info); }
    XMLNode* Root() const { return oDoc.RootElement(); }
};

TEST(XMLParserTest, ElementsAttributesAndTexts) {
    Parsed a("<a x='1' y=\"2\"/>");
    ASSERT_NE(a.pEnd, nullptr);
    EXPECT_EQ(*a.pEnd, 0);
    XMLNode* root = a.Root();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName().GetText(), "a");
    ASSERT_EQ(root->GetAttrCount(), 2u);
    EXPECT_STREQ(root->Attribute("x"), "1");
    EXPECT_STREQ(root->Attribute("y"), "2");
    EXPECT_EQ(root->GetChildCount(), 0u);

    // Blank content is no value; tabs, CR and LF go from the ends, spaces stay unless trimmed.
    EXPECT_STREQ(Parsed("<a>  \n\t </a>").Root()->GetValue().GetText(), "");
    EXPECT_STREQ(Parsed("<a>\n  hi  \n</a>").Root()->GetValue().GetText(), "  hi  ");
    XMLParseInfo trim;
    trim.bTrimValues = true;
    EXPECT_STREQ(Parsed("<a>\n  hi  \n</a>", &trim).Root()->GetValue().GetText(), "hi");
    EXPECT_STREQ(Parsed("<a x=' 1 '/>", &trim).Root()->Attribute("x"), "1");

    // Only the five named references are decoded; the backslash keeps '<' in the text.
    EXPECT_STREQ(Parsed("<a>x &amp; y &lt; z &#65;</a>").Root()->GetValue().GetText(), "x & y < z &#65;");
    EXPECT_STREQ(Parsed("<a v='&quot;&apos;&gt;'/>").Root()->Attribute("v"), "\"'>");
    XMLParseInfo raw;
    raw.bDecodeEntities = false;
    EXPECT_STREQ(Parsed("<a>&amp;</a>", &raw).Root()->GetValue().GetText(), "&amp;");
    EXPECT_STREQ(Parsed("<a>x\\<y</a>").Root()->GetValue().GetText(), "x\\<y");

    // The first text run is the value; a child after it is refused and later text skipped.
    Parsed mixed("<a>one<b/>two</a>");
    EXPECT_STREQ(mixed.Root()->GetValue().GetText(), "one");
    EXPECT_EQ(mixed.Root()->GetChildCount(), 0u);
    Parsed after("<a><b/>two</a>");
    EXPECT_STREQ(after.Root()->GetValue().GetText(), "two");
    ASSERT_EQ(after.Root()->GetChildCount(), 1u);
    EXPECT_STREQ(after.Root()->GetChild(0u)->GetName().GetText(), "b");

    // Attribute forms: a bare name keeps an empty value; unquoted values end at a space or '>'.
    Parsed bare("<a b c='1'/>");
    EXPECT_STREQ(bare.Root()->Attribute("b"), "");
    EXPECT_STREQ(bare.Root()->Attribute("c"), "1");
    EXPECT_STREQ(Parsed("<a x=1 y=2>t</a>").Root()->Attribute("y"), "2");

    // Text before the first '<' is ignored; blanks before '>' of an end tag are accepted.
    Parsed lead("junk <r>x</r >");
    ASSERT_NE(lead.pEnd, nullptr);
    EXPECT_STREQ(lead.Root()->GetValue().GetText(), "x");
}

TEST(XMLParserTest, SpecialNodes) {
    Parsed comment("<a><!-- note --></a>");
    ASSERT_EQ(comment.Root()->GetChildCount(), 1u);
    const XMLNode* note = comment.Root()->GetChild(0u);
    EXPECT_EQ(note->GetKind(), XMLNode::kKindComment);
    EXPECT_STREQ(note->GetName().GetText(), "#COMMENT");
    EXPECT_STREQ(note->GetValue().GetText(), " note ");

    Parsed pi("<?xml version='1.0'?><r/>");
    ASSERT_EQ(pi.oDoc.GetChildCount(), 2u);
    const XMLNode* declaration = pi.oDoc.GetChild(0u);
    EXPECT_EQ(declaration->GetKind(), XMLNode::kKindProcessingInstruction);
    EXPECT_STREQ(declaration->GetName().GetText(), "xml");
    EXPECT_STREQ(declaration->Attribute("version"), "1.0");
    EXPECT_EQ(pi.oDoc.GetChild(1u), pi.Root());

    // Everything around the root joins the document in order; a PI inside the root comes first.
    Parsed around("<!DOCTYPE html>\n<!--c--><r><?pi a=b?><![CDATA[ <x> ]]></r><!--after-->");
    ASSERT_NE(around.pEnd, nullptr);
    const XMLNode* doc = &around.oDoc;
    ASSERT_EQ(doc->GetChildCount(), 5u);
    EXPECT_EQ(doc->GetChild(0u)->GetKind(), XMLNode::kKindDocType);
    EXPECT_STREQ(doc->GetChild(0u)->GetValue().GetText(), " html");
    EXPECT_EQ(doc->GetChild(1u)->GetKind(), XMLNode::kKindComment);
    EXPECT_EQ(doc->GetChild(2u)->GetKind(), XMLNode::kKindProcessingInstruction);
    EXPECT_STREQ(doc->GetChild(2u)->Attribute("a"), "b");
    EXPECT_STREQ(doc->GetChild(3u)->GetName().GetText(), "r");
    EXPECT_STREQ(doc->GetChild(3u)->GetChild(0u)->GetValue().GetText(), " <x> ");
    EXPECT_STREQ(doc->GetChild(4u)->GetValue().GetText(), "after");

    // A DOCTYPE with an internal subset runs to the '>' after its ']'.
    Parsed subset("<!DOCTYPE r [\n<!ELEMENT r (#PCDATA)>\n<!ATTLIST r a CDATA \"x\">\n] ><r/>");
    ASSERT_NE(subset.pEnd, nullptr);
    EXPECT_STREQ(subset.oDoc.GetChild(0u)->GetValue().GetText(),
                 " r [\n<!ELEMENT r (#PCDATA)>\n<!ATTLIST r a CDATA \"x\">\n] ");
    EXPECT_STREQ(subset.Root()->GetName().GetText(), "r");

    // A '[' in an external identifier, or a subset that never closes, leaves the declaration at
    // its first '>'.
    Parsed identifier("<!DOCTYPE r SYSTEM \"r[1].dtd\"><!DOCTYPE s [ <!ENTITY a 'b'> <r/>");
    ASSERT_NE(identifier.pEnd, nullptr);
    ASSERT_EQ(identifier.oDoc.GetChildCount(), 3u);
    EXPECT_STREQ(identifier.oDoc.GetChild(0u)->GetValue().GetText(), " r SYSTEM \"r[1].dtd\"");
    EXPECT_STREQ(identifier.oDoc.GetChild(1u)->GetValue().GetText(), " s [ <!ENTITY a 'b'");
    EXPECT_STREQ(identifier.Root()->GetName().GetText(), "r");
}

// A comment's closer is looked for after its opener, so a text may begin with ">" or "->"; after
// a closer written with an escape character reading goes on behind the whole closer. The children
// after the comment stay.
TEST(XMLParserTest, CommentTextsAndClosers) {
    struct Case {
        const char* szText;
        const char* szComment;
    };
    const Case cases[] = {
        {"<r><!-->x--><a/><b>t</b></r>", ">x"},
        {"<r><!--->x--><a/><b>t</b></r>", "->x"},
        {"<r><!----><a/><b>t</b></r>", ""},
        {"<r><!--x--\\><a/><b>t</b></r>", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szText);
        Parsed parsed(c.szText);
        ASSERT_NE(parsed.pEnd, nullptr);
        const XMLNode* root = parsed.Root();
        ASSERT_EQ(root->GetChildCount(), 3u);
        EXPECT_EQ(root->GetChild(0u)->GetKind(), XMLNode::kKindComment);
        EXPECT_STREQ(root->GetChild(0u)->GetValue().GetText(), c.szComment);
        EXPECT_STREQ(root->GetChild(1u)->GetName().GetText(), "a");
        EXPECT_STREQ(root->GetChild(2u)->GetValue().GetText(), "t");
    }
    // With "?>" written with an escape character, the instruction ends behind it too.
    Parsed instruction("<r><?pi a='1'?\\><b/></r>");
    ASSERT_NE(instruction.pEnd, nullptr);
    EXPECT_TRUE(instruction.Root()->GetValue().IsEmpty());
    EXPECT_EQ(instruction.Root()->GetChildCount(), 1u);
}

// The writer's reference for a backslash that ends a text or an attribute value is decoded there;
// elsewhere it stays as written, like every character reference.
TEST(XMLParserTest, BackslashReferenceEndingAValue) {
    Parsed parsed("<a x='C:\\g&#92;' y=\"&#92;z\" z='&amp;#92;'>C:\\g&#92;</a>");
    ASSERT_NE(parsed.pEnd, nullptr);
    const XMLNode* a = parsed.Root();
    EXPECT_STREQ(a->Attribute("x"), "C:\\g\\");
    EXPECT_STREQ(a->Attribute("y"), "&#92;z");
    EXPECT_STREQ(a->Attribute("z"), "&#92;");
    EXPECT_STREQ(a->GetValue().GetText(), "C:\\g\\");

    Parsed child("<a><b>&#92;&#92;</b></a>");
    ASSERT_NE(child.pEnd, nullptr);
    EXPECT_STREQ(child.Root()->GetChild(0u)->GetValue().GetText(), "&#92;\\");
    // Without decoding the reference stays.
    XMLParseInfo raw;
    raw.bDecodeEntities = false;
    Parsed undecoded("<a>x&#92;</a>", &raw);
    EXPECT_STREQ(undecoded.Root()->GetValue().GetText(), "x&#92;");
}

struct ErrorCase {
    const char* szText;
    bool bTolerate;
    int iCode;
    const char* szMessage;
    int iPosition;
};

TEST(XMLParserTest, ErrorCodesTextsAndPositions) {
    const ErrorCase cases[] = {
        {"", false, 3, "'<' not found.", 0},
        {"just text", false, 3, "'<' not found.", 9},
        {"<?xml?>", false, 3, "'<' not found.", 7},
        {"x</a>", false, 3, "'<' not found.", 1},
        {"< a='1'/>", false, 3, "'<' not found.", 9},
        {"<abc", false, 3, "'>' not found.", 1},
        {"<a/ >", false, 2, "a is not closed.", 3},
        {"<a>", false, 2, "a is not closed.", 3},
        {"<a><b>x", false, 2, "b is not closed.", 6},
        {"<a></a", false, 2, "a is not closed.", 5},
        {"<a></b>", false, 3, "a is not closed.", 7},
        {"<a b></a>", false, 4, "a has an attribute without value.", 3},
        {"<a x='1></a>", false, 4, "End of \"x\" value not found.", 12},
        {"<a x=1", false, 4, "End of \"x\" value not found.", 5},
        {"<?xml version='1.0'", false, 3, "?> expected.", 0},
        {"<a><!-- x </a>", false, 3, "--> expected.", 3},
        {"<a><![CDATA[ x </a>", false, 3, "]]> expected.", 3},
        {"<!DOCTYPE x", false, 3, "> expected.", 0},
        {"<!DOCTYPE x [ y", false, 3, "> expected.", 0},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.szText);
        XMLParseInfo info;
        info.bTolerateMismatch = c.bTolerate;
        XMLDoc doc;
        EXPECT_EQ(doc.Parse(c.szText, &info), nullptr);
        EXPECT_TRUE(info.bErrorOccurred);
        EXPECT_EQ(info.iErrorCode, c.iCode);
        EXPECT_STREQ(info.sErrorText.GetText(), c.szMessage);
        EXPECT_EQ(info.iErrorPosition, c.iPosition);
        EXPECT_EQ(doc.RootElement(), nullptr);
    }
}

TEST(XMLParserTest, OwnRecordFirstErrorAndSilentFailures) {
    XMLDoc doc;
    EXPECT_STREQ(doc.GetParseInfo().sErrorText.GetText(), "no error occurs");
    EXPECT_EQ(doc.Parse("<a x='1></a>", nullptr), nullptr);
    EXPECT_EQ(doc.GetParseInfo().iErrorCode, 4);
    EXPECT_EQ(doc.GetParseInfo().iErrorPosition, 12);
    // Only the first error is kept in a record the caller passes again.
    XMLParseInfo info;
    XMLDoc other;
    EXPECT_EQ(other.Parse("<a></b>", &info), nullptr);
    EXPECT_EQ(other.Parse("<a b></a>", &info), nullptr);
    EXPECT_EQ(info.iErrorCode, 3);

    // A nested element that runs to the end of the text fails its parent without a message.
    for (const char* text : {"<r><b/>", "<r><!-- c -->", "<r><?pi?>"}) {
        XMLDoc silent;
        EXPECT_EQ(silent.Parse(text, nullptr), nullptr) << text;
        EXPECT_FALSE(silent.GetParseInfo().bErrorOccurred);
        EXPECT_STREQ(silent.GetParseInfo().sErrorText.GetText(), "no error occurs");
    }
    // A processing instruction before a failing root stays on the document.
    XMLDoc kept;
    EXPECT_EQ(kept.Parse("<?xml?><r>", nullptr), nullptr);
    EXPECT_EQ(kept.GetChildCount(), 1u);

    // Tolerated mismatch: the stray end tag is skipped and the end of the text closes the root.
    XMLParseInfo tolerant;
    tolerant.bTolerateMismatch = true;
    XMLDoc lenient;
    ASSERT_NE(lenient.Parse("<a></b>", &tolerant), nullptr);
    EXPECT_STREQ(lenient.RootElement()->GetName().GetText(), "a");
    // The next parse with the own record starts clean.
    ASSERT_NE(doc.Parse("<ok/>", nullptr), nullptr);
    EXPECT_FALSE(doc.GetParseInfo().bErrorOccurred);
}

TEST(XMLParserTest, NestingIsBounded) {
    auto nested = [](u32 levels) {
        std::string text;
        for (u32 i = 0; i < levels; ++i) text += "<e>";
        for (u32 i = 0; i < levels; ++i) text += "</e>";
        return text;
    };
    XMLDoc fits;
    ASSERT_NE(fits.Parse(nested(XMLNode::kMaxDepth).c_str(), nullptr), nullptr);
    EXPECT_EQ(fits.GetSubChildCount(), XMLNode::kMaxDepth);

    XMLDoc deep;
    const std::string text = nested(100000);
    EXPECT_EQ(deep.Parse(text.c_str(), nullptr), nullptr);
    EXPECT_EQ(deep.GetParseInfo().iErrorCode, XMLParseInfo::kErrorTooDeep);
    EXPECT_STREQ(deep.GetParseInfo().sErrorText.GetText(), "e is nested too deeply.");
    EXPECT_EQ(deep.GetParseInfo().iErrorPosition, static_cast<int>(XMLNode::kMaxDepth) * 3);
    EXPECT_EQ(deep.GetChildCount(), 0u);
}

TEST(XMLParserTest, ProgressReachesTheEnd) {
    static u32 calls = 0;
    XMLDoc doc;
    doc.SetProgressCallbacks([] { ++calls; }, nullptr, 0);
    const char* text = "<r><a/><b/></r>";
    doc.StartProgress(15);
    ASSERT_NE(doc.Parse(text, nullptr), nullptr);
    EXPECT_EQ(doc.GetCurrentStep(), 15u);
    // Start, one per element, and the end.
    EXPECT_EQ(calls, 5u);
}

}  // namespace
