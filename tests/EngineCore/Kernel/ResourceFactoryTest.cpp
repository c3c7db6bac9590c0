/*
 * Checks the factory that finds, loads, lists and releases resources, mostly through test
 * resources that count their creations, loads and destructions. The fixture starts the kernel in a
 * temporary folder for each test; files are written there or packed, a lookup goes through the
 * factory, and the outcome is read from reference counts, static counters and the recorded log.
 * Named and temporary resources are listed without a reference of the factory's own, while the
 * load-pending and processing lists do add one. That is why tests release what they create, and
 * why a list left unflushed keeps a resource alive. A test that shuts the kernel down has to start
 * it again before it ends, because the teardown shuts it down once more.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/XML/XMLTemplate.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestPacks.h"
#include "tests/support/TestResource.h"

using namespace Velmora::EngineCore;
using Velmora::Test::LogRecorder;
using Velmora::Test::MakePack;
using Velmora::Test::ResourceFileBytes;
using Velmora::Test::TemporaryFolder;
using Velmora::Test::TestEntry;
using Velmora::Test::TestResource;
using Velmora::Tools::PackWriter;

namespace {

// One recorded line per element, written as a number, a colon and the message: in these tests 0
// goes with failed allocations, 1 with the dump and 3 with refused names and failed loads.
typedef std::vector<std::string> Lines;

const String kNoProfile;

// A started kernel working in a temporary folder, whose factory makes test resources for the
// textures (1), animation clips (9) and sounds (12).
class ResourceFactoryTest : public ::testing::Test {
protected:
    // The kernel comes first because it creates the factory. A fatal failure in here makes gtest
    // skip the test body but still run TearDown, where deleting a null pLog does no harm.
    void SetUp() override {
        ASSERT_TRUE(Kernel::GetInstance()->Init(Kernel::kModeRuntime));
        Kernel::GetInstance()->SetWorkPath(String(oFolder.GetPath().c_str()));
        pFactory = Kernel::GetInstance()->GetResourceFactory();
        ASSERT_NE(pFactory, nullptr);
        pFactory->SetCreateFunction(Resource::kTypeTexture, TestResource::Create<Resource::kTypeTexture>);
        pFactory->SetCreateFunction(Resource::kTypeAnimClip, TestResource::Create<Resource::kTypeAnimClip>);
        pFactory->SetCreateFunction(Resource::kTypeSound, TestResource::Create<Resource::kTypeSound>);
        // The counters are static and would carry over from the previous test; several tests
        // compare them with absolute numbers.
        TestResource::iCreateCount = TestResource::iLoadCount = TestResource::iDestroyCount = 0;
        // Created last, after the kernel has started, so tests can compare the whole log with an
        // exact list of lines.
        pLog = new LogRecorder;
    }
    // The recorder goes before the shutdown, so messages from the shutdown are not recorded unless
    // a test shuts the kernel down itself. The log is set up again afterwards for whatever runs
    // next.
    void TearDown() override {
        delete pLog;
        Kernel::GetInstance()->Shutdown();
        Log::Init();
    }

    // The cast relies on animation clips being made by TestResource::Create. A result that is not
    // null carries a reference the caller has to release, whether it was loaded now or found
    // already registered.
    TestResource* Get(const char* name, bool quiet = false) {
        return static_cast<TestResource*>(
            pFactory->GetResource(Resource::kTypeAnimClip, String(name), kNoProfile, quiet));
    }
    // Puts a valid resource header in front of the body; after a load the body alone is found in
    // sBody.
    void WriteClip(const std::string& relative, const std::string& body) {
        oFolder.WriteFile(relative, ResourceFileBytes("WbX", TestResource::kVersion, body));
    }
    // Loads a pack of the entries and hands it to the kernel's file manager.
    void AddPack(const std::vector<TestEntry>& entries) {
        // The file name is fixed, so a second call in the same test would write over the first
        // pack.
        const std::string path = oFolder.WriteFile("test.ypk", MakePack(PackWriter::Options(), entries));
        PakFile* pak = nullptr;
        // A fatal assertion in a helper leaves the helper only: the calling test goes on and fails
        // at its next lookup.
        ASSERT_TRUE(Alloc(pak, true, "ResourceFactoryTest", __LINE__, 0));
        ASSERT_TRUE(pak->LoadPakFile(String(path.c_str()), false, nullptr, String(), 0, false));
        Kernel::GetInstance()->GetFileManager()->AddPakFile(pak);
        // Once this is on, a file present both in the pack and in the folder is taken from the
        // pack, as SameNamesFromFolderAndPack shows.
        pak->SetUsePakSystem(true);
    }

    // As a member it is destroyed after TearDown, so the folder still exists while the kernel
    // shuts down.
    TemporaryFolder oFolder;
    ResourceFactory* pFactory = nullptr;
    LogRecorder* pLog = nullptr;
};

TEST(ResourceTypes, Table) {
    struct Row {
        const char* folder;
        u32 extensions;
        const char* first;
        u8 priority;
        bool references;
    };
    // Row n describes type n + 1. The priorities 0 to 22 each occur once, with 255 for the row
    // without a folder. Types that can hold references take 0 to 10 and the others 11 to 22, so a
    // new type has to be placed in that order, not simply added at the end.
    const Row rows[] = {
        {"Textures/", 9, "tga", 22, false},
        {"Meshes/", 1, "msh", 4, true},
        {"Materials/", 1, "mat", 1, true},
        {"Fonts/", 1, "fnt", 5, true},
        {"Scripts/", 2, "lua", 11, false},
        {"XML/", 1, "xml", 12, false},
        {"", 0, "", 255, true},
        {"AIModels/", 1, "aim", 8, true},
        {"AnimClips/", 1, "ani", 13, false},
        {"AnimBanks/", 1, "anb", 9, true},
        {"Skeletons/", 1, "ske", 14, false},
        {"Sounds/", 1, "snd", 20, false},
        {"Musics/", 1, "mus", 21, false},
        {"Particles/", 1, "par", 6, true},
        {"Cursors/", 1, "cur", 15, false},
        {"Movies/", 1, "ogg", 16, false},
        {"TextureClips/", 1, "txc", 7, true},
        {"SoundBanks/", 1, "snb", 10, true},
        {"HUD/", 1, "hud", 0, true},
        {"Trails/", 1, "tra", 2, true},
        {"TextureCubes/", 1, "tcm", 3, true},
        {"RenderMaps/", 1, "rmp", 17, false},
        {"HeightMaps/", 1, "hmp", 18, false},
        {"PixelMaps/", 1, "pmp", 19, false},
    };
    // Type 0 stands for no type and has no row, hence the start at 1 and the shift by one in the
    // index.
    for (u32 type = 1; type <= 24; ++type) {
        const Row& row = rows[type - 1];
        const Resource::Type t = static_cast<Resource::Type>(type);
        EXPECT_STREQ(ResourceFactory::GetResourceTypeFolder(t), row.folder) << type;
        EXPECT_EQ(ResourceFactory::GetResourceTypeExtensionCount(t), row.extensions) << type;
        EXPECT_STREQ(ResourceFactory::GetResourceTypeExtension(t, 0), row.first) << type;
        EXPECT_EQ(ResourceFactory::GetResourceTypeLoadingPriority(t), row.priority) << type;
        EXPECT_EQ(ResourceFactory::CanResourceTypeHaveReferences(t), row.references) << type;
        EXPECT_EQ(ResourceFactory::CanResourceTypeBeStreamed(t), type == 16) << type;
    }
    // Index 8 is the last of the nine texture extensions. An index past the end gives an empty
    // text, as the script type shows with index 2 for its two extensions.
    EXPECT_STREQ(ResourceFactory::GetResourceTypeExtension(Resource::kTypeTexture, 8), "gxt");
    EXPECT_STREQ(ResourceFactory::GetResourceTypeExtension(Resource::kTypeScript, 1), "lub");
    EXPECT_STREQ(ResourceFactory::GetResourceTypeExtension(Resource::kTypeScript, 2), "");
    EXPECT_EQ(ResourceFactory::GetResourceTypeLoadingPriority(Resource::kTypeNone), 255);
    // A type beyond the table gets the same priority as no type, but the two differ on references:
    // no type has none, an out-of-range one is assumed to have them.
    EXPECT_EQ(ResourceFactory::GetResourceTypeLoadingPriority(static_cast<Resource::Type>(99)), 255);
    EXPECT_FALSE(ResourceFactory::CanResourceTypeHaveReferences(Resource::kTypeNone));
    EXPECT_TRUE(ResourceFactory::CanResourceTypeHaveReferences(static_cast<Resource::Type>(99)));
}

TEST(ResourceTypes, FromExtensionAndFileName) {
    LogRecorder log;
    struct Case {
        const char* text;
        u32 type;
    };
    // The extension lookup is case-sensitive, so "TGA" gives 0, and a three-letter extension that
    // is not known gives 0 without a warning.
    const Case extensions[] = {{"tga", 1},  {"jpg", 1},  {"tpl", 1},  {"gxt", 0},  {"TGA", 0},
                               {"msh", 2},  {"lua", 5},  {"lub", 5},  {"xml", 6},  {"aim", 8},
                               {"ske", 11}, {"ogg", 16}, {"hud", 19}, {"pmp", 24}, {"abc", 0}};
    for (const Case& c : extensions)
        EXPECT_EQ(ResourceFactory::GetResourceTypeFromExtension(String(c.text)), c.type) << c.text;
    EXPECT_EQ(log.Get(), Lines());
    // The length is what earns the warning: two, four or no characters are refused as malformed,
    // while three unknown ones are merely not found.
    for (const char* bad : {"tg", "tgax", ""}) {
        log.Clear();
        EXPECT_EQ(ResourceFactory::GetResourceTypeFromExtension(String(bad)), 0u) << bad;
        EXPECT_EQ(log.Get(), Lines{std::string("3:Invalid file extension ( '") + bad + "' )"});
    }

    log.Clear();
    // File names are matched without regard to case, unlike bare extensions. Only the part after
    // the last dot counts, so "rock.tga.bak" has an unknown extension and is no texture, again
    // without a warning.
    const Case names[] = {{"Rock.TGA", 1}, {"a.tga", 1}, {"Levels/Walk.Ani", 9}, {"x.GXT", 0}, {"rock.tga.bak", 0}};
    for (const Case& c : names)
        EXPECT_EQ(ResourceFactory::GetResourceTypeFromFileName(String(c.text)), c.type) << c.text;
    EXPECT_EQ(log.Get(), Lines());
    // These lack a name before the dot, a dot, or a third letter after it. Each gives one warning
    // that quotes the whole name.
    for (const char* bad : {".tga", "tga", "rock_tga", "rock.tg"}) {
        log.Clear();
        EXPECT_EQ(ResourceFactory::GetResourceTypeFromFileName(String(bad)), 0u) << bad;
        EXPECT_EQ(log.Get(),
                  Lines{std::string("3:Invalid file name ( '") + bad + "' ) : format must be 'filename.ext'"});
    }
}

TEST_F(ResourceFactoryTest, KernelOwnsTheFactory) {
    Kernel* kernel = Kernel::GetInstance();
    Resource* rock = pFactory->CreatePersistantResource(Resource::kTypeTexture, String("Rock"));
    kernel->Shutdown();
    EXPECT_EQ(kernel->GetResourceFactory(), nullptr);
    // The factory reported what it still held, and was deleted without releasing it.
    EXPECT_TRUE(pLog->Has("1:    [000] Textures:       'Rock' (ref:1)"));
    EXPECT_EQ(TestResource::iDestroyCount, 0);
    // The caller's reference outlives the factory, so the release has to work without one and
    // destroys the resource.
    rock->Release();  // nothing left to unregister from
    EXPECT_EQ(TestResource::iDestroyCount, 1);
    // Gives TearDown a running kernel to shut down.
    ASSERT_TRUE(kernel->Init(Kernel::kModeRuntime));
}

TEST_F(ResourceFactoryTest, GetResourceLoadsOnceAndCounts) {
    WriteClip("Resources/AnimClips/Walk.ani", "steps");
    TestResource* walk = Get("Walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_STREQ(walk->sBody.GetText(), "steps");
    // One reference, the caller's: the table does not count as an owner.
    EXPECT_EQ(walk->GetRefCount(), 1u);
    // The mask limits the check to these two flags, so others may be set without failing it.
    EXPECT_EQ(walk->GetFlags() & (Resource::kFlagLoaded | Resource::kFlagPersistent),
              Resource::kFlagLoaded | Resource::kFlagPersistent);
    EXPECT_TRUE(pFactory->IsResourceLoaded(Resource::kTypeAnimClip, String("Walk"), kNoProfile));
    // The second lookup returns the registered object and adds a reference instead of reading the
    // file again, so the load count stays at 1.
    EXPECT_EQ(Get("Walk"), walk);
    EXPECT_EQ(walk->GetRefCount(), 2u);
    EXPECT_EQ(TestResource::iLoadCount, 1);
    EXPECT_EQ(pFactory->GetLoadedPersistantResourceCount(), 1u);
    walk->Release();
    walk->Release();
    // The second release drops the count from 1 to 0, and the dying resource takes its own entry
    // out of the table.
    EXPECT_EQ(pFactory->SearchResource(Resource::kTypeAnimClip, String("Walk"), kNoProfile), nullptr);
    EXPECT_EQ(pFactory->GetLoadedPersistantResourceCount(), 0u);
    EXPECT_EQ(pLog->Get(), Lines());
}

TEST_F(ResourceFactoryTest, QuietModeLetsOnlyTheBadNameThrough) {
    EXPECT_EQ(Get("Missing", true), nullptr);
    EXPECT_EQ(pLog->Get(), Lines());
    EXPECT_EQ(Get("", true), nullptr);
    EXPECT_EQ(pLog->Get(), Lines{"3:Bad resource file name"});
    // Quiet mode raises this counter for the duration of a lookup. Both failing paths must lower
    // it again, or warnings would stay off for everything that follows.
    EXPECT_EQ(Log::iDisableWarningsCounter, 0);

    // Nothing remembers a failed load: the next lookup tries again, with its warnings.
    pLog->Clear();
    EXPECT_EQ(Get("Missing"), nullptr);
    EXPECT_EQ(pLog->Get(),
              (Lines{"3:Cannot open resource file '" + (oFolder / "Resources/AnimClips/Missing.ani") + "' for load",
                     "3:Could not load resource 'Missing'"}));
    // Two loads for the two lookups of "Missing"; the empty name was refused before a resource was
    // made. Both failed resources were destroyed and not leaked.
    EXPECT_EQ(TestResource::iLoadCount, 2);
    EXPECT_EQ(TestResource::iDestroyCount, 2);
}

TEST_F(ResourceFactoryTest, TemporaryNamesAndCrossTypeSearch) {
    Resource* texture = pFactory->CreateTemporaryResource(Resource::kTypeTexture);
    EXPECT_EQ(pFactory->CreateTemporaryResource(Resource::kTypeUnused), nullptr);  // the counter stays
    Resource* sound = pFactory->CreateTemporaryResource(Resource::kTypeSound);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(sound, nullptr);
    EXPECT_STREQ(texture->GetName().GetText(), "Temporary resource 0");
    EXPECT_STREQ(sound->GetName().GetText(), "Temporary resource 1");
    EXPECT_EQ(pFactory->GetLoadedTemporaryResourceCount(), 2u);

    // A lookup of another type finds the temporary sound by name; the caller checks the type.
    Resource* found = pFactory->GetResource(Resource::kTypeAnimClip, String("Temporary resource 1"), kNoProfile, false);
    // Temporary names are searched across all types, so the requested type does not vouch for the
    // result, and casting it unchecked would be wrong. The found resource gained a reference like
    // any other lookup result.
    EXPECT_EQ(found, sound);
    EXPECT_EQ(found->GetType(), Resource::kTypeSound);
    EXPECT_EQ(sound->GetRefCount(), 2u);
    found->Release();
    texture->Release();
    sound->Release();
    EXPECT_EQ(pFactory->GetLoadedTemporaryResourceCount(), 0u);
    // The number is never given back: with all earlier temporaries released, the next name is
    // still 2 and not 0.
    EXPECT_STREQ(pFactory->CreateTemporaryResource(Resource::kTypeTexture)->GetName().GetText(),
                 "Temporary resource 2");
    // Nothing kept a pointer to the last resource, so the factory has to release it.
    pFactory->ReleaseAllResources();
}

// A name borne by temporary resources of several types is found in the lists' order (type after
// type, then listing order) whatever the order they took it in; a name is found while any listed
// resource bears it and no longer once the last one leaves or takes another name.
TEST_F(ResourceFactoryTest, TemporaryNameLookupFollowsTheLists) {
    Resource* sound = pFactory->CreateTemporaryResource(Resource::kTypeSound);
    Resource* texture = pFactory->CreateTemporaryResource(Resource::kTypeTexture);
    // A generic resource is made but not listed; it becomes findable with AddTemporaryResource
    // below.
    Resource* clip = pFactory->CreateGenericResource(Resource::kTypeAnimClip);
    // Asks for a sound every time, yet the results include textures and clips, since the type does
    // not narrow the search among temporaries.
    auto search = [&](const char* name) {
        return pFactory->SearchResource(Resource::kTypeSound, String(name), kNoProfile);
    };
    sound->SetName(String("Shared"));
    clip->SetName(String("Shared"));  // named before it is listed
    pFactory->AddTemporaryResource(clip);
    // The sound took the name first, but clips (9) come before sounds (12) in the lists. The
    // texture (1) then goes ahead of both as soon as it takes the name.
    EXPECT_EQ(search("Shared"), clip);
    texture->SetName(String("Shared"));
    EXPECT_EQ(search("Shared"), texture);
    // The texture's given name, which it lost when it was renamed, no longer finds it.
    EXPECT_EQ(search("Temporary resource 1"), nullptr);
    texture->SetName(String("Other"));
    EXPECT_EQ(search("Other"), texture);
    EXPECT_EQ(search("Shared"), clip);
    clip->Release();
    EXPECT_EQ(search("Shared"), sound);
    sound->Release();
    EXPECT_EQ(search("Shared"), nullptr);
    EXPECT_FALSE(pFactory->IsResourceLoaded(Resource::kTypeSound, String("Shared"), kNoProfile));
    pFactory->ReleaseAllResources();
    EXPECT_EQ(search("Other"), nullptr);
    // Checks that a name emptied by ReleaseAllResources can be taken again and finds the new
    // bearer, not a leftover of the old one.
    Resource* again = pFactory->CreateTemporaryResource(Resource::kTypeSound);
    again->SetName(String("Other"));
    EXPECT_EQ(search("Other"), again);
    again->Release();
}

// Temporary resources leave their list in any order while the others keep the order they were
// listed in: the dump, the first-of-a-name lookup and later additions see that order, the count
// follows, a resource listed twice is held once, and releasing everything releases each once.
TEST_F(ResourceFactoryTest, TemporaryResourcesLeaveInAnyOrder) {
    std::vector<Resource*> sounds;
    // The factory is new in each test and numbers from 0, so the number in a resource's name
    // equals its index here.
    for (int i = 0; i < 12; ++i) sounds.push_back(pFactory->CreateTemporaryResource(Resource::kTypeSound));
    // Already listed, so nothing changes: the list below still has 12 entries.
    pFactory->AddTemporaryResource(sounds[3]);
    // Reads the order of the list from the dump. The searched text is 20 characters long including
    // its opening quote, so the number starts at position at + 20, and stoi stops at the closing
    // quote. Renamed resources do not match and are left out.
    auto listed = [&]() {
        pLog->Clear();
        pFactory->DumpContent();
        std::vector<int> numbers;
        for (const std::string& line : pLog->Get()) {
            const size_t at = line.find("'Temporary resource ");
            if (at != std::string::npos) numbers.push_back(std::stoi(line.substr(at + 20)));
        }
        return numbers;
    };
    EXPECT_EQ(listed().size(), 12u);
    // The oldest first, then from the middle and the end: holes at every place, swept out on the way.
    const int order[] = {0, 1, 5, 11, 10, 2, 7};
    // After the seven releases 3, 4, 6, 8 and 9 remain, in that order.
    std::vector<int> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (int index : order) {
        sounds[index]->Release();
        expected.erase(std::find(expected.begin(), expected.end(), index));
        EXPECT_EQ(listed(), expected) << index;
        EXPECT_EQ(pFactory->GetLoadedTemporaryResourceCount(), expected.size()) << index;
    }
    // The listing hands out the same resources in the same order, stepping over the holes.
    Array<Resource*, Memory::kCategoryResources> held;
    pFactory->GetTemporaryResources(held);
    std::vector<Resource*> heldExpected;
    for (int index : expected) heldExpected.push_back(sounds[index]);
    EXPECT_EQ(std::vector<Resource*>(held.begin(), held.end()), heldExpected);
    // Number 8 takes the name before number 4, but 4 stands earlier in the list and is the one
    // found.
    sounds[8]->SetName(String("Twin"));
    sounds[4]->SetName(String("Twin"));
    EXPECT_EQ(pFactory->SearchResource(Resource::kTypeTexture, String("Twin"), kNoProfile), sounds[4]);
    sounds[4]->Release();
    EXPECT_EQ(pFactory->SearchResource(Resource::kTypeTexture, String("Twin"), kNoProfile), sounds[8]);
    pFactory->CreateTemporaryResource(Resource::kTypeSound);
    // The list now holds 3, 6, 8, 9 and the new 12. Number 8 is called "Twin" and so does not
    // appear among the numbers, but it is the fifth destroyed below.
    EXPECT_EQ(listed(), (std::vector<int>{3, 6, 9, 12}));
    TestResource::iDestroyCount = 0;
    pFactory->ReleaseAllResources();
    EXPECT_EQ(TestResource::iDestroyCount, 5);
    EXPECT_EQ(pFactory->GetLoadedTemporaryResourceCount(), 0u);
}

TEST_F(ResourceFactoryTest, OnlyTheRegisteredResourceLeavesTheTable) {
    Resource* first = pFactory->CreatePersistantResource(Resource::kTypeSound, String("Beep"));
    // The name is taken, so this one is made but does not replace the first in the table. Its
    // release must therefore leave the entry alone.
    Resource* second = pFactory->CreatePersistantResource(Resource::kTypeSound, String("Beep"));
    // The last argument keeps the resource out of the table, so a search does not find it although
    // it exists.
    Resource* unregistered = pFactory->CreatePersistantResource(Resource::kTypeSound, String("Boop"), false);
    EXPECT_EQ(pFactory->SearchResource(Resource::kTypeSound, String("Boop"), kNoProfile), nullptr);
    second->Release();
    unregistered->Release();
    EXPECT_EQ(pFactory->SearchResource(Resource::kTypeSound, String("Beep"), kNoProfile), first);

    // A resource renamed after it was registered still takes its entry with it.
    first->SetName(String("Renamed"));
    first->Release();
    EXPECT_EQ(pFactory->GetLoadedPersistantResourceCount(), 0u);
}

// Named resources leave their table in any order while the others keep the table's key order
// (shorter names first): the dump, the lookups and the count follow every step, a released name
// taken again gets its place back, and of two resources added under one name the first keeps it.
TEST_F(ResourceFactoryTest, NamedResourcesKeepTheTableOrderThroughRemovals) {
    const char* const names[] = {"Kk", "B", "Aaa", "Zz", "Ab", "C", "Bb", "A", "Ccc", "Ba", "D", "Abc"};
    // What the table should hold at each step; the check derives the expected order, count and
    // lookups from it.
    std::map<std::string, Resource*> live;
    auto create = [&](const char* name) {
        return pFactory->CreatePersistantResource(Resource::kTypeSound, String(name));
    };
    // The map yields the names alphabetically and the stable sort by length keeps that order among
    // equals, giving A, B, C, D, Ab, Ba, Bb, Kk, Zz, Aaa, Abc, Ccc for the full set. The dump must
    // list the quoted names in the same order.
    auto check = [&](const std::string& step) {
        std::vector<std::string> expected;
        for (const auto& entry : live) expected.push_back(entry.first);
        std::stable_sort(expected.begin(), expected.end(),
                         [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
        pLog->Clear();
        pFactory->DumpContent();
        std::vector<std::string> dumped;
        for (const std::string& line : pLog->Get()) {
            const size_t open = line.find('\'');
            if (open != std::string::npos)
                dumped.push_back(line.substr(open + 1, line.find('\'', open + 1) - open - 1));
        }
        EXPECT_EQ(dumped, expected) << step;
        EXPECT_EQ(pFactory->GetLoadedPersistantResourceCount(), live.size()) << step;
        // Goes through all twelve names and not just the live ones, so a released name that is
        // still found fails the check too.
        for (const char* name : names) {
            const auto found = live.find(name);
            EXPECT_EQ(pFactory->SearchResource(Resource::kTypeSound, String(name), kNoProfile),
                      found == live.end() ? nullptr : found->second)
                << step << " " << name;
        }
    };
    for (const char* name : names) live[name] = create(name);
    check("created");
    // The last key first, then from everywhere: holes at every place, swept out on the way.
    for (int index : {8, 0, 5, 2, 7, 11, 1, 10}) {
        // The release is the last one and destroys the resource, so its pointer leaves the map
        // before the next check compares anything with it.
        live[names[index]]->Release();
        live.erase(names[index]);
        check(std::string("released ") + names[index]);
    }

    // Zz, Ab, Bb and Ba are left at this point. "Aaa" was released earlier and returns to its
    // sorted place, while "Q" is a name the table has not seen.
    Resource* again = create("Aaa");
    Resource* second = create("Aaa");
    Resource* first = create("Q");
    Resource* twin = create("Q");
    live["Aaa"] = again;
    live["Q"] = first;
    check("added again");
    // These two share a name with a registered resource but are not in the table, so their release
    // must not remove the entries of the first ones.
    second->Release();
    twin->Release();
    check("unregistered ones released");

    // Renamed before any lookup, a resource is still filed under the name it was added with.
    Resource* renamed = create("Old");
    renamed->SetName(String("New"));
    // The table key was fixed when the resource was added. Searching by the new name finds
    // nothing, and the release still has to clear the entry filed under "Old".
    EXPECT_EQ(pFactory->SearchResource(Resource::kTypeSound, String("Old"), kNoProfile), renamed);
    EXPECT_EQ(pFactory->SearchResource(Resource::kTypeSound, String("New"), kNoProfile), nullptr);
    renamed->Release();
    check("renamed one released");

    TestResource::iDestroyCount = 0;
    pFactory->ReleaseAllResources();
    // Six remain: the four survivors of the loop, "Aaa" and "Q".
    EXPECT_EQ(TestResource::iDestroyCount, static_cast<int>(live.size()));
    EXPECT_EQ(pFactory->GetLoadedPersistantResourceCount(), 0u);
}

TEST_F(ResourceFactoryTest, PendingAndProcessingFlush) {
    TestResource* resources[3];
    for (TestResource*& resource : resources) {
        resource = TestResource::Make(Resource::kTypeSound);
        // Each list takes its own reference, so with the creator's one every resource stands at 3.
        pFactory->AddLoadPendingResource(resource);
        pFactory->AddProcessingResource(resource);
    }
    pFactory->AddLoadPendingResource(resources[0]);  // already listed
    // The repeated add brought no fourth reference, which a single removal could not have given
    // back.
    EXPECT_EQ(resources[0]->GetRefCount(), 3u);
    // Number 0 stays unfinished on both lists, so it must be passed over by the flushes and taken
    // off by hand.
    resources[1]->bLoadFinished = resources[2]->bLoadFinished = true;
    resources[1]->bProcessingFinished = resources[2]->bProcessingFinished = true;

    // This flush finishes one resource per call: number 1 leaves and 2 remain listed. Number 2 is
    // ready as well but still has its three references.
    EXPECT_EQ(pFactory->FlushLoadPendingResources(), 2u);
    EXPECT_EQ(resources[1]->GetRefCount(), 2u);
    EXPECT_EQ(resources[2]->GetRefCount(), 3u);
    // The processing flush takes all finished resources in one pass, so both 1 and 2 leave and
    // number 0 remains.
    EXPECT_EQ(pFactory->FlushProcessingResources(), 1u);
    EXPECT_EQ(resources[1]->GetRefCount(), 1u);
    EXPECT_EQ(resources[2]->GetRefCount(), 2u);

    pFactory->RemoveLoadPendingResource(resources[0]);
    // Removing it again must not drop another reference, or the count of 1 checked below would be
    // 0 and the resource gone.
    pFactory->RemoveLoadPendingResource(resources[0]);  // no longer listed
    pFactory->RemoveProcessingResource(resources[0]);
    EXPECT_EQ(resources[0]->GetRefCount(), 1u);
    EXPECT_EQ(pFactory->GetLoadPendingResourceCount(), 1u);
    EXPECT_EQ(pFactory->GetProcessingResourceCount(), 0u);
    // Numbers 0 and 1 lose their last reference here; number 2 is still load-pending and survives.
    for (TestResource* resource : resources) resource->Release();
    // The list's own reference keeps the third alive until its load finishes at shutdown.
    EXPECT_EQ(TestResource::iDestroyCount, 2);
    Kernel::GetInstance()->Shutdown();
    EXPECT_EQ(TestResource::iDestroyCount, 3);
    // TearDown expects a started kernel.
    ASSERT_TRUE(Kernel::GetInstance()->Init(Kernel::kModeRuntime));
}

// A test resource whose processing runs a hook first, as a resource changing the factory's lists
// while they are flushed would.
class HookedResource : public TestResource {
public:
    // Allocates raw memory and constructs in place; a failed allocation gives null and no
    // constructor runs.
    static HookedResource* Make() {
        HookedResource* resource = nullptr;
        if (!Alloc(resource, false, "HookedResource", __LINE__, Memory::kCategoryResources)) return nullptr;
        return new (resource) HookedResource();
    }
    // Overridden so that ReleaseObject gets a pointer of this type and not of the base class,
    // which has no hook member to destroy.
    void Release() override { ReleaseObject(this); }
    bool FinishProcessing() override {
        // The hook runs before the flag is read, so the result reflects anything the hook changed.
        // An empty hook is skipped, since calling an empty std::function throws.
        if (fOnFinish) fOnFinish();
        return bProcessingFinished;
    }
    std::function<void()> fOnFinish;
};

// While the processing list is flushed, finishing resources take others (and themselves) off it,
// add new ones and flush again: one pass sees the additions, passes the removed ones over and
// keeps the order of those left.
TEST_F(ResourceFactoryTest, ProcessingFlushSurvivesChangesToItsList) {
    HookedResource* resources[7];
    std::vector<int> finished;
    for (int i = 0; i < 7; ++i) {
        resources[i] = HookedResource::Make();
        // Numbers 1, 3 and 6 report unfinished work and stay listed unless something removes them.
        resources[i]->bProcessingFinished = i != 1 && i != 3 && i != 6;
        resources[i]->fOnFinish = [&finished, i] { finished.push_back(i); };
        // Numbers 5 and 6 are left out at first: hooks add them while the flush is running.
        if (i < 5) pFactory->AddProcessingResource(resources[i]);
    }
    // Number 3 is removed before the pass reaches it, so its hook must not run. Number 5 goes to
    // the end of the list and is reached in the same pass.
    resources[0]->fOnFinish = [&] {
        finished.push_back(0);
        pFactory->RemoveProcessingResource(resources[3]);
        pFactory->AddProcessingResource(resources[5]);
    };
    // Takes itself off the list and then reports that it has finished, so the flush must not
    // release the list's reference a second time.
    resources[2]->fOnFinish = [&] {
        finished.push_back(2);
        pFactory->RemoveProcessingResource(resources[2]);
        pFactory->AddProcessingResource(resources[6]);
    };
    resources[4]->fOnFinish = [&] {
        finished.push_back(4);
        pFactory->FlushProcessingResources();  // a flush inside a flush does nothing
    };
    // Left are 1 and 6, the unfinished ones. Number 3 was unfinished too but was removed by the
    // hook of number 0.
    EXPECT_EQ(pFactory->FlushProcessingResources(), 2u);
    EXPECT_EQ(finished, (std::vector<int>{0, 1, 2, 4, 5, 6}));

    finished.clear();
    // The replaced hooks changed the list; without them the second flush runs undisturbed.
    resources[0]->fOnFinish = resources[2]->fOnFinish = resources[4]->fOnFinish = nullptr;
    for (HookedResource* resource : resources) resource->bProcessingFinished = true;
    EXPECT_EQ(pFactory->FlushProcessingResources(), 0u);
    // Just the two that were left run again, in their list order, and this time both finish.
    EXPECT_EQ(finished, (std::vector<int>{1, 6}));
    for (HookedResource* resource : resources) {
        // Back to the creator's reference alone, for those that finished as well as for those
        // removed by a hook: the list gave up each of its references exactly once.
        EXPECT_EQ(resource->GetRefCount(), 1u);
        resource->Release();
    }
    EXPECT_EQ(TestResource::iDestroyCount, 7);
}

TEST_F(ResourceFactoryTest, ListsKeepTheirOrderAndHoldEachResourceOnce) {
    TestResource* resources[6];
    for (TestResource*& resource : resources) {
        resource = TestResource::Make(Resource::kTypeSound);
        resource->bLoadFinished = true;
        pFactory->AddLoadPendingResource(resource);
    }
    for (TestResource* resource : resources) pFactory->AddLoadPendingResource(resource);  // refused
    // Each list is its own: being load-pending does not keep a resource off the processing list.
    pFactory->AddProcessingResource(resources[3]);
    pFactory->AddProcessingResource(resources[3]);
    // Taken off and put back, a resource goes to the end.
    pFactory->RemoveLoadPendingResource(resources[2]);
    pFactory->RemoveLoadPendingResource(resources[2]);
    pFactory->AddLoadPendingResource(resources[2]);
    EXPECT_EQ(pFactory->GetLoadPendingResourceCount(), 6u);
    EXPECT_EQ(pFactory->GetProcessingResourceCount(), 1u);
    // The creator, the load-pending list and the processing list hold one reference each; the
    // repeated adds counted for nothing.
    EXPECT_EQ(resources[3]->GetRefCount(), 3u);

    // A flush finishes the first listed resource that is ready: the list's order shows one by one.
    std::vector<int> flushed;
    // The condition lowers left before the body runs, so the body sees 5 down to 0, which is the
    // number still pending after each flush.
    for (u32 left = 6; left-- > 0;) {
        EXPECT_EQ(pFactory->FlushLoadPendingResources(), left);
        // Finds the resource whose list reference has just gone. Number 3 is done at 2 because the
        // processing list still holds it, the others at 1, and those already noted are skipped.
        for (int i = 0; i < 6; ++i)
            if (resources[i]->GetRefCount() == (i == 3 ? 2u : 1u) &&
                std::find(flushed.begin(), flushed.end(), i) == flushed.end())
                flushed.push_back(i);
    }
    // Number 2 comes last because it was taken off and added again; the others keep the order they
    // were added in.
    EXPECT_EQ(flushed, (std::vector<int>{0, 1, 3, 4, 5, 2}));

    // Finished and listed again, a resource is accepted anew.
    pFactory->AddLoadPendingResource(resources[0]);
    EXPECT_EQ(resources[0]->GetRefCount(), 2u);
    pFactory->RemoveLoadPendingResource(resources[0]);
    pFactory->RemoveProcessingResource(resources[3]);
    pFactory->RemoveProcessingResource(resources[3]);
    EXPECT_EQ(pFactory->GetLoadPendingResourceCount(), 0u);
    EXPECT_EQ(pFactory->GetProcessingResourceCount(), 0u);
    for (TestResource* resource : resources) {
        EXPECT_EQ(resource->GetRefCount(), 1u);
        resource->Release();
    }
    EXPECT_EQ(TestResource::iDestroyCount, 6);
}

TEST_F(ResourceFactoryTest, DumpContent) {
    Resource* rock = pFactory->CreatePersistantResource(Resource::kTypeTexture, String("Rock"));
    // Makes the count in the dump 2, which shows that the printed number is the live reference
    // count.
    rock->AddRef();
    pFactory->DumpContent();
    EXPECT_EQ(pLog->Get(),
              (Lines{"1:========================================================", "1:Dumping Resource Factory :",
                     "1:========================================================",
                     "1:    [000] Textures:       'Rock' (ref:2)",
                     "1:========================================================", "1:Total Textures:       1",
                     "1:========================================================"}));

    // Temporary resources come before persistent ones, and the running number spans the types.
    Resource* temporary = pFactory->CreateTemporaryResource(Resource::kTypeTexture);
    Resource* clip = pFactory->CreatePersistantResource(Resource::kTypeAnimClip, String("Levels/Walk"));
    // A generic resource gets no name from the factory, and the dump shows it as 'Unknown'.
    Resource* unnamed = pFactory->CreateGenericResource(Resource::kTypeSound);
    pFactory->AddTemporaryResource(unnamed);
    pLog->Clear();
    pFactory->DumpContent();
    // Skips the three lines of the heading, which the first dump has already checked.
    EXPECT_EQ(Lines(pLog->Get().begin() + 3, pLog->Get().end()),
              (Lines{"1:    [000] Textures:       'Temporary resource 0' (ref:1)",
                     "1:    [001] Textures:       'Rock' (ref:2)", "1:    [002] AnimClips:      'Levels/Walk' (ref:1)",
                     "1:    [003] Sounds:         'Unknown' (ref:1)",
                     "1:========================================================", "1:Total Textures:       2",
                     "1:Total AnimClips:      1", "1:Total Sounds:         1",
                     "1:========================================================"}));
    // The texture appears twice because it has two references to give back.
    for (Resource* resource : {rock, rock, temporary, clip, unnamed}) resource->Release();
}

TEST_F(ResourceFactoryTest, ReleaseAllResources) {
    Resource* kept = pFactory->CreatePersistantResource(Resource::kTypeTexture, String("Kept"));
    // The extra reference lets this one outlive the release of everything.
    kept->AddRef();
    pFactory->CreatePersistantResource(Resource::kTypeTexture, String("Gone"));
    pFactory->CreateTemporaryResource(Resource::kTypeSound);
    pFactory->CreatePersistantResource(Resource::kTypeAnimClip, String("Walk"));
    pFactory->ReleaseAllResources();
    // One reference is dropped per resource, which destroys the three that had just one. "Kept"
    // goes from 2 to 1 and is forgotten by the factory all the same.
    EXPECT_EQ(TestResource::iDestroyCount, 3);
    EXPECT_EQ(kept->GetRefCount(), 1u);
    EXPECT_EQ(pFactory->GetLoadedPersistantResourceCount() + pFactory->GetLoadedTemporaryResourceCount(), 0u);
    // A new resource of the same name is not disturbed by the old one going.
    Resource* again = pFactory->CreatePersistantResource(Resource::kTypeTexture, String("Kept"));
    // The old resource bears the name of a registered one but is not in the table any more, so its
    // end must not take the new entry along.
    kept->Release();
    EXPECT_EQ(pFactory->SearchResource(Resource::kTypeTexture, String("Kept"), kNoProfile), again);
    again->Release();
}

// Releasing the first of them (the last in the table's order) takes the only reference of two
// others of its type with it: each goes once, and the walk does not touch them again.
TEST_F(ResourceFactoryTest, ReleaseAllResourcesWhileOthersGoWithThem) {
    auto create = [&](const char* name) {
        return static_cast<TestResource*>(pFactory->CreatePersistantResource(Resource::kTypeSound, String(name)));
    };
    // The table's order is A, B, C, Holder, shorter names first, and the release starts from the
    // end. Holder's destruction releases A and that one releases B, so both leave the table during
    // the walk, which then still has to reach C.
    TestResource* holder = create("Holder");
    holder->pHeld = create("A");
    static_cast<TestResource*>(holder->pHeld)->pHeld = create("B");
    create("C");
    pFactory->ReleaseAllResources();
    EXPECT_EQ(TestResource::iDestroyCount, 4);
    EXPECT_EQ(pFactory->GetLoadedPersistantResourceCount(), 0u);
}

TEST_F(ResourceFactoryTest, SameNamesFromFolderAndPack) {
    // The folder part of a name goes in front of the resource folders: "Levels/Walk" is read from
    // Levels/Resources/AnimClips/Walk.ani.
    WriteClip("Levels/Resources/AnimClips/Walk.ani", "from disk");
    TestResource* walk = Get("Levels/Walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_STREQ(walk->sBody.GetText(), "from disk");
    // Names the file holds resolve relative to its folder.
    EXPECT_EQ(walk->sLoadPackName, "Levels/");
    // The folder applied while the file was loading; afterwards the kernel's pack name is back to
    // what it was, so later names do not resolve relative to Levels.
    EXPECT_STREQ(Kernel::GetInstance()->GetPackName().GetText(), "");
    // Has to be released before the next lookup, which would otherwise return the registered
    // resource and not read the pack.
    walk->Release();

    AddPack({{"Levels/Resources/AnimClips/Walk.ani", ResourceFileBytes("WbP", 1, "from pack")},
             {"Resources/AnimClips/Run.ani", ResourceFileBytes("WbX", 2, "run")},
             {"Resources/XML/Config.xml", "<config v='1'/>"}});
    walk = Get("Levels/Walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_STREQ(walk->sBody.GetText(), "from pack");
    EXPECT_EQ(walk->GetHeaderVariant(), 1);
    TestResource* run = Get("Run");
    ASSERT_NE(run, nullptr);
    // A name without a folder part gives an empty pack name during its load.
    EXPECT_EQ(run->sLoadPackName, "");
    Resource* config = pFactory->GetResource(Resource::kTypeXML, String("Config"), kNoProfile, false);
    ASSERT_NE(config, nullptr);
    // The fixture sets no create function for XML, so the kernel's own class is made. The type is
    // checked before the cast below depends on it.
    ASSERT_EQ(config->GetType(), Resource::kTypeXML);
    EXPECT_STREQ(static_cast<XMLTemplate*>(config)->GetText().GetText(), "<config v='1'/>");
    for (Resource* resource : {static_cast<Resource*>(walk), static_cast<Resource*>(run), config}) resource->Release();
    EXPECT_EQ(pLog->Get(), Lines());
}

TEST_F(ResourceFactoryTest, BadInput) {
    // An empty file on disk does not open; an empty pack entry opens and holds nothing.
    oFolder.WriteFile("Resources/AnimClips/Empty.ani", "");
    // The length is passed explicitly because the bytes contain zeros, where a plain C string
    // would end. Three bytes are too few to be accepted as a resource file.
    oFolder.WriteFile("Resources/AnimClips/Short.ani", std::string("\x03\x00\x00", 3));
    AddPack({{"Resources/AnimClips/Nothing.ani", ""}});
    EXPECT_EQ(Get("Empty"), nullptr);
    EXPECT_EQ(Get("Nothing"), nullptr);
    EXPECT_EQ(Get("Short"), nullptr);
    // The log tells the cases apart: the empty disk file fails to open, the empty pack entry opens
    // but does not load, and the short file is reported as corrupted. All three end with the
    // general line.
    EXPECT_EQ(pLog->Get(),
              (Lines{"3:Cannot open resource file '" + (oFolder / "Resources/AnimClips/Empty.ani") + "' for load",
                     "3:Could not load resource 'Empty'", "3:Could not load resource 'Nothing'",
                     "3:Trying to load corrupted resource file 'Short'", "3:Could not load resource 'Short'"}));
    EXPECT_EQ(pFactory->GetLoadedPersistantResourceCount(), 0u);

    struct Case {
        u32 type;
        Lines lines;
    };
    // Type 0 fails earlier than the others, at the file extension, before a resource is asked for.
    // Types 7, 25 and 0xFFFFFFFF get as far as the creation, which yields nothing.
    const Case types[] = {
        {0, {"3:Could not load resource : unknown file extension", "3:Could not load resource 'Rock'"}},
        {7, {"0:Cannot allocate memory for a resource", "3:Could not load resource 'Rock'"}},
        {25, {"0:Cannot allocate memory for a resource", "3:Could not load resource 'Rock'"}},
        {0xFFFFFFFF, {"0:Cannot allocate memory for a resource", "3:Could not load resource 'Rock'"}},
        // A cursor is made, and never loads.
        {Resource::kTypeCursor, {"3:Could not load resource 'Rock'"}},
    };
    for (const Case& c : types) {
        pLog->Clear();
        EXPECT_EQ(pFactory->GetResource(static_cast<Resource::Type>(c.type), String("Rock"), kNoProfile, false),
                  nullptr);
        EXPECT_EQ(pLog->Get(), c.lines) << c.type;
    }
    // Both types refuse a create function, so they cannot be made to produce resources later on.
    EXPECT_FALSE(pFactory->SetCreateFunction(Resource::kTypeUnused, TestResource::Create<Resource::kTypeUnused>));
    EXPECT_FALSE(pFactory->SetCreateFunction(Resource::kTypeNone, TestResource::Create<Resource::kTypeNone>));

    // Names become paths: nothing outside the resource folders is created, loaded or copied.
    oFolder.WriteFile("Secret.ani", ResourceFileBytes("WbX", 1, "secret"));
    TestResource::iCreateCount = 0;
    for (const std::string& name :
         {std::string("../Secret"), std::string("Levels/../../Secret"), std::string("/etc/passwd"),
          std::string("Levels\\Walk"), std::string("C:Walk"), std::string("Walk\0../x", 9)}) {
        String hostile;
        // Added with an explicit length so that the last name keeps its zero character and the
        // text behind it; built from a C string it would be plain "Walk", a valid name.
        hostile.AddData(static_cast<u32>(name.size()), name.data());
        pLog->Clear();
        EXPECT_EQ(pFactory->GetResource(Resource::kTypeAnimClip, hostile, kNoProfile, true), nullptr);
        // Quiet mode lets this warning through, without the name in it. The direct calls below do
        // quote the name.
        EXPECT_EQ(pLog->Get(), Lines{"3:Bad resource file name"});
        pLog->Clear();
        EXPECT_EQ(pFactory->LoadResource(Resource::kTypeAnimClip, hostile, kNoProfile), nullptr);
        EXPECT_EQ(pFactory->CreatePersistantResource(Resource::kTypeAnimClip, hostile), nullptr);
        EXPECT_EQ(pFactory->DuplicatePersistantResource(Resource::kTypeAnimClip, String("Walk"), hostile), nullptr);
        // GetText is read as a C string here, so for the name with a zero character the expected
        // message ends at "Walk".
        const std::string expected = std::string("3:Bad resource file name: '") + hostile.GetText() + "'";
        // One identical line from each of the three calls: load, create and duplicate.
        EXPECT_EQ(pLog->Get(), Lines(3, expected)) << name;
    }
    // The names are refused before a resource is made, so the count does not move.
    EXPECT_EQ(TestResource::iCreateCount, 0);
}

TEST_F(ResourceFactoryTest, Duplicate) {
    WriteClip("Resources/AnimClips/Walk.ani", "steps");
    // Source and target are the same, which is refused without a message.
    EXPECT_EQ(pFactory->DuplicatePersistantResource(Resource::kTypeAnimClip, String("Walk"), String("Walk")), nullptr);
    // Files are not copied on this platform, so nothing is duplicated or loaded.
    EXPECT_EQ(pFactory->DuplicatePersistantResource(Resource::kTypeAnimClip, String("Walk"), String("Copy")), nullptr);
    EXPECT_EQ(TestResource::iCreateCount, 0);
    EXPECT_EQ(pLog->Get(), Lines());
}

TEST_F(ResourceFactoryTest, NoLoadsOnceShuttingDown) {
    WriteClip("Resources/AnimClips/Walk.ani", "steps");
    TestResource* walk = Get("Walk");
    ASSERT_NE(walk, nullptr);
    // From here on new loads are refused, although the kernel and its factory still work.
    Kernel::GetInstance()->SetWillShutdown();
    // The file does not exist, but the log shows that the load was cancelled before any attempt to
    // open it.
    EXPECT_EQ(Get("Run"), nullptr);
    EXPECT_EQ(pLog->Get(),
              (Lines{"3:Cancelled resource loading because engine will shutdown", "3:Could not load resource 'Run'"}));
    EXPECT_EQ(Get("Walk"), walk);  // registered resources are still found
    // The table is searched before the shutdown check, so the last lookup added a second
    // reference, and both have to be given back.
    walk->Release();
    walk->Release();
}

}  // namespace
