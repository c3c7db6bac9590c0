// Scene: construction, destruction, clearing, pausing, the active camera and the whole-scene
// operations on every object (reinitialisation, deactivation, update, integrity check).
#include "EngineCore/HighLevel/Scene/Scene.h"

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneLightmapManager.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Scene/SceneSoundManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kSceneSourcePath = "EngineCore/HighLevel/Scene/Scene.cpp";
}  // namespace

// Managers absent from this list, such as the navigation and dynamics ones, start null through
// their initialisers in the class. The last frame starts at 0xFFFFFFFF so that frame 0 is not
// mistaken for a frame already run.
Scene::Scene()
    : iSceneID(0),
      iNextObjectID(1),
      pActiveCamera(nullptr),
      pSectorManager(nullptr),
      pSoundManager(nullptr),
      pLightmapManager(nullptr),
      vBackgroundTextureUVOffset(0.0f, 0.0f),
      vBackgroundTextureUVScale(1.0f, 1.0f),
      iBackgroundTextureWrapU(1),
      iBackgroundTextureWrapV(1),
      iBackgroundTextureFilteringMode(1),
      iLastFrame(0xFFFFFFFFu),
      iFlags(0) {
    // Leaves the background texture mapping alone, which is why the list above sets it.
    ResetRenderSettings(false);
    // Each manager is optional: a failed allocation leaves its pointer null and the scene goes on
    // without it, so every use has to test the pointer first.
    if (Alloc(pSectorManager, true, kSceneSourcePath, __LINE__, Memory::kCategorySectoring))
        pSectorManager->SetScene(this);
    else
        pSectorManager = nullptr;
    if (Alloc(pSoundManager, true, kSceneSourcePath, __LINE__, Memory::kCategorySounds))
        pSoundManager->SetScene(this);
    else
        pSoundManager = nullptr;
    if (Alloc(pNavigationManager, true, kSceneSourcePath, __LINE__, Memory::kCategoryNavigation))
        pNavigationManager->SetScene(this);
    else
        pNavigationManager = nullptr;
    if (Alloc(pDynamicsManager, true, kSceneSourcePath, __LINE__, Memory::kCategoryDynamics))
        pDynamicsManager->SetScene(this);
    else
        pDynamicsManager = nullptr;
    if (Alloc(pLightmapManager, true, kSceneSourcePath, __LINE__, Memory::kCategoryTextures))
        pLightmapManager->SetScene(this);
    else
        pLightmapManager = nullptr;
}

// The managers must outlive Clear, which still calls into them, and the factory forgets the scene
// last, after Clear has had the chance to report a loaded scene as unloaded.
Scene::~Scene() {
    StopPreloading(true);
    Clear();
    if (pNavigationManager) Free(pNavigationManager);
    if (pSectorManager) Free(pSectorManager);
    if (pSoundManager) Free(pSoundManager);
    if (pDynamicsManager) Free(pDynamicsManager);
    if (pLightmapManager) Free(pLightmapManager);
    // Clear keeps the name, so it can still be logged here; an unnamed scene closes silently.
    if (!sName.IsEmpty()) Log::MessageF(Log::kCategoryNone, "Closed Scene '%s'", sName.GetText());
    SceneFactory* factory = GetFactory();
    if (factory) factory->RemoveScene(this);
}

void Scene::Release() { ReleaseObject(this); }

SceneFactory* Scene::GetFactory() { return Kernel::GetInstance()->GetSceneFactory(); }

String Scene::GetDataProfileName() const { return Kernel::GetInstance()->GetStartupDataProfileName(); }

bool Scene::SetPersistant(const String& name) {
    SceneFactory* factory = GetFactory();
    return factory && factory->SetScenePersistant(this, name, Kernel::GetInstance()->GetStartupDataProfileName());
}

// Lets go of what refers to objects (viewing cameras, active camera) before the objects
// themselves, and restarts the IDs only once the registry has been emptied. The managers are
// emptied, not freed, so the scene can be filled again.
void Scene::Clear() {
    Kernel* kernel = Kernel::GetInstance();
    if (kernel->GetSceneToRenderOnMainRenderTarget() == this) kernel->SetSceneToRenderOnMainRenderTarget(nullptr);
    aViewingCameras.RemoveAll(true);
    DestroyAllActivationZones();
    RemoveAllPlayers();
    // Gives back the scene's reference to the camera; a null camera skips the distance fade
    // update.
    SetActiveCamera(nullptr);
    ReleaseTextureSlots();
    if (pSectorManager) pSectorManager->Clear();
    if (pSoundManager) pSoundManager->Clear();
    if (pLightmapManager) pLightmapManager->Clear();
    DestroyOcean(false);
    RemoveAllObjects();
    DestroyTerrain();
    if (pDynamicsManager) pDynamicsManager->Clear();
    ClearFastAccessCacheForObject();
    if (pNavigationManager) pNavigationManager->Clear();
    iNextObjectID = 1;
    ResetRenderSettings(true);
    aScratch.RemoveAll(true);
    aActiveSensorObjects.RemoveAll(true);
    oSensorContacts.RemoveAll(true);
    SceneFactory* factory = GetFactory();
    // Has to read the loaded flag before the next line wipes it.
    if ((iFlags & kFlagLoaded) && factory) factory->OnSceneUnloaded(this);
    iFlags = 0;
}

// Pausing only sets two bits: flags 0x02 become 0x32, and resuming brings them back to 0x02.
// Asking for the current state does nothing, so one pause hands its messages back at most once.
void Scene::SetPaused(bool paused) {
    if (paused == IsPaused()) return;
    if (paused) {
        iFlags |= kFlagPaused | kFlagBackupPending;
        return;
    }
    iFlags &= ~(kFlagPaused | kFlagBackupPending);
    const Game* game = Kernel::GetInstance()->GetCurrentGame();
    // Without a current game or message manager the scene still resumes, but no messages are
    // handed back.
    if (MessageManager* messages = game ? game->GetMessageManager() : nullptr)
        messages->RestoreObjectAIMessages(&oAIMessageBackup);
}

void Scene::SetActiveCamera(Object* camera) {
    // Also protects the reference: releasing and then retaining the same camera could destroy it
    // in between.
    if (camera == pActiveCamera) return;
    if (pActiveCamera) pActiveCamera->Release();
    pActiveCamera = camera;
    if (!camera) return;
    camera->AddRef();
    ForceDistanceClippingHardUpdate();
}

void Scene::Reinit() {
    for (u32 i = 0; i < oObjects.GetCount(); ++i) {
        Object* object = oObjects.GetValueAt(i);
        object->Reinit();
        // Files the object in the sector tree again after its own reinitialisation; the dynamics
        // and sound managers follow once all objects are done.
        if (pSectorManager) pSectorManager->UpdateObject(object, nullptr);
    }
    if (pDynamicsManager) pDynamicsManager->Reinit();
    if (pSoundManager) pSoundManager->Reinit();
    Log::MessageF(Log::kCategoryNone, "Scene '%s' reinitialized", sName.GetText());
}

void Scene::DeactivateAllObjects() {
    for (u32 i = 0; i < oObjects.GetCount(); ++i) {
        Object* object = oObjects.GetValueAt(i);
        if (!(object->GetState() & Object::kStateActive)) continue;
        // The bit is cleared before the callback, so OnDeactivate already sees the object as
        // inactive.
        object->SetState(object->GetState() & ~Object::kStateActive);
        object->OnDeactivate();
    }
}

void Scene::UpdateAllObjects() {
    aScratch.RemoveAll(false);
    for (u32 i = 0; i < oObjects.GetCount(); ++i) {
        Object* object = oObjects.GetValueAt(i);
        // Objects with a parent are skipped because their root's update reaches them.
        if (!(object->GetFlags() & Object::kFlagHasParent)) object->Update(false);
    }
}

// The registry key is taken as the truth. An object filed under 7 whose own ID is 9 gets ID 7 when
// correcting, and the result stays true; otherwise it keeps 9 and the result is false. The walk
// goes on after a mismatch, so each one is logged.
bool Scene::CheckIntegrity(bool correct) {
    bool intact = true;
    for (u32 i = 0; i < oObjects.GetCount(); ++i) {
        Object* object = oObjects.GetValueAt(i);
        const u32 id = oObjects.GetKeyAt(i);
        if (object->GetID() == id) continue;
        if (correct) {
            object->SetID(id);
            Log::Warning(Log::kCategoryLoadSave, "Found bad object SceneID, problem corrected");
        } else {
            Log::Warning(Log::kCategoryLoadSave, "Found bad object SceneID, problem not corrected");
            intact = false;
        }
    }
    return intact;
}

}  // namespace EngineCore
}  // namespace Velmora
