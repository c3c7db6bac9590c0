// Little-endian record bytes written by hand, field by field, for fixtures of the engine's binary
// records (object records, attribute sections, scene files), and an in-memory File to read them
// from or to write into.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Files/File.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace Test {

class RecordBytes {
public:
    RecordBytes& U8(EngineCore::u32 v) { return Raw(&v, 1); }
    RecordBytes& U16(EngineCore::u32 v) { return Raw(&v, 2); }
    RecordBytes& U32(EngineCore::u32 v) { return Raw(&v, 4); }
    RecordBytes& F32(float v) { return Raw(&v, 4); }
    // A u32 byte count without terminator, then the bytes.
    RecordBytes& Str(const std::string& s) {
        U32(static_cast<EngineCore::u32>(s.size()));
        return Raw(s.data(), s.size());
    }
    RecordBytes& Vec2(float x, float y) { return F32(x).F32(y); }
    RecordBytes& Vec3(float x, float y, float z) { return F32(x).F32(y).F32(z); }
    RecordBytes& Quat(float x, float y, float z, float w) { return F32(x).F32(y).F32(z).F32(w); }
    // A colour word: red in the high byte, alpha in the low byte.
    RecordBytes& Color(EngineCore::u8 r, EngineCore::u8 g, EngineCore::u8 b, EngineCore::u8 a) {
        return U32((EngineCore::u32(r) << 24) | (EngineCore::u32(g) << 16) | (EngineCore::u32(b) << 8) | a);
    }
    RecordBytes& Bytes(const std::vector<EngineCore::u8>& bytes) { return Raw(bytes.data(), bytes.size()); }
    // A section: a u32 size of what follows, patched when the section ends. Sections nest.
    RecordBytes& Begin() {
        aOpen.push_back(aBytes.size());
        return U32(0);
    }
    RecordBytes& End() {
        const size_t at = aOpen.back();
        aOpen.pop_back();
        const EngineCore::u32 size = static_cast<EngineCore::u32>(aBytes.size() - at - 4);
        std::memcpy(&aBytes[at], &size, 4);
        return *this;
    }
    // A whole section holding the given bytes.
    RecordBytes& Section(const RecordBytes& body) { return Begin().Bytes(body.Get()).End(); }

    const std::vector<EngineCore::u8>& Get() const { return aBytes; }
    size_t Size() const { return aBytes.size(); }

private:
    // Grown, then filled: GCC 12 at -O3 warns wrongly about a range insert here.
    RecordBytes& Raw(const void* data, size_t size) {
        if (size == 0) return *this;
        const size_t at = aBytes.size();
        aBytes.resize(at + size);
        std::memcpy(aBytes.data() + at, data, size);
        return *this;
    }

    std::vector<EngineCore::u8> aBytes;
    std::vector<size_t> aOpen;
};

// A File held in memory: open for writing on a scratch path (nothing reaches the disk unless
// Close is called), rewound to read back what was written or what Load put in it.
class MemoryRecordFile {
public:
    MemoryRecordFile() { bOpened = oFile.OpenForSave((oFolder / "record").c_str(), true, 256); }
    bool IsOpened() const { return bOpened; }
    EngineCore::File& Get() { return oFile; }
    // Replaces the contents with the bytes and rewinds.
    void Load(const std::vector<EngineCore::u8>& bytes) {
        oFile.GetStream().SetDataSize(0);
        oFile.SetPosition(0);
        if (!bytes.empty()) oFile.WriteBuffer(bytes.data(), 1, static_cast<EngineCore::u32>(bytes.size()));
        oFile.SetPosition(0);
    }
    void Rewind() { oFile.SetPosition(0); }
    // What has been written so far.
    std::vector<EngineCore::u8> Contents() const {
        const EngineCore::Buffer& stream = oFile.GetStream();
        return std::vector<EngineCore::u8>(stream.GetData(), stream.GetData() + stream.GetSize());
    }

private:
    TemporaryFolder oFolder;
    EngineCore::File oFile;
    bool bOpened;
};

// What a record writer's Save(File&) writes into a fresh in-memory file.
template <typename Writer>
std::vector<EngineCore::u8> SavedBytes(Writer& writer) {
    MemoryRecordFile file;
    EXPECT_TRUE(writer.Save(file.Get()));
    return file.Contents();
}

}  // namespace Test
}  // namespace Velmora
