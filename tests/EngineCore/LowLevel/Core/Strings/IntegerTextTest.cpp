#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "EngineCore/LowLevel/Core/Strings/IntegerText.h"

using namespace Velmora::EngineCore;

namespace {

TEST(IntegerText, SignedAndUnsigned) {
    const struct {
        int value;
        int base;
        const char* signedText;
        const char* unsignedText;
    } cases[] = {
        {0, 10, "0", "0"},
        {255, 16, "ff", "ff"},
        {-255, 16, "ff", "ff"},  // the sign only in base 10
        {-255, 10, "-255", "255"},
        {5, 2, "101", "101"},
        {INT_MAX, 10, "2147483647", "2147483647"},
        {INT_MIN, 10, "-2147483648", "2147483648"},
        {INT_MIN, 2, "10000000000000000000000000000000", "10000000000000000000000000000000"},
        {35, 36, "", ""},  // bases outside 2..16 write nothing
        {35, 1, "", ""},
        {12, 0, "", ""},
    };
    for (const auto& c : cases) {
        char buffer[34] = "junk";
        EXPECT_EQ(_ITOA(c.value, buffer, c.base), buffer);
        EXPECT_STREQ(buffer, c.signedText) << c.value << " " << c.base;
        EXPECT_STREQ(_UITOA(c.value, buffer, c.base), c.unsignedText) << c.value << " " << c.base;
    }
}

TEST(IntegerText, Reverse) {
    char text[] = "abcde";
    _STRREVERSE(text, text + 4);
    EXPECT_STREQ(text, "edcba");
    _STRREVERSE(text + 1, text + 2);
    EXPECT_STREQ(text, "ecdba");
    _STRREVERSE(text, text);
    EXPECT_STREQ(text, "ecdba");
}

}  // namespace
