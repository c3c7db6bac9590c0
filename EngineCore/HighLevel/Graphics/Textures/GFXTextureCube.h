// The texture cube resource: a named cube-map resource that carries no faces and no device
// texture. Its file holds the engine file header alone.
#pragma once

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/Kernel/Resource.h"

namespace Velmora {
namespace EngineCore {

class GFXTextureCube : public Resource {
public:
    static constexpr u8 kVersion = 1;

    // A new cube (memory category "Textures"); false with an error logged when out of memory. The
    // resource factory makes its cubes with it.
    static bool Create(GFXTextureCube** out);

    GFXTextureCube() : Resource(kTypeTextureCube) { iFlags |= kFlagSavable; }

    void Release() override { ReleaseObject(this); }

    // Cubes hold no faces: nothing is built and the result is false.
    bool CreateNormalizationCubemap(u16, GFXTexture::Usage) { return false; }

    // Checks the file's header; false when it does not open or the header is refused.
    bool Load() override;
    bool Reload() override { return Load() && FinishReload(); }
    // Writes the header at the current version.
    bool Save(const String& path) override;
    // A cube refers to nothing.
    bool SearchReferencedResources(Type, ResourceRefList&, bool, bool) const override { return false; }
};

}  // namespace EngineCore
}  // namespace Velmora
