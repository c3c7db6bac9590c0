// The objects of the object factory's pool that the kernel itself holds, for tests that check
// every object of theirs went back to the factory: the renderer's reflection view camera, while
// the renderer exists.
#pragma once

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

inline u32 PoolObjectsHeldByKernel() { return Kernel::GetInstance()->HasRenderer() ? 1u : 0u; }

}  // namespace EngineCore
}  // namespace Velmora
