// A polygon trail file written field by field from the file's record table, for fixtures of the
// trail loader: the header, then the settings in the file's order and the texture name.
#pragma once

#include <string>

#include "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrail.h"
#include "tests/support/RecordBytes.h"

namespace Velmora {
namespace Test {

inline RecordBytes TrailFile(const EngineCore::GFXPolygonTrail::Settings& s, const std::string& textureName) {
    RecordBytes b;
    b.Str("WbX").U8(1);
    b.U32(s.iFlags).U16(s.iSegmentMaxCount).F32(s.fLifeTime).U8(s.iMiddleTime).F32(s.fGenerationStep);
    b.U32(s.oStartColor.iRGBA).U32(s.oMiddleColor.iRGBA).U32(s.oEndColor.iRGBA).F32(s.fEndSpacing);
    b.Str(textureName);
    return b;
}

}  // namespace Test
}  // namespace Velmora
