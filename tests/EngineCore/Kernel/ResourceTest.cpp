/*
 * Checks how a resource finds, reads and writes its file, using real files in a temporary folder.
 * A test typically names a resource, plants header and body bytes where the resource will look,
 * loads or saves, then compares fields, file bytes and log messages. Paths hang on the work path
 * held by the one shared Kernel, so it must be set before a resource is loaded or saved. The
 * recorded log grows until it is cleared, so each comparison covers all messages since the last
 * clear, in order.
 */
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestResource.h"

using namespace Velmora::EngineCore;
using Velmora::Test::LogRecorder;
using Velmora::Test::ResourceFileBytes;
using Velmora::Test::TemporaryFolder;
using Velmora::Test::TestResource;

namespace {

// Resources of type 9 ("AnimClips/", "ani") below a temporary work folder.
class ResourceTest : public ::testing::Test {
protected:
    // The Kernel outlives each test, so the path set here would carry over into the next one if
    // TearDown did not empty it.
    void SetUp() override { Kernel::GetInstance()->SetWorkPath(String(oFolder.GetPath().c_str())); }
    void TearDown() override { Kernel::GetInstance()->SetWorkPath(String("")); }

    std::string Work(const std::string& relative) const { return oFolder / relative; }

    // Members are destroyed in reverse order, so the resource and the log recorder go before the
    // folder they were used with.
    TemporaryFolder oFolder;
    LogRecorder oLog;
    TestResource oResource;
};

TEST_F(ResourceTest, HeaderVariantsRoundTrip) {
    struct Case {
        const char* tag;
        u8 variant;
    };
    // One resource goes through all three rounds, so each load must replace the variant of the
    // round before. A new resource already reports 3, so only the rounds for 2 and 1 show that the
    // value comes from the file.
    const Case cases[] = {{"WbX", 3}, {"WbI", 2}, {"WbP", 1}};
    oResource.SetName(String("Walk"));
    for (const Case& c : cases) {
        oFolder.WriteFile("Resources/AnimClips/Walk.ani", ResourceFileBytes(c.tag, TestResource::kVersion, "body"));
        ASSERT_TRUE(oResource.Load()) << c.tag;
        EXPECT_EQ(oResource.GetHeaderVariant(), c.variant);
        EXPECT_STREQ(oResource.sBody.GetText(), "body");
        // Saving writes back the tag it was read with.
        ASSERT_TRUE(oResource.Save(String()));
        EXPECT_EQ(TemporaryFolder::ReadFile(Work("Resources/AnimClips/Walk.ani")),
                  ResourceFileBytes(c.tag, TestResource::kVersion, "body"));
    }
    EXPECT_EQ(oLog.Get(), std::vector<std::string>());

    // A resource that was never read writes the kernel's default variant, "WbX".
    TestResource fresh;
    // This needs a new object: after the loop oResource still holds variant 1 from "WbP" and would
    // save that tag.
    EXPECT_EQ(fresh.GetHeaderVariant(), 3);
    fresh.SetName(String("Run"));
    fresh.sBody = "x";
    ASSERT_TRUE(fresh.Save(String()));
    EXPECT_EQ(TemporaryFolder::ReadFile(Work("Resources/AnimClips/Run.ani")),
              ResourceFileBytes("WbX", TestResource::kVersion, "x"));
}

TEST_F(ResourceTest, BadTagsFailBeforeTheVersion) {
    oResource.SetName(String("Walk"));
    // The tag must match exactly: wrong case, one letter too many, one too few, none at all and
    // reversed letters are all refused.
    for (const char* tag : {"wbx", "WBX", "WbXX", "Wb", "", "XbW"}) {
        oLog.Clear();
        oFolder.WriteFile("Resources/AnimClips/Walk.ani", ResourceFileBytes(tag, 1, "body"));
        File file;
        // Opening succeeds even with a bad tag; it is CheckHeader that reads and refuses it.
        ASSERT_TRUE(oResource.OpenForLoad(file, true, nullptr, false)) << tag;
        // The file holds version 1, so a value still at 77 afterwards shows that a refused tag
        // leaves the output argument untouched.
        u8 version = 77;
        EXPECT_FALSE(oResource.CheckHeader(file, version, TestResource::kVersion)) << tag;
        EXPECT_EQ(version, 77) << tag;
        EXPECT_EQ(oResource.GetHeaderVariant(), 3) << tag;
        EXPECT_EQ(oLog.Get(), std::vector<std::string>{"3:Trying to load corrupted resource file 'Walk'"}) << tag;
        // Load must refuse the same file. This comes after the log comparison, and the next round
        // clears whatever it logs.
        EXPECT_FALSE(oResource.Load());
    }
}

TEST_F(ResourceTest, NewerVersionWarnsAndLoads) {
    oResource.SetName(String("Walk"));
    oFolder.WriteFile("Resources/AnimClips/Walk.ani", ResourceFileBytes("WbI", TestResource::kVersion + 1, "later"));
    ASSERT_TRUE(oResource.Load());
    EXPECT_EQ(oResource.iVersionRead, TestResource::kVersion + 1);
    EXPECT_STREQ(oResource.sBody.GetText(), "later");
    EXPECT_EQ(oLog.Get(), std::vector<std::string>{
                              "3:Trying to load resource file 'Walk' which has been saved in a more recent format"});
}

TEST_F(ResourceTest, LoadAndSavePaths) {
    struct Case {
        Resource::Type type;
        const char* name;
        const char* extension;
        const char* load;
        const char* save;
    };
    // For loading, the folders in the name go before "Resources/"; for saving, they go below the
    // type's folder. "A/B/C" thus loads from "A/B/Resources/Scripts/C.lua" but saves to
    // "Resources/Scripts/A/B/C.lua". The "jpg" override changes only the load path. A name ending
    // in a slash keeps its folder on both sides, and the unused type has neither folder nor
    // extension, yet the dot stays.
    const Case cases[] = {
        {Resource::kTypeTexture, "Rock", nullptr, "Resources/Textures/Rock.tga", "Resources/Textures/Rock.tga"},
        {Resource::kTypeTexture, "Levels/Rock", "jpg", "Levels/Resources/Textures/Rock.jpg",
         "Resources/Textures/Levels/Rock.tga"},
        {Resource::kTypeScript, "A/B/C", nullptr, "A/B/Resources/Scripts/C.lua", "Resources/Scripts/A/B/C.lua"},
        {Resource::kTypePixelMap, "Levels/", nullptr, "Levels/Resources/PixelMaps/Levels/.pmp",
         "Resources/PixelMaps/Levels/.pmp"},
        {Resource::kTypeUnused, "X", nullptr, "Resources/X.", "Resources/X."},
    };
    // The root carries its own slash so that it can be put straight before the expected path; with
    // the empty root the paths stay relative.
    for (const std::string& root : {oFolder.GetPath() + "/", std::string()}) {
        Kernel::GetInstance()->SetWorkPath(String(root.c_str()));
        for (const Case& c : cases) {
            TestResource resource(c.type);
            resource.SetName(String(c.name));
            EXPECT_EQ(std::string(resource.GetFilePathForLoad(c.extension, false).GetText()), root + c.load);
            EXPECT_EQ(std::string(resource.GetFilePathForSave().GetText()), root + c.save);
        }
    }
    EXPECT_EQ(oLog.Get(), std::vector<std::string>());

    // A number outside 1 to 24 falls back on "Unknown/" and "xxx", with one warning per lookup.
    TestResource unknown(static_cast<Resource::Type>(25));
    unknown.SetName(String("X"));
    // The loop ended with an empty work path, so no root is expected here. This single call looks
    // up both folder and extension, which gives the two warnings below.
    EXPECT_STREQ(unknown.GetFilePathForSave().GetText(), "Resources/Unknown/X.xxx");
    EXPECT_EQ(oLog.Get(), std::vector<std::string>(2, "0:Unknown resource type"));
}

TEST_F(ResourceTest, OpenForLoadFailures) {
    File file;
    EXPECT_FALSE(oResource.OpenForLoad(file, true, nullptr, false));
    oResource.SetName(String("Missing"));
    EXPECT_FALSE(oResource.OpenForLoad(file, true, nullptr, false));
    // The name itself is refused, so the message quotes it instead of a file path.
    oResource.SetName(String("../Escape"));
    EXPECT_FALSE(oResource.OpenForLoad(file, true, nullptr, false));
    EXPECT_EQ(oLog.Get(), (std::vector<std::string>{
                              "3:Trying to load a resource file with an empty name",
                              "3:Cannot open resource file '" + Work("Resources/AnimClips/Missing.ani") + "' for load",
                              "3:Bad resource file name: '../Escape'"}));
}

TEST_F(ResourceTest, SaveRules) {
    EXPECT_FALSE(oResource.Save(String()));
    oResource.SetName(String("Walk"));
    oResource.SetSavable(false);
    // The target lies inside the work folder, so only the savable flag can cause this refusal.
    EXPECT_FALSE(oResource.Save(String(Work("Elsewhere.ani").c_str())));
    EXPECT_EQ(oLog.Get(), (std::vector<std::string>{"3:Trying to save a resource with no file name",
                                                    "3:Trying to save a resource that cannot be saved"}));

    // Explicit targets stay inside the work folder, given below it or relative to it.
    oResource.SetSavable(true);
    oLog.Clear();
    ASSERT_TRUE(oResource.Save(String(Work("Copy.ani").c_str())));
    EXPECT_EQ(TemporaryFolder::ReadFile(Work("Copy.ani")), ResourceFileBytes("WbX", TestResource::kVersion, ""));
    // Writing a file there first makes sure that the folder "Sub" exists before the save.
    oFolder.WriteFile("Sub/.keep", "");
    ASSERT_TRUE(oResource.Save(String("Sub/Relative.ani")));
    EXPECT_EQ(TemporaryFolder::ReadFile(Work("Sub/Relative.ani")).size(), 12u);
    EXPECT_EQ(oLog.Get(), std::vector<std::string>());
    // "Sub/../../outside.ani" goes down one level and up two, ending above the work folder. The
    // backslash target is refused though it has no "..". The message quotes each target as it was
    // given.
    for (const char* target : {"/tmp/outside.ani", "../outside.ani", "Sub/../../outside.ani", "a\\b.ani"}) {
        oLog.Clear();
        EXPECT_FALSE(oResource.Save(String(target))) << target;
        EXPECT_EQ(oLog.Get(),
                  std::vector<std::string>{std::string("3:Trying to save a resource outside the work folder: '") +
                                           target + "'"});
    }
    // A name that climbs out of the resource folders cannot be saved either.
    oLog.Clear();
    // The save path starts two folders deep, in "Resources/AnimClips/", so three steps up end one
    // level above the work folder. The message shows the path with its ".." parts still in place.
    oResource.SetName(String("../../../outside"));
    EXPECT_FALSE(oResource.Save(String()));
    EXPECT_EQ(oLog.Get(), std::vector<std::string>{"3:Trying to save a resource outside the work folder: '" +
                                                   Work("Resources/AnimClips/../../../outside.ani") + "'"});
}

}  // namespace
