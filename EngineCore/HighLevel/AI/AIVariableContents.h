// Giving an XML value new contents while it keeps its own XML object, so that handles scripts
// already hold on that object go on designating the value. Script packages and their native twins
// assign XML variables through it (tables and hashtables go through the packages' storing rules,
// which also keep alive what handles designate inside the old contents).
#pragma once

#include "EngineCore/HighLevel/AI/AIVariable.h"

namespace Velmora {
namespace EngineCore {

class XMLObject;

// The XML object is made again from the source's XML resource when it was made from one, else
// from a copy of its document. False, changing nothing, when value is no XML value or holds no
// object; the value's own object as source changes nothing.
bool ReplaceXMLContents(AIVariable& value, const XMLObject& source);

}  // namespace EngineCore
}  // namespace Velmora
