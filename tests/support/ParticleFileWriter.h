// A particle system file of any version written field by field from the file's record table, for
// fixtures of the particle system loader: the header, then each field of the settings that the
// version carries, in the file's order.
#pragma once

#include <string>

#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystem.h"
#include "tests/support/RecordBytes.h"

namespace Velmora {
namespace Test {

inline RecordBytes ParticleFile(EngineCore::u32 version, const EngineCore::GFXParticleSystem::Settings& s,
                                const std::string& textureName) {
    RecordBytes b;
    b.Str("WbX").U8(version);
    b.U32(s.iFlags).U8(s.iEmitterType);
    if (version > 2) b.F32(s.aEmitterParams[0]).F32(s.aEmitterParams[1]).F32(s.aEmitterParams[2]);
    b.U16(s.iMaxCount).U8(s.iInitiallyAlive).U8(s.iGenerationRate).U8(s.iInitialSpeed).U8(s.iInitialSpeedRandom);
    b.U8(s.iLifeTime).U8(s.iLifeTimeRandom).U8(EngineCore::u8(s.iGravity)).U8(s.iGravityRandom);
    b.U8(EngineCore::u8(s.iFriction)).U8(s.iTime1).U8(s.iTime2);
    for (const EngineCore::GFXColor& color : s.aColors) b.U32(color.iRGBA);
    for (const float size : s.aSizes) b.F32(size);
    b.Str(textureName);
    if (version >= 4) b.F32(s.fScale);
    if (version >= 5) b.U8(s.iReserved).U8(s.iRotationSpeed).U8(s.iRotationSpeedRandom);
    if (version >= 6) b.U8(s.iPriority);
    if (version >= 7) b.U8(s.iScaleRandom);
    if (version >= 8) b.F32(s.fSoftness);
    if (version >= 9) b.F32(s.fInitialSpeedFactor);
    if (version >= 10) b.U8(s.iSheetRowCount).U8(s.iSheetColumnCount);
    if (version >= 11) b.U8(s.iCustomForceRandom);
    if (version >= 12) b.F32(s.fSheetFrequency).F32(s.fGenerationInitialDelay).F32(s.fGenerationDuration);
    if (version >= 13) b.F32(s.fAspectRatio);
    if (version >= 15) b.Vec3(s.vCustomAxis.x, s.vCustomAxis.y, s.vCustomAxis.z);
    if (version >= 16) b.F32(s.fMaxVelocityScale);
    return b;
}

}  // namespace Test
}  // namespace Velmora
