// The XML parser: a forgiving single-pass recursive-descent reader that builds the tree of a
// document in place over the caller's text and keeps the first error it meets.
#include <cstring>

#include "EngineCore/LowLevel/Core/XML/XMLDoc.h"
#include "EngineCore/LowLevel/Core/XML/XMLTextScan.h"

namespace Velmora {
namespace EngineCore {

namespace {
struct SectionSyntax {
    XMLNode::Kind eKind;
    const char* szOpener;
    u32 iOpenerLength;
    const char* szCloser;
    u32 iCloserLength;
    const char* szName;
};
const SectionSyntax kSections[] = {
    {XMLNode::kKindComment, "<!--", 4, "-->", 3, "#COMMENT"},
    {XMLNode::kKindCDATA, "<![CDATA[", 9, "]]>", 3, "#CDATA"},
    {XMLNode::kKindDocType, "<!DOCTYPE", 9, ">", 1, "#DOCTYPE"},
};

const SectionSyntax& GetSection(XMLNode::Kind kind) {
    for (const SectionSyntax& section : kSections) {
        if (section.eKind == kind) return section;
    }
    return kSections[0];
}

bool HasNonBlank(const char* begin, const char* end) {
    for (; begin < end; ++begin) {
        if (*begin != ' ' && *begin != '\t' && *begin != '\r' && *begin != '\n') return true;
    }
    return false;
}

// out = the range, its references decoded when the options ask for it: the five of the entity
// table, and the backslash reference when it ends the range.
void SetParsedText(String& out, const char* begin, const char* end, const XMLParseInfo* info) {
    u32 count = static_cast<u32>(end - begin);
    if (!info->bDecodeEntities || !info->pEntityTable) {
        AssignXMLRange(out, begin, count);
        return;
    }
    const bool endsWithBackslash = count >= kXMLBackslashReferenceLength &&
                                   std::memcmp(end - kXMLBackslashReferenceLength, kXMLBackslashReference,
                                               kXMLBackslashReferenceLength) == 0;
    if (endsWithBackslash) count -= kXMLBackslashReferenceLength;
    info->pEntityTable->Decode(begin, count, out);
    if (endsWithBackslash) out += "\\";
}
}  // namespace

const char* XMLDoc::Parse(const char* text, XMLParseInfo* info) {
    oParseInfo.ClearError();
    if (!info) info = &oParseInfo;
    if (!text) return nullptr;
    pParseStart = text;
    pSubsetSearchFrom = nullptr;
    XMLNode* root = CreateNode(nullptr, nullptr);
    if (!root) return nullptr;
    root->pParent = this;
    const char* end = root->Load(text, this, info, 1);
    // A text that only closes an element (or names none) holds no element.
    if (end && root->sName.IsEmpty()) {
        info->SetError(XMLParseInfo::kErrorSyntax, end, text, "'%c' not found.", '<');
        end = nullptr;
    }
    if (!end || !Attach(root, kInvalidIndex)) {
        Free(root);
        return nullptr;
    }
    bool stopped = false;
    end = root->LoadOtherNodes(&stopped, end, this, info);
    if (end) SetProgress(GetStepCount(), GetStepCount(), GetPhase());
    return end;
}

const char* XMLNode::Load(const char* text, XMLDoc* doc, XMLParseInfo* info, u32 depth) {
    Close();
    doc->ReportProgress(text);
    const char* p = text;
    // Markup that may stand before the element (processing instructions, comments, CDATA
    // sections, DOCTYPE declarations) and text before the first '<' are passed over.
    for (;;) {
        p = _tcsechr(p, '<', 0);
        if (!*p) {
            info->SetError(XMLParseInfo::kErrorSyntax, p, doc->pParseStart, "'%c' not found.", '<');
            return nullptr;
        }
        if (p[1] == '/') return p;
        bool stopped = false;
        const char* reached = LoadOtherNodes(&stopped, p, doc, info);
        if (!reached || stopped) return reached;
        if (reached == p) break;
        // Markup up to the end of the text inside an element: no element follows, and the
        // enclosing element is left unclosed.
        if (!*reached && depth > 1) return nullptr;
        p = reached;
    }

    const char* nameEnd = _tcsepbrk(p + 1, " />\t\r\n", 0);
    if (!*nameEnd) {
        info->SetError(XMLParseInfo::kErrorSyntax, p + 1, doc->pParseStart, "'%c' not found.", '>');
        return nullptr;
    }
    SetXMLString(p + 1, nameEnd, sName, false);
    if (depth > kMaxDepth) {
        info->SetError(XMLParseInfo::kErrorTooDeep, p, doc->pParseStart, "%s is nested too deeply.", sName.GetText());
        return nullptr;
    }
    p = LoadAttributes(nameEnd, doc, info);
    if (!p) return nullptr;
    if (*p == '/') {
        if (p[1] == '>') return p + 2;
        info->SetError(XMLParseInfo::kErrorNotClosed, p + 1, doc->pParseStart, "%s is not closed.", sName.GetText());
        return nullptr;
    }
    ++p;
    if (sValue.IsEmpty() && !(p = LoadText(p, doc, info))) return nullptr;

    for (;;) {
        if (!*p) return p;
        if (p[0] == '<' && p[1] == '/') {
            bool matches = false;
            p = LoadEndTag(p, &matches, doc, info);
            if (!p || matches) return p;
            continue;
        }
        if (sValue.IsEmpty() && *p != '<') {
            if (!(p = LoadText(p, doc, info))) return nullptr;
            continue;
        }
        XMLNode* child = CreateNode(nullptr, nullptr);
        if (!child) return nullptr;
        child->pParent = this;
        child->eKind = eKind;
        const char* next = child->Load(p, doc, info, depth + 1);
        // A child that ran to the end of the text leaves this element unclosed.
        if (!next || !*next) {
            Free(child);
            return nullptr;
        }
        // A nameless child only read a comment, CDATA section or DOCTYPE in its place; a child
        // after the element's text is refused.
        if (child->sName.IsEmpty() || !Attach(child, kInvalidIndex)) Free(child);
        p = next;
    }
}

const char* XMLNode::LoadEndTag(const char* text, bool* matches, XMLDoc* doc, XMLParseInfo* info) {
    const char* nameStart = _tcsskip(text + 2);
    const char* nameEnd = _tcsepbrk(nameStart, " >", 0);
    if (!*nameEnd) {
        info->SetError(XMLParseInfo::kErrorNotClosed, nameStart, doc->pParseStart, "%s is not closed.",
                       sName.GetText());
        return nullptr;
    }
    const char* begin = nameStart;
    const char* end = nameEnd;
    TrimXMLRange(begin, end, false);
    const u32 length = static_cast<u32>(end - begin);
    *matches = length == sName.GetCharCount() && std::memcmp(begin, sName.GetText(), length) == 0;
    const char* after = nameEnd + 1;
    if (!*matches && !info->bTolerateMismatch) {
        info->SetError(XMLParseInfo::kErrorSyntax, after, doc->pParseStart, "%s is not closed.", sName.GetText());
        return nullptr;
    }
    // In "</a >" the '>' after the blanks belongs to the end tag.
    if (*nameEnd == ' ') {
        const char* close = _tcsskip(after);
        if (*close == '>') after = close + 1;
    }
    return after;
}

const char* XMLNode::LoadText(const char* text, XMLDoc* doc, XMLParseInfo* info) {
    const char* end = _tcsechr(text, '<', '\\');
    if (!*end) {
        info->SetError(XMLParseInfo::kErrorNotClosed, text, doc->pParseStart, "%s is not closed.", sName.GetText());
        return nullptr;
    }
    const char* begin = text;
    const char* kept = end;
    TrimXMLRange(begin, kept, info->bTrimValues);
    if (HasNonBlank(begin, kept))
        SetParsedText(sValue, begin, kept, info);
    else
        sValue.Empty();
    return end;
}

const char* XMLNode::LoadOtherNodes(bool* stopped, const char* text, XMLDoc* doc, XMLParseInfo* info) {
    *stopped = false;
    // Inside an element each comment, CDATA section or DOCTYPE ends the node being loaded.
    const bool stopAfterSection = pParent && pParent->eKind != kKindDocument;
    const char* p = text;
    for (bool consumed = true; consumed;) {
        consumed = false;
        const char* at = _tcsskip(p);
        if (_tcsenicmp(at, "<?", 2, 0) == 0) {
            if (!(p = LoadProcessingInstruction(at, doc, info))) return nullptr;
            consumed = true;
        }
        for (const SectionSyntax& section : kSections) {
            at = _tcsskip(p);
            if (_tcsenicmp(at, section.szOpener, section.iOpenerLength, 0) != 0) continue;
            if (!(p = LoadSpecialSection(at, section.eKind, doc, info))) return nullptr;
            consumed = true;
            if (stopAfterSection) {
                *stopped = true;
                return p;
            }
        }
    }
    return p;
}

XMLAttr* XMLNode::AppendParsedAttr(const char* name, const char* nameEnd) {
    XMLAttr* attr = CreateAttr(nullptr, nullptr);
    if (!attr) return nullptr;
    SetXMLString(name, nameEnd, attr->sName, false);
    if (AppendAttr(attr)) return attr;
    Free(attr);
    return nullptr;
}

const char* XMLNode::LoadAttributes(const char* text, XMLDoc* doc, XMLParseInfo* info) {
    const char* p = text;
    for (;;) {
        p = _tcsskip(p);
        if (*p == '/' || *p == '>') return p;
        if (!*p) return nullptr;
        const char* nameEnd = _tcsepbrk(p, " =", 0);
        if (!*nameEnd) {
            info->SetError(XMLParseInfo::kErrorAttribute, p, doc->pParseStart, "%s has an attribute without value.",
                           sName.GetText());
            return nullptr;
        }
        XMLAttr* attr = AppendParsedAttr(p, nameEnd);
        if (!attr) return nullptr;
        p = _tcsskip(nameEnd);
        if (*p != '=') continue;
        p = _tcsskip(p + 1);
        const char* valueEnd;
        const char* valueStart = p;
        if (*p == '"' || *p == '\'') {
            ++valueStart;
            valueEnd = _tcsechr(valueStart, *p, '\\');
            if (!*valueEnd) {
                info->SetError(XMLParseInfo::kErrorAttribute, valueEnd, doc->pParseStart, "End of \"%s\" value not found.",
                               attr->sName.GetText());
                return nullptr;
            }
            p = valueEnd + 1;
        } else {
            valueEnd = _tcsepbrk(p, " >", 0);
            if (!*valueEnd) {
                info->SetError(XMLParseInfo::kErrorAttribute, p, doc->pParseStart, "End of \"%s\" value not found.",
                               attr->sName.GetText());
                return nullptr;
            }
            p = valueEnd;
        }
        TrimXMLRange(valueStart, valueEnd, info->bTrimValues);
        SetParsedText(attr->sValue, valueStart, valueEnd, info);
    }
}

const char* XMLNode::LoadAttributes(const char* text, const char* end, XMLDoc* doc, XMLParseInfo* info) {
    // The pseudo-attributes of a processing instruction: everything stops at its "?>" (end), and
    // a value cut by it ends there without an error.
    const char* p = text;
    for (;;) {
        p = _tcsskip(p);
        if (p >= end) return end;
        const char* nameEnd = _tcsepbrk(p, " =", 0);
        if (!*nameEnd) {
            info->SetError(XMLParseInfo::kErrorAttribute, p, doc->pParseStart, "%s has an attribute without value.",
                           sName.GetText());
            return nullptr;
        }
        if (nameEnd > end) nameEnd = end;
        XMLAttr* attr = AppendParsedAttr(p, nameEnd);
        if (!attr) return nullptr;
        p = _tcsskip(nameEnd);
        if (p >= end) return end;
        if (*p != '=') continue;
        p = _tcsskip(p + 1);
        if (p >= end) return end;
        const char* valueStart = p;
        const char* valueEnd;
        if (*p == '"' || *p == '\'') {
            ++valueStart;
            valueEnd = _tcsechr(valueStart, *p, '\\');
            if (valueEnd > end) valueEnd = end;
            p = valueEnd < end ? valueEnd + 1 : end;
        } else {
            valueEnd = _tcsepbrk(p, " >", 0);
            if (valueEnd > end) valueEnd = end;
            p = valueEnd;
        }
        TrimXMLRange(valueStart, valueEnd, info->bTrimValues);
        SetParsedText(attr->sValue, valueStart, valueEnd, info);
    }
}

const char* XMLNode::LoadProcessingInstruction(const char* text, XMLDoc* doc, XMLParseInfo* info) {
    const char* end = _tcsenistr(text, "?>", 2, info->iEscapeCharacter);
    if (!*end) {
        info->SetError(XMLParseInfo::kErrorSyntax, text, doc->pParseStart, "%s expected.", "?>");
        return nullptr;
    }
    XMLNode* node = CreateNode(nullptr, nullptr);
    if (!node) return nullptr;
    node->eKind = kKindProcessingInstruction;
    node->pParent = doc;
    const char* nameEnd = _tcsepbrk(text + 2, " ?>", 0);
    SetXMLString(text + 2, nameEnd, node->sName, false);
    if (!node->LoadAttributes(nameEnd, end, doc, info)) {
        Free(node);
        return nullptr;
    }
    // Wherever it stands, the instruction joins the document node.
    if (!doc->Attach(node, kInvalidIndex)) Free(node);
    return XMLMatchEnd(end, "?>", 2, info->iEscapeCharacter);
}

const char* XMLNode::LoadSpecialSection(const char* text, Kind kind, XMLDoc* doc, XMLParseInfo* info) {
    const SectionSyntax& section = GetSection(kind);
    const char escape = info->iEscapeCharacter;
    // The closer is looked for after the opener: in "<!-->" the "-->" is the comment's text.
    const char* contents = text + section.iOpenerLength;
    const char* close = _tcsenistr(contents, section.szCloser, section.iCloserLength, escape);
    if (kind == kKindDocType && *close) {
        // An internal subset opens with a '[' before the first '>' and ends at a ']' followed by
        // blanks and '>'; a '[' of an external identifier closes no subset, and the declaration
        // then ends at its first '>'.
        const char* subset = contents;
        while (subset < close && *subset != '[') ++subset;
        if (subset < close) {
            if (const char* subsetEnd = doc->FindSubsetEnd(subset + 1)) close = subsetEnd;
        }
    }
    if (!*close) {
        info->SetError(XMLParseInfo::kErrorSyntax, text, doc->pParseStart, "%s expected.", section.szCloser);
        return nullptr;
    }
    XMLNode* node = CreateNode(section.szName, nullptr);
    if (!node) return nullptr;
    node->eKind = kind;
    SetXMLString(contents, close, node->sValue, false);
    XMLNode* owner = pParent ? pParent : doc;
    if (!owner->Attach(node, kInvalidIndex)) Free(node);
    // Reading goes on after the whole closer, escape characters in it included.
    return XMLMatchEnd(close, section.szCloser, section.iCloserLength, escape);
}

}  // namespace EngineCore
}  // namespace Velmora
