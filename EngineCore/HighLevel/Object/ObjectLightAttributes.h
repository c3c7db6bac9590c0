// The light attribute block: light type, colour, clip mask, flags, fall-off settings and the
// view-space clip rectangle of the light's dynamic shadows, read by the renderer and the lightmap
// baker, and its section of the object record.
#pragma once

#include "EngineCore/HighLevel/Object/ObjectAttributes.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class File;

class ObjectLightAttributes : public ObjectAttributes {
public:
    // The renderer's light kinds.
    enum LightType : u16 { kTypeNone = 0, kTypePoint = 1, kTypeDirectional = 2 };
    enum Flags : u32 {
        kFlagDynamic = 0x1,
        kFlagCastsShadows = 0x2,
        kFlagActive = 0x4,
        // Whom the light reaches: its parent alone (0x8), the parent's descendants (0x10), or
        // both together; neither bit: everyone.
        kFlagScopeParent = 0x8,
        kFlagScopeDescendants = 0x10,
        // The three attenuation settings are in use.
        kFlagAttenuation = 0x20,
        // Lights no shapes (and has no shape casters), or no terrain.
        kFlagExcludedFromShapes = 0x40,
        kFlagExcludedFromTerrain = 0x80,
        // The bits the graphics device reads (its light lists and sets).
        kDeviceFlagsMask = 0x700
    };

    ObjectLightAttributes();
    ~ObjectLightAttributes() override {}

    LightType GetType() const { return static_cast<LightType>(iLightType); }
    void SetType(LightType type) { iLightType = type; }
    // Matched against the clip masks of the objects the light may reach.
    u16 GetClipMask() const { return iClipMask; }
    void SetClipMask(u16 mask) { iClipMask = mask; }
    u32 GetFlags() const { return iFlags; }
    void SetFlags(u32 flags) { iFlags = flags; }
    const GFXColor& GetColor() const { return oColor; }
    void SetColor(const GFXColor& color) { oColor = color; }
    // View-space rectangle (minimum x, minimum y, maximum x, maximum y) that clips dynamic shadows.
    void GetShadowClipRect(float& minX, float& minY, float& maxX, float& maxY) const;
    void SetShadowClipRect(float minX, float minY, float maxX, float maxY);
    float GetAttenuationLinearFactor() const { return fAttenuationLinearFactor; }
    float GetAttenuationQuadraticFactor() const { return fAttenuationQuadraticFactor; }
    float GetAttenuationCutOff() const { return fAttenuationCutOff; }
    void SetAttenuation(float linearFactor, float quadraticFactor, float cutOff);

    // The range scaled by the mean local scale of the object and of each of its ancestors.
    float GetRange() const;
    // The unscaled range.
    void SetRange(float range) { fRange = range; }

    // Reads the block's section of an object record of the given version; false when the section
    // cannot be opened.
    bool Load(File& file, u8 version) override;
    // Writes the block's section; a dynamic light drops its attenuation flag first. False when the
    // section cannot be begun.
    bool Save(File& file) override;
    // Copies every setting of the source object's light block, when it has one; true.
    bool Copy(const Object* source) override;
    // A point light gives the cube of half-size GetRange around the object's position (true);
    // other lights give a zero box (false).
    bool ComputeBoundingBox(Box& box) override;

private:
    u16 iLightType;
    u16 iClipMask;
    float fRange;
    u32 iFlags;
    GFXColor oColor;
    float aShadowClipRect[4];
    float fAttenuationLinearFactor;
    float fAttenuationQuadraticFactor;
    float fAttenuationCutOff;
};

}  // namespace EngineCore
}  // namespace Velmora
