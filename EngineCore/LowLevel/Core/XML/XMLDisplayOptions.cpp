// The default writer options.
#include "EngineCore/LowLevel/Core/XML/XMLDisplayOptions.h"

namespace Velmora {
namespace EngineCore {

XMLDisplayOptions* XMLDisplayOptions::GetDefault() {
    static XMLDisplayOptions oDefault;
    return &oDefault;
}

}  // namespace EngineCore
}  // namespace Velmora
