// The C interface's entries of the Linux host: SDL events handed to the input device, why a pack
// did not load, and the screenshot of the last drawn frame as a PNG picture.
#include <cstring>

#include "ClientCore/API/KVEClient.h"
#include "ClientCore/API/KVEClientInstance.h"
#include "ClientCore/Engine/ClientEngine.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXPixelBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"

using namespace Velmora::EngineCore;
using Velmora::ClientCore::ClientEngine;
using Velmora::ClientCore::KVEClientInstance;

extern "C" {

void KVEClient_Linux_OnEvent(const void* sdlEvent) {
    const Kernel* kernel = KVEClientInstance::GetInitializedKernel();
    if (sdlEvent && kernel && kernel->GetINPDevice())
        kernel->GetINPDevice()->HandleEvent(*static_cast<const SDL_Event*>(sdlEvent));
}

const char* KVEClient_Linux_GetLoadFailure(void) {
    const ClientEngine* engine = KVEClientInstance::GetEngine();
    return engine && !engine->GetLoadFailure().IsEmpty() ? engine->GetLoadFailure().GetText() : nullptr;
}

KVEClient_Bool KVEClient_Linux_SaveScreenshot(const char* path) {
    const Kernel* kernel = KVEClientInstance::GetInitializedKernel();
    GFXRenderTarget* target = kernel ? kernel->GetMainRenderTarget() : nullptr;
    if (!path || !*path || !target || !target->pMainContext) return false;
    const u32 width = target->pMainContext->iWidth;
    const u32 height = target->pMainContext->iHeight;
    GFXPixelBuffer* frame = nullptr;
    const bool made = width && height && GFXPixelBuffer::Create(width * height, GFXPixelBuffer::kFormatRGBA, &frame);
    // What the copy does not reach (beyond the viewport) reads as black.
    if (made) std::memset(frame->GetPixelData(), 0, static_cast<size_t>(width) * height * 4);
    char reason[128] = "the frame cannot be read";
    const bool copied =
        made && target->CopyToPixelBuffer(frame, 0, 0, static_cast<u16>(width), static_cast<u16>(height));
    if (copied) ImageUtils::MakeOpaque(width, height, frame->GetPixelData());
    const bool written =
        copied && ImageUtils::WritePNG(path, width, height, frame->GetPixelData(), true, reason, sizeof(reason));
    if (frame) frame->Release();
    if (!written) Log::ErrorF(Log::kCategoryRendering, "Cannot save the screenshot '%s': %s", path, reason);
    return written;
}

}  // extern "C"
