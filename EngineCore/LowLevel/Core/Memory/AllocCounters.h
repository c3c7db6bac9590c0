// The live-block counters of the memory front, kept per thread: counting a block is a plain add
// to a record the thread owns (no locked instruction waiting on the cache), and a read sums the
// records. The sums stay exact when one thread frees what another allocated.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {
namespace AllocCounters {

// One block of size bytes more, or one less, on the calling thread's record.
void Add(u32 size);
void Remove(u32 size);
// The sums over every record: live blocks and their requested bytes (modulo 2^32).
u32 GetCount();
u32 GetSize();

}  // namespace AllocCounters
}  // namespace EngineCore
}  // namespace Velmora
