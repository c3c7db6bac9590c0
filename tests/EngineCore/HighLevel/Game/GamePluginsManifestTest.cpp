// The manifest of a plug-in folder: which platform and architecture entry names the library, each
// malformed form's own warning, and the certificate that must chain to the trust store.
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/LowLevel/Core/Plugins/CodeSigning.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/PluginSigning.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::EngineCore;
using Velmora::Test::LogRecorder;
using Velmora::Test::TemporaryFolder;
using Velmora::Test::TestSigner;

namespace {

// The base64 body of a PEM certificate, with spaces in it as an editor may leave them.
std::string Body(const std::string& pem, bool spaced) {
    // The line feed is part of the marker, so the body starts at its first base64 character. The
    // text must hold both markers, as the positions found are used unchecked.
    const std::string begin = "-----BEGIN CERTIFICATE-----\n";
    const size_t start = pem.find(begin) + begin.size();
    // Stops before the line feed in front of the end marker. Line feeds within the body are kept,
    // so the parser has to cope with them.
    std::string body = pem.substr(start, pem.find("\n-----END CERTIFICATE-----") - start);
    if (spaced) body.insert(body.size() / 2, "   ");
    return body;
}

class GamePluginsManifestTest : public ::testing::Test {
protected:
    // The trust store path is static and shared by the whole process. It is set before each test
    // and reset after it, so that no other test depends on this signer.
    void SetUp() override { CodeSigning::SetTrustStorePath(String(oSigner.Path("store.pem").c_str())); }
    void TearDown() override { CodeSigning::SetTrustStorePath(String()); }

    std::string Certificate(const std::string& name, bool spaced = false) const {
        return "<certificate>" + Body(oSigner.Certificate(name), spaced) + "</certificate>";
    }
    std::string Manifest(const std::string& files, const std::string& certificate) const {
        // The plug-in's name is fixed, so tests that need it missing write their manifest by hand.
        return "<manifest><plugin name=\"Echo\"><files>" + files + "</files>" + certificate + "</plugin></manifest>";
    }
    // Parses the text as a manifest; the warnings or messages it logged about it go to line,
    // joined by "|" (one line per verdict).
    bool Parse(const std::string& text, std::string& line, String& name, String& library) {
        // Each call writes the same file name again, so a test can parse many manifests in turn,
        // and the path is what picks out the log lines about them.
        const std::string path = oFolder.WriteFile("Manifest.xml", text);
        LogRecorder log;
        const bool result = Game::ParseAndValidateNativePluginManifest(String(path.c_str()), name, library);
        line.clear();
        for (const std::string& logged : log.Get()) {
            const size_t at = logged.find(" : " + path);
            if (at == std::string::npos) continue;
            if (!line.empty()) line += "|";
            // Keeps what lies between the first colon and the path: "W:abc : " followed by the
            // path gives "abc". The prefix before the first colon is dropped, so the tests do not
            // depend on the log level.
            line += logged.substr(logged.find(':') + 1, at - logged.find(':') - 1);
        }
        return result;
    }

    TemporaryFolder oFolder;
    TestSigner oSigner{VELMORA_TEST_CERTIFICATES};
};

// A platform entry that passes by itself, for the tests whose subject is the certificate.
const char kLinux[] = "<platform type=\"Linux\"><arch type=\"x86_64\">libEcho.so</arch></platform>";

TEST_F(GamePluginsManifestTest, TakesTheFirstLinuxPlatformWithoutToolsetAndItsX86_64Library) {
    // Each entry that must be passed over names a different file, so a wrong choice shows in the
    // result: Echo.bundle for the wrong platform, libTool.so for an entry with a toolset,
    // libEcho32.so for the wrong architecture.
    const std::string files =
        "<platform type=\"Mac\"><arch type=\"x86_64\">Echo.bundle</arch></platform>"
        "<platform type=\"Linux\" toolset=\"gcc\"><arch type=\"x86_64\">libTool.so</arch></platform>"
        "<platform type=\"Linux\"><arch type=\"x86_32\">libEcho32.so</arch><arch type=\"x86_64\">libEcho.so</arch>"
        "</platform>";
    String name, library;
    std::string line;
    // Spaces inside the body are dropped; its line feeds stay.
    ASSERT_TRUE(Parse(Manifest(files, Certificate("leaf", true)), line, name, library));
    EXPECT_STREQ(name.GetText(), "Echo");
    EXPECT_STREQ(library.GetText(), "libEcho.so");
    // A success is logged as well, and exactly one line is expected for it.
    EXPECT_EQ(line, "Valid certificate found in native plugin manifest file");
}

TEST_F(GamePluginsManifestTest, EachFaultHasItsWarning) {
    const std::string leaf = Certificate("leaf");
    struct Case {
        std::string sText;
        const char* szWarning;
    };
    // Rows about the platform, the architecture or the library name carry the leaf certificate,
    // which passes elsewhere, so their warning can only come from the file entries. Rows about the
    // certificate use kLinux for the same reason. A new row should likewise keep everything else
    // valid.
    const Case cases[] = {
        {"<manifest><plugin", "Could not open or parse native plugin manifest file"},
        {"<manifest><plugin><files>" + std::string(kLinux) + "</files></plugin></manifest>",
         "Malformed native plugin manifest file"},
        {"<manifest><plugin name=\"Echo\"/></manifest>", "Malformed native plugin manifest file"},
        {"<other/>", "Malformed native plugin manifest file"},
        {Manifest("<platform type=\"Linux\" toolset=\"gcc\"><arch type=\"x86_64\">a.so</arch></platform>", leaf),
         "No native library file found for this platform in native plugin manifest file"},
        {Manifest("<platform type=\"Mac\"><arch type=\"x86_64\">a.so</arch></platform>", leaf),
         "No native library file found for this platform in native plugin manifest file"},
        // A later Linux platform is not looked at once the first has no such architecture.
        {Manifest("<platform type=\"Linux\"><arch type=\"x86_32\">a.so</arch><arch type=\"arm64\">b.so</arch>"
                  "</platform>" +
                      std::string(kLinux),
                  leaf),
         "No native library file found for this architecture in native plugin manifest file"},
        {Manifest("<platform type=\"Linux\"><arch type=\"x86_64\"></arch></platform>", leaf),
         "Empty library file name for this platform/architecture in native plugin manifest file"},
        {Manifest(kLinux, ""), "No certificate found in native plugin manifest file"},
        {Manifest(kLinux, "<certificate></certificate>"), "Empty certificate found in native plugin manifest file"},
        {Manifest(kLinux, Certificate("selfsigned")), "Invalid certificate found in native plugin manifest file"},
        {Manifest(kLinux, Certificate("stranger")), "Invalid certificate found in native plugin manifest file"},
        {Manifest(kLinux, "<certificate>bm90IGEgY2VydGlmaWNhdGU=</certificate>"),
         "Invalid certificate found in native plugin manifest file"},
    };
    for (const Case& c : cases) {
        String name, library;
        std::string line;
        EXPECT_FALSE(Parse(c.sText, line, name, library)) << c.sText;
        // Compares the whole joined text: a second warning about the same manifest would add "|"
        // and fail, so this also checks that parsing stops at the first fault.
        EXPECT_EQ(line, c.szWarning) << c.sText;
    }
}

TEST_F(GamePluginsManifestTest, CertificatesPassOnlyWithTheTrustStoreAndExpiredOnesPass) {
    String name, library;
    std::string line;
    // An expired certificate is accepted as long as it chains to the trust store, so plug-ins
    // already handed out go on loading after that date.
    EXPECT_TRUE(Parse(Manifest(kLinux, Certificate("expired")), line, name, library));
    // The body on indented lines of its own, as editors and packs lay it out.
    EXPECT_TRUE(
        Parse(Manifest(kLinux, "<certificate>\n" + Velmora::Test::CertificateBody(oSigner.Certificate("leaf"), "    ") +
                                   "  </certificate>"),
              line, name, library));
    // Takes the trust store away. The leaf certificate that has just passed must now be refused,
    // which shows that acceptance comes from the store and not from the certificate's form.
    CodeSigning::SetTrustStorePath(String());
    EXPECT_FALSE(Parse(Manifest(kLinux, Certificate("leaf")), line, name, library));
    EXPECT_EQ(line, "Invalid certificate found in native plugin manifest file");
}

}  // namespace
