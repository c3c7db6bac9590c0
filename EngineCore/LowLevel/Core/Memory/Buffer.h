// The engine's growable byte buffer: exact-size growth (with a geometric reserve for streams written
// piece by piece), range editing and search, file loads and dumps, and the repeating-key XOR used
// on pack data.
#pragma once

#include <cstdio>

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class Buffer {
public:
    // Largest piece read from a file at once.
    static constexpr u32 kFileChunkSize = 0x80000;

    Buffer() : iCapacity(0), iSize(0), pData(nullptr) {}
    Buffer(const Buffer& other);
    Buffer& operator=(const Buffer& other);
    virtual ~Buffer();

    u32 GetCapacity() const { return iCapacity; }
    u32 GetSize() const { return iSize; }
    u8* GetData() { return pData; }
    const u8* GetData() const { return pData; }

    // Grows the block to n bytes unless it holds that many already.
    bool Reserve(u32 n);
    // Makes room for n bytes in all, growing to at least half as much again as the capacity, so that
    // a stream written in many small pieces copies each byte a bounded number of times. Falls back
    // to exactly n bytes when the larger block cannot be had.
    bool ReserveGeometric(u32 n);
    // AddData and InsertHoleAt for producers that add one record at a time (queues, streams): the
    // block grows by ReserveGeometric, so that n records copy each byte a bounded number of times.
    bool AddDataGeometric(u32 len, const void* src);
    bool InsertHoleGeometric(u32 len, u32 at);
    // Resizes the block to exactly n bytes (0 releases it), cutting the data when shrinking. On
    // failure logs a warning and leaves the buffer unchanged.
    bool Realloc(u32 n);
    void FreeExtra();
    // Declares the first n bytes of the block as data; false (nothing changed) beyond the capacity.
    bool SetDataSize(u32 n);
    // Exchanges the blocks, sizes and capacities of two buffers of the same kind, copying nothing.
    void Swap(Buffer& other);

    // src may point into this buffer. A null src only reserves len bytes at the end.
    bool AddData(u32 len, const void* src);
    // Positions beyond the data are taken as its end.
    bool InsertDataAt(u32 len, const void* src, u32 at);
    // Opens len bytes at at, moving the rest up; the hole keeps whatever bytes were there.
    bool InsertHoleAt(u32 len, u32 at);
    // Overwrites from at, extending the data when the write passes its end (a gap between the end
    // and at is zero-filled).
    bool WriteDataAt(u32 len, const void* src, u32 at);
    // Offset of the first occurrence of the n-byte pattern at or after from, or 0xFFFFFFFF.
    u32 FindData(u32 n, const u8* pattern, u32 from) const;
    // Copies bytes from .. to-1 (cut to the data) into out, replacing its content.
    bool Mid(u32 from, u32 to, Buffer* out) const;
    void RemoveLeft(u32 n);
    void RemoveMid(u32 from, u32 to);

    bool DumpToFile(const char* path) const;
    bool AppendToFile(const char* path) const;
    // Loads length bytes from offset (length 0: up to the end of the file). An explicit length
    // that runs past the end loads what is there; a whole-file load that comes up short fails.
    bool LoadFromFile(const char* path, u32 offset, u32 length);
    bool LoadFromFile(FILE* file, u32 offset, u32 length);

    // XORs count bytes from offset (cut to the data) with the key repeated from its byte phase.
    void ApplyKey(u32 keyLength, const void* key, u32 offset, u32 count, u32 phase);

protected:
    // Allocates the data block for bytes bytes (category "Buffers"); 0 bytes gives null and true.
    virtual bool AllocArray(u8*& out, u32 bytes);

private:
    bool Overlaps(const void* src) const;
    bool WriteToFile(const char* path, const char* mode) const;

    u32 iCapacity;
    u32 iSize;
    u8* pData;
};

}  // namespace EngineCore
}  // namespace Velmora
