#include <gtest/gtest.h>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Timer.h"

using namespace Velmora::EngineCore;

namespace {

TEST(Kernel, WorkPathGetsItsFinalSlash) {
    Kernel* kernel = Kernel::GetInstance();
    struct Case {
        const char* given;
        const char* stored;
    };
    const Case cases[] = {{"/data/game", "/data/game/"}, {"/data/game/", "/data/game/"},
                          {"C:\\game\\", "C:\\game\\"},   {"", ""},
                          {"x", "x/"}};
    for (const Case& c : cases) {
        kernel->SetWorkPath(String(c.given));
        EXPECT_STREQ(kernel->GetWorkPath().GetText(), c.stored);
    }
    kernel->SetWorkPath(String(""));
}

TEST(Kernel, InitAndShutdownOrder) {
    Kernel* kernel = Kernel::GetInstance();
    EXPECT_EQ(kernel->GetMode(), Kernel::kModeRuntime);
    EXPECT_EQ(kernel->GetDefaultHeaderVariant(), 3u);
    EXPECT_EQ(kernel->IsEmbedded(), 0u);
    kernel->Shutdown();  // harmless before Init
    ASSERT_TRUE(kernel->Init(Kernel::kModeEditor));
    EXPECT_TRUE(kernel->IsInitialized());
    EXPECT_EQ(kernel->GetMode(), Kernel::kModeEditor);
    EXPECT_NE(kernel->GetTimer(), nullptr);
    EXPECT_STREQ(Log::GetCategoryName(3), "Load/Save");
    EXPECT_STREQ(Log::GetCategoryName(116), "Network");
    EXPECT_TRUE(kernel->Init(Kernel::kModeRuntime));  // a second Init changes nothing
    EXPECT_EQ(kernel->GetMode(), Kernel::kModeEditor);
    kernel->Shutdown();
    EXPECT_FALSE(kernel->IsInitialized());
    EXPECT_EQ(kernel->GetTimer(), nullptr);
    EXPECT_EQ(Log::GetCategoryName(0), nullptr);  // the log is shut down last
    Log::Init();
}

}  // namespace
