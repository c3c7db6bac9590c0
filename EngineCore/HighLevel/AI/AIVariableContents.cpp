// Container contents of script values, replaced in place.
#include "EngineCore/HighLevel/AI/AIVariableContents.h"

#include "EngineCore/HighLevel/XML/XMLObject.h"

namespace Velmora {
namespace EngineCore {

bool ReplaceTableContents(AIVariable& value, const AIVariable::Table& source) {
    AIVariable::Table* table = value.GetTableValue();
    if (!table) return false;
    if (table == &source) return true;
    // Copied aside first: the source may be a table held by one of the elements being removed.
    const AIVariable::Table copy(source);
    table->Copy(copy);
    return true;
}

bool ReplaceHashtableContents(AIVariable& value, const AIVariable::Hashtable& source) {
    AIVariable::Hashtable* hashtable = value.GetHashtableValue();
    if (!hashtable) return false;
    if (hashtable == &source) return true;
    AIVariable::Hashtable copy;
    return copy.Copy(source) && hashtable->Copy(copy);
}

bool ReplaceXMLContents(AIVariable& value, const XMLObject& source) {
    XMLObject* xml = value.GetXMLValue();
    if (!xml) return false;
    if (xml == &source) return true;
    if (Resource* xmlTemplate = source.GetXMLTemplate()) return xml->CreateFromResource(xmlTemplate);
    return xml->GetDocument().Copy(&source.GetDocument());
}

}  // namespace EngineCore
}  // namespace Velmora
