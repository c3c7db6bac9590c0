// The "sfx" package's force field and polygon trail rows through both twins, one case table:
// fields reaching every emitter, removal by index and by kind, the clamps, the shape kind's low
// bits, points in each space, what every row gives on failure, and the trails' anchors, opacity
// and playback.
#include <gtest/gtest.h>

#include <string>

#include "tests/EngineCore/HighLevel/AI/API/Sfx/SfxScriptFixture.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace SfxFieldsTest {

typedef SfxScriptFixture AIScriptAPI_SfxFieldsTest;

// Each case runs on fresh emitters and trails, without fields, through both twins. "scaled" is an
// sfx object moved, turned and scaled unevenly.
TEST_F(AIScriptAPI_SfxFieldsTest, EdgeCasesThroughBothTwins) {
    Object* scaled = Add("scaled", Object::kTypeSfx);
    scaled->GetTransform().SetTranslation(Vector3(1.0f, -2.0f, 3.0f), kGlobalSpace);
    scaled->GetTransform().SetRotation(Quaternion(0.0f, 0.38268343f, 0.0f, 0.92387953f), kGlobalSpace);
    scaled->GetTransform().SetScale(Vector3(2.0f, 0.5f, 4.0f));
    ASSERT_TRUE(RunCommand(
        "function r4 ( ... )\n"
        " local t = { ... }\n"
        " for i = 1, select ( '#', ... ) do if type ( t[i] ) == 'number' then\n"
        "  local f = t[i] * 10000 + 0.5 t[i] = ( f - f % 1 ) / 10000 end end\n"
        " return unpack ( t, 1, select ( '#', ... ) )\n"
        "end\n"
        "function failures ( S, o, i )\n"
        " return showAll ( S.addParticleAttractorField ( o, 0 ), S.addParticleVortexField ( o ),"
        "  S.addParticleTurbulenceField ( o ), S.getParticleAttractorFieldCount ( o ),"
        "  S.getParticleAttractorFieldShapeType ( o, i ), S.getParticleAttractorFieldStrength ( o, i ),"
        "  S.getParticleVortexFieldStrength ( o, i ), r6 ( S.getParticleVortexFieldRadialPullDamping ( o, i ) ),"
        "  S.getParticleTurbulenceFieldFrequency ( o, i ), S.getTrailCount ( o ), S.getTrailOpacityAt ( o, i ) ) ..\n"
        "  '|' .. showAll ( S.getParticleAttractorFieldPointPosition ( o, i, 2 ) )\n"
        "end\n"
        "function fc ( o ) local f, n = trailHeld ( o, 0 ) return f, n end"));
    const std::string failed = "false,false,false,0,nil,nil,nil,nil,nil,0,1|nil,nil,nil";
    struct Case {
        const char* szStatements;
        std::string sTrace;
    };
    const Case cases[] = {
        // A vortex reaches both emitters of fx: the same field, strength 1.
        {"local ok = S.addParticleVortexField ( fx )"
         " trace = showAll ( ok, S.getParticleVortexFieldStrength ( fx, 0 ), attached ( fx ) )",
         "true,1,1,1,true"},
        // Three turbulences; removing index 0 moves the others down and leaves index 2 empty.
        {"for i = 1, 3 do S.addParticleTurbulenceField ( fx ) S.setParticleTurbulenceFieldStrength ( fx, i - 1, i ) end"
         " S.removeParticleTurbulenceField ( fx, 0 )"
         " trace = showAll ( S.getParticleTurbulenceFieldStrength ( fx, 0 ), S.getParticleTurbulenceFieldStrength ( "
         "fx, 1 ),"
         " S.getParticleTurbulenceFieldStrength ( fx, 2 ), attached ( fx ) )",
         "2,3,nil,2,2,true"},
        // Removal at the count or at -1 changes nothing; two vortices take indices 0 and 1.
        {"S.addParticleAttractorField ( fx, 0 ) S.addParticleAttractorField ( fx, 0 )"
         " S.removeParticleAttractorField ( fx, 2 ) S.removeParticleAttractorField ( fx, -1 )"
         " S.removeParticleVortexField ( fx, 0 ) S.addParticleVortexField ( fx ) S.addParticleVortexField ( fx )"
         " S.setParticleVortexFieldStrength ( fx, 1, 5 ) S.removeParticleVortexField ( fx, 0 )"
         " trace = showAll ( S.getParticleAttractorFieldCount ( fx ), S.getParticleVortexFieldStrength ( fx, 0 ),"
         " S.getParticleVortexFieldStrength ( fx, 1 ), attached ( fx ) )",
         "2,5,nil,3,3,true"},
        // Dampings clamp to 0..1; the other vortex parameters are stored as given.
        {"S.addParticleVortexField ( fx ) S.addParticleVortexField ( fx ) local V = S"
         " local a = showAll ( V.getParticleVortexFieldOrbitalSpeed ( fx, 0 ), V.getParticleVortexFieldRadialPull ( "
         "fx, 0 ),"
         " V.getParticleVortexFieldAxialDrop ( fx, 0 ), r6 ( V.getParticleVortexFieldOrbitalSpeedDamping ( fx, 0 ),"
         " V.getParticleVortexFieldRadialPullDamping ( fx, 0 ), V.getParticleVortexFieldAxialDropDamping ( fx, 0 ) ) )"
         " V.setParticleVortexFieldRadialPullDamping ( fx, 0, 3 ) V.setParticleVortexFieldRadialPullDamping ( fx, 1, "
         "-1 )"
         " local b = showAll ( V.getParticleVortexFieldRadialPullDamping ( fx, 0 ), "
         "V.getParticleVortexFieldRadialPullDamping ( fx, 1 ) )"
         " V.setParticleVortexFieldRadialPullDamping ( fx, 0, 1.5 ) V.setParticleVortexFieldRadialPullDamping ( fx, 1, "
         "-2 )"
         " V.setParticleVortexFieldOrbitalSpeedDamping ( fx, 0, 7 ) V.setParticleVortexFieldAxialDropDamping ( fx, 0, "
         "-7 )"
         " V.setParticleVortexFieldOrbitalSpeed ( fx, 0, -3 ) V.setParticleVortexFieldRadialPull ( fx, 0, 40 )"
         " V.setParticleVortexFieldAxialDrop ( fx, 0, -0.5 ) V.setParticleVortexFieldStrength ( fx, 0, -2 )"
         " trace = a .. '|' .. b .. '|' .. showAll ( V.getParticleVortexFieldRadialPullDamping ( fx, 0 ),"
         " V.getParticleVortexFieldRadialPullDamping ( fx, 1 ), V.getParticleVortexFieldOrbitalSpeedDamping ( fx, 0 ),"
         " V.getParticleVortexFieldAxialDropDamping ( fx, 0 ), V.getParticleVortexFieldOrbitalSpeed ( fx, 0 ),"
         " V.getParticleVortexFieldRadialPull ( fx, 0 ), V.getParticleVortexFieldAxialDrop ( fx, 0 ),"
         " V.getParticleVortexFieldStrength ( fx, 0 ) )",
         "1,1,1,0.05,0.05,0.05|1,0|1,0,1,0,-3,40,-0.5,-2"},
        // The frequency stays at least 0.000001; the strength is stored as given.
        {"S.addParticleTurbulenceField ( fx ) local a = showAll ( S.getParticleTurbulenceFieldFrequency ( fx, 0 ) )"
         " S.setParticleTurbulenceFieldFrequency ( fx, 0, 0 ) local b = showAll ( r6 ( "
         "S.getParticleTurbulenceFieldFrequency ( fx, 0 ) ) )"
         " S.setParticleTurbulenceFieldFrequency ( fx, 0, -4 ) local c = showAll ( r6 ( "
         "S.getParticleTurbulenceFieldFrequency ( fx, 0 ) ) )"
         " S.setParticleTurbulenceFieldFrequency ( fx, 0, 2.5 ) S.setParticleTurbulenceFieldStrength ( fx, 0, -1 )"
         " trace = a .. '|' .. b .. '|' .. c .. '|' .. showAll ( S.getParticleTurbulenceFieldFrequency ( fx, 0 ),"
         " S.getParticleTurbulenceFieldStrength ( fx, 0 ) )",
         "1|1e-06|1e-06|2.5,-1"},
        // The shape kind is the low 8 bits of the truncated argument.
        {"S.addParticleAttractorField ( fx, 258 ) S.addParticleAttractorField ( fx, 256 )"
         " S.addParticleAttractorField ( fx, 3.7 ) S.addParticleAttractorField ( fx, sfx.kShapeTypePoint )"
         " S.setParticleAttractorFieldStrength ( fx, 3, -6 )"
         " trace = showAll ( S.getParticleAttractorFieldCount ( fx ), S.getParticleAttractorFieldShapeType ( fx, 0 ),"
         " S.getParticleAttractorFieldShapeType ( fx, 1 ), S.getParticleAttractorFieldShapeType ( fx, 2 ),"
         " S.getParticleAttractorFieldShapeType ( fx, 3 ), S.getParticleAttractorFieldStrength ( fx, 0 ),"
         " S.getParticleAttractorFieldStrength ( fx, 3 ), S.getParticleAttractorFieldShapeType ( fx, 4 ) )",
         "4,2,0,3,0,1,-6,nil"},
        // A global point reads back in global space whatever the placement; on the turned object
        // it is stored in local space, and parent space is here the world's.
        {"S.addParticleAttractorField ( obj ( 'scaled' ), 0 ) S.addParticleAttractorField ( turned, 0 )"
         " local a = showAll ( S.getParticleAttractorFieldPointPosition ( turned, 0, 0 ) )"
         " S.setParticleAttractorFieldPointPosition ( obj ( 'scaled' ), 0, 4, 5, -6, 0 )"
         " S.setParticleAttractorFieldPointPosition ( turned, 0, 6, 0, 0, 0 )"
         " trace = a .. '|' .. showAll ( r4 ( S.getParticleAttractorFieldPointPosition ( obj ( 'scaled' ), 0, 0 ) ) ) "
         ".. '|' .."
         " showAll ( r4 ( S.getParticleAttractorFieldPointPosition ( turned, 0, 2 ) ) ) .. '|' .."
         " showAll ( r4 ( S.getParticleAttractorFieldPointPosition ( turned, 0, 1 ) ) ) .. '|' .."
         " showAll ( r4 ( S.getParticleAttractorFieldPointPosition ( turned, 0, 7 ) ) )",
         "5,0,0|4,5,-6|0,0,1|6,0,0|0,0,1"},
        // Local and unknown spaces store the point as given.
        {"S.addParticleAttractorField ( turned, 0 ) S.setParticleAttractorFieldPointPosition ( turned, 0, 1, 2, 3, 2 )"
         " local a = showAll ( S.getParticleAttractorFieldPointPosition ( turned, 0, 2 ) )"
         " S.setParticleAttractorFieldPointPosition ( turned, 0, 4, 5, 6, 9 ) S.setParticleVortexFieldPosition ( "
         "turned, 0, 1, 1, 1, 0 )"
         " trace = a .. '|' .. showAll ( S.getParticleAttractorFieldPointPosition ( turned, 0, 9 ) )",
         "1,2,3|4,5,6"},
        // Removals by kind leave the other kinds alone.
        {"S.addParticleAttractorField ( fx, 0 ) S.addParticleVortexField ( fx ) S.addParticleVortexField ( fx )"
         " S.addParticleTurbulenceField ( fx ) S.addParticleTurbulenceField ( fx )"
         " S.removeParticleVortexField ( fx, 0 ) local a = showAll ( attached ( fx ) )"
         " S.removeAllParticleTurbulenceFields ( fx )"
         " local b = showAll ( S.getParticleAttractorFieldCount ( fx ), S.getParticleVortexFieldStrength ( fx, 0 ),"
         " S.getParticleTurbulenceFieldStrength ( fx, 0 ), attached ( fx ) )"
         " S.removeAllParticleVortexFields ( fx ) local c = showAll ( S.getParticleAttractorFieldCount ( fx ), "
         "attached ( fx ) )"
         " S.removeAllParticleAttractorFields ( fx )"
         " trace = a .. '|' .. b .. '|' .. c .. '|' .. showAll ( S.getParticleAttractorFieldCount ( fx ), attached ( "
         "fx ) )",
         "4,4,true|1,1,nil,2,2,true|1,1,1,true|0,0,0,true"},
        // Failure values: an index at the count or -1, an object without the attribute, no object.
        {"trace = failures ( S, fx, 0 )", "true,true,true,1,0,1,1,0.05,1,1,1|0,0,0"},
        {"trace = failures ( S, fx, 1 )", "true,true,true,1,nil,nil,nil,nil,nil,1,1|nil,nil,nil"},
        {"S.addParticleAttractorField ( fx, 0 ) trace = failures ( S, fx, -1 )",
         "true,true,true,2,nil,nil,nil,nil,nil,1,1|nil,nil,nil"},
        {"trace = failures ( S, plain, 0 ) .. '#' .. failures ( S, nil, 0 )", failed + "#" + failed},
        // Setters on a missing field change nothing.
        {"S.addParticleVortexField ( fx ) S.setParticleVortexFieldStrength ( fx, 1, 9 ) "
         "S.setParticleVortexFieldStrength ( fx, -1, 9 )"
         " S.setParticleAttractorFieldStrength ( fx, 0, 9 ) S.setParticleTurbulenceFieldFrequency ( fx, 0, 9 )"
         " S.setParticleVortexFieldStrength ( plain, 0, 9 )"
         " trace = showAll ( S.getParticleVortexFieldStrength ( fx, 0 ), S.getParticleAttractorFieldCount ( fx ) )",
         "1,0"},
        // Trail opacity clamps to 0..1; an index at the count or -1 answers 1 and stores nothing.
        {"S.setTrailOpacityAt ( fx, 0, -0.5 ) local a = S.getTrailOpacityAt ( fx, 0 )"
         " S.setTrailOpacityAt ( turned, 0, 2 ) S.setTrailOpacityAt ( turned, 1, 0.25 ) S.setTrailOpacityAt ( turned, "
         "-1, 0.25 )"
         " trace = showAll ( a, S.getTrailOpacityAt ( turned, 0 ), S.getTrailOpacityAt ( turned, 1 ),"
         " S.getTrailOpacityAt ( turned, -1 ), S.getTrailCount ( fx ), S.getTrailCount ( plain ) )",
         "0,1,1,1,1,0"},
        // Anchors: points brought into local space; a fresh trail holds (0, 0, 0) and (0, 0, -1).
        {"local a = showAll ( trailHeld ( turned, 0 ) )"
         " S.setTrailAnchor0At ( turned, 0, 6, 0, 0, 0 ) S.setTrailAnchor1At ( turned, 0, 1, 2, 3, 2 )"
         " S.setTrailAnchor1At ( turned, 1, 9, 9, 9, 2 )"
         " local b = showAll ( r4 ( select ( 4, trailHeld ( turned, 0 ) ) ) )"
         " S.setTrailAnchor0At ( turned, 0, 5, 0, -1, 1 ) S.setTrailAnchor1At ( turned, 0, 4, 5, 6, 7 )"
         " trace = a .. '|' .. b .. '|' .. showAll ( r4 ( select ( 4, trailHeld ( turned, 0 ) ) ) )",
         "0,0,nil,0,0,0,0,0,-1|0,0,1,1,2,3|1,0,0,4,5,6"},
        // Pausing a trail without segments only pauses it; stop then start gives an empty ribbon
        // that grows again from the next frames.
        {"S.pauseTrailAt ( fx, 0 ) local a = showAll ( fc ( fx ) )"
         " S.startAllTrails ( fx ) for i = 1, 4 do step ( fx ) end local grown = select ( 2, trailHeld ( fx, 0 ) ) > 0"
         " S.stopTrailAt ( fx, 0 ) local b = showAll ( trailHeld ( fx, 0 ) )"
         " S.startTrailAt ( fx, 0 ) local c = showAll ( fc ( fx ) )"
         " for i = 1, 4 do step ( fx ) end"
         " trace = a .. '|' .. tostring ( grown ) .. '|' .. b .. '|' .. c .. '|' .. showAll ( ( fc ( fx ) ) )"
         " .. ',' .. tostring ( select ( 2, fc ( fx ) ) > 0 )",
         "2,0|true|6,0,nil,0,0,0,0,0,-1|4,0|0,true"},
        // Pause then start: the old segments stay, the newest of them closed, and a new piece
        // begins after it.
        {"for i = 1, 4 do step ( fx ) end S.pauseAllTrails ( fx )"
         " local flags, count, closed = trailHeld ( fx, 0 ) local a = showAll ( flags, count > 0, closed )"
         " S.startTrailAt ( fx, 0 ) for i = 1, 4 do step ( fx ) end"
         " local flags2, count2, closed2 = trailHeld ( fx, 0 )"
         " trace = a .. '|' .. showAll ( flags2, count2 > count, closed2 )",
         "2,true,1|0,true,0"},
        // stopAllTrails empties and pauses every trail.
        {"for i = 1, 4 do step ( fx ) end S.stopAllTrails ( fx ) trace = showAll ( fc ( fx ) )", "6,0"},
    };
    for (const char* twins : PackageTwins::kTwins) {
        for (const Case& c : cases) {
            ResetEmitters();
            SfxOf(scaled)->RemoveAllParticleAttractorFields();
            EXPECT_EQ(RunThrough(twins, c.szStatements), c.sTrace) << twins << ": " << c.szStatements;
        }
    }
}

}  // namespace SfxFieldsTest
