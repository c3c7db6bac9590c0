// The value record: fixtures are written field by field from the record layout (type byte, then
// the payload of its type), loaded, checked and saved again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/XML/XMLObject.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::EngineCore;
using Velmora::Test::MemoryRecordFile;
using Velmora::Test::RecordBytes;

namespace {

// The builders write the type codes as plain numbers: 0 nil, 1 number, 2 string, 3 boolean, 4
// table, 5 object, 6 hashtable, 7 XML. A change of the stored codes therefore fails these tests
// even if the enum and the loader change together.
RecordBytes TypeOnly(u32 type) { return RecordBytes().U8(type); }
RecordBytes NumberRecord(float value) { return RecordBytes().U8(1).F32(value); }
RecordBytes StringRecord(const std::string& text) { return RecordBytes().U8(2).Str(text); }
RecordBytes BooleanRecord(u32 value) { return RecordBytes().U8(3).U8(value); }
RecordBytes XMLRecord(const std::string& text) { return RecordBytes().U8(7).Str(text); }
// The element count, then one section per element.
RecordBytes TableRecord(const std::vector<RecordBytes>& elements, u32 count) {
    // The count is passed separately from the elements so that a damaged record can claim more
    // elements than it has.
    RecordBytes r;
    r.U8(4).U32(count);
    for (const RecordBytes& element : elements) r.Section(element);
    return r;
}
RecordBytes TableRecord(const std::vector<RecordBytes>& elements) {
    return TableRecord(elements, static_cast<u32>(elements.size()));
}

// Loaded and Saved share the one oFile and both replace its contents. Anything to be checked about
// the file after a load, such as its position, has to be read before Saved is called.
class AIVariableFileTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        Kernel::GetInstance()->SetWorkPath(String(oFolder.GetPath().c_str()));
        ASSERT_TRUE(oFile.IsOpened());
    }
    void TearDown() override {
        // The work path is reset while the kernel fixture still stands. The folder itself goes
        // later, when the fixture object is destroyed after TearDown.
        Kernel::GetInstance()->SetWorkPath(String(""));
        KernelTestFixture::TearDown();
    }
    // Load is expected to report success for every record passed here, the damaged and the empty
    // ones included; damage shows only in the resulting value.
    AIVariable Loaded(const RecordBytes& record) {
        AIVariable v;
        oFile.Load(record.Get());
        EXPECT_TRUE(v.Load(oFile.Get()));
        return v;
    }
    std::vector<u8> Saved(const AIVariable& v) {
        // Emptying the file first makes its contents afterwards exactly the bytes that Save wrote.
        oFile.Load({});
        EXPECT_TRUE(v.Save(oFile.Get()));
        return oFile.Contents();
    }

    Velmora::Test::TemporaryFolder oFolder;
    MemoryRecordFile oFile;
};

TEST_F(AIVariableFileTest, RecordsRoundTripByteForByte) {
    const RecordBytes records[] = {
        TypeOnly(0),
        NumberRecord(-1.5f),
        StringRecord(""),
        StringRecord("hello"),
        BooleanRecord(0),
        BooleanRecord(1),
        TableRecord({}),
        TableRecord({NumberRecord(3), StringRecord("x"), TypeOnly(0), TableRecord({BooleanRecord(1)}), TypeOnly(6)}),
        TypeOnly(5),
        TypeOnly(6),
        XMLRecord(""),
        // The document in the form the XML writer gives it.
        XMLRecord("<r a=\"1\" >t</r>"),
    };
    for (const RecordBytes& record : records) {
        const AIVariable v = Loaded(record);
        // The loader has to consume the whole record and no more. This comes before Saved, which
        // replaces the file and its position.
        EXPECT_EQ(oFile.Get().GetPosition(), record.Size());
        EXPECT_EQ(Saved(v), record.Get()) << "type " << int(record.Get()[0]);
    }

    // Index 7 is the table of five elements in the list above, so records added before it would
    // shift this index.
    const AIVariable table = Loaded(records[7]);
    ASSERT_EQ(table.GetType(), AIVariable::kTypeTable);
    const AIVariable::Table& elements = *table.GetTableValue();
    ASSERT_EQ(elements.GetCount(), 5u);
    EXPECT_EQ(elements[0].GetNumberValue(), 3.0f);
    EXPECT_STREQ(elements[1].GetStringValue(), "x");
    EXPECT_EQ(elements[2].GetType(), AIVariable::kTypeNil);
    EXPECT_TRUE((*elements[3].GetTableValue())[0].GetBooleanValue());
    EXPECT_EQ(elements[4].GetHashtableValue()->GetCount(), 0u);
    // 0x80 has its lowest bit clear, so this fails if the loader tests only that bit or compares
    // with 1.
    EXPECT_TRUE(Loaded(BooleanRecord(0x80)).GetBooleanValue());
}

// Texts and attribute values ending in a backslash (a Windows folder) read back as they were,
// siblings included.
TEST_F(AIVariableFileTest, XMLValuesEndingInABackslashRoundTrip) {
    AIVariable v;
    v.SetType(AIVariable::kTypeXML);
    ASSERT_NE(v.GetXMLValue(), nullptr);
    XMLDoc& doc = v.GetXMLValue()->GetDocument();
    XMLNode* root = doc.AppendChild("saves", nullptr);
    ASSERT_NE(root, nullptr);
    root->SetAttribute("folder", "C:\\games\\");
    ASSERT_NE(root->AppendChild("path", "C:\\games\\"), nullptr);
    // Two backslashes in the document. A parser that took a backslash as an escape could swallow
    // the quote or '<' after it.
    ASSERT_NE(root->AppendChild("double", "\\\\"), nullptr);
    // The last sibling shows whether reading a value ran on into the markup behind it.
    ASSERT_NE(root->AppendChild("next", "after"), nullptr);

    // Saved returns its own copy of the bytes, so Loaded can refill the same file with them.
    const AIVariable loaded = Loaded(RecordBytes().Bytes(Saved(v)));
    ASSERT_NE(loaded.GetXMLValue(), nullptr);
    const XMLNode* read = loaded.GetXMLValue()->GetDocument().RootElement();
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->Attribute("folder"), "C:\\games\\");
    ASSERT_EQ(read->GetChildCount(), 3u);
    EXPECT_STREQ(read->GetChild(0u)->GetValue().GetText(), "C:\\games\\");
    EXPECT_STREQ(read->GetChild(1u)->GetValue().GetText(), "\\\\");
    EXPECT_STREQ(read->GetChild(2u)->GetValue().GetText(), "after");
}

TEST_F(AIVariableFileTest, ObjectsAndHashtablesStoreTheirTypeAlone) {
    AIVariable object;
    // Neither identifier reaches the record, which is why the object loaded from it below has ID
    // 0.
    object.SetObjectValue(0x1234, 77);
    EXPECT_EQ(Saved(object), TypeOnly(5).Get());
    const AIVariable loadedObject = Loaded(TypeOnly(5));
    EXPECT_EQ(loadedObject.GetType(), AIVariable::kTypeObject);
    EXPECT_EQ(loadedObject.GetObjectID(), 0u);

    AIVariable hashtable;
    hashtable.SetType(AIVariable::kTypeHashtable);
    AIVariable entry;
    entry.SetNumberValue(1);
    // The entry makes the check meaningful: a hashtable with contents still saves as the type byte
    // alone.
    hashtable.GetHashtableValue()->Add(String("k"), entry);
    EXPECT_EQ(Saved(hashtable), TypeOnly(6).Get());

    // Loading replaces what the value held: the hashtable record gives an empty one.
    oFile.Load(TypeOnly(6).Get());
    // Loaded into the existing value and not through Loaded(), which starts from a new one and
    // could not show that the old entry goes.
    hashtable.Load(oFile.Get());
    EXPECT_EQ(hashtable.GetHashtableValue()->GetCount(), 0u);
}

TEST_F(AIVariableFileTest, XMLFromATemplateResource) {
    // The record only says "Doc"; the file is found as Resources/XML/Doc.xml below the work path
    // set in SetUp.
    oFolder.WriteFile("Resources/XML/Doc.xml", "<doc v='2'/>");
    const AIVariable v = Loaded(XMLRecord("Doc"));
    ASSERT_NE(v.GetXMLValue(), nullptr);
    Resource* xmlTemplate = v.GetXMLValue()->GetXMLTemplate();
    ASSERT_NE(xmlTemplate, nullptr);
    // The value holds the only reference.
    EXPECT_EQ(xmlTemplate->GetRefCount(), 1u);
    EXPECT_STREQ(v.GetXMLValue()->GetDocument().RootElement()->Attribute("v"), "2");
    // A value made from a template saves the resource's name and not the document's text.
    EXPECT_EQ(Saved(v), XMLRecord("Doc").Get());

    // A copy is made from the template again.
    const AIVariable copy = v;
    // Both values share one template resource, and each holds a reference of its own, hence the
    // count of 2 below.
    EXPECT_EQ(copy.GetXMLValue()->GetXMLTemplate(), xmlTemplate);
    EXPECT_EQ(xmlTemplate->GetRefCount(), 2u);
    EXPECT_EQ(Saved(copy), XMLRecord("Doc").Get());

    // '<' anywhere makes the text a document; one that does not parse leaves it empty.
    EXPECT_TRUE(Loaded(XMLRecord("Doc<")).GetXMLValue()->IsEmpty());
    // Leading spaces do not turn the text into a resource name, and a document given as text has
    // no template.
    EXPECT_FALSE(Loaded(XMLRecord("  <x/>")).GetXMLValue()->IsEmpty());
    EXPECT_EQ(Loaded(XMLRecord("  <x/>")).GetXMLValue()->GetXMLTemplate(), nullptr);
}

TEST_F(AIVariableFileTest, XMLNamingAMissingResourceIsEmpty) {
    const AIVariable v = Loaded(XMLRecord("Nowhere"));
    ASSERT_EQ(v.GetType(), AIVariable::kTypeXML);
    EXPECT_TRUE(v.GetXMLValue()->IsEmpty());
    // The resource stands, empty, so the record keeps its name.
    EXPECT_EQ(Saved(v), XMLRecord("Nowhere").Get());
    // A name with ".." segments gives an empty document as well.
    EXPECT_TRUE(Loaded(XMLRecord("../../etc/passwd")).GetXMLValue()->IsEmpty());
}

TEST_F(AIVariableFileTest, DamagedRecords) {
    struct Case {
        const char* name;
        RecordBytes record;
        // The elements the loaded table keeps, as numbers (-1: nil).
        std::vector<float> elements;
    };
    // The count says 2, but the second section claims 1000 bytes where only 5 follow, so the table
    // ends after its first element.
    RecordBytes lyingSection;
    lyingSection.U8(4).U32(2).Section(NumberRecord(1)).U32(1000).U8(1).F32(2);
    // The middle section has length 0 and adds nothing, not even a nil: three sections give the
    // two elements 1 and 3.
    RecordBytes emptySection;
    emptySection.U8(4).U32(3).Section(NumberRecord(1)).U32(0).Section(NumberRecord(3));
    // The string claims 0xFFFFFFF0 characters while its section holds one. The section's own
    // length still leads to the number after it.
    RecordBytes longString;
    longString.U8(4).U32(2).Section(RecordBytes().U8(2).U32(0xFFFFFFF0).U8('a')).Section(NumberRecord(5));
    // In the last case two bytes stand where the four-byte count belongs, which gives an empty
    // table. In the elements, -2 marks a string expected to be empty.
    const Case cases[] = {
        {"unknown codes are nil, their sections skipped",
         TableRecord({RecordBytes().U8(8).F32(1), RecordBytes().U8(255).U32(7), NumberRecord(4)}),
         {-1, -1, 4}},
        {"a huge count stops with the bytes", TableRecord({NumberRecord(1), NumberRecord(2)}, 0xFFFFFFFF), {1, 2}},
        {"a count past the elements", TableRecord({NumberRecord(1)}, 3), {1}},
        {"a section running past the end cuts the table", lyingSection, {1}},
        {"an empty section holds no element", emptySection, {1, 3}},
        {"a string longer than its section reads empty", longString, {-2, 5}},
        {"no count at all", RecordBytes().U8(4).U16(1), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AIVariable v = Loaded(c.record);
        ASSERT_EQ(v.GetType(), AIVariable::kTypeTable);
        const AIVariable::Table& table = *v.GetTableValue();
        ASSERT_EQ(table.GetCount(), c.elements.size());
        for (u32 i = 0; i < table.GetCount(); ++i) {
            if (c.elements[i] == -1)
                EXPECT_EQ(table[i].GetType(), AIVariable::kTypeNil);
            else if (c.elements[i] == -2)
                EXPECT_EQ(table[i].GetStringLength(), 0u);
            else
                EXPECT_EQ(table[i].GetNumberValue(), c.elements[i]);
        }
        // Room is reserved for what the bytes can hold, not for what the count says.
        EXPECT_LE(table.GetCapacity(), c.record.Size());
    }
    // At the top level an unknown code and a record without a type byte both give nil.
    EXPECT_EQ(Loaded(RecordBytes().U8(9).F32(1)).GetType(), AIVariable::kTypeNil);
    EXPECT_EQ(Loaded(RecordBytes()).GetType(), AIVariable::kTypeNil);
}

TEST_F(AIVariableFileTest, DeepTablesAreCutAtTheLoadDepth) {
    RecordBytes record = NumberRecord(1);
    // Each round wraps the record in another one-element table, ending ten levels deeper than the
    // loader goes.
    for (u32 depth = 0; depth < AIVariable::kMaxLoadDepth + 10; ++depth) record = TableRecord({record});
    const AIVariable v = Loaded(record);
    const AIVariable* level = &v;
    u32 depth = 0;
    // Follows the only element of each table down to the first value that is not a table. The
    // pointer leads into v, which has to stay unchanged meanwhile.
    while (level->GetType() == AIVariable::kTypeTable) {
        ASSERT_EQ(level->GetTableValue()->GetCount(), 1u);
        level = &(*level->GetTableValue())[0];
        ++depth;
    }
    EXPECT_EQ(depth, AIVariable::kMaxLoadDepth);
    // The table one level too deep loads as nil, so the number at the bottom is never reached.
    EXPECT_EQ(level->GetType(), AIVariable::kTypeNil);
    // The part that was cut is still skipped, leaving the file at the end of the record.
    EXPECT_EQ(oFile.Get().GetPosition(), record.Size());
}

}  // namespace
