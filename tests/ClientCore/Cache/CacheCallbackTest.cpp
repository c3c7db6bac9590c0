// The answers the cache's data callbacks give the HTTP layer, call by call.
#include <gtest/gtest.h>

#include <string>

#include "ClientCore/Cache/CacheManager.h"
#include "tests/ClientCore/Cache/CacheTestFixture.h"

using namespace Velmora::ClientCore;
using namespace Velmora::Test;
using Velmora::EngineCore::Buffer;
using Velmora::EngineCore::String;
using Velmora::EngineCore::u32;

namespace {

// Calls the cache's static data callbacks directly, without a server, and checks each answer
// together with the state left in the entry. A test makes an entry through Started, feeds it
// bytes, and then reads its counts, buffers and progress ratio. Where a call does not finish and
// an exact answer is expected, that answer is the running byte total plus 3. A ratio of -2 stands
// for a failed transfer and -1 for a canceled one.
const char kHeader[] = "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n";

class CacheCallbackTest : public CacheTestFixture {
protected:
    // Zeroes both counts so that the sums in a test start from nothing; a test that needs another
    // start overwrites iReceived afterwards.
    CacheEntry* Started(const char* name) {
        CacheEntry* entry = pCache->AddNewFileEntry(String(name));
        entry->iReceived = 0;
        entry->iExpected = 0;
        return entry;
    }
    // The total is fixed at 10 to agree with the Content-Length in kHeader, so tests with another
    // total or header call CacheProcessFile themselves.
    unsigned Deliver(CacheEntry* entry, const char* data, unsigned size, bool complete) {
        return CacheManager::CacheProcessFile(data, size, 10, complete, kHeader, entry, pCache.get());
    }
};

TEST_F(CacheCallbackTest, PausingTakesEffectAtTheNextDataCallAndKeepsNothing) {
    CacheEntry* entry = Started("Velmora@@Cache@@Temp/p.txt");
    EXPECT_EQ(Deliver(entry, "01234", 5, false), 5u + 3u);
    pCache->PauseFile(String("Velmora@@Cache@@Temp/p.txt"));
    // The pause shows on the entry at once, but the transfer only learns of it from the answer to
    // its next data call.
    EXPECT_TRUE(CacheManager::CacheIsFilePaused(entry, pCache.get()));
    // The two bytes are refused, not stored: the count stays at 5, so the rest has to be fetched
    // again from offset 5.
    EXPECT_EQ(Deliver(entry, "56", 2, false), HTTPRequest::kDataPause);
    EXPECT_EQ(entry->iReceived, 5u);
    EXPECT_EQ(entry->GetBufferedSize(), 5u);
    // The transfer comes back with the rest.
    pCache->ResumeFile(String("Velmora@@Cache@@Temp/p.txt"));
    // The range starts at 5, exactly the number of bytes kept, and 5-9 covers the five that are
    // left.
    const char partial[] = "HTTP/1.0 206 Partial Content\r\nContent-Range: bytes 5-9/10\r\n\r\n";
    EXPECT_EQ(CacheManager::CacheProcessFile("56789", 5, 10, true, partial, entry, pCache.get()),
              HTTPRequest::kDataFinished);
    EXPECT_FLOAT_EQ(entry->GetProgressRatio(true), 1.0f);
    EXPECT_EQ(entry->GetBufferedSize(), 10u);

    // The call that brings the last bytes, and any call to a complete entry, never pause.
    CacheEntry* last = Started("Velmora@@Cache@@Temp/l.txt");
    pCache->PauseFile(String("Velmora@@Cache@@Temp/l.txt"));
    // The pause was set before any byte came, yet the complete flag wins and all ten bytes are
    // taken.
    EXPECT_EQ(Deliver(last, "0123456789", 10, true), HTTPRequest::kDataFinished);
    EXPECT_EQ(Deliver(last, nullptr, 0, true), HTTPRequest::kDataFinished);
    EXPECT_FLOAT_EQ(last->GetProgressRatio(true), 1.0f);
}

TEST_F(CacheCallbackTest, FailuresAndCancellationsEndTheTransfer) {
    CacheEntry* failed = Started("Velmora@@Cache@@Temp/f.txt");
    // The size argument carries an error code here instead of a byte count, and there is no data
    // to go with it.
    EXPECT_EQ(Deliver(failed, nullptr, HTTPRequest::kSizeBadStatus, true), HTTPRequest::kDataCannotProcess);
    EXPECT_FLOAT_EQ(failed->GetProgressRatio(true), -2.0f);

    CacheEntry* canceled = Started("Velmora@@Cache@@Temp/c.txt");
    canceled->SetFlags(CacheEntry::kFlagCanceled);
    EXPECT_TRUE(CacheManager::CacheCanceledFile(canceled, pCache.get()));
    // A canceled entry answers "finished" although only five of ten bytes came and the call was
    // not the last; the bytes are dropped.
    EXPECT_EQ(Deliver(canceled, "01234", 5, false), HTTPRequest::kDataFinished);
    EXPECT_EQ(canceled->GetBufferedSize(), 0u);
    EXPECT_FLOAT_EQ(canceled->GetProgressRatio(true), -1.0f);
    // A null entry counts as canceled.
    EXPECT_TRUE(CacheManager::CacheCanceledFile(nullptr, pCache.get()));

    // Progress runs up to 0.99 until the last bytes, and every call that brings data answers anew.
    CacheEntry* running = Started("Velmora@@Cache@@Temp/r.txt");
    EXPECT_EQ(Deliver(running, nullptr, 0, false), 3u);
    // All ten bytes are in, giving 10 + 3 = 13, but without the complete flag the ratio is held
    // below 1.
    EXPECT_EQ(Deliver(running, "0123456789", 10, false), 13u);
    EXPECT_FLOAT_EQ(running->GetProgressRatio(true), 0.99f);
    EXPECT_EQ(Deliver(running, nullptr, 0, true), HTTPRequest::kDataFinished);
    EXPECT_FLOAT_EQ(running->GetProgressRatio(true), 1.0f);
}

// Near 4 GiB the answer of a call that consumed data stays such an answer: it never wraps onto
// "finished" nor lands on the HTTP layer's own answers (keep, pause, cannot process).
TEST_F(CacheCallbackTest, AnswersNearFourGibibytesStayConsumed) {
    unsigned previous = 0;
    // The values rise, so the answers may not fall. For the last one, 0xFFFFFFF3 + 10 + 3 is
    // exactly 2^32 and would wrap to 0 in 32 bits.
    for (const u32 before : {0xFFFFFEF0u, 0xFFFFFFE3u, 0xFFFFFFF3u}) {
        SCOPED_TRACE(before);
        CacheEntry* entry = Started(("Velmora@@Cache@@Temp/big" + std::to_string(before)).c_str());
        // Setting the count directly stands in for having received almost 4 GiB.
        entry->iReceived = before;
        const unsigned answer = CacheManager::CacheProcessFile("0123456789", 10, 0, false, kHeader, entry, pCache.get());
        EXPECT_NE(answer, HTTPRequest::kDataFinished);
        EXPECT_LT(answer, HTTPRequest::kDataPause);
        EXPECT_GE(answer, previous);
        previous = answer;
    }
    CacheEntry* upload = Started("Velmora@@Cache@@Temp/up.txt");
    upload->iSendTotal = 0xFFFFFFF0u;
    // The plain sum 0xFFFFFFED + 3 equals iSendTotal, yet three bytes are still unsent, so the
    // answer must not be "finished".
    const unsigned sent = CacheManager::CacheSendProcessFile(nullptr, 0xFFFFFFEDu, 0, false, "", upload, pCache.get());
    EXPECT_NE(sent, HTTPRequest::kDataFinished);
    EXPECT_LT(sent, HTTPRequest::kDataPause);
}

// A reader that took a whole first buffer leaves it empty; a last call without bytes must not keep
// that empty buffer in front of the data behind it.
TEST_F(CacheCallbackTest, AStreamGoesOnPastAnEmptiedFirstBuffer) {
    const char* name = "Velmora@@Cache@@Temp/s.ogv";
    CacheEntry* entry = Started(name);
    entry->iKind = CacheEntry::kKindStream;
    // One chunk fills the first buffer exactly, so the four bytes of "tail" have to open a second
    // one.
    const std::string chunk(CacheEntry::kChunkSize, 'a');
    const unsigned total = CacheEntry::kChunkSize + 4;
    ASSERT_NE(CacheManager::CacheProcessFile(chunk.data(), CacheEntry::kChunkSize, total, false, kHeader, entry,
                                             pCache.get()),
              HTTPRequest::kDataKeep);
    ASSERT_NE(CacheManager::CacheProcessFile("tail", 4, total, false, kHeader, entry, pCache.get()),
              HTTPRequest::kDataKeep);
    ASSERT_EQ(entry->aBuffers.GetCount(), 2u);
    String opened(name);
    float ratio = 0.0f;
    unsigned offset = 0, size = 0;
    Buffer first;
    ASSERT_TRUE(CacheManager::CacheOpenFile(opened, &first, &ratio, offset, size, pCache.get()));
    EXPECT_EQ(first.GetSize(), CacheEntry::kChunkSize);
    // The last call brings nothing more.
    CacheManager::CacheProcessFile(nullptr, 0, total, true, kHeader, entry, pCache.get());
    Buffer rest;
    // The ratio is passed by address and may have been changed by the first open, so it is set
    // back to 0 before the next.
    ratio = 0.0f;
    ASSERT_TRUE(CacheManager::CacheOpenFile(opened, &rest, &ratio, offset, size, pCache.get()));
    // Only the tail comes back: the chunk already handed out is not repeated, and the emptied
    // buffer does not hide what follows.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rest.GetData()), rest.GetSize()), "tail");
}

TEST_F(CacheCallbackTest, UploadProgressFollowsTheBytesSent) {
    CacheEntry* entry = Started("Velmora@@Cache@@Temp/u.txt");
    entry->iSendTotal = 100;
    entry->iSent = 0;
    EXPECT_EQ(CacheManager::CacheSendProcessFile(nullptr, 40, 0, false, "", entry, pCache.get()), 43u);
    EXPECT_FLOAT_EQ(entry->GetSendProgressRatio(), 0.4f);
    // Reaching iSendTotal finishes the upload even though the complete flag is false.
    EXPECT_EQ(CacheManager::CacheSendProcessFile(nullptr, 100, 0, false, "", entry, pCache.get()),
              HTTPRequest::kDataFinished);
    EXPECT_FLOAT_EQ(entry->GetSendProgressRatio(), 1.0f);
    // An error code after the finish still turns the ratio from 1 to -2.
    EXPECT_EQ(CacheManager::CacheSendProcessFile(nullptr, HTTPRequest::kSizeBadStatus, 0, false, "", entry,
                                                 pCache.get()),
              HTTPRequest::kDataCannotProcess);
    EXPECT_FLOAT_EQ(entry->GetSendProgressRatio(), -2.0f);
}

}  // namespace
