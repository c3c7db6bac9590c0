// The value native code exchanges with the engine: a tag byte and a value read according to it,
// passed in contiguous arrays. Strings the engine hands to native code live in one process-wide
// string pool, emptied when an outermost script call begins. The reading and writing helpers are
// inline and need nothing of Lua, so native code compiled apart can use them; the pool is the
// engine's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <stdlib.h>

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

    // The pool size a script runtime asks for unless its game sets another.
    static constexpr Velmora::EngineCore::u32 kDefaultStringPoolSize = 0x100000;
    // The room a number's text takes in the pool, whatever its length.
    static constexpr Velmora::EngineCore::u32 kNumberTextSize = 32;
    // The largest pool: its block holds its size in four bytes ahead of it.
    static constexpr Velmora::EngineCore::u32 kMaxStringPoolSize = 0xFFFFFFFFu - 4;

    Velmora::EngineCore::u8 iTag;
    // Zero in every value the engine writes; never read.
    Velmora::EngineCore::u8 aPadding[7];
    union {
        // The whole value, cleared before a value is written (and by an empty initialiser).
        Velmora::EngineCore::u64 iBits;
        float fNumber;
        const char* szString;
        Velmora::EngineCore::u8 iBoolean;
        Velmora::EngineCore::u32 iHandle;
    };

    // The pool (KVEXAIVariable.cpp). Main thread only; one pool for every game.
    // Makes the pool at least size bytes and empties it; it never shrinks and its bytes are not
    // cleared. A larger block that cannot be had leaves the pool as it was (emptied, with a
    // warning); false only when there is no pool at all then.
    static bool ResetStringPool(Velmora::EngineCore::u32 size) {
        if (size > iStringPoolSize && !GrowStringPool(size) && !pStringPool) return false;
        iStringPoolCursor = 0;
        return true;
    }
    // Takes size bytes from the pool, writing nothing into them; null, with an error logged,
    // when they are not free.
    static char* GetStringPoolBuffer(Velmora::EngineCore::u32 size);
    // Copies a NUL-terminated text into the pool; null without a message for a null text.
    static char* GetStringPoolBufferAndCopy(const char* text);
    // Copies size bytes into the pool and makes the last of them a NUL; null without a message
    // for null bytes or a size of 0.
    static char* GetStringPoolBufferAndCopy(Velmora::EngineCore::u32 size, const char* bytes);
    // Gives the pool's block back (the kernel does at shutdown, after its games); the next reset
    // makes a new one.
    static void FreeStringPool();
    static Velmora::EngineCore::u32 GetStringPoolSize() { return iStringPoolSize; }
    static Velmora::EngineCore::u32 GetStringPoolCursor() { return iStringPoolCursor; }

    // Reading. The number of a value: a number, or a string that converts completely (white space
    // around it allowed); 0 otherwise.
    float GetNumberValue() const {
        float number = 0.0f;
        return ConvertText(number) ? number : 0.0f;
    }
    // Whether GetNumberValue finds a number rather than its default.
    bool IsNumberValue() const {
        float number = 0.0f;
        return ConvertText(number);
    }
    // The text of a value: a string ("" for a null pointer), a number's "%g" text in the pool
    // ("" when the pool is full), null for any other tag (which readers take as "").
    const char* GetStringValue() const {
        if (iTag == kTagString) return szString ? szString : "";
        if (iTag != kTagNumber) return nullptr;
        char* text = GetStringPoolBuffer(kNumberTextSize);
        if (!text) return "";
        std::snprintf(text, kNumberTextSize, "%g", static_cast<double>(fNumber));
        return text;
    }
    // The truth of a value: a boolean's low bit, false for nil, true for anything else (a number
    // 0 and an empty string too).
    bool GetBooleanValue() const {
        if (iTag == kTagBoolean) return (iBoolean & 1) != 0;
        return iTag != kTagNil;
    }
    // An integer from a number: truncated toward zero into 64 bits (NaN gives 0, the ends of the
    // range saturate), the low 32 bits kept.
    Velmora::EngineCore::u32 GetIntegerValue() const {
        const float number = GetNumberValue();
        Velmora::EngineCore::s64 truncated = 0;
        if (number >= 9223372036854775808.0f) {
            truncated = INT64_MAX;
        } else if (number <= -9223372036854775808.0f) {
            truncated = INT64_MIN;
        } else if (number == number) {
            truncated = static_cast<Velmora::EngineCore::s64>(number);
        }
        return static_cast<Velmora::EngineCore::u32>(static_cast<Velmora::EngineCore::u64>(truncated));
    }
    Velmora::EngineCore::u32 GetHandleValue() const { return iTag == kTagHandle ? iHandle : 0; }

    // Writing: the tag, the value cleared, then the value.
    void SetNilValue() { Set(kTagNil); }
    void SetNumberValue(float number) {
        Set(kTagNumber);
        fNumber = number;
    }
    void SetBooleanValue(bool value) {
        Set(kTagBoolean);
        iBoolean = value ? 1 : 0;
    }
    // A copy in the pool (null, read as "", when the pool is full).
    void SetStringValue(const char* text) {
        Set(kTagString);
        szString = GetStringPoolBufferAndCopy(text);
    }
    void SetHandleValue(Velmora::EngineCore::u32 handle) {
        Set(kTagHandle);
        iHandle = handle;
    }

private:
    // ResetStringPool's path when the pool must grow: a new block of that size, empty; false, the
    // old pool kept, when the block cannot be had.
    static bool GrowStringPool(Velmora::EngineCore::u32 size);
    void Set(Tag tag) {
        iTag = tag;
        for (Velmora::EngineCore::u8& byte : aPadding) byte = 0;
        iBits = 0;
    }
    // The C locale, in which numbers are read with '.' whatever locale the process was set to.
    static locale_t GetCLocale() {
        static const locale_t oCLocale = newlocale(LC_ALL_MASK, "C", locale_t());
        return oCLocale;
    }
    // The number of a number or of a string read whole by strtof in the C locale; false for
    // anything else.
    bool ConvertText(float& number) const {
        if (iTag == kTagNumber) {
            number = fNumber;
            return true;
        }
        if (iTag != kTagString || !szString) return false;
        char* end = nullptr;
        const float converted = strtof_l(szString, &end, GetCLocale());
        if (end == szString) return false;
        for (const char* rest = end; *rest; ++rest) {
            if (*rest != ' ' && (*rest < 9 || *rest > 13)) return false;
        }
        number = converted;
        return true;
    }

    static char* pStringPool;
    static Velmora::EngineCore::u32 iStringPoolSize;
    static Velmora::EngineCore::u32 iStringPoolCursor;
};

static_assert(sizeof(AIVariable) == 16, "native values are 16 bytes");
static_assert(offsetof(AIVariable, fNumber) == 8, "the value is at offset 8");

}  // namespace KVEX
