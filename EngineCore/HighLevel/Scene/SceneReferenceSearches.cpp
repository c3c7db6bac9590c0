// Scene reference searches: the object models and resources the scene's objects and its own
// texture slots, musics, ocean and terrain use, their name filters, and the object model made from
// the scene's root objects.
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Scene/SceneSoundManager.h"
#include "EngineCore/HighLevel/Scene/SceneTypeSelection.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Core/Strings/TextSearch.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Works byte by byte. The cast to unsigned char keeps bytes above 127 from reaching ToLower as
// negative numbers where char is signed.
String LowerCopy(const String& text) {
    String lower;
    for (u32 i = 0; i < text.GetCharCount(); ++i)
        lower += static_cast<char>(TextSearch::ToLower(static_cast<unsigned char>(text.GetText()[i])));
    return lower;
}

// Whether name passes the filter: it starts with the pattern (beginsWith) or contains it.
bool MatchesName(const String& name, const String& pattern, bool beginsWith, bool caseSensitive) {
    // Only the name is lowered here; for a search that ignores case the caller must pass a pattern
    // that is already in lower case, otherwise "Tree" would never match "tree".
    const String compared = caseSensitive ? name : LowerCopy(name);
    if (beginsWith) return compared.BeginsBy(pattern);
    if (compared.GetCharCount() < pattern.GetCharCount()) return false;
    return compared.FindFirst(pattern.GetText(), 0, kInvalidIndex, true, false) != kInvalidIndex;
}

// Whether an entry named name stays in a filtered list: it passes the filter or has no name.
bool KeepsName(const String& name, const String& compared, bool beginsWith, bool caseSensitive) {
    return name.IsEmpty() || MatchesName(name, compared, beginsWith, caseSensitive);
}

// Removes the models whose names do not pass the filter, in one pass.
void FilterByName(Array<ObjectModel*, 0>& models, const String& pattern, bool beginsWith, bool caseSensitive) {
    // Lowered once, ahead of the loop, rather than again for each model.
    const String compared = caseSensitive ? pattern : LowerCopy(pattern);
    u32 kept = 0;
    for (ObjectModel* model : models) {
        // The write position never passes the read position, so the array can be packed while it
        // is being walked, and the order is kept. If 2 of 5 models pass, they end up at 0 and 1
        // and the three entries from index 2 are cut off. Only pointers are moved; no reference
        // count is changed.
        if (KeepsName(model->GetName(), compared, beginsWith, caseSensitive)) models[kept++] = model;
    }
    models.RemoveAt(kept, models.GetCount() - kept);
}

// The same rule for resource references, with the list's own Filter doing the removal.
void FilterByName(ResourceRefList& resources, const String& pattern, bool beginsWith, bool caseSensitive) {
    const String compared = caseSensitive ? pattern : LowerCopy(pattern);
    resources.Filter(
        [&](const ResourceRef& ref) { return KeepsName(ref.sName, compared, beginsWith, caseSensitive); });
}

}  // namespace

// Gathers models from the selected objects and then from the terrain, if there is one; terrainOnly
// leaves out the objects. The type is handed on to each object as well as being used to select
// them.
bool Scene::SearchReferencedObjectModels(u32 type, Array<ObjectModel*, 0>& models, bool terrainOnly) const {
    bool found = false;
    if (!terrainOnly)
        ForEachObjectOfType(type,
                            [&](const Object* object) { found |= object->SearchReferencedObjectModels(type, models); });
    if (pTerrain) found |= pTerrain->SearchReferencedObjectModels(type, models);
    return found;
}

bool Scene::SearchReferencedResources(u32 type, Resource::Type resourceType, ResourceRefList& resources,
                                      bool modifiedOnly, bool excludeModels, bool excludeTerrain) const {
    // Results are joined with |=, which evaluates its right side every time. A short-circuiting ||
    // would stop collecting after the first hit and leave the list incomplete.
    bool found = false;
    // The object type limits this loop only: the scene's own slots, sounds, ocean and terrain
    // below are searched whatever type was asked for.
    ForEachObjectOfType(type, [&](const Object* object) {
        found |= object->SearchReferencedResources(resourceType, resources, modifiedOnly, excludeModels);
    });
    // The scene's own slots, in the order the file lists them.
    const Resource* const slots[] = {pBackgroundPixelMap,
                                     pBackgroundTexture,
                                     aSkyBoxTextures[kSkyBoxNegativeX],
                                     aSkyBoxTextures[kSkyBoxPositiveX],
                                     aSkyBoxTextures[kSkyBoxNegativeY],
                                     aSkyBoxTextures[kSkyBoxPositiveY],
                                     aSkyBoxTextures[kSkyBoxNegativeZ],
                                     aSkyBoxTextures[kSkyBoxPositiveZ],
                                     pCloudsShadowMap};
    for (const Resource* slot : slots) {
        // Empty slots are skipped. The resource type must match exactly unless all types are
        // wanted, and AddReferenceTo receives modifiedOnly to apply that condition itself.
        if (slot && (resourceType == Resource::kTypeAll || resourceType == slot->GetType()))
            found |= slot->AddReferenceTo(resources, modifiedOnly);
    }
    if (pSoundManager) found |= pSoundManager->SearchReferencedResources(resourceType, resources, modifiedOnly);
    // The ocean's foam map, while there is an ocean.
    const Resource* foam = HasOcean() ? pOceanFoamMap : nullptr;
    if (foam && (resourceType == Resource::kTypeAll || resourceType == foam->GetType()))
        found |= foam->AddReferenceTo(resources, modifiedOnly);
    if (pTerrain && !excludeTerrain)
        found |= pTerrain->SearchReferencedResources(resourceType, resources, modifiedOnly, excludeModels);
    return found;
}

// The search runs before the prefix is tested, so with an empty prefix the call returns false but
// the list already holds the unfiltered models. True means that the search found references, not
// that a model passed the filter: the list may come back empty.
bool Scene::SearchReferencedObjectModelsWitchNameBeginsWith(u32 type, const String& prefix,
                                                            Array<ObjectModel*, 0>& models, bool caseSensitive) const {
    if (!SearchReferencedObjectModels(type, models, false) || prefix.IsEmpty()) return false;
    // The filter goes over the whole array, including entries the caller had put there before the
    // call.
    FilterByName(models, prefix, true, caseSensitive);
    return true;
}

// Follows the same steps and return rule as the prefix search, but accepts the text anywhere in
// the name.
bool Scene::SearchReferencedObjectModelsWitchNameContains(u32 type, const String& text, Array<ObjectModel*, 0>& models,
                                                          bool caseSensitive) const {
    if (!SearchReferencedObjectModels(type, models, false) || text.IsEmpty()) return false;
    FilterByName(models, text, false, caseSensitive);
    return true;
}

// The resource search is run with no exclusions, so unmodified resources and those of models and
// terrain are included before the names are filtered. The return value again reports the search,
// not the filter.
bool Scene::SearchReferencedResourcesWitchNameBeginsWith(u32 type, Resource::Type resourceType, const String& prefix,
                                                         ResourceRefList& resources, bool caseSensitive) const {
    if (!SearchReferencedResources(type, resourceType, resources, false, false, false) || prefix.IsEmpty())
        return false;
    FilterByName(resources, prefix, true, caseSensitive);
    return true;
}

// Differs from the prefix version only in the filter, which takes the text at any position;
// entries without a name stay in the list here too.
bool Scene::SearchReferencedResourcesWitchNameContains(u32 type, Resource::Type resourceType, const String& text,
                                                       ResourceRefList& resources, bool caseSensitive) const {
    if (!SearchReferencedResources(type, resourceType, resources, false, false, false) || text.IsEmpty()) return false;
    FilterByName(resources, text, false, caseSensitive);
    return true;
}

// Makes one model out of the scene's top-level objects. A single root becomes the model itself,
// while several are put under a new group. On success the caller receives a reference it has to
// release; null is returned for an empty scene, a single root that already has a model, or a
// failed creation.
ObjectModel* Scene::CreateObjectModel() {
    Array<Object*, 0> roots;
    for (u32 i = 0; i < oObjects.GetCount(); ++i) {
        Object* object = oObjects.GetValueAt(i);
        // Children are left out because they belong to a parent that is itself considered.
        // Temporary and excluded objects, and those with a runtime ID, do not go into the model
        // either.
        const u32 excluded = Object::kFlagTemporary | Object::kFlagExcluded | Object::kFlagHasParent;
        if (!(object->GetFlags() & excluded) && !(object->GetID() & kRuntimeIDBit)) roots.Add(object);
    }
    if (roots.GetCount() == 0) {
        Log::Warning(Log::kCategoryDebug, "Cannot create an empty object model");
        return nullptr;
    }
    if (roots.GetCount() == 1) {
        Object* object = roots[0];
        if (object->GetModel()) {
            Log::Warning(Log::kCategoryDebug, "Cannot create an object model for an object that already have one");
            return nullptr;
        }
        if (!object->CreateModel()) return nullptr;
        // The object keeps using its model, so the caller gets a reference of its own. Without it,
        // the caller's release would take away the one the object relies on.
        object->GetModel()->AddRef();
        return object->GetModel();
    }
    ObjectModelFactory* factory = ObjectModel::GetFactory();
    ObjectModel* model = factory ? factory->CreateObjectModel(Object::kTypeGroup) : nullptr;
    // A group can only be filled through the default object's group attributes. Each link of the
    // chain may be null, and a model that lacks them is released below instead of being returned
    // half made.
    ObjectGroupAttributes* group =
        model && model->GetDefaultObject() ? model->GetDefaultObject()->GetGroupAttributes() : nullptr;
    if (!group) {
        if (model) model->Release();
        Log::Warning(Log::kCategoryDebug, "Cannot create object model : unknown reason");
        return nullptr;
    }
    // Sub-objects are added in the order the roots have in oObjects.
    for (Object* object : roots) group->AddSubObject(object, true, kInvalidIndex);
    return model;
}

}  // namespace EngineCore
}  // namespace Velmora
