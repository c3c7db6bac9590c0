// The manifest entry of a native plug-in in a pack: its XML text up to "</manifest>", the digest
// that the plug-in's signatures cover, its certificate and the walk over its signed records. Every
// read stays inside the entry, whatever its counts and lengths claim.
#pragma once

#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class Buffer;

class PluginManifest {
public:
    enum Layout : u8 {
        kNoEndMarker,  // "</manifest>" is missing or opens the entry
        kUnsigned,     // the entry ends before its record count
        kWithRecords
    };

    // One record as the walk met it. The keys and the signature are only set when the signature
    // field starts inside the entry; the signature is cut at the entry's end.
    struct Record {
        u32 iType;
        u32 iKeyCount;
        bool bSignatureInside;
        const u8* pKeys;  // iKeyCount little-endian u32: CRC-32 of entry names
        const u8* pSignature;
        u32 iSignatureSize;
    };

    static constexpr u32 kVerifiedRecordType = 3;
    // The signature of a record that is not the last, when the certificate tag has no attributes.
    static constexpr u32 kFixedSignatureSize = 128;
    // The signatures of packs other than variant packs are masked from this byte on.
    static constexpr u32 kMaskedSignatureStart = 5;
    static constexpr u32 kSignatureMask = 0x5EC0DE5Au;

    PluginManifest();

    // Reads the manifest in size bytes at data, which must stay valid during the record walk.
    Layout Parse(const u8* data, u32 size);
    // The SHA-1 text of the XML text, its end marker and the byte after it (kWithRecords only).
    const String& GetDigest() const { return sDigest; }
    // The certificate element as a PEM text, empty when it has no body.
    const String& GetCertificate() const { return sCertificate; }
    // Whether each signature is preceded by its length (the certificate tag carries attributes).
    bool HasLengthPrefixedSignatures() const { return bLengthPrefixed; }

    // The next record, false once the record count is reached or no further record starts inside
    // the entry.
    bool NextRecord(Record& record);

    // XORs the signature from kMaskedSignatureStart on with the bytes (least significant first) of
    // the digest text's CRC-32 masked by kSignatureMask; applying it twice restores the bytes.
    static void MaskSignature(Buffer& signature, const String& digest);

private:
    void ReadCertificate(u32 textEnd);

    const u8* pData;
    u32 iSize;
    u32 iRecordCount;
    u32 iRecordIndex;
    u64 iNextRecord;
    bool bLengthPrefixed;
    String sDigest;
    String sCertificate;
};

}  // namespace EngineCore
}  // namespace Velmora
