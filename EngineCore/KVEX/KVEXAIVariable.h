// The value native code exchanges with the engine: a tag byte and a value read according to it.
// Native functions receive and return arrays of them.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace KVEX {

struct AIVariable {
    enum Tag : Velmora::EngineCore::u8 {
        kTagNil = 0,
        kTagNumber = 1,
        // A NUL-terminated text; a null pointer stands for the empty string.
        kTagString = 2,
        // The low bit of the value.
        kTagBoolean = 3,
        // A temporary handle value of the running game's script runtime; 0 is no handle.
        kTagHandle = 0x80
    };

    Velmora::EngineCore::u8 iTag;
    // Zero in every value the engine writes.
    Velmora::EngineCore::u8 aPadding[3];
    union {
        float fNumber;
        const char* szString;
        Velmora::EngineCore::u8 iBoolean;
        Velmora::EngineCore::u32 iHandle;
    };
};

}  // namespace KVEX
