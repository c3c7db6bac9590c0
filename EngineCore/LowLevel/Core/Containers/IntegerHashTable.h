// Sorted table keyed by unsigned 32-bit numbers (identifiers, CRC-32 of names).
#pragma once

#include "EngineCore/LowLevel/Core/Containers/SortedHashTable.h"

namespace Velmora {
namespace EngineCore {

template <typename V, u8 Category = 0>
class IntegerHashTable : public SortedHashTable<u32, V, Category, SortedKeys::NumericOrder<u32>> {};

}  // namespace EngineCore
}  // namespace Velmora
