/*
 * Drives the static Log class and checks both of its outputs: the lines in a temporary file and
 * the calls to the message, warning and error callbacks. The LogTest fixture installs file,
 * callbacks and a fixed clock before each test and takes them out afterwards, since Log keeps them
 * between tests. The tests then compare the text read back by FileText and the calls gathered in
 * gCalls. The category test needs none of this and works through Init and Shutdown alone.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "EngineCore/LowLevel/Core/System/Log.h"

using namespace Velmora::EngineCore;

namespace {

// Filled by the callbacks without a lock, so the test that logs from several threads takes the
// message callback out first.
std::vector<std::string> gCalls;

void OnMessage(int category, const char* text) { gCalls.push_back("M" + std::to_string(category) + ":" + text); }
void OnWarning(int category, const char* text) { gCalls.push_back("W" + std::to_string(category) + ":" + text); }
void OnError(int category, const char* text) { gCalls.push_back("E" + std::to_string(category) + ":" + text); }

// tm_mon counts from 0, so 1 is printed as 02, and lines begin with "[02/03 09:05:07]": month,
// day, time.
void FixedClock(struct tm& now) {
    now = {};
    now.tm_mon = 1;  // February
    now.tm_mday = 3;
    now.tm_hour = 9;
    now.tm_min = 5;
    now.tm_sec = 7;
}

// A log file in memory, with the callbacks and clock installed; everything is removed afterwards.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        gCalls.clear();
        // tmpfile opens for both writing and reading, which lets FileText read back what Log
        // wrote, and the file disappears when closed.
        pFile = tmpfile();
        Log::SetOutputFile(pFile);
        Log::SetMessageCallback(OnMessage);
        Log::SetWarningCallback(OnWarning);
        Log::SetErrorCallback(OnError);
        Log::SetClock(FixedClock);
    }
    void TearDown() override {
        // Log has to let go of the file before fclose, or it would keep a pointer to a closed
        // stream.
        Log::SetOutputFile(nullptr);
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        Log::SetErrorCallback(nullptr);
        Log::SetClock(nullptr);
        // Reports are switched on again even when a test stopped early at a failed ASSERT. The
        // three mute counters are not touched here; the test that raises them sets them back
        // itself.
        Log::Enable(true);
        fclose(pFile);
    }
    std::string FileText() {
        std::string text;
        // C requires a repositioning call between writing and reading the same stream; rewind does
        // that and starts the read at the first line.
        rewind(pFile);
        char chunk[256];
        size_t n;
        while ((n = fread(chunk, 1, sizeof(chunk), pFile)) > 0) text.append(chunk, n);
        return text;
    }
    FILE* pFile = nullptr;
};

TEST_F(LogTest, LineFormatsAndCallbackOrder) {
    Log::Message(3, "loaded");
    Log::Warning(5, "careful");
    Log::ErrorF(116, "code %d of %s", 42, "net");
    EXPECT_EQ(FileText(),
              "[02/03 09:05:07] ... loaded\n"
              "[02/03 09:05:07] !!! careful\n"
              "[02/03 09:05:07] XXX code 42 of net\n");
    // Callbacks receive the formatted text without the time stamp, the marker or the line end.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"M3:loaded", "W5:careful", "E116:code 42 of net"}));
}

TEST_F(LogTest, DisabledEmptyAndMutedReportsProduceNothing) {
    Log::Enable(false);
    Log::Message(0, "a");
    Log::WarningF(0, "%s", "b");
    Log::Error(0, "c");
    Log::Enable(true);
    Log::Message(0, "");
    Log::Warning(0, nullptr);
    const char* emptyFormat = "";
    Log::MessageF(0, emptyFormat);

    // Each counter mutes its own kind of report: with warnings off, the message "heard" still gets
    // through. A count of 2 mutes just as 1 does.
    Log::iDisableWarningsCounter = 1;
    Log::Warning(0, "muted");
    Log::Message(0, "heard");
    Log::iDisableWarningsCounter = 0;
    Log::iDisableMessagesCounter = 2;
    Log::MessageF(0, "%s", "muted");
    Log::iDisableMessagesCounter = 0;
    Log::iDisableErrorsCounter = 1;
    Log::Error(0, "muted");
    Log::iDisableErrorsCounter = 0;

    EXPECT_EQ(gCalls, (std::vector<std::string>{"M0:heard"}));
    EXPECT_EQ(FileText(), "[02/03 09:05:07] ... heard\n");
}

TEST_F(LogTest, LongFormattedTextIsTruncated) {
    const std::string longText(Log::kFormatBufferSize + 100, 'x');
    Log::MessageF(0, "%s", longText.c_str());
    ASSERT_EQ(gCalls.size(), 1u);
    // "M0:" takes 3 characters, and the last byte of the format buffer holds the terminator, so
    // kFormatBufferSize - 1 of the x's arrive.
    EXPECT_EQ(gCalls[0].size(), 3 + Log::kFormatBufferSize - 1);
}

TEST_F(LogTest, FormattedReportsFromSeveralThreadsDoNotMix) {
    Log::SetMessageCallback(nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            // Every thread ends its lines with 200 copies of its own letter, so text from another
            // thread would show up in the tail checked below.
            for (int i = 0; i < 200; ++i) Log::MessageF(0, "thread %d line %d %s", t, i, std::string(200, 'a' + t).c_str());
        });
    }
    for (auto& thread : threads) thread.join();
    const std::string text = FileText();
    size_t lines = 0, begin = 0;
    for (size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1, ++lines) {
        const std::string line = text.substr(begin, end - begin);
        int t = -1, i = -1;
        ASSERT_EQ(sscanf(line.c_str(), "[02/03 09:05:07] ... thread %d line %d", &t, &i), 2) << line;
        EXPECT_EQ(line.substr(line.size() - 200), std::string(200, 'a' + t)) << line;
    }
    // 4 threads with 200 lines each: none may be lost or joined to another.
    EXPECT_EQ(lines, 800u);
}

TEST(LogCategories, RegistrationRules) {
    Log::Init();
    EXPECT_STREQ(Log::GetCategoryName(0), "None");
    Log::RegisterCategory(3, "Load/Save");
    // A number already taken keeps its first name; it has to be unregistered before another name
    // is accepted.
    Log::RegisterCategory(3, "Other");
    EXPECT_STREQ(Log::GetCategoryName(3), "Load/Save");
    Log::UnregisterCategory(3);
    EXPECT_FALSE(Log::IsCategoryRegistered(3));
    Log::RegisterCategory(3, "Other");
    EXPECT_STREQ(Log::GetCategoryName(3), "Other");
    EXPECT_EQ(Log::GetCategoryName(256), nullptr);
    Log::Shutdown();
    EXPECT_EQ(Log::GetCategoryName(0), nullptr);
    EXPECT_EQ(Log::GetCategoryName(3), nullptr);
    // Shutdown clears the names, category 0 included; a second Init brings "None" back and leaves
    // Log initialised for whatever runs next.
    Log::Init();
    EXPECT_STREQ(Log::GetCategoryName(0), "None");
}

}  // namespace
