// ObjectAttributes: the base behaviour of the block operations; the out-of-line destructor keeps
// the class's virtual table in one unit.
#include "EngineCore/HighLevel/Object/ObjectAttributes.h"

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"

namespace Velmora {
namespace EngineCore {

ObjectAttributes::~ObjectAttributes() {}

bool ObjectAttributes::Copy(const Object*) { return true; }

bool ObjectAttributes::SearchReferencedResources(Resource::Type, Array<ResourceRef>&, bool, bool) { return false; }

bool ObjectAttributes::SearchReferencedObjectModels(u32, Array<ObjectModel*>&) { return false; }

bool ObjectAttributes::AddReferencedResource(const Resource& resource, Resource::Type type, Array<ResourceRef>& list,
                                             bool modifiedOnly) {
    if (modifiedOnly && !resource.HasBeenModified()) return false;
    return list.AddIfNotPresent(ResourceRef(type, resource.GetName()));
}

Resource* ObjectAttributes::GetPackResource(Resource::Type type, const String& name) {
    Kernel* kernel = Kernel::GetInstance();
    ResourceFactory* factory = kernel->GetResourceFactory();
    if (!factory) return nullptr;
    String fullName = kernel->GetPackName();
    fullName += name;
    Resource* resource = factory->GetResource(type, fullName, String(), false);
    if (resource && resource->GetType() != type) {
        resource->Release();
        return nullptr;
    }
    return resource;
}

}  // namespace EngineCore
}  // namespace Velmora
