// String manager: pooled and heap buffers by size class and thread, reuse, pools added when full,
// releases from other threads, the heap fallback, and the process manager's owner thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Strings/StringManager.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/support/FailingAllocator.h"

using namespace Velmora::EngineCore;
using Velmora::Test::FailingAllocator;

namespace {

template <typename F>
void OnWorker(F body) {
    std::thread worker(body);
    worker.join();
}

TEST(StringManager, OwnerThreadUsesPoolsUpTo256Bytes) {
    StringManager manager;
    EXPECT_TRUE(manager.IsOwnerThread());
    char* zero = manager.GetBuffer(0);
    char* largest = manager.GetBuffer(256);
    char* heap = manager.GetBuffer(257);
    ASSERT_NE(zero, nullptr);
    ASSERT_NE(largest, nullptr);
    ASSERT_NE(heap, nullptr);
    EXPECT_TRUE(manager.IsPoolAddress(zero));
    EXPECT_TRUE(manager.IsPoolAddress(largest));
    EXPECT_FALSE(manager.IsPoolAddress(heap));
    EXPECT_EQ(manager.GetPoolCount(16), 1u);
    EXPECT_EQ(manager.GetPoolCount(256), 1u);
    EXPECT_EQ(manager.GetPoolCount(64), 0u);
    EXPECT_EQ(manager.GetPoolBufferCount(), 2u);
    EXPECT_EQ(manager.GetHeapBufferCount(), 1u);
    std::memset(heap, 'x', 257);
    std::memset(largest, 'y', 256);
    manager.ReleaseBuffer(257, heap);
    manager.ReleaseBuffer(256, largest);
    manager.ReleaseBuffer(1, zero);
    EXPECT_EQ(heap, nullptr);
    EXPECT_EQ(largest, nullptr);
    EXPECT_EQ(zero, nullptr);
    EXPECT_EQ(manager.GetPoolBufferCount(), 0u);
    EXPECT_EQ(manager.GetHeapBufferCount(), 0u);
}

TEST(StringManager, SizeClassesAndReuse) {
    StringManager manager;
    const u32 sizes[] = {1, 16, 17, 32, 33, 64, 65, 128, 129, 256};
    for (u32 size : sizes) {
        char* buffer = manager.GetBuffer(size);
        ASSERT_TRUE(manager.IsPoolAddress(buffer)) << size;
        manager.ReleaseBuffer(size, buffer);
    }
    for (u32 size : {16u, 32u, 64u, 128u, 256u}) EXPECT_EQ(manager.GetPoolCount(size), 1u) << size;

    char* first = manager.GetBuffer(20);
    char* kept = first;
    manager.ReleaseBuffer(20, first);
    char* again = manager.GetBuffer(30);
    EXPECT_EQ(again, kept);
    // Released with the size of another class (even above 256): still a pool item, not a heap block.
    const u32 liveBlocks = Memory::GetAllocCount();
    manager.ReleaseBuffer(300, again);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(Memory::GetAllocCount(), liveBlocks);
    EXPECT_EQ(manager.GetPoolBufferCount(), 0u);
    EXPECT_EQ(manager.GetBuffer(25), kept);
}

TEST(StringManager, FullPoolAddsAnother) {
    StringManager manager;
    std::vector<char*> buffers(8192);
    for (char*& buffer : buffers) buffer = manager.GetBuffer(16);
    EXPECT_EQ(manager.GetPoolCount(16), 1u);
    char* next = manager.GetBuffer(16);
    EXPECT_EQ(manager.GetPoolCount(16), 2u);
    EXPECT_TRUE(manager.IsPoolAddress(next));
    manager.ReleaseBuffer(16, next);
    for (char*& buffer : buffers) manager.ReleaseBuffer(16, buffer);
    // Pools are never given back while the manager lives.
    EXPECT_EQ(manager.GetPoolCount(16), 2u);
    EXPECT_EQ(manager.GetPoolBufferCount(), 0u);
}

TEST(StringManager, ItemsOfManyPoolsGoBackToTheirOwnPool) {
    // Several pools of two classes, their items released in shuffled order (some with the size of
    // another class): every item lands in the pool it came from, so taking as many again needs no
    // new pool and hands out the same addresses.
    StringManager manager;
    std::vector<std::pair<u32, char*>> buffers;
    for (u32 i = 0; i < 3 * 8192; ++i) {
        buffers.emplace_back(16, manager.GetBuffer(16));
        if (i % 8 == 0) buffers.emplace_back(256, manager.GetBuffer(200));
    }
    ASSERT_EQ(manager.GetPoolCount(16), 3u);
    ASSERT_EQ(manager.GetPoolCount(256), 3u);
    std::vector<char*> given;
    for (const auto& entry : buffers) given.push_back(entry.second);
    std::sort(given.begin(), given.end());
    std::mt19937 random(11);
    std::shuffle(buffers.begin(), buffers.end(), random);
    for (u32 i = 0; i < buffers.size(); ++i) manager.ReleaseBuffer(i % 5 == 0 ? 64 : buffers[i].first, buffers[i].second);
    EXPECT_EQ(manager.GetPoolBufferCount(), 0u);
    EXPECT_EQ(manager.GetHeapBufferCount(), 0u);

    std::vector<char*> again;
    for (u32 i = 0; i < 3 * 8192; ++i) {
        again.push_back(manager.GetBuffer(16));
        if (i % 8 == 0) again.push_back(manager.GetBuffer(200));
    }
    EXPECT_EQ(manager.GetPoolCount(16), 3u);
    EXPECT_EQ(manager.GetPoolCount(256), 3u);
    EXPECT_EQ(manager.GetPoolCount(64), 0u);
    std::vector<char*> sorted = again;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, given);
    for (char*& buffer : again) manager.ReleaseBuffer(16, buffer);
    EXPECT_EQ(manager.GetPoolBufferCount(), 0u);
}

TEST(StringManager, ReleaseOfNothingChangesNothing) {
    StringManager manager;
    char* buffer = manager.GetBuffer(8);
    char* same = buffer;
    manager.ReleaseBuffer(0, buffer);
    EXPECT_EQ(buffer, same);
    char* null = nullptr;
    manager.ReleaseBuffer(8, null);
    EXPECT_EQ(null, nullptr);
    manager.ReleaseBuffer(8, buffer);
}

TEST(StringManager, OtherThreadsGetHeapBuffers) {
    StringManager manager;
    char* fromWorker = nullptr;
    OnWorker([&] {
        EXPECT_FALSE(manager.IsOwnerThread());
        EXPECT_EQ(manager.GetBuffer(0), nullptr);
        fromWorker = manager.GetBuffer(20);
    });
    ASSERT_NE(fromWorker, nullptr);
    EXPECT_FALSE(manager.IsPoolAddress(fromWorker));
    EXPECT_EQ(manager.GetPoolCount(32), 0u);
    const u32 liveBlocks = Memory::GetAllocCount();
    manager.ReleaseBuffer(20, fromWorker);
    EXPECT_EQ(fromWorker, nullptr);
    EXPECT_EQ(Memory::GetAllocCount(), liveBlocks - 1);
    EXPECT_EQ(manager.GetHeapBufferCount(), 0u);
}

TEST(StringManager, PoolBufferReleasedOnAnotherThreadReturnsToItsPool) {
    StringManager manager;
    char* pooled = manager.GetBuffer(40);
    ASSERT_TRUE(manager.IsPoolAddress(pooled));
    char* address = pooled;
    const u32 liveBlocks = Memory::GetAllocCount();
    OnWorker([&] { manager.ReleaseBuffer(40, pooled); });
    EXPECT_EQ(pooled, nullptr);
    // Nothing went to the heap; the owner takes the item back on its next request.
    EXPECT_EQ(Memory::GetAllocCount(), liveBlocks);
    char* next = manager.GetBuffer(40);
    EXPECT_EQ(next, address);
    EXPECT_EQ(manager.GetPoolBufferCount(), 1u);
    manager.ReleaseBuffer(40, next);
    EXPECT_EQ(manager.GetPoolBufferCount(), 0u);
}

TEST(StringManager, StringsBuiltOnTheMainThreadDieOnWorkers) {
    // Strings made on the owner thread are handed to workers that modify and drop them while the
    // owner keeps making more; under the sanitizers any item taken for a heap block shows up.
    constexpr int kRounds = 20;
    constexpr int kPerRound = 2000;
    std::atomic<u32> seen{0};
    for (int round = 0; round < kRounds; ++round) {
        std::vector<String> batch(kPerRound);
        for (int i = 0; i < kPerRound; ++i) batch[i].Format("string %d of round %d", i, round);
        std::thread worker([&batch, &seen] {
            for (String& s : batch) {
                if (s.BeginsBy("string")) seen.fetch_add(1);
                s += " (dropped on a worker)";
                s.Empty();
            }
        });
        std::vector<String> mine;
        for (int i = 0; i < kPerRound; ++i) mine.emplace_back(String(static_cast<unsigned int>(i), 10));
        worker.join();
    }
    EXPECT_EQ(seen.load(), static_cast<u32>(kRounds * kPerRound));
    String last("drain");
    EXPECT_TRUE(StringManager::GetInstance()->IsPoolAddress(last.GetBuffer()));
}

TEST(StringManager, PoolThatCannotBeAllocatedFallsBackToTheHeap) {
    StringManager manager;
    char* buffer;
    {
        FailingAllocator failing(4096);  // pool blocks fail, small heap buffers do not
        buffer = manager.GetBuffer(10);
    }
    ASSERT_NE(buffer, nullptr);
    EXPECT_FALSE(manager.IsPoolAddress(buffer));
    EXPECT_EQ(manager.GetPoolCount(16), 0u);
    manager.ReleaseBuffer(10, buffer);
    EXPECT_EQ(manager.GetHeapBufferCount(), 0u);
    char* pooled = manager.GetBuffer(10);
    EXPECT_TRUE(manager.IsPoolAddress(pooled));
    manager.ReleaseBuffer(10, pooled);
}

int gLogLines = 0;
void CountLine(int, const char*) { ++gLogLines; }

TEST(StringManager, DumpStatisticsLogsNothing) {
    StringManager manager;
    char* pooled = manager.GetBuffer(10);
    char* heap = manager.GetBuffer(1000);
    Log::SetMessageCallback(&CountLine);
    Log::SetWarningCallback(&CountLine);
    Log::SetErrorCallback(&CountLine);
    manager.DumpStatistics();
    Log::SetMessageCallback(nullptr);
    Log::SetWarningCallback(nullptr);
    Log::SetErrorCallback(nullptr);
    EXPECT_EQ(gLogLines, 0);
    manager.ReleaseBuffer(10, pooled);
    manager.ReleaseBuffer(1000, heap);
}

TEST(StringManager, TheProcessManagerIsOwnedByTheMainThread) {
    EXPECT_TRUE(StringManager::GetInstance()->IsOwnerThread());
    const String small("pooled");
    EXPECT_TRUE(StringManager::GetInstance()->IsPoolAddress(small.GetBuffer()));
    OnWorker([] {
        const String onWorker("heap");
        EXPECT_FALSE(StringManager::GetInstance()->IsPoolAddress(onWorker.GetBuffer()));
    });
}

}  // namespace
