// Test packs.
#include "tests/support/TestPacks.h"

#include <gtest/gtest.h>

#include <cstring>

#include "EngineCore/LowLevel/Core/Digests/Crc32.h"

namespace Velmora {
namespace Test {

using namespace EngineCore::PakFormat;

// Builds packs in memory and alters their directories for tests. A pack made by MakePack with
// EditableOptions can go to EditDirectory, which changes the plain directory in place and has
// ForceCRC restore its checksum. RecordFields finds the offset to change inside such an edit,
// while NoiseBytes and Contents supply entry data and turn buffers into comparable strings.
Tools::PackWriter::Options EditableOptions(unsigned version) {
    Tools::PackWriter::Options options;
    options.iVersion = version;
    // ForceCRC overwrites the directory's last four bytes, so these spare ones keep it off the
    // records.
    options.iSpareDirectoryBytes = 4;
    return options;
}

std::string MakePack(const Tools::PackWriter::Options& options, const std::vector<TestEntry>& entries) {
    Tools::PackWriter writer(options);
    for (const TestEntry& entry : entries) {
        if (!writer.AddEntry(EngineCore::String(entry.sName.c_str()),
                             reinterpret_cast<const unsigned char*>(entry.sContent.data()),
                             static_cast<unsigned>(entry.sContent.size()), entry.eStorage)) {
            // ADD_FAILURE lets the function return a value, so the calling test runs on with an
            // empty pack.
            ADD_FAILURE() << writer.GetError().GetText();
            return std::string();
        }
    }
    EngineCore::Buffer out;
    if (!writer.Build(out)) {
        ADD_FAILURE() << writer.GetError().GetText();
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

namespace {

// Sets the last four bytes of data so that its CRC-32 becomes target (the usual CRC compensation:
// the table's high bytes identify the indexes backwards, the bytes then follow forwards).
void ForceCRC(std::vector<unsigned char>& data, unsigned target) {
    const size_t prefix = data.size() - 4;
    // Inverting the result undoes the CRC's final inversion and gives the register as it stands
    // before the last four bytes.
    unsigned state = ~EngineCore::Crc32::Compute(static_cast<unsigned>(prefix), data.data(), 0);
    unsigned indexes[4];
    unsigned wanted = ~target;
    for (int k = 3; k >= 0; --k) {
        unsigned index = 0;
        while ((EngineCore::Crc32::GetTableEntry(index) >> 24) != (wanted >> 24)) ++index;
        indexes[k] = index;
        // Removes the table entry and shifts back one step; the low byte this leaves unknown is
        // never needed, as only four steps are undone.
        wanted = (wanted ^ EngineCore::Crc32::GetTableEntry(index)) << 8;
    }
    for (int k = 0; k < 4; ++k) {
        data[prefix + k] = static_cast<unsigned char>((state ^ indexes[k]) & 0xFF);
        state = (state >> 8) ^ EngineCore::Crc32::GetTableEntry(indexes[k]);
    }
}

}  // namespace

void EditDirectory(std::string& pack, unsigned base, bool variant,
                   const std::function<void(std::vector<unsigned char>& directory)>& edit) {
    unsigned char* header = reinterpret_cast<unsigned char*>(&pack[base]);
    const unsigned dataStart = ReadU32(header + kDataStartOffset);
    std::vector<unsigned char> directory(header + kHeaderSize, header + dataStart);
    // XOR with the repeating key is its own inverse, so the same loop scrambles the directory
    // again below.
    for (size_t i = 0; i < directory.size(); ++i) directory[i] ^= header[kKeyOffset + i % kKeyLength];
    edit(directory);
    const unsigned key = ReadU32(header + kKeyOffset);
    // The key doubles as the expected checksum, so the bytes are fitted to it and the header stays
    // unchanged. The edit must keep the directory's size, since it is written back over the same
    // range.
    ForceCRC(directory, variant ? key - kVariantOffset : key);
    for (size_t i = 0; i < directory.size(); ++i)
        header[kHeaderSize + i] = directory[i] ^ header[kKeyOffset + i % kKeyLength];
}

unsigned RecordFields(const std::vector<unsigned char>& directory, unsigned index) {
    unsigned position = 0;
    for (unsigned i = 0; i < index; ++i) position += kRecordFixedSize + ReadU32(&directory[position]);
    // Skips the four-byte name length and the name: for record 0 with a five-letter name the
    // result is 9.
    return position + 4 + ReadU32(&directory[position]);
}

std::string Contents(const EngineCore::Buffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

std::string NoiseBytes(unsigned count, unsigned seed) {
    std::string bytes(count, '\0');
    unsigned state = seed * 2654435761u + 1;
    for (unsigned i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods. Equal seeds give equal bytes; seed 0 starts with 60.
        bytes[i] = static_cast<char>(state >> 24);
    }
    return bytes;
}

}  // namespace Test
}  // namespace Velmora
