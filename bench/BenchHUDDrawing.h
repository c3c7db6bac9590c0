// The HUD benchmarks' drawing set-up: the started kernel's device drawing off screen at 640 x 480
// through its main target, its renderer, and a dynamic DejaVu Sans font (fonts-dejavu-core).
#pragma once

#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

// False when the device, the renderer or the font cannot be had; the caller releases the font
// and sets the device's render target back to null.
inline bool StartBenchHUDDrawing(Kernel& kernel, GFXDevice*& device, Renderer*& renderer, GFXFont*& font) {
    device = kernel.GetGFXDevice();
    if (!device->Init(0, 0, 640, 480, false, true, 0, false, nullptr, false, false, false, false) ||
        !device->SetRenderTarget(device->GetMainRenderTarget()))
        return false;
    renderer = kernel.GetRenderer();
    if (!renderer || !GFXFont::Create(GFXFont::kFontTypeDynamic, &font)) return false;
    font->DynamicFontSetPreferredTextureSize(256);
    return font->DynamicFontImportData(String("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
}

}  // namespace EngineCore
}  // namespace Velmora
