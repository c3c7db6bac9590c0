// ObjectAttributes: the base behaviour of the block operations; the out-of-line destructor keeps
// the class's virtual table in one unit.
#include "EngineCore/HighLevel/Object/ObjectAttributes.h"

#include "EngineCore/LowLevel/Core/File.h"

namespace Velmora {
namespace EngineCore {

ObjectAttributes::~ObjectAttributes() {}

bool ObjectAttributes::Copy(const Object*) { return true; }

bool ObjectAttributes::SearchReferencedResources(Resource::Type, Array<ResourceRef>&, bool, bool) { return false; }

bool ObjectAttributes::SearchReferencedObjectModels(u32, Array<ObjectModel*>&) { return false; }

u32 ObjectAttributes::GetReadSectionEnd(const File& file) {
    const u64 end = static_cast<u64>(file.GetPosition()) + file.GetCurrentSectionSize();
    const u32 available = file.GetStream().GetSize();
    return end < available ? static_cast<u32>(end) : available;
}

}  // namespace EngineCore
}  // namespace Velmora
