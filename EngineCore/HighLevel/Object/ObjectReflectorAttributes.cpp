// ObjectReflectorAttributes: the mirror plane and box, the record section, copying and searches.
#include "EngineCore/HighLevel/Object/ObjectReflectorAttributes.h"

#include <initializer_list>

#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
const float kMinSqrLength = 1e-10f;
const u32 kCopiedFlags[] = {ObjectReflectorAttributes::kFlagStored4, ObjectReflectorAttributes::kFlagStored8,
                            ObjectReflectorAttributes::kFlagReflection, ObjectReflectorAttributes::kFlagRefraction};

const String& GetMapName(const Resource* map) {
    static const String kNoName;
    return map ? map->GetName() : kNoName;
}
}  // namespace

ObjectReflectorAttributes::ObjectReflectorAttributes()
    : iFlags(0),
      fReflectionClipDistance(1000.0f),
      fRefractionClipDistance(1000.0f),
      fReflectionClipOffset(1000.0f),
      oReflectionClearColor(0x000000FFu),
      oRefractionClearColor(0x000000FFu),
      oReflectionFogColor(0x000000FFu),
      oRefractionFogColor(0x000000FFu),
      fReflectionFogDensity(0.0f),
      fRefractionFogDensity(0.0f),
      fReflectionFogParameter(0.0f),
      fRefractionFogParameter(0.0f),
      pReflectionRenderMap(nullptr),
      pRefractionRenderMap(nullptr) {}

ObjectReflectorAttributes::~ObjectReflectorAttributes() {
    SwapMap(pReflectionRenderMap, nullptr);
    SwapMap(pRefractionRenderMap, nullptr);
}

void ObjectReflectorAttributes::SwapMap(GFXRenderMap*& slot, GFXRenderMap* map) {
    if (slot == map) return;
    if (slot) slot->Release();
    slot = map;
    if (map) map->AddRef();
}

Plane ObjectReflectorAttributes::GetPlane() const {
    const Transform& transform = GetObject()->GetTransform();
    Vector3 n = transform.GetZAxis(kGlobalSpace) * -1.0f;
    const float sqrLength = n.GetSqrLength();
    n = sqrLength > kMinSqrLength ? n.GetNormalized() : Vector3(0.0f, 0.0f, 0.0f);
    const Vector3 p = transform.ComputeGlobalTranslation();
    return Plane(n.x, n.y, n.z, -n.Dot(p));
}

void ObjectReflectorAttributes::LoadRenderMap(File& file, GFXRenderMap*& slot) {
    String name;
    file >> name;
    if (name.GetLength() == 0) return;
    Resource* map = ResourceFactory::GetPackResource(Resource::kTypeRenderMap, name);
    if (!map) {
        Log::WarningF(Log::kCategoryLoadSave, "Could not load render map : '%s'", name.GetText());
        return;
    }
    SwapMap(slot, static_cast<GFXRenderMap*>(map));
    map->Release();  // the factory's reference
}

bool ObjectReflectorAttributes::Load(File& file, u8 version) {
    if (!file.BeginReadSection()) return false;
    file >> fReflectionClipDistance;
    if (version >= 32) {
        file >> fRefractionClipDistance;
        file >> oReflectionClearColor >> oRefractionClearColor >> oReflectionFogColor >> oRefractionFogColor;
        file >> fReflectionFogDensity >> fRefractionFogDensity;
    } else {
        fRefractionClipDistance = fReflectionClipDistance;
    }
    LoadRenderMap(file, pReflectionRenderMap);
    if (version >= 28) LoadRenderMap(file, pRefractionRenderMap);
    if (version >= 34) file >> iFlags >> fReflectionFogParameter >> fRefractionFogParameter;
    file.EndReadSection();
    return true;
}

bool ObjectReflectorAttributes::Save(File& file) {
    if (!file.BeginWriteSection()) return false;
    file << fReflectionClipDistance << fRefractionClipDistance;
    file << oReflectionClearColor << oRefractionClearColor << oReflectionFogColor << oRefractionFogColor;
    file << fReflectionFogDensity << fRefractionFogDensity;
    file << GetMapName(pReflectionRenderMap) << GetMapName(pRefractionRenderMap);
    file << iFlags << fReflectionFogParameter << fRefractionFogParameter;
    file.EndWriteSection();
    return true;
}

bool ObjectReflectorAttributes::Copy(const Object* source) {
    const ObjectReflectorAttributes* other =
        static_cast<const ObjectReflectorAttributes*>(source->GetAttributes(Object::kTypeReflector));
    if (!other) return true;
    SwapMap(pReflectionRenderMap, other->pReflectionRenderMap);
    SwapMap(pRefractionRenderMap, other->pRefractionRenderMap);
    for (u32 bit : kCopiedFlags) iFlags = (iFlags & ~bit) | (other->iFlags & bit);
    fReflectionClipDistance = other->fReflectionClipDistance;
    fRefractionClipDistance = other->fRefractionClipDistance;
    fReflectionClipOffset = other->fReflectionClipOffset;
    oReflectionClearColor = other->oReflectionClearColor;
    oRefractionClearColor = other->oRefractionClearColor;
    oReflectionFogColor = other->oReflectionFogColor;
    oRefractionFogColor = other->oRefractionFogColor;
    fReflectionFogDensity = other->fReflectionFogDensity;
    fRefractionFogDensity = other->fRefractionFogDensity;
    fReflectionFogParameter = other->fReflectionFogParameter;
    fRefractionFogParameter = other->fRefractionFogParameter;
    return true;
}

bool ObjectReflectorAttributes::SearchReferencedResources(Resource::Type type, ResourceRefList& list,
                                                          bool modifiedOnly, bool) {
    if (type != Resource::kTypeRenderMap && type != Resource::kTypeAll) return false;
    bool found = false;
    for (const GFXRenderMap* map : {pReflectionRenderMap, pRefractionRenderMap}) {
        if (map) found |= map->AddReferenceTo(list, modifiedOnly);
    }
    return found;
}

bool ObjectReflectorAttributes::ComputeBoundingBox(Box& box) {
    const Transform& transform = GetObject()->GetTransform();
    const float sx = transform.GetScale().x;
    const float sy = transform.GetScale().y;
    // The scale acts again through the transform, so the mirror spans +-s^2 along its local x and y.
    Vector3 corners[4] = {Vector3(-sx, -sy, 0.0f), Vector3(-sx, sy, 0.0f), Vector3(sx, -sy, 0.0f),
                          Vector3(sx, sy, 0.0f)};
    for (Vector3& corner : corners) transform.LocalToGlobal(corner, true, true, true, true);
    box = Box::Around(corners, 4);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
