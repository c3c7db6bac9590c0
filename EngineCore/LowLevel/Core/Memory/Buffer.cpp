// Growable byte buffer.
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"

#include <sys/types.h>

#include <cstring>
#include <functional>
#include <utility>

#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

// Holds bytes in one counted heap block and edits them in place, growing the block when needed.
// Realloc and ReserveGeometric obtain the new block before releasing the old one, so a failed
// growth there leaves the current block in place. Edits reserve room first, then move bytes, and
// only then raise iSize. A source lying inside the block is first copied to a temporary Buffer,
// because growing or shifting would disturb it. File loads and key application work on the same
// block.
Buffer::Buffer(const Buffer& other) : iCapacity(0), iSize(0), pData(nullptr) { *this = other; }

Buffer& Buffer::operator=(const Buffer& other) {
    if (this == &other) return *this;
    // With equal sizes the present block is large enough and is reused; otherwise the capacity
    // becomes exactly the other's size, which may shrink it.
    if (iSize != other.iSize) {
        const u32 kept = iSize;
        // A zero size stops Realloc from copying bytes that are about to be overwritten; the old
        // size is put back if it fails.
        iSize = 0;
        if (!Realloc(other.iSize)) {
            iSize = kept;
            return *this;
        }
    }
    if (other.iSize) std::memcpy(pData, other.pData, other.iSize);
    iSize = other.iSize;
    return *this;
}

// The element size of 1 matches AllocArray, so an override of AllocArray must also return a
// counted block of single bytes.
Buffer::~Buffer() { Memory::FreeCountedBlock(pData, 1); }

bool Buffer::AllocArray(u8*& out, u32 bytes) {
    out = nullptr;
    if (bytes == 0) return true;
    out = static_cast<u8*>(Memory::AllocCountedBlock(bytes, 1, Memory::kCategoryBuffers,
                                                     "EngineCore/LowLevel/Core/Buffer", __LINE__));
    return out != nullptr;
}

bool Buffer::Reserve(u32 n) { return n == 0 || iCapacity >= n || Realloc(n); }

bool Buffer::ReserveGeometric(u32 n) {
    if (n == 0 || iCapacity >= n) return true;
    // Capacity 100 with n 101 grows to 150; with n 200, 150 is too small and exactly 200 is
    // requested. The 64-bit sum cannot wrap.
    const u64 grown = static_cast<u64>(iCapacity) + iCapacity / 2;
    if (grown > n && grown <= 0xFFFFFFFFu) {
        // A quiet attempt first: the warning belongs to a size that was really needed.
        u8* block = nullptr;
        if (AllocArray(block, static_cast<u32>(grown)) && block) {
            if (iSize) std::memcpy(block, pData, iSize);
            Memory::FreeCountedBlock(pData, 1);
            pData = block;
            iCapacity = static_cast<u32>(grown);
            return true;
        }
    }
    return Realloc(n);
}

bool Buffer::AddDataGeometric(u32 len, const void* src) {
    // Comparing against the remaining range avoids the wrap that iSize + len could suffer.
    if (len > 0xFFFFFFFFu - iSize) return false;
    // Bytes taken from this buffer are copied out by AddData before it grows.
    if (!(src && Overlaps(src)) && !ReserveGeometric(iSize + len)) return false;
    return AddData(len, src);
}

bool Buffer::InsertHoleGeometric(u32 len, u32 at) {
    // Once the reserve succeeds, InsertHoleAt finds enough capacity and does not reallocate to the
    // exact size.
    if (len > 0xFFFFFFFFu - iSize || !ReserveGeometric(iSize + len)) return false;
    return InsertHoleAt(len, at);
}

bool Buffer::Realloc(u32 n) {
    if (n == iCapacity) return true;
    if (n == 0) {
        Memory::FreeCountedBlock(pData, 1);
        pData = nullptr;
        iCapacity = 0;
        iSize = 0;
        return true;
    }
    u8* block = nullptr;
    if (!AllocArray(block, n) || !block) {
        Log::WarningF(Log::kCategoryNone, "Not enough memory to allocate buffer (%d bytes requested)",
                      static_cast<int>(n));
        return false;
    }
    // The size is cut before the copy, so shrinking never writes past the new block.
    if (iSize > n) iSize = n;
    if (iSize) std::memcpy(block, pData, iSize);
    Memory::FreeCountedBlock(pData, 1);
    pData = block;
    iCapacity = n;
    return true;
}

void Buffer::FreeExtra() {
    // With no data this releases the block; if the smaller block cannot be had, the larger one
    // stays in use.
    if (iCapacity != 0) Realloc(iSize);
}

bool Buffer::SetDataSize(u32 n) {
    // Never grows the block, and bytes newly exposed by a larger n keep whatever the block held.
    if (n > iCapacity) return false;
    iSize = n;
    return true;
}

void Buffer::Swap(Buffer& other) {
    std::swap(iCapacity, other.iCapacity);
    std::swap(iSize, other.iSize);
    std::swap(pData, other.pData);
}

bool Buffer::Overlaps(const void* src) const {
    // std::less orders unrelated pointers consistently, which the built-in comparison does not
    // guarantee. The range is the capacity, not the size, since growth releases the whole block.
    const std::less<const void*> before;
    return pData && !before(src, pData) && before(src, pData + iCapacity);
}

bool Buffer::AddData(u32 len, const void* src) {
    if (len == 0) return true;
    if (len > 0xFFFFFFFFu - iSize) return false;
    if (src && Overlaps(src)) {
        // Growing would release the bytes being appended: take them out first.
        Buffer copy;
        // The copy has its own block, so the second call sees no overlap and recursion stops
        // there.
        return copy.AddData(len, src) && AddData(len, copy.pData);
    }
    if (!Reserve(iSize + len)) return false;
    // With a null src the size still advances, leaving the new bytes for the caller to fill.
    if (src) std::memcpy(pData + iSize, src, len);
    iSize += len;
    return true;
}

bool Buffer::InsertDataAt(u32 len, const void* src, u32 at) {
    if (!src) return len == 0;
    if (at >= iSize) return AddData(len, src);
    if (len == 0) return true;
    // Even without growth, opening the hole would shift source bytes at or after the insertion
    // point, so they are copied out first.
    if (Overlaps(src)) {
        Buffer copy;
        return copy.AddData(len, src) && InsertDataAt(len, copy.pData, at);
    }
    if (!InsertHoleAt(len, at)) return false;
    std::memcpy(pData + at, src, len);
    return true;
}

bool Buffer::InsertHoleAt(u32 len, u32 at) {
    if (len == 0) return true;
    if (len > 0xFFFFFFFFu - iSize) return false;
    if (at > iSize) at = iSize;
    if (!Reserve(iSize + len)) return false;
    // Source and target can overlap, hence memmove. With size 10, len 3 and at 4, bytes 4..9 move
    // to 7..12.
    if (at != iSize) std::memmove(pData + at + len, pData + at, iSize - at);
    iSize += len;
    return true;
}

bool Buffer::WriteDataAt(u32 len, const void* src, u32 at) {
    if (!src) return len == 0;
    if (at == iSize) return AddData(len, src);
    if (len == 0) return true;
    if (len > 0xFFFFFFFFu - at) return false;
    if (Overlaps(src)) {
        Buffer copy;
        return copy.AddData(len, src) && WriteDataAt(len, copy.pData, at);
    }
    if (!Reserve(at + len)) return false;
    // With size 4, at 6 and len 2, bytes 4 and 5 are zeroed and the size becomes 8.
    if (at > iSize) std::memset(pData + iSize, 0, at - iSize);
    std::memcpy(pData + at, src, len);
    if (at + len > iSize) iSize = at + len;
    return true;
}

u32 Buffer::FindData(u32 n, const u8* pattern, u32 from) const {
    // Rejecting iSize < n also keeps iSize - n in the loop bound from wrapping.
    if (!pattern || n == 0 || from >= iSize || iSize < n) return kInvalidIndex;
    // The last start still holds a full pattern: size 10 and n 4 stop at offset 6.
    for (u32 i = from; i <= iSize - n; ++i) {
        if (pData[i] == pattern[0] && std::memcmp(pData + i, pattern, n) == 0) return i;
    }
    return kInvalidIndex;
}

bool Buffer::Mid(u32 from, u32 to, Buffer* out) const {
    if (!out) return false;
    if (to > iSize) to = iSize;
    if (from > to) from = to;
    if (out == this) {
        Buffer part;
        if (!Mid(from, to, &part)) return false;
        // Emptying this way keeps the block, and the part is no longer than the old data, so the
        // append needs no allocation.
        out->RemoveLeft(out->iSize);
        return out->AddData(part.iSize, part.pData);
    }
    // Clearing the size first spares Reserve from copying old content; if it fails, out is left
    // empty.
    out->iSize = 0;
    if (!out->Reserve(to - from)) return false;
    if (to > from) std::memcpy(out->pData, pData + from, to - from);
    out->iSize = to - from;
    return true;
}

void Buffer::RemoveLeft(u32 n) { RemoveMid(0, n); }

void Buffer::RemoveMid(u32 from, u32 to) {
    if (to > iSize) to = iSize;
    if (from >= to) return;
    // Removing 2..4 of 10 bytes (from 2, to 5) moves bytes 5..9 down to 2 and leaves size 7. The
    // capacity is unchanged.
    std::memmove(pData + from, pData + to, iSize - to);
    iSize -= to - from;
}

bool Buffer::WriteToFile(const char* path, const char* mode) const {
    if (!path) return false;
    FILE* file = std::fopen(path, mode);
    if (!file) return false;
    const size_t written = iSize ? std::fwrite(pData, 1, iSize, file) : 0;
    // Closing flushes buffered output and can fail, so its result counts towards success.
    const bool closed = std::fclose(file) == 0;
    return closed && written == iSize;
}

bool Buffer::DumpToFile(const char* path) const { return WriteToFile(path, "wb"); }

bool Buffer::AppendToFile(const char* path) const { return WriteToFile(path, "ab"); }

bool Buffer::LoadFromFile(const char* path, u32 offset, u32 length) {
    if (!path) return false;
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    const bool loaded = LoadFromFile(file, offset, length);
    std::fclose(file);
    return loaded;
}

bool Buffer::LoadFromFile(FILE* file, u32 offset, u32 length) {
    if (!file) return false;
    // The previous content is given up here, even if the load then fails.
    iSize = 0;
    const bool wholeFile = length == 0;
    if (wholeFile) {
        if (fseeko(file, 0, SEEK_END) != 0) return false;
        const off_t end = ftello(file);
        // An offset at or past the end fails, so a whole-file load of an empty file returns false.
        if (end < 0 || static_cast<u64>(end) <= offset || static_cast<u64>(end) - offset > 0xFFFFFFFFu) return false;
        length = static_cast<u32>(static_cast<u64>(end) - offset);
    }
    if (!Reserve(length)) return false;
    iSize = length;
    u32 read = 0;
    while (read < length) {
        const u32 chunk = length - read < kFileChunkSize ? length - read : kFileChunkSize;
        // Each chunk seeks to its absolute position, so the caller's file position does not
        // matter. A short read just continues from the bytes obtained.
        if (fseeko(file, static_cast<off_t>(offset) + read, SEEK_SET) != 0) break;
        const size_t got = std::fread(pData + read, 1, chunk, file);
        if (got == 0) break;
        read += static_cast<u32>(got);
    }
    if (read == length) return true;
    // A short whole-file load releases the block and fails; an explicit length that reads nothing
    // also releases it but returns true with an empty buffer.
    if (wholeFile || read == 0) {
        Realloc(0);
        return !wholeFile;
    }
    iSize = read;
    return true;
}

void Buffer::ApplyKey(u32 keyLength, const void* key, u32 offset, u32 count, u32 phase) {
    if (!key || keyLength == 0 || offset >= iSize) return;
    const u8* bytes = static_cast<const u8*>(key);
    // Subtracting first keeps a huge count from wrapping the end position.
    const u32 n = iSize - offset < count ? iSize - offset : count;
    u32 k = phase % keyLength;
    u32 j = 0;
    // True for key lengths 1, 2, 4 and 8.
    if (8 % keyLength == 0) {
        // The key repeats within 8 bytes: XOR a word at a time with the key laid out from the phase.
        u8 pattern[8];
        // With key length 4 and phase 6, k is 2 and the pattern takes key bytes 2, 3, 0, 1, 2, 3,
        // 0, 1.
        for (u32 b = 0; b < 8; ++b) pattern[b] = bytes[(k + b) % keyLength];
        u64 word;
        u64 mask;
        std::memcpy(&mask, pattern, 8);
        for (; j + 8 <= n; j += 8) {
            // memcpy permits unaligned data, and loading data and mask alike makes the result
            // independent of byte order.
            std::memcpy(&word, pData + offset + j, 8);
            word ^= mask;
            std::memcpy(pData + offset + j, &word, 8);
        }
    }
    // Handles the tail, or the whole range for other key lengths. Each word used whole key
    // periods, so k is still the right position.
    for (; j < n; ++j) {
        pData[offset + j] ^= bytes[k];
        if (++k == keyLength) k = 0;
    }
}

}  // namespace EngineCore
}  // namespace Velmora
