// Fixed-size integer names used across the engine.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Velmora {
namespace EngineCore {

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef uint64_t u64;
typedef int8_t s8;
typedef int16_t s16;
typedef int32_t s32;
typedef int64_t s64;

// Returned by index and search operations when nothing was found.
constexpr u32 kInvalidIndex = 0xFFFFFFFFu;

}  // namespace EngineCore
}  // namespace Velmora
