// Test entry point: the process-wide tables a kernel start-up would prepare, then every test.
#include <gtest/gtest.h>

#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

int main(int argc, char** argv) {
    Velmora::EngineCore::Log::Init();
    Velmora::EngineCore::Crc32::Init();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
