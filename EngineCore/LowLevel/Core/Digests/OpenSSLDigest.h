// Digests and HMACs of whole buffers computed by OpenSSL, as lower-case hexadecimal text.
#pragma once

#include <cstddef>

#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class OpenSSLDigest {
public:
    enum Algorithm { kMD5, kSHA1 };

    // The digest of size bytes at data; empty, with a log line, when OpenSSL fails.
    static String Compute(Algorithm algorithm, const void* data, size_t size);
    // The HMAC of size bytes at data under keySize bytes at key (never null, even for an empty key);
    // empty, with a log line, when OpenSSL fails.
    static String ComputeHMAC(Algorithm algorithm, const void* key, size_t keySize, const void* data, size_t size);
};

}  // namespace EngineCore
}  // namespace Velmora
