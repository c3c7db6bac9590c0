// Test entry point: the process-wide tables a kernel start-up would prepare and the silent sound
// output, then every test.
#include <gtest/gtest.h>

#include <cstdlib>

#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

int main(int argc, char** argv) {
    // No test opens a sound card: OpenAL mixes into nothing unless a test chose its own output.
    setenv("ALSOFT_DRIVERS", "null", 0);
    Velmora::EngineCore::Log::Init();
    Velmora::EngineCore::Crc32::Init();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
