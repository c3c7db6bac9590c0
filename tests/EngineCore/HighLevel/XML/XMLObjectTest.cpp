/*
 * Takes XML documents through building from strings, files, streams and a template resource, and
 * reads the results back mostly as dumped text. The fixture points the kernel's work path at a
 * temporary folder, so relative file names and the resource's load and save paths resolve inside
 * it. The tests reuse an object across good and refused builds, because what a refusal leaves
 * behind depends on the source. Their steps therefore build on each other and cannot be reordered
 * freely.
 */
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/XML/XMLObject.h"
#include "EngineCore/HighLevel/XML/XMLTemplate.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::EngineCore;
using Velmora::Test::TemporaryFolder;

namespace {

// A refused dump is only an EXPECT failure, since ASSERT cannot be used in a function that returns
// a value; the caller's comparison still runs.
std::string Dump(const XMLObject& object) {
    String text;
    EXPECT_TRUE(object.DumpToString(text));
    return text.GetText();
}

// The work path belongs to the kernel singleton and outlives a test, so TearDown replaces it while
// the folder, a member of the fixture, still exists.
class XMLObjectTest : public ::testing::Test {
protected:
    void SetUp() override { Kernel::GetInstance()->SetWorkPath(String(oFolder.GetPath().c_str())); }
    void TearDown() override { Kernel::GetInstance()->SetWorkPath(String("")); }
    TemporaryFolder oFolder;
};

TEST_F(XMLObjectTest, BuildsFromStringsAndDumps) {
    XMLObject object;
    EXPECT_TRUE(object.IsEmpty());
    EXPECT_EQ(object.GetStatus(), 0);
    ASSERT_TRUE(object.CreateFromString("<r><b>x</b></r>"));
    EXPECT_EQ(Dump(object), "<r>\r\n\t<b>x</b>\r\n</r>");
    // An empty or null string is refused without touching the document, so the tree built above
    // survives, unlike after the failed parse below.
    EXPECT_FALSE(object.CreateFromString(""));
    EXPECT_FALSE(object.CreateFromString(nullptr));
    EXPECT_FALSE(object.IsEmpty());

    // A failed parse empties the document and blocks the dumps until the next build.
    EXPECT_FALSE(object.CreateFromString("<a>"));
    EXPECT_TRUE(object.IsEmpty());
    String text;
    Buffer buffer;
    EXPECT_FALSE(object.DumpToString(text));
    EXPECT_FALSE(object.DumpToBuffer(buffer));
    EXPECT_FALSE(object.DumpToFile((oFolder / "refused.xml").c_str()));
    EXPECT_FALSE(Velmora::EngineCore::FileUtils::FileExists(String((oFolder / "refused.xml").c_str())));

    ASSERT_TRUE(object.CreateFromString("<a/>"));
    EXPECT_EQ(Dump(object), "<a/>");
    // DumpToBuffer appends: these 3 bytes stay in front and the 4 of the dump follow, 7 in all
    // with no terminator counted.
    buffer.AddData(3, "pre");
    ASSERT_TRUE(object.DumpToBuffer(buffer));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize()), "pre<a/>");
    object.Empty();
    EXPECT_TRUE(object.IsEmpty());
}

TEST_F(XMLObjectTest, FilesAndStreams) {
    XMLObject object;
    const std::string path = oFolder.WriteFile("doc.xml", "<?xml version=\"1.0\"?>\n<r a=\"1\"><b/></r>\n");
    ASSERT_TRUE(object.CreateFromFile(path.c_str()));
    // The dump is laid out anew, not copied: line feeds become CR LF, the child gets a tab, and a
    // space precedes the end of a tag with attributes.
    EXPECT_EQ(Dump(object), "<?xml version=\"1.0\" ?>\r\n<r a=\"1\" >\r\n\t<b/>\r\n</r>");
    // A relative path is found below the work path.
    ASSERT_TRUE(object.CreateFromFile("doc.xml"));

    // A missing file, like the file without content below, empties the object, whereas an empty
    // string given to CreateFromString keeps it.
    EXPECT_FALSE(object.CreateFromFile((oFolder / "missing.xml").c_str()));
    EXPECT_TRUE(object.IsEmpty());
    ASSERT_TRUE(object.CreateFromString("<a/>"));
    EXPECT_FALSE(object.CreateFromFile(oFolder.WriteFile("empty.xml", "").c_str()));
    EXPECT_TRUE(object.IsEmpty());
    EXPECT_FALSE(object.CreateFromFile(nullptr));

    ASSERT_TRUE(object.CreateFromString("<r><b>x</b></r>"));
    ASSERT_TRUE(object.DumpToFile((oFolder / "out.xml").c_str()));
    EXPECT_EQ(TemporaryFolder::ReadFile(oFolder / "out.xml"), "<r>\r\n\t<b>x</b>\r\n</r>");
    EXPECT_FALSE(object.DumpToFile((oFolder / "no/such/folder/out.xml").c_str()));

    // Save appends to a file's stream; Load reads a stream back (an empty one empties).
    File file;
    ASSERT_TRUE(file.OpenForSave((oFolder / "saved.xml").c_str(), false, 64));
    ASSERT_TRUE(object.Save(file));
    XMLObject loaded;
    // Load follows Save on the same open file with no rewind by the caller, and still gets the
    // whole document.
    ASSERT_TRUE(loaded.Load(file));
    EXPECT_EQ(Dump(loaded), Dump(object));
    file.GetStream().SetDataSize(0);
    // The result is true although no document was read, so callers must ask IsEmpty as well.
    EXPECT_TRUE(loaded.Load(file));
    EXPECT_TRUE(loaded.IsEmpty());
    file.Close();
}

TEST_F(XMLObjectTest, TemplateResource) {
    XMLTemplate* resource = nullptr;
    ASSERT_TRUE(XMLTemplate::Create(&resource));
    EXPECT_EQ(resource->GetType(), Resource::kTypeXML);
    EXPECT_TRUE(resource->GetFlags() & Resource::kFlagSavable);

    // Save refuses a resource without a name.
    EXPECT_FALSE(resource->Save(String()));

    resource->SetName(String("Levels/Config"));
    // For a name with a folder the two paths differ: loading puts Levels before Resources/XML,
    // saving puts it after. Load therefore does not read the file that Save wrote.
    EXPECT_EQ(std::string(resource->GetFilePathForLoad(nullptr, false).GetText()),
              oFolder.GetPath() + "/Levels/Resources/XML/Config.xml");
    EXPECT_EQ(std::string(resource->GetFilePathForSave().GetText()),
              oFolder.GetPath() + "/Resources/XML/Levels/Config.xml");

    resource->SetText(String("<c v='1'/>"));
    EXPECT_FALSE(resource->Save(String()));  // the folder does not exist yet
    oFolder.WriteFile("Resources/XML/Levels/Config.xml", "old");
    ASSERT_TRUE(resource->Save(String()));
    EXPECT_EQ(TemporaryFolder::ReadFile(oFolder / "Resources/XML/Levels/Config.xml"), "<c v='1'/>");

    // Load reads from the load path; a missing file leaves the text as it was.
    oFolder.WriteFile("Levels/Resources/XML/Config.xml", "<c v='2'/>\n");
    ASSERT_TRUE(resource->Load());
    EXPECT_STREQ(resource->GetText().GetText(), "<c v='2'/>\n");
    resource->SetName(String("Missing"));
    EXPECT_TRUE(resource->Load());
    EXPECT_STREQ(resource->GetText().GetText(), "<c v='2'/>\n");
    // Reload also reports success for the missing file but, unlike Load, clears the text.
    EXPECT_TRUE(resource->Reload());
    EXPECT_STREQ(resource->GetText().GetText(), "");

    // The object holds one reference, and keeps it across a refused build.
    resource->SetText(String("<c v='2'/>"));
    {
        XMLObject object;
        ASSERT_TRUE(object.CreateFromResource(resource));
        // One reference is the test's own from Create, the other the object's; building again from
        // the same resource leaves 2, not 3.
        EXPECT_EQ(resource->GetRefCount(), 2u);
        EXPECT_STREQ(object.GetDocument().RootElement()->Attribute("v"), "2");
        ASSERT_TRUE(object.CreateFromResource(resource));
        EXPECT_EQ(resource->GetRefCount(), 2u);
        EXPECT_FALSE(object.CreateFromResource(nullptr));
        EXPECT_TRUE(object.IsEmpty());
        // The refused null emptied the document but did not let go of the resource.
        EXPECT_EQ(object.GetXMLTemplate(), resource);
        resource->SetText(String());
        EXPECT_FALSE(object.CreateFromResource(resource));
        EXPECT_EQ(resource->GetRefCount(), 2u);
    }
    EXPECT_EQ(resource->GetRefCount(), 1u);
    resource->Release();
}

}  // namespace
