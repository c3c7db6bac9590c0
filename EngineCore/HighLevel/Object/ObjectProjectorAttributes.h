// The projector attribute block: casts an image (texture, texture clip, render map, movie or pixel
// map) onto the geometry inside a perspective or orthographic projection volume, kept as a
// projection matrix and a world-space frustum.
#pragma once

#include "EngineCore/HighLevel/Object/ObjectAttributes.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Math/Frustum.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class ObjectProjectorAttributes : public ObjectAttributes {
public:
    enum Flags : u32 {
        kFlagOrthographic = 0x1,
        kFlagParentOnly = 0x2,
        kFlagParentDescendantsOnly = 0x4,
        kFlagNoObject = 0x8,
        kFlagNoBoxPass = 0x10
    };
    enum MapKind : u8 {
        kMapKindNone = 0,
        kMapKindTexture = 1,
        kMapKindTextureClip = 2,
        kMapKindRenderMap = 3,
        kMapKindMovie = 4,
        kMapKindPixelMap = 5
    };

    ObjectProjectorAttributes();
    // Drops the map.
    ~ObjectProjectorAttributes() override { SetMapAsUnknown(); }

    u32 GetFlags() const { return iFlags; }
    // Sets or clears one of the flags that choose what the projector reaches (parent only,
    // descendants only, no objects, no terrain boxes); the orthographic flag has its own setter.
    void SetReachFlag(Flags flag, bool set) {
        if (flag & kFlagOrthographic) return;
        iFlags = set ? (iFlags | flag) : (iFlags & ~u32(flag));
    }
    u16 GetClipMask() const { return iClipMask; }
    // Only mesh instances whose projector mask shares a bit with it receive the projection.
    void SetClipMask(u16 mask) { iClipMask = mask; }
    u8 GetBlendMode() const { return iBlendMode; }
    void SetBlendMode(u8 mode) { iBlendMode = mode; }
    GFXColor GetColor() const { return oColor; }
    // The alpha is the opacity.
    void SetColor(GFXColor color) { oColor = color; }
    float GetClipMin() const { return fClipMin; }
    float GetClipMax() const { return fClipMax; }
    float GetAspect() const { return fAspect; }
    // Radians; its tangent sets the vertical extent.
    float GetPerspFov() const { return fFieldOfView; }
    float GetOrthoSize() const { return fOrthoSize; }

    // Each rebuilds the projection and invalidates the object's bounding volumes.
    void SetOrthographic(bool orthographic);
    // At least 0.001.
    void SetClipMin(float distance);
    void SetClipMax(float distance);
    void SetAspect(float aspect);
    void SetOrthoSize(float size);
    // Limited to 2 pi, at least 0.001.
    void SetPerspFov(float angle);

    // The resource type of a map kind; 0 for a kind without a map.
    static Resource::Type GetMapResourceType(u8 kind);
    MapKind GetMapKind() const { return static_cast<MapKind>(iMapKind); }
    Resource* GetMap() const { return pMap; }
    // Releases a held map; no map, kind none.
    void SetMapAsUnknown();
    // Nothing when map is the current one; otherwise drops the current map and, for a map, holds
    // it with a reference under the kind (texture, texture clip, render map, movie or pixel map;
    // any other kind holds nothing).
    void SetMap(MapKind kind, Resource* map);

    const Matrix44& GetProjection() const { return mProjection; }
    const Frustum& GetFrustum() const { return oFrustum; }
    // Rebuilds the projection from the settings, then the frustum.
    void UpdateProjectionMatrix();

    // The projector section of the object record; false when the section cannot be opened or begun.
    bool Load(File& file, u8 version) override;
    bool Save(File& file) override;

    // Takes the source object's projector settings, projection, frustum and map; true.
    bool Copy(const Object* source) override;
    // The map for its own type or every type, then what the map itself refers to.
    bool SearchReferencedResources(Resource::Type type, ResourceRefList& list, bool modifiedOnly,
                                   bool excludeModels) override;
    // Rebuilds the frustum where the object now stands.
    void OnObjectUpdate() override;
    void OnObjectChanged() override;
    // The box of the frustum's eight corners; true.
    bool ComputeBoundingBox(Box& box) override;

private:
    // Rebuilds the projection and invalidates the object's bounding volumes.
    void OnProjectionChanged();
    void SetupFrustum();

    u32 iFlags;
    u16 iClipMask;
    u8 iBlendMode;
    u8 iMapKind;
    float fClipMin;
    float fClipMax;
    float fAspect;
    float fFieldOfView;
    float fOrthoSize;
    GFXColor oColor;
    // One reference held while the kind is 1 to 5.
    Resource* pMap;
    Matrix44 mProjection;
    Frustum oFrustum;
};

}  // namespace EngineCore
}  // namespace Velmora
