// The answers the cache's data callbacks give the HTTP layer, call by call.
#include <gtest/gtest.h>

#include "ClientCore/Cache/CacheManager.h"
#include "tests/ClientCore/Cache/CacheTestFixture.h"

using namespace Velmora::ClientCore;
using namespace Velmora::Test;
using Velmora::EngineCore::String;

namespace {

const char kHeader[] = "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n";

class CacheCallbackTest : public CacheTestFixture {
protected:
    CacheEntry* Started(const char* name) {
        CacheEntry* entry = pCache->AddNewFileEntry(String(name));
        entry->iReceived = 0;
        entry->iExpected = 0;
        return entry;
    }
    unsigned Deliver(CacheEntry* entry, const char* data, unsigned size, bool complete) {
        return CacheManager::CacheProcessFile(data, size, 10, complete, kHeader, entry, pCache.get());
    }
};

TEST_F(CacheCallbackTest, PausingTakesEffectAtTheNextDataCallAndKeepsNothing) {
    CacheEntry* entry = Started("Velmora@@Cache@@Temp/p.txt");
    EXPECT_EQ(Deliver(entry, "01234", 5, false), 5u + 3u);
    pCache->PauseFile(String("Velmora@@Cache@@Temp/p.txt"));
    EXPECT_TRUE(CacheManager::CacheIsFilePaused(entry, pCache.get()));
    EXPECT_EQ(Deliver(entry, "56", 2, false), HTTPRequest::kDataPause);
    EXPECT_EQ(entry->iReceived, 5u);
    EXPECT_EQ(entry->GetBufferedSize(), 5u);
    // The transfer comes back with the rest.
    pCache->ResumeFile(String("Velmora@@Cache@@Temp/p.txt"));
    const char partial[] = "HTTP/1.0 206 Partial Content\r\nContent-Range: bytes 5-9/10\r\n\r\n";
    EXPECT_EQ(CacheManager::CacheProcessFile("56789", 5, 10, true, partial, entry, pCache.get()),
              HTTPRequest::kDataFinished);
    EXPECT_FLOAT_EQ(entry->GetProgressRatio(true), 1.0f);
    EXPECT_EQ(entry->GetBufferedSize(), 10u);

    // The call that brings the last bytes, and any call to a complete entry, never pause.
    CacheEntry* last = Started("Velmora@@Cache@@Temp/l.txt");
    pCache->PauseFile(String("Velmora@@Cache@@Temp/l.txt"));
    EXPECT_EQ(Deliver(last, "0123456789", 10, true), HTTPRequest::kDataFinished);
    EXPECT_EQ(Deliver(last, nullptr, 0, true), HTTPRequest::kDataFinished);
    EXPECT_FLOAT_EQ(last->GetProgressRatio(true), 1.0f);
}

TEST_F(CacheCallbackTest, FailuresAndCancellationsEndTheTransfer) {
    CacheEntry* failed = Started("Velmora@@Cache@@Temp/f.txt");
    EXPECT_EQ(Deliver(failed, nullptr, HTTPRequest::kSizeBadStatus, true), HTTPRequest::kDataCannotProcess);
    EXPECT_FLOAT_EQ(failed->GetProgressRatio(true), -2.0f);

    CacheEntry* canceled = Started("Velmora@@Cache@@Temp/c.txt");
    canceled->SetFlags(CacheEntry::kFlagCanceled);
    EXPECT_TRUE(CacheManager::CacheCanceledFile(canceled, pCache.get()));
    EXPECT_EQ(Deliver(canceled, "01234", 5, false), HTTPRequest::kDataFinished);
    EXPECT_EQ(canceled->GetBufferedSize(), 0u);
    EXPECT_FLOAT_EQ(canceled->GetProgressRatio(true), -1.0f);
    EXPECT_TRUE(CacheManager::CacheCanceledFile(nullptr, pCache.get()));

    // Progress runs up to 0.99 until the last bytes, and every call that brings data answers anew.
    CacheEntry* running = Started("Velmora@@Cache@@Temp/r.txt");
    EXPECT_EQ(Deliver(running, nullptr, 0, false), 3u);
    EXPECT_EQ(Deliver(running, "0123456789", 10, false), 13u);
    EXPECT_FLOAT_EQ(running->GetProgressRatio(true), 0.99f);
    EXPECT_EQ(Deliver(running, nullptr, 0, true), HTTPRequest::kDataFinished);
    EXPECT_FLOAT_EQ(running->GetProgressRatio(true), 1.0f);
}

TEST_F(CacheCallbackTest, UploadProgressFollowsTheBytesSent) {
    CacheEntry* entry = Started("Velmora@@Cache@@Temp/u.txt");
    entry->iSendTotal = 100;
    entry->iSent = 0;
    EXPECT_EQ(CacheManager::CacheSendProcessFile(nullptr, 40, 0, false, "", entry, pCache.get()), 43u);
    EXPECT_FLOAT_EQ(entry->GetSendProgressRatio(), 0.4f);
    EXPECT_EQ(CacheManager::CacheSendProcessFile(nullptr, 100, 0, false, "", entry, pCache.get()),
              HTTPRequest::kDataFinished);
    EXPECT_FLOAT_EQ(entry->GetSendProgressRatio(), 1.0f);
    EXPECT_EQ(CacheManager::CacheSendProcessFile(nullptr, HTTPRequest::kSizeBadStatus, 0, false, "", entry,
                                                 pCache.get()),
              HTTPRequest::kDataCannotProcess);
    EXPECT_FLOAT_EQ(entry->GetSendProgressRatio(), -2.0f);
}

}  // namespace
