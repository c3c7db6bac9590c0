// Sorted table keyed by unsigned 64-bit numbers (feature keys).
#pragma once

#include "EngineCore/LowLevel/Core/Containers/SortedHashTable.h"

namespace Velmora {
namespace EngineCore {

template <typename V, u8 Category = 0>
class IntegerHashTable64 : public SortedHashTable<u64, V, Category, SortedKeys::NumericOrder<u64>> {};

}  // namespace EngineCore
}  // namespace Velmora
