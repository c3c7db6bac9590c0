// The check every GL test's tear-down makes: the vertex input that the current device context
// records as bound between draws against the driver's own answer (each client array enabled or
// not, an enabled one's buffer and address, the array and element buffer bindings, the client
// texture unit), so that no array or buffer reaches a later draw without the context knowing it.
#pragma once

#include <gtest/gtest.h>

#include "EngineCore/LowLevel/Graphics/Context/GFXSentBindings.h"

namespace Velmora {
namespace Test {

// The differences between the bindings given and the driver's, read on the GL context current on
// the calling thread; a part of the bindings that is kUnknown is not compared.
::testing::AssertionResult DriverHoldsVertexBindings(const EngineCore::GFXSentBindings& bindings);

// The same for the bindings the current device context records. Success, with nothing read, when
// no device context of the OpenGL back end is current or when a recording GL driver table stands
// in for the driver.
::testing::AssertionResult DriverHoldsCurrentContextBindings();

// For tear-downs, before the device lets its context go.
inline void ExpectDriverHoldsCurrentContextBindings() { EXPECT_TRUE(DriverHoldsCurrentContextBindings()); }

}  // namespace Test
}  // namespace Velmora
