// ObjectLightAttributes: range, bounding box, copy and the light's record section.
#include "EngineCore/HighLevel/Object/ObjectLightAttributes.h"

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/Files/File.h"

namespace Velmora {
namespace EngineCore {

// Holds the settings of one light and derives from them a scaled range, a bounding cube and a
// record section. GetRange carries the stored range up the parent chain, and ComputeBoundingBox
// builds its cube from that result. Load and Save follow the same field order, in which the flags
// come before the fall-off factors because the attenuation flag decides whether those factors are
// in the record. The range and the shadow clip rectangle are passed on by Copy but are not part of
// the record section.
ObjectLightAttributes::ObjectLightAttributes()
    : iLightType(kTypeNone),
      iClipMask(1),
      fRange(1.0f),
      iFlags(0),
      oColor(0xFFFFFFFFu),
      aShadowClipRect{-1.0f, -1.0f, 1.0f, 1.0f},
      fAttenuationLinearFactor(1.0f),
      fAttenuationQuadraticFactor(0.3f),
      fAttenuationCutOff(0.01f) {}

void ObjectLightAttributes::GetShadowClipRect(float& minX, float& minY, float& maxX, float& maxY) const {
    minX = aShadowClipRect[0];
    minY = aShadowClipRect[1];
    maxX = aShadowClipRect[2];
    maxY = aShadowClipRect[3];
}

void ObjectLightAttributes::SetShadowClipRect(float minX, float minY, float maxX, float maxY) {
    aShadowClipRect[0] = minX;
    aShadowClipRect[1] = minY;
    aShadowClipRect[2] = maxX;
    aShadowClipRect[3] = maxY;
}

void ObjectLightAttributes::SetAttenuation(float linearFactor, float quadraticFactor, float cutOff) {
    fAttenuationLinearFactor = linearFactor;
    fAttenuationQuadraticFactor = quadraticFactor;
    fAttenuationCutOff = cutOff;
}

float ObjectLightAttributes::GetRange() const {
    float range = fRange;
    // The walk starts at the light's own object, so without an object the plain range is returned.
    // A range of 10 with own scale (2, 2, 2) and parent scale (1, 2, 3) gives 10 * 2 * 2 = 40.
    for (const Object* object = GetObject(); object; object = object->GetParent()) {
        const Vector3& scale = object->GetTransform().GetScale();
        range *= (scale.x + scale.y + scale.z) / 3.0f;
    }
    return range;
}

bool ObjectLightAttributes::Load(File& file, u8 version) {
    if (!file.BeginReadSection()) return false;
    // Records up to version 44 hold the type in 32 bits and no clip mask, so iClipMask keeps the
    // value it had.
    if (version <= 44) {
        u32 type = 0;
        file >> type;
        iLightType = static_cast<u16>(type);
    } else {
        file >> iLightType >> iClipMask;
    }
    file >> oColor >> iFlags;
    // This must come before the flag is tested below: with the bit cleared, no factors are read
    // from these old records.
    if (version <= 23) iFlags &= ~kFlagAttenuation;
    if (version <= 17) iFlags |= kFlagActive;
    if (iFlags & kFlagAttenuation) {
        file >> fAttenuationLinearFactor >> fAttenuationQuadraticFactor;
        // Versions 24 to 51 store two factors at most; the cut-off then keeps its value, 0.01 in a
        // new block.
        if (version >= 52) file >> fAttenuationCutOff;
    }
    file.EndReadSection();
    return true;
}

bool ObjectLightAttributes::Save(File& file) {
    // Changes the live light, not just the record, and comes before the flags are written so that
    // they agree with the fields that follow.
    if (iFlags & kFlagDynamic) iFlags &= ~kFlagAttenuation;
    if (!file.BeginWriteSection()) return false;
    file << iLightType << iClipMask << oColor << iFlags;
    if (iFlags & kFlagAttenuation) file << fAttenuationLinearFactor << fAttenuationQuadraticFactor << fAttenuationCutOff;
    file.EndWriteSection();
    return true;
}

bool ObjectLightAttributes::Copy(const Object* source) {
    const ObjectLightAttributes* light =
        source ? static_cast<const ObjectLightAttributes*>(source->GetAttributes(Object::kTypeLight)) : nullptr;
    // A source without a light block counts as success and leaves this block unchanged.
    if (!light) return true;
    oColor = light->oColor;
    iLightType = light->iLightType;
    iFlags = light->iFlags;
    iClipMask = light->iClipMask;
    fRange = light->fRange;
    for (u32 i = 0; i < 4; ++i) aShadowClipRect[i] = light->aShadowClipRect[i];
    fAttenuationLinearFactor = light->fAttenuationLinearFactor;
    fAttenuationQuadraticFactor = light->fAttenuationQuadraticFactor;
    fAttenuationCutOff = light->fAttenuationCutOff;
    return true;
}

bool ObjectLightAttributes::ComputeBoundingBox(Box& box) {
    if (iLightType != kTypePoint || !GetObject()) {
        box = Box(Vector3(0, 0, 0), Vector3(0, 0, 0));
        return false;
    }
    const Vector3 center = GetObject()->GetTransform().ComputeGlobalTranslation();
    const float range = GetRange();
    // With the centre at (5, 0, 0) and a range of 40, the box runs from (-35, -40, -40) to (45,
    // 40, 40).
    const Vector3 half(range, range, range);
    box = Box(center - half, center + half);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
