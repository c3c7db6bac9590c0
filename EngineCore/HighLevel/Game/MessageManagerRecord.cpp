// MessageRecord: the layout checks of one AI message record.
#include "EngineCore/HighLevel/Game/MessageManagerRecord.h"

#include <cstring>

namespace Velmora {
namespace EngineCore {

namespace {
// Kind byte and payload of the kinds with a fixed payload, by kind; 0 for texts and unknown kinds.
constexpr u8 kFixedArgumentSizes[] = {1, 2, 2, 2, 3, 3, 5, 5, 5, 0, 5};

// A text of size bytes whose only NUL is its last byte.
bool IsName(const u8* text, u32 size) {
    // memchr finds the first NUL, so equality with the last byte proves both that the text is
    // terminated and that no NUL lies inside it. The lone NUL of an empty name passes with size 1.
    return size > 0 && size <= MessageRecord::kMaxNameSize && std::memchr(text, 0, size) == text + size - 1;
}
}  // namespace

// The size decides where the model name starts in Parse: at byte 11 for the types with 8 target
// bytes, at byte 7 for those with 4. A result of 0 makes Parse refuse the type.
u32 MessageRecord::GetTargetSize(u8 type) {
    switch (type) {
        case 1:
        case 2:
        case 4:
            return 8;
        case 17:
        case 18:
        case 20:
        case 34:
            return 4;
        default:
            return 0;
    }
}

float MessageRecord::LoadFloat(const u8* at) {
    const u32 bits = LoadU32(at);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void MessageRecord::StoreFloat(u8* at, float value) {
    u32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    StoreU32(at, bits);
}

// Nothing is bounds-checked here: the argument must already have been measured by GetArgumentSize
// or Parse.
bool MessageRecord::LoadNumber(const u8* data, float& number) {
    const u8* payload = data + 1;
    switch (data[0]) {
        case kKindS8:
            number = static_cast<float>(static_cast<s8>(payload[0]));
            return true;
        case kKindU8:
            number = static_cast<float>(payload[0]);
            return true;
        case kKindS16:
            // The step through s16 keeps the sign: the bytes FF FF give -1, where kKindU16 gives
            // 65535.
            number = static_cast<float>(static_cast<s16>(LoadU16(payload)));
            return true;
        case kKindU16:
            number = static_cast<float>(LoadU16(payload));
            return true;
        case kKindS32:
            number = static_cast<float>(static_cast<s32>(LoadU32(payload)));
            return true;
        case kKindU32:
            number = static_cast<float>(static_cast<double>(LoadU32(payload)));
            return true;
        case kKindFloat:
            number = LoadFloat(payload);
            return true;
        default:
            return false;
    }
}

u32 MessageRecord::GetArgumentSize(const u8* data, u32 available) {
    if (available == 0) return 0;
    const u8 kind = data[0];
    if (kind >= sizeof(kFixedArgumentSizes)) return 0;
    if (kind != kKindText) return kFixedArgumentSizes[kind] <= available ? kFixedArgumentSizes[kind] : 0;
    if (available < 5) return 0;
    const u32 size = LoadU32(data + 1);
    // The size is compared with what is left, not added to 5 first, since a size near the u32
    // limit would wrap: 0xFFFFFFFF + 5 is 4.
    if (size > available - 5) return 0;
    // A text ends with its NUL; size 0 is the null text.
    if (size > 0 && data[5 + size - 1] != 0) return 0;
    return 5 + size;
}

bool MessageRecord::Parse(const u8* data, u32 available) {
    bFramed = false;
    // pError is set ahead of each group of checks, so any early return leaves the matching reason
    // behind; only a full pass clears it.
    pError = "record cut short";
    if (available < kLengthFieldSize || LoadU16(data) > available - kLengthFieldSize) return false;
    bFramed = true;
    iSize = kLengthFieldSize + LoadU16(data);
    if (iSize < 3) return false;
    iType = data[2];
    const u32 targetSize = GetTargetSize(iType);
    pError = "unknown message type";
    if (targetSize == 0) return false;
    u32 at = 3 + targetSize;
    pError = "bad model name";
    if (at + 4 > iSize) return false;
    iModelNameSize = LoadU32(data + at);
    at += 4;
    // The check above keeps iSize - at from going below zero.
    if (iModelNameSize > iSize - at || !IsName(data + at, iModelNameSize)) return false;
    iModelNameOffset = at;
    at += iModelNameSize;
    pError = "no argument count";
    if (at >= iSize) return false;
    iArgumentCount = data[at++];
    iArgumentsOffset = at;
    pError = "bad argument";
    for (u32 i = 0; i < iArgumentCount; ++i) {
        // Each argument is measured against the rest of the record, so a count larger than the
        // arguments present ends in size 0 and a refusal.
        const u32 size = GetArgumentSize(data + at, iSize - at);
        if (size == 0) return false;
        at += size;
    }
    pError = "bytes after the arguments";
    if (at != iSize) return false;

    // Events carry their handler name first; state changes their name alone; variables their
    // name and the value.
    const bool stateChange = iType == 2 || iType == 18;
    const bool variable = iType == 4 || iType == 20;
    // 0 stands for events, which may have any number of arguments from one up.
    const u32 required = stateChange ? 1 : (variable ? 2 : 0);
    pError = "wrong argument count";
    if (iArgumentCount == 0 || (required != 0 && iArgumentCount != required)) return false;
    const u8* first = data + iArgumentsOffset;
    pError = "no name";
    // The null text, with size 0, is a valid argument but fails IsName, so it cannot serve as a
    // name.
    if (first[0] != kKindText || !IsName(first + 5, LoadU32(first + 1))) return false;
    iNameOffset = iArgumentsOffset + 5;
    iNameSize = LoadU32(first + 1);
    // For the name "Go" with its NUL, iNameSize is 3 and the values start 5 + 3 = 8 bytes after
    // iArgumentsOffset.
    iValuesOffset = iNameOffset + iNameSize;
    pError = nullptr;
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
