// The five predefined XML entity references, and their encoding into and decoding from text.
#pragma once

#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

struct XmlEntity {
    char iCharacter;
    char aReference[11];
    u32 iReferenceLength;
};

class XMLEntityTable {
public:
    // Takes the entries (at least five); the count is always 5.
    explicit XMLEntityTable(const XmlEntity* entities) : pEntities(entities), iCount(5) {}

    // The engine's table: & " ' < > in this order, which is the search order.
    static const XMLEntityTable* GetDefault();

    u32 GetSize() const { return iCount; }
    const XmlEntity* GetEntityAt(u32 index) const { return index < iCount ? pEntities + index : nullptr; }
    const XmlEntity* GetEntity(int character) const;
    // When text starts with '&', the first entry whose whole reference starts text; else null.
    const XmlEntity* GetReference(const char* text) const;
    // How many characters of text are special characters (0 for a null text).
    u32 GetEntityCount(const char* text) const;

    // out receives in with every special character replaced by its reference ('&' always, also
    // one that starts a reference). in and out may be the same string.
    void Entity2Ref(const String& in, String* out) const;
    // out receives in with every known reference replaced by its character; other '&' stay.
    // in and out may be the same string.
    void Ref2Entity(const String& in, String* out) const;

    // Appends count bytes of text to out with the special characters replaced; false when out
    // cannot grow.
    bool AppendEncoded(Buffer& out, const char* text, u32 count) const;
    // Sets out to count bytes of text with the known references decoded.
    void Decode(const char* text, u32 count, String& out) const;

private:
    const XmlEntity* pEntities;
    u32 iCount;
};

// The character reference the writer gives a backslash that ends a value, where it would make the
// '<' or quote after it ordinary for the parser; the parser decodes it there only.
constexpr char kXMLBackslashReference[] = "&#92;";
constexpr u32 kXMLBackslashReferenceLength = sizeof(kXMLBackslashReference) - 1;

// Appends count bytes to out, growing its block geometrically; false when it cannot grow.
bool AppendXMLBytes(Buffer& out, const char* bytes, u32 count);

}  // namespace EngineCore
}  // namespace Velmora
