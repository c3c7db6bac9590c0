/*
 * Checks that the file manager's three name tables stay in key order, and keep each remaining
 * entry reachable, while names arrive scrambled and some are taken out again. Each TableCase
 * drives the same test: files are written below the work path, requests are queued, and frames run
 * until every name has reached its table. Then the removals are made, the survivors are looked up,
 * and the manager's dump is caught through the log callback and split into sections for comparison
 * with the expected order. The caught lines sit in a global vector because the callback is a plain
 * function, so it must be cleared before each dump.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/support/FileManagerFixture.h"

using namespace Velmora::EngineCore;
using Velmora::Test::EditableOptions;
using Velmora::Test::MakePack;

namespace {

std::vector<std::string> gTableMessages;
void OnTableMessage(int, const char* text) { gTableMessages.push_back(text); }

// The names listed under a section of the dump, up to the next section.
std::vector<std::string> DumpSection(const std::string& title, const char* lineEnd) {
    std::vector<std::string> names;
    u32 i = 0;
    while (i < gTableMessages.size() && gTableMessages[i] != title) ++i;
    // Steps over the title and the one line that follows it, then takes rows until a line starting
    // with '='. A title that is not found leaves i at the size, so the result is empty.
    for (i += 2; i < gTableMessages.size() && gTableMessages[i][0] != '='; ++i) {
        const std::string& line = gTableMessages[i];
        // Keeps the text before the first lineEnd; without one, find gives npos and the whole line
        // is kept.
        names.push_back(line.substr(0, line.find(lineEnd)));
    }
    return names;
}

// Files preloaded, checks passed and names rejected, each in a scrambled order, some then taken out.
struct TableCase {
    const char* name;
    std::vector<std::string> preloaded;
    std::vector<std::string> validated;
    // Requested just like the preloaded names but never written to the folder, which is what gets
    // them rejected.
    std::vector<std::string> missing;
    // May mix names from all three tables; each must be in exactly one of them, or the second
    // round of removals in the test would still succeed.
    std::vector<std::string> removed;
    // Shorter names first, names of one length in byte order.
    std::vector<std::string> preloadedOrder;
    // Length decides before bytes do: p2.ypk with 6 characters comes before p10.ypk with 7,
    // although '1' sorts below '2'.
    std::vector<std::string> validatedOrder;
    std::vector<std::string> rejectedOrder;
};

class FileManagerTableTest : public Velmora::Test::FileManagerFixture, public ::testing::WithParamInterface<TableCase> {
protected:
    void SetUp() override {
        FileManagerFixture::SetUp();
        UseFolderAsWorkPath();
    }
    void TearDown() override {
        // Unhooked before the base class tears down, so that nothing logged from then on is
        // collected. It also covers a test that an ASSERT ended early.
        Log::SetMessageCallback(nullptr);
        FileManagerFixture::TearDown();
    }
};

TEST_P(FileManagerTableTest, TablesKeepKeyOrderThroughAdditionsAndRemovals) {
    const TableCase& data = GetParam();
    const std::string pack = MakePack(EditableOptions(6), {{"a.txt", "a"}});
    for (const std::string& name : data.preloaded) {
        // The contents repeat the name, so a lookup that lands on a neighbouring entry shows up as
        // wrong bytes later.
        oFolder.WriteFile(name, "<" + name + ">");
        ASSERT_TRUE(Manager().PreloadFile(String(name.c_str())));
    }
    for (const std::string& name : data.validated) {
        oFolder.WriteFile(name, pack);
        ASSERT_TRUE(Manager().ValidateFile(String(name.c_str()), 0));
    }
    // A true result means only that the request was accepted: it comes back for these absent files
    // too, and the rejection shows some frames later.
    for (const std::string& name : data.missing) ASSERT_TRUE(Manager().PreloadFile(String(name.c_str())));
    // The requests finish over several frames, so the tables are polled until every name has
    // arrived; removing earlier could miss an entry still on its way.
    ASSERT_TRUE(RunFramesUntil([&] {
        for (const std::string& name : data.preloaded)
            if (!Manager().IsFilePreloaded(String(name.c_str()))) return false;
        for (const std::string& name : data.validated)
            if (!Manager().IsFileValidated(String(name.c_str()))) return false;
        for (const std::string& name : data.missing)
            if (!Manager().IsFileRejected(String(name.c_str()))) return false;
        return true;
    }));
    for (const std::string& name : data.removed) {
        const String key(name.c_str());
        // The || stops at the first table that held the name. The repeat below has to fail in all
        // three, which shows that the entry is gone and was not held twice.
        EXPECT_TRUE(Manager().RemovePreloadedFile(key) || Manager().RemoveValidatedFile(key) ||
                    Manager().RemoveRejectedFile(key))
            << name;
        EXPECT_FALSE(Manager().RemovePreloadedFile(key) || Manager().RemoveValidatedFile(key) ||
                     Manager().RemoveRejectedFile(key))
            << name;
    }

    // Every name left is still found, with its own entry; the removed ones are not.
    Buffer out;
    for (const std::string& name : data.preloadedOrder) {
        ASSERT_TRUE(Manager().OpenPreloadedFile(String(name.c_str()), &out, 0, 0)) << name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize()), "<" + name + ">");
    }
    for (const std::string& name : data.validatedOrder)
        EXPECT_STREQ(Manager().GetValidatedFile(String(name.c_str()))->sEntryName.GetText(), name.c_str());
    for (const std::string& name : data.rejectedOrder) EXPECT_TRUE(Manager().IsFileRejected(String(name.c_str())));
    for (const std::string& name : data.removed) {
        const String key(name.c_str());
        EXPECT_FALSE(Manager().IsFilePreloaded(key) || Manager().IsFileValidated(key) || Manager().IsFileRejected(key))
            << name;
    }

    // Hooked up only now, so the messages of loading and removal stay out of the captured dump.
    Log::SetMessageCallback(OnTableMessage);
    gTableMessages.clear();
    Manager().DumpFileManager();
    // Comparing whole vectors checks the order and also that no removed name is still listed.
    EXPECT_EQ(DumpSection("Preloaded file :", "\t"), data.preloadedOrder);
    EXPECT_EQ(DumpSection("Validated file :", "\t"), data.validatedOrder);
    EXPECT_EQ(DumpSection("Rejected file :", "\t"), data.rejectedOrder);
}

// In the second case the preloaded keys sort as Z, m, ~, k1, k2, k3, k10. Taking out k10, Z and k2
// removes the last, the first and a middle key and leaves m, ~, k1, k3. The closing lambda turns
// the name field into the test name, so it must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, FileManagerTableTest,
                         ::testing::Values(TableCase{"NothingRemoved",
                                                     {"b", "aa", "a", "c10", "ab", "c9"},
                                                     {"p2.ypk", "p10.ypk", "p1.ypk"},
                                                     {"zz", "y", "x1"},
                                                     {},
                                                     {"a", "b", "aa", "ab", "c9", "c10"},
                                                     {"p1.ypk", "p2.ypk", "p10.ypk"},
                                                     {"y", "x1", "zz"}},
                                           // First, middle and last keys among the removals.
                                           TableCase{"RemovalsFromEachTable",
                                                     {"m", "k2", "Z", "k10", "k1", "~", "k3"},
                                                     {"v1.ypk", "v3.ypk", "v2.ypk"},
                                                     {"r3", "r", "r22", "r1"},
                                                     {"k10", "Z", "k2", "v2.ypk", "r", "r22"},
                                                     {"m", "~", "k1", "k3"},
                                                     {"v1.ypk", "v3.ypk"},
                                                     {"r1", "r3"}},
                                           TableCase{"AllButOneOfEachRemoved",
                                                     {"q", "qq", "qqq"},
                                                     {"w.ypk", "ww.ypk"},
                                                     {"e", "ee"},
                                                     {"qqq", "q", "ww.ypk", "e"},
                                                     {"qq"},
                                                     {"w.ypk"},
                                                     {"ee"}}),
                         [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

}  // namespace
