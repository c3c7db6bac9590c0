/*
 * Checks the services the kernel offers its host: pack names, data profiles, callbacks, client
 * functions, the registry for graphics context loss and the frame loop. The tests share the one
 * kernel instance and the global gLines, so what a test sets has to be taken back, partly in
 * TearDown and partly by the test itself. Log output passes through Record into gLines, where it
 * is compared as "category:text". The launch, URL, debug and break callbacks write their arguments
 * into the object given as user data, which shows both that a call arrived and what it carried.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/KVEX/KVEXAIFunction.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

using namespace Velmora::EngineCore;

namespace {

// Global because the log callback takes no user data through which a test could pass its own list.
std::vector<std::string> gLines;
void Record(int category, const char* text) { gLines.push_back(std::to_string(category) + ":" + text); }

// Collects every message and warning, and leaves the kernel's callbacks as it found them.
class KernelServices : public ::testing::Test {
protected:
    void SetUp() override {
        // The list outlives a test, so lines left by the one before would break the exact
        // comparisons.
        gLines.clear();
        Log::SetMessageCallback(Record);
        Log::SetWarningCallback(Record);
    }
    void TearDown() override {
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        // The user data given with these callbacks points to locals of the test body, which are
        // gone by now while the kernel lives on.
        kernel->SetPackLaunchCallback(nullptr, nullptr);
        kernel->SetOpenURLCallback(nullptr, nullptr);
        kernel->SetDataProfileGetUIDCallback(nullptr);
        kernel->SetDebugAIScriptCallback(nullptr, nullptr, nullptr);
    }
    Kernel* kernel = Kernel::GetInstance();
};

TEST_F(KernelServices, PackNameStack) {
    EXPECT_STREQ(kernel->GetPackName().GetText(), "");
    // Popping an empty stack must leave it usable: the two pushes that follow behave as on a fresh
    // one.
    kernel->PopPackName();  // nothing to pop
    kernel->PushPackName(String("Levels"));
    kernel->PushPackName(String("Levels/Forest"));
    EXPECT_STREQ(kernel->GetPackName().GetText(), "Levels/Forest");
    kernel->PopPackName();
    EXPECT_STREQ(kernel->GetPackName().GetText(), "Levels");
    kernel->PopPackName();
    EXPECT_STREQ(kernel->GetPackName().GetText(), "");
}

// Puts "uid-" before the name and leaves its case alone, so "HD" gives "uid-HD" and an empty name
// gives the bare prefix.
String UppercaseUID(const String& name) {
    String uid("uid-");
    uid += name;
    return uid;
}

TEST_F(KernelServices, DataProfiles) {
    EXPECT_STREQ(kernel->GetDataProfileName().GetText(), "");
    kernel->SetStartupDataProfileName(String("HD"));
    EXPECT_STREQ(kernel->GetDataProfileName().GetText(), "HD");
    // Without a callback the UID is the profile name itself.
    EXPECT_STREQ(kernel->GetStartupDataProfileUID().GetText(), "HD");
    kernel->SetDataProfileGetUIDCallback(UppercaseUID);
    EXPECT_STREQ(kernel->GetStartupDataProfileUID().GetText(), "uid-HD");
    // The bare prefix shows that the callback was asked with an empty name: setting the startup
    // profile does not make it the current one.
    EXPECT_STREQ(kernel->GetCurrentDataProfileUID().GetText(), "uid-");
    // TearDown does not reset the startup name, so the test does.
    kernel->SetStartupDataProfileName(String(""));
}

bool LaunchPack(const String& pack, const String& configuration, void* userData) {
    *static_cast<std::string*>(userData) = std::string(pack.GetText()) + "|" + configuration.GetText();
    return true;
}

void OpenURLInTest(const String& url, const String& target, void* userData) {
    *static_cast<std::string*>(userData) = std::string(url.GetText()) + "|" + target.GetText();
}

TEST_F(KernelServices, ForwardingToHostCallbacks) {
    EXPECT_FALSE(kernel->Launch(String("game.ypk"), String("env.xml")));
    kernel->OpenURL(String("ftp://example.invalid"), String("_blank"));  // a scheme the system refuses
    EXPECT_FALSE(kernel->BreakAIScript(String("x"), nullptr));
    EXPECT_FALSE(kernel->HUDActionSendMessage("x", nullptr));
    EXPECT_FALSE(kernel->IsDebugAIScriptActive());
    kernel->RefreshEditorUI();
    kernel->SetEditorProgress(0.5f);
    // The comparison is exact, so it also proves that the break, HUD message and editor calls
    // above log nothing when no host callback is set.
    EXPECT_EQ(gLines, (std::vector<std::string>{"0:Pack install system not available...",
                                                "0:OpenURL system not available or did fail..."}));

    std::string launched, opened;
    kernel->SetPackLaunchCallback(LaunchPack, &launched);
    kernel->SetOpenURLCallback(OpenURLInTest, &opened);
    EXPECT_TRUE(kernel->Launch(String("game.ypk"), String("env.xml")));
    kernel->OpenURL(String("http://example.invalid"), String("_blank"));
    EXPECT_EQ(launched, "game.ypk|env.xml");
    EXPECT_EQ(opened, "http://example.invalid|_blank");
}

void DebugInTest(const String& text, const AIInstance*, void* userData) {
    static_cast<std::vector<std::string>*>(userData)->push_back(std::string("debug ") + text.GetText());
}

bool BreakInTest(const String& text, const AIInstance*, void* userData) {
    static_cast<std::vector<std::string>*>(userData)->push_back(std::string("break ") + text.GetText());
    return true;
}

// The debug and break callbacks share one user data; debugging is active only with both.
TEST_F(KernelServices, AIScriptDebugging) {
    std::vector<std::string> calls;
    kernel->SetDebugAIScriptCallback(DebugInTest, BreakInTest, &calls);
    EXPECT_TRUE(kernel->IsDebugAIScriptActive());
    kernel->DebugAIScript(String("a"), nullptr);
    EXPECT_TRUE(kernel->BreakAIScript(String("b"), nullptr));
    EXPECT_EQ(calls, (std::vector<std::string>{"debug a", "break b"}));

    // Without the break callback a break request returns false and records nothing, yet debug text
    // still reaches its own callback.
    kernel->SetDebugAIScriptCallback(DebugInTest, nullptr, &calls);
    EXPECT_FALSE(kernel->IsDebugAIScriptActive());
    EXPECT_FALSE(kernel->BreakAIScript(String("c"), nullptr));
    kernel->DebugAIScript(String("d"), nullptr);
    EXPECT_EQ(calls.back(), "debug d");
}

TEST_F(KernelServices, ClientOptionsNeedALoadedGame) {
    kernel->SetClientOption(String("ServerPassword"), String("hunter2"));
    // The option is dropped with a single line in category 1, and that line names neither the
    // option nor its value.
    EXPECT_EQ(gLines, (std::vector<std::string>{"1:Kernel::SetClientOption called while no game is loaded, ignored."}));
}

TEST_F(KernelServices, ClientFunctions) {
    const KVEX::AIFunction first = {"first", nullptr}, second = {"second", nullptr};
    EXPECT_TRUE(kernel->RegisterClientFunction(String("share"), &first));
    // A name that is taken keeps its first function. The refusal is silent: the log checked below
    // holds the first registration alone.
    EXPECT_FALSE(kernel->RegisterClientFunction(String("share"), &second));
    EXPECT_EQ(kernel->GetClientFunction(String("share")), &first);
    EXPECT_EQ(kernel->GetClientFunction(String("other")), nullptr);
    EXPECT_EQ(gLines, (std::vector<std::string>{"110:Registered client function 'share'"}));
    kernel->UnregisterClientFunction(String("share"));
    // Unregistering a name that is no longer there does no harm. The entry has to go before the
    // test ends, because the kernel hands back the very pointer it was given and that points to a
    // local.
    kernel->UnregisterClientFunction(String("share"));
    EXPECT_EQ(kernel->GetClientFunction(String("share")), nullptr);
}

TEST_F(KernelServices, GraphicContextLossRegistry) {
    // Only addresses are registered: stand-in addresses keep real buffers and textures, which
    // register themselves, out of the counts.
    int storage[3];
    GFXVertexBuffer* const a = reinterpret_cast<GFXVertexBuffer*>(&storage[0]);
    GFXVertexBuffer* const b = reinterpret_cast<GFXVertexBuffer*>(&storage[1]);
    GFXTexture* const t = reinterpret_cast<GFXTexture*>(&storage[2]);
    kernel->RegisterAsSensibleToGraphicContextLoss(a);
    kernel->RegisterAsSensibleToGraphicContextLoss(b);
    kernel->RegisterAsSensibleToGraphicContextLoss(a);
    kernel->RegisterAsSensibleToGraphicContextLoss(t);
    // Registering a twice makes two entries, so a, b, a count as 3; t goes to the separate texture
    // list.
    EXPECT_EQ(kernel->GetGraphicContextLossVertexBufferCount(), 3u);
    kernel->UnregisterAsSensibleToGraphicContextLoss(a);  // one entry per call
    EXPECT_EQ(kernel->GetGraphicContextLossVertexBufferCount(), 2u);
    kernel->UnregisterAsSensibleToGraphicContextLoss(a);
    // The call before took the last entry of a, so this one finds nothing and must not remove b:
    // the count goes from 2 to 1.
    kernel->UnregisterAsSensibleToGraphicContextLoss(a);
    EXPECT_EQ(kernel->GetGraphicContextLossVertexBufferCount(), 1u);
    EXPECT_EQ(kernel->GetGraphicContextLossTextureCount(), 1u);
    kernel->UnregisterAsSensibleToGraphicContextLoss(b);
    kernel->UnregisterAsSensibleToGraphicContextLoss(t);
    EXPECT_EQ(kernel->GetGraphicContextLossIndexBufferCount(), 0u);
}

TEST_F(KernelServices, FramesRunBetweenInitAndShutdown) {
    EXPECT_FALSE(kernel->RunOneFrame());  // not started
    // The second round shows that a kernel which was shut down can start and run again.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(kernel->Init(Kernel::kModeRuntime));
        for (int frame = 0; frame < 10; ++frame) EXPECT_TRUE(kernel->RunOneFrame());
        kernel->SetWillShutdown();
        EXPECT_TRUE(kernel->GetWillShutdown());
        // The shutdown request alone stops the frames, though the kernel is still started;
        // Shutdown then clears the request, so the next round can run.
        EXPECT_FALSE(kernel->RunOneFrame());
        kernel->Shutdown();
        EXPECT_FALSE(kernel->GetWillShutdown());
        // Shutdown also closes the log, so it is opened again for the next round and for later
        // tests. The callbacks set in SetUp stay in place, as the start line of the second round
        // is recorded too.
        Log::Init();
    }
    int startLines = 0;
    for (const std::string& line : gLines) {
        // rfind with position 0 matches at the start of the line only. The memory figure after the
        // prefix varies from run to run, so it is not compared.
        if (line.rfind("1:KVEKernel initialized (memory used: ", 0) != 0) continue;
        EXPECT_NE(line.find("main thread ID: 0x"), std::string::npos) << line;
        ++startLines;
    }
    EXPECT_EQ(startLines, 2);
}

}  // namespace
