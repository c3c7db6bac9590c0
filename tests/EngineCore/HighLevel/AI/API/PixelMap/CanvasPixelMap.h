// The pixel map "Canvas" of the package tests: the kernel's graphics device started on the null
// driver, a square map (16 x 16 unless asked otherwise) written with the engine's saver into the
// work folder and loaded by the resource factory, which then holds it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace Test {

// Writes "Canvas" of that side into the folder with the engine's saver, the graphics device being
// started already; whether it was written.
inline bool WriteCanvasPixelMap(const TemporaryFolder& folder, EngineCore::u16 side) {
    using namespace EngineCore;
    GFXPixelMap* made = nullptr;
    if (!GFXPixelMap::Create(&made)) return false;
    // The file goes where the factory looks for it, under the work path that is the folder.
    folder.WriteFile("Resources/PixelMaps/Canvas.pmp", "");
    made->SetName(String("Canvas"));
    const bool saved = made->Resize(side, side) && made->Save(String());
    made->Release();
    return saved;
}

// The loaded map with one reference for the caller; null, with a test failure, when it does not load.
inline EngineCore::GFXPixelMap* LoadCanvasPixelMap(const TemporaryFolder& folder, EngineCore::u16 side = 16) {
    using namespace EngineCore;
    GFXDevice& device = *Kernel::GetInstance()->GetGFXDevice();
    EXPECT_TRUE(device.Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, true));
    device.oCaps.bNonPowerOfTwoTextures = 1;
    EXPECT_TRUE(WriteCanvasPixelMap(folder, side));
    Resource* loaded = Kernel::GetInstance()->GetResourceFactory()->GetResource(Resource::kTypePixelMap,
                                                                                String("Canvas"), String(), false);
    if (loaded && loaded->GetType() != Resource::kTypePixelMap) {
        loaded->Release();
        loaded = nullptr;
    }
    EXPECT_NE(loaded, nullptr);
    return static_cast<GFXPixelMap*>(loaded);
}

}  // namespace Test
}  // namespace Velmora
