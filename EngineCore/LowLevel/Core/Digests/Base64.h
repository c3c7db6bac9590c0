// Base64 encoding (RFC 4648 alphabet, padded, no line breaks).
#pragma once

#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class Base64 {
public:
    // The Base64 text of count bytes; empty for count 0 (or when no buffer can be had).
    static String Encode(unsigned int count, const void* bytes);

private:
    static const char valcar[65];
};

}  // namespace EngineCore
}  // namespace Velmora
