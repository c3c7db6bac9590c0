// Scene file: the referenced-resource list, the objects with the renumbering of clashing IDs, the
// active camera, the tags, the terrain and the manager sections (sectors, navigation, music,
// lightmaps; the sections of the managers this scene does not have are passed over when read and
// written empty).
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFileSection.h"
#include "EngineCore/HighLevel/Scene/SceneLightmapManager.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Scene/SceneSoundManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Reads a section and ignores its contents; false when none starts at the cursor.
bool SkipSection(File& file) {
    RecordReader reader(file);
    return reader.SkipSection();
}

// An empty section still holds its place in the file, so the sections after it are found where the
// reader expects them.
bool WriteEmptySection(File& file) { return file.BeginWriteSection() && file.EndWriteSection(); }

}  // namespace

bool Scene::SkipReferencedResources(File& file, u8 version) {
    // Load calls this for any version. Files before 24 have no such list, and skipping anyway
    // would swallow the section that follows.
    if (version < 24) return true;
    return SkipSection(file);
}

bool Scene::SaveReferencedResources(File& file) {
    ResourceRefList resources;
    SearchReferencedResources(Object::kTypeAll, Resource::kTypeAll, resources, false, true, true);
    if (!file.BeginWriteSection()) return false;
    file << resources.GetCount();
    for (const ResourceRef& ref : resources) file << ref.iType << Object::GetStoredResourceName(ref.sName);
    return file.EndWriteSection();
}

Object* Scene::LoadObjectSection(File& file) {
    SceneFileSection section(file);
    // A missing section and an empty one both give null, which the object loops pass over before
    // going on to the next record.
    if (!section.IsOpen() || section.IsEmpty()) return nullptr;
    ObjectFactory* factory = Object::GetFactory();
    Object* object = factory ? factory->CreateObject(0u, 0u) : nullptr;
    // A record too short to finish keeps what it held, with the record's own warning.
    if (object) object->Load(file);
    return object;
}

void Scene::AddLoadedObject(Object* object, Array<Object*, 0>* clashing) {
    // Once the scene has the object, the loader gives up its own reference. The GetScene test
    // covers an object that AddObject refused although it is already in this scene, which is no
    // clash.
    if (AddObject(object, false) || object->GetScene() == this) {
        object->Release();
    } else if (clashing) {
        // The loader's reference goes with the object into the list and is released in
        // ReAddClashingObject.
        clashing->Add(object);
    } else {
        // With no list to wait in, the object is renumbered at once, so the next valid ID has to
        // be brought up to date with the objects added so far.
        ComputeNextValidObjectID();
        ReAddClashingObject(object, false);
    }
}

void Scene::ReAddClashingObject(Object* object, bool reportID) {
    // A new ID is asked for only when the present one lacks kRuntimeIDBit. An object with that bit
    // is tried again under the ID it has, and if refused it gets no warning and just loses the
    // loader's reference below.
    if (AddObject(object, (object->GetID() & kRuntimeIDBit) == 0)) {
        if (reportID)
            Log::WarningF(Log::kCategoryLoadSave, "Changed ID of object '%s' to %#.8x", "", object->GetID());
        else
            Log::WarningF(Log::kCategoryLoadSave, "Changed ID of object '%s'", "");
    }
    object->Release();
}

bool Scene::LoadObjects(File& file, u8) {
    RecordReader reader(file);
    u32 count = 0;
    if (!reader.Read(count)) return false;
    Array<Object*, 0> clashing;
    // The count comes from the file, so the loop also ends when fewer than 4 bytes are left; a
    // huge count in a short file does not keep it turning.
    for (u32 i = 0; i < count && reader.CanRead(4); ++i) {
        Object* object = LoadObjectSection(file);
        if (object) AddLoadedObject(object, &clashing);
    }
    // Renumbering waits until the whole list is read, so that a new ID cannot take one that a
    // later object brings. With IDs 5, 5 and 6 in the file, the second 5 is put aside, 6 is added,
    // and only then does the second 5 get a new ID.
    ComputeNextValidObjectID();
    for (Object* object : clashing) ReAddClashingObject(object, true);
    return true;
}

bool Scene::LoadObjects(u32, File& file, u8) {
    RecordReader reader(file);
    u32 count = 0;
    if (!reader.Read(count)) return false;
    for (u32 i = 0; i < count && reader.CanRead(4); ++i) {
        Object* object = LoadObjectSection(file);
        // A clash is settled before the rest of the file is known, so an object read later may
        // clash with the new ID and be renumbered in its turn.
        if (object) AddLoadedObject(object, nullptr);
    }
    ComputeNextValidObjectID();
    return true;
}

bool Scene::SaveObjects(File& file) {
    // This count has to agree with what the loop writes, which passes over temporary objects and
    // objects with a parent; otherwise LoadObjects would stop early or read into the next section.
    file << SearchSaveableObjectCount(Object::kTypeAll);
    for (u32 i = 0; i < oObjects.GetCount(); ++i) {
        Object* object = oObjects.GetValueAt(i);
        if (IsTemporary(object) || (object->GetFlags() & Object::kFlagHasParent)) continue;
        if (!file.BeginWriteSection()) return false;
        object->Save(file);
        file.EndWriteSection();
    }
    return true;
}

void Scene::LoadActiveCamera(File& file) {
    // Cleared first, so that a stored ID of none, of a missing object or of one that is not a
    // camera leaves no active camera.
    SetActiveCamera(nullptr);
    RecordReader reader(file);
    u32 id = kInvalidIndex;
    reader.Read(id);
    if (id == kInvalidIndex) return;
    Object* camera = GetObject(id);
    if (camera && (camera->GetType() & Object::kTypeCamera)) SetActiveCamera(camera);
}

bool Scene::LoadObjectTags(File& file, u8) {
    SceneFileSection section(file);
    if (!section.IsOpen()) return false;
    u32 count = 0;
    section.Read(count);
    // The file lists the tags in tag order, which scatters their objects' addresses: the pairs
    // are filed together rather than one merge into the object-to-tag table each.
    ObjectTagList tags;
    for (u32 i = 0; i < count; ++i) {
        String tag;
        u32 id = 0;
        // The first incomplete pair ends the reading, but the pairs before it are still added and
        // the load counts as done.
        if (!section.Read(tag) || !section.Read(id)) break;
        ListObjectTag(tags, tag, id);
    }
    AddObjectTags(tags);
    return true;
}

bool Scene::SaveObjectTags(File& file) {
    if (!file.BeginWriteSection()) return false;
    file << oTags.GetCount();
    for (u32 i = 0; i < oTags.GetCount(); ++i) file << oTags.GetKeyAt(i) << oTags.GetValueAt(i)->GetID();
    return file.EndWriteSection();
}

bool Scene::LoadSectoringData(File& file, u8 version) {
    SceneFileSection section(file);
    if (!section.IsOpen()) return false;
    // Only a section that does not open gives false. An empty section, or a scene without this
    // manager, still succeeds, and the sound, lightmap and navigation loaders follow the same
    // rule.
    if (!section.IsEmpty() && pSectorManager) pSectorManager->Load(file, version);
    return true;
}

bool Scene::LoadSoundData(File& file, u8) {
    SceneFileSection section(file);
    if (!section.IsOpen()) return false;
    if (!section.IsEmpty() && pSoundManager) pSoundManager->Load(file);
    return true;
}

bool Scene::SaveSoundData(File& file) {
    // The section is written even without a sound manager, because the loader expects one at this
    // place; left empty, it is recognised there by IsEmpty.
    if (!file.BeginWriteSection()) return false;
    if (pSoundManager) pSoundManager->Save(file);
    return file.EndWriteSection();
}

bool Scene::LoadLightmapData(File& file, u8) {
    SceneFileSection section(file);
    if (!section.IsOpen()) return false;
    if (!section.IsEmpty() && pLightmapManager) pLightmapManager->Load(file);
    return true;
}

bool Scene::SaveLightmapData(File& file) {
    if (!file.BeginWriteSection()) return false;
    if (pLightmapManager) pLightmapManager->Save(file);
    return file.EndWriteSection();
}

bool Scene::SaveSectoringData(File& file) {
    if (!file.BeginWriteSection()) return false;
    if (pSectorManager) pSectorManager->Save(file);
    return file.EndWriteSection();
}

bool Scene::LoadNavigationData(File& file, u8) {
    SceneFileSection section(file);
    if (!section.IsOpen()) return false;
    if (!section.IsEmpty() && pNavigationManager) pNavigationManager->Load(file);
    return true;
}

bool Scene::SaveNavigationData(File& file) {
    if (!file.BeginWriteSection()) return false;
    if (pNavigationManager) pNavigationManager->Save(file);
    return file.EndWriteSection();
}

// A section that is not empty replaces the terrain by the one it holds; an empty one leaves the
// scene as it is.
bool Scene::LoadTerrainData(File& file, u8) {
    SceneFileSection section(file);
    if (!section.IsOpen()) return false;
    // The terrain is created only when there is something to load into it, and pTerrain is used
    // only if that worked.
    if (!section.IsEmpty() && CreateTerrain()) pTerrain->Load(file);
    return true;
}

bool Scene::SaveTerrainData(File& file) {
    if (!file.BeginWriteSection()) return false;
    if (pTerrain) pTerrain->Save(file);
    return file.EndWriteSection();
}

// Edition data is passed over here and written empty by SaveEditionData, so loading a scene and
// saving it drops whatever this section held.
bool Scene::LoadEditionData(File& file, u8) { return SkipSection(file); }
bool Scene::SaveEditionData(File& file) { return WriteEmptySection(file); }

}  // namespace EngineCore
}  // namespace Velmora
