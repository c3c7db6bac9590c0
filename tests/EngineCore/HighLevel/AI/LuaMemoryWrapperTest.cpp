/*
 * Drives the allocation callback with the four arguments Lua passes (user data, block, old size,
 * new size) and checks its results against the engine's allocation count. One test takes a single
 * block through allocating, growing, shrinking and freeing. The other repeats these requests while
 * a failing allocator is in place, then frees its block once that allocator is gone.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "EngineCore/HighLevel/AI/LuaMemoryWrapper.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "tests/support/FailingAllocator.h"

using namespace Velmora::EngineCore;

namespace {

TEST(LuaMemoryWrapperTest, BlocksComeFromTheAllocationFront) {
    // Sizes are checked as differences from this count, so memory that is already allocated does
    // not disturb them.
    const u32 before = Memory::GetAllocSize();
    char* block = static_cast<char*>(LUAMemoryWrapper_Allocate(nullptr, nullptr, 0, 100));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Memory::GetAllocSize() - before, 100u);
    std::memset(block, 'a', 100);

    block = static_cast<char*>(LUAMemoryWrapper_Allocate(nullptr, block, 100, 300));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Memory::GetAllocSize() - before, 300u);
    // Growing must carry over the old 100 bytes, and index 99 is the last of them.
    EXPECT_EQ(block[99], 'a');
    block = static_cast<char*>(LUAMemoryWrapper_Allocate(nullptr, block, 300, 40));
    EXPECT_EQ(Memory::GetAllocSize() - before, 40u);
    EXPECT_EQ(block[39], 'a');
    EXPECT_EQ(LUAMemoryWrapper_Allocate(nullptr, block, 40, 0), nullptr);
    EXPECT_EQ(Memory::GetAllocSize(), before);
    EXPECT_EQ(LUAMemoryWrapper_Allocate(nullptr, nullptr, 0, 0), nullptr);
    EXPECT_EQ(LUAMemoryWrapper_GetMemoryPoolsLoad(), 0.0f);
}

TEST(LuaMemoryWrapperTest, OnlyGrowingCanFail) {
    char* block = static_cast<char*>(LUAMemoryWrapper_Allocate(nullptr, nullptr, 0, 64));
    ASSERT_NE(block, nullptr);
    std::memset(block, 'b', 64);
    {
        Velmora::Test::FailingAllocator failing;
        EXPECT_EQ(LUAMemoryWrapper_Allocate(nullptr, nullptr, 0, 16), nullptr);
        EXPECT_EQ(LUAMemoryWrapper_Allocate(nullptr, block, 64, 128), nullptr);
        // Lua counts on shrinking: the block stays.
        EXPECT_EQ(LUAMemoryWrapper_Allocate(nullptr, block, 64, 32), block);
        EXPECT_EQ(block[31], 'b');
        // Sizes the front cannot count fail without asking it.
        EXPECT_EQ(LUAMemoryWrapper_Allocate(nullptr, block, 32, size_t(1) << 33), nullptr);
    }
    // The refused growth left the block valid at 32 bytes.
    EXPECT_EQ(LUAMemoryWrapper_Allocate(nullptr, block, 32, 0), nullptr);
}

}  // namespace
