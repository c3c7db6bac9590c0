// The C interface's pixel maps: a loaded pixel map of the game read and written by the host.
#include "ClientCore/API/KVEClient.h"
#include "ClientCore/API/KVEClientInstance.h"
#include "ClientCore/Engine/ClientEngine.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"

using namespace Velmora::EngineCore;
using Velmora::ClientCore::ClientEngine;
using Velmora::ClientCore::KVEClientInstance;

namespace {

GFXPixelMap* PixelMapOf(KVEClient_PixelMap* handle) { return reinterpret_cast<GFXPixelMap*>(handle); }

}  // namespace

extern "C" {

KVEClient_PixelMap* KVEClient_GetPixelMapHandle(const char* name) {
    ClientEngine* engine = KVEClientInstance::GetEngine();
    const Kernel* kernel = engine ? engine->GetCoreKernel() : nullptr;
    ResourceFactory* resources = kernel ? kernel->GetResourceFactory() : nullptr;
    if (!resources || !name || !*name) return nullptr;
    // Only a pixel map the game has loaded: this call loads none.
    const String pixelMapName(name);
    if (!resources->IsResourceLoaded(Resource::kTypePixelMap, pixelMapName, String())) return nullptr;
    Resource* resource = resources->GetResource(Resource::kTypePixelMap, pixelMapName, String(), false);
    if (!resource) return nullptr;
    // The factory may also find a temporary resource of another type under that name.
    if (resource->GetType() != Resource::kTypePixelMap) {
        resource->Release();
        return nullptr;
    }
    // The handle keeps the pixel map alive until the client shuts down.
    engine->HoldHostResource(resource);
    return reinterpret_cast<KVEClient_PixelMap*>(static_cast<GFXPixelMap*>(resource));
}

KVEClient_Bool KVEClient_LockPixelMap(KVEClient_PixelMap* handle) { return handle && PixelMapOf(handle)->Lock(); }

void KVEClient_UnlockPixelMap(KVEClient_PixelMap* handle) {
    if (handle) PixelMapOf(handle)->Unlock(true);
}

unsigned short KVEClient_GetPixelMapWidth(KVEClient_PixelMap* handle) {
    return handle ? PixelMapOf(handle)->GetWidth() : 0;
}

unsigned short KVEClient_GetPixelMapHeight(KVEClient_PixelMap* handle) {
    return handle ? PixelMapOf(handle)->GetHeight() : 0;
}

void KVEClient_GetPixelMapPixel(KVEClient_PixelMap* handle, unsigned short x, unsigned short y, unsigned char* r,
                                unsigned char* g, unsigned char* b, unsigned char* a) {
    u32 pixel = 0;
    const GFXPixelMap* map = handle ? PixelMapOf(handle) : nullptr;
    if (map && x < map->GetWidth() && y < map->GetHeight()) pixel = map->GetPixel(x, y);
    // The canvas keeps red in the lowest byte.
    if (r) *r = static_cast<unsigned char>(pixel);
    if (g) *g = static_cast<unsigned char>(pixel >> 8);
    if (b) *b = static_cast<unsigned char>(pixel >> 16);
    if (a) *a = static_cast<unsigned char>(pixel >> 24);
}

void KVEClient_SetPixelMapPixel(KVEClient_PixelMap* handle, unsigned short x, unsigned short y, unsigned char r,
                                unsigned char g, unsigned char b, unsigned char a) {
    if (handle) PixelMapOf(handle)->SetPixel(x, y, GFXColor(r, g, b, a));
}

void KVEClient_SetPixelMapPixels(KVEClient_PixelMap* handle, const unsigned int* pixels) {
    if (handle && pixels) PixelMapOf(handle)->SetPixels(reinterpret_cast<const GFXColor*>(pixels));
}

}  // extern "C"
