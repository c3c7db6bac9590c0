// Fuzz target of the pack reader: the load from a buffer and from a file, whole and ranged entry
// reads, the worker's allocation-free read and the quick and deep checks of a pack on disk.
//
// Input: a pack. One whose directory check holds (plain or variant) is read as it is. Any other
// is taken as a pack in the clear: its directory and entries are not scrambled and its CRCs need
// not match. The target then sets each entry's CRC from its bytes, derives the key from the
// directory, and scrambles directory and entries as the writer does, so that mutations reach the
// directory parser and the decoders instead of stopping at the checks.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "EngineCore/LowLevel/Core/Files/PakFormat.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/PackScrambling.h"

using namespace Velmora::EngineCore;
using namespace Velmora::EngineCore::PakFormat;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

namespace {

// At most this many entries of one pack are read.
constexpr u32 kMaxEntriesRead = 64;
// The worker's read needs buffers of the entry's sizes, which its caller caps.
constexpr u32 kMaxStaticRead = 16u << 20;

bool HeaderFits(const Buffer& pack, Header& header) {
    return pack.GetSize() >= kHeaderSize && ParseHeader(pack.GetData(), header) && header.iDataStart >= kHeaderSize &&
           header.iDataStart <= pack.GetSize();
}

// Whether the directory check holds with that variant choice.
bool DirectoryCheckHolds(const Buffer& pack, bool variant) {
    Header header;
    if (!HeaderFits(pack, header)) return false;
    Buffer directory;
    const u32 length = header.iDataStart - kHeaderSize;
    if (length > 0 && !directory.AddData(length, pack.GetData() + kHeaderSize)) return false;
    directory.ApplyKey(kKeyLength, header.aKey, 0, length, 0);
    return ReadU32(header.aKey) == DirectoryKey(Crc32::Compute(length, directory.GetData(), 0), variant);
}

// Every way of reading the first entries of a loaded pack.
void ReadEntries(PakFile& pak) {
    pak.SetUsePakSystem(true);
    std::vector<String> names;
    const PakFile::EntryTable& entries = pak.GetEntries();
    for (u32 i = 0; i < entries.GetCount() && i < kMaxEntriesRead; ++i)
        names.push_back(const_cast<PakFile::EntryTable&>(entries).GetValueAt(i).sName);
    for (const String& name : names) {
        Buffer out;
        u32 size = 0;
        pak.OpenFile(name, &out, size, 0, 0);
        pak.GetCRCFile(name);
        u32 storedSize = 0;
        u32 entrySize = 0;
        if (!pak.GetLengthFile(name, storedSize, entrySize)) continue;
        const u32 ranges[][2] = {{0, 100}, {storedSize / 2, 5000}, {kRawScrambledBytes - 6, 20}, {storedSize, 1}};
        for (const auto& range : ranges) {
            Buffer part;
            pak.OpenFile(name, &part, size, range[0], range[1]);
        }
        if (storedSize <= kMaxStaticRead && entrySize <= kMaxStaticRead) {
            Buffer work;
            Buffer staticOut;
            if (work.Reserve(storedSize + 1) && staticOut.Reserve(entrySize + 1)) {
                pak.StaticOpenFile(StaticString<1024>(name.GetText()), &work, &staticOut, 0, 0);
                pak.StaticOpenFile(StaticString<1024>(name.GetText()), &work, &staticOut, 1, 64);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFF0u) return 0;
    Velmora::Fuzz::KernelScope kernel;
    Buffer pack;
    if (size > 0 && !pack.AddData(static_cast<u32>(size), data)) return 0;
    bool variant = false;
    if (!DirectoryCheckHolds(pack, false)) {
        variant = DirectoryCheckHolds(pack, true);
        if (!variant) Velmora::Fuzz::ScrambleClearPack(pack);
    }

    {
        PakFile fromBuffer;
        String gameName("Games/");
        if (fromBuffer.LoadPakFile(pack, variant, &gameName, String("gam"), 0)) ReadEntries(fromBuffer);
    }
    const std::string path = Velmora::Fuzz::WriteScratchFile("pack.ypk", pack.GetData(), pack.GetSize());
    if (path.empty()) return 0;
    PakFile::IsValid(String(path.c_str()), variant, 0, false);
    PakFile::IsValid(String(path.c_str()), variant, 0, true);
    for (const bool keepInMemory : {false, true}) {
        PakFile fromFile;
        if (fromFile.LoadPakFile(String(path.c_str()), variant, nullptr, String(), 0, keepInMemory))
            ReadEntries(fromFile);
    }
    return 0;
}
