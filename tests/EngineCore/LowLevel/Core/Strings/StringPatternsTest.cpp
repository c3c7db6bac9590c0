/*
 * Runs FindFirstMatching over hand-written subjects and patterns, malformed patterns, patterns
 * that nest too deeply and a file of results from the Lua 5.1 interpreter. The searches mostly go
 * through Find, which turns a match into text such as "4 7", the start and the exclusive end.
 * Warnings arrive through a callback that the fixture installs and collect in one global list. A
 * test therefore clears that list before a search whose warnings it counts, then checks the result
 * and the warnings together.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/support/StringBytes.h"

using namespace Velmora::EngineCore;
using Velmora::Test::StringFromBytes;

namespace {

// Lies beyond the end of the subjects here, so the search runs to the end of the text.
constexpr unsigned kEnd = 0xFFFFFFFF;

// Global because the callback is a plain function that receives only the category and the text,
// with no pointer to the fixture.
std::vector<std::string> gWarnings;
void RecordWarning(int category, const char* text) {
    EXPECT_EQ(category, 0);
    gWarnings.emplace_back(text);
}

// Collects the warnings logged while alive.
class PatternSearch : public ::testing::Test {
protected:
    // The list outlives the fixture object, so each test has to start by emptying it.
    void SetUp() override {
        gWarnings.clear();
        Log::SetWarningCallback(&RecordWarning);
    }
    void TearDown() override { Log::SetWarningCallback(nullptr); }

    // "start end" of the match, or "none". The pattern lies in a block of its exact size, so that
    // reading past its terminator is caught.
    static std::string Find(const String& subject, const std::string& pattern, unsigned from = 0, unsigned to = kEnd) {
        // The added 1 copies the terminator. FindFirstMatching gets no pattern length and can find
        // the end only by that zero.
        const std::vector<char> exact(pattern.c_str(), pattern.c_str() + pattern.size() + 1);
        // No search can yield -7, so finding it in start after a failure shows that the failed
        // search did not write there.
        int start = -7, end = -7;
        if (!subject.FindFirstMatching(exact.data(), start, end, from, to)) {
            EXPECT_EQ(start, -7);
            return "none";
        }
        return std::to_string(start) + " " + std::to_string(end);
    }
};

TEST_F(PatternSearch, Cases) {
    const struct {
        const char* subject;
        // A '-' repeats as little as possible and '*' as much as possible: on "aaa", "a-" gives "0
        // 0" and "a*" gives "0 3". A '$' anchors only as the last character of the pattern; in
        // "$c" it is an ordinary character.
        const char* pattern;
        // '^' ties the match to this position, not to the start of the text: "^c" on "abcdef"
        // matches from 2 but fails from 1, because the search does not move on.
        unsigned from;
        unsigned to;
        // What a look-behind item checks is not part of the match. In "price: 42 EUR, 17 USD" the
        // digit and the blank before "USD" are required, yet the match is "18 21", just the three
        // letters.
        const char* expected;
    } cases[] = {
        {"hello world", "o w", 0, kEnd, "4 7"},
        {"hello world", "^hello", 0, kEnd, "0 5"},
        {"hello world", "^world", 0, kEnd, "none"},
        {"hello world", "world$", 0, kEnd, "6 11"},
        {"aaa", "a-", 0, kEnd, "0 0"},
        {"aaa", "a*", 0, kEnd, "0 3"},
        {"abc", "x*", 0, kEnd, "0 0"},
        {"abc", "$", 0, kEnd, "3 3"},
        {"ab$c", "$c", 0, kEnd, "2 4"},
        {"x = (a(b)c) y", "%b()", 0, kEnd, "4 11"},
        {"THE (quick) fox", "%f[%a]%a+", 0, kEnd, "0 3"},
        {"abcabc", "(abc)%1", 0, kEnd, "0 6"},
        {"abc", "()b()", 0, kEnd, "1 2"},
        {"hello", "[^aeiou]+", 0, kEnd, "0 1"},
        {"a]b", "[]]", 0, kEnd, "1 2"},
        {"h-llo", "[a-z%-]+", 0, kEnd, "0 5"},
        {"1.2", "1\\.2", 0, kEnd, "none"},  // a backslash is an ordinary character
        {"1\\x2", "1\\.2", 0, kEnd, "0 4"},
        {"a^b", "a^b", 0, kEnd, "0 3"},
        {"\xE9t\xE9", "%A+", 0, kEnd, "0 1"},  // bytes above 0x7F are in every complement
        {"\xE9t\xE9", "%W", 0, kEnd, "0 1"},
        {"\xE9t\xE9", "[\xE0-\xEF]t", 0, kEnd, "0 2"},
        // Ranges: the searched part ends at to, where '$' and the quantifiers stop.
        {"abc", "%a+", 1, 2, "1 2"},
        {"abcdef", "^c", 2, kEnd, "2 3"},
        {"abcdef", "^c", 1, kEnd, "none"},
        {"abcabc", "c$", 0, 3, "2 3"},
        {"abcabc", "c", 3, 5, "none"},
        {"abcabc", "c", 3, 6, "5 6"},
        {"abcabc", "%a*$", 4, 5, "4 5"},
        {"abc", "x*", 3, kEnd, "none"},  // from at the end of the text
        {"abc", "x*", 2, 1, "none"},     // to before from
        {"abc", "b", 0, 100, "1 2"},
        {"a(b)", "%b()", 0, 3, "none"},  // the closing ')' lies past the end
        {"ab", "b%f[%z]", 0, kEnd, "1 2"},
        // Look-behind: some text matching sub ends exactly where the item stands.
        {"xbc abc", "%f(a)bc", 0, kEnd, "5 7"},
        {"abc", "b%f(a)c", 0, kEnd, "none"},
        {"price: 42 EUR, 17 USD", "%f(%d )USD", 0, kEnd, "18 21"},
        {"aab", "%f(a-)b", 0, kEnd, "2 3"},   // the sub backtracks to end at the item
        {"aab", "%f(^a)a", 0, kEnd, "none"},  // '^' in the sub is an ordinary character
        {"a^ab", "%f(^a)b", 0, kEnd, "3 4"},
        {"x^y", "%f(^)y", 0, kEnd, "2 3"},
        {"(x)y", "%f(%b())y", 0, kEnd, "3 4"},
        {"a)y", "%f(%))y", 0, kEnd, "2 3"},   // '%' escapes a parenthesis of the sub
        {"abc", "%f()b", 0, kEnd, "none"},    // an empty sub never matches
        {"ab12", "%f(%a)%d+", 0, kEnd, "2 4"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Find(String(c.subject), c.pattern, c.from, c.to), c.expected)
            << c.subject << " / " << c.pattern << " " << c.from << " " << c.to;
    }
    // The loop does not clear the list, so this one check covers all the rows above.
    EXPECT_TRUE(gWarnings.empty());
}

TEST_F(PatternSearch, EmptyPatternOrSubject) {
    int start = 0, end = 0;
    EXPECT_FALSE(String("abc").FindFirstMatching("", start, end, 0, kEnd));
    EXPECT_FALSE(String("abc").FindFirstMatching(nullptr, start, end, 0, kEnd));
    // "x*" can match nothing at all, as it does at 0 in "abc", but a subject without characters
    // still gives no match.
    EXPECT_FALSE(String("").FindFirstMatching("x*", start, end, 0, kEnd));
    EXPECT_FALSE(String().FindFirstMatching(".*", start, end, 0, kEnd));
}

// Each malformed pattern gives one warning and no match, whatever the subject.
TEST_F(PatternSearch, MalformedPatterns) {
    const struct {
        // A std::string rather than a literal because one row is built: 33 opening parentheses,
        // one more than the 32 captures allowed.
        std::string pattern;
        const char* warning;
    } cases[] = {
        {"a%", "malformed pattern (ends with `%')"},
        {"[a%", "malformed pattern (missing `]')"},
        {"a[", "malformed pattern (missing `]')"},
        {"[^]", "malformed pattern (missing `]')"},
        {"%f[a", "malformed pattern (missing `]')"},
        {"a%b(", "unbalanced pattern"},
        {"a%b", "unbalanced pattern"},
        {"a%1", "invalid capture index"},
        {"(a%1)", "invalid capture index"},
        {"a)", "invalid capture index"},
        {"(a)%0", "invalid capture index"},
        {std::string(33, '(') + "a" + std::string(33, ')'), "too many captures"},
        {"a%fx", "missing `[' or `(' after `%f' in pattern"},
        {"a%f", "missing `[' or `(' after `%f' in pattern"},
        {"a%f(b", "malformed pattern (missing `)')"},
        {"a%f(b%)", "malformed pattern (missing `)')"},
        {"a%f((b)", "malformed pattern (missing `)')"},
        {"a%f(b%", "malformed pattern (missing `)')"},
        {"a%f(a[)c", "malformed pattern (missing `]')"},
    };
    for (const auto& c : cases) {
        gWarnings.clear();
        // Patterns that begin with 'a' fail quietly at 0, 1 and 2 and reach their malformed part
        // at 3. Three more 'a' follow, so exactly one warning means that the error ends the whole
        // search instead of being met again at the next start.
        EXPECT_EQ(Find(String("xyzaaaa)"), c.pattern), "none") << c.pattern;
        // Has to stop the test on a mismatch, since the next line reads the first element.
        ASSERT_EQ(gWarnings.size(), 1u) << c.pattern;
        EXPECT_EQ(gWarnings[0], c.warning) << c.pattern;
    }
    // A malformed part that is never reached is never reported; 32 captures are allowed.
    gWarnings.clear();
    EXPECT_EQ(Find(String("abc"), "x%"), "none");
    EXPECT_EQ(Find(String("xay"), std::string(32, '(') + "a" + std::string(32, ')')), "1 2");
    EXPECT_TRUE(gWarnings.empty());
}

// Nesting is bounded: a deeper match fails with a warning instead of exhausting the stack.
TEST_F(PatternSearch, DeepMatchesAreRefused) {
    // Longer than either pattern can consume, so every "a?" finds a character to take.
    const String subject(std::string(300, 'a').c_str());
    std::string deep;
    for (int i = 0; i < 250; ++i) deep += "a?";
    // The limit lies between the 150 optional items accepted below and the 250 refused here.
    EXPECT_EQ(Find(subject, deep), "none");
    ASSERT_EQ(gWarnings.size(), 1u);
    EXPECT_EQ(gWarnings[0], "pattern too complex");

    gWarnings.clear();
    std::string shallow;
    for (int i = 0; i < 150; ++i) shallow += "a?";
    EXPECT_EQ(Find(subject, shallow), "0 150");
    // The first star takes all 300 characters and the others match nothing. A long run of one
    // repeated item must not count as deep nesting.
    EXPECT_EQ(Find(subject, "a*a*a*a*$"), "0 300");
    EXPECT_TRUE(gWarnings.empty());
}

// Turns each \xNN into the byte with that hexadecimal value and copies everything else, including
// a backslash without an x. Two hexadecimal digits must follow, as std::stoi throws when it finds
// none.
std::string Unescape(const std::string& text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && text.compare(i, 2, "\\x") == 0) {
            bytes += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            // Together with the loop's own step this passes the four characters of an escape such
            // as \x09.
            i += 3;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

// The engine's warning for each error of the Lua 5.1 interpreter.
const std::map<std::string, std::string> kWarningOfLuaError = {
    {"malformed pattern (ends with '%')", "malformed pattern (ends with `%')"},
    {"malformed pattern (missing ']')", "malformed pattern (missing `]')"},
    {"missing '[' after '%f' in pattern", "missing `[' or `(' after `%f' in pattern"},
    {"invalid pattern capture", "invalid capture index"},
    {"invalid capture index", "invalid capture index"},
    {"unbalanced pattern", "unbalanced pattern"},
    {"too many captures", "too many captures"},
};

// string.find of the Lua 5.1 interpreter over generated subjects and patterns
// (tests/data/patterns/make_pattern_cases.lua).
TEST_F(PatternSearch, AgreesWithLua) {
    std::ifstream in(std::string(VELMORA_TEST_DATA_DIR) + "/patterns/pattern_cases.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int count = 0, matches = 0, errors = 0;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream stream(line);
        // Empty fields before a tab are kept, but one after the last tab would be lost. The result
        // field therefore has to hold text, which is why a failed search is written as nil.
        for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
        ASSERT_EQ(fields.size(), 4u) << line;
        // Escapes are resolved only after the line is split, so a tab written as \x09 inside a
        // subject does not divide the field.
        const String subject = StringFromBytes(Unescape(fields[0]));
        const std::string pattern = Unescape(fields[1]);
        const unsigned from = static_cast<unsigned>(std::stoul(fields[2]));
        const std::string& result = fields[3];
        gWarnings.clear();
        const std::string found = Find(subject, pattern, from);
        if (result.compare(0, 6, "error:") == 0) {
            ++errors;
            const auto warning = kWarningOfLuaError.find(result.substr(6));
            // An error text that the table lacks stops the test here, before the missing entry is
            // read.
            ASSERT_NE(warning, kWarningOfLuaError.end()) << line;
            EXPECT_EQ(found, "none") << line;
            ASSERT_EQ(gWarnings.size(), 1u) << line;
            EXPECT_EQ(gWarnings[0], warning->second) << line;
        } else {
            matches += result != "nil";
            // Apart from nil, the file holds results in the same "start end" form that Find
            // returns.
            EXPECT_EQ(found, result == "nil" ? "none" : result) << line;
            EXPECT_TRUE(gWarnings.empty()) << line;
        }
        ++count;
    }
    // These lower bounds make the test fail if the data file is cut short or contains hardly any
    // matches or errors.
    EXPECT_GT(count, 4000);
    EXPECT_GT(matches, 1000);
    EXPECT_GT(errors, 50);
}

}  // namespace
