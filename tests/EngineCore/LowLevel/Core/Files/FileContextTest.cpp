#include <gtest/gtest.h>

#include <string>

#include "EngineCore/LowLevel/Core/Files/FileContext.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TestPacks.h"

using namespace Velmora::EngineCore;
using Velmora::Test::LogRecorder;
using Velmora::Test::MakePack;
using Velmora::Tools::PackWriter;

namespace {

int gCorruptPakFiles = 0;
void CountCorruptPakFile() { ++gCorruptPakFiles; }

// A damaged pack entry is reported through the hook the engine installed, once per failed open;
// without a hook nothing is called.
TEST(FileContext, DamagedPackEntriesReachTheHook) {
    PackWriter::Options options;
    std::string bytes = MakePack(options, {{"a", std::string(5000, 'a')}});
    bytes.back() ^= 0x40;
    Buffer packBytes;
    packBytes.AddData(static_cast<u32>(bytes.size()), bytes.data());
    PakFile pak;
    ASSERT_TRUE(pak.LoadPakFile(packBytes, false, nullptr, String(), 0));
    pak.SetUsePakSystem(true);

    LogRecorder log;  // the failed opens warn
    gCorruptPakFiles = 0;
    FileContext::Set(true, nullptr, CountCorruptPakFile);
    Buffer out;
    u32 size = 0;
    EXPECT_FALSE(pak.OpenFile(String("a"), &out, size, 0, 0));
    EXPECT_FALSE(pak.OpenFile(String("a"), &out, size, 0, 0));
    EXPECT_EQ(gCorruptPakFiles, 2);

    FileContext::Clear();
    EXPECT_FALSE(pak.OpenFile(String("a"), &out, size, 0, 0));
    EXPECT_EQ(gCorruptPakFiles, 2);
}

}  // namespace
