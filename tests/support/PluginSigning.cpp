// Test plug-ins: manifests laid out byte by byte, signed with the openssl command.
#include "tests/support/PluginSigning.h"

#include <gtest/gtest.h>

#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/Digests/Sha1.h"
#include "EngineCore/LowLevel/Core/Files/PluginManifest.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace Test {

namespace {

// Writes the low byte first whatever the host's byte order: 0x01020304 goes out as 04 03 02 01.
void AppendU32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string Sha1Text(const std::string& bytes) {
    return EngineCore::Sha1::Compute(static_cast<unsigned>(bytes.size()), bytes.data()).GetText();
}

}  // namespace

// The record count is written as the caller set it, not taken from aRecords, so a manifest can
// announce more or fewer records than follow.
std::string BuildManifest(const Manifest& manifest) {
    std::string out = manifest.sText + "</manifest>";
    out += manifest.cAfterEnd;
    AppendU32(out, manifest.iRecordCount);
    for (const ManifestRecord& record : manifest.aRecords) {
        AppendU32(out, record.iType);
        AppendU32(out, static_cast<uint32_t>(record.aKeys.size()));
        for (uint32_t key : record.aKeys) AppendU32(out, key);
        // A record without keys ends after its zero key count, 8 bytes in all; a signature set on
        // it is not written.
        if (record.aKeys.empty()) continue;
        if (manifest.bLengthPrefixed) AppendU32(out, static_cast<uint32_t>(record.sSignature.size()));
        out += record.sSignature;
    }
    return out;
}

// Covers exactly the bytes BuildManifest puts before the record count, so records can be added
// later without changing the digest. The two functions must build this prefix alike.
std::string ManifestDigest(const Manifest& manifest) {
    return Sha1Text(manifest.sText + "</manifest>" + manifest.cAfterEnd);
}

std::string CertificateBody(const std::string& certificate, const std::string& indent) {
    std::string body;
    // The base64 lines between the PEM markers.
    const size_t begin = certificate.find('\n') + 1;
    const size_t end = certificate.find("-----END");
    for (size_t line = begin; line < end;) {
        // One past the newline, so that each copied line keeps its break and the next indent
        // starts a fresh line.
        const size_t next = certificate.find('\n', line) + 1;
        body += indent + certificate.substr(line, next - line);
        line = next;
    }
    return body;
}

// Left without the closing manifest tag, which BuildManifest and ManifestDigest both append.
std::string ManifestText(const std::string& certificate, bool attributed) {
    std::string text = "<manifest>\n  <name>Net</name>\n  <version>1.0</version>\n";
    text += attributed ? "  <certificate format=\"x509\">\n" : "  <certificate>\n";
    return text + CertificateBody(certificate, "    ") + "  </certificate>\n";
}

// The certificate element goes in as given, so an empty string leaves the plug-in without one. The
// closing manifest tag is again left to the caller.
std::string PluginFolderManifestText(const std::string& pluginName, const std::string& library,
                                     const std::string& certificateElement) {
    return "<manifest>\n  <plugin name=\"" + pluginName + "\">\n    <files>\n      <platform type=\"Linux\">\n" +
           "        <arch type=\"x86_64\">" + library + "</arch>\n      </platform>\n    </files>\n" +
           certificateElement + "  </plugin>\n";
}

uint32_t EntryKey(const std::string& name) { return EngineCore::Crc32::Compute(name.c_str(), 0); }

// A missing file fails the test but does not stop it; the caller goes on with empty text.
std::string TestSigner::Certificate(const std::string& name) const {
    std::string text = TemporaryFolder::ReadFile(Path(name + ".pem"));
    EXPECT_FALSE(text.empty()) << "no certificate " << Path(name + ".pem");
    return text;
}

std::string TestSigner::Sign(const std::string& name, const std::string& data) const {
    std::vector<unsigned char> signature;
    // The dgst command hashes its input itself, so it gets the whole data and not a digest of it.
    const bool signedOk =
        RunTool("openssl dgst -sha1 -sign '" + Path(name + ".key") + "'", {data.begin(), data.end()}, signature);
    EXPECT_TRUE(signedOk) << "openssl could not sign with " << name;
    return signedOk ? std::string(signature.begin(), signature.end()) : std::string();
}

// The manifest digest comes first, then one digest per content: two files give three digests in a
// row. The contents must be in the order of the record's keys.
std::string TestSigner::SignedData(const std::string& digest, const std::vector<std::string>& contents) {
    std::string data = digest;
    for (const std::string& content : contents) data += Sha1Text(content);
    return data;
}

// The certificate comes from name and the key from signer, so the two can be made to disagree. The
// attributed flag also turns on the length before the signature.
std::string TestSigner::SignedManifest(const std::string& name, const std::string& signer,
                                       const std::vector<TestEntry>& files, bool variant, bool attributed) const {
    return SignedManifestOfText(ManifestText(Certificate(name), attributed), signer, files, variant, attributed);
}

std::string TestSigner::SignedManifestOfText(const std::string& text, const std::string& signer,
                                             const std::vector<TestEntry>& files, bool variant,
                                             bool lengthPrefixed) const {
    Manifest manifest;
    manifest.sText = text;
    manifest.bLengthPrefixed = lengthPrefixed;
    // All files share one record, and so one signature.
    manifest.iRecordCount = 1;
    ManifestRecord record;
    std::vector<std::string> contents;
    for (const TestEntry& file : files) {
        record.aKeys.push_back(EntryKey(file.sName));
        contents.push_back(file.sContent);
    }
    // Needs the text set above, but not the record, which lies outside the digest.
    const std::string digest = ManifestDigest(manifest);
    const std::string signature = Sign(signer, SignedData(digest, contents));
    EngineCore::Buffer stored;
    stored.AddData(static_cast<uint32_t>(signature.size()), signature.data());
    // Masking changes the finished signature in place, keyed by the manifest digest; a variant
    // manifest stores it just as openssl gave it.
    if (!variant) EngineCore::PluginManifest::MaskSignature(stored, EngineCore::String(digest.c_str()));
    record.sSignature = Contents(stored);
    manifest.aRecords.push_back(record);
    return BuildManifest(manifest);
}

std::vector<TestEntry> TestSigner::PluginFolderEntries(const PluginFolderFiles& folder, bool variant) const {
    const std::string library = TemporaryFolder::ReadFile(folder.sLibrary);
    EXPECT_FALSE(library.empty()) << folder.sLibrary;
    const std::string root = "Plugins/" + folder.sName + "/";
    std::string element;
    // The word "empty" gives an element with no body, an empty name no element at all, and any
    // other name that certificate's lines.
    if (folder.sCertificate == "empty")
        element = "    <certificate></certificate>\n";
    else if (!folder.sCertificate.empty())
        element = "    <certificate>\n" + CertificateBody(Certificate(folder.sCertificate), "      ") +
                  "    </certificate>\n";
    const std::string text = PluginFolderManifestText(folder.sDisplayName, folder.sLibraryName, element);
    // Lets the key be made for another folder than the one the files go to: with sName "A" and
    // sSignedFolder "B", the key is that of "Plugins/B/Contents/Linux/..." while the library is
    // returned under "Plugins/A/".
    const std::string signedFolder = folder.sSignedFolder.empty() ? folder.sName : folder.sSignedFolder;
    const std::string entry = "Plugins/" + signedFolder + "/Contents/Linux/" + folder.sLibraryName;
    // Without a signer the manifest is plain XML, with no record count or records after the
    // closing tag.
    const std::string manifest = folder.sSigner.empty()
                                     ? text + "</manifest>\n"
                                     : SignedManifestOfText(text, folder.sSigner, {{entry, library}}, variant, false);
    return {{root + "Manifest.xml", manifest}, {root + "Contents/Linux/" + folder.sLibraryName, library}};
}

}  // namespace Test
}  // namespace Velmora
