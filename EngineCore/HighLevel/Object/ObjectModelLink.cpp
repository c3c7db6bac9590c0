// Object: the model an object was made from, making a model of an object and taking the model's
// settings back.
#include "EngineCore/HighLevel/Object/Object.h"

#include "EngineCore/HighLevel/Object/ObjectAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"

namespace Velmora {
namespace EngineCore {

bool Object::IsModelDefaultObject() const { return pModel && pModel->GetDefaultObject() == this; }

bool Object::SetModel(ObjectModel* model) {
    if (model == pModel) return true;
    ObjectModel* old = pModel;
    const bool heldOld = old && old->GetDefaultObject() != this;
    pModel = model;
    if (model && model->GetDefaultObject() != this) model->AddRef();
    if (heldOld) old->Release();
    oTransform.Invalidate();
    OnModelChanged();
    return true;
}

bool Object::CreateModel() {
    ObjectModelFactory* factory = ObjectModel::GetFactory();
    ObjectModel* model = factory ? factory->CreateObjectModel(iType) : nullptr;
    if (!model) return false;
    SetModel(model);
    model->Release();  // the object's reference is now the only one
    return model->UpdateDefaultObject(this);
}

bool Object::UpdateFromModel() {
    const Object* source = pModel ? pModel->GetDefaultObject() : nullptr;
    if (!source || source == this) return false;
    CopyStatusFlags(*source);
    fActivationDistance = source->fActivationDistance;
    fDeactivationDistance = source->fDeactivationDistance;
    fClippingNearDistance = source->fClippingNearDistance;
    fClippingFarDistance = source->fClippingFarDistance;
    fClippingFadeTime = source->fClippingFadeTime;
    CopyAttributes(*source);
    CopyControllers(*source);
    CopyLinkedResources(*source);
    return Update(true);
}

void Object::OnModelChanged() {
    for (ObjectAttributes* block : aAttributes) {
        if (block) block->OnObjectModelChanged();
    }
}

}  // namespace EngineCore
}  // namespace Velmora
