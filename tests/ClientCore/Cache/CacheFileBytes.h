// A test-side writer of the cache's "QMC2" header, from its record table: tag, day, header size,
// then four strings each behind its length byte (modulo 256), then a line feed.
#pragma once

#include <cstdint>
#include <string>

namespace Velmora {
namespace Test {

inline std::string CacheHTTPHeaderBytes(uint32_t day, const std::string& name, const std::string& lastModified,
                                        const std::string& entityTag, const std::string& contentLength) {
    const std::string* fields[4] = {&name, &lastModified, &entityTag, &contentLength};
    std::string strings;
    for (const std::string* field : fields) {
        const unsigned length = field->size() % 256;
        strings += static_cast<char>(length);
        strings += field->substr(0, length);
    }
    const unsigned size = static_cast<unsigned>(10 + strings.size() + 1);
    std::string bytes = "QMC2";
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((day >> (8 * i)) & 0xFF);
    bytes += static_cast<char>(size & 0xFF);
    bytes += static_cast<char>((size >> 8) & 0xFF);
    bytes += strings;
    bytes += '\n';
    return bytes;
}

}  // namespace Test
}  // namespace Velmora
