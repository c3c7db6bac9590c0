// ObjectAttributes: the out-of-line destructor keeps the class's virtual table in one unit.
#include "EngineCore/HighLevel/Object/ObjectAttributes.h"

namespace Velmora {
namespace EngineCore {

ObjectAttributes::~ObjectAttributes() {}

}  // namespace EngineCore
}  // namespace Velmora
