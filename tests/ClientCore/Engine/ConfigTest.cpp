/*
 * Checks Config, an ordered table of at most 64 key and value pairs, by loading small files,
 * saving them again and comparing the bytes. The files are produced with the shell's printf, which
 * makes line endings and odd characters easy to state. Further tests cover setting values, integer
 * conversion, the full table, the default file name and files that cannot be read. The first
 * constructor argument decides whether the file is loaded at once, and the path given there is
 * also where Save writes.
 */
#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ClientCore/Engine/Config.h"
#include "EngineCore/Kernel/Kernel.h"
#include "tests/support/ShellPrintf.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::ClientCore;
using Velmora::EngineCore::Kernel;
using Velmora::Test::Printf;
using Velmora::Test::TemporaryFolder;

namespace {

// The pairs a file gives, as Save writes them back.
std::string SavedPairs(const TemporaryFolder& folder, const std::string& path) {
    // The target is named at construction but not loaded. Load then reads a different path, and
    // Save still writes to the first one.
    Config config(false, String((folder / "saved.cfg").c_str()));
    config.Load(String(path.c_str()));
    config.Save();
    return TemporaryFolder::ReadFile(folder / "saved.cfg");
}

std::string Value(const Config& config, const char* key) {
    String value("<none>");
    config.GetStringValue(String(key), value);
    return value.GetText();
}

TEST(Config, ReadsKeyValueLines) {
    struct Case {
        const char* what;
        const char* file;      // printf arguments
        const char* expected;  // printf arguments of the pairs written back
    };
    // A line splits at its first '=' and both halves are trimmed: "url = x=y = z" gives the key
    // "url" and the value "x=y = z". A '[' in the first column drops the line even if it has a
    // '=', while a blank before it makes an ordinary pair. In the 70-line row, sed p prints every
    // number twice to fill both %d, and pairs after the 64th are dropped.
    const Case cases[] = {
        {"LF", "'a=1\\nb = two words \\n'", "'a=1\\nb=two words\\n'"},
        {"CR LF", "'a=1\\r\\nb = two words \\r\\n'", "'a=1\\nb=two words\\n'"},
        {"tabs around key and value", "'\\tkey\\t=\\tvalue\\t\\n'", "'key=value\\n'"},
        {"no final line feed", "'a=1\\nb=2'", "'a=1\\nb=2\\n'"},
        {"CR LF, no final line feed", "'a=1\\r\\nb=2\\r'", "'a=1\\nb=2\\n'"},
        {"'=' in the value", "'url = x=y = z\\n'", "'url=x=y = z\\n'"},
        {"section line", "'[Main]\\na=1\\n'", "'a=1\\n'"},
        {"blank before '['", "' [Main]=x\\n'", "'[Main]=x\\n'"},
        {"section after an empty line", "'a=1\\n\\n[Main]\\nb=2\\n'", "'a=1\\nb=2\\n'"},
        {"'[' with '=' after an empty line", "'a=1\\n\\n[k=v\\n'", "'a=1\\n'"},
        {"empty lines before a pair", "'\\n\\n\\na=1\\n'", "'a=1\\n'"},
        {"keys after blank lines", "'a=1\\n\\n \\t\\nb=2\\n\\r\\nc=3\\n'", "'a=1\\nb=2\\nc=3\\n'"},
        {"'#' is no comment", "'#k=v\\n# note\\n'", "'#k=v\\n'"},
        {"'=' alone", "'=\\n'", "'=\\n'"},
        {"line without '='", "'just text\\na=1\\n'", "'a=1\\n'"},
        {"repeated key", "'k=1\\nk=2\\n'", "'k=1\\nk=2\\n'"},
        {"70 lines", "'key%d=%d\\n' $(seq 70 | sed p)", "'key%d=%d\\n' $(seq 64 | sed p)"},
        {"empty file", "''", "''"},
    };
    for (const Case& c : cases) {
        TemporaryFolder folder;
        const std::string file = Printf(folder, "KVEClient.cfg", c.file);
        const std::string expected = TemporaryFolder::ReadFile(Printf(folder, "expected", c.expected));
        EXPECT_EQ(SavedPairs(folder, file), expected) << c.what;
    }

    TemporaryFolder folder;
    Config repeated(true, String(Printf(folder, "repeated.cfg", "'k=7\\nk=8\\n'").c_str()));
    int number = 0;
    // Both lines for "k" are stored, hence the count of 2, but a lookup stops at the first and
    // gives 7.
    EXPECT_TRUE(repeated.GetIntValue(String("k"), number));
    EXPECT_EQ(number, 7);
    EXPECT_EQ(repeated.GetPairCount(), 2u);

    Config full(true, String(Printf(folder, "full.cfg", "'key%d=%d\\n' $(seq 70 | sed p)").c_str()));
    EXPECT_EQ(full.GetPairCount(), Config::kMaxPairs);
    EXPECT_EQ(Value(full, "key64"), "64");
    EXPECT_EQ(Value(full, "key65"), "<none>");
    // A key is compared whole and with its case.
    EXPECT_EQ(Value(full, "Key1"), "<none>");
    EXPECT_EQ(Value(full, "key"), "<none>");
}

TEST(Config, SetAndSaveRoundTrip) {
    TemporaryFolder folder;
    // None of these folders exists yet, so Save has to create the whole chain.
    const String path((folder / "made/by/save/KVEClient.cfg").c_str());
    {
        Config config(false, path);
        EXPECT_TRUE(config.SetStringValue(String("Name"), String("first")));
        EXPECT_TRUE(config.SetIntValue(String("Level"), -3));
        // Setting an existing key replaces its value in place, so four calls give three pairs and
        // "Name" keeps its first position in the file.
        EXPECT_TRUE(config.SetStringValue(String("Name"), String("second = 2")));
        EXPECT_TRUE(config.SetStringValue(String(""), String("")));
        EXPECT_EQ(config.Save(), 3);
    }
    // Only the first '=' separates, so a value containing one survives the reload. The empty key
    // with its empty value is written as a bare "=".
    EXPECT_EQ(TemporaryFolder::ReadFile(path.GetText()), "Name=second = 2\nLevel=-3\n=\n");

    Config again(true, path);
    EXPECT_EQ(again.GetPairCount(), 3u);
    EXPECT_EQ(Value(again, "Name"), "second = 2");
    int level = 0;
    EXPECT_TRUE(again.GetIntValue(String("Level"), level));
    EXPECT_EQ(level, -3);
    // A missing key returns false and leaves the caller's variable at its earlier value, here -3.
    EXPECT_FALSE(again.GetIntValue(String("Missing"), level));
    EXPECT_EQ(level, -3);

    // Integers read as the C library's atoi reads them, held within int.
    struct Number {
        const char* text;
        int expected;
    };
    const Number numbers[] = {{" 42", 42}, {"+8", 8}, {"12abc", 12}, {"abc", 0}, {"", 0},
                              {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}};
    for (const Number& n : numbers) {
        ASSERT_TRUE(again.SetStringValue(String("Number"), String(n.text)));
        // Starting from 1 shows that 0 is really stored for "abc" and "". The call still returns
        // true, since only a missing key counts as failure.
        int value = 1;
        EXPECT_TRUE(again.GetIntValue(String("Number"), value));
        EXPECT_EQ(value, n.expected) << n.text;
    }

    // A full table takes new values for its keys and refuses new keys.
    for (u32 i = again.GetPairCount(); i < Config::kMaxPairs; ++i) {
        ASSERT_TRUE(again.SetIntValue(String().Format("extra%u", i), static_cast<int>(i)));
    }
    EXPECT_FALSE(again.SetStringValue(String("one more"), String("x")));
    EXPECT_FALSE(again.SetIntValue(String("one more"), 1));
    EXPECT_TRUE(again.SetStringValue(String("Name"), String("third")));
    EXPECT_EQ(again.Save(), 64);
    EXPECT_EQ(Config(true, path).GetPairCount(), Config::kMaxPairs);

    // A file that cannot be written (its name is a folder): nothing written.
    EXPECT_EQ(Config(false, String((folder / "made").c_str())).Save(), 0);
}

TEST(Config, DefaultFileIsInTheWorkPath) {
    Kernel* kernel = Kernel::GetInstance();
    // The work path belongs to the process-wide kernel, so it is kept here and restored at the end
    // for other tests.
    const String previous = kernel->GetWorkPath();
    TemporaryFolder folder;
    Printf(folder, "KVEClient.cfg", "'ShowLog=1\\n'");
    kernel->SetWorkPath(String(folder.GetPath().c_str()));
    EXPECT_EQ(std::string(Config::GetDefaultConfigFile().GetText()), folder / "KVEClient.cfg");
    // An empty path stands for the default file in the current work path.
    Config config(true, String());
    EXPECT_EQ(Value(config, "ShowLog"), "1");
    kernel->SetWorkPath(String());
    // Without a work path there is no default file name, and a load finds no pairs.
    EXPECT_TRUE(Config::GetDefaultConfigFile().IsEmpty());
    EXPECT_EQ(Config(true, String()).GetPairCount(), 0u);
    kernel->SetWorkPath(previous);
}

// Reads path as an unprivileged user would: root's file-system identity is lent to nobody for the
// call, so that a file without read permission cannot be opened.
int LoadAsNobody(Config& config, const std::string& path) {
    // For any other user the file's mode already blocks the read, so no change of identity is
    // needed.
    const bool root = geteuid() == 0;
    if (root) {
        setfsuid(65534);
        // setfsuid reports no errors; it returns the previous identity. Calling it with the
        // invalid id -1 changes nothing and so reveals the current one. EXPECT rather than ASSERT
        // lets the function go on to restore root.
        EXPECT_EQ(setfsuid(static_cast<uid_t>(-1)), 65534) << "the file-system identity did not change";
    }
    const int count = config.Load(String(path.c_str()));
    if (root) setfsuid(0);
    return count;
}

TEST(Config, BadFilesGiveNoPairs) {
    TemporaryFolder folder;
    const std::string good = Printf(folder, "good.cfg", "'a=1\\nb=2\\n'");
    // Every byte but '=', line feeds and NULs among them.
    std::string binary;
    // 64 rounds of 255 values give 16320 bytes, with no '=' that could form a pair.
    for (int round = 0; round < 64; ++round) {
        for (int byte = 0; byte < 256; ++byte) {
            if (byte != '=') binary += static_cast<char>(byte);
        }
    }
    const std::string longLine = std::string(1u << 20, 'x') + "\n" + std::string(1u << 20, 'y');
    const std::string unreadable = folder.WriteFile("unreadable.cfg", "a=1\n");
    // Root may read a file of mode 0 regardless, which is why this case is loaded through
    // LoadAsNobody.
    chmod(unreadable.c_str(), 0);

    struct Case {
        const char* what;
        std::string path;
        bool readable;  // else the pairs held before stay
        bool asNobody;
    };
    const Case cases[] = {
        {"binary", folder.WriteFile("binary.cfg", binary), true, false},
        {"1 MiB lines", folder.WriteFile("long.cfg", longLine), true, false},
        {"folder", folder.GetPath(), false, false},
        {"unreadable", unreadable, false, true},
        {"missing", folder / "missing.cfg", false, false},
    };
    for (const Case& c : cases) {
        Config fresh(false, String());
        EXPECT_EQ(c.asNobody ? LoadAsNobody(fresh, c.path) : fresh.Load(String(c.path.c_str())), 0) << c.what;
        Config loaded(true, String(good.c_str()));
        ASSERT_EQ(loaded.GetPairCount(), 2u);
        // A file that opens replaces the old pairs even when it holds none, giving 0. One that
        // cannot be read leaves "a" and "b" in place, and Load returns their count, 2.
        const int count = c.asNobody ? LoadAsNobody(loaded, c.path) : loaded.Load(String(c.path.c_str()));
        EXPECT_EQ(count, c.readable ? 0 : 2) << c.what;
        EXPECT_EQ(loaded.GetPairCount(), static_cast<u32>(count)) << c.what;
    }

    // A 1 MiB value is kept whole.
    Config huge(true, String(folder.WriteFile("huge.cfg", "k=" + std::string(1u << 20, 'v') + "\n").c_str()));
    String value;
    ASSERT_TRUE(huge.GetStringValue(String("k"), value));
    EXPECT_EQ(value.GetCharCount(), 1u << 20);
}

}  // namespace
