// AllocCounters: per-thread records, handed from finished threads to new ones, summed on read.
#include "EngineCore/LowLevel/Core/Memory/AllocCounters.h"

#include <atomic>
#include <mutex>
#include <new>

namespace Velmora {
namespace EngineCore {
namespace AllocCounters {

namespace {

// Written by its owner thread only (a load and a store, no read-modify-write); read by any.
// Records are never freed: a finished thread's record keeps its counts in the sums and is taken
// over by the next thread that counts, under the lock that also orders the handover.
struct Record {
    std::atomic<u32> iCount{0};
    std::atomic<u32> iSize{0};
    Record* pNext = nullptr;
    bool bOwned = false;
};

std::mutex gLock;
Record* gRecords = nullptr;
Record gFirstRecord;   // the first thread's: counting needs no heap at start-up
Record gSharedRecord;  // counted with locked adds by threads that could get no record of their own

thread_local Record* tRecord = nullptr;

// Gives the thread's record up when the thread ends.
class RecordOwner {
public:
    ~RecordOwner() {
        std::lock_guard<std::mutex> hold(gLock);
        if (tRecord) tRecord->bOwned = false;
        tRecord = nullptr;
    }
    void Touch() {}
};
thread_local RecordOwner tOwner;

// The calling thread's record, taken over from a finished thread or made; null when none can be
// made.
Record* TakeRecord() {
    std::lock_guard<std::mutex> hold(gLock);
    Record* record = gRecords;
    while (record && record->bOwned) record = record->pNext;
    if (!record) {
        // Plain new: the records are the front's own bookkeeping, outside its counts.
        record = gRecords ? new (std::nothrow) Record() : &gFirstRecord;
        if (!record) return nullptr;
        record->pNext = gRecords;
        gRecords = record;
    }
    record->bOwned = true;
    tRecord = record;
    tOwner.Touch();
    return record;
}

void Change(u32 count, u32 size) {
    Record* record = tRecord;
    if (!record) record = TakeRecord();
    if (record) {
        record->iCount.store(record->iCount.load(std::memory_order_relaxed) + count, std::memory_order_relaxed);
        record->iSize.store(record->iSize.load(std::memory_order_relaxed) + size, std::memory_order_relaxed);
    } else {
        gSharedRecord.iCount.fetch_add(count, std::memory_order_relaxed);
        gSharedRecord.iSize.fetch_add(size, std::memory_order_relaxed);
    }
}

}  // namespace

void Add(u32 size) { Change(1, size); }

void Remove(u32 size) { Change(0xFFFFFFFFu, 0u - size); }

u32 GetCount() {
    std::lock_guard<std::mutex> hold(gLock);
    u32 sum = gSharedRecord.iCount.load(std::memory_order_relaxed);
    for (const Record* record = gRecords; record; record = record->pNext) sum += record->iCount.load(std::memory_order_relaxed);
    return sum;
}

u32 GetSize() {
    std::lock_guard<std::mutex> hold(gLock);
    u32 sum = gSharedRecord.iSize.load(std::memory_order_relaxed);
    for (const Record* record = gRecords; record; record = record->pNext) sum += record->iSize.load(std::memory_order_relaxed);
    return sum;
}

}  // namespace AllocCounters
}  // namespace EngineCore
}  // namespace Velmora
