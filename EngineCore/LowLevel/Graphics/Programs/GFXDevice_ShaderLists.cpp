// The text lists of programs that scripts read and write: which programs failed or compiled, the
// light variations a game may need, and the compilation of a list ahead of drawing. An item is a
// kind letter ("G" generic, "S" special), the identifier as 16 hexadecimal digits and the type
// (".vps" vertex, ".fps" fragment); a pair item names a vertex and a fragment program to set up
// together ("G0000000100000018V.G0000000000000101F").
#include <cstdio>
#include <string>
#include <unordered_set>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Programs/GFXProgramIDs.h"

namespace Velmora {
namespace EngineCore {

namespace {

constexpr u32 kDigits = 16;
constexpr u32 kItemLength = 1 + kDigits + 4;
constexpr u32 kPairLength = 1 + kDigits + 2 + 1 + kDigits + 1;

struct ListItem {
    char cKind;
    // 'v' or 'f'; 'p' for a pair.
    char cType;
    u64 iId;
    u64 iFragmentId;
};

bool ParseIdentifier(const char* text, u64& id) {
    id = 0;
    for (u32 i = 0; i < kDigits; ++i) {
        const char c = text[i];
        u32 digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<u32>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<u32>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<u32>(c - 'A' + 10);
        else
            return false;
        id = id << 4 | digit;
    }
    return true;
}

// One item of count characters; anything else than the two forms is refused.
bool ParseItem(const char* text, size_t count, ListItem& item) {
    item.cKind = text[0];
    if ((item.cKind != 'G' && item.cKind != 'S') || count < kItemLength || !ParseIdentifier(text + 1, item.iId))
        return false;
    const char* rest = text + 1 + kDigits;
    if (count == kItemLength && (std::string(rest, 4) == ".vps" || std::string(rest, 4) == ".fps")) {
        item.cType = rest[1] == 'v' ? 'v' : 'f';
        return true;
    }
    item.cType = 'p';
    return count == kPairLength && rest[0] == 'V' && rest[1] == '.' && rest[2] == item.cKind &&
           ParseIdentifier(rest + 3, item.iFragmentId) && rest[3 + kDigits] == 'F';
}

// Calls visit on every item of a space-separated list that parses.
template <typename Visit>
void ForEachItem(const String& list, const Visit& visit) {
    const char* text = list.GetText();
    const size_t length = list.GetCharCount();
    size_t start = 0;
    while (start < length) {
        size_t end = start;
        while (end < length && text[end] != ' ') ++end;
        ListItem item;
        if (end > start && ParseItem(text + start, end - start, item)) visit(item);
        start = end + 1;
    }
}

void AppendItem(std::string& text, char kind, u64 id, bool fragment) {
    char item[kItemLength + 2];
    std::snprintf(item, sizeof(item), "%s%c%08x%08x.%s", text.empty() ? "" : " ", kind, static_cast<u32>(id >> 32),
                  static_cast<u32>(id), fragment ? "fps" : "vps");
    text += item;
}

// Each light field of the layout that is not zero becomes 1.
u64 ReduceLightFields(u64 id, const GFXProgramIDs::LightFields& fields) {
    for (u32 i = 0; i < 5; ++i) {
        if (GFXProgramIDs::GetField(id, fields.aShifts[i], fields.aWidths[i]) != 0)
            id = GFXProgramIDs::SetField(id, fields.aShifts[i], fields.aWidths[i], 1);
    }
    return id;
}

// Calls visit on every identifier whose light fields take each value from 0 to the item's, the
// first field varying slowest.
template <typename Visit>
void ForEachLightVariation(u64 id, const GFXProgramIDs::LightFields& fields, u32 field, const Visit& visit) {
    if (field == 5) {
        visit(id);
        return;
    }
    const u32 shift = fields.aShifts[field], width = fields.aWidths[field];
    const u32 largest = GFXProgramIDs::GetField(id, shift, width);
    for (u32 value = 0; value <= largest; ++value)
        ForEachLightVariation(GFXProgramIDs::SetField(id, shift, width, value), fields, field + 1, visit);
}

template <typename Cache>
void ListCache(std::string& text, const Cache& cache, char kind, bool fragment, bool failed, bool compact,
               std::unordered_set<u64>& listed) {
    const GFXProgramIDs::LightFields& fields =
        fragment ? GFXProgramIDs::oFragmentLightFields : GFXProgramIDs::oVertexLightFields;
    for (u32 i = 0; i < cache.GetCount(); ++i) {
        if ((cache.GetValueAt(i).hHandle == GFXDevice::kFailedProgram) != failed) continue;
        u64 id = cache.GetKeyAt(i);
        if (compact && kind == 'G') {
            id = ReduceLightFields(id, fields);
            if (!listed.insert(id).second) continue;
        }
        AppendItem(text, kind, id, fragment);
    }
}

}  // namespace

String GFXDevice::GetShadersThatFailedToCompileAsString() const {
    std::string text;
    std::unordered_set<u64> unused;
    ListCache(text, oGenericVertexPrograms, 'G', false, true, false, unused);
    ListCache(text, oSpecialVertexPrograms, 'S', false, true, false, unused);
    ListCache(text, oGenericFragmentPrograms, 'G', true, true, false, unused);
    ListCache(text, oSpecialFragmentPrograms, 'S', true, true, false, unused);
    return String(text.c_str());
}

String GFXDevice::GetShadersThatDidCompileAsString(bool compact) const {
    std::string text;
    std::unordered_set<u64> vertexListed, fragmentListed;
    ListCache(text, oGenericVertexPrograms, 'G', false, false, compact, vertexListed);
    ListCache(text, oSpecialVertexPrograms, 'S', false, false, compact, vertexListed);
    ListCache(text, oGenericFragmentPrograms, 'G', true, false, compact, fragmentListed);
    ListCache(text, oSpecialFragmentPrograms, 'S', true, false, compact, fragmentListed);
    return String(text.c_str());
}

String GFXDevice::GetShadersEstimatedVariationsAsString(const String& list) {
    std::string text;
    std::unordered_set<u64> listed[2];
    ForEachItem(list, [&](const ListItem& item) {
        if (item.cType == 'p') return;
        const bool fragment = item.cType == 'f';
        if (item.cKind == 'S') {
            AppendItem(text, 'S', item.iId, fragment);
            return;
        }
        std::unordered_set<u64>& generic = listed[fragment ? 1 : 0];
        if (!generic.insert(item.iId).second) return;
        AppendItem(text, 'G', item.iId, fragment);
        const GFXProgramIDs::LightFields& fields =
            fragment ? GFXProgramIDs::oFragmentLightFields : GFXProgramIDs::oVertexLightFields;
        ForEachLightVariation(item.iId, fields, 0, [&](u64 id) {
            if (generic.insert(id).second) AppendItem(text, 'G', id, fragment);
        });
    });
    return String(text.c_str());
}

void GFXDevice::CompileShadersList(const String& list) {
    ForEachItem(list, [this](const ListItem& item) {
        const u8 kind = item.cKind == 'G' ? kProgramGeneric : kProgramSpecial;
        if (item.cType == 'p') {
            if (kind == kProgramGeneric)
                SetupGenericLinkedProgram(item.iId, item.iFragmentId);
            else
                SetupSpecialLinkedProgram(item.iId, item.iFragmentId);
            return;
        }
        FindOrCreateProgram(kind, item.cType == 'v' ? kProgramVertex : kProgramFragment, item.iId);
    });
}

}  // namespace EngineCore
}  // namespace Velmora
