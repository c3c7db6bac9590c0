#include <gtest/gtest.h>

#include "EngineCore/LowLevel/Core/XML/XMLDisplayOptions.h"
#include "EngineCore/LowLevel/Core/XML/XMLDoc.h"

using namespace Velmora::EngineCore;

namespace {

std::string Write(const char* text, XMLDisplayOptions* options = XMLDisplayOptions::GetDefault()) {
    XMLDoc doc;
    EXPECT_NE(doc.Parse(text, nullptr), nullptr) << text;
    return doc.GetXML(options).GetText();
}

TEST(XMLWriterTest, LayoutAndAttributeForms) {
    EXPECT_EQ(Write("<r a='1'><b>x</b><c/></r>"), "\r\n\r\n<r a=\"1\" >\r\n\t<b>x</b>\r\n\t<c/>\r\n</r>");
    EXPECT_EQ(Write("<r><b><c/></b></r>"), "\r\n\r\n<r>\r\n\t<b>\r\n\t\t<c/>\r\n\t</b>\r\n</r>");
    EXPECT_EQ(Write("<a/>"), "\r\n\r\n<a/>");
    EXPECT_EQ(Write("<a x='1'/>"), "\r\n\r\n<a x=\"1\" />");
    EXPECT_EQ(Write("<a x=''/>"), "\r\n\r\n<a x=\"\" />");
    EXPECT_EQ(Write("<e>a&lt;b &amp; \"c\"</e>"), "\r\n\r\n<e>a&lt;b &amp; &quot;c&quot;</e>");
    EXPECT_EQ(Write("<?xml version='1.0'?><r/>"), "\r\n\r\n<?xml version=\"1.0\" ?>\r\n<r/>");
    EXPECT_EQ(Write("<!DOCTYPE html><r><!--c--><![CDATA[<&>]]></r>"),
              "\r\n\r\n<!DOCTYPE html>\r\n<r>\r\n\t<!--c-->\r\n\t<![CDATA[<&>]]>\r\n</r>");
    // Text stored after children is written after them.
    EXPECT_EQ(Write("<a><b/>two</a>"), "\r\n\r\n<a>\r\n\t<b/>two\r\n</a>");

    XMLDisplayOptions flat;
    flat.bNewLines = false;
    EXPECT_EQ(Write("<r><b>x</b></r>", &flat), "<r><b>x</b></r>");
    flat.iQuote = '\'';
    flat.bEncodeEntities = false;
    EXPECT_EQ(Write("<r a='1&amp;' e=''>&lt;</r>", &flat), "<r a='1&' e=\"\" ><</r>");
    EXPECT_EQ(flat.iDepth, 0u);
}

// A backslash that ends a text or an attribute value would make the '<' or quote after it
// ordinary for the parser: it is written as its character reference, and the document reads back.
TEST(XMLWriterTest, BackslashEndingAValue) {
    XMLDoc doc;
    XMLNode* root = doc.AppendChild("r", nullptr);
    ASSERT_NE(root, nullptr);
    root->SetAttribute("a", "C:\\g\\");
    root->SetAttribute("b", "x\\y");
    root->AppendChild("t", "C:\\g\\");
    root->AppendChild("u", "\\<");
    root->AppendChild("v", "after");
    XMLDisplayOptions flat;
    flat.bNewLines = false;
    const String written = doc.GetXML(&flat);
    EXPECT_STREQ(written.GetText(),
                 "<r a=\"C:\\g&#92;\" b=\"x\\y\" ><t>C:\\g&#92;</t><u>\\&lt;</u><v>after</v></r>");
    XMLDoc read;
    ASSERT_NE(read.Parse(written.GetText(), nullptr), nullptr);
    EXPECT_EQ(read.GetXML(&flat), written);
    // Without encoding the value is written as it is.
    flat.bEncodeEntities = false;
    EXPECT_STREQ(root->GetChild(0u)->GetXML(&flat).GetText(), "<t>C:\\g\\</t>");
}

TEST(XMLWriterTest, EntityTable) {
    const XMLEntityTable* table = XMLEntityTable::GetDefault();
    EXPECT_EQ(table->GetSize(), 5u);
    EXPECT_EQ(table->GetEntityAt(5), nullptr);
    EXPECT_STREQ(table->GetEntity('\'')->aReference, "&apos;");
    EXPECT_EQ(table->GetEntity('a'), nullptr);
    EXPECT_EQ(table->GetReference("&gt;x")->iCharacter, '>');
    EXPECT_EQ(table->GetReference("&gt"), nullptr);
    EXPECT_EQ(table->GetReference("x&gt;"), nullptr);
    EXPECT_EQ(table->GetEntityCount("a<b>&'\""), 5u);
    EXPECT_EQ(table->GetEntityCount(nullptr), 0u);

    String text("&amp;");
    table->Entity2Ref(text, &text);
    EXPECT_STREQ(text.GetText(), "&amp;amp;");
    table->Ref2Entity(text, &text);
    EXPECT_STREQ(text.GetText(), "&amp;");
    String out;
    table->Ref2Entity(String("a &amp b"), &out);
    EXPECT_STREQ(out.GetText(), "a &amp b");
    table->Ref2Entity(String("&lt;&gt;&#65;&"), &out);
    EXPECT_STREQ(out.GetText(), "<>&#65;&");
    table->Entity2Ref(String("plain"), &out);
    EXPECT_STREQ(out.GetText(), "plain");
}

TEST(XMLWriterTest, PlainText) {
    XMLDoc doc;
    ASSERT_NE(doc.Parse("<a><b>y</b><c>1&lt;2</c><![CDATA[<z>]]></a>", nullptr), nullptr);
    const XMLNode* a = doc.RootElement();
    // Text after the children becomes the value of a, which is not included.
    XMLDoc tail;
    ASSERT_NE(tail.Parse("<a><b>y</b>x</a>", nullptr), nullptr);
    EXPECT_STREQ(tail.RootElement()->GetText(nullptr).GetText(), "y");
    // Children only, each with the default options (so encoded); the element's own text is left out.
    XMLDisplayOptions plain;
    plain.bEncodeEntities = false;
    EXPECT_STREQ(a->GetText(&plain).GetText(), "y1&lt;2<z>");
    EXPECT_STREQ(a->GetChild("c")->GetText(&plain).GetText(), "1<2");
    EXPECT_STREQ(a->GetChildText("c", nullptr).GetText(), "1&lt;2");
    EXPECT_STREQ(a->GetChildText("missing", nullptr).GetText(), "");
    // The document hands its own options to its children.
    XMLDoc single;
    ASSERT_NE(single.Parse("<!--c--><c>1&lt;2</c>", nullptr), nullptr);
    EXPECT_STREQ(single.GetText(&plain).GetText(), "1<2");
}

TEST(XMLWriterTest, DeepTreesAreRefused) {
    XMLDoc doc;
    XMLNode* node = &doc;
    for (u32 i = 0; i < 100000; ++i) node = node->AppendChild("e", nullptr);
    EXPECT_STREQ(doc.GetXML(nullptr).GetText(), "");
    EXPECT_EQ(XMLDisplayOptions::GetDefault()->iDepth, 0u);
    XMLDoc copy;
    EXPECT_FALSE(copy.Copy(&doc));
    EXPECT_EQ(copy.GetChildCount(), 0u);
    EXPECT_EQ(doc.Find("missing"), nullptr);
    EXPECT_EQ(doc.GetSubChildCount(), 100000u);
    // The tree is taken apart without recursion when the document goes.
}

}  // namespace
