// XML contents of script values, replaced in place.
#include "EngineCore/HighLevel/AI/AIVariableContents.h"

#include "EngineCore/HighLevel/XML/XMLObject.h"

namespace Velmora {
namespace EngineCore {

bool ReplaceXMLContents(AIVariable& value, const XMLObject& source) {
    XMLObject* xml = value.GetXMLValue();
    if (!xml) return false;
    if (xml == &source) return true;
    if (Resource* xmlTemplate = source.GetXMLTemplate()) return xml->CreateFromResource(xmlTemplate);
    return xml->GetDocument().Copy(&source.GetDocument());
}

}  // namespace EngineCore
}  // namespace Velmora
