/*
 * Checks the XML parser and its dump against independent readers, mostly on documents not written
 * by hand. The engine's tree and the tree a Python script reads are both brought into one line
 * format, so a plain text comparison finds a lost, added or changed element. System files and
 * generated documents go through parse, dump and a second reading, while the last test feeds in
 * cut and damaged copies of one real file and a few short broken strings. Python, xmllint and the
 * system's XML files must be installed for the tests to pass.
 */
#include <gtest/gtest.h>
#include <glob.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/XML/XMLObject.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::EngineCore;
using Velmora::Test::RunTool;
using Velmora::Test::TemporaryFolder;

namespace {

const std::string kScripts = std::string(VELMORA_TEST_DATA_DIR) + "/xml/";

std::vector<unsigned char> Bytes(const std::string& text) { return std::vector<unsigned char>(text.begin(), text.end()); }
std::string Text(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A failed run is recorded but does not stop the caller, which then gets whatever output there
// was.
std::string PythonTree(const std::string& xml) {
    std::vector<unsigned char> out;
    EXPECT_TRUE(RunTool("/usr/bin/python3 " + kScripts + "canonical_tree.py", Bytes(xml), out));
    return Text(out);
}

// The engine's tree in the line form of canonical_tree.py (depth, tag, sorted attributes, text).
void EngineTree(const XMLNode* element, int depth, std::string& out) {
    // Attributes are sorted because their order carries no meaning in XML and may differ between
    // the two readers.
    std::vector<std::pair<std::string, std::string>> attributes;
    for (u32 i = 0; i < element->GetAttrCount(); ++i)
        attributes.emplace_back(element->GetAttr(i)->GetName().GetText(), element->GetAttr(i)->GetValue().GetText());
    std::sort(attributes.begin(), attributes.end());
    std::string joined;
    for (const auto& attribute : attributes) joined += (joined.empty() ? "" : ";") + attribute.first + "=" + attribute.second;
    std::string text = element->GetValue().GetText();
    // Text of white space only disappears here, as npos erases it all; below, npos + 1 wraps to 0,
    // which is harmless on the empty string.
    text.erase(0, text.find_first_not_of(" \t\r\n"));
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    // An element r with a=1 and an empty child b gives "0|r|a=1|" and then "1|b||".
    out += std::to_string(depth) + "|" + element->GetName().GetText() + "|" + joined + "|" + text + "\n";
    for (const XMLNode* child : element->GetChilds()) {
        // Nodes of other kinds, such as comments, get no line of their own.
        if (child->GetKind() == XMLNode::kKindElement) EngineTree(child, depth + 1, out);
    }
}

// Empty when both trees are equal, else the first line where they differ.
std::string FirstDifference(const std::string& actual, const std::string& expected) {
    // Counts the line feeds passed up to the first differing byte, or up to the end of the shorter
    // text.
    size_t line = 0, at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) line += actual[at++] == '\n';
    if (at == actual.size() && at == expected.size()) return std::string();
    auto lineAt = [&](const std::string& text) {
        const size_t begin = text.rfind('\n', at ? at - 1 : 0);
        const size_t start = begin == std::string::npos || at == 0 ? 0 : begin + 1;
        return text.substr(start, text.find('\n', start) - start);
    };
    return "line " + std::to_string(line + 1) + ": '" + lineAt(actual) + "' instead of '" + lineAt(expected) + "'";
}

std::vector<std::string> SystemFiles() {
    std::vector<std::string> files;
    for (const char* pattern : {"/usr/share/mime/packages/*.xml", "/etc/fonts/fonts.conf",
                                "/usr/share/fontconfig/conf.avail/*.conf"}) {
        glob_t found;
        // A pattern without a match gives a nonzero result and adds nothing; the minimum count in
        // the test catches a machine that lacks the files.
        if (glob(pattern, 0, nullptr, &found) == 0) {
            for (size_t i = 0; i < found.gl_pathc; ++i) files.push_back(found.gl_pathv[i]);
        }
        globfree(&found);
    }
    return files;
}

// System files parse and dump, and python reads the dump as the same element tree as the file.
TEST(XMLRealInputTest, SystemFilesRoundTripThroughPython) {
    const std::vector<std::string> files = SystemFiles();
    ASSERT_GE(files.size(), 3u) << "shared-mime-info and fontconfig-config are in scripts/packages.txt";
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        XMLObject object;
        ASSERT_TRUE(object.CreateFromFile(path.c_str())) << object.GetDocument().GetParseInfo().sErrorText.GetText();
        String dump;
        ASSERT_TRUE(object.DumpToString(dump));
        const std::string original = TemporaryFolder::ReadFile(path);
        const std::string expected = PythonTree(original);
        // Without this, two failed Python runs would both give empty text and compare as equal.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(FirstDifference(PythonTree(dump.GetText()), expected), "");
        std::string engine;
        // The tree in memory is compared too, since a misread that the dump happens to undo would
        // pass the check above.
        EngineTree(object.GetDocument().RootElement(), 0, engine);
        EXPECT_EQ(FirstDifference(engine, expected), "");
        // xmllint accepts the dump as well-formed XML too.
        std::vector<unsigned char> ignored;
        // Error messages are redirected into the captured output, so a failure can show what
        // xmllint objected to.
        EXPECT_TRUE(RunTool("xmllint --noout - 2>&1", Bytes(dump.GetText()), ignored)) << Text(ignored);
    }
}

// Documents that python writes parse here to the tree python reads from them.
TEST(XMLRealInputTest, PythonWrittenDocumentsParseToTheSameTree) {
    for (int seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        std::vector<unsigned char> written;
        ASSERT_TRUE(RunTool("/usr/bin/python3 " + kScripts + "generate_tree.py " + std::to_string(seed), {}, written));
        const std::string xml = Text(written);
        XMLObject object;
        ASSERT_TRUE(object.CreateFromString(xml.c_str()));
        std::string engine;
        EngineTree(object.GetDocument().RootElement(), 0, engine);
        const std::string expected = PythonTree(xml);
        EXPECT_EQ(FirstDifference(engine, expected), "");
        String dump;
        ASSERT_TRUE(object.DumpToString(dump));
        EXPECT_EQ(FirstDifference(PythonTree(dump.GetText()), expected), "");
    }
}

// Cut and damaged real documents fail or parse, but never read out of bounds.
TEST(XMLRealInputTest, TruncatedAndDamagedInput) {
    const std::string original = TemporaryFolder::ReadFile("/etc/fonts/fonts.conf");
    ASSERT_GT(original.size(), 1000u);
    // The fixed seed makes the cuts and the damage repeat from run to run for the same input file.
    std::mt19937 random(7);
    XMLObject object;
    // Steps of 1 to 97 bytes keep the number of parses low while the cuts still fall at varied
    // places inside tags, attributes and text.
    for (size_t cut = 1; cut < original.size(); cut += 1 + random() % 97) {
        const std::string truncated = original.substr(0, cut);
        // Only a cut after the root's end tag can still parse.
        if (object.CreateFromString(truncated.c_str())) {
            // This holds in one direction only: a cut behind the end tag may parse, but the test
            // does not demand it.
            EXPECT_NE(truncated.find("</fontconfig>"), std::string::npos);
        }
    }
    const char kNoise[] = "<>/='\"!?-[]&\\ ";
    for (int round = 0; round < 300; ++round) {
        std::string damaged = original;
        // The size less one leaves out the terminator, as a zero byte would cut the string short
        // in c_str. Up to four bytes change, fewer when a position repeats or already holds that
        // character.
        for (int i = 0; i < 4; ++i) damaged[random() % damaged.size()] = kNoise[random() % (sizeof(kNoise) - 1)];
        object.CreateFromString(damaged.c_str());
        String dump;
        // Either result of the build is accepted, but a document that is left must be one that can
        // be dumped.
        if (!object.IsEmpty()) {
            EXPECT_TRUE(object.DumpToString(dump));
        }
    }
    // These break off inside a tag or quote, mix the quote kinds, misplace a backslash or close an
    // element never opened; each must be refused.
    for (const char* text : {"<a x='1>", "<a x=\"1'/>", "<a><", "<", "<<<<", "<a>\\", "<a x=\\'1'/>", "</a>", "<a></"}) {
        EXPECT_FALSE(object.CreateFromString(text)) << text;
    }
}

}  // namespace
