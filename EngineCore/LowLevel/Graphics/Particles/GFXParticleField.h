// Base of the particle force fields an object's sfx attributes create: a reference-counted record
// of its kind, its switches and its strength, shared by the owner and every emitter it acts on.
#pragma once

#include "EngineCore/LowLevel/Core/Memory/RefCounter.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GFXParticleField : public RefCounter {
public:
    enum Kind : u8 { kKindAttractor = 0, kKindVortex = 1, kKindTurbulence = 2 };
    enum Flags : u16 { kFlagEnabled = 0x1 };

    u8 iKind;
    u16 iFlags;
    float fStrength;

protected:
    // Enabled, strength 1.
    explicit GFXParticleField(Kind kind) : iKind(kind), iFlags(kFlagEnabled), fStrength(1.0f) {}
};

}  // namespace EngineCore
}  // namespace Velmora
