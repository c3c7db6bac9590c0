// Test fixture that runs each test inside a started kernel (objects and scenes go back to its
// factories), and collects the warnings logged meanwhile.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/support/GLBindingsCheck.h"

namespace Velmora {
namespace EngineCore {

class KernelTestFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Kernel::GetInstance()->Init(Kernel::kModeRuntime));
        Warnings().clear();
        Log::SetWarningCallback(RecordWarning);
    }
    void TearDown() override {
        // Before the kernel stops the device that a test may have drawn with.
        Velmora::Test::ExpectDriverHoldsCurrentContextBindings();
        Log::SetWarningCallback(nullptr);
        Kernel::GetInstance()->Shutdown();
        Log::Init();
    }
    static std::vector<std::string>& Warnings() {
        static std::vector<std::string> warnings;
        return warnings;
    }

private:
    static void RecordWarning(int, const char* text) { Warnings().push_back(text); }
};

}  // namespace EngineCore
}  // namespace Velmora
