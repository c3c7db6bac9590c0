// ObjectAttributes: the base behaviour of the block operations; the out-of-line destructor keeps
// the class's virtual table in one unit.
#include "EngineCore/HighLevel/Object/ObjectAttributes.h"

namespace Velmora {
namespace EngineCore {

ObjectAttributes::~ObjectAttributes() {}

bool ObjectAttributes::Copy(const Object*) { return true; }

bool ObjectAttributes::SearchReferencedResources(Resource::Type, ResourceRefList&, bool, bool) { return false; }

bool ObjectAttributes::SearchReferencedObjectModels(u32, Array<ObjectModel*>&) { return false; }

}  // namespace EngineCore
}  // namespace Velmora
