// The native API table: its rows made from the packages' .def files (identifiers, slots, package
// ranges, the reserved identifiers), the identifier-to-slot lookup, the registration routine and
// the header of identifiers the build writes for plug-in authors.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "EngineCore/HighLevel/AI/API/AINativeAPI.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI.h"
#include "KVEX/KVEXAIEngineAPIIdentifiers.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/LogRecorder.h"

using namespace Velmora::EngineCore;
using Velmora::Test::LogRecorder;

namespace {

// Sorted or not makes no difference here: the header test compares them as a set, and the
// registration test looks each one up.
const u32 kReservedIdentifiers[] = {0x15584248, 0x2E7EC658, 0x73B8BF5D};

// The rows native code alone reaches: in their package's range, after its script rows.
const std::set<std::string> kNativeOnlyRows = {"cache.copyFileContent",
                                               "cache.createFile",
                                               "mesh.setSubsetVertexNormals",
                                               "mesh.setSubsetVertexPositions",
                                               "mesh.setSubsetVertexTexCoords",
                                               "object.fromStaticHandle",
                                               "object.getStaticHandle",
                                               "object.releaseStaticHandle",
                                               "pixelmap.getPixels",
                                               "pixelmap.setPixels",
                                               "shape.setMeshSubsetVertexColors",
                                               "user.getEnvironmentSystemUserID",
                                               "user.setEnvironmentSystemUserID"};

// Reserved rows have a null function name, which must not reach std::string, hence the substitute.
// For other rows the key, such as log.message, is also the text that AINativeAPIHash is applied
// to.
std::string RowKey(const AINativeAPIRow& row) {
    return std::string(row.szPackage) + "." + (row.szFunction ? row.szFunction : "<reserved>");
}

// The slot of a function's row, kInvalidIndex when the table has none.
u32 NativeSlotOf(const std::string& package, const std::string& function) {
    // A plain scan over all slots that does not use the lookup under test. The null check comes
    // first because reserved rows have no name to compare.
    for (u32 slot = 0; slot < kAINativeAPISlotCount; ++slot) {
        const AINativeAPIRow& row = GetAINativeAPIRow(slot);
        if (row.szFunction && package == row.szPackage && function == row.szFunction) return slot;
    }
    return kInvalidIndex;
}

// Reserved rows do not count here, as their bNative is false; tests that need them too add 3.
u32 NativeRowCount() {
    u32 count = 0;
    for (u32 slot = 0; slot < kAINativeAPISlotCount; ++slot) count += GetAINativeAPIRow(slot).bNative ? 1 : 0;
    return count;
}

// Two functions, so that a test can see whether a slot still holds its first registration or a
// later one.
int FirstNative(int, const KVEX::AIVariable*, KVEX::AIVariable*) { return 0; }
int SecondNative(int, const KVEX::AIVariable*, KVEX::AIVariable*) { return 0; }

// Keeps every call in order and without merging, so a row offered twice or out of order makes the
// recorded list differ from the expected one.
class RecordingNativeTable : public KVEX::AIEngineAPI {
public:
    void RegisterCallback(u32 identifier, KVEX::AINativeFunction function) override {
        aPairs.emplace_back(identifier, function);
    }
    std::vector<std::pair<u32, KVEX::AINativeFunction>> aPairs;
};

// Takes the calls and stores nothing, to show that the routine's result and its log line do not
// depend on what the table does with them.
class IgnoringNativeTable : public KVEX::AIEngineAPI {
public:
    void RegisterCallback(u32, KVEX::AINativeFunction) override {}
};

TEST(AINativeAPIRowsTest, EveryIdentifierIsUniqueAndTheReservedOnesBelongToNoFunction) {
    // insert reports false in second when the identifier was there already. Reserved rows go
    // through the same set, so they may not collide with a function's identifier either.
    std::set<u32> identifiers;
    std::map<u32, std::string> reserved;
    for (u32 slot = 0; slot < kAINativeAPISlotCount; ++slot) {
        const AINativeAPIRow& row = GetAINativeAPIRow(slot);
        EXPECT_TRUE(identifiers.insert(row.iIdentifier).second) << RowKey(row) << " repeats an identifier";
        if (!row.szFunction) {
            reserved[row.iIdentifier] = row.szPackage;
            EXPECT_FALSE(row.bNative) << RowKey(row);
        }
    }
    // Comparing whole maps fails for a missing reserved row, for an extra one and for one listed
    // under another package.
    EXPECT_EQ(reserved,
              (std::map<u32, std::string>{{0x15584248, "dynamics"}, {0x2E7EC658, "dynamics"}, {0x73B8BF5D, "hud"}}));
}

// A hidden row that binds the function of a later row: an older name that scripts alone reach
// ("animation.changeClip" for setCurrentClip).
bool IsScriptOnlyAlias(const ScriptAPIPackage& package, u32 row) {
    // The search only looks at later rows, so the last row that binds a function is never an
    // alias, even when hidden. A visible row ends the loop at once through the iHidden condition.
    const ScriptAPIFunction& alias = *package.GetFunctionAt(row);
    for (u32 f = row + 1; alias.iHidden && f < package.GetFunctionsCount(); ++f)
        if (package.GetFunctionAt(f)->pFunction == alias.pFunction) return true;
    return false;
}

TEST(AINativeAPIRowsTest, PackagesHoldAlphabeticalRangesWithTheirScriptRowsInOrder) {
    // Ranges: package names never go back, so each package's rows are contiguous.
    for (u32 slot = 1; slot < kAINativeAPISlotCount; ++slot)
        EXPECT_LE(std::string(GetAINativeAPIRow(slot - 1).szPackage), GetAINativeAPIRow(slot).szPackage) << slot;

    // Every package the engine is built with but the Lua-only one ("ai") lists its
    // script functions in its range, in the order of its rows, then its native-only rows.
    AIScriptAPI api;
    // Counts the rows matched to a package the script API knows. Compared with the slot count at
    // the end, it shows up rows whose package matches none.
    u32 listed = 0;
    for (u32 p = 0; p < api.GetPackageCount(); ++p) {
        const ScriptAPIPackage* package = api.GetPackageAt(p);
        if (std::string(package->GetName()) == "ai") continue;
        std::vector<std::string> expected, found;
        for (u32 f = 0; f < package->GetFunctionsCount(); ++f)
            if (!IsScriptOnlyAlias(*package, f)) expected.push_back(package->GetFunctionAt(f)->szName);
        // Set by the first native-only row of the package; a script row after that breaks the
        // order of script rows first.
        bool nativeOnlySeen = false;
        for (u32 slot = 0; slot < kAINativeAPISlotCount; ++slot) {
            const AINativeAPIRow& row = GetAINativeAPIRow(slot);
            if (!row.szFunction || std::string(row.szPackage) != package->GetName()) continue;
            // Native-only rows have no script function behind them, so they are counted but kept
            // out of found, which must equal the script list exactly.
            if (kNativeOnlyRows.count(RowKey(row))) {
                EXPECT_TRUE(row.bNative) << RowKey(row);
                nativeOnlySeen = true;
                ++listed;
                continue;
            }
            EXPECT_FALSE(nativeOnlySeen) << RowKey(row) << " follows a native-only row";
            found.push_back(row.szFunction);
        }
        // Vector equality covers both content and order: a script function missing from the table,
        // or two that changed places, fails here.
        EXPECT_EQ(found, expected) << package->GetName();
        listed += static_cast<u32>(found.size());
    }
    // The 3 are the reserved rows, which the loop skips because they have no function name.
    EXPECT_EQ(listed + 3, kAINativeAPISlotCount);
    for (const std::string& key : kNativeOnlyRows) {
        // Split at the first dot: cache.createFile becomes cache and createFile. A key that
        // matches no row fails here, whereas the loop above would simply never meet it.
        const size_t dot = key.find('.');
        EXPECT_NE(NativeSlotOf(key.substr(0, dot), key.substr(dot + 1)), kInvalidIndex) << key;
    }
}

TEST(AINativeAPIRowsTest, IdentifiersArePinnedOrTheHashOfTheirKey) {
    // The hash is fixed: plug-ins are built against its values.
    EXPECT_EQ(AINativeAPIHash(""), 0x811C9DC5u);
    EXPECT_EQ(AINativeAPIHash("a"), 0xE40C292Cu);
    EXPECT_EQ(AINativeAPIHash("foobar"), 0xBF9CF968u);

    // The pinned rows, with their places: the first slot, the first of its package, the last slot.
    enum Place { kAnywhere, kFirstSlot, kFirstOfPackage, kLastSlot };
    // These rows carry an identifier of their own instead of the hash of their key, so the hash
    // check below leaves them out by key.
    const struct {
        const char* szPackage;
        const char* szFunction;
        u32 iIdentifier;
        Place ePlace;
    } pinned[] = {
        {"animation", "setCurrentClip", 0x0C0B94C3, kFirstSlot},
        {"application", "getName", 0x31C05106, kFirstOfPackage},
        {"network", "authenticate", 0x25A464A7, kAnywhere},
        {"network", "searchForServers", 0x2F9BB08E, kAnywhere},
        {"xml", "createFromResource", 0x01532FFF, kLastSlot},
    };
    std::set<std::string> pinnedKeys;
    for (const auto& p : pinned) {
        pinnedKeys.insert(std::string(p.szPackage) + "." + p.szFunction);
        bool packageListed = false;
        u32 packageFirst = kInvalidIndex;
        // Stops at the first row of the package, which makes packageFirst the start of its range,
        // given that the ranges are contiguous.
        for (u32 slot = 0; slot < kAINativeAPISlotCount && !packageListed; ++slot) {
            if (std::string(GetAINativeAPIRow(slot).szPackage) == p.szPackage) {
                packageListed = true;
                packageFirst = slot;
            }
        }
        const u32 slot = NativeSlotOf(p.szPackage, p.szFunction);
        // A package the engine is not built with yet has no rows.
        if (!packageListed) continue;
        // Once the package has rows, the pinned function must be among them; only a wholly absent
        // package is passed over.
        ASSERT_NE(slot, kInvalidIndex) << p.szFunction;
        EXPECT_EQ(GetAINativeAPIRow(slot).iIdentifier, p.iIdentifier) << p.szFunction;
        if (p.ePlace == kFirstSlot) EXPECT_EQ(slot, 0u) << p.szFunction;
        if (p.ePlace == kFirstOfPackage) EXPECT_EQ(slot, packageFirst) << p.szFunction;
        if (p.ePlace == kLastSlot) EXPECT_EQ(slot, kAINativeAPISlotCount - 1) << p.szFunction;
    }
    // A function added without a pinned entry has to use the hash of package.function, so renaming
    // one changes its identifier and breaks plug-ins built with the old value.
    for (u32 slot = 0; slot < kAINativeAPISlotCount; ++slot) {
        const AINativeAPIRow& row = GetAINativeAPIRow(slot);
        if (row.szFunction && !pinnedKeys.count(RowKey(row)))
            EXPECT_EQ(row.iIdentifier, AINativeAPIHash(RowKey(row).c_str())) << RowKey(row);
    }

    // The header the build writes for plug-in authors holds the same values.
    EXPECT_EQ(KVEX::AIEngineAPIIdentifier::log_message, 0xE133072Cu);
    EXPECT_EQ(KVEX::AIEngineAPIIdentifier::xml_getRootElement, 0x8CA0322Cu);
    EXPECT_EQ(KVEX::AIEngineAPIIdentifier::xml_createFromResource, 0x01532FFFu);
    EXPECT_EQ(GetAINativeAPIRow(NativeSlotOf("log", "message")).iIdentifier, KVEX::AIEngineAPIIdentifier::log_message);
}

TEST(AINativeAPITest, KnownIdentifiersFillTheirSlotAndOthersNone) {
    std::unique_ptr<AINativeAPI> table(new AINativeAPI());
    // Unknown: values no row has, and the pinned identifiers of packages not built in.
    std::vector<u32> unknown = {0, 1, 0xFFFFFFFF, AINativeAPIHash("nothing.here"), AINativeAPIHash("log")};
    // A pinned identifier joins the unknown ones only if the lookup misses it, so the test holds
    // whether or not its package is built in.
    for (const u32 identifier : {0x0C0B94C3u, 0x31C05106u, 0x25A464A7u, 0x2F9BB08Eu}) {
        if (FindAINativeAPISlot(identifier) == kInvalidIndex) unknown.push_back(identifier);
    }
    for (const u32 identifier : unknown) {
        EXPECT_EQ(FindAINativeAPISlot(identifier), kInvalidIndex) << std::hex << identifier;
        table->RegisterCallback(identifier, FirstNative);
    }
    // Registering an unknown identifier must leave the whole table empty, not merely avoid one
    // slot. The check runs before any known identifier fills a slot.
    for (u32 slot = 0; slot < AINativeAPI::kSlotCount; ++slot) ASSERT_EQ(table->GetSlot(slot), nullptr) << slot;

    // The table knows the identifiers of the functions it offers and the three reserved ones: a
    // script function without a native binding has none.
    u32 known = 0;
    for (u32 slot = 0; slot < kAINativeAPISlotCount; ++slot) {
        const AINativeAPIRow& row = GetAINativeAPIRow(slot);
        // A script row without a binding has an identifier in the table, yet the lookup must miss
        // it and registering it must do nothing. A reserved row is the reverse: it has no
        // function, but its slot can be filled.
        const bool isKnown = row.bNative || !row.szFunction;
        known += isKnown ? 1 : 0;
        ASSERT_EQ(FindAINativeAPISlot(row.iIdentifier), isKnown ? slot : kInvalidIndex) << RowKey(row);
        table->RegisterCallback(row.iIdentifier, FirstNative);
        EXPECT_EQ(table->GetSlot(slot), isKnown ? FirstNative : nullptr) << RowKey(row);
    }
    EXPECT_EQ(known, NativeRowCount() + 3);
    const u32 last = kAINativeAPISlotCount - 1;
    // Registering again replaces the function in that slot alone; slot 0 still holds the one from
    // the loop.
    table->RegisterCallback(GetAINativeAPIRow(last).iIdentifier, SecondNative);
    EXPECT_EQ(table->GetSlot(0), FirstNative);
    EXPECT_EQ(table->GetSlot(last), SecondNative);
    // One past the last slot reads as null, so an index that is out of range by one gives no
    // function.
    EXPECT_EQ(table->GetSlot(AINativeAPI::kSlotCount), nullptr);
}

TEST(AINativeAPIRowsTest, ThePluginHeaderListsExactlyTheIdentifiersOffered) {
    // Its constants, "package_function" -> identifier, and the identifiers its comment lists.
    std::ifstream header(VELMORA_KVEX_IDENTIFIERS_HEADER);
    ASSERT_TRUE(header.good());
    std::map<std::string, u32> published;
    std::set<u32> noted;
    for (std::string line; std::getline(header, line);) {
        // The width of 127 in the format leaves one byte for the terminating zero; the two numbers
        // have to change together.
        char name[128];
        unsigned identifier;
        // sscanf returns the number of values it stored, so 2 means both name and identifier were
        // read: a line defining log_message as 0xE133072Cu gives that name and value. Text after
        // the last conversion does not affect the result, so the trailing u and semicolon are not
        // verified, nor is the word reserved in the other pattern.
        if (std::sscanf(line.c_str(), "constexpr unsigned int %127s = 0x%xu;", name, &identifier) == 2)
            published[name] = identifier;
        else if (std::sscanf(line.c_str(), "//   0x%xu (reserved", &identifier) == 1)
            noted.insert(identifier);
    }
    std::map<std::string, u32> offered;
    for (u32 slot = 0; slot < kAINativeAPISlotCount; ++slot) {
        const AINativeAPIRow& row = GetAINativeAPIRow(slot);
        // Only rows with a binding are offered, under the constant's name: log and message become
        // log_message. Script-only and reserved rows must not appear as constants.
        if (row.bNative) offered[std::string(row.szPackage) + "_" + row.szFunction] = row.iIdentifier;
    }
    // Both maps merge equal names, so two rows that join to the same name would go unnoticed when
    // the maps are compared. The row count is taken without names and reveals that.
    EXPECT_EQ(published.size(), NativeRowCount());
    EXPECT_EQ(published, offered);
    EXPECT_EQ(noted, std::set<u32>(std::begin(kReservedIdentifiers), std::end(kReservedIdentifiers)));
}

class AINativeAPIRegistrationTest : public KernelTestFixture {};

// The bindings cannot be named here, so a table filled by RegisterCallbacks supplies them. The
// expected list is built from it in slot order and then compared with the calls that
// RegisterAIEngineAPICallbacks makes on the recording table.
TEST_F(AINativeAPIRegistrationTest, TheRoutineOffersEachRowWithABindingOnce) {
    std::vector<std::pair<u32, KVEX::AINativeFunction>> expected;
    std::unique_ptr<AINativeAPI> filled(new AINativeAPI());
    AINativeAPI::RegisterCallbacks(filled.get());
    for (u32 slot = 0; slot < kAINativeAPISlotCount; ++slot) {
        const AINativeAPIRow& row = GetAINativeAPIRow(slot);
        EXPECT_EQ(filled->GetSlot(slot) != nullptr, row.bNative) << RowKey(row);
        if (row.bNative) expected.emplace_back(row.iIdentifier, filled->GetSlot(slot));
    }
    // The lookup finds a slot for these identifiers, but the routine has nothing to put there, so
    // the slot stays null.
    for (const u32 identifier : kReservedIdentifiers)
        EXPECT_EQ(filled->GetSlot(FindAINativeAPISlot(identifier)), nullptr);

    // Created after the first table is filled, so that the list checked below holds only what is
    // logged from here on.
    LogRecorder log;
    RecordingNativeTable recording;
    ASSERT_TRUE(RegisterAIEngineAPICallbacks(&recording));
    // Equality of the pair lists requires each bound row exactly once, in slot order and with the
    // same function.
    EXPECT_EQ(recording.aPairs, expected);
    IgnoringNativeTable ignoring;
    EXPECT_TRUE(RegisterAIEngineAPICallbacks(&ignoring));
    // The number is that of the rows offered: the ignoring table keeps none of them and still gets
    // the same line.
    const std::string line = "1:Registered " + std::to_string(expected.size()) + " native API functions";
    EXPECT_EQ(log.Get(), (std::vector<std::string>{line, line}));
    // Without a table the routine reports failure. This comes after the log comparison, so the
    // test says nothing about what is logged in that case.
    EXPECT_FALSE(RegisterAIEngineAPICallbacks(nullptr));
}

}  // namespace
