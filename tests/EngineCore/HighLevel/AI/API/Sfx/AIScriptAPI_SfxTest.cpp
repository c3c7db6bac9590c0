// The "sfx" package's table (its 83 rows, the hidden ones last) and its particle emitter rows
// through both twins: emitter lookup and what every row gives for a bad handle, an object without
// the sfx attribute or an index out of range, the clamps and stores of the factor rows, placement
// in each space, the kill box and the custom force, playback, and the hidden rows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "EngineCore/HighLevel/AI/API/AINativeAPIRows.h"
#include "EngineCore/KVEX/KVEXAIVariable.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageShape.h"
#include "tests/EngineCore/HighLevel/AI/API/Sfx/SfxScriptFixture.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace SfxTest {

// TEST_F takes its suite name from the fixture class, so the alias gives the tests below a name of
// their own. The table test keeps the separate name AIScriptAPI_Sfx because GoogleTest does not
// let TEST and TEST_F share one suite name.
typedef SfxScriptFixture AIScriptAPI_SfxTest;

// Pins the package's table as scripts meet it, then its link to the native table. It needs no
// scene or emitter, so it is a plain TEST. The list below stands in table order: a new row has to
// be added at the same place here as in the package, before the three hidden ones at the end.
TEST(AIScriptAPI_Sfx, RowsStandInTheirPlacesWithTheHiddenOnesLast) {
    // Parameter text shared by the rows that take an object and an index and nothing more. Rows
    // with further parameters spell out the whole list.
    const char* kIndex = "hObject, nIndex";
    // Each entry gives the row's name, its results and its parameters as text, so renaming a
    // parameter in the package also has to be done here. An empty result text stands for a row
    // that returns nothing.
    const std::vector<ShapeFunction> functions = {
        {"getParticleEmitterCount", "nCount", "hObject", 0},
        {"startParticleEmitterAt", "", kIndex, 0},
        {"startAllParticleEmitters", "", "hObject", 0},
        {"stopParticleEmitterAt", "", kIndex, 0},
        {"stopAllParticleEmitters", "", "hObject", 0},
        {"pauseParticleEmitterAt", "", kIndex, 0},
        {"pauseAllParticleEmitters", "", "hObject", 0},
        {"setParticleEmitterTranslationAt", "", "hObject, nIndex, x, y, z, kSpace", 0},
        {"setParticleEmitterRotationAt", "", "hObject, nIndex, x, y, z, kSpace", 0},
        {"setParticleEmitterUniformScaleAt", "", "hObject, nIndex, nScale", 0},
        {"setParticleEmitterGenerationRateAt", "", "hObject, nIndex, nRate", 0},
        {"setParticleEmitterLifeTimeFactorAt", "", "hObject, nIndex, nFactor", 0},
        {"setParticleEmitterInitialSpeedFactorAt", "", "hObject, nIndex, nFactor", 0},
        {"setParticleEmitterInitialCountFactorAt", "", "hObject, nIndex, nFactor", 0},
        {"setParticleEmitterMaxCountLimitAt", "", "hObject, nIndex, nLimit", 0},
        {"getParticleEmitterUniformScaleAt", "nScale", kIndex, 0},
        {"getParticleEmitterGenerationRateAt", "nRate", kIndex, 0},
        {"getParticleEmitterLifeTimeFactorAt", "nFactor", kIndex, 0},
        {"getParticleEmitterInitialSpeedFactorAt", "nFactor", kIndex, 0},
        {"getParticleEmitterInitialCountFactorAt", "nFactor", kIndex, 0},
        {"getParticleEmitterMaxCountLimitAt", "nLimit", kIndex, 0},
        {"getParticleEmitterAliveParticleCountAt", "nCount", kIndex, 0},
        {"getParticleEmitterAliveParticlePositionAt", "x, y, z", "hObject, nIndex, nParticle", 0},
        {"getParticleEmitterAliveParticleSizeAt", "nSize", "hObject, nIndex, nParticle", 0},
        {"setParticleEmitterOpacityAt", "", "hObject, nIndex, nOpacity", 0},
        {"getParticleEmitterOpacityAt", "nOpacity", kIndex, 0},
        {"getParticleEmitterNameAt", "sName", kIndex, 0},
        {"setParticleEmitterKillBoxAt", "", "hObject, nIndex, xmin, ymin, zmin, xmax, ymax, zmax", 0},
        {"getParticleEmitterKillBoxAt", "xmin, ymin, zmin, xmax, ymax, zmax", kIndex, 0},
        {"setParticleEmitterUseKillBoxAt", "", "hObject, nIndex, bUse", 0},
        {"getParticleEmitterUseKillBoxAt", "bUse", kIndex, 0},
        {"setParticleEmitterUseCustomForce", "", "hObject, nIndex, bUse", 0},
        {"getParticleEmitterUseCustomForce", "bUse", kIndex, 0},
        {"setParticleEmitterCustomForce", "", "hObject, nIndex, x, y, z, kSpace", 0},
        {"getParticleEmitterCustomForce", "x, y, z", kIndex, 0},
        {"addParticleAttractorField", "bOK", "hObject, kShapeType", 0},
        {"removeParticleAttractorField", "", kIndex, 0},
        {"removeAllParticleAttractorFields", "", "hObject", 0},
        {"getParticleAttractorFieldCount", "nCount", "hObject", 0},
        {"getParticleAttractorFieldShapeType", "kShapeType", kIndex, 0},
        {"setParticleAttractorFieldStrength", "", "hObject, nIndex, nStrength", 0},
        {"getParticleAttractorFieldStrength", "nStrength", kIndex, 0},
        {"setParticleAttractorFieldPointPosition", "", "hObject, nIndex, x, y, z, kSpace", 0},
        {"getParticleAttractorFieldPointPosition", "x, y, z", "hObject, nIndex, kSpace", 0},
        {"addParticleVortexField", "bOK", "hObject", 0},
        {"removeParticleVortexField", "", kIndex, 0},
        {"removeAllParticleVortexFields", "", "hObject", 0},
        {"setParticleVortexFieldStrength", "", "hObject, nIndex, nStrength", 0},
        {"getParticleVortexFieldStrength", "nStrength", kIndex, 0},
        {"setParticleVortexFieldOrbitalSpeed", "", "hObject, nIndex, nSpeed", 0},
        {"getParticleVortexFieldOrbitalSpeed", "nSpeed", kIndex, 0},
        {"setParticleVortexFieldOrbitalSpeedDamping", "", "hObject, nIndex, nValue", 0},
        {"getParticleVortexFieldOrbitalSpeedDamping", "nValue", kIndex, 0},
        {"setParticleVortexFieldRadialPull", "", "hObject, nIndex, nValue", 0},
        {"getParticleVortexFieldRadialPull", "nValue", kIndex, 0},
        {"setParticleVortexFieldRadialPullDamping", "", "hObject, nIndex, nValue", 0},
        {"getParticleVortexFieldRadialPullDamping", "nValue", kIndex, 0},
        {"setParticleVortexFieldAxialDrop", "", "hObject, nIndex, nValue", 0},
        {"getParticleVortexFieldAxialDrop", "nValue", kIndex, 0},
        {"setParticleVortexFieldAxialDropDamping", "", "hObject, nIndex, nValue", 0},
        {"getParticleVortexFieldAxialDropDamping", "nValue", kIndex, 0},
        {"setParticleVortexFieldPosition", "", "hObject, nIndex, x, y, z, kSpace", 0},
        {"addParticleTurbulenceField", "bOK", "hObject", 0},
        {"removeParticleTurbulenceField", "", kIndex, 0},
        {"removeAllParticleTurbulenceFields", "", "hObject", 0},
        {"setParticleTurbulenceFieldStrength", "", "hObject, nIndex, nStrength", 0},
        {"getParticleTurbulenceFieldStrength", "nStrength", kIndex, 0},
        {"setParticleTurbulenceFieldFrequency", "", "hObject, nIndex, nFrequency", 0},
        {"getParticleTurbulenceFieldFrequency", "nFrequency", kIndex, 0},
        {"getTrailCount", "nCount", "hObject", 0},
        {"setTrailAnchor0At", "", "hObject, nIndex, x, y, z, kSpace", 0},
        {"setTrailAnchor1At", "", "hObject, nIndex, x, y, z, kSpace", 0},
        {"setTrailOpacityAt", "", "hObject, nIndex, nOpacity", 0},
        {"getTrailOpacityAt", "nOpacity", kIndex, 0},
        {"startTrailAt", "", kIndex, 0},
        {"pauseTrailAt", "", kIndex, 0},
        {"stopTrailAt", "", kIndex, 0},
        {"startAllTrails", "", "hObject", 0},
        {"pauseAllTrails", "", "hObject", 0},
        {"stopAllTrails", "", "hObject", 0},
        {"setParticleEmitterPositionAt", "", "hObject, nIndex, x, y, z", 1},
        {"setParticleEmitterOrientationAt", "", "hObject, nIndex, x, y, z", 1},
        {"playParticleEmitterAt", "", kIndex, 1, 1},
    };
    // The last argument lists the package's constants: one, kShapeTypePoint, with the value 0. The
    // space values have no constant in this list, which is why the scripts in these tests pass 0,
    // 1 or 2 as plain numbers.
    ExpectPackageShape(AIScriptAPI_Sfx::oInstance, "sfx", functions, {{"kShapeTypePoint", 0.0f, 0}});
    // Every row has its place in the native table; only the visible ones have a native binding
    // there, and of those not the trail opacity rows.
    for (const ShapeFunction& row : functions) {
        // Of the 83 rows, 3 are hidden and 2 are the trail opacity rows, so 78 are expected to
        // have a native binding. A visible row added without one needs its own exception here.
        const bool offered = row.iHidden == 0 && std::strcmp(row.szName, "setTrailOpacityAt") != 0 &&
                             std::strcmp(row.szName, "getTrailOpacityAt") != 0;
        // Starts at a value that neither expectation below can equal. A row absent from the native
        // table therefore fails with -1, which tells it apart from a row that is present without a
        // binding, whose value is 0.
        int native = -1;
        // Walks the slots to the end without stopping at a match, so if a name stood twice under
        // the package, the last slot would decide.
        for (u32 slot = 0; slot < kAINativeAPISlotCount; ++slot) {
            const AINativeAPIRow& entry = GetAINativeAPIRow(slot);
            // The package is compared as well as the function, so a function of the same name in
            // another package does not count. The function name is tested for null before strcmp
            // reads it; the package name is not, so each slot must carry one.
            if (std::strcmp(entry.szPackage, "sfx") == 0 && entry.szFunction &&
                std::strcmp(entry.szFunction, row.szName) == 0)
                native = entry.bNative;
        }
        // EXPECT rather than ASSERT, so one run reports every row that differs, each by its name.
        EXPECT_EQ(native, offered ? 1 : 0) << row.szName;
    }
}

// Each case runs on fresh emitters through both twins.
TEST_F(AIScriptAPI_SfxTest, EdgeCasesThroughBothTwins) {
    // Defines two script functions once; the cases below call them with S as the package of
    // whichever twin runs. getters joins five groups with '|': eight numbers, a particle's
    // position, its size with the emitter's name, the kill box, and the two switches with the
    // custom force. Lua keeps only the first result of a call unless it stands last in the
    // argument list, so the three-value force getter comes last. setters writes values that differ
    // from a fresh emitter's, so a write that lands on the wrong emitter shows.
    ASSERT_TRUE(RunCommand(
        "function getters ( S, o, i )\n"
        " return showAll ( r6 ( S.getParticleEmitterUniformScaleAt ( o, i ), S.getParticleEmitterGenerationRateAt ( o, "
        "i ),"
        "  S.getParticleEmitterLifeTimeFactorAt ( o, i ), S.getParticleEmitterInitialSpeedFactorAt ( o, i ),"
        "  S.getParticleEmitterInitialCountFactorAt ( o, i ), S.getParticleEmitterMaxCountLimitAt ( o, i ),"
        "  S.getParticleEmitterOpacityAt ( o, i ), S.getParticleEmitterAliveParticleCountAt ( o, i ) ) ) .. '|' ..\n"
        "  showAll ( S.getParticleEmitterAliveParticlePositionAt ( o, i, 0 ) ) .. '|' ..\n"
        "  showAll ( S.getParticleEmitterAliveParticleSizeAt ( o, i, 0 ), S.getParticleEmitterNameAt ( o, i ) ) .. '|' "
        "..\n"
        "  showAll ( S.getParticleEmitterKillBoxAt ( o, i ) ) .. '|' ..\n"
        "  showAll ( S.getParticleEmitterUseKillBoxAt ( o, i ), S.getParticleEmitterUseCustomForce ( o, i ),"
        "  S.getParticleEmitterCustomForce ( o, i ) )\n"
        "end\n"
        "function setters ( S, o, i )\n"
        " S.setParticleEmitterTranslationAt ( o, i, 1, 2, 3, 2 ) S.setParticleEmitterRotationAt ( o, i, 0, 90, 0, 2 )\n"
        " S.setParticleEmitterUniformScaleAt ( o, i, 3 ) S.setParticleEmitterGenerationRateAt ( o, i, 0.5 )\n"
        " S.setParticleEmitterLifeTimeFactorAt ( o, i, 3 ) S.setParticleEmitterInitialSpeedFactorAt ( o, i, 3 )\n"
        " S.setParticleEmitterInitialCountFactorAt ( o, i, 3 ) S.setParticleEmitterMaxCountLimitAt ( o, i, 3 )\n"
        " S.setParticleEmitterOpacityAt ( o, i, 0.5 ) S.setParticleEmitterKillBoxAt ( o, i, 1, 1, 1, 2, 2, 2 )\n"
        " S.setParticleEmitterUseKillBoxAt ( o, i, true ) S.setParticleEmitterUseCustomForce ( o, i, true )\n"
        " S.setParticleEmitterCustomForce ( o, i, 1, 2, 3, 2 ) S.stopParticleEmitterAt ( o, i )\n"
        " S.pauseParticleEmitterAt ( o, i )\n"
        "end"));
    // What getters gives for an untouched emitter: scale, rate, life time, speed and count factors
    // of 1, a limit of 8192, opacity 1 and no live particle. With none alive, the position reads
    // as three nils and the size as one.
    const std::string fresh =
        "1,1,1,1,1,8192,1,0|nil,nil,nil|nil,Sparks|-9999,-9999,-9999,9999,9999,9999|false,false,0,0,0";
    // What getters gives when no emitter is found. Most values equal a fresh emitter's; the limit
    // of 1 instead of 8192 and the box of 10000 instead of 9999 are among those that prove the
    // failure path was taken.
    const std::string failed =
        "1,1,1,1,1,1,1,0|nil,nil,nil|nil,|-10000,-10000,-10000,10000,10000,10000|false,false,0,0,0";
    // One script and the trace it must leave. The statements use S, fx, turned and plain without
    // declaring them, so RunThrough has to provide these names before they run.
    struct Case {
        const char* szStatements;
        // A std::string and not a literal pointer, because one case joins its expected text from
        // fresh and a tail at run time.
        std::string sTrace;
    };
    // held returns nine values: the kept speed factor, four of the rotation, three of the position
    // and the playback bits, so select ( 6, ... ) starts at the position and select ( 9, ... )
    // gives the bits alone. The traces for turned fit an object at (5, 0, 0) with a quarter turn
    // about Y: global (6, 0, 0) is (1, 0, 0) away from it and becomes local (0, 0, 1), while (5,
    // 0, 1) becomes (-1, 0, 0). The force (1, 0, 0) skips the subtraction and also gives (0, 0,
    // 1). For the limit, 70000 - 65536 = 4464.
    const Case cases[] = {
        {"trace = showAll ( S.getParticleEmitterCount ( fx ), S.getParticleEmitterCount ( turned ),"
         " S.getParticleEmitterCount ( plain ), S.getParticleEmitterCount ( nil ) )",
         "2,1,0,0"},
        // A fresh emitter's values; -1, the count, an object without the attribute and nil give
        // every getter's failure value.
        {"trace = getters ( S, fx, 1 )", fresh},
        {"trace = getters ( S, fx, -1 )", failed},
        {"trace = getters ( S, fx, 2 )", failed},
        {"trace = getters ( S, plain, 0 )", failed},
        {"trace = getters ( S, nil, 0 )", failed},
        // Setters on -1 and on the count change no emitter.
        {"setters ( S, fx, -1 ) setters ( S, fx, 2 ) trace = getters ( S, fx, 0 ) .. '#' .. getters ( S, fx, 1 )"
         " .. '#' .. showAll ( held ( fx, 0 ) )",
         fresh + "#" + fresh + "#8,0,0,0,1,0,0,0,0"},
        // Clamps.
        {"S.setParticleEmitterGenerationRateAt ( fx, 0, 2 ) S.setParticleEmitterGenerationRateAt ( fx, 1, -1 )"
         " trace = showAll ( S.getParticleEmitterGenerationRateAt ( fx, 0 ), S.getParticleEmitterGenerationRateAt ( "
         "fx, 1 ) )",
         "1,0"},
        {"S.setParticleEmitterLifeTimeFactorAt ( fx, 0, 0 ) S.setParticleEmitterUniformScaleAt ( fx, 0, -2 )"
         " S.setParticleEmitterInitialCountFactorAt ( fx, 0, -2 )"
         " trace = showAll ( r6 ( S.getParticleEmitterLifeTimeFactorAt ( fx, 0 ), S.getParticleEmitterUniformScaleAt ( "
         "fx, 0 ),"
         " S.getParticleEmitterInitialCountFactorAt ( fx, 0 ) ) )",
         "0.0001,0,0"},
        // The speed factor is kept x 8.
        {"S.setParticleEmitterInitialSpeedFactorAt ( fx, 0, 0.5 ) S.setParticleEmitterInitialSpeedFactorAt ( fx, 1, "
         "1.5 )"
         " trace = showAll ( S.getParticleEmitterInitialSpeedFactorAt ( fx, 0 ), ( held ( fx, 0 ) ),"
         " S.getParticleEmitterInitialSpeedFactorAt ( fx, 1 ), ( held ( fx, 1 ) ) )",
         "0.5,4,1.5,12"},
        // The limit's low 16 bits, truncated toward zero.
        {"local function limit ( n ) S.setParticleEmitterMaxCountLimitAt ( fx, 0, n )"
         " return S.getParticleEmitterMaxCountLimitAt ( fx, 0 ) end"
         " trace = showAll ( limit ( 70000 ), limit ( 300.9 ), limit ( 2.9 ), limit ( -1 ) )",
         "4464,300,2,65535"},
        {"S.setParticleEmitterOpacityAt ( fx, 0, 3 ) S.setParticleEmitterOpacityAt ( fx, 1, -2 )"
         " trace = showAll ( S.getParticleEmitterOpacityAt ( fx, 0 ), S.getParticleEmitterOpacityAt ( fx, 1 ) )",
         "1,0"},
        // A swapped box is stored swapped.
        {"S.setParticleEmitterKillBoxAt ( fx, 0, 5, 6, 7, -5, -6, -7 ) S.setParticleEmitterUseKillBoxAt ( fx, 0, true )"
         " trace = showAll ( S.getParticleEmitterKillBoxAt ( fx, 0 ) ) .. '|' .."
         " showAll ( S.getParticleEmitterUseKillBoxAt ( fx, 0 ), S.getParticleEmitterUseKillBoxAt ( fx, 1 ) )",
         "5,6,7,-5,-6,-7|true,false"},
        // Points: local space and 7 as given; global space through the whole transform.
        {"S.setParticleEmitterTranslationAt ( fx, 0, 1, 2, 3, 2 ) S.setParticleEmitterTranslationAt ( fx, 1, 4, 5, 6, "
         "7 )"
         " S.setParticleEmitterTranslationAt ( turned, 0, 6, 0, 0, 0 )"
         " trace = showAll ( select ( 6, held ( fx, 0 ) ) ) .. '|' .. showAll ( select ( 6, held ( fx, 1 ) ) ) .. '|' "
         ".."
         " showAll ( r6 ( select ( 6, held ( turned, 0 ) ) ) )",
         "1,2,3,0|4,5,6,0|0,0,1,0"},
        // At the origin without a rotation, global space changes nothing; parent space is the
        // parent's frame, here the world's.
        {"S.setParticleEmitterTranslationAt ( fx, 0, 1, 2, 3, 0 ) S.setParticleEmitterTranslationAt ( turned, 0, 5, 0, "
         "1, 1 )"
         " trace = showAll ( select ( 6, held ( fx, 0 ) ) ) .. '|' .. showAll ( r6 ( select ( 6, held ( turned, 0 ) ) "
         ") )",
         "1,2,3,0|-1,0,0,0"},
        // Rotations: angles (0, 0, 0) keep (0, 0, 0, -1); parent space on an object without a
        // rotation is local space; on the turned object a quarter turn about Y undoes its own.
        {"S.setParticleEmitterRotationAt ( fx, 0, 0, 0, 0, 2 ) local a = showAll ( r6 ( held ( fx, 0 ) ) )"
         " S.setParticleEmitterRotationAt ( fx, 0, 0, 90, 0, 1 ) local b = showAll ( held ( fx, 0 ) )"
         " S.setParticleEmitterRotationAt ( fx, 0, 0, 90, 0, 2 ) local c = showAll ( held ( fx, 0 ) )"
         " S.setParticleEmitterRotationAt ( turned, 0, 0, 90, 0, 1 )"
         " trace = a .. '|' .. tostring ( b == c ) .. '|' .. showAll ( r6 ( select ( 2, held ( turned, 0 ) ) ) )",
         "8,0,0,0,-1,0,0,0,0|true|0,0,0,-1,0,0,0,0"},
        // The custom force: a direction, turned into local space without the translation.
        {"S.setParticleEmitterCustomForce ( turned, 0, 1, 0, 0, 0 ) local a = showAll ( r6 ( "
         "S.getParticleEmitterCustomForce ( turned, 0 ) ) )"
         " S.setParticleEmitterCustomForce ( turned, 0, 1, 0, 0, 2 ) S.setParticleEmitterUseCustomForce ( turned, 0, "
         "true )"
         " trace = a .. '|' .. showAll ( S.getParticleEmitterCustomForce ( turned, 0 ) ) .. '|' .."
         " tostring ( S.getParticleEmitterUseCustomForce ( turned, 0 ) )",
         "0,0,1|1,0,0|true"},
        // Playback: stop freezes (bits 0, 1, 2), start clears the stop and the pause, pause only
        // stops emission; the "All" rows reach both emitters.
        {"S.stopAllParticleEmitters ( fx ) local a = showAll ( select ( 9, held ( fx, 0 ) ), select ( 9, held ( fx, 1 "
         ") ) )"
         " S.startParticleEmitterAt ( fx, 0 ) local b = showAll ( select ( 9, held ( fx, 0 ) ), select ( 9, held ( fx, "
         "1 ) ) )"
         " S.startAllParticleEmitters ( fx ) S.pauseAllParticleEmitters ( fx )"
         " local c = showAll ( select ( 9, held ( fx, 0 ) ), select ( 9, held ( fx, 1 ) ) )"
         " S.pauseParticleEmitterAt ( fx, 1 ) S.startParticleEmitterAt ( fx, 1 ) S.stopParticleEmitterAt ( fx, 0 )"
         " trace = a .. '|' .. b .. '|' .. c .. '|' .. showAll ( select ( 9, held ( fx, 0 ) ), select ( 9, held ( fx, "
         "1 ) ) )",
         "7,7|4,7|6,6|7,4"},
    };
    // Both twins are held to the same traces, so a difference between them fails on the side that
    // strays, and the message names it.
    for (const char* twins : PackageTwins::kTwins) {
        for (const Case& c : cases) {
            // Cases leave factors, boxes, forces and playback bits changed. Resetting before each
            // one keeps its trace independent of the cases and the twin that ran earlier, so cases
            // can be added or reordered freely.
            ResetEmitters();
            EXPECT_EQ(RunThrough(twins, c.szStatements), c.sTrace) << twins << ": " << c.szStatements;
        }
    }
}

// The hidden rows: playParticleEmitterAt is startParticleEmitterAt; the position and orientation
// rows take local values as given, and their native bindings, which no table identifier reaches,
// store the same when native code calls them by name.
TEST_F(AIScriptAPI_SfxTest, HiddenRowsAndTheNativeBindingsCalledByName) {
    // In the first trace, stop sets the bits to 7 and play leaves 4, as start does. In the second,
    // 8 is the untouched speed factor, the zero angles give (0, 0, 0, -1), and the position is 1,
    // 2, 3 although the object is moved and turned; taken as a global point it would have become
    // (-3, 2, -4).
    EXPECT_EQ(Run("sfx.stopParticleEmitterAt ( obj ( 'fx' ), 0 ) sfx.playParticleEmitterAt ( obj ( 'fx' ), 0 )"
                  " sfx.setParticleEmitterPositionAt ( obj ( 'turned' ), 0, 1, 2, 3 )"
                  " sfx.setParticleEmitterOrientationAt ( obj ( 'turned' ), 0, 0, 0, 0 )"
                  " trace = showAll ( select ( 9, held ( obj ( 'fx' ), 0 ) ) ) .. '|' .. showAll ( held ( obj ( "
                  "'turned' ), 0 ) )"),
              "4|8,0,0,0,-1,1,2,3,0");
    // Wipes what the script has just stored. Without this, the orientation (0, 0, 0, -1) left by
    // the script would let the native orientation check pass even if the native call did nothing.
    ResetEmitters();
    // The object handle is created on this stack, so native code needs a current one before it can
    // call a binding that takes an object.
    AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    // ASSERT, because the pointer is dereferenced a few lines on.
    ASSERT_NE(stack, nullptr);
    // The slots follow the row's parameter list: object, index, x, y, z. Both bindings called
    // below take this layout, so the array is reused and only the slots that change are written
    // again.
    KVEX::AIVariable args[5] = {};
    // Neither row returns a value; the array is there because the call takes a results pointer.
    KVEX::AIVariable results[1] = {};
    // The object travels as a handle and not as a pointer, as the hObject parameter expects.
    args[0].SetHandleValue(stack->CreateTemporaryHandle(AIStack::kHandleObject, pTurned, false));
    args[1].SetNumberValue(0.0f);
    args[2].SetNumberValue(4.0f);
    args[3].SetNumberValue(0.0f);
    args[4].SetNumberValue(0.0f);
    // Fetched after ResetEmitters, so that it is the emitter the native calls will reach and not
    // one from before the reset.
    GFXParticleSystemInstance* emitter = SfxOf(pTurned)->GetParticleEmitterAt(0);
    // The return value is 0 here and also for the index out of range further down, so it does not
    // tell whether anything was stored. The emitter has to be read back for that.
    EXPECT_EQ(KVEX_AIScriptAPI_sfx_setParticleEmitterPositionAt(5, args, results), 0);
    // The x of 4 arrives unchanged. Had the binding treated the point as global, the object's
    // place and turn would have made it (0, 0, -1).
    EXPECT_EQ(emitter->GetPosition(), Vector3(4.0f, 0.0f, 0.0f));
    // Puts x back to 0 so that all three angles are 0; otherwise the 4 of the position call would
    // be read as an angle.
    args[2].SetNumberValue(0.0f);
    EXPECT_EQ(KVEX_AIScriptAPI_sfx_setParticleEmitterOrientationAt(5, args, results), 0);
    // (0, 0, 0, -1) turns nothing, just as (0, 0, 0, 1) does, but the sign is part of what the
    // script rows store, so the native binding is held to the same one.
    EXPECT_EQ(emitter->GetOrientation(), Quaternion(0.0f, 0.0f, 0.0f, -1.0f));
    // An index at the count changes nothing.
    args[1].SetNumberValue(1.0f);
    // 9 differs from the 4 already stored, so a write that got through in spite of the index would
    // show in the position.
    args[2].SetNumberValue(9.0f);
    EXPECT_EQ(KVEX_AIScriptAPI_sfx_setParticleEmitterPositionAt(5, args, results), 0);
    // turned has a single emitter, so index 1 is the first one out of range. The 4 of the earlier
    // call must still be there, which shows that the index is neither clamped nor wrapped onto
    // emitter 0.
    EXPECT_EQ(emitter->GetPosition(), Vector3(4.0f, 0.0f, 0.0f));
}

}  // namespace SfxTest
