// The registry of object models: loads each model file once, shares the models by reference and
// lists the registered ones in registration order.
#pragma once

#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class ObjectModelFactory {
public:
    ObjectModelFactory();
    // Frees the list; releases no model.
    ~ObjectModelFactory() {}
    ObjectModelFactory(const ObjectModelFactory&) = delete;
    ObjectModelFactory& operator=(const ObjectModelFactory&) = delete;

    // The registered model of that name with a new reference, or the model loaded from its file;
    // null (after a warning) when neither can be had. The data profile takes no part.
    ObjectModel* GetObjectModel(const String& name, const String& dataProfile);
    // The first registered model of that name, without a new reference; null when none.
    ObjectModel* SearchObjectModel(const String& name, const String& dataProfile) const;
    // A new registered model read from the model file of that name, with one reference, also when
    // the file turned out damaged; null when the file does not open.
    ObjectModel* LoadObjectModel(const String& name, const String& dataProfile);
    // A new registered unnamed model whose default object has the type.
    ObjectModel* CreateObjectModel(u32 type);
    // A new registered model copied from the source, carrying its name.
    ObjectModel* CloneObjectModel(const ObjectModel* source);

    // The list holds no references: models add and remove themselves.
    void AddObjectModel(ObjectModel* model) { aModels.Add(model); }
    void RemoveObjectModel(ObjectModel* model);
    u32 GetObjectModelCount() const { return aModels.GetCount(); }
    ObjectModel* GetObjectModelAt(u32 index) const { return aModels[index]; }
    const String& GetModelFolder() const { return sModelFolder; }
    void DumpContent() const;

private:
    // A constructed, registered model with a default object of the type; null after a warning.
    ObjectModel* NewObjectModel(u32 type);

    Array<ObjectModel*, 0> aModels;
    String sModelFolder;
};

}  // namespace EngineCore
}  // namespace Velmora
