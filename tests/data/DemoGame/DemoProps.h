// The demo game's scene "Props": the objects that the object packages' models run on. A group
// "Base" stands turned a quarter turn about Y; its first child carries the model "Mover", its
// second is a scaled crate. The "Coat", a shape showing the Stage's block, carries the model
// "Tailor"; the "Fountain", an sfx object playing the particle system "Sparkler", the model
// "Pyrotechnist"; the "Storm", an sfx object with two emitters of "Sparkler" and one polygon trail
// "Streak", the model "Stormcaller". A second group "Herald" carries the model of that name and one sub-object, to
// which "Herald" adds the model "Echo" as it starts. A camera at (0, 0, 40), looking down -Z,
// carries the model "Cameraman". The "Lamp", a group that is a point light, carries the model
// "Gaffer" and one sub-object, the projector "Beam". The "Bell", a group with one child, carries a
// sound bank and the model "Bellringer". Two plain objects apart at y = 30 carry sensors their
// models give them: the "Tripwire" at (0, 30, 0), and the "Runner" at (-5.8, 30, 0), which runs
// across it along +X. In a row under the storm (BlocksY) stand four shapes showing the Stage's
// block: the "Anvil", whose model "Builder" gives it a mesh of its own; the "Vat", whose model "Dyer"
// tints its subset over the shared material; the "Vase", whose model "Decorator" paints its vertex
// colours and draws curves; the "Booth", whose model "Projectionist" lays maps over it. The "Comet",
// an sfx object with a trail of "Streak" whose anchors stand off its axis, carries the model
// "Orbiter", which turns it with the game's clock, so that its trail sweeps round. A user who enters
// the scene sees it through the "View", the scene's active camera, which frames the fountain, the
// storm, the comet and the blocks, lit by the "Sun", a dynamic directional light. DemoProps.cpp
// writes the scene, the bank, the models' files, the particle system's and the trail's.
#pragma once

#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystem.h"
#include "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrail.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace Test {
namespace DemoProps {

inline const char* SceneName() { return "Props"; }
inline const char* MoverModelName() { return "Mover"; }
// The model's pieces of code, one compiled chunk each (tests/data/lua50/object1).
inline std::vector<std::string> MoverCodes() { return {"Handler_onInit"}; }
inline const char* TailorModelName() { return "Tailor"; }
// Its pieces of code (tests/data/lua50/shape1).
inline std::vector<std::string> TailorCodes() { return {"Handler_onInit"}; }
inline const char* GafferModelName() { return "Gaffer"; }
// Its pieces of code (tests/data/lua50/light).
inline std::vector<std::string> GafferCodes() { return {"Handler_onInit"}; }

inline const char* CameramanModelName() { return "Cameraman"; }
// Its pieces of code (tests/data/lua50/camera).
inline std::vector<std::string> CameramanCodes() { return {"Handler_onInit"}; }

inline const char* BellringerModelName() { return "Bellringer"; }
// Its pieces of code (tests/data/lua50/sound).
inline std::vector<std::string> BellringerCodes() { return {"Handler_onInit"}; }
// The bell's bank and its sounds by identifier (their Ogg Vorbis files come from make_demo_game.sh).
inline const char* BellBankName() { return "Bells"; }
inline std::vector<std::string> BellSoundNames() { return {"Ding", "Dong"}; }

// The sensor models, on the objects of those names (tests/data/lua50/sensor).
inline const char* TripwireModelName() { return "Tripwire"; }
inline const char* RunnerModelName() { return "Runner"; }
inline std::vector<std::string> TripwireCodes() {
    return {"Handler_onInit", "Handler_onSensorCollisionBegin", "Handler_onSensorCollision",
            "Handler_onSensorCollisionEnd"};
}
inline std::vector<std::string> RunnerCodes() {
    return {"Handler_onInit", "Handler_onEnterFrame", "Handler_onSensorCollisionBegin", "Handler_onSensorCollision",
            "Handler_onSensorCollisionEnd"};
}
// Where the two stand as the scene starts, the Runner's step along +X in each frame, and the x from
// which it stops stepping.
inline float TripwireX() { return 0.0f; }
inline float RunnerStartX() { return -5.8f; }
inline float SensorsY() { return 30.0f; }
inline float RunnerStep() { return 0.5f; }
inline float RunnerTurnX() { return 4.0f; }

// The mesh model, on the "Anvil" (tests/data/lua50/mesh).
inline const char* BuilderModelName() { return "Builder"; }
inline std::vector<std::string> BuilderCodes() { return {"Handler_onInit"}; }

// The override model, on the "Vat" (tests/data/lua50/shape3).
inline const char* DyerModelName() { return "Dyer"; }
inline std::vector<std::string> DyerCodes() { return {"Handler_onInit"}; }

// The map model, on the "Booth" (tests/data/lua50/shape4).
inline const char* ProjectionistModelName() { return "Projectionist"; }
inline std::vector<std::string> ProjectionistCodes() { return {"Handler_onInit"}; }

// The vertex-colour and curve model, on the "Vase" (tests/data/lua50/shape5).
inline const char* DecoratorModelName() { return "Decorator"; }
inline std::vector<std::string> DecoratorCodes() { return {"Handler_onInit"}; }

// The two models that talk to each other, with their chunks' names (tests/data/lua50/object2).
inline std::vector<std::string> MessengerChunks() {
    return {"Herald_Handler_onInit", "Herald_Handler_onReply", "Echo_Handler_onCall"};
}

inline const char* PyrotechnistModelName() { return "Pyrotechnist"; }
// Its pieces of code (tests/data/lua50/sfx1).
inline std::vector<std::string> PyrotechnistCodes() { return {"Handler_onInit"}; }

inline const char* OrbiterModelName() { return "Orbiter"; }
// Its pieces of code (tests/data/lua50/orbit).
inline std::vector<std::string> OrbiterCodes() { return {"Handler_onEnterFrame"}; }

inline const char* StormcallerModelName() { return "Stormcaller"; }
// Its pieces of code (tests/data/lua50/sfx2).
inline std::vector<std::string> StormcallerCodes() { return {"Handler_onInit"}; }

// The "Storm": at (0, -5, 0), turned a quarter turn about Y like the base (its Z axis along the
// world's X axis) and scaled by 2.
inline EngineCore::Vector3 StormTranslation() { return EngineCore::Vector3(0.0f, -5.0f, 0.0f); }
inline EngineCore::Quaternion StormRotation() { return EngineCore::Quaternion(0.0f, -0.70710677f, 0.0f, 0.70710677f); }
inline float StormScale() { return 2.0f; }

// The four blocks in a row under the storm at y = BlocksY, 4 apart along X: the "Vase" at x = -6,
// the "Anvil" at -2, the "Vat" at 2 and the "Booth" at 6.
inline float BlocksY() { return -12.0f; }

// The "Comet": an sfx object at CometTranslation, its Y axis tipped towards the view by an eighth
// of a turn about X, whose one trail of "Streak" runs between anchors CometAnchor0 and CometAnchor1
// in its space, along its Y axis and CometRadius off it.
inline EngineCore::Vector3 CometTranslation() { return EngineCore::Vector3(6.0f, 1.0f, 4.0f); }
inline EngineCore::Quaternion CometRotation() { return EngineCore::Quaternion(0.38268343f, 0.0f, 0.0f, 0.92387953f); }
constexpr float kCometRadius = 3.0f;
inline EngineCore::Vector3 CometAnchor0() { return EngineCore::Vector3(kCometRadius, -0.75f, 0.0f); }
inline EngineCore::Vector3 CometAnchor1() { return EngineCore::Vector3(kCometRadius, 0.75f, 0.0f); }

// The "View", the camera the user sees the scene through: in front of the props, above them and
// left of them, so that they stand in the right half of the frame, beside the menu that covers
// its left half; pitched down by 10 degrees, seeing up to ViewFar.
inline EngineCore::Vector3 ViewPosition() { return EngineCore::Vector3(-11.5f, 4.5f, 50.0f); }
inline EngineCore::Quaternion ViewRotation() { return EngineCore::Quaternion(0.08715574f, 0.0f, 0.0f, 0.9961947f); }
constexpr float kViewFar = 200.0f;

// The "Sun": a white dynamic directional light shining down and away from the view, and the
// scene's ambient light.
inline EngineCore::Quaternion SunRotation() { return EngineCore::Quaternion(0.5f, 0.0f, 0.0f, 0.8660254f); }
inline EngineCore::GFXColor SunColor() { return EngineCore::GFXColor(0xFFFFFFFFu); }
inline EngineCore::GFXColor SceneAmbient() { return EngineCore::GFXColor(0x606060FFu); }

// The polygon trail "Streak" of the Storm and of the Comet (Resources/Trails/Streak.tra, written
// with the tests' trail file writer): it starts on its own, samples its anchors every twentieth of a
// second into at most 64 segments that live 2 s, opaque white and as wide as its anchors are apart
// from end to end (an end spacing of 1), without texture.
inline const char* StreakTrailName() { return "Streak"; }
inline EngineCore::GFXPolygonTrail::Settings StreakSettings() {
    EngineCore::GFXPolygonTrail::Settings s;
    s.iFlags = EngineCore::GFXPolygonTrail::kFlagAutoStart;
    s.oStartColor = EngineCore::GFXColor(0xFFFFFFFFu);
    s.oMiddleColor = EngineCore::GFXColor(0xFFFFFFFFu);
    s.oEndColor = EngineCore::GFXColor(0xFFFFFFFFu);
    s.fEndSpacing = 1.0f;
    s.fGenerationStep = 0.05f;
    s.iSegmentMaxCount = 64;
    s.fLifeTime = 2.0f;
    return s;
}

// The particle system "Sparkler" of the sfx prop "Fountain" (Resources/Particles/Sparkler.par,
// written with the tests' particle file writer): a point emitter of at most 64 particles that
// starts with 16 of them (64 x 64 / 255) and then emits steadily, each particle living 2 s
// (16 eighths) and starting at the one speed, kept in world space.
inline const char* SparklerSystemName() { return "Sparkler"; }
inline EngineCore::GFXParticleSystem::Settings SparklerSettings() {
    EngineCore::GFXParticleSystem::Settings s;
    s.iMaxCount = 64;
    s.iInitiallyAlive = 64;
    s.iGenerationRate = 255;
    s.iLifeTime = 16;
    s.iLifeTimeRandom = 0;
    s.iInitialSpeedRandom = 0;
    s.iGravityRandom = 0;
    s.iRotationSpeedRandom = 0;
    s.iScaleRandom = 0;
    s.iCustomForceRandom = 0;
    return s;
}

// Writes Scenes/Props.scn, Resources/Particles/Sparkler.par, Resources/Trails/Streak.tra,
// Resources/SoundBanks/Bells.snb and Resources/AIModels/Mover.aim, Tailor.aim, Pyrotechnist.aim,
// Stormcaller.aim, Herald.aim, Echo.aim, Cameraman.aim, Gaffer.aim, Bellringer.aim, Tripwire.aim,
// Runner.aim, Builder.aim, Dyer.aim, Projectionist.aim, Decorator.aim and Orbiter.aim into the game
// folder (where the Stage's block is already written) through a kernel of its own; false, after a
// message, when a file cannot be made.
bool Write(const std::string& gameFolder);

}  // namespace DemoProps
}  // namespace Test
}  // namespace Velmora
