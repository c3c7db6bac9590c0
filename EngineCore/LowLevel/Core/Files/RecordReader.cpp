// RecordReader: bounds checks of every field and section read.
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"

namespace Velmora {
namespace EngineCore {

u32 RecordReader::GetBytesLeft() const {
    const u32 position = oFile.GetPosition();
    return position < iLimit ? iLimit - position : 0;
}

bool RecordReader::CanRead(u32 size) {
    // A section closed past the limit (it claimed more bytes than there are) counts as short too.
    if (!bShort && oFile.GetPosition() <= iLimit && GetBytesLeft() >= size) return true;
    bShort = true;
    return false;
}

bool RecordReader::Read(String& value) {
    if (!CanRead(4)) return false;
    const u32 start = oFile.GetPosition();
    u32 count = 0;
    oFile >> count;
    if (!CanRead(count)) {
        oFile.SetPosition(start);
        return false;
    }
    oFile.SetPosition(start);
    String read;
    oFile.GetSecureString(read, count);
    value = read;
    return true;
}

bool RecordReader::BeginSection() { return CanRead(4) && oFile.BeginReadSection(); }

bool RecordReader::SkipSection() { return BeginSection() && oFile.EndReadSection(); }

}  // namespace EngineCore
}  // namespace Velmora
