// Names below the work path whose case differs on disk, as File::OpenForLoad finds them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/CaseInsensitiveLookup.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "tests/support/FileManagerFixture.h"
#include "tests/support/LogRecorder.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::TestEntry;

// One file written below a case's own work folder; its content tells which of several similar
// names was opened.
struct DiskFile {
    const char* szName;
    const char* szContent;
};

struct LookupCase {
    const char* szWhat;
    // Entries whose names differ in case only stay separate files just where the file system is
    // case-sensitive.
    std::vector<DiskFile> aDisk;
    std::vector<TestEntry> aPack;
    // Below the work path.
    const char* szRequested;
    // Null when nothing is found.
    const char* szContent;
    // The name on disk that is opened, below the work path; null when it comes from the pack.
    const char* szOpened;
    // True when the choice was ambiguous. An exact match leaves it false even if another spelling
    // lies beside it.
    bool bWarned;
};

class CaseInsensitiveLookupTest : public Velmora::Test::FileManagerFixture {
protected:
    // A failed ASSERT leaves the loop before its own RemoveAllPakFile, so a pack still mounted is
    // dropped here, ahead of the base fixture's teardown.
    void TearDown() override {
        Manager().RemoveAllPakFile();
        FileManagerFixture::TearDown();
    }
};

// Each row is looked up against real files and, where given, a mounted pack. Byte-wise order puts
// capitals first: 'S' (0x53) sorts before 's' (0x73), so a request for Sounds/SHOT.ogg opens
// Shot.ogg rather than shot.ogg, and MAPS wins over maps.
TEST_F(CaseInsensitiveLookupTest, FindsTheNameOnDiskWhateverItsCase) {
    const std::vector<LookupCase> cases = {
        {"the exact name beats one that differs in case",
         {{"Textures/Sky.jpg", "exact"}, {"Textures/sky.jpg", "folded"}}, {}, "Textures/Sky.jpg", "exact",
         "Textures/Sky.jpg", false},
        {"a name found in another case", {{"Textures/sky.jpg", "folded"}}, {}, "Textures/Sky.jpg", "folded",
         "Textures/sky.jpg", false},
        {"every folder of a nested path", {{"resources/TEXTURES/Sky.JPG", "nested"}}, {},
         "Resources/Textures/sky.jpg", "nested", "resources/TEXTURES/Sky.JPG", false},
        {"an exact folder, then a folded file", {{"Sounds/a/Shot.ogg", "mixed"}}, {}, "Sounds/A/shot.ogg", "mixed",
         "Sounds/a/Shot.ogg", false},
        {"two names that differ in case only: the byte-wise first, with a warning",
         {{"Sounds/shot.ogg", "lower"}, {"Sounds/Shot.ogg", "upper"}}, {}, "Sounds/SHOT.ogg", "upper",
         "Sounds/Shot.ogg", true},
        {"two folders that differ in case only", {{"maps/b.txt", "lower"}, {"MAPS/b.txt", "upper"}}, {},
         "Maps/b.txt", "upper", "MAPS/b.txt", true},
        {"no name in any case", {{"Textures/sky.jpg", "folded"}}, {}, "Textures/Sea.jpg", nullptr, nullptr, false},
        {"a file where a folder is named", {{"textures", "a file"}}, {}, "Textures/sky.jpg", nullptr, nullptr, false},
        {"a pack entry is found by its own name only", {}, {{"Scenes/Arena.scn", "pack"}}, "scenes/arena.scn",
         nullptr, nullptr, false},
        {"a pack entry comes before the disk", {{"scenes/arena.scn", "disk"}}, {{"Scenes/Arena.scn", "pack"}},
         "Scenes/Arena.scn", "pack", nullptr, false},
        {"the disk in another case when the pack lacks the name", {{"scenes/arena.scn", "disk"}},
         {{"Scenes/Arena.scn", "pack"}}, "Scenes/ARENA.scn", "disk", "scenes/arena.scn", false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const LookupCase& c = cases[i];
        SCOPED_TRACE(c.szWhat);
        // Each case has a folder of its own (case0/, case1/ and so on), so neither files nor
        // directory listings kept from an earlier case can answer for it. No frame is run between
        // cases that would renew a listing. The closing slash lets names be appended directly.
        const std::string work = oFolder / ("case" + std::to_string(i)) + "/";
        for (const DiskFile& file : c.aDisk)
            oFolder.WriteFile("case" + std::to_string(i) + "/" + file.szName, file.szContent);
        Kernel::GetInstance()->SetWorkPath(String(work.c_str()));
        if (!c.aPack.empty()) {
            ASSERT_NE(AddPack(c.aPack), nullptr);
        }
        // Created after the set-up and anew for each case, so the count below covers this case's
        // lookups alone.
        Velmora::Test::LogRecorder log;

        // Asked by its name relative to the work path, and by its whole path.
        for (const std::string& requested : {std::string(c.szRequested), work + c.szRequested}) {
            File file;
            const bool opened = file.OpenForLoad(requested.c_str());
            // This must stop the test on a mismatch: a file opened against expectation would have
            // its contents compared with a null szContent.
            ASSERT_EQ(opened, c.szContent != nullptr) << requested;
            if (!opened) continue;
            EXPECT_EQ(Velmora::Test::Contents(file.GetStream()), c.szContent);
            // Pack cases have no name on disk to compare, and a null pointer can't be appended to
            // the work path.
            if (c.szOpened) {
                EXPECT_EQ(file.GetPath().GetText(), work + c.szOpened);
            }
        }
        // Said once for the path, whatever the number of lookups.
        size_t warnings = 0;
        // The comparison adds 1 for a line holding the phrase and 0 otherwise. An ambiguous case
        // is looked up twice, yet the sum has to be 1.
        for (const std::string& line : log.Get()) warnings += line.find("differ in case only") != std::string::npos;
        EXPECT_EQ(warnings, c.bWarned ? 1u : 0u);
        // The next case must not find this one's entries: consecutive rows pack the same
        // Scenes/Arena.scn.
        Manager().RemoveAllPakFile();
    }
}

// Case folding stops at the work path. The same file is asked for as Data.txt, which succeeds, and
// as data.txt, which fails both in the lookup itself and through File.
TEST_F(CaseInsensitiveLookupTest, OutsideTheWorkPathOnlyTheExactNameIsFound) {
    const std::string outside = oFolder.WriteFile("outside/Data.txt", "data");
    // Makes the work folder exist; the file itself is never asked for.
    oFolder.WriteFile("work/keep.txt", "");
    Kernel::GetInstance()->SetWorkPath(String((oFolder / "work").c_str()));
    String found;
    EXPECT_TRUE(CaseInsensitiveLookup::Find(String(outside.c_str()), found));
    EXPECT_FALSE(CaseInsensitiveLookup::Find(String((oFolder / "outside/data.txt").c_str()), found));
    File file;
    EXPECT_FALSE(file.OpenForLoad((oFolder / "outside/data.txt").c_str()));
}

// Pins down how long a directory listing lives: a folded lookup answers from the listing taken
// earlier in the frame, while an exact name is found without it.
TEST_F(CaseInsensitiveLookupTest, AFileMadeDuringAFrameIsSeenFromTheNextFrame) {
    UseFolderAsWorkPath();
    oFolder.WriteFile("Games/Old.gam", "old");
    File file;
    // This folded lookup is what causes "Games" to be listed, so it has to come before New.gam is
    // written.
    ASSERT_TRUE(file.OpenForLoad("games/old.gam"));
    // The listing of the work path's "Games" folder is kept for the frame.
    oFolder.WriteFile("Games/New.gam", "new");
    EXPECT_FALSE(file.OpenForLoad("games/new.gam"));
    EXPECT_TRUE(file.OpenForLoad("Games/New.gam"));
    // Running a frame ends the life of the old listing; the same folded request then succeeds.
    Kernel::GetInstance()->RunOneFrame();
    ASSERT_TRUE(file.OpenForLoad("games/new.gam"));
    EXPECT_EQ(Velmora::Test::Contents(file.GetStream()), "new");
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
