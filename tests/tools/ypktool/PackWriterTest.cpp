#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/PakFile.h"
#include "tests/support/TestPacks.h"
#include "tools/ypktool/PackWriter.h"

using namespace Velmora::EngineCore;
using namespace Velmora::EngineCore::PakFormat;
using Velmora::Test::Contents;
using Velmora::Test::NoiseBytes;
using Velmora::Tools::PackWriter;

namespace {

struct Layout {
    u32 iVersion;
    u8 iCompression;
    PackWriter::Storage eStorage;
};

// Writes one entry of content, reads it back through the pack reader and returns its stored size.
u32 RoundTrip(const Layout& layout, const std::string& content) {
    PackWriter::Options options;
    options.iVersion = layout.iVersion;
    options.iCompression = layout.iCompression;
    options.eStorage = layout.eStorage;
    PackWriter writer(options);
    EXPECT_TRUE(writer.AddEntry(String("data.bin"), reinterpret_cast<const u8*>(content.data()),
                                static_cast<u32>(content.size())))
        << writer.GetError().GetText();
    Buffer pack;
    EXPECT_TRUE(writer.Build(pack)) << writer.GetError().GetText();
    PakFile pak;
    EXPECT_TRUE(pak.LoadPakFile(pack, false, nullptr, String(), 0));
    pak.SetUsePakSystem(true);
    Buffer out;
    u32 size = 0, stored = 0;
    EXPECT_TRUE(pak.OpenFile(String("data.bin"), &out, size, 0, 0));
    EXPECT_TRUE(Contents(out) == content);
    EXPECT_TRUE(pak.GetLengthFile(String("data.bin"), stored, size));
    return stored;
}

// Incompressible content of every size, up to several megabytes, through every codec: the
// compressors' output buffers hold their worst case (the address sanitizer sees any overrun),
// and where the version has raw entries, content that does not compress is stored raw.
TEST(PackWriter, IncompressibleContentOfAnySize) {
    const Layout layouts[] = {
        {2, kCompressionZLIB, PackWriter::kStorageAuto},        {3, kCompressionZLIB, PackWriter::kStorageAuto},
        {3, kCompressionLZMA, PackWriter::kStorageAuto},        {6, kCompressionZLIB, PackWriter::kStorageAuto},
        {6, kCompressionLZMA, PackWriter::kStorageAuto},        {6, kCompressionZLIB, PackWriter::kStorageCompressed},
        {6, kCompressionLZMA, PackWriter::kStorageCompressed},
    };
    const u32 sizes[] = {1, 100, 4095, 4097, 65543, 1500000, 3100007};
    unsigned seed = 1;
    for (const Layout& layout : layouts) {
        for (u32 size : sizes) {
            SCOPED_TRACE("version " + std::to_string(layout.iVersion) + ", compression " +
                         std::to_string(layout.iCompression) + ", storage " + std::to_string(layout.eStorage) +
                         ", size " + std::to_string(size));
            const u32 stored = RoundTrip(layout, NoiseBytes(size, seed++));
            const bool raw = layout.iVersion >= kFirstVersionWithSeparateEntries &&
                             layout.eStorage == PackWriter::kStorageAuto;
            if (raw) {
                EXPECT_EQ(stored, size);
            } else {
                EXPECT_GT(stored, size);
            }
        }
    }
}

// Every version and codec with the small cases: empty, one byte, noise and compressible text.
TEST(PackWriter, EveryVersionStoresSmallContent) {
    const std::string contents[] = {"", "x", NoiseBytes(5000, 9), std::string(20000, 'a') + "b"};
    for (u32 version = 0; version <= 7; ++version) {
        for (u8 compression : {kCompressionZLIB, kCompressionLZMA}) {
            if (version <= kLastVersionWithUCL && compression == kCompressionLZMA) continue;
            for (const std::string& content : contents) {
                // LZMA cannot store empty content compressed, and version 3 has no raw entries.
                if (content.empty() && compression == kCompressionLZMA && version == 3) continue;
                SCOPED_TRACE("version " + std::to_string(version) + ", compression " + std::to_string(compression) +
                             ", size " + std::to_string(content.size()));
                RoundTrip({version, compression, PackWriter::kStorageAuto}, content);
            }
        }
    }
}

}  // namespace
