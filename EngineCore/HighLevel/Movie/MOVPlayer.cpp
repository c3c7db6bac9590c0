// Movie device: opening movies by name or path.
#include "EngineCore/HighLevel/Movie/MOVPlayer.h"

#include "EngineCore/HighLevel/Movie/MOVMovie.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"

namespace Velmora {
namespace EngineCore {

MOVPlayer::MOVPlayer() : oCaps{0, 0}, bInitialized(false), pNativeOverlayTexture(nullptr) {
    Internal_UpdateCaps();
    bInitialized = true;
}

bool MOVPlayer::Init() {
    Internal_UpdateCaps();
    bInitialized = true;
    return true;
}

MOVMovie* MOVPlayer::OpenMovie(const String& name) {
    Kernel* kernel = Kernel::GetInstance();
    ResourceFactory* factory = kernel->GetResourceFactory();
    if (!factory) return nullptr;
    // The pack name and the movie name are joined as they are: "Main" and "Intro" give
    // "MainIntro", so a separator has to come from one of the two strings.
    String path = kernel->GetPackName();
    path += name;
    Resource* resource = factory->GetResource(Resource::kTypeMovie, path, String(""), false);
    // The cast below is unchecked, so a resource of another type must not reach it; its reference
    // is given back first, because the caller only sees null.
    if (resource && resource->GetType() != Resource::kTypeMovie) {
        resource->Release();
        return nullptr;
    }
    return static_cast<MOVMovie*>(resource);
}

MOVMovie* MOVPlayer::OpenExternalMovie(const String& path) {
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    Resource* resource = factory ? factory->CreateTemporaryResource(Resource::kTypeMovie) : nullptr;
    if (!resource) return nullptr;
    MOVMovie* movie = static_cast<MOVMovie*>(resource);
    // On a failed load the temporary resource is released here, which leaves the caller nothing to
    // clean up.
    if (!movie->LoadExternal(path)) {
        movie->Release();
        return nullptr;
    }
    return movie;
}

}  // namespace EngineCore
}  // namespace Velmora
