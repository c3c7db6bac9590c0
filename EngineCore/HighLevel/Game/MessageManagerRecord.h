// The byte record of one AI message (an event, state change or variable assignment), as the
// message queues hold it and the network carries it: the layout, little-endian field access, and
// the one reader that checks a record whole before anything is taken from it.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

struct MessageRecord {
    // The u16 length field counts the bytes that follow it.
    static constexpr u32 kLengthFieldSize = 2;
    static constexpr u32 kMaxLength = 0xFFFF;
    // A name (model, handler, state or variable) with its NUL.
    static constexpr u32 kMaxNameSize = 255;
    static constexpr u32 kMaxArguments = 255;
    // The f32 delay in front of a record in the delayed queue and in backups.
    static constexpr u32 kDelaySize = 4;

    enum ArgumentKind : u8 {
        kKindNil = 0,
        kKindBoolean = 1,
        kKindS8 = 2,
        kKindU8 = 3,
        kKindS16 = 4,
        kKindU16 = 5,
        kKindS32 = 6,
        kKindU32 = 7,
        kKindFloat = 8,
        kKindText = 9,
        kKindObject = 10
    };

    // Bytes of the target field for a message type (0 for a code no sender produces).
    static u32 GetTargetSize(u8 type);
    static bool IsObjectType(u8 type) { return type < 0x10; }
    static bool IsUserType(u8 type) { return (type & 0x10) != 0; }

    static u16 LoadU16(const u8* at) { return static_cast<u16>(at[0] | (at[1] << 8)); }
    static u32 LoadU32(const u8* at) {
        return static_cast<u32>(at[0]) | (static_cast<u32>(at[1]) << 8) | (static_cast<u32>(at[2]) << 16) |
               (static_cast<u32>(at[3]) << 24);
    }
    static void StoreU16(u8* at, u32 value) {
        at[0] = static_cast<u8>(value);
        at[1] = static_cast<u8>(value >> 8);
    }
    static void StoreU32(u8* at, u32 value) {
        for (u32 i = 0; i < 4; ++i) at[i] = static_cast<u8>(value >> (8 * i));
    }
    static float LoadFloat(const u8* at);
    static void StoreFloat(u8* at, float value);
    // The value of a whole argument at data of one of the integer kinds or kKindFloat, as a
    // float (a u32 read without going through a signed value); false for any other kind.
    static bool LoadNumber(const u8* data, float& number);

    // Reads the record at data, of which available bytes are readable. False when the record is
    // not whole and well formed: bFramed then tells whether at least its length field and the
    // bytes it counts lie inside the data, so that the next record can still be found.
    // Well formed: a type that a sender produces; the model name's NUL inside the record; every
    // argument's kind known and its payload inside the record, texts ending with their NUL; an
    // event with its handler name first, a state change with exactly its name, a variable with
    // its name and a value; names of at most 254 bytes; nothing after the last argument.
    bool Parse(const u8* data, u32 available);

    // The size of the argument at data (its kind byte and payload), 0 when it does not lie whole
    // inside available bytes or its kind is unknown.
    static u32 GetArgumentSize(const u8* data, u32 available);

    // Set by Parse; offsets count from the record's first byte.
    bool bFramed = false;
    const char* pError = nullptr;
    u32 iSize = 0;
    u8 iType = 0;
    u32 iModelNameOffset = 0;
    // The model name's bytes with its NUL.
    u32 iModelNameSize = 0;
    u8 iArgumentCount = 0;
    u32 iArgumentsOffset = 0;
    // The first argument's text (the handler, state or variable name) when the type has one.
    u32 iNameOffset = 0;
    u32 iNameSize = 0;
    // The arguments after the name: the event's arguments, or the variable's value.
    u32 iValuesOffset = 0;
};

}  // namespace EngineCore
}  // namespace Velmora
