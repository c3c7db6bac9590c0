// The reflector attribute block: turns an object into a planar mirror through its position facing
// its negative Z axis, and optionally a refracting surface, with the render maps, clip distances,
// clear colours and fog the renderer's reflection and refraction passes use.
#pragma once

#include "EngineCore/HighLevel/Object/ObjectAttributes.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Plane.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GFXRenderMap;

class ObjectReflectorAttributes : public ObjectAttributes {
public:
    enum Flags : u32 { kFlagReflection = 0x1, kFlagRefraction = 0x2, kFlagStored4 = 0x4, kFlagStored8 = 0x8 };

    ObjectReflectorAttributes();
    // Releases both render maps.
    ~ObjectReflectorAttributes() override;

    // The render maps the passes draw into; one reference held on
    // each. Setting another map releases the old one.
    GFXRenderMap* GetReflectionRenderMap() const { return pReflectionRenderMap; }
    GFXRenderMap* GetRefractionRenderMap() const { return pRefractionRenderMap; }
    void SetReflectionRenderMap(GFXRenderMap* map) { SwapMap(pReflectionRenderMap, map); }
    void SetRefractionRenderMap(GFXRenderMap* map) { SwapMap(pRefractionRenderMap, map); }

    // The mirror plane in world space (n, -n.p): n the object's negated global Z axis, p its
    // global position.
    Plane GetPlane() const;

    // The reflector section of the object record; false when the section cannot be opened or begun.
    bool Load(File& file, u8 version) override;
    bool Save(File& file) override;

    // Takes the source object's reflector settings and maps; true.
    bool Copy(const Object* source) override;
    // Render maps (reflection first) for the RenderMap type or every type.
    bool SearchReferencedResources(Resource::Type type, ResourceRefList& list, bool modifiedOnly,
                                   bool excludeModels) override;
    // The box of the mirror's corners (+-sx, +-sy, 0) through the object's full transform; true.
    bool ComputeBoundingBox(Box& box) override;

    u32 iFlags;
    // Handed to the reflection and refraction cameras.
    float fReflectionClipDistance;
    float fRefractionClipDistance;
    // How far in front of the mirror objects are still reflected.
    float fReflectionClipOffset;
    GFXColor oReflectionClearColor;
    GFXColor oRefractionClearColor;
    GFXColor oReflectionFogColor;
    GFXColor oRefractionFogColor;
    float fReflectionFogDensity;
    float fRefractionFogDensity;
    float fReflectionFogParameter;
    float fRefractionFogParameter;

private:
    static void SwapMap(GFXRenderMap*& slot, GFXRenderMap* map);
    // Reads a map name and, when it is not empty, replaces the map with the render map of that name.
    static void LoadRenderMap(File& file, GFXRenderMap*& slot);

    GFXRenderMap* pReflectionRenderMap;
    GFXRenderMap* pRefractionRenderMap;
};

}  // namespace EngineCore
}  // namespace Velmora
