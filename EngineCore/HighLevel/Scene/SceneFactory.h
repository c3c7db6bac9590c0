// The kernel's registry of scenes: creates them, names the persistent ones and gives them their
// scene ID, shares one scene between all who ask for it by name and data profile, and forgets a
// scene when it is destroyed. The lists hold no references. Scenes are saved through its one save
// file, whose buffer outlives each save.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class Scene;

class SceneFactory {
public:
    typedef void (*SceneCallback)(const String& sceneName, void* userData);

    SceneFactory();
    ~SceneFactory() {}
    SceneFactory(const SceneFactory&) = delete;
    SceneFactory& operator=(const SceneFactory&) = delete;

    const String& GetSceneFolder() const { return sSceneFolder; }

    // A new named scene with one reference for the caller; null when a persistent scene of that
    // name and data profile exists.
    Scene* CreatePersistantScene(const String& name, const String& dataProfile);
    // Names the scene and gives it the name's CRC-32 as scene ID; false when a persistent scene
    // of that name and data profile exists. The scene is not listed by this.
    bool SetScenePersistant(Scene* scene, const String& name, const String& dataProfile);
    // A new scene with the given name, or "Temporary scene N" numbered from 0, found by name only.
    Scene* CreateTemporaryScene(const String* name);
    // The listed scene of that name and data profile (the kernel's one when empty), with a
    // reference added; otherwise a new persistent scene, not yet loaded.
    Scene* GetScene(const String& name, const String& dataProfile);
    // Forgets the scene; false when it is in neither list.
    bool RemoveScene(Scene* scene);
    u32 GetPersistentSceneCount() const { return aPersistentScenes.GetCount(); }
    u32 GetTemporarySceneCount() const { return aTemporaryScenes.GetCount(); }
    void DumpContent() const;
    // The file scenes are saved through, its buffer kept from one save to the next.
    File& GetSaveFile() { return oSaveFile; }

    // Notification points the scene calls; the stored callbacks are kept but not invoked.
    void SetSceneLoadedCallback(SceneCallback callback, void* userData) { SetCallback(kLoaded, callback, userData); }
    void SetSceneUnloadedCallback(SceneCallback callback, void* userData) { SetCallback(kUnloaded, callback, userData); }
    void SetSceneModifiedCallback(SceneCallback callback, void* userData) { SetCallback(kModified, callback, userData); }
    void SetSceneReloadedCallback(SceneCallback callback, void* userData) { SetCallback(kReloaded, callback, userData); }
    void SetSceneSavedCallback(SceneCallback callback, void* userData) { SetCallback(kSaved, callback, userData); }
    void SetSceneWillSaveCallback(SceneCallback callback, void* userData) { SetCallback(kWillSave, callback, userData); }
    void OnSceneLoaded(Scene*) {}
    void OnSceneUnloaded(Scene*) {}
    void OnSceneModified(Scene*) {}
    void OnSceneReloaded(Scene*) {}
    void OnSceneSaved(Scene*) {}
    void OnSceneWillSave(Scene*) {}

private:
    enum CallbackSlot : u32 { kLoaded, kUnloaded, kModified, kReloaded, kSaved, kWillSave, kCallbackCount };
    struct Callback {
        SceneCallback pFunction;
        void* pUserData;
    };

    void SetCallback(CallbackSlot slot, SceneCallback callback, void* userData) {
        aCallbacks[slot].pFunction = callback;
        aCallbacks[slot].pUserData = userData;
    }
    static Scene* NewScene();
    static void DumpList(const char* title, const Array<Scene*, 0>& scenes);

    String sSceneFolder;
    Array<Scene*, 0> aPersistentScenes;
    Array<Scene*, 0> aTemporaryScenes;
    u32 iTemporarySceneCounter;
    Callback aCallbacks[kCallbackCount];
    File oSaveFile;
};

}  // namespace EngineCore
}  // namespace Velmora
