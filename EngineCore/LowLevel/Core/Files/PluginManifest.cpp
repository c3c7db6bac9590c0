// PluginManifest: the bounded reading of a native plug-in's manifest entry.
#include "EngineCore/LowLevel/Core/Files/PluginManifest.h"

#include <algorithm>
#include <cstring>

#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/Digests/Sha1.h"
#include "EngineCore/LowLevel/Core/Files/PakFormat.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"

namespace Velmora {
namespace EngineCore {

namespace {

const char kManifestEnd[] = "</manifest>";
constexpr u32 kManifestEndLength = sizeof(kManifestEnd) - 1;
// The byte after the end marker is digested with the text; the record count follows it.
constexpr u32 kDigestedAfterText = kManifestEndLength + 1;
// With the end marker at offset 100, the digest covers bytes 0 to 111, the count sits at 112 and
// the first record at 116.
constexpr u32 kRecordsAfterText = kDigestedAfterText + 4;
constexpr u32 kRecordHeaderSize = 8;

const char kCertificateTag[] = "<certificate>";
// Left open so that it also matches a tag with attributes; it is tried only after the exact tag
// was not found.
const char kCertificateTagStart[] = "<certificate";
const char kCertificateEnd[] = "</certificate>";
const char kPEMBegin[] = "-----BEGIN CERTIFICATE-----\n";
const char kPEMEnd[] = "-----END CERTIFICATE-----";

// First position of pattern inside [from, end) of data, or kInvalidIndex.
u32 Find(const u8* data, u32 from, u32 end, const char* pattern) {
    // Needs from <= end. The search yields end when nothing matches, also for an empty range.
    const u8* found = std::search(data + from, data + end, pattern, pattern + std::strlen(pattern));
    return found == data + end ? kInvalidIndex : static_cast<u32>(found - data);
}

}  // namespace

PluginManifest::PluginManifest()
    : pData(nullptr), iSize(0), iRecordCount(0), iRecordIndex(0), iNextRecord(0), bLengthPrefixed(false) {}

PluginManifest::Layout PluginManifest::Parse(const u8* data, u32 size) {
    pData = data;
    iSize = size;
    iRecordCount = 0;
    iRecordIndex = 0;
    iNextRecord = 0;
    bLengthPrefixed = false;
    sDigest.Empty();
    sCertificate.Empty();
    if (!data || size == 0) return kNoEndMarker;
    const u32 textEnd = Find(data, 0, size, kManifestEnd);
    if (textEnd == kInvalidIndex || textEnd == 0) return kNoEndMarker;
    // Widened to 64 bits so the sum cannot wrap. An entry that ends right after its count still
    // passes and has no record to walk.
    if (static_cast<u64>(textEnd) + kRecordsAfterText > size) return kUnsigned;
    sDigest = Sha1::Compute(textEnd + kDigestedAfterText, data);
    // Must precede the record walk: it sets bLengthPrefixed, which decides how NextRecord finds
    // each signature.
    ReadCertificate(textEnd);
    iRecordCount = PakFormat::ReadU32(data + textEnd + kDigestedAfterText);
    iNextRecord = textEnd + kRecordsAfterText;
    return kWithRecords;
}

// Searches stop at textEnd, so bytes of the binary records can never pass for a tag.
void PluginManifest::ReadCertificate(u32 textEnd) {
    u32 bodyStart = Find(pData, 0, textEnd, kCertificateTag);
    if (bodyStart != kInvalidIndex) {
        bodyStart += sizeof(kCertificateTag) - 1;
    } else {
        const u32 tag = Find(pData, 0, textEnd, kCertificateTagStart);
        if (tag == kInvalidIndex) return;
        const u32 tagEnd = Find(pData, tag, textEnd, ">");
        if (tagEnd == kInvalidIndex) return;
        bodyStart = tagEnd + 1;
        bLengthPrefixed = true;
    }
    const u32 bodyEnd = Find(pData, bodyStart, textEnd, kCertificateEnd);
    if (bodyEnd == kInvalidIndex) return;
    String body;
    // Copies the runs between spaces, so "AB  CD" becomes "ABCD". Line breaks are kept, which
    // matters because kPEMEnd brings none of its own.
    for (u32 run = bodyStart; run < bodyEnd;) {
        u32 end = run;
        while (end < bodyEnd && pData[end] != ' ') ++end;
        if (end > run) body.AddData(end - run, reinterpret_cast<const char*>(pData + run));
        run = end + 1;
    }
    if (body.IsEmpty()) return;
    sCertificate = kPEMBegin;
    sCertificate += body;
    sCertificate += kPEMEnd;
}

bool PluginManifest::NextRecord(Record& record) {
    if (iRecordIndex >= iRecordCount || iNextRecord + kRecordHeaderSize > iSize) return false;
    const u64 start = iNextRecord;
    // Advanced before any early return, so a record without a signature counts too.
    const bool last = ++iRecordIndex == iRecordCount;
    record.iType = PakFormat::ReadU32(pData + start);
    record.iKeyCount = PakFormat::ReadU32(pData + start + 4);
    record.bSignatureInside = false;
    record.pKeys = nullptr;
    record.pSignature = nullptr;
    record.iSignatureSize = 0;
    iNextRecord = start + kRecordHeaderSize;
    // A record without keys has no signature field; the next one starts right after its 8-byte
    // header.
    if (record.iKeyCount == 0) return true;

    const u64 field = iNextRecord + 4ull * record.iKeyCount;
    // The keys reach the entry's end or pass it. pKeys stays null although iKeyCount is set, and
    // the moved cursor ends the walk.
    if (field >= iSize) {
        iNextRecord = iSize;
        return true;
    }
    u64 signatureStart = field;
    u64 signatureLength;
    if (!bLengthPrefixed) {
        // In an entry of 500 bytes with the field at 300, the last record gets 200 bytes and an
        // earlier one 128.
        signatureLength = last ? iSize - field : kFixedSignatureSize;
    } else if (field + 4 <= iSize) {
        signatureLength = PakFormat::ReadU32(pData + field);
        signatureStart = field + 4;
    } else {
        signatureLength = 0;
        signatureStart = iSize;
    }
    iNextRecord = signatureStart + signatureLength;
    record.bSignatureInside = true;
    record.pKeys = pData + start + kRecordHeaderSize;
    record.pSignature = pData + signatureStart;
    // signatureStart never exceeds iSize here, so the subtraction cannot wrap. iNextRecord keeps
    // the uncut length, so an overlong signature also ends the walk.
    record.iSignatureSize = static_cast<u32>(std::min<u64>(signatureLength, iSize - signatureStart));
    return true;
}

void PluginManifest::MaskSignature(Buffer& signature, const String& digest) {
    // A CRC of 0xFFFFFFFF would give the key bytes 5A DE C0 5E.
    const u32 mask = Crc32::Compute(digest.GetCharCount(), digest.GetText()) & kSignatureMask;
    u8 key[4];
    PakFormat::WriteU32(key, mask);
    // Shorter signatures stay unchanged, and the unsigned length below cannot wrap.
    if (signature.GetSize() > kMaskedSignatureStart)
        signature.ApplyKey(sizeof(key), key, kMaskedSignatureStart, signature.GetSize() - kMaskedSignatureStart, 0);
}

}  // namespace EngineCore
}  // namespace Velmora
