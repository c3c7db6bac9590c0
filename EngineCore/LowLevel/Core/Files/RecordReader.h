// Reads the fields of a binary record without passing the end of the innermost open section (or of
// the data): a field that does not fit whole is not read and keeps its value, and every later read
// of the same reader fails too, so a short record leaves its remaining fields at their defaults.
#pragma once

#include "EngineCore/LowLevel/Core/Files/File.h"

namespace Velmora {
namespace EngineCore {

class RecordReader {
public:
    // The limit is taken from the file's open sections now.
    explicit RecordReader(File& file) : oFile(file), iLimit(file.GetReadLimit()), bShort(false) {}

    bool Read(u8& value) { return ReadFixed(value, 1); }
    bool Read(u16& value) { return ReadFixed(value, 2); }
    bool Read(u32& value) { return ReadFixed(value, 4); }
    bool Read(float& value) { return ReadFixed(value, 4); }
    bool Read(Vector3& value) { return ReadFixed(value, 12); }
    bool Read(Quaternion& value) { return ReadFixed(value, 16); }
    bool Read(Wave& value) { return ReadFixed(value, 20); }
    // A u32 byte count and the bytes, all inside the limit.
    bool Read(String& value);

    // Opens a section whose size field lies inside the limit; the section's own end then bounds the
    // readers made inside it. False (nothing opened) when the size field does not fit.
    bool BeginSection();
    // Opens and closes the section at the cursor, skipping its contents.
    bool SkipSection();

    // Whether size more bytes lie before the limit; when not, the reader is short from then on.
    // CanRead(0) notices a cursor that went past the limit.
    bool CanRead(u32 size);
    // Bytes between the cursor and the limit.
    u32 GetBytesLeft() const;
    // A read failed for want of bytes.
    bool IsShort() const { return bShort; }
    File& GetFile() { return oFile; }

private:
    template <typename T>
    bool ReadFixed(T& value, u32 size) {
        if (!CanRead(size)) return false;
        T read;
        oFile >> read;
        value = read;
        return true;
    }

    File& oFile;
    u32 iLimit;
    bool bShort;
};

}  // namespace EngineCore
}  // namespace Velmora
