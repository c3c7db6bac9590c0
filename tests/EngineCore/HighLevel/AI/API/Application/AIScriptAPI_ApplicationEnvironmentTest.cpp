// The current user's environment through the "application" package, both twins: each case runs
// the script function and its native twin on the same environment (made again before each twin)
// with the same host callbacks, and checks what they give, what they log and what they leave in
// the environment: its names in order, its name, status and the three results. Then names no
// file name may hold, a large environment emptied by "*", and the script-only alias.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPIEnvironment.h"
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPI_Application.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/Kernel.h"
#include "tests/support/NativeTwinHarness.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace ApplicationEnvironmentTest {

// Picks what UseHost installs for both save and load: kNoCallbacks gives null pointers, kAccepting
// gives Accept, kRefusing gives Refuse.
enum Host { kNoCallbacks, kAccepting, kRefusing };

// Answers success without storing or restoring anything, so a load that succeeds leaves the four
// variables as they were; that is why the accepting load row still expects kAll. The calls pointer
// must be the int registered by UseHost.
bool Accept(GamePlayer*, const String&, void* calls) {
    ++*static_cast<int*>(calls);
    return true;
}
// Counts before refusing, so a row can tell a host that said no (one call, result -1) from a
// request that stopped before the host (no call, result 0).
bool Refuse(GamePlayer*, const String&, void* calls) {
    ++*static_cast<int*>(calls);
    return false;
}

// Each test starts from MakeUser or from DestroyAllPlayers, then runs calls and reads the outcome
// through State and iCalls. The user, the callbacks and the counter belong together: MakeUser
// resets all three, so one run leaves nothing for the next to see.
class AIScriptAPI_ApplicationEnvironmentTest : public NativeTwinHarness {
protected:
    void SetUp() override {
        NativeTwinHarness::SetUp();
        Expose(AIScriptAPI_Application::oInstance);
        pGame = Kernel::GetInstance()->GetCurrentGame();
        // A fatal failure here keeps the test body from running, but gtest still calls TearDown,
        // which is why that method checks pGame for null.
        ASSERT_NE(pGame, nullptr);
    }
    void TearDown() override {
        if (pGame) {
            // The game holds the address of iCalls, a member of this fixture, so the callbacks are
            // taken out before the fixture goes.
            UseHost(kNoCallbacks);
            pGame->DestroyAllPlayers();
        }
        NativeTwinHarness::TearDown();
    }

    // A fresh current user whose environment holds level1 = 1, level = "a", Level2 = true and
    // other = 5, named "Default"; the host's save and load callbacks as host says.
    void MakeUser(Host host) {
        // Removes the earlier user together with whatever the previous run changed in its
        // environment. A GamePlayer pointer taken before this call must not be used after it.
        pGame->DestroyAllPlayers();
        // Created under the default player ID, the same ID Current looks up, so State reads the
        // environment that the script calls work on.
        GamePlayer* user =
            pGame->CreatePlayer(pGame->GetDefaultPlayerID(), Object::kRuntimeIDFlag, Object::kRuntimeIDFlag);
        // ASSERT_NE returns from MakeUser only; the calling test goes on, and State then answers
        // "<no user>" instead of reading through a null pointer.
        ASSERT_NE(user, nullptr);
        // One value object is refilled for each variable and changes type on the way. The rows
        // that read level1 back as 1 and Level2 as true show that a later refill does not alter a
        // variable already set.
        AIVariable value;
        value.SetNumberValue(1);
        user->SetEnvironmentVariable("level1", value);
        value.SetStringValue("a");
        user->SetEnvironmentVariable("level", value);
        value.SetBooleanValue(true);
        // The capital L makes case matter: 'level*' must leave this variable in place, and 'LEVEL'
        // must read nil.
        user->SetEnvironmentVariable("Level2", value);
        value.SetNumberValue(5);
        user->SetEnvironmentVariable("other", value);
        UseHost(host);
        // Zeroed last, so a row's count covers only the call that follows.
        iCalls = 0;
    }
    void UseHost(Host host) {
        // Anything but kAccepting and kRefusing becomes a null callback, which is how callbacks
        // set by an earlier run are removed.
        Game::PlayerEnvironmentCallback callback = host == kAccepting ? Accept : host == kRefusing ? Refuse : nullptr;
        // Save and load share one function and one counter, so iCalls is the sum of both and does
        // not tell which of them was called.
        pGame->SetPlayerEnvironmentSaveCallback(callback, callback ? &iCalls : nullptr);
        pGame->SetPlayerEnvironmentLoadCallback(callback, callback ? &iCalls : nullptr);
    }
    // Looks the user up on each call because MakeUser replaces it; the result is null once the
    // players are destroyed.
    GamePlayer* Current() const { return pGame->GetPlayer(pGame->GetDefaultPlayerID()); }
    // "names|name|status save load delete".
    std::string State() const {
        // Flattens the environment into one string, so a single comparison covers names, order,
        // environment name and numbers. A refused save gives "level,other,Level2,level1|Default|0
        // -1 0 0"; a cleared environment starts directly with "|".
        const GamePlayer* user = Current();
        if (!user) return "<no user>";
        std::string names;
        for (u32 i = 0; i < user->GetEnvironmentVariableCount(); ++i)
            names += (i ? "," : "") + std::string(user->GetEnvironmentVariableNameAt(i).GetText());
        const GamePlayer::Environment& environment = user->GetEnvironment();
        return names + "|" + environment.sName.GetText() + "|" + std::to_string(environment.iStatus) + " " +
               std::to_string(environment.iSaveResult) + " " + std::to_string(environment.iLoadResult) + " " +
               std::to_string(environment.iDeleteResult);
    }
    // Keeps the lines with ":5:" right after their first character, as in "W:5:application...", so
    // that lines of other categories cannot upset a row. Each line needs at least one character:
    // compare throws std::out_of_range when its start lies past the end.
    static std::vector<std::string> ScriptingLines(const TwinOutcome& outcome) {
        std::vector<std::string> lines;
        for (const std::string& line : outcome.aLines)
            if (line.compare(1, 3, ":5:") == 0) lines.push_back(line);
        return lines;
    }

    // Borrowed from the kernel and not deleted here; null until SetUp has fetched it.
    Game* pGame = nullptr;
    // Host calls since the last MakeUser, raised by Accept and Refuse through the pointer given to
    // the game.
    int iCalls = 0;
};

// Logged when the value is nil, a table or a handle. Its "W:5:" start is what lets it through
// ScriptingLines.
const char kInvalid[] = "W:5:application.setCurrentUserEnvironmentVariable : invalid variable type.";
// The table's key order: shorter names first, then byte order.
const char kAll[] = "level,other,Level2,level1";
// What MakeUser leaves: the four names, the name "Default", ready, no results.
const std::string kUnchanged = std::string(kAll) + "|Default|0 0 0 0";

// The pattern rows follow from the four names. 'level*' takes level and level1 but not Level2,
// leaving "other,Level2"; '*1' takes only level1; '*e*' takes all four, since each has an e.
// Indexes run from 0 to 3, so -1 and 4 both give an empty string. New names land by the key order:
// "2" is shortest and comes first, while fresh has five letters like level and other and precedes
// them by its f.
TEST_F(AIScriptAPI_ApplicationEnvironmentTest, RowsThroughBothTwins) {
    const struct {
        Host eHost;
        const char* szCall;
        // Script text for the argument list, quotes included; an empty string means no arguments.
        const char* szArguments;
        // The number of results, then each type and value: "1: number=4" is one number, "0:" is a
        // call that returns nothing.
        const char* szResults;
        std::vector<std::string> aLines;
        std::string sState;
        // Host calls expected from one run, not from both twins together. The 'a/b' row expects 0
        // even with an accepting host, which shows that the name is checked first.
        int iCalls;
    } cases[] = {
        {kNoCallbacks, "getCurrentUserEnvironmentVariableCount", "", "1: number=4", {}, kUnchanged, 0},
        {kNoCallbacks, "getCurrentUserEnvironmentVariableNameAt", "0", "1: string=level", {}, kUnchanged, 0},
        {kNoCallbacks, "getCurrentUserEnvironmentVariableNameAt", "-1", "1: string=", {}, kUnchanged, 0},
        {kNoCallbacks, "getCurrentUserEnvironmentVariableNameAt", "4", "1: string=", {}, kUnchanged, 0},
        {kNoCallbacks, "getCurrentUserEnvironmentVariable", "'level1'", "1: number=1", {}, kUnchanged, 0},
        {kNoCallbacks, "getCurrentUserEnvironmentVariable", "'Level2'", "1: boolean=true", {}, kUnchanged, 0},
        {kNoCallbacks, "getCurrentUserEnvironmentVariable", "'LEVEL'", "1: nil=nil", {}, kUnchanged, 0},
        // A new variable set to nil, a table or a handle stays, nil; a kept one keeps its value.
        {kNoCallbacks, "setCurrentUserEnvironmentVariable", "'fresh', nil", "0:", {kInvalid}, "fresh,level,other,Level2,level1|Default|0 0 0 0", 0},
        {kNoCallbacks, "setCurrentUserEnvironmentVariable", "'fresh', { }", "0:", {kInvalid}, "fresh,level,other,Level2,level1|Default|0 0 0 0", 0},
        {kNoCallbacks, "setCurrentUserEnvironmentVariable", "'other', application.getCurrentUser ( )", "0:", {kInvalid}, kUnchanged, 0},
        // A number as the name is its "%g" text.
        {kNoCallbacks, "setCurrentUserEnvironmentVariable", "2, false", "0:", {}, "2,level,other,Level2,level1|Default|0 0 0 0", 0},
        {kNoCallbacks, "unsetCurrentUserEnvironmentVariable", "'level*'", "0:", {}, "other,Level2|Default|0 0 0 0", 0},
        {kNoCallbacks, "unsetCurrentUserEnvironmentVariable", "'*'", "0:", {}, "|Default|0 0 0 0", 0},
        {kNoCallbacks, "unsetCurrentUserEnvironmentVariable", "'*e*'", "0:", {}, "|Default|0 0 0 0", 0},
        {kNoCallbacks, "unsetCurrentUserEnvironmentVariable", "'*1'", "0:", {}, "level,other,Level2|Default|0 0 0 0", 0},
        {kNoCallbacks, "unsetCurrentUserEnvironmentVariable", "'level'", "0:", {}, "other,Level2,level1|Default|0 0 0 0", 0},
        {kNoCallbacks, "unsetCurrentUserEnvironmentVariable", "'Level'", "0:", {}, kUnchanged, 0},
        {kNoCallbacks, "clearCurrentUserEnvironment", "", "0:", {}, "|Default|0 0 0 0", 0},
        {kNoCallbacks, "getCurrentUserEnvironmentVariableStatus", "'missing'", "1: number=1", {}, kUnchanged, 0},
        {kNoCallbacks, "getCurrentUserEnvironmentVariableStatus", "'other'", "1: number=0", {}, kUnchanged, 0},
        {kNoCallbacks, "setCurrentUserEnvironmentName", "'Slot1'", "0:", {}, std::string(kAll) + "|Slot1|0 0 0 0", 0},
        {kNoCallbacks, "setCurrentUserEnvironmentName", "'../Slot1'", "0:", {}, kUnchanged, 0},
        {kNoCallbacks, "getCurrentUserEnvironmentName", "", "1: string=Default", {}, kUnchanged, 0},
        // The whole environment: without a callback nothing changes; the load renames first.
        {kNoCallbacks, "saveCurrentUserEnvironment", "", "1: boolean=false", {}, kUnchanged, 0},
        {kAccepting, "saveCurrentUserEnvironment", "", "1: boolean=true", {}, std::string(kAll) + "|Default|0 1 0 0", 1},
        {kRefusing, "saveCurrentUserEnvironment", "", "1: boolean=false", {}, std::string(kAll) + "|Default|0 -1 0 0", 1},
        {kNoCallbacks, "loadCurrentUserEnvironment", "'Other'", "1: boolean=false", {}, std::string(kAll) + "|Other|0 0 0 0", 0},
        {kRefusing, "loadCurrentUserEnvironment", "'Other'", "1: boolean=false", {}, std::string(kAll) + "|Other|0 0 -1 0", 1},
        {kAccepting, "loadCurrentUserEnvironment", "'Other'", "1: boolean=true", {}, std::string(kAll) + "|Other|0 0 1 0", 1},
        // A name that is no plain file name reaches no callback.
        {kAccepting, "loadCurrentUserEnvironment", "'a/b'", "1: boolean=false", {}, kUnchanged, 0},
        {kNoCallbacks, "checkCurrentUserEnvironmentLocalStorageDevice", "", "1: boolean=true", {}, kUnchanged, 0},
        {kNoCallbacks, "closeCurrentUserEnvironmentLocalStorageDevice", "", "0:", {}, kUnchanged, 0},
        {kNoCallbacks, "checkCurrentUserEnvironmentLocalStorageSpace", "", "1: boolean=true", {}, kUnchanged, 0},
        {kNoCallbacks, "checkCurrentUserEnvironmentLocalStorageWriteAccess", "", "1: boolean=true", {}, kUnchanged, 0},
        {kNoCallbacks, "checkCurrentUserEnvironmentLocalStorageExistence", "", "1: boolean=true", {}, kUnchanged, 0},
        {kNoCallbacks, "checkCurrentUserEnvironmentLocalStorageValidity", "", "1: boolean=true", {}, kUnchanged, 0},
    };
    for (const auto& c : cases) {
        const std::string function = std::string("application.") + c.szCall;
        const std::string label = std::string(c.szCall) + " ( " + c.szArguments + " )";
        MakeUser(c.eHost);
        const TwinOutcome script = RunScript(function, c.szArguments);
        // State and iCalls have to be read here, because the MakeUser before the native run wipes
        // both.
        EXPECT_EQ(State(), c.sState) << "script " << label;
        EXPECT_EQ(iCalls, c.iCalls) << "script " << label;
        MakeUser(c.eHost);
        const TwinOutcome native = RunNative(function, c.szArguments);
        EXPECT_EQ(State(), c.sState) << "native " << label;
        EXPECT_EQ(iCalls, c.iCalls) << "native " << label;
        EXPECT_EQ(script.sResults, c.szResults) << label;
        EXPECT_EQ(native.sResults, c.szResults) << label;
        EXPECT_EQ(ScriptingLines(script), c.aLines) << label;
        EXPECT_EQ(ScriptingLines(native), c.aLines) << label;
    }
}

// Crossing the twins shows that both store a value in the same form; a twin reading only its own
// writes could hide a conversion that the other does not share.
TEST_F(AIScriptAPI_ApplicationEnvironmentTest, ValuesReadBackByTheirType) {
    // Each value set by one twin and read by the other: a string of digits stays a string.
    const struct {
        const char* szValue;
        const char* szRead;
    } cases[] = {{"'123'", "1: string=123"}, {"123", "1: number=123"}, {"true", "1: boolean=true"},
                 {"''", "1: string="}, {"nil", "1: nil=nil"}};
    for (const auto& c : cases) {
        MakeUser(kNoCallbacks);
        RunScript("application.setCurrentUserEnvironmentVariable", std::string("'v', ") + c.szValue);
        EXPECT_EQ(RunNative("application.getCurrentUserEnvironmentVariable", "'v'").sResults, c.szRead) << c.szValue;
        // A new user drops the 'v' written by the script; otherwise the second half could pass on
        // that old value even if the native set did nothing.
        MakeUser(kNoCallbacks);
        RunNative("application.setCurrentUserEnvironmentVariable", std::string("'v', ") + c.szValue);
        EXPECT_EQ(RunScript("application.getCurrentUserEnvironmentVariable", "'v'").sResults, c.szRead) << c.szValue;
        // Four variables from MakeUser plus 'v' make 5, for nil as well: setting a new name to nil
        // still adds the variable, with no value.
        EXPECT_EQ(RunScript("application.getCurrentUserEnvironmentVariableCount", "").sResults, "1: number=5");
    }
}

TEST_F(AIScriptAPI_ApplicationEnvironmentTest, WithoutUserOrGameTheDefaults) {
    // With no user left, each call has to fall back on a fixed answer. The status of 'a' is 1, the
    // same as for a missing name when a user exists.
    pGame->DestroyAllPlayers();
    const struct {
        const char* szCall;
        const char* szArguments;
        const char* szResults;
    } cases[] = {
        {"getCurrentUserEnvironmentVariableCount", "", "1: number=0"},
        {"getCurrentUserEnvironmentVariableNameAt", "0", "1: string="},
        {"setCurrentUserEnvironmentVariable", "'a', 1", "0:"},
        {"getCurrentUserEnvironmentVariable", "'a'", "1: nil=nil"},
        {"getCurrentUserEnvironmentVariableStatus", "'a'", "1: number=1"},
        {"getCurrentUserEnvironmentName", "", "1: string="},
        {"saveCurrentUserEnvironment", "", "1: boolean=false"},
        {"loadCurrentUserEnvironment", "'a'", "1: boolean=false"},
        {"checkCurrentUserEnvironmentLocalStorageExistence", "", "1: boolean=true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunTwins(std::string("application.") + c.szCall, c.szArguments).sResults, c.szResults) << c.szCall;
    // The URL is the kernel's: shared, and kept when the users go.
    EXPECT_EQ(RunTwins("application.setCurrentUserEnvironmentURL", "'http://127.0.0.1/env'").sResults, "0:");
    EXPECT_EQ(RunTwins("application.getCurrentUserEnvironmentURL", "").sResults, "1: string=http://127.0.0.1/env");
    // Reads the URL from the game itself, so the check does not rest on the package's own getter
    // alone.
    EXPECT_EQ(std::string(pGame->GetCurrentPlayerEnvironmentURL().GetText()), "http://127.0.0.1/env");
    // TearDown resets callbacks and players but not the URL, so the test empties it here to keep
    // it from reaching later tests.
    RunTwins("application.setCurrentUserEnvironmentURL", "''");
    EXPECT_EQ(RunTwins("application.getCurrentUserEnvironmentURL", "").sResults, "1: string=");
}

// Variable names are plain table keys and may hold slashes or a NUL, while environment names are
// held to stricter rules. The script adds four variables to the four of MakeUser, hence 8.
// 'nul\0byte' reads 3 and 'nul' reads nil, so the key is not cut at the NUL. Index 7 is the
// 10,000-letter name, because longer names sort last.
TEST_F(AIScriptAPI_ApplicationEnvironmentTest, HostileNamesStayInsideTheEnvironment) {
    MakeUser(kAccepting);
    const std::string kLongName(10000, 'x');
    EXPECT_EQ(Run("application.setCurrentUserEnvironmentVariable ( '../../etc/passwd', 1 ) "
                  "application.setCurrentUserEnvironmentVariable ( 'a/b', 2 ) "
                  "application.setCurrentUserEnvironmentVariable ( 'nul\\0byte', 3 ) "
                  "application.setCurrentUserEnvironmentVariable ( '" + kLongName + "', 4 ) "
                  "application.saveCurrentUserEnvironmentVariable ( '../../etc/passwd' ) "
                  "application.loadCurrentUserEnvironmentVariable ( 'a/b' ) "
                  "trace = tostring ( application.getCurrentUserEnvironmentVariableCount ( ) ) .. ' ' .. "
                  "tostring ( application.getCurrentUserEnvironmentVariable ( 'nul\\0byte' ) ) .. ' ' .. "
                  "tostring ( application.getCurrentUserEnvironmentVariable ( 'nul' ) ) .. ' ' .. "
                  "tostring ( application.getCurrentUserEnvironmentVariableNameAt ( 7 ) == '" + kLongName + "' )"),
              "8 3 nil true");
    // Environment names with those bytes are refused before any callback, the name kept.
    // (A native string ends at its first NUL, so only a script can hand one over.)
    const struct {
        const char* szName;
        // False keeps the name out of the native run, where it would arrive as just 'nul', a
        // different name.
        bool bNativeToo;
    } names[] = {{"'../up'", true}, {"'a/b'", true}, {"'..'", true}, {"''", true}, {"'nul\\0byte'", false}};
    for (const auto& name : names) {
        const std::string call = std::string("application.loadCurrentUserEnvironment ( ") + name.szName + " )";
        EXPECT_EQ(Run("trace = tostring ( " + call + " )"), "false") << name.szName;
        if (name.bNativeToo)
            EXPECT_EQ(RunNative("application.loadCurrentUserEnvironment", name.szName).sResults, "1: boolean=false")
                << name.szName;
    }
    // MakeUser ran once at the top, so this zero covers the whole test so far: the refused
    // environment loads and also the save and load of single variables, which do not go through
    // these callbacks.
    EXPECT_EQ(iCalls, 0);
    // A load with an acceptable name renames the environment even when the host refuses it, so a
    // kept "Default" shows that these names were turned down before the rename.
    EXPECT_EQ(std::string(Current()->GetEnvironment().sName.GetText()), "Default");

    // 10,000 variables, then "*" removes them all.
    EXPECT_EQ(Run("for i = 1, 10000 do application.setCurrentUserEnvironmentVariable ( 'v' .. i, i ) end "
                  "application.unsetCurrentUserEnvironmentVariable ( '*' ) "
                  "trace = tostring ( application.getCurrentUserEnvironmentVariableCount ( ) )"),
              "0");
}

// Uses Run because the alias has no native twin to compare with. 'level*' takes level and level1,
// which leaves two of the four variables.
TEST_F(AIScriptAPI_ApplicationEnvironmentTest, RemoveIsAScriptOnlyNameOfUnset) {
    MakeUser(kNoCallbacks);
    EXPECT_EQ(Run("application.removeCurrentUserEnvironmentVariable ( 'level*' ) "
                  "trace = tostring ( application.getCurrentUserEnvironmentVariableCount ( ) )"),
              "2");
    EXPECT_EQ(FindNative("application.removeCurrentUserEnvironmentVariable"), nullptr);
    // Guards the null check above: if FindNative found nothing at all, that check would pass
    // without proving anything about the alias.
    EXPECT_NE(FindNative("application.unsetCurrentUserEnvironmentVariable"), nullptr);
}

}  // namespace ApplicationEnvironmentTest
