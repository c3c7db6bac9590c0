// One attribute of an XML node: its name and its (decoded) value.
#pragma once

#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

struct XMLDisplayOptions;

class XMLAttr {
    friend class XMLNode;

public:
    XMLAttr() = default;
    XMLAttr(const XMLAttr&) = delete;
    XMLAttr& operator=(const XMLAttr&) = delete;

    void Empty() {
        sName.Empty();
        sValue.Empty();
    }
    bool IsEmpty() const { return sName.IsEmpty() && sValue.IsEmpty(); }

    const String& GetName() const { return sName; }
    const String& GetValue() const { return sValue; }
    void SetName(const char* name) { sName = name; }
    void SetValue(const char* value) { sValue = value; }

    // The attribute as text: name="value" followed by a space (nothing when both are empty).
    String GetXML(XMLDisplayOptions* options) const;
    // The same text appended to out; false when out cannot grow.
    bool AppendXML(Buffer& out, const XMLDisplayOptions* options) const;

private:
    String sName;
    String sValue;
};

}  // namespace EngineCore
}  // namespace Velmora
