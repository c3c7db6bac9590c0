// Object: the object record (header, fields by version, model name, controller and attribute
// sections, linked resources), its writer and the type repair done before writing.
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kImportMarker = "@@ImPOrT@@";
const u32 kImportMarkerLength = 10;

// Type numbers of records up to version 7, by number; other values are masks already.
u32 RemapOldType(u32 type) {
    switch (type) {
        case 1:
            return Object::kTypeCamera;
        case 2:
            return Object::kTypeShape;
        case 3:
            return Object::kTypeGroup;
        case 4:
            return Object::kTypeDummy;
        case 5:
            return Object::kTypeLight;
        case 6:
            return Object::kTypeSfx;
        case 7:
            return Object::kTypeSensor;
        default:
            return type;
    }
}

// The controllers a record may carry, in the order of their sections.
struct ControllerKind {
    u32 iFlag;
    const char* szWarning;
};
const ControllerKind kControllerKinds[] = {
    {Object::kFlagHasAIController, "Unable to create AIController when loading object '%s'"},
    {Object::kFlagHasAnimController, "Unable to create AnimController when loading object '%s'"},
    {Object::kFlagHasNAVController, "Unable to create NAVController when loading object '%s'"},
    {Object::kFlagHasDYNController, "Unable to create DYNController when loading object '%s'"},
    {Object::kFlagHasSoundController, "Unable to create SoundController when loading object '%s'"}};

// Each linked resource entry takes a type byte and a name count at least.
const u32 kLinkedResourceMinSize = 5;
}  // namespace

String Object::GetStoredResourceName(const String& name) {
    if (!name.BeginsBy(kImportMarker)) return name;
    return name.Mid(kImportMarkerLength, kInvalidIndex);
}

bool Object::CheckIntegrity(bool) {
    for (u32 i = 0; i < kAttributeCount; ++i) {
        const u32 bit = 1u << i;
        if ((iType & bit) && !aAttributes[i]) {
            iType &= ~bit;
            UpdateBoundingVolumesInternal();
        }
    }
    return true;
}

bool Object::Save(File& file) {
    CheckIntegrity(false);
    // Only the controllers the object has are written, so no other controller bit may announce one.
    u32 writtenControllers = 0;
    if (pAIController) writtenControllers |= kFlagHasAIController;
    if (pAnimController) writtenControllers |= kFlagHasAnimController;
    if (pNAVController) writtenControllers |= kFlagHasNAVController;
    if (pDYNController) writtenControllers |= kFlagHasDYNController;
    if (pSoundController) writtenControllers |= kFlagHasSoundController;
    file << iType << kRecordVersion << static_cast<u8>(0) << static_cast<u16>(0);
    file << iID << ((iFlags & ~kControllerFlags) | writtenControllers);
    file << fActivationDistance << fClippingNearDistance << fClippingFarDistance << fClippingFadeTime;
    file << oTransform.GetFlags() << oTransform.GetTranslation() << oTransform.GetRotation();
    file << oTransform.GetScale() << oTransform.GetShear();
    file << (pModel ? pModel->GetName() : String());
    file.BeginWriteSection();
    file.EndWriteSection();
    if (pAIController) pAIController->Save(file);
    if (pAnimController) pAnimController->Save(file);
    if (pNAVController) pNAVController->Save(file);
    if (pDYNController) pDYNController->Save(file);
    if (pSoundController) pSoundController->Save(file);
    for (ObjectAttributes* block : aAttributes) {
        if (block) block->Save(file);
    }
    SaveLinkedResources(file);
    return true;
}

bool Object::LoadHeader(File& file, FileHeader& header) {
    RecordReader reader(file);
    const bool read = reader.Read(header.iType) && reader.Read(header.iVersion) && reader.Read(header.iReserved8) &&
                      reader.Read(header.iReserved16);
    if (header.iVersion <= 7) header.iType = RemapOldType(header.iType);
    return read;
}

bool Object::Load(File& file) {
    FileHeader header = {0, 0, 0, 0};
    if (!LoadHeader(file, header)) {
        Log::Warning(Log::kCategoryLoadSave, "Object record is too short: the object keeps its values");
        return false;
    }
    DestroyAttributes(kTypeAll, false);
    CreateAttributes(header.iType, false);
    return LoadBody(file, header.iVersion, header.iType);
}

bool Object::Load(File& file, u8 version) { return LoadBody(file, version, iType); }

bool Object::LoadBody(File& file, u8 version, u32 recordType) {
    DestroyAIController();
    DestroyAnimController();
    DestroyNAVController();
    DestroyDYNController();
    DestroySoundController();
    RemoveAllLinkedResources();
    RecordReader reader(file);

    u32 id = iID, flags = iFlags;
    reader.Read(id);
    reader.Read(flags);
    iID = id;
    iFlags = flags & ~kFlagHasParent;
    if (pParent) iFlags |= kFlagHasParent;  // the bit mirrors the link the object already has
    if (version <= 16) {
        String legacy;
        reader.Read(legacy);
    }

    float activation = fActivationDistance;
    if (version >= 21 && reader.Read(activation)) SetActivationDistances(activation, activation);
    if (version >= 22) reader.Read(fClippingNearDistance);
    if (version >= 22 && version <= 25) fClippingFarDistance = fClippingNearDistance + 5.0f;
    if (version >= 26) {
        reader.Read(fClippingFarDistance);
        reader.Read(fClippingFadeTime);
        if (fClippingNearDistance > fClippingFarDistance) fClippingFarDistance = fClippingNearDistance + 5.0f;
    }

    u32 transformFlags = oTransform.GetFlags();
    if (version >= 10) reader.Read(transformFlags);
    if (version < 20) {
        const u32 derived =
            Transform::kFlagTranslationAffectedByParentRotation | Transform::kFlagTranslationAffectedByParentScale;
        transformFlags &= ~derived;
        if (transformFlags & Transform::kFlagInheritsParentRotation)
            transformFlags |= Transform::kFlagTranslationAffectedByParentRotation;
        if (transformFlags & Transform::kFlagInheritsParentScale)
            transformFlags |= Transform::kFlagTranslationAffectedByParentScale;
    }
    oTransform.SetFlags(transformFlags);
    Vector3 translation = oTransform.GetTranslation(), scale = oTransform.GetScale(), shear = oTransform.GetShear();
    Quaternion rotation = oTransform.GetRotation();
    reader.Read(translation);
    reader.Read(rotation);
    reader.Read(scale);
    if (version >= 35) reader.Read(shear);
    oTransform.SetLocalValues(translation, rotation, scale, shear);

    String modelName;
    if (reader.Read(modelName) && !modelName.IsEmpty()) LoadModel(modelName);

    reader.SkipSection();
    // Each controller section is read, then passed over by its size whatever its contents held.
    for (const ControllerKind& kind : kControllerKinds) {
        if (!(iFlags & kind.iFlag)) continue;
        iFlags &= ~kind.iFlag;
        if (reader.IsShort()) continue;
        if (kind.iFlag == kFlagHasAIController && CreateAIController()) {
            const u32 start = file.GetPosition();
            pAIController->Load(file);
            // A controller without instances is not kept.
            if (pAIController->GetAIInstanceCount() == 0) DestroyAIController();
            file.SetPosition(start);
            reader.SkipSection();
            continue;
        }
        if (kind.iFlag == kFlagHasAnimController && CreateAnimController()) {
            const u32 start = file.GetPosition();
            pAnimController->Load(file, version);
            // A controller without a bank is not kept.
            if (!pAnimController->GetAnimBank()) DestroyAnimController();
            file.SetPosition(start);
            reader.SkipSection();
            continue;
        }
        if (kind.iFlag == kFlagHasNAVController && CreateNAVController()) {
            const u32 start = file.GetPosition();
            pNAVController->Load(file);
            file.SetPosition(start);
            reader.SkipSection();
            continue;
        }
        if (kind.iFlag == kFlagHasDYNController && CreateDYNController()) {
            const u32 start = file.GetPosition();
            pDYNController->Load(file, version);
            file.SetPosition(start);
            reader.SkipSection();
            continue;
        }
        if (kind.iFlag == kFlagHasSoundController && CreateSoundController()) {
            const u32 start = file.GetPosition();
            pSoundController->Load(file, version);
            // A controller without a bank is not kept.
            if (!pSoundController->GetSoundBank()) DestroySoundController();
            file.SetPosition(start);
            reader.SkipSection();
            continue;
        }
        reader.SkipSection();
        Log::WarningF(Log::kCategoryLoadSave, kind.szWarning, "");
    }
    oTransform.Invalidate();

    for (u32 i = 0; i < kAttributeCount; ++i) {
        if (!(recordType & (1u << i)) || !reader.CanRead(4)) continue;
        if (aAttributes[i])
            aAttributes[i]->Load(file, version);
        else
            reader.SkipSection();
    }
    if (version >= 44 && reader.CanRead(4)) LoadLinkedResources(file, version);

    if (!reader.CanRead(0)) {
        Log::Warning(Log::kCategoryLoadSave, "Object record is too short: the missing fields keep their values");
        return false;
    }
    return true;
}

void Object::LoadModel(const String& storedName) {
    Kernel* kernel = Kernel::GetInstance();
    ObjectModelFactory* factory = kernel->GetObjectModelFactory();
    if (!factory) return;
    String fullName = kernel->GetPackName();
    fullName += storedName;
    ObjectModel* model = factory->GetObjectModel(fullName, String());
    if (!model && kernel->GetMode() != Kernel::kModeEditor && ResourceFactory::CheckFileName(fullName)) {
        model = factory->CreateObjectModel(kTypeDummy);
        if (model) model->SetName(fullName);
    }
    SetModel(model);
    if (model) model->Release();
}

bool Object::LoadLinkedResources(File& file, u8 version) {
    if (version <= 43) return true;
    RecordReader outer(file);
    if (!outer.BeginSection()) return true;
    RecordReader reader(file);
    u32 count = 0;
    reader.Read(count);
    const u32 room = reader.GetBytesLeft() / kLinkedResourceMinSize;
    if (count > room) count = room;
    aLinkedResources.Grow(count);
    for (u32 i = 0; i < count; ++i) {
        u8 type = 0;
        String name;
        if (!reader.Read(type) || !reader.Read(name)) break;
        // Type 0 with an empty name stands for an empty slot.
        if (type == Resource::kTypeNone || name.IsEmpty()) continue;
        Resource* resource = ResourceFactory::GetPackResource(static_cast<Resource::Type>(type), name);
        if (!resource) continue;
        AddLinkedResource(resource);
        resource->Release();
    }
    file.EndReadSection();
    return true;
}

bool Object::SaveLinkedResources(File& file) {
    if (!file.BeginWriteSection()) return false;
    file << aLinkedResources.GetCount();
    for (const Resource* resource : aLinkedResources) {
        file << static_cast<u8>(resource->GetType()) << GetStoredResourceName(resource->GetName());
    }
    file.EndWriteSection();
    return true;
}

bool Object::AddLinkedResource(Resource* resource) {
    if (!resource || aLinkedResources.Find(resource) != kInvalidIndex) return false;
    if (aLinkedResources.Add(resource) == kInvalidIndex) return false;
    resource->AddRef();
    return true;
}

void Object::RemoveAllLinkedResources() {
    for (u32 i = aLinkedResources.GetCount(); i-- > 0;) aLinkedResources[i]->Release();
    aLinkedResources.RemoveAll(true, true);
}

}  // namespace EngineCore
}  // namespace Velmora
