// The script runtime's native side: the kernel's native API table filled by the first game, the
// native string pool emptied and grown when an outermost handler call begins, and a native plug-in
// built apart whose table the program fills and whose functions scripts call.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <lua.hpp>
#include <string>
#include <utility>
#include <vector>

#include "EngineCore/HighLevel/AI/API/AINativeAPI.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/KVEX/KVEXPlugin.h"
#include "tests/EngineCore/HighLevel/AI/API/AI/AIScriptAPI_AITestSupport.h"
#include "tests/data/plugins/NativePackagePlugin.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/LogRecorder.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

class AIStackNativeAPITest : public AIRuntimeFixture {};

class StackIgnoringTable : public KVEX::AIEngineAPI {
public:
    void RegisterCallback(u32, KVEX::AINativeFunction) override {}
};

// The tables filled since the recorder started.
u32 FillLines(const LogRecorder& log) {
    u32 lines = 0;
    for (const std::string& line : log.Get()) lines += line.find(" native API functions") != std::string::npos;
    return lines;
}

TEST_F(AIStackNativeAPITest, TheFirstGameFillsTheKernelsTableAndLaterGamesFindIt) {
    Kernel* kernel = Kernel::GetInstance();
    ASSERT_NE(kernel->GetNativeAPI(), nullptr);
    EXPECT_EQ(KVEX::__pKVEXEAPIMI, nullptr);
    LogRecorder log;
    Game* first = Game::Create();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(KVEX::__pKVEXEAPIMI, kernel->GetNativeAPI());
    Game* second = Game::Create();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(KVEX::__pKVEXEAPIMI, kernel->GetNativeAPI());
    EXPECT_EQ(FillLines(log), 1u);

    // A stack given another table makes that one current; the first game's stack, rebuilt, fills
    // its own again and takes it back.
    StackIgnoringTable ignoring;
    AIStack other;
    EXPECT_FALSE(other.LoadNativeAPI(kernel->GetNativeAPI()));
    EXPECT_FALSE(other.LoadNativeAPI(nullptr));
    EXPECT_TRUE(other.LoadNativeAPI(&ignoring));
    EXPECT_EQ(KVEX::__pKVEXEAPIMI, &ignoring);
    ASSERT_TRUE(first->GetAIStack()->Reinit());
    EXPECT_EQ(KVEX::__pKVEXEAPIMI, kernel->GetNativeAPI());
    EXPECT_EQ(FillLines(log), 3u);

    // Filled: the slots of the rows with a binding, and no other.
    const AINativeAPI* table = static_cast<const AINativeAPI*>(kernel->GetNativeAPI());
    for (u32 slot = 0; slot < AINativeAPI::kSlotCount; ++slot)
        EXPECT_EQ(table->GetSlot(slot) != nullptr, GetAINativeAPIRow(slot).bNative) << slot;
    second->Release();
    first->Release();
}

// The pool as a script sees it: "size cursor".
int NativePoolState(lua_State* state) {
    lua_pushstring(state, (std::to_string(KVEX::AIVariable::GetStringPoolSize()) + " " +
                           std::to_string(KVEX::AIVariable::GetStringPoolCursor()))
                              .c_str());
    return 1;
}
// Takes that many bytes, or all that are left.
int NativePoolTake(lua_State* state) {
    const u32 left = KVEX::AIVariable::GetStringPoolSize() - KVEX::AIVariable::GetStringPoolCursor();
    KVEX::AIVariable::GetStringPoolBuffer(lua_gettop(state) ? static_cast<u32>(lua_tonumber(state, 1)) : left);
    return 0;
}
// A number's text, as a native function reads it.
int NativeNumberText(lua_State* state) {
    KVEX::AIVariable value;
    value.SetNumberValue(static_cast<float>(lua_tonumber(state, 1)));
    lua_pushstring(state, value.GetStringValue());
    return 1;
}
// A handler call nested in the running one.
AIInstance* gNativeNestedInstance = nullptr;
int NativeNestedCall(lua_State*) {
    if (gNativeNestedInstance->CallBegin()) gNativeNestedInstance->CallEnd();
    return 0;
}

class AIStackNativePoolTest : public AIPackageFixture {
protected:
    void SetUp() override {
        AIPackageFixture::SetUp();
        pInstance = AddRunner("M", AimModel());
        ASSERT_NE(pInstance, nullptr);
        gNativeNestedInstance = pInstance;
        SetGlobalFunction("pool", NativePoolState);
        SetGlobalFunction("take", NativePoolTake);
        SetGlobalFunction("numberText", NativeNumberText);
        SetGlobalFunction("nested", NativeNestedCall);
    }
    AIInstance* pInstance = nullptr;
};

TEST_F(AIStackNativePoolTest, OutermostCallsEmptyThePoolAndGrowItToTheGamesSize) {
    Game* game = Kernel::GetInstance()->GetCurrentGame();
    EXPECT_EQ(RunAs(pInstance, "take ( 100 ) trace = pool ( )"), "1048576 100");
    // A nested call keeps what the outer one handed out.
    EXPECT_EQ(RunAs(pInstance, "take ( 7 ) nested ( ) trace = pool ( )"), "1048576 7");

    // A smaller size changes nothing; a larger one takes effect at the next outermost call.
    game->SetOption(Game::kOptionNativeStringPoolSize, 1024, true);
    EXPECT_EQ(RunAs(pInstance, "trace = pool ( )"), "1048576 0");
    game->SetOption(Game::kOptionNativeStringPoolSize, 0x200000, true);
    EXPECT_EQ(KVEX::AIVariable::GetStringPoolSize(), 0x100000u);
    EXPECT_EQ(RunAs(pInstance, "trace = pool ( )"), "2097152 0");

    // Exhausted inside a call: empty texts and the error.
    EXPECT_EQ(RunAs(pInstance, "take ( ) trace = '[' .. numberText ( 2.5 ) .. '] ' .. pool ( )"), "[] 2097152 2097152");
    EXPECT_EQ(Errors(),
              std::vector<std::string>{
                  "1:KVEX::AIVariable::StringPool overflow: 32 bytes requested, only 0 on 2097152 available"});
}

// A pool that cannot grow keeps the one it has, with one warning, and grows once it can; a size no
// pool can hold is refused as the option is set. The scripts run on throughout.
TEST_F(AIStackNativePoolTest, APoolThatCannotGrowKeepsTheOneItHasUntilItCan) {
    Game* game = Kernel::GetInstance()->GetCurrentGame();
    LogRecorder log;
    game->SetOption(Game::kOptionNativeStringPoolSize, 0x400000, true);
    {
        FailingAllocator failing(0x400000);
        EXPECT_EQ(RunAs(pInstance, "take ( 5 ) trace = pool ( )"), "1048576 5");
        EXPECT_EQ(RunAs(pInstance, "trace = pool ( )"), "1048576 0");
    }
    EXPECT_EQ(std::count(log.Get().begin(), log.Get().end(),
                         "1:KVEX::AIVariable::StringPool: 4194304 bytes cannot be had, 1048576 kept"),
              1);
    EXPECT_EQ(RunAs(pInstance, "trace = pool ( )"), "4194304 0");

    log.Clear();
    game->SetOption(Game::kOptionNativeStringPoolSize, 0xFFFFFFFFu, true);
    EXPECT_EQ(log.Get(), std::vector<std::string>{"0:kOptionNativeStringPoolSize : invalid parameter (use at most "
                                                  "4294967291)"});
    EXPECT_EQ(RunAs(pInstance, "trace = pool ( )"), "4194304 0");
    EXPECT_EQ(game->GetAIStack()->GetNativeStringPoolSize(), 0x400000u);
}

class AIStackNativePluginTest : public AIPackageFixture {
protected:
    void SetUp() override {
        AIPackageFixture::SetUp();
        pInstance = AddRunner("M", AimModel());
        ASSERT_NE(pInstance, nullptr);
        pLibrary = dlopen(VELMORA_NATIVE_TEST_PLUGIN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(pLibrary, nullptr) << dlerror();
        const NativePackagePluginEntry entry = reinterpret_cast<NativePackagePluginEntry>(dlsym(pLibrary, "GetPlugin"));
        ASSERT_NE(entry, nullptr);
        pPlugin = entry();
        ASSERT_NE(pPlugin, nullptr);
    }
    void TearDown() override {
        if (pLibrary) dlclose(pLibrary);
        AIPackageFixture::TearDown();
    }
    AIInstance* pInstance = nullptr;
    void* pLibrary = nullptr;
    NativePackagePlugin* pPlugin = nullptr;
};

TEST_F(AIStackNativePluginTest, ThePluginsTableGetsTheRowsPairsAndScriptsCallItsFunctions) {
    // The plug-in finds the program's exported entry by name and has its own table filled.
    ASSERT_TRUE(pPlugin->FillTableThroughProgram());
    const AINativeAPI* kernelTable = static_cast<const AINativeAPI*>(Kernel::GetInstance()->GetNativeAPI());
    std::vector<std::pair<u32, KVEX::AINativeFunction>> expected, received;
    for (u32 slot = 0; slot < AINativeAPI::kSlotCount; ++slot) {
        if (GetAINativeAPIRow(slot).bNative)
            expected.emplace_back(GetAINativeAPIRow(slot).iIdentifier, kernelTable->GetSlot(slot));
    }
    for (u32 i = 0; i < pPlugin->GetPairCount(); ++i)
        received.emplace_back(pPlugin->GetPairs()[i].iIdentifier, pPlugin->GetPairs()[i].pFunction);
    EXPECT_EQ(received, expected);

    for (u32 i = 0; i < pPlugin->iFunctionCount; ++i)
        ASSERT_EQ(Stack()->AddNativePluginFunction(&pPlugin->pFunctions[i]), i);
    EXPECT_EQ(RunAs(pInstance,
                    "local a, b, c, d = ai.callNativePluginFunction ( 1, 0, nil, '', false ) "
                    "trace = ai.callNativePluginFunction ( 0, 1, '2.5', true, ' 4 ', 'x' ) .. ' ' .. "
                    "tostring ( a ) .. tostring ( b ) .. tostring ( c ) .. tostring ( d ) .. ' ' .. "
                    "ai.callNativePluginFunction ( 2 )"),
              "7.5 truefalsetruefalse " + std::to_string(expected.size()));
}

// A plug-in whose first package has no name and whose second holds a string constant without a
// text: the nameless package is skipped, so its function takes no number.
int AnswerSeven(int, const KVEX::AIVariable*, KVEX::AIVariable* results) {
    results[0].SetNumberValue(7);
    return 1;
}

int AnswerFortyTwo(int, const KVEX::AIVariable*, KVEX::AIVariable* results) {
    results[0].SetNumberValue(42);
    return 1;
}

class ProbePackage : public KVEX::AIPackage {
public:
    ProbePackage(const char* name, KVEX::AINativeFunction function) : szName(name), aFunction{{"f", function}} {
        aConstants[0].szName = "kNoText";
        aConstants[0].vValue.iTag = KVEX::AIVariable::kTagString;
        aConstants[0].vValue.szString = nullptr;
        aConstants[1].szName = "kSix";
        aConstants[1].vValue.SetNumberValue(6);
    }
    const char* GetName() override { return szName; }
    u32 GetFunctionCount() override { return 1; }
    u32 GetConstantCount() override { return 2; }
    const KVEX::AIFunction* GetFunctionAt(u32 index) override { return index == 0 ? &aFunction[0] : nullptr; }
    const KVEX::AIConstant* GetConstantAt(u32 index) override { return index < 2 ? &aConstants[index] : nullptr; }

private:
    const char* szName;
    const KVEX::AIFunction aFunction[1];
    KVEX::AIConstant aConstants[2] = {};
};

class ProbePlugin : public KVEX::Plugin {
public:
    u32 GetSDKVersion() override { return KVEX::Plugin::kSDKVersionCurrent; }
    void SetContentsDirectory(const char*) override {}
    KVEX::AIEngineAPI* GetAIEngineAPI() override { return nullptr; }
    u32 GetAPIPackageCount() override { return 2; }
    KVEX::AIPackage* GetAPIPackageAt(u32 index) override { return index == 0 ? &oNameless : index == 1 ? &oProbe : nullptr; }
    void SetJavaVM(void*) override {}
    void SetDirect3DDevice(void*) override {}
    void SetXAudio2(void*) override {}
    void OnEngineEvent(u32, void*, void*) override {}
    void SetNaClModuleInstance(void*) override {}
    u32 GetAudioBackendCount() override { return 0; }
    SNDNativeBackend* GetAudioBackendAt(u32) override { return nullptr; }

private:
    ProbePackage oNameless{"", AnswerSeven};
    ProbePackage oProbe{"probe", AnswerFortyTwo};
};

TEST_F(AIStackNativePluginTest, ANamelessPackageIsSkippedAndAConstantWithoutTextReadsEmpty) {
    ProbePlugin plugin;
    ASSERT_TRUE(Stack()->RegisterNativePlugin(&plugin));
    EXPECT_EQ(RunAs(pInstance,
                    "trace = type ( probe.kNoText ) .. '[' .. probe.kNoText .. '] ' .. probe.kSix .. ' ' .. "
                    "probe.f ( ) .. ' ' .. ai.callNativePluginFunction ( 0 ) .. ' ' .. tostring ( _G[''] )"),
              "string[] 6 42 42 nil");
    Stack()->UnregisterAllNativePlugins();
}

}  // namespace
