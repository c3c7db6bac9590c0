/*
 * Checks how String turns text into integers, floats and booleans, and which spellings it refuses.
 * Tables pair each text with the verdict and with the value the output variable must hold
 * afterwards. Output variables start from a marker value, so the rows show that a refused integer
 * leaves its output untouched, while a refused float sets it to zero. Further calls with a null
 * output show that the integer and boolean checks still give their verdict, whereas ParseFloat
 * fails.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EngineCore/LowLevel/Core/Strings/String.h"

using namespace Velmora::EngineCore;

namespace {

// Stands for "output not written" in the integer table. No accepted row yields this number, so a
// stray write shows up.
constexpr u32 kUnset = 0x5EEDu;

TEST(StringNumbers, IsUintAndIsInt) {
    const struct {
        const char* text;
        bool isUint;
        u32 uintValue;
        bool isInt;
        // IsInt also writes through a u32, so a negative number arrives in two's complement: "-12"
        // gives 2^32 - 12 = 0xFFFFFFF4.
        u32 intValue;
    } cases[] = {
        {"0x1F", true, 31, true, 31},
        {"0x1d", true, 29, false, kUnset},  // IsInt takes upper-case hexadecimal digits only
        {"0x", false, kUnset, false, kUnset},
        {"0xG", false, kUnset, false, kUnset},
        {"12a", false, kUnset, false, kUnset},
        {"-12", false, kUnset, true, 0xFFFFFFF4u},
        {"-", false, kUnset, false, kUnset},
        {"--1", false, kUnset, false, kUnset},
        {"", false, kUnset, false, kUnset},
        {"0", true, 0, true, 0},
        {"007", true, 7, true, 7},
        {"4294967295", true, 4294967295u, true, 4294967295u},
        {"4294967296", true, 4294967295u, true, 4294967295u},  // saturates like a 32-bit strtoul
        {"99999999999999999999999", true, 4294967295u, true, 4294967295u},
        {"0xFFFFFFFF", true, 0xFFFFFFFFu, true, 0xFFFFFFFFu},
        {"0x100000000", true, 0xFFFFFFFFu, true, 0xFFFFFFFFu},
        {"-2147483648", false, kUnset, true, 0x80000000u},
        {" 1", false, kUnset, false, kUnset},
        {"+1", false, kUnset, false, kUnset},
    };
    for (const auto& c : cases) {
        const String s(c.text);
        u32 value = kUnset;
        EXPECT_EQ(s.IsUint(&value), c.isUint) << c.text;
        EXPECT_EQ(value, c.uintValue) << c.text;
        // IsUint may have written value. For "0x1d" it leaves 29, and without this reset the
        // refusal by IsInt could not be seen to leave its output alone.
        value = kUnset;
        EXPECT_EQ(s.IsInt(&value), c.isInt) << c.text;
        EXPECT_EQ(value, c.intValue) << c.text;
        EXPECT_EQ(s.IsUint(nullptr), c.isUint) << c.text;
        EXPECT_EQ(s.IsInt(nullptr), c.isInt) << c.text;
    }
}

TEST(StringNumbers, ParseFloat) {
    const struct {
        const char* text;
        // Upper limit on the characters read: "12345" with 3 gives 123. Shorter texts end at their
        // terminator.
        u32 count;
        // A strict parse refuses leading white space and trailing foreign characters. Otherwise
        // the first is skipped and the second ends the number, so "1.5x" gives 1.5. A '-' after a
        // non-zero sum, as in "5-3", fails either way.
        bool strict;
        bool parsed;
        float value;
    } cases[] = {
        {"  -1.5e2", 16, false, true, -150.0f},
        {"  -1.5e2", 16, true, false, 0.0f},
        {"1.5x", 16, false, true, 1.5f},
        {"1.5x", 16, true, false, 0.0f},
        {"5-3", 16, false, false, 0.0f},
        {"5-3", 16, true, false, 0.0f},
        {"1e-2", 16, true, true, std::pow(10.0f, -2.0f)},
        {"-0-5", 16, true, true, -5.0f},  // a '-' while the sum is 0 only sets the sign
        {"1+2", 16, true, true, 12.0f},    // '+' is skipped anywhere
        {"12345", 3, true, true, 123.0f},
        {"", 16, true, true, 0.0f},
        {"abc", 0, true, false, 0.0f},
        {"\t\n 7", 16, false, true, 7.0f},
        {".25", 16, true, true, 0.25f},
        {"2E3", 16, true, true, 2000.0f},
        {"1e1e", 16, true, true, 1e10f},  // a second 'e' multiplies the exponent by 10
        {"3.", 16, true, true, 3.0f},
    };
    for (const auto& c : cases) {
        // Differs from the values in the table, so the failing rows prove that 0 is written on
        // failure.
        float value = 99.0f;
        EXPECT_EQ(String::ParseFloat(c.text, c.count, c.strict, &value), c.parsed) << c.text;
        EXPECT_FLOAT_EQ(value, c.value) << c.text;
    }
    EXPECT_FALSE(String::ParseFloat(nullptr, 4, true, nullptr));
    float value = 1.0f;
    EXPECT_FALSE(String::ParseFloat(nullptr, 4, true, &value));
    EXPECT_EQ(value, 0.0f);
    EXPECT_FALSE(String::ParseFloat("1", 1, true, nullptr));
    // A long exponent gives infinity rather than overflowing.
    EXPECT_TRUE(String::ParseFloat("1e99999999999", 16, true, &value));
    EXPECT_TRUE(std::isinf(value));
}

TEST(StringNumbers, ParseFloatAgreesWithStrtofOnPlainDecimals) {
    const char* const texts[] = {"0", "1", "0.5", "123.25", "-42.125", "1e3", "2.5e-3", "65536", "-0.0625"};
    // strtof is a fair reference for plain decimals only: for "1+2" it would stop at the '+' and
    // give 1, where ParseFloat gives 12.
    for (const char* text : texts) {
        float value = 0.0f;
        ASSERT_TRUE(String::ParseFloat(text, 32, true, &value)) << text;
        EXPECT_FLOAT_EQ(value, std::strtof(text, nullptr)) << text;
    }
}

TEST(StringNumbers, IsFloatAndIsBoolean) {
    EXPECT_TRUE(String("1e5e").IsFloat(nullptr));  // characters only
    EXPECT_TRUE(String("+-.").IsFloat(nullptr));
    EXPECT_FALSE(String("1.5f").IsFloat(nullptr));
    EXPECT_FALSE(String("").IsFloat(nullptr));
    float value = 0.0f;
    EXPECT_TRUE(String("-2.5").IsFloat(&value));
    EXPECT_EQ(value, -2.5f);
    EXPECT_FALSE(String(" 2.5").IsFloat(&value));
    // The empty text is refused here, although a strict ParseFloat accepts it as 0.
    EXPECT_FALSE(String("").IsFloat(&value));

    const struct {
        const char* text;
        bool isBoolean;
        bool value;
    } cases[] = {
        {"true", true, true}, {"false", true, false}, {"True", false, false},
        {"", false, false},   {"truex", false, false}, {"1", false, false},
    };
    for (const auto& c : cases) {
        bool b = false;
        EXPECT_EQ(String(c.text).IsBoolean(&b), c.isBoolean) << c.text;
        EXPECT_EQ(b, c.value) << c.text;
        EXPECT_EQ(String(c.text).IsBoolean(nullptr), c.isBoolean) << c.text;
    }
    // The added zero counts as a character, so the text has five and is not "true", even though a
    // C string comparison would stop after four.
    String embedded("true");
    embedded += '\0';
    EXPECT_FALSE(embedded.IsBoolean(nullptr));
}

}  // namespace
