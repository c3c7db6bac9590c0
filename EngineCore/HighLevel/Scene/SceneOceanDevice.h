// What the ocean asks of the kernel's graphics device: whether it runs vertex and fragment
// programs (the grid then carries normals and the ocean a normal map), whether it has depth
// textures, and the byte order of its vertex colours. A missing device answers no to each.
#pragma once

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

struct SceneOceanDevice {
    static bool UsesPrograms() {
        const GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
        return device && device->oInput.bProgrammableVertex && device->oInput.bProgrammableFragment;
    }
    static bool HasDepthTextures() {
        const GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
        return device && device->oCaps.bDepthTextures;
    }
    // Vertex colours go blue, green, red, alpha rather than red, green, blue, alpha.
    static bool HasAlternativeColorOrder() {
        const GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
        return device && device->oCaps.bAlternativeColorByteOrder;
    }
};

}  // namespace EngineCore
}  // namespace Velmora
