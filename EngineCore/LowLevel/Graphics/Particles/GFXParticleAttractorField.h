// Attractor force field: pulls particles towards a point (the only shape that acts); line and
// plane shapes keep their two vectors without effect.
#pragma once

#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticleField.h"

namespace Velmora {
namespace EngineCore {

class GFXParticleAttractorField : public GFXParticleField {
public:
    enum ShapeType : u8 { kShapeTypePoint = 0 };
    static constexpr u32 kMaxVectorCount = 2;

    explicit GFXParticleAttractorField(u8 shapeType)
        : GFXParticleField(kKindAttractor),
          iShapeType(shapeType),
          iVectorCount(1),
          aLocalVectors{Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f)},
          aWorldVectors{Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f)} {}
    void Release() override { ReleaseObject(this); }

    u8 iShapeType;
    // How many of the local vectors the owner places in world space each frame.
    u8 iVectorCount;
    // The point, a line's two bounds, or a plane's point and normal.
    Vector3 aLocalVectors[kMaxVectorCount];
    Vector3 aWorldVectors[kMaxVectorCount];
};

}  // namespace EngineCore
}  // namespace Velmora
