// Object: copying one object onto another and the searches of the resources and models an object
// refers to.
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The status bits a copy takes from its source, in the order they are copied.
const u32 kStatusFlags[] = {Object::kFlagVisible,
                            Object::kFlagTemporary,
                            Object::kFlagExcluded,
                            Object::kFlagDistanceActivation,
                            Object::kFlagFrustumActivation,
                            Object::kFlagZoneActivation,
                            Object::kFlagDistanceClipping,
                            Object::kFlagNeverOccluded,
                            Object::kFlagNeverReflected,
                            Object::kFlagNeverRefracted,
                            Object::kFlagCustomEventsWhileInactive,
                            Object::kFlagNeverActive};
}  // namespace

// Makes this object match source in place; copying from itself changes nothing and still succeeds.
// With copyModel false the present model stays, but children duplicated by a group block are built
// through the factory, which copies each of them with its model. The result is true on each path,
// so it does not tell whether a controller or block could be created.
bool Object::Copy(const Object& source, bool copyModel) {
    if (&source == this) return true;
    if (copyModel) SetModel(source.pModel);
    iState = source.iState;
    fActivationDistance = source.fActivationDistance;
    fDeactivationDistance = source.fDeactivationDistance;
    fClippingNearDistance = source.fClippingNearDistance;
    fClippingFarDistance = source.fClippingFarDistance;
    fClippingFadeTime = source.fClippingFadeTime;
    fClippingFadeState = source.fClippingFadeState;
    fClippingOpacity = source.fClippingOpacity;
    oBoundingBox = source.oBoundingBox;
    oBoundingSphere = source.oBoundingSphere;
    oTransform.CopyValues(source.oTransform);
    CopyStatusFlags(source);
    CopyControllers(source);
    CopyAttributes(source);
    CopyLinkedResources(source);
    return true;
}

// Clears each listed bit and then takes it from the source, so flags outside kStatusFlags keep
// this object's own value. For a bit of value 2, own flags 6 and source flags 1 give (6 & ~2) | (1
// & 2) = 4.
bool Object::CopyStatusFlags(const Object& source) {
    for (u32 bit : kStatusFlags) iFlags = (iFlags & ~bit) | (source.iFlags & bit);
    return true;
}

// Matches the set of controllers first, then their contents: one the source lacks is destroyed,
// one missing here is created, and one both have is kept and overwritten.
bool Object::CopyControllers(const Object& source) {
    if (&source == this) return true;
    if (!source.pAIController)
        DestroyAIController();
    else if (!pAIController)
        CreateAIController();
    // Both pointers are tested, since the source may have no controller and the result of the
    // creation above is not looked at.
    if (pAIController && source.pAIController) pAIController->Copy(source.pAIController);
    if (!source.pAnimController)
        DestroyAnimController();
    else if (!pAnimController)
        CreateAnimController();
    // Only the own pointer is tested here: this relies on DestroyAnimController leaving it null
    // when the source has no controller. The dynamics controller below follows the same rule.
    if (pAnimController) pAnimController->Copy(source.pAnimController);
    if (!source.pNAVController)
        DestroyNAVController();
    else if (!pNAVController)
        CreateNAVController();
    if (pNAVController && source.pNAVController) {
        // Taken as they are: the copy holds no node of the grid.
        const NAVController& from = *source.pNAVController;
        // The speed goes between the two nodes in this call: current node, speed, target node.
        pNAVController->SetCopiedState(from.GetCurrentNode(), from.GetSpeed(), from.GetTargetNode());
        pNAVController->SetAcceleration(from.GetAcceleration());
        pNAVController->SetSpeedLimit(from.GetSpeedLimit());
        pNAVController->SetMaxWaitTime(from.GetMaxWaitTime());
    }
    if (!source.pDYNController)
        DestroyDYNController();
    else if (!pDYNController)
        CreateDYNController();
    if (pDYNController) pDYNController->Copy(source.pDYNController);
    if (!source.pSoundController)
        DestroySoundController();
    else if (!pSoundController)
        CreateSoundController();
    if (pSoundController && source.pSoundController) {
        const SoundController& from = *source.pSoundController;
        pSoundController->SetSoundBank(from.GetSoundBank());
        // Masking leaves either zero or the bit's own value, and the comparison turns that into a
        // plain bool.
        pSoundController->EnableDistanceAttenuation((from.GetFlags() & SoundController::kFlagDistanceAttenuation) != 0);
        pSoundController->SetAttenuationReferenceDistance(from.GetReferenceDistance());
        pSoundController->SetAttenuationRolloffFactor(from.GetRolloffFactor());
        pSoundController->EnableDopplerEffect((from.GetFlags() & SoundController::kFlagDopplerEffect) != 0);
    }
    return true;
}

// Brings the attribute blocks in line with the source's type bits, keeping those both have. With
// own type 5 and source type 6, bit 1 is destroyed, bit 2 created and bit 4 kept. The source must
// be another object: a group block drops its children before it reads the source's, then
// duplicates them through the factory, so the copy descends the whole hierarchy.
bool Object::CopyAttributes(const Object& source) {
    DestroyAttributes(iType & ~source.iType, false);
    CreateAttributes(source.iType & ~iType, false);
    for (ObjectAttributes* block : aAttributes) {
        if (block) block->Copy(&source);
    }
    return true;
}

// Replaces the list rather than merging into it. The check for the object itself is needed because
// the removal would empty the very list the loop reads.
bool Object::CopyLinkedResources(const Object& source) {
    if (&source == this) return true;
    RemoveAllLinkedResources();
    for (Resource* resource : source.aLinkedResources) AddLinkedResource(resource);
    return true;
}

// Gathers from the model, controllers, attribute blocks and linked resources, returning true when
// at least one of them reports a find. No find ends the search early, since the caller wants the
// complete list and not just the answer.
bool Object::SearchReferencedResources(Resource::Type type, ResourceRefList& resources, bool modifiedOnly,
                                       bool excludeModels) const {
    bool found = false;
    // The model's search stands last in the condition, so it runs only for a wanted model.
    // excludeModels is known to be false by then, hence the literal false passed on.
    if (pModel && !IsModelDefaultObject() && !excludeModels &&
        pModel->SearchReferencedResources(type, resources, modifiedOnly, false))
        found = true;
    if (pAIController && pAIController->SearchReferencedResources(type, resources, modifiedOnly)) found = true;
    if (pAnimController && pAnimController->SearchReferencedResources(type, resources, modifiedOnly)) found = true;
    if (pSoundController && pSoundController->SearchReferencedResources(type, resources, modifiedOnly)) found = true;
    for (ObjectAttributes* block : aAttributes) {
        if (block && block->SearchReferencedResources(type, resources, modifiedOnly, excludeModels)) found = true;
    }
    for (const Resource* resource : aLinkedResources) {
        const bool wanted = type == Resource::kTypeAll || resource->GetType() == type;
        if (wanted && resource->AddReferenceTo(resources, modifiedOnly)) found = true;
        // Runs even when the resource itself is of another type, because it may in turn refer to
        // resources of the wanted one.
        if (resource->SearchReferencedResources(type, resources, modifiedOnly, excludeModels)) found = true;
    }
    return found;
}

// Collects models without repeating them: two children sharing a model produce one entry. The
// types mask is not tested here, only handed on to the nested searches.
bool Object::SearchReferencedObjectModels(u32 types, Array<ObjectModel*>& models) const {
    bool found = false;
    if (pModel && !IsModelDefaultObject()) {
        // A model already listed, or one the array has no room for, does not count as found; its
        // own references are still searched below.
        if (models.Find(pModel) == kInvalidIndex && models.Add(pModel) != kInvalidIndex) found = true;
        if (pModel->SearchReferencedObjectModels(types, models)) found = true;
    }
    for (ObjectAttributes* block : aAttributes) {
        if (block && block->SearchReferencedObjectModels(types, models)) found = true;
    }
    return found;
}

}  // namespace EngineCore
}  // namespace Velmora
