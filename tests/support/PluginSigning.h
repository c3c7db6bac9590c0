// Native plug-ins for tests: certificates and their keys from a folder that
// tests/data/plugins/make_certificates.sh filled, SHA-1 signatures made by the openssl command, and
// manifest entries with signed records, laid out as packs carry them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TestPacks.h"

namespace Velmora {
namespace Test {

struct ManifestRecord {
    uint32_t iType = 3;
    std::vector<uint32_t> aKeys;  // CRC-32 of entry names
    std::string sSignature;       // as stored (masked unless the pack is a variant pack)
};

struct Manifest {
    std::string sText;  // the XML text before "</manifest>"
    char cAfterEnd = '\n';
    uint32_t iRecordCount = 0;
    std::vector<ManifestRecord> aRecords;
    bool bLengthPrefixed = false;  // a u32 length before each signature (attributed certificate tag)
};

// The entry's bytes: text, end marker, the byte after it, the record count and the records.
std::string BuildManifest(const Manifest& manifest);
// The SHA-1 text of the manifest's text, end marker and the byte after it.
std::string ManifestDigest(const Manifest& manifest);
// XML text carrying the certificate, indented as an editor would write it; attributed gives the
// certificate tag an attribute.
std::string ManifestText(const std::string& certificate, bool attributed);
// The base64 lines of a PEM certificate, each after indent.
std::string CertificateBody(const std::string& certificate, const std::string& indent);
// XML text of a plug-in folder's manifest: the plug-in's name, its library for Linux x86_64, then
// the certificate element as given (empty: none).
std::string PluginFolderManifestText(const std::string& pluginName, const std::string& library,
                                     const std::string& certificateElement);
// The CRC-32 key of an entry name.
uint32_t EntryKey(const std::string& name);

// A plug-in folder Plugins/<sName>/ as a pack carries it: its manifest (naming the library for Linux
// x86_64) with a signed record over the library, and the library.
struct PluginFolderFiles {
    std::string sName;
    std::string sDisplayName;
    std::string sLibrary;               // the file whose bytes are the library
    std::string sLibraryName;           // the manifest's library file name
    std::string sCertificate = "leaf";  // in the manifest; "" none, "empty" no text
    std::string sSigner = "leaf";       // whose key signs its record; "" no record
    std::string sSignedFolder;          // the folder the record names the library in, when not sName
};

class TestSigner {
public:
    explicit TestSigner(const std::string& folder) : sFolder(folder) {}

    std::string Path(const std::string& file) const { return sFolder + "/" + file; }
    // The PEM text of name.pem.
    std::string Certificate(const std::string& name) const;
    // The openssl command's SHA-1 signature of data with name.key; empty when it failed.
    std::string Sign(const std::string& name, const std::string& data) const;

    // What a record signs: the manifest digest, then the SHA-1 text of each file in turn.
    static std::string SignedData(const std::string& digest, const std::vector<std::string>& contents);
    // A signed manifest: certificate name.pem in its text and one record of the verified type over
    // files, signed with signer's key, masked unless variant.
    std::string SignedManifest(const std::string& name, const std::string& signer, const std::vector<TestEntry>& files,
                               bool variant, bool attributed = false) const;
    // The same with the XML text given (before "</manifest>").
    std::string SignedManifestOfText(const std::string& text, const std::string& signer,
                                     const std::vector<TestEntry>& files, bool variant, bool lengthPrefixed) const;

    // The folder's two entries: the manifest, its record's signature masked unless variant, and
    // the library.
    std::vector<TestEntry> PluginFolderEntries(const PluginFolderFiles& folder, bool variant) const;

private:
    std::string sFolder;
};

}  // namespace Test
}  // namespace Velmora
