/*
 * Checks how PluginManifest reads a manifest text, the certificate in it and the signature records
 * after it, and how it masks a signature. The two tests on records build entries byte by byte with
 * U32 and Header. Read then parses a copy, walks it with NextRecord and returns plain values to
 * compare with a table. Parse has to come first, since NextRecord, GetCertificate and GetDigest
 * report on the entry it was given. The certificate test calls Parse itself, and the masking test
 * needs no manifest object.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/Digests/Sha1.h"
#include "EngineCore/LowLevel/Core/Files/PluginManifest.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"

using namespace Velmora::EngineCore;

namespace {

const std::string kText = "<manifest><name>Net</name>";
// 26 bytes of text, the 11-byte end marker and a newline make 38 bytes, so a record count appended
// to this starts at offset 38.
const std::string kHead = kText + "</manifest>\n";

// Little-endian, so U32(7) gives the bytes 07 00 00 00. Appending char by char keeps the zero
// bytes, which a C string would cut off.
std::string U32(u32 value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// A record header: type and key count.
std::string Header(u32 type, u32 count) { return U32(type) + U32(count); }

// What the walk saw of one record.
struct Seen {
    u32 iType;
    // The count as the record claims it, even when the entry is far too short to hold that many
    // keys.
    u32 iKeyCount;
    // False when the record has no keys, when its keys would run past the end, and when they stop
    // exactly at the end. A signature of size 0 can still be inside if part of its length field
    // follows the keys.
    bool bSignatureInside;
    u32 iSignatureOffset;  // from the start of the entry
    u32 iSignatureSize;
    bool operator==(const Seen& other) const {
        return iType == other.iType && iKeyCount == other.iKeyCount && bSignatureInside == other.bSignatureInside &&
               iSignatureOffset == other.iSignatureOffset && iSignatureSize == other.iSignatureSize;
    }
};

// Lets GoogleTest print the fields of a record when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << "{" << seen.iType << ", " << seen.iKeyCount << ", " << seen.bSignatureInside << ", "
               << seen.iSignatureOffset << ", " << seen.iSignatureSize << "}";
}

// Parses a heap copy of exactly the entry's bytes, so that AddressSanitizer sees any read past it.
struct Walk {
    PluginManifest::Layout eLayout;
    std::vector<Seen> aRecords;
};
Walk Read(const std::string& entry) {
    // The signature pointers lead into this copy, which is freed on return, so Seen keeps offsets
    // instead of pointers.
    std::unique_ptr<u8[]> bytes(new u8[entry.size()]);
    std::copy(entry.begin(), entry.end(), bytes.get());
    PluginManifest manifest;
    Walk walk;
    // An empty entry goes in as a null pointer with size 0, so Parse must not read even one byte
    // before checking the size.
    walk.eLayout = manifest.Parse(entry.empty() ? nullptr : bytes.get(), static_cast<u32>(entry.size()));
    PluginManifest::Record record;
    while (manifest.NextRecord(record)) {
        // Keys are read only when the signature is reported inside. For a claimed count of
        // 0xFFFFFFFF the loop itself would run out of the buffer.
        if (record.bSignatureInside) {
            // Touch every key and signature byte.
            u32 sum = 0;
            for (u32 i = 0; i < record.iKeyCount * 4; ++i) sum += record.pKeys[i];
            for (u32 i = 0; i < record.iSignatureSize; ++i) sum += record.pSignature[i];
            (void)sum;
        }
        // A record without a signature pointer is stored with offset 0, which can't be a real
        // offset because the manifest text comes first.
        walk.aRecords.push_back({record.iType, record.iKeyCount, record.bSignatureInside,
                                 record.pSignature ? static_cast<u32>(record.pSignature - bytes.get()) : 0,
                                 record.iSignatureSize});
    }
    return walk;
}

// Parse decides the layout: a missing marker, or one at offset 0, gives kNoEndMarker, fewer than
// four bytes for the record count give kUnsigned, and a full count gives kWithRecords even if no
// record follows. The walk then stops at the count or at the end of the entry, whichever comes
// first.
TEST(PluginManifestTest, DamagedManifestsAreReadWithinTheEntry) {
    // Offset of the first record: 38 bytes of head plus the 4-byte record count make 42. With one
    // key, its signature starts 8 + 4 = 12 bytes later.
    const u32 records = static_cast<u32>(kHead.size()) + 4;
    const std::string sig128(128, 's');
    struct Case {
        const char* sWhat;
        std::string sEntry;
        PluginManifest::Layout eLayout;
        std::vector<Seen> aRecords;
    };
    // Signatures here have no length field and take 128 bytes, or what is left of the entry. In
    // the case with two of them, the second record starts at 12 + 128 = 140 and its signature at
    // 140 + 12 = 152. The count 0x40000001 times 4 wraps to 4 in 32 bits, so a wrapped size would
    // pass for a single key and a full signature.
    const Case cases[] = {
        {"nothing", "", PluginManifest::kNoEndMarker, {}},
        {"no end marker", kText + "</manifes", PluginManifest::kNoEndMarker, {}},
        {"the end marker at 0",
         "</manifest>\n" + U32(1) + Header(3, 1) + U32(7) + sig128,
         PluginManifest::kNoEndMarker,
         {}},
        {"ends with the end marker", kText + "</manifest>", PluginManifest::kUnsigned, {}},
        {"ends after the byte after the marker", kHead, PluginManifest::kUnsigned, {}},
        {"a record count cut short", kHead + std::string("\x01\x00\x00", 3), PluginManifest::kUnsigned, {}},
        {"no records", kHead + U32(0) + Header(3, 1), PluginManifest::kWithRecords, {}},
        {"4 billion records and none there", kHead + U32(0xFFFFFFFF), PluginManifest::kWithRecords, {}},
        {"a record header cut short",
         kHead + U32(2) + std::string("\x03\x00\x00\x00\x01\x00", 6),
         PluginManifest::kWithRecords,
         {}},
        {"4 billion keys",
         kHead + U32(1) + Header(3, 0xFFFFFFFF) + U32(7) + sig128,
         PluginManifest::kWithRecords,
         {{3, 0xFFFFFFFF, false, 0, 0}}},
        {"a key count whose size wraps 32 bits",
         kHead + U32(1) + Header(3, 0x40000001) + U32(7) + sig128,
         PluginManifest::kWithRecords,
         {{3, 0x40000001, false, 0, 0}}},
        {"keys that end at the entry's end",
         kHead + U32(1) + Header(3, 2) + U32(7) + U32(8),
         PluginManifest::kWithRecords,
         {{3, 2, false, 0, 0}}},
        {"a signature running past the end",
         kHead + U32(2) + Header(3, 1) + U32(7) + "short",
         PluginManifest::kWithRecords,
         {{3, 1, true, records + 12, 5}}},
        {"the last signature runs to the end",
         kHead + U32(2) + Header(9, 1) + U32(7) + sig128 + Header(3, 1) + U32(8) + "last signature",
         PluginManifest::kWithRecords,
         {{9, 1, true, records + 12, 128}, {3, 1, true, records + 152, 14}}},
        {"records without keys have no signature",
         kHead + U32(3) + Header(3, 0) + Header(5, 0) + Header(3, 1) + U32(7) + "sig",
         PluginManifest::kWithRecords,
         {{3, 0, false, 0, 0}, {5, 0, false, 0, 0}, {3, 1, true, records + 28, 3}}},
    };
    for (const Case& c : cases) {
        const Walk walk = Read(c.sEntry);
        EXPECT_EQ(walk.eLayout, c.eLayout) << c.sWhat;
        EXPECT_EQ(walk.aRecords, c.aRecords) << c.sWhat;
    }
}

// An attribute on the certificate tag changes the record format: a 4-byte length stands between
// the keys and the signature. A length beyond the entry is cut to the bytes that are there.
TEST(PluginManifestTest, AnAttributedCertificateTagPrefixesSignaturesWithTheirLength) {
    const std::string head = "<manifest><certificate kind=\"x509\">MIIB</certificate></manifest>\n";
    const u32 records = static_cast<u32>(head.size()) + 4;
    struct Case {
        const char* sWhat;
        std::string sRecords;
        std::vector<Seen> aRecords;
    };
    // The first signature starts at 8 + 4 + 4 = 16. Its 3 bytes end at 19, where the next record
    // begins, so the second one starts at 19 + 16 = 35. When only two bytes of the length are
    // left, the offset is the end of the entry, 12 + 2 = 14, with size 0.
    const Case cases[] = {
        {"two signatures",
         U32(2) + Header(3, 1) + U32(7) + U32(3) + "abc" + Header(3, 1) + U32(8) + U32(2) + "de",
         {{3, 1, true, records + 16, 3}, {3, 1, true, records + 35, 2}}},
        {"a length past the end",
         U32(2) + Header(3, 1) + U32(7) + U32(0xFFFFFFFF) + "abc",
         {{3, 1, true, records + 16, 3}}},
        {"a length cut short",
         U32(1) + Header(3, 1) + U32(7) + std::string("\x05\x00", 2),
         {{3, 1, true, records + 14, 0}}},
        {"an empty signature", U32(1) + Header(3, 1) + U32(7) + U32(0), {{3, 1, true, records + 16, 0}}},
    };
    for (const Case& c : cases) {
        const Walk walk = Read(head + c.sRecords);
        EXPECT_EQ(walk.eLayout, PluginManifest::kWithRecords) << c.sWhat;
        EXPECT_EQ(walk.aRecords, c.aRecords) << c.sWhat;
    }
}

TEST(PluginManifestTest, TheCertificateElementBecomesAPemText) {
    struct Case {
        const char* sWhat;
        std::string sText;
        std::string sCertificate;
        bool bLengthPrefixed;
    };
    // The blank line comes from the newline right after the opening tag: only spaces are dropped
    // from the body, and its line breaks stay.
    const std::string pem = "-----BEGIN CERTIFICATE-----\n\nMIIB\nAQAB\n-----END CERTIFICATE-----";
    const Case cases[] = {
        {"the plain tag, spaces removed", "<manifest>\n  <certificate>\n    MIIB\n    AQAB\n  </certificate>\n", pem,
         false},
        {"an attributed tag", "<manifest><certificate id=\"1\">\nMI IB\nAQ AB\n</certificate>", pem, true},
        {"the plain tag wins over an attributed one",
         "<certificate a=\"b\">\nXXXX\n</certificate><certificate>\nMIIB\nAQAB\n</certificate>", pem, false},
        {"no closing tag", "<manifest><certificate>\nMIIB\n", "", false},
        {"an attributed tag that never closes", "<manifest><certificate id=\"1\"", "", false},
        {"an empty body", "<manifest><certificate>   </certificate>", "", false},
        {"no certificate", "<manifest><name>Net</name>", "", false},
    };
    for (const Case& c : cases) {
        // The closing tag after the end marker is not part of the text.
        const std::string entry = c.sText + "</manifest>\n" + U32(0) + "</certificate>";
        PluginManifest manifest;
        ASSERT_EQ(manifest.Parse(reinterpret_cast<const u8*>(entry.data()), static_cast<u32>(entry.size())),
                  PluginManifest::kWithRecords)
            << c.sWhat;
        EXPECT_EQ(std::string(manifest.GetCertificate().GetText()), c.sCertificate) << c.sWhat;
        EXPECT_EQ(manifest.HasLengthPrefixedSignatures(), c.bLengthPrefixed) << c.sWhat;
        // The digest covers the text up to and including the newline after the end marker. The
        // record count and whatever follows it stay out.
        const std::string digested = c.sText + "</manifest>\n";
        EXPECT_EQ(manifest.GetDigest(), Sha1::Compute(static_cast<u32>(digested.size()), digested.data())) << c.sWhat;
    }
}

// The mask is a CRC-32 of the digest's text, limited by kSignatureMask and applied with XOR, so
// applying it twice restores the bytes.
TEST(PluginManifestTest, MaskingSparesTheFirstFiveBytesAndUndoesItself) {
    const String digest("0123456789abcdef0123456789abcdef01234567");
    Buffer signature;
    const std::string original = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    signature.AddData(static_cast<u32>(original.size()), original.data());
    PluginManifest::MaskSignature(signature, digest);
    const u32 mask = Crc32::Compute(digest.GetCharCount(), digest.GetText()) & PluginManifest::kSignatureMask;
    for (u32 i = 0; i < original.size(); ++i) {
        // The four mask bytes repeat from byte 5, lowest first: byte 5 gets the low byte, byte 8
        // the top one and byte 9 the low one again.
        const u8 expected = static_cast<u8>(original[i]) ^ (i < 5 ? 0 : (mask >> (8 * ((i - 5) % 4))) & 0xFF);
        EXPECT_EQ(signature.GetData()[i], expected) << i;
    }
    PluginManifest::MaskSignature(signature, digest);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(signature.GetData()), signature.GetSize()), original);

    // Exactly five bytes leave nothing to mask, so the signature must come out unchanged.
    Buffer shortSignature;
    shortSignature.AddData(5, "ABCDE");
    PluginManifest::MaskSignature(shortSignature, digest);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shortSignature.GetData()), 5), "ABCDE");
}

}  // namespace
