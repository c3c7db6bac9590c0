// The "string" package's format, Lua-free: a printf-like format over script arguments, whose
// conversions are read as Lua 5.0's string.format reads them (flags "-+ #0", at most two width
// and two precision digits, the whole directive at most 20 characters) and printed through a
// bounded snprintf. Errors never stop it: they log a Scripting warning, print nothing for that
// conversion and go on; every conversion, valid or not, takes one argument.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPIStringFormat {
public:
    // The arguments, numbered from 0; past the last one, a number reads 0 and a text is missing.
    class Arguments {
    public:
        virtual ~Arguments() {}
        virtual float GetNumber(u32 index) const = 0;
        // The number truncated toward zero, the low 32 bits kept.
        virtual u32 GetInteger(u32 index) const = 0;
        // The text up to its first NUL, null when the argument is no text; a number's text may be
        // written into buffer.
        virtual const char* GetText(u32 index, char (&buffer)[32]) const = 0;
    };

    static constexpr u32 kMaxDirective = 20;

    // Appends to result what format gives with the arguments (bytes, NULs from %c included).
    static void Format(const char* format, const Arguments& arguments, Array<char, Memory::kCategoryStrings>& result);
};

}  // namespace EngineCore
}  // namespace Velmora
