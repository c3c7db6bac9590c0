// The XML resource: a named, reference-counted resource whose whole content is one XML text,
// kept in a plain text file under the resource folder "XML/".
#pragma once

#include "EngineCore/Kernel/Resource.h"

namespace Velmora {
namespace EngineCore {

class XMLTemplate : public Resource {
public:
    // A new, empty XML resource (memory category "AI"); false with an error logged when out of
    // memory.
    static bool Create(XMLTemplate** out);

    // Type XML, empty text, savable.
    XMLTemplate() : Resource(kTypeXML) { iFlags |= kFlagSavable; }
    ~XMLTemplate() override = default;

    void Release() override { ReleaseObject(this); }

    const String& GetText() const { return sText; }
    bool SetText(const String& text) {
        sText = text;
        return true;
    }

    // Reads the text from the resource's file; a file that does not open leaves the text as it
    // was. Always true.
    bool Load() override;
    // Empties the text, then Load; true once the reload is finished.
    bool Reload() override;
    // Writes the text, bytes only, to path (the resource's own save path when empty); false when
    // the file cannot be opened or written.
    bool Save(const String& path) override;

private:
    String sText;
};

}  // namespace EngineCore
}  // namespace Velmora
