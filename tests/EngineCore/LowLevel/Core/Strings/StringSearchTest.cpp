/*
 * Checks the String calls that search and edit by plain characters: sets, substrings, replacement,
 * trimming, splitting at the last slash and matching with '*'. Table rows often give the same
 * arguments to a pair of sibling calls, such as FindFirst and FindLast, because the two treat the
 * end of the range differently. Positions count from zero. Lengths from GetLength include the
 * terminator, so "abc" has length 4, while a text emptied by Replace or TrimRight has length 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/LowLevel/Core/Strings/String.h"

using namespace Velmora::EngineCore;

namespace {

// Serves in two roles: as a result it means that nothing was found, and as an end argument it
// means the whole rest of the text.
constexpr u32 kNone = kInvalidIndex;

TEST(StringSearch, FindFirstOfAndLastOf) {
    const struct {
        const char* text;
        // The characters are alternatives, not a sequence. An empty or null set finds nothing.
        const char* set;
        u32 start;
        // The slashes of "a/b/c" lie at 1 and 3. With end 3 FindLastOf still returns 3, and with
        // end 2 it falls back to 1.
        u32 end;
        bool caseSensitive;
        u32 first;
        u32 last;
    } cases[] = {
        {"a\\b/c", "/\\", 0, kNone, true, 1, 3},
        {"a\\b/c", "/\\", 0, 1, true, kNone, 1},  // end excluded by FindFirstOf, included by FindLastOf
        {"a/b/c", "/", 0, 3, true, 1, 3},
        {"a/b/c", "/", 0, 2, true, 1, 1},
        {"a/b/c", "/", 2, kNone, true, 3, 3},
        {"a/b/c", "/", 5, kNone, true, kNone, kNone},  // start at the terminator
        {"a/b/c", "/", 6, kNone, true, kNone, kNone},  // start beyond the length
        {"a/b/c", "/", 3, 1, true, kNone, kNone},      // end before start
        {"a/b/c", "/", 0, 100, true, 1, 3},            // end cut to the text
        {"abcABC", "b", 0, kNone, false, 1, 4},
        {"abcABC", "b", 0, kNone, true, 1, 1},
        {"", "/", 0, kNone, true, kNone, kNone},
        {"abc", "", 0, kNone, true, kNone, kNone},
        {"abc", nullptr, 0, kNone, true, kNone, kNone},
    };
    for (const auto& c : cases) {
        const String s(c.text);
        EXPECT_EQ(s.FindFirstOf(c.set, c.start, c.end, c.caseSensitive), c.first) << c.text << " " << c.start;
        EXPECT_EQ(s.FindLastOf(c.set, c.start, c.end, c.caseSensitive), c.last) << c.text << " " << c.start;
    }
}

TEST(StringSearch, FindFirstAndLast) {
    const struct {
        const char* text;
        const char* pattern;
        u32 start;
        // To search the whole text with FindFirst, pass kNone or at most the number of characters.
        // "abcabc" has 6, and with 7 FindFirst finds nothing, while FindLast still returns 3.
        u32 end;
        bool caseSensitive;
        // Needs a boundary on both sides of the occurrence. In "xab ab" the one at 1 follows an
        // 'x', so both searches return 4.
        bool wholeWord;
        u32 first;
        // Occurrences may overlap: "aa" lies in "aaa" at 0 and at 1, and FindLast returns 1.
        u32 last;
    } cases[] = {
        {"xAB", "ab", 0, kNone, false, false, 1, 1},
        {"xAB", "ab", 0, kNone, true, false, kNone, kNone},
        // FindFirst does not clamp an end at or beyond the length; FindLast does.
        {"abcabc", "abc", 0, 7, true, false, kNone, 3},
        {"abcabc", "abc", 0, 6, true, false, 0, 3},
        {"abcabc", "abc", 0, 100, true, false, kNone, 3},
        {"abcabc", "abc", 0, 5, true, false, 0, 0},  // the occurrence must end by end
        {"abcabc", "abc", 1, kNone, true, false, 3, 3},
        {"abcabc", "abc", 4, kNone, true, false, kNone, kNone},
        {"xab ab", "ab", 0, kNone, true, true, 4, 4},
        {"abc", "ab", 0, kNone, true, true, kNone, kNone},
        {"ab-ab", "ab", 0, kNone, true, true, 0, 3},
        {"ab\xE9", "ab", 0, kNone, true, true, 0, 0},  // bytes above 0x7F are no letters
        {"abab", "ab", 0, 2, true, true, 0, 0},        // the range's end bounds a word
        {"aaa", "aa", 0, kNone, true, false, 0, 1},
        {"abc", "", 0, kNone, true, false, kNone, kNone},
        {"", "a", 0, kNone, true, false, kNone, kNone},
        {"abc", "abcd", 0, kNone, true, false, kNone, kNone},
        {"abc", "b", 2, 1, true, false, kNone, kNone},
        {"abc", "a", 3, kNone, true, false, kNone, kNone},
    };
    for (const auto& c : cases) {
        const String s(c.text);
        EXPECT_EQ(s.FindFirst(c.pattern, c.start, c.end, c.caseSensitive, c.wholeWord), c.first)
            << c.text << " " << c.pattern << " " << c.start << " " << c.end;
        EXPECT_EQ(s.FindLast(c.pattern, c.start, c.end, c.caseSensitive, c.wholeWord), c.last)
            << c.text << " " << c.pattern << " " << c.start << " " << c.end;
    }
}

TEST(StringSearch, Replace) {
    const char* const kLetters = "abcdefghijklmnopqrstuvwxyz";
    const struct {
        const char* text;
        const char* what;
        // Inserted text is not searched again. Replacing "a" by "aa" in "aaa" gives six letters
        // and ends, where a second look at the new text would go on forever.
        const char* with;
        bool wholeWord;
        // The characters that can continue a word. With the letters given, the "cat" in "concat"
        // is left alone; with an empty set nothing continues a word, so it is replaced even though
        // whole words are asked for.
        const char* wordCharacters;
        // A failed comparison moves on by one character only: "aab" is not at 0 in "aaab" but is
        // at 1, which gives "aX".
        const char* expected;
        u32 length;
    } cases[] = {
        {"aaab", "aab", "X", false, "", "aX", 3},
        {"aaa", "a", "aa", false, "", "aaaaaa", 7},
        {"cat concat cat.", "cat", "dog", true, kLetters, "dog concat dog.", 16},
        {"cat concat cat.", "cat", "dog", false, kLetters, "dog condog dog.", 16},
        {"cat concat cat.", "cat", "dog", true, "", "dog condog dog.", 16},
        {"abc", "", "X", false, "", "abc", 4},
        {"abc", "abcd", "X", false, "", "abc", 4},
        {"abab", "ab", "", false, "", "", 0},
        {"a.b.c", ".", "::", false, "", "a::b::c", 8},
        {"xyz", "q", "r", false, "", "xyz", 4},
    };
    for (const auto& c : cases) {
        String s(c.text);
        s.Replace(String(c.what), String(c.with), c.wholeWord, String(c.wordCharacters));
        EXPECT_STREQ(s.GetText(), c.expected) << c.text;
        EXPECT_EQ(s.GetLength(), c.length) << c.text;
    }
    String self("ab");
    self.Replace(self, self);
    EXPECT_STREQ(self.GetText(), "ab");
    String doubled("ab-ab");
    const String what("ab");
    // The replacement is the string being changed. Both occurrences must receive the old text
    // "ab-ab", so it has to be read before the result overwrites it.
    doubled.Replace(what, doubled);
    EXPECT_STREQ(doubled.GetText(), "ab-ab-ab-ab");
    String bytes("a/b/c");
    EXPECT_STREQ(bytes.Replace('/', '\\').GetText(), "a\\b\\c");
}

TEST(StringSearch, Trim) {
    const struct {
        const char* text;
        const char* set;
        const char* left;
        const char* right;
        // Includes the terminator, so " a " cut to " a" has 3, but a text that is trimmed away
        // completely has 0 and not 1.
        u32 rightLength;
    } cases[] = {
        {"   ", " ", "", "", 0},
        {"a  ", " ", "a  ", "a", 2},
        {" \tx", " \t", "x", " \tx", 4},
        {" a ", " ", "a ", " a", 3},
        {"abc", "", "abc", "abc", 4},
        {"abc", nullptr, "abc", "abc", 4},
        {"", " ", "", "", 0},
        {"xxaxx", "x", "axx", "xxa", 4},
    };
    for (const auto& c : cases) {
        String left(c.text);
        EXPECT_STREQ(left.TrimLeft(c.set).GetText(), c.left) << c.text;
        // Trimming changes the string itself, so each side starts from a fresh copy of the text.
        String right(c.text);
        EXPECT_STREQ(right.TrimRight(c.set).GetText(), c.right) << c.text;
        EXPECT_EQ(right.GetLength(), c.rightLength) << c.text;
    }
}

TEST(StringSearch, PathSplitting) {
    const struct {
        const char* path;
        bool dropSlash;
        // Only '/' separates: "a\\b" is not split. A slash at either end still counts, leaving the
        // file empty for "dir/" and the folder empty for "/root" when the slash is dropped.
        bool split;
        const char* folder;
        const char* file;
    } cases[] = {
        {"a/b/c.txt", false, true, "a/b/", "c.txt"},
        {"a/b/c.txt", true, true, "a/b", "c.txt"},
        {"c.txt", false, false, "-", "-"},
        {"dir/", false, true, "dir/", ""},
        {"/root", true, true, "", "root"},
        {"a\\b", false, false, "-", "-"},
    };
    for (const auto& c : cases) {
        const String path(c.path);
        // A path without a slash must leave both outputs as they were, which the dashes make
        // visible.
        String folder("-");
        String file("-");
        EXPECT_EQ(path.SplitAfterLastSlash(folder, file, c.dropSlash), c.split) << c.path;
        EXPECT_STREQ(folder.GetText(), c.folder) << c.path;
        EXPECT_STREQ(file.GetText(), c.file) << c.path;
        if (c.split) {
            EXPECT_STREQ(path.TrimAfterLastSlash(c.dropSlash, true).GetText(), c.folder);
            EXPECT_STREQ(path.TrimBeforeLastSlash(c.dropSlash, true).GetText(), c.file);
        } else {
            // The second argument matters only without a slash: true gives an empty text and false
            // gives the whole path back.
            EXPECT_STREQ(path.TrimAfterLastSlash(c.dropSlash, true).GetText(), "");
            EXPECT_STREQ(path.TrimAfterLastSlash(c.dropSlash, false).GetText(), c.path);
            EXPECT_STREQ(path.TrimBeforeLastSlash(c.dropSlash, false).GetText(), c.path);
        }
    }
    // The outputs may be the string itself.
    String self("x/y/z");
    String file;
    // The folder is written over the path it is taken from. The file part "z" must still come from
    // the old text "x/y/z".
    EXPECT_TRUE(self.SplitAfterLastSlash(self, file, true));
    EXPECT_STREQ(self.GetText(), "x/y");
    EXPECT_STREQ(file.GetText(), "z");
}

TEST(StringSearch, Match) {
    const struct {
        const char* text;
        // The pattern has to cover the text from start to its very end, and a '*' may stand for
        // nothing, so "a*b*c" matches "abc". In "ab.dat.dat" the first ".dat" leaves four
        // characters over, so the star must be able to stretch to the second one.
        const char* pattern;
        // Starting at the end of "abc" still lets "**" match, but a text that is empty from the
        // outset does not match even "*".
        u32 start;
        bool caseSensitive;
        bool expected;
    } cases[] = {
        {"x.dat", "*.dat", 0, true, true},
        {"x.DAT", "*.dat", 0, true, false},
        {"x.DAT", "*.dat", 0, false, true},
        {"", "*", 0, true, false},
        {"aXbYc", "a*b*c", 0, true, true},
        {"abc", "a*b*c", 0, true, true},
        {"abcd", "a*b*c", 0, true, false},
        {"abc", "abc", 0, true, true},
        {"abc", "ab", 0, true, false},
        {"ab", "abc", 0, true, false},
        {"abc", "", 0, true, false},
        {"abc", nullptr, 0, true, false},
        {"abc", "*", 0, true, true},
        {"abc", "**", 3, true, true},   // at the end: only stars match
        {"abc", "*c", 3, true, false},
        {"abc", "c", 2, true, true},
        {"xbc", "?bc", 0, true, false},  // '?' is an ordinary character
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", 0, true, false},
        {"mississippi", "m*iss*ppi", 0, true, true},
        {"mississippi", "m*iss*iss*ppi", 0, true, true},
        {"mississippi", "m*iss*iss*iss*ppi", 0, true, false},
        {"ab.dat.bak", "*.dat", 0, true, false},
        {"ab.dat.dat", "*.dat", 0, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(String(c.text).Match(c.pattern, c.start, c.caseSensitive), c.expected)
            << c.text << " " << (c.pattern ? c.pattern : "(null)");
    }
}

}  // namespace
