#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Linux/LinuxGL.h"

namespace Velmora {
namespace Platform {
namespace Linux {
namespace {

// A context of another library: it writes what it is asked to do and answers every function
// lookup with its own address.
struct FakeContext : GLContext {
    explicit FakeContext(std::vector<std::string>& calls, const char* name) : aCalls(calls), szName(name) {}
    ~FakeContext() override { aCalls.push_back(std::string(szName) + " destroyed"); }
    bool MakeCurrent() override {
        aCalls.push_back(std::string(szName) + " current");
        return true;
    }
    bool ReleaseCurrent() override {
        aCalls.push_back(std::string(szName) + " released");
        return true;
    }
    bool Swap() override { return true; }
    bool SetSwapInterval(int) override { return true; }
    void* GetProcAddress(const char*) override { return this; }

    std::vector<std::string>& aCalls;
    const char* szName;
};

TEST(LinuxGLContext, TheCurrentContextOfTheThreadAnswersLookupsAndIsReleasedBeforeAnother) {
    std::vector<std::string> calls;
    FakeContext* first = new FakeContext(calls, "first");
    FakeContext* second = new FakeContext(calls, "second");
    void* const egl = GetGLProcAddress("glClear");
    ASSERT_NE(egl, nullptr);

    ASSERT_TRUE(MakeGLContextCurrent(first));
    EXPECT_EQ(GetGLProcAddress("glClear"), first);
    // Another context takes over: the first is released so that two libraries never hold the
    // thread at once.
    ASSERT_TRUE(MakeGLContextCurrent(second));
    EXPECT_EQ(GetGLProcAddress("glClear"), second);
    // Destroying a context that is not current leaves the current one alone.
    DestroyGLContext(first);
    EXPECT_EQ(GetGLProcAddress("glClear"), second);
    // Destroying the current one releases it first; lookups go back to EGL.
    DestroyGLContext(second);
    EXPECT_EQ(GetGLProcAddress("glClear"), egl);
    const std::vector<std::string> expected = {"first current",   "first released",  "second current",
                                               "first destroyed", "second released", "second destroyed"};
    EXPECT_EQ(calls, expected);

    FakeContext* third = new FakeContext(calls, "third");
    calls.clear();
    ASSERT_TRUE(MakeGLContextCurrent(third));
    EXPECT_TRUE(MakeGLContextCurrent(nullptr));
    EXPECT_TRUE(MakeGLContextCurrent(nullptr));
    DestroyGLContext(third);
    EXPECT_EQ(calls, (std::vector<std::string>{"third current", "third released", "third destroyed"}));
}

TEST(LinuxGLContext, HeadlessWindowsAreSingleSampledAndHaveNoDisplay) {
    GLWindowSource& source = GetHeadlessWindowSource();
    const char* error = nullptr;
    EXPECT_EQ(source.CreateGLWindow({0, 0, 16, 16, 4}, &error), nullptr);
    EXPECT_STREQ(error, "no multisampling off screen");
    EXPECT_EQ(source.CreateGLWindow({0, 0, 0, 16, 0}, &error), nullptr);
    EXPECT_STREQ(error, "empty surface size");

    GLWindow* window = source.CreateGLWindow({5, 7, 16, 8, 0}, &error);
    ASSERT_NE(window, nullptr) << error;
    EXPECT_EQ(window->GetSampleCount(), 0u);
    WindowRect rect = {};
    ASSERT_TRUE(window->GetContentRect(rect));
    EXPECT_EQ(rect.iTop, 7);
    EXPECT_EQ(rect.iLeft, 5);
    EXPECT_EQ(rect.iBottom, 15);
    EXPECT_EQ(rect.iRight, 21);
    DisplayMode mode = {};
    EXPECT_FALSE(window->GetDisplayMode(mode));
    EXPECT_FALSE(window->SetFullScreen(16, 8, mode));
    // Made current by the source: lookups come from its library.
    EXPECT_EQ(GetGLProcAddress("glClear"), window->GetProcAddress("glClear"));
    EXPECT_TRUE(window->SetSwapInterval(1));
    DestroyGLContext(window);
}

}  // namespace
}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
