// Entity table: lookups, encoding and decoding of the five predefined references.
#include "EngineCore/LowLevel/Core/XML/XMLEntityTable.h"

#include <cstring>

#include "EngineCore/LowLevel/Core/XML/XMLTextScan.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Replaces special characters by their XML references and turns references back, using one small
// table for both directions. AppendEncoded copies runs of ordinary bytes and swaps special ones
// through GetEntity, while Decode makes one pass and compares the table's references at each '&'.
// Entity2Ref and Ref2Entity wrap them for whole strings and skip the work when nothing needs
// replacing. Each length stored here must equal the length of its reference, because comparing and
// copying rely on it.
const XmlEntity kDefaultEntities[] = {
    {'&', "&amp;", 5}, {'"', "&quot;", 6}, {'\'', "&apos;", 6}, {'<', "&lt;", 4}, {'>', "&gt;", 4},
};
const char kSpecialCharacters[] = "&\"'<>";
}  // namespace

bool AppendXMLBytes(Buffer& out, const char* bytes, u32 count) {
    if (count == 0) return true;
    const u32 size = out.GetSize();
    // Written as a subtraction because size + count could wrap around 32 bits and pass for a small
    // request.
    if (count > 0xFFFFFFFFu - size) return false;
    const u32 needed = size + count;
    if (needed > out.GetCapacity()) {
        const u32 capacity = out.GetCapacity();
        // Doubling keeps many small appends cheap, and the cap stops the doubling from wrapping.
        // With capacity 16, size 10 and count 20, needed is 30 and 32 is reserved. If the larger
        // block is refused, the exact size is tried before giving up.
        const u32 doubled = capacity > 0x7FFFFFFFu ? 0xFFFFFFFFu : capacity * 2;
        if (!out.Reserve(doubled > needed ? doubled : needed) && !out.Reserve(needed)) return false;
    }
    return out.AddData(count, bytes);
}

const XMLEntityTable* XMLEntityTable::GetDefault() {
    static const XMLEntityTable oDefault(kDefaultEntities);
    return &oDefault;
}

const XmlEntity* XMLEntityTable::GetEntity(int character) const {
    for (u32 i = 0; i < iCount; ++i) {
        // Callers pass the byte as unsigned char; casting back to char lets it compare equal to
        // the table entry whether or not char is signed.
        if (pEntities[i].iCharacter == static_cast<char>(character)) return pEntities + i;
    }
    return nullptr;
}

const XmlEntity* XMLEntityTable::GetReference(const char* text) const {
    if (!text || *text != '&') return nullptr;
    for (u32 i = 0; i < iCount; ++i) {
        // strncmp stops at the terminator, so a text cut short such as "&am" is neither matched
        // nor read past its end.
        if (std::strncmp(text, pEntities[i].aReference, pEntities[i].iReferenceLength) == 0) return pEntities + i;
    }
    return nullptr;
}

u32 XMLEntityTable::GetEntityCount(const char* text) const {
    if (!text) return 0;
    u32 count = 0;
    for (; *text; ++text) {
        // Every '&' counts, also one that starts a reference: "a<b&amp;" gives 2.
        if (GetEntity(static_cast<unsigned char>(*text))) ++count;
    }
    return count;
}

bool XMLEntityTable::AppendEncoded(Buffer& out, const char* text, u32 count) const {
    const char* const end = text + count;
    while (text < end) {
        const char* run = text;
        while (text < end && !std::memchr(kSpecialCharacters, *text, sizeof(kSpecialCharacters) - 1)) ++text;
        // The ordinary bytes before the next special character go out in one append: "a<b" is
        // written as "a", "&lt;" and "b". The run may be empty, which AppendXMLBytes accepts.
        if (!AppendXMLBytes(out, run, static_cast<u32>(text - run))) return false;
        if (text == end) break;
        const XmlEntity* entity = GetEntity(static_cast<unsigned char>(*text));
        // A special character for which this table has no entry is written unchanged.
        const bool appended = entity ? AppendXMLBytes(out, entity->aReference, entity->iReferenceLength)
                                     : AppendXMLBytes(out, text, 1);
        if (!appended) return false;
        ++text;
    }
    return true;
}

void XMLEntityTable::Entity2Ref(const String& in, String* out) const {
    if (!out) return;
    const u32 count = in.GetCharCount();
    if (!std::strpbrk(in.GetText(), kSpecialCharacters)) {
        if (out != &in) *out = in;
        return;
    }
    Buffer encoded;
    if (!AppendEncoded(encoded, in.GetText(), count)) return;
    // out is assigned only after the whole result exists in the separate buffer, which is why in
    // and out may be the same string.
    AssignXMLRange(*out, reinterpret_cast<const char*>(encoded.GetData()), encoded.GetSize());
}

void XMLEntityTable::Decode(const char* text, u32 count, String& out) const {
    const char* const end = text + count;
    const char* amp = static_cast<const char*>(std::memchr(text, '&', count));
    if (!amp) {
        AssignXMLRange(out, text, count);
        return;
    }
    // Decoding never lengthens the text.
    Buffer decoded;
    if (!decoded.Reserve(count)) return;
    char* write = reinterpret_cast<char*>(decoded.GetData());
    const char* read = text;
    while (read < end) {
        const XmlEntity* entity = nullptr;
        if (*read == '&') {
            for (u32 i = 0; i < iCount && !entity; ++i) {
                const XmlEntity& candidate = pEntities[i];
                // The text is bounded by count, not by a terminator, so the bytes left are checked
                // before memcmp reads the length of a reference.
                if (candidate.iReferenceLength <= static_cast<u32>(end - read) &&
                    std::memcmp(read, candidate.aReference, candidate.iReferenceLength) == 0)
                    entity = &candidate;
            }
        }
        if (entity) {
            *write++ = entity->iCharacter;
            // Reading resumes after the whole reference, so decoded output is not decoded again:
            // "&amp;lt;" becomes "&lt;", not "<".
            read += entity->iReferenceLength;
        } else {
            *write++ = *read++;
        }
    }
    AssignXMLRange(out, reinterpret_cast<const char*>(decoded.GetData()),
                   static_cast<u32>(write - reinterpret_cast<char*>(decoded.GetData())));
}

void XMLEntityTable::Ref2Entity(const String& in, String* out) const {
    if (!out) return;
    if (!std::strchr(in.GetText(), '&')) {
        if (out != &in) *out = in;
        return;
    }
    // Decode reads in while it builds the new text, so in may be out.
    Decode(in.GetText(), in.GetCharCount(), *out);
}

}  // namespace EngineCore
}  // namespace Velmora
