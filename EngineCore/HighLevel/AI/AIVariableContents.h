// Giving a table, hashtable or XML value new contents while it keeps its own container, so that
// handles scripts already hold on that container go on designating the value. Script packages and
// their native twins assign container variables through these.
#pragma once

#include "EngineCore/HighLevel/AI/AIVariable.h"

namespace Velmora {
namespace EngineCore {

class XMLObject;

// Each returns false, changing nothing, when value is not of the container's type or holds no
// container. The source may be the value's own container or lie anywhere inside it.

// The table is emptied and refilled with copies of the source's elements, in order.
bool ReplaceTableContents(AIVariable& value, const AIVariable::Table& source);
// The hashtable becomes a deep copy of the source.
bool ReplaceHashtableContents(AIVariable& value, const AIVariable::Hashtable& source);
// The XML object is made again from the source's XML resource when it was made from one, else
// from a copy of its document. The value's own object as source changes nothing.
bool ReplaceXMLContents(AIVariable& value, const XMLObject& source);

}  // namespace EngineCore
}  // namespace Velmora
