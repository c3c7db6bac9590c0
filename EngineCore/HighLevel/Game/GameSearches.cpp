// Game: the searches for everything it refers to (the default user's models, the referenced
// scenes, the extra references), its data profile names and its GUID.
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Digests/Md5.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Appends the model and what it refers to; true when something was appended.
bool AddObjectModel(ObjectModel* model, u32 type, Array<ObjectModel*>& models) {
    // A null model is accepted and adds nothing, so callers pass optional members without a test
    // of their own.
    if (!model) return false;
    bool found = false;
    // The model goes in once, whatever its own type, because the type is only handed on to the
    // nested search. The lookup before the add keeps the array free of duplicates when several
    // owners refer to the same model.
    if (models.Find(model) == kInvalidIndex && models.Add(model) != kInvalidIndex) found = true;
    // The nested search runs even when the model was already listed, so the result can be true
    // because of its references alone.
    if (model->SearchReferencedObjectModels(type, models)) found = true;
    return found;
}
}  // namespace

// Gathers from five sources in turn: the default user's AI models, its main object and camera
// models, the referenced scenes, the extra object models and the extra resources. The result is
// true as soon as one source reports an addition, and no source is skipped because an earlier one
// succeeded.
bool Game::SearchReferencedResources(Resource::Type type, ResourceRefList& resources, bool modifiedOnly,
                                     bool deep) const {
    const bool anyType = type == Resource::kTypeAll;
    bool found = false;
    for (u32 i = 0; i < aDefaultPlayerAIModels.GetCount(); ++i) {
        const AIModel* model = aDefaultPlayerAIModels[i];
        // The type test comes first, so a model of an unwanted type is not appended itself. The
        // next line still searches what it refers to, since a wanted resource can hang below it.
        if ((anyType || type == Resource::kTypeAIModel) && model->AddReferenceTo(resources, modifiedOnly)) found = true;
        if (model->SearchReferencedResources(type, resources, modifiedOnly, deep)) found = true;
    }
    if (pDefaultPlayerMainObjectModel &&
        pDefaultPlayerMainObjectModel->SearchReferencedResources(type, resources, modifiedOnly, deep))
        found = true;
    if (pDefaultPlayerMainCameraModel &&
        pDefaultPlayerMainCameraModel->SearchReferencedResources(type, resources, modifiedOnly, deep))
        found = true;
    for (u32 i = 0; i < hReferencedScenes.GetCount(); ++i) {
        // A table entry can hold a scene pointer that is null. Such an entry is skipped.
        const Scene* scene = hReferencedScenes.GetValueAt(i).pScene;
        if (scene && scene->SearchReferencedResources(Object::kTypeAll, type, resources, modifiedOnly, deep, false))
            found = true;
    }

    Kernel* kernel = Kernel::GetInstance();
    ObjectModelFactory* modelFactory = ObjectModel::GetFactory();
    // The factory test sits in the loop condition, so without a factory the loop body does not
    // run.
    for (u32 i = 0; modelFactory && i < aAdditionalObjectModelReferences.GetCount(); ++i) {
        ObjectModel* model = modelFactory->GetObjectModel(aAdditionalObjectModelReferences[i], String());
        if (!model) continue;
        if (model->SearchReferencedResources(type, resources, modifiedOnly, deep)) found = true;
        // Balances the reference obtained from the factory above; every path that got a model must
        // reach this call.
        model->Release();
    }
    ResourceFactory* resourceFactory = kernel->GetResourceFactory();
    for (u32 i = 0; resourceFactory && i < aAdditionalResourceReferences.GetCount(); ++i) {
        const ResourceRef& reference = aAdditionalResourceReferences[i];
        const Resource::Type referenceType = static_cast<Resource::Type>(reference.iType);
        if (!anyType && referenceType != type) continue;
        // Loading is kept for references that need the resource itself: those whose type can refer
        // to others, and, when only modified ones are wanted, those already in memory, which can
        // then be asked through AddReferenceTo. The rest are appended by type and name without
        // loading anything.
        const bool load =
            ResourceFactory::CanResourceTypeHaveReferences(referenceType) ||
            (modifiedOnly &&
             resourceFactory->IsResourceLoaded(referenceType, reference.sName, kernel->GetDataProfileName()));
        if (!load) {
            if (resources.Add(reference)) found = true;
            continue;
        }
        Resource* resource = resourceFactory->GetResource(referenceType, reference.sName, String(), false);
        if (!resource) continue;
        if (resource->AddReferenceTo(resources, modifiedOnly)) found = true;
        if (resource->SearchReferencedResources(type, resources, modifiedOnly, deep)) found = true;
        // Released only after the nested search, which still works on the resource.
        resource->Release();
    }
    return found;
}

// Unlike the resource search, this one covers only the default user's two models and the
// referenced scenes; the extra references are not visited.
bool Game::SearchReferencedObjectModels(u32 type, Array<ObjectModel*>& models, bool terrainOnly) const {
    bool found = AddObjectModel(pDefaultPlayerMainObjectModel, type, models);
    if (AddObjectModel(pDefaultPlayerMainCameraModel, type, models)) found = true;
    for (u32 i = 0; i < hReferencedScenes.GetCount(); ++i) {
        const Scene* scene = hReferencedScenes.GetValueAt(i).pScene;
        if (scene && scene->SearchReferencedObjectModels(type, models, terrainOnly)) found = true;
    }
    return found;
}

const String& Game::GetDataProfileName() const { return Kernel::GetInstance()->GetDataProfileName(); }

// The GUID is the MD5 of the ID written in decimal, so an ID of 42 hashes the text "42". The same
// ID gives the same GUID, and changing the format string would change them all.
String Game::GetGUID() const {
    String id;
    id.Format("%u", iID);
    return Md5::Compute(id);
}

}  // namespace EngineCore
}  // namespace Velmora
