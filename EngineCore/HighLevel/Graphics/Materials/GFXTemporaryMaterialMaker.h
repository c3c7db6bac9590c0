// The graphics device's material maker on a running kernel: the device's own materials are
// temporary material resources of the kernel's resource factory.
#pragma once

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceMaterialMaker.h"

namespace Velmora {
namespace EngineCore {

class GFXTemporaryMaterialMaker : public GFXDeviceMaterialMaker {
public:
    // The one maker of the process; it keeps no state.
    static GFXTemporaryMaterialMaker* GetInstance();

    GFXMaterial* CreateDefaultMaterial() override;
    // Grey first colour, the other three 0, no depth writing, effect type 2, clamped maps without
    // mipmaps, and effect-map coordinates generated in modes 5 and 4.
    GFXMaterial* CreateProjectorMaterial() override;
    void ReleaseMaterial(GFXMaterial* material) override;
};

}  // namespace EngineCore
}  // namespace Velmora
