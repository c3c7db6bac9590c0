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
using Velmora::Test::RunToolText;
using Velmora::Test::TemporaryFolder;

namespace {

const std::string kScripts = std::string(VELMORA_TEST_DATA_DIR) + "/xml/";

// Runs a python script of the XML fixtures with the arguments; its output split at the NUL byte
// that ends each document or tree.
std::vector<std::string> RunPython(const std::string& scriptAndArguments) {
    std::vector<unsigned char> out;
    EXPECT_TRUE(RunTool("/usr/bin/python3 " + kScripts + scriptAndArguments, {}, out));
    std::vector<std::string> parts;
    std::string part;
    for (unsigned char byte : out) {
        if (byte != 0) {
            part += static_cast<char>(byte);
        } else {
            parts.push_back(part);
            part.clear();
        }
    }
    return parts;
}

std::string Quoted(const std::vector<std::string>& paths) {
    std::string arguments;
    for (const std::string& path : paths) arguments += " '" + path + "'";
    return arguments;
}

// The trees python reads from the files (canonical_tree.py), in one python run.
std::vector<std::string> PythonTrees(const std::vector<std::string>& paths) {
    return RunPython("canonical_tree.py" + Quoted(paths));
}

// The engine's tree in the line form of canonical_tree.py (depth, tag, sorted attributes, text).
void EngineTree(const XMLNode* element, int depth, std::string& out) {
    std::vector<std::pair<std::string, std::string>> attributes;
    for (u32 i = 0; i < element->GetAttrCount(); ++i)
        attributes.emplace_back(element->GetAttr(i)->GetName().GetText(), element->GetAttr(i)->GetValue().GetText());
    std::sort(attributes.begin(), attributes.end());
    std::string joined;
    for (const auto& attribute : attributes) joined += (joined.empty() ? "" : ";") + attribute.first + "=" + attribute.second;
    std::string text = element->GetValue().GetText();
    text.erase(0, text.find_first_not_of(" \t\r\n"));
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    out += std::to_string(depth) + "|" + element->GetName().GetText() + "|" + joined + "|" + text + "\n";
    for (const XMLNode* child : element->GetChilds()) {
        if (child->GetKind() == XMLNode::kKindElement) EngineTree(child, depth + 1, out);
    }
}

// Empty when both trees are equal, else the first line where they differ.
std::string FirstDifference(const std::string& actual, const std::string& expected) {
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
        if (glob(pattern, 0, nullptr, &found) == 0) {
            for (size_t i = 0; i < found.gl_pathc; ++i) files.push_back(found.gl_pathv[i]);
        }
        globfree(&found);
    }
    return files;
}

// The engine's tree and dump of each document, with the dump written beside the documents.
struct EngineRead {
    std::string sTree;
    std::string sDumpPath;
};

// Dumps the parsed document to folder/dump<index>.xml and takes its tree.
void ReadWithEngine(XMLObject& object, const TemporaryFolder& folder, size_t index, EngineRead& out) {
    String dump;
    ASSERT_TRUE(object.DumpToString(dump));
    out.sDumpPath = folder.WriteFile("dump" + std::to_string(index) + ".xml", dump.GetText());
    EngineTree(object.GetDocument().RootElement(), 0, out.sTree);
}

// Python reads the same tree from each document as the engine does, and the same again from the
// engine's dump of it. Python runs once for all files.
void CompareWithPython(const std::vector<std::string>& documents, const std::vector<EngineRead>& reads) {
    std::vector<std::string> paths = documents;
    for (const EngineRead& read : reads) paths.push_back(read.sDumpPath);
    const std::vector<std::string> trees = PythonTrees(paths);
    ASSERT_EQ(trees.size(), paths.size());
    for (size_t i = 0; i < documents.size(); ++i) {
        SCOPED_TRACE(documents[i]);
        const std::string& expected = trees[i];
        ASSERT_EQ(expected.rfind("error:", 0), std::string::npos) << expected;
        EXPECT_EQ(FirstDifference(trees[documents.size() + i], expected), "");
        EXPECT_EQ(FirstDifference(reads[i].sTree, expected), "");
    }
}

// System files parse and dump, and python reads the dump as the same element tree as the file.
TEST(XMLRealInputTest, SystemFilesRoundTripThroughPython) {
    const std::vector<std::string> files = SystemFiles();
    ASSERT_GE(files.size(), 3u) << "shared-mime-info and fontconfig-config are in scripts/packages-test.txt";
    TemporaryFolder folder;
    std::vector<EngineRead> reads(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        XMLObject object;
        ASSERT_TRUE(object.CreateFromFile(files[i].c_str())) << object.GetDocument().GetParseInfo().sErrorText.GetText();
        ReadWithEngine(object, folder, i, reads[i]);
        if (HasFatalFailure()) return;
    }
    CompareWithPython(files, reads);
    // xmllint accepts every dump as well-formed XML too; it names those it does not.
    std::vector<std::string> dumps;
    for (const EngineRead& read : reads) dumps.push_back(read.sDumpPath);
    std::string complaints;
    EXPECT_TRUE(RunToolText("xmllint --noout" + Quoted(dumps) + " 2>&1", complaints)) << complaints;
}

// Documents that python writes parse here to the tree python reads from them.
TEST(XMLRealInputTest, PythonWrittenDocumentsParseToTheSameTree) {
    std::string seeds;
    for (int seed = 1; seed <= 20; ++seed) seeds += " " + std::to_string(seed);
    const std::vector<std::string> written = RunPython("generate_tree.py" + seeds);
    ASSERT_EQ(written.size(), 20u);
    TemporaryFolder folder;
    std::vector<std::string> documents;
    std::vector<EngineRead> reads(written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        documents.push_back(folder.WriteFile("written" + std::to_string(i + 1) + ".xml", written[i]));
        SCOPED_TRACE(documents.back());
        XMLObject object;
        ASSERT_TRUE(object.CreateFromString(written[i].c_str()));
        ReadWithEngine(object, folder, i, reads[i]);
        if (HasFatalFailure()) return;
    }
    CompareWithPython(documents, reads);
}

// Cut and damaged real documents fail or parse, but never read out of bounds.
TEST(XMLRealInputTest, TruncatedAndDamagedInput) {
    const std::string original = TemporaryFolder::ReadFile("/etc/fonts/fonts.conf");
    ASSERT_GT(original.size(), 1000u);
    std::mt19937 random(7);
    XMLObject object;
    for (size_t cut = 1; cut < original.size(); cut += 1 + random() % 97) {
        const std::string truncated = original.substr(0, cut);
        // Only a cut after the root's end tag can still parse.
        if (object.CreateFromString(truncated.c_str())) {
            EXPECT_NE(truncated.find("</fontconfig>"), std::string::npos);
        }
    }
    const char kNoise[] = "<>/='\"!?-[]&\\ ";
    for (int round = 0; round < 300; ++round) {
        std::string damaged = original;
        for (int i = 0; i < 4; ++i) damaged[random() % damaged.size()] = kNoise[random() % (sizeof(kNoise) - 1)];
        object.CreateFromString(damaged.c_str());
        String dump;
        if (!object.IsEmpty()) {
            EXPECT_TRUE(object.DumpToString(dump));
        }
    }
    for (const char* text : {"<a x='1>", "<a x=\"1'/>", "<a><", "<", "<<<<", "<a>\\", "<a x=\\'1'/>", "</a>", "<a></"}) {
        EXPECT_FALSE(object.CreateFromString(text)) << text;
    }
}

}  // namespace
