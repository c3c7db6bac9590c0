// Writes the demo game's "Props" scene with the engine's own scene saver, the bell's sound bank with
// the bank's saver, the files of the models "Mover", "Tailor", "Pyrotechnist", "Stormcaller",
// "Herald", "Echo", "Cameraman", "Gaffer", "Bellringer", "Tripwire", "Runner", "Builder", "Dyer",
// "Projectionist", "Decorator" and "Orbiter" that its props run, with the test-side writer of the
// model format, the particle system "Sparkler" with the particle file writer and the polygon trail
// "Streak" with the trail file writer.
#include "tests/data/DemoGame/DemoProps.h"

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemInstance.h"
#include "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrail.h"
#include "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrailInstance.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectSfxAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Sound/SNDSound.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/data/DemoGame/DemoSceneWriters.h"
#include "tests/support/AIModelFileBytes.h"
#include "tests/support/ParticleFileWriter.h"
#include "tests/support/TrailFileWriter.h"

namespace Velmora {
namespace Test {
namespace DemoProps {

namespace {

using namespace EngineCore;

using DemoScene::AddCamera;
using DemoScene::AddDirectionalLight;
using DemoScene::Fail;
using DemoScene::RunsModel;
using DemoScene::WriteBytes;
using DemoScene::WriteModel;

bool WriteSparkler(const std::string& folder) {
    const std::string path = folder + "/Resources/Particles/" + SparklerSystemName() + ".par";
    return WriteBytes(path, AsString(ParticleFile(GFXParticleSystem::kVersion, SparklerSettings(), "")),
                      "particle system", SparklerSystemName());
}

bool WriteStreak(const std::string& folder) {
    const std::string path = folder + "/Resources/Trails/" + StreakTrailName() + ".tra";
    return WriteBytes(path, AsString(TrailFile(StreakSettings(), "")), "polygon trail", StreakTrailName());
}

// A shown shape at the place showing the Stage's block in its material, running the model.
bool AddBlockShape(Scene* scene, const Vector3& place, const char* model) {
    ResourceFactory* resources = Kernel::GetInstance()->GetResourceFactory();
    auto* mesh =
        static_cast<GFXMesh*>(resources->GetResource(Resource::kTypeMesh, String("StageBlock"), String(), false));
    auto* material = static_cast<GFXMaterial*>(
        resources->GetResource(Resource::kTypeMaterial, String("StageBlock"), String(), false));
    Object* object = mesh && material ? scene->CreateObject(Object::kTypeShape) : nullptr;
    auto* shape = object ? static_cast<ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape)) : nullptr;
    const bool made = shape && shape->CreateMeshInstance(mesh);
    if (made) {
        shape->GetMeshInstance()->SetMaterial(0, material);
        object->SetFlags(object->GetFlags() | Object::kFlagVisible);
        object->GetTransform().SetTranslation(place, kGlobalSpace);
    }
    if (mesh) mesh->Release();
    if (material) material->Release();
    return made && RunsModel(object, model);
}

// "Coat": at (-10, 0, 0), running "Tailor".
bool AddCoat(Scene* scene) { return AddBlockShape(scene, Vector3(-10.0f, 0.0f, 0.0f), TailorModelName()); }

// "Fountain": a shown sfx object at (-10, 0, 10) turned like the base, whose one emitter plays "Sparkler"
// from (0, 1, 0) in its own space; it runs "Pyrotechnist".
bool AddFountain(Scene* scene) {
    auto* system = static_cast<GFXParticleSystem*>(Kernel::GetInstance()->GetResourceFactory()->GetResource(
        Resource::kTypeParticleSystem, String(SparklerSystemName()), String(), false));
    Object* fountain = system ? scene->CreateObject(Object::kTypeSfx) : nullptr;
    auto* sfx = fountain ? static_cast<ObjectSfxAttributes*>(fountain->GetAttributes(Object::kTypeSfx)) : nullptr;
    GFXParticleSystemInstance* emitter = sfx ? sfx->CreateParticleEmitter(system) : nullptr;
    if (emitter) {
        emitter->SetPosition(Vector3(0.0f, 1.0f, 0.0f));
        fountain->SetFlags(fountain->GetFlags() | Object::kFlagVisible);
        fountain->GetTransform().SetTranslation(Vector3(-10.0f, 0.0f, 10.0f), kGlobalSpace);
        fountain->GetTransform().SetRotation(Quaternion(0.0f, -0.70710677f, 0.0f, 0.70710677f), kGlobalSpace);
    }
    if (system) system->Release();
    return emitter && RunsModel(fountain, PyrotechnistModelName());
}

// "Storm": a shown sfx object placed as StormTranslation, StormRotation and StormScale say, with two
// emitters of "Sparkler" at its origin and one trail of "Streak"; it runs "Stormcaller".
bool AddStorm(Scene* scene) {
    ResourceFactory* resources = Kernel::GetInstance()->GetResourceFactory();
    auto* system = static_cast<GFXParticleSystem*>(
        resources->GetResource(Resource::kTypeParticleSystem, String(SparklerSystemName()), String(), false));
    auto* trail = static_cast<GFXPolygonTrail*>(
        resources->GetResource(Resource::kTypeTrail, String(StreakTrailName()), String(), false));
    Object* storm = system && trail ? scene->CreateObject(Object::kTypeSfx) : nullptr;
    auto* sfx = storm ? static_cast<ObjectSfxAttributes*>(storm->GetAttributes(Object::kTypeSfx)) : nullptr;
    const bool made = sfx && sfx->CreateParticleEmitter(system) && sfx->CreateParticleEmitter(system) &&
                      sfx->CreatePolygonTrail(trail);
    if (made) {
        // Shown, so that frames draw its trail and particles.
        storm->SetFlags(storm->GetFlags() | Object::kFlagVisible);
        storm->GetTransform().SetTranslation(StormTranslation(), kGlobalSpace);
        storm->GetTransform().SetRotation(StormRotation(), kGlobalSpace);
        storm->GetTransform().SetScale(Vector3(StormScale(), StormScale(), StormScale()));
    }
    if (system) system->Release();
    if (trail) trail->Release();
    return made && RunsModel(storm, StormcallerModelName());
}

// "Comet": a shown sfx object placed as CometTranslation says, with one trail of "Streak" between
// CometAnchor0 and CometAnchor1; it runs "Orbiter".
bool AddComet(Scene* scene) {
    auto* trail = static_cast<GFXPolygonTrail*>(Kernel::GetInstance()->GetResourceFactory()->GetResource(
        Resource::kTypeTrail, String(StreakTrailName()), String(), false));
    Object* comet = trail ? scene->CreateObject(Object::kTypeSfx) : nullptr;
    auto* sfx = comet ? static_cast<ObjectSfxAttributes*>(comet->GetAttributes(Object::kTypeSfx)) : nullptr;
    GFXPolygonTrailInstance* instance = sfx ? sfx->CreatePolygonTrail(trail) : nullptr;
    if (instance) {
        instance->SetAnchor0(CometAnchor0());
        instance->SetAnchor1(CometAnchor1());
        comet->SetFlags(comet->GetFlags() | Object::kFlagVisible);
        comet->GetTransform().SetTranslation(CometTranslation(), kGlobalSpace);
        comet->GetTransform().SetRotation(CometRotation(), kGlobalSpace);
    }
    if (trail) trail->Release();
    return instance && RunsModel(comet, OrbiterModelName());
}

AimVariable Variable(const char* name, u32 type) {
    AimVariable variable;
    variable.sName = name;
    variable.iType = type;
    return variable;
}

// "Mover", "Tailor", "Pyrotechnist", "Stormcaller", "Cameraman", "Gaffer", "Bellringer", "Builder",
// "Dyer", "Projectionist" and "Decorator": no variables, functions or states; their onInit does all
// they show, as "Orbiter"'s onEnterFrame does.
// "Herald" counts the calls its echo answers; "Echo" keeps what it heard and a name. "Tripwire"
// and "Runner" answer the sensor events; the runner also steps in every frame.
bool WriteModels(const std::string& folder) {
    AimModel mover;
    mover.aHandlers = {{"onInit", 0}};
    AimModel herald;
    herald.aVariables = {Variable("count", AimLayout::kNumber)};
    herald.aHandlers = {{"onInit", 0}, {"onReply", 0}};
    AimModel echo;
    echo.aVariables = {Variable("heard", AimLayout::kNumber), Variable("name", AimLayout::kString)};
    echo.aHandlers = {{"onCall", 0}};
    AimModel tripwire;
    tripwire.aHandlers = {
        {"onInit", 0}, {"onSensorCollisionBegin", 0}, {"onSensorCollision", 0}, {"onSensorCollisionEnd", 0}};
    AimModel runner = tripwire;
    runner.aHandlers.push_back({"onEnterFrame", 0});
    AimModel orbiter;
    orbiter.aHandlers = {{"onEnterFrame", 0}};
    return WriteModel(folder, MoverModelName(), mover) && WriteModel(folder, TailorModelName(), mover) &&
           WriteModel(folder, PyrotechnistModelName(), mover) && WriteModel(folder, StormcallerModelName(), mover) &&
           WriteModel(folder, "Herald", herald) && WriteModel(folder, "Echo", echo) &&
           WriteModel(folder, CameramanModelName(), mover) && WriteModel(folder, GafferModelName(), mover) &&
           WriteModel(folder, BellringerModelName(), mover) && WriteModel(folder, TripwireModelName(), tripwire) &&
           WriteModel(folder, RunnerModelName(), runner) && WriteModel(folder, BuilderModelName(), mover) &&
           WriteModel(folder, DyerModelName(), mover) && WriteModel(folder, ProjectionistModelName(), mover) &&
           WriteModel(folder, DecoratorModelName(), mover) && WriteModel(folder, OrbiterModelName(), orbiter);
}

// A prop under the base, placed in the base's frame.
Object* AddProp(Scene* scene, Object* base, const Vector3& position, u32 type = 0) {
    Object* prop = scene->CreateObject(type);
    if (!prop || !base->GetGroupAttributes()->AddSubObject(prop, false, kInvalidIndex)) return nullptr;
    prop->GetTransform().SetTranslation(position, kParentSpace);
    return prop;
}

// "Lamp": a point light at (0, 4, 10), active, running "Gaffer", with the new projector "Beam" under
// it; both keep the other settings new ones have.
bool AddLamp(Scene* scene) {
    Object* lamp = scene->CreateObject(Object::kTypeGroup | Object::kTypeLight);
    auto* light = lamp ? static_cast<ObjectLightAttributes*>(lamp->GetAttributes(Object::kTypeLight)) : nullptr;
    if (!light) return false;
    light->SetType(ObjectLightAttributes::kTypePoint);
    light->SetFlags(ObjectLightAttributes::kFlagActive);
    lamp->GetTransform().SetTranslation(Vector3(0.0f, 4.0f, 10.0f), kGlobalSpace);
    return AddProp(scene, lamp, Vector3(0.0f, 0.0f, 0.0f), Object::kTypeProjector) &&
           RunsModel(lamp, GafferModelName());
}

// "Bell": a group at (20, 0, 0) whose sound controller holds the bank "Bells" (its sounds' files
// come from make_demo_game.sh), with its clapper 5 away at (3, 4, 0) in its frame; it runs
// "Bellringer".
bool AddBell(Scene* scene) {
    ResourceFactory* resources = Kernel::GetInstance()->GetResourceFactory();
    auto* bank =
        static_cast<SoundBank*>(resources->CreatePersistantResource(Resource::kTypeSoundBank, String(BellBankName())));
    bool made = bank != nullptr;
    const std::vector<std::string> sounds = BellSoundNames();
    for (u32 id = 0; made && id < sounds.size(); ++id) {
        Resource* sound = resources->CreatePersistantResource(Resource::kTypeSound, String(sounds[id].c_str()));
        made = sound && bank->SetSound(id, static_cast<SNDSound*>(sound));
        if (sound) sound->Release();
    }
    made = made && bank->Save(String());
    Object* bell = made ? scene->CreateObject(Object::kTypeGroup) : nullptr;
    if (bell) bell->GetTransform().SetTranslation(Vector3(20.0f, 0.0f, 0.0f), kGlobalSpace);
    made = bell && AddProp(scene, bell, Vector3(3.0f, 4.0f, 0.0f)) && bell->CreateSoundController();
    if (made) bell->GetSoundController()->SetSoundBank(bank);
    if (bank) bank->Release();
    return made && RunsModel(bell, BellringerModelName());
}

bool WriteScene() {
    Scene* scene = Kernel::GetInstance()->GetSceneFactory()->CreatePersistantScene(String(SceneName()), String());
    if (!scene) return Fail("scene", SceneName());
    // The base at (10, 0, 0), turned so that its Z axis points along the world's X axis.
    Object* base = scene->CreateObject(Object::kTypeGroup);
    if (base) {
        base->GetTransform().SetTranslation(Vector3(10.0f, 0.0f, 0.0f), kGlobalSpace);
        base->GetTransform().SetRotation(Quaternion(0.0f, -0.70710677f, 0.0f, 0.70710677f), kGlobalSpace);
    }
    Object* mover = base ? AddProp(scene, base, Vector3(0.0f, 0.0f, 2.0f)) : nullptr;
    Object* crate = base ? AddProp(scene, base, Vector3(3.0f, 0.0f, 0.0f)) : nullptr;
    if (crate) crate->GetTransform().SetScale(Vector3(2.0f, 2.0f, 2.0f));
    const bool runs = RunsModel(mover, MoverModelName()) && AddCoat(scene) && AddFountain(scene) && AddStorm(scene);
    // The herald apart at (0, 0, -20), its echo 5 away from it.
    Object* herald = scene->CreateObject(Object::kTypeGroup);
    if (herald) herald->GetTransform().SetTranslation(Vector3(0.0f, 0.0f, -20.0f), kGlobalSpace);
    Object* echo = herald ? AddProp(scene, herald, Vector3(3.0f, 4.0f, 0.0f)) : nullptr;
    const bool heralds = echo && RunsModel(herald, "Herald");
    // The camera behind everything, looking down -Z.
    Object* camera = scene->CreateObject(Object::kTypeCamera);
    if (camera) camera->GetTransform().SetTranslation(Vector3(0.0f, 0.0f, 40.0f), kGlobalSpace);
    const bool films = RunsModel(camera, CameramanModelName());
    const bool rings = AddBell(scene);
    // The sensor pair, the tripwire first; their models give them their sensors.
    Object* tripwire = scene->CreateObject(0);
    if (tripwire) tripwire->GetTransform().SetTranslation(Vector3(TripwireX(), SensorsY(), 0.0f), kGlobalSpace);
    Object* runner = scene->CreateObject(0);
    if (runner) runner->GetTransform().SetTranslation(Vector3(RunnerStartX(), SensorsY(), 0.0f), kGlobalSpace);
    const bool senses = RunsModel(tripwire, TripwireModelName()) && RunsModel(runner, RunnerModelName());
    // The blocks in a row under the storm: the "Anvil", where "Builder" makes its own mesh.
    const bool builds = AddBlockShape(scene, Vector3(-2.0f, BlocksY(), 0.0f), BuilderModelName());
    // The "Vat" beside it, whose subset "Dyer" tints, and the "Vase" on its other side, which
    // "Decorator" paints and draws curves on.
    const bool dyes = AddBlockShape(scene, Vector3(2.0f, BlocksY(), 0.0f), DyerModelName());
    const bool decorates = AddBlockShape(scene, Vector3(-6.0f, BlocksY(), 0.0f), DecoratorModelName());
    // The "Booth" beyond, whose maps "Projectionist" swaps.
    const bool projects = AddBlockShape(scene, Vector3(6.0f, BlocksY(), 0.0f), ProjectionistModelName());
    const bool lamps = crate && AddLamp(scene);
    // The comet, and last the user's view and the sun that lights the blocks for it.
    const bool orbits = AddComet(scene);
    scene->oAmbientColor = SceneAmbient();
    const bool views = AddCamera(scene, ViewPosition(), ViewRotation(), kViewFar) &&
                       AddDirectionalLight(scene, Vector3(0.0f, 0.0f, 0.0f), SunRotation(), SunColor());
    const bool written = runs && heralds && films && rings && senses && builds && dyes && decorates && projects &&
                         lamps && orbits && views && scene->Save(String());
    scene->Release();
    return written || Fail("scene", SceneName());
}

}  // namespace

bool Write(const std::string& gameFolder) {
    if (!WriteModels(gameFolder) || !WriteSparkler(gameFolder) || !WriteStreak(gameFolder)) return false;
    Kernel* kernel = Kernel::GetInstance();
    if (!kernel->Init(Kernel::kModeRuntime)) return Fail("scene", SceneName());
    kernel->SetWorkPath(String((gameFolder + "/").c_str()));
    const bool written = WriteScene();
    kernel->SetWorkPath(String(""));
    kernel->Shutdown();
    return written;
}

}  // namespace DemoProps
}  // namespace Test
}  // namespace Velmora
