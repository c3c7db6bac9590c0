// SceneFactory: creating, naming, sharing and forgetting scenes, and the content dump.
#include "EngineCore/HighLevel/Scene/SceneFactory.h"

#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Creates scenes and keeps them in a persistent and a temporary list, so that callers asking for
// the same scene share it. GetScene searches the persistent list, then the temporary one, and
// falls through to creating a persistent scene. Because the lists count no references, a scene
// must leave them through RemoveScene before it is freed, or the next search would follow a dead
// pointer.
const char* const kSceneFactorySourcePath = "EngineCore/HighLevel/Scene/SceneFactory";
const char* const kRule = "========================";

bool RemoveFirst(Array<Scene*, 0>& scenes, Scene* scene) {
    const u32 index = scenes.Find(scene);
    if (index == kInvalidIndex) return false;
    scenes.RemoveAt(index);
    return true;
}
}  // namespace

SceneFactory::SceneFactory() : sSceneFolder("Scenes/"), iTemporarySceneCounter(0), aCallbacks() {}

Scene* SceneFactory::NewScene() {
    Scene* scene = nullptr;
    Alloc(scene, true, kSceneFactorySourcePath, __LINE__, Memory::kCategoryDefault);
    return scene;
}

Scene* SceneFactory::CreatePersistantScene(const String& name, const String& dataProfile) {
    Scene* scene = NewScene();
    if (!scene) return nullptr;
    if (!SetScenePersistant(scene, name, dataProfile)) {
        // The scene is not listed yet, so giving back its reference is all the undoing a refused
        // name needs.
        scene->Release();
        return nullptr;
    }
    aPersistentScenes.Add(scene);
    return scene;
}

bool SceneFactory::SetScenePersistant(Scene* scene, const String& name, const String& dataProfile) {
    // The search runs before any change, so a refused scene keeps its old name, ID and flags.
    for (const Scene* listed : aPersistentScenes) {
        if (listed->GetName() == name && listed->GetDataProfileName() == dataProfile) return false;
    }
    scene->SetName(name);
    // The ID comes from the name alone: two scenes with one name under different data profiles get
    // the same ID.
    scene->SetSceneID(Crc32::Compute(name.GetCharCount(), name.GetText()));
    scene->SetFlags(scene->GetFlags() | Scene::kFlagPersistent);
    return true;
}

Scene* SceneFactory::CreateTemporaryScene(const String* name) {
    Scene* scene = NewScene();
    if (!scene) return nullptr;
    if (name) {
        scene->SetName(*name);
    } else {
        String generated;
        // The counter moves only for generated names, so named scenes leave no gaps in the
        // numbering.
        generated.Format("Temporary scene %u", iTemporarySceneCounter++);
        scene->SetName(generated);
    }
    aTemporaryScenes.Add(scene);
    return scene;
}

Scene* SceneFactory::GetScene(const String& name, const String& dataProfile) {
    const String& profile = dataProfile.IsEmpty() ? Kernel::GetInstance()->GetDataProfileName() : dataProfile;
    for (Scene* scene : aPersistentScenes) {
        if (scene->GetName() == name && scene->GetDataProfileName() == profile) {
            scene->AddRef();
            return scene;
        }
    }
    // Temporary scenes match whatever their data profile is, but only after no persistent scene
    // has matched both name and profile.
    for (Scene* scene : aTemporaryScenes) {
        if (scene->GetName() == name) {
            scene->AddRef();
            return scene;
        }
    }
    return CreatePersistantScene(name, dataProfile);
}

bool SceneFactory::RemoveScene(Scene* scene) {
    return RemoveFirst(aPersistentScenes, scene) || RemoveFirst(aTemporaryScenes, scene);
}

void SceneFactory::DumpList(const char* title, const Array<Scene*, 0>& scenes) {
    // The title is itself the format string, so it must hold exactly one integer conversion for
    // the count.
    Log::MessageF(Log::kCategoryNone, title, static_cast<int>(scenes.GetCount()));
    for (const Scene* scene : scenes) {
        const char* name = scene->GetName().IsEmpty() ? "Unknown" : scene->GetName().GetText();
        Log::MessageF(Log::kCategoryNone, "    -> '%s' (%d)", name, static_cast<int>(scene->GetRefCount()));
    }
}

void SceneFactory::DumpContent() const {
    Log::Message(Log::kCategoryNone, kRule);
    Log::Message(Log::kCategoryNone, "Dumping Scene Factory :");
    Log::Message(Log::kCategoryNone, kRule);
    DumpList("Scenes (%d) :", aPersistentScenes);
    DumpList("Temporary Scenes (%d) :", aTemporaryScenes);
    Log::Message(Log::kCategoryNone, kRule);
}

}  // namespace EngineCore
}  // namespace Velmora
