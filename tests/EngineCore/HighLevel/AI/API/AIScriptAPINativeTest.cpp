// The native frame: arguments read by position (never past argc), converted as native values
// convert, handles resolved in the running game's table and valid only within their handler
// call, and results written into the pool, the handle table or the caller's array with the same
// count on every path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "tests/support/ScriptHarness.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;
using NativeValue = KVEX::AIVariable;

// Named, so that its helpers stay apart from the other tests of a unity build.
namespace NativeFrameTest {

NativeValue Number(float number) {
    NativeValue value;
    value.SetNumberValue(number);
    return value;
}
NativeValue Text(const char* text) {
    NativeValue value = {};
    value.iTag = NativeValue::kTagString;
    value.szString = text;
    return value;
}
NativeValue Tagged(u8 tag, u32 bits) {
    NativeValue value = {};
    value.iTag = tag;
    value.iHandle = bits;
    return value;
}

// A getter of three numbers from an object handle, as the packages' position getters are.
int GetThreeNumbers(AISCRIPTAPI_NATIVE_PARAMETERS) {
    const float* numbers = static_cast<const float*>(ReadNativeHandle(argc, args, 0, HandleKindBit(AIStack::kHandleObject)));
    WriteNativeNumber(results[0], numbers ? numbers[0] : 0.0f);
    WriteNativeNumber(results[1], numbers ? numbers[1] : 0.0f);
    WriteNativeNumber(results[2], numbers ? numbers[2] : 0.0f);
    return 3;
}

std::function<void()> gInside;
int RunInside(lua_State*) {
    gInside();
    return 0;
}

class AIScriptAPINativeTest : public ScriptHarness {
protected:
    void SetUp() override {
        ScriptHarness::SetUp();
        SetGlobalFunction("inside", RunInside);
        ASSERT_TRUE(NativeValue::ResetStringPool(NativeValue::kDefaultStringPoolSize));
    }
    // Runs the code inside a handler call of the harness.
    void Inside(std::function<void()> code) {
        gInside = std::move(code);
        EXPECT_EQ(Run("inside ( )"), "");
        gInside = nullptr;
    }
};

TEST_F(AIScriptAPINativeTest, ArgumentsConvertByKindAndNothingIsReadPastArgc) {
    const struct {
        const char* szLabel;
        NativeValue oValue;
        float fNumber;
        u32 iInteger;
        bool bTruth;
        const char* szText;
    } cases[] = {
        {"number", Number(2.5f), 2.5f, 2, true, "2.5"},
        {"numeric text", Text("3"), 3.0f, 3, true, "3"},
        {"text with a tail", Text("3x"), 0.0f, 0, true, "3x"},
        {"negative", Number(-2.9f), -2.9f, 0xFFFFFFFEu, true, "-2.9"},
        {"NaN", Number(std::nanf("")), std::nanf(""), 0, true, "nan"},
        {"huge", Number(1e30f), 1e30f, 0xFFFFFFFFu, true, "1e+30"},
        {"zero is true", Number(0.0f), 0.0f, 0, true, "0"},
        {"nil", Tagged(NativeValue::kTagNil, 0), 0.0f, 0, false, ""},
        {"false", Tagged(NativeValue::kTagBoolean, 0), 0.0f, 0, false, ""},
        {"true in the low bit", Tagged(NativeValue::kTagBoolean, 0xFE01), 0.0f, 0, true, ""},
        {"null string", Text(nullptr), 0.0f, 0, true, ""},
        {"handle", Tagged(NativeValue::kTagHandle, 1), 0.0f, 0, true, ""},
        {"unknown tag", Tagged(0x55, 7), 0.0f, 0, true, ""},
    };
    for (const auto& c : cases) {
        const NativeValue args[] = {c.oValue, Text("9")};
        const float number = ReadNativeNumber(1, args, 0);
        if (c.fNumber != c.fNumber)
            EXPECT_NE(number, number) << c.szLabel;
        else
            EXPECT_EQ(number, c.fNumber) << c.szLabel;
        EXPECT_EQ(ReadNativeInteger(1, args, 0), c.iInteger) << c.szLabel;
        EXPECT_EQ(ReadNativeBoolean(1, args, 0), c.bTruth) << c.szLabel;
        const StringView text = ReadNativeText(1, args, 0);
        EXPECT_EQ(std::string(text.GetText(), text.GetCharCount()), c.szText) << c.szLabel;
        // The caller's array holds "9" at position 1, but it passed one argument: nil there.
        EXPECT_EQ(ReadNativeNumber(1, args, 1), 0.0f) << c.szLabel;
        EXPECT_FALSE(ReadNativeBoolean(1, args, 1)) << c.szLabel;
        EXPECT_EQ(ReadNativeText(1, args, 1).GetCharCount(), 0u) << c.szLabel;
        EXPECT_EQ(ReadNativeNumber(1, args, -1), 0.0f) << c.szLabel;
    }
    // A number's text takes one 32-byte block of the pool.
    const u32 before = NativeValue::GetStringPoolCursor();
    const NativeValue number[] = {Number(2.5f)};
    ReadNativeText(1, number, 0);
    EXPECT_EQ(NativeValue::GetStringPoolCursor() - before, NativeValue::kNumberTextSize);
}

TEST_F(AIScriptAPINativeTest, HandlesResolveOnlyInTheirCallAndByKind) {
    float numbers[3] = {1.0f, 2.0f, 3.0f};
    int user = 0;
    u32 kept = 0;
    Inside([&] {
        NativeValue object, other;
        ASSERT_EQ(WriteNativeHandle(object, AIStack::kHandleObject, numbers, false), 1);
        ASSERT_EQ(WriteNativeHandle(other, AIStack::kHandleUser, &user, false), 1);
        kept = object.iHandle;
        const struct {
            const char* szLabel;
            NativeValue oValue;
            const char* szResults;
        } cases[] = {
            {"object handle", object, "1 2 3"},
            {"handle 0", Tagged(NativeValue::kTagHandle, 0), "0 0 0"},
            {"past the table", Tagged(NativeValue::kTagHandle, other.iHandle + 1), "0 0 0"},
            {"no handle at all", Tagged(NativeValue::kTagHandle, AIStack::kInvalidHandle), "0 0 0"},
            {"another tag", Number(static_cast<float>(object.iHandle)), "0 0 0"},
            {"another kind", other, "0 0 0"},
        };
        for (const auto& c : cases) {
            NativeValue results[4];
            std::memset(results, 0xEE, sizeof(results));
            ASSERT_EQ(GetThreeNumbers(1, &c.oValue, results), 3) << c.szLabel;
            std::string shown;
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(results[i].iTag, NativeValue::kTagNumber) << c.szLabel;
                shown += (i ? " " : "") + std::to_string(static_cast<int>(results[i].fNumber));
            }
            EXPECT_EQ(shown, c.szResults) << c.szLabel;
            EXPECT_EQ(results[3].iTag, 0xEE) << c.szLabel;
        }
        // Whatever its kind, the entry itself resolves (the log shows any handle).
        EXPECT_EQ(ReadNativeHandleEntry(1, &other, 0)->pObject, &user);
        // A null object gives nil, not a handle.
        NativeValue none;
        EXPECT_EQ(WriteNativeHandle(none, AIStack::kHandleObject, nullptr, false), 1);
        EXPECT_EQ(none.iTag, NativeValue::kTagNil);
    });
    // The table was emptied when the call ended: the handle kept from it resolves to nothing.
    Inside([&] {
        const NativeValue stale = Tagged(NativeValue::kTagHandle, kept);
        EXPECT_EQ(ReadNativeHandleEntry(1, &stale, 0), nullptr);
    });
    // Without a game no handle resolves and none is made.
    Kernel::GetInstance()->SetCurrentGame(nullptr);
    const NativeValue handle = Tagged(NativeValue::kTagHandle, 1);
    EXPECT_EQ(ReadNativeHandleEntry(1, &handle, 0), nullptr);
    NativeValue result;
    EXPECT_EQ(WriteNativeHandle(result, AIStack::kHandleObject, numbers, false), 1);
    EXPECT_EQ(result.iTag, NativeValue::kTagNil);
}

TEST_F(AIScriptAPINativeTest, StringResultsAreCopiedIntoThePool) {
    const String embedded("ab");
    const struct {
        const char* szLabel;
        std::function<void(NativeValue&)> write;
        const char* szText;
        u32 iPoolBytes;
    } cases[] = {
        {"C string", [](NativeValue& r) { WriteNativeString(r, "hello"); }, "hello", 6},
        {"no C string", [](NativeValue& r) { WriteNativeString(r, static_cast<const char*>(nullptr)); }, "", 1},
        {"engine string", [&](NativeValue& r) { WriteNativeString(r, embedded); }, "ab", 3},
        {"empty engine string", [](NativeValue& r) { WriteNativeString(r, String()); }, "", 1},
    };
    for (const auto& c : cases) {
        const u32 before = NativeValue::GetStringPoolCursor();
        NativeValue result;
        std::memset(&result, 0xEE, sizeof(result));
        c.write(result);
        EXPECT_EQ(result.iTag, NativeValue::kTagString) << c.szLabel;
        ASSERT_NE(result.szString, nullptr) << c.szLabel;
        EXPECT_STREQ(result.szString, c.szText) << c.szLabel;
        EXPECT_EQ(NativeValue::GetStringPoolCursor() - before, c.iPoolBytes) << c.szLabel;
        for (u8 byte : result.aPadding) EXPECT_EQ(byte, 0) << c.szLabel;
    }
}

}  // namespace NativeFrameTest
