// XMLNode and XMLAttr as text: the writer's layout and entity encoding, and plain-text extraction.
#include "EngineCore/LowLevel/Core/XML/XMLDisplayOptions.h"
#include "EngineCore/LowLevel/Core/XML/XMLNode.h"
#include "EngineCore/LowLevel/Core/XML/XMLTextScan.h"
#include "EngineCore/LowLevel/Core/XML/XMLTreeWalk.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Turns an XMLNode tree or a single attribute into text in a growing Buffer, and collects the
// plain text held under a node. AppendXML settles the options and hands over to WriteXML, which
// recurses through the children and lets the attributes write themselves. Element text and
// attribute values pass through entity encoding, while comment, CDATA and doctype content is
// copied as it stands. During a write the first failed append ends the recursion, and its false
// travels up to the caller. The options object carries the current indentation depth, so a write
// changes it on the way.
bool Append(Buffer& out, const char* text, u32 count) { return AppendXMLBytes(out, text, count); }
bool Append(Buffer& out, const String& text) { return AppendXMLBytes(out, text.GetText(), text.GetCharCount()); }

// text, entity-encoded when the options ask for it and name a table.
bool AppendValue(Buffer& out, const String& text, const XMLDisplayOptions* options) {
    if (options->bEncodeEntities && options->pEntityTable)
        return options->pEntityTable->AppendEncoded(out, text.GetText(), text.GetCharCount());
    return Append(out, text);
}

// A written element text or attribute value: encoded as AppendValue does, and with encoding on a
// backslash that ends it becomes its character reference, so it does not escape the '<' or quote
// that follows it.
bool AppendWrittenValue(Buffer& out, const String& text, const XMLDisplayOptions* options) {
    const u32 count = text.GetCharCount();
    if (!options->bEncodeEntities || !options->pEntityTable || count == 0 || text.GetText()[count - 1] != '\\')
        return AppendValue(out, text, options);
    return options->pEntityTable->AppendEncoded(out, text.GetText(), count - 1) &&
           Append(out, kXMLBackslashReference, kXMLBackslashReferenceLength);
}

// "\r\n" and depth tabs.
bool AppendNewLine(Buffer& out, u32 depth) {
    static const char kTabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    constexpr u32 kTabCount = sizeof(kTabs) - 1;
    if (!Append(out, "\r\n", 2)) return false;
    // A depth of 40 writes 16, 16 and then 8 tabs. A depth of exactly 16 skips the loop and is
    // written whole by the last append.
    for (; depth > kTabCount; depth -= kTabCount) {
        if (!Append(out, kTabs, kTabCount)) return false;
    }
    return Append(out, kTabs, depth);
}

String ToString(const Buffer& text) {
    String result;
    AssignXMLRange(result, reinterpret_cast<const char*>(text.GetData()), text.GetSize());
    return result;
}

// Whether any of the attributes writes itself: an empty one writes nothing, and a name followed by
// a lone space would not read back the same.
template <typename Attributes>
bool HasWrittenAttribute(const Attributes& attributes) {
    for (const XMLAttr* attr : attributes)
        if (!attr->IsEmpty()) return true;
    return false;
}
}  // namespace

bool XMLAttr::AppendXML(Buffer& out, const XMLDisplayOptions* options) const {
    if (IsEmpty()) return true;
    // An empty value gets double quotes whatever iQuote holds. Both forms end in a space, which
    // parts the attribute from the next one and also remains before the end of the tag.
    if (sValue.IsEmpty()) return Append(out, sName) && Append(out, "=\"\" ", 4);
    return Append(out, sName) && Append(out, "=", 1) && Append(out, &options->iQuote, 1) &&
           AppendWrittenValue(out, sValue, options) && Append(out, &options->iQuote, 1) && Append(out, " ", 1);
}

// The result keeps the trailing space that AppendXML writes, and is empty for an empty attribute.
String XMLAttr::GetXML(XMLDisplayOptions* options) const {
    Buffer text;
    AppendXML(text, options ? options : XMLDisplayOptions::GetDefault());
    return ToString(text);
}

// WriteXML raises iDepth while it is among the children and leaves at once on failure, without
// lowering it again. Putting the saved depth back here lets the same options serve the next write.
bool XMLNode::AppendXML(Buffer& out, XMLDisplayOptions* options) const {
    if (!options) options = XMLDisplayOptions::GetDefault();
    const u32 depth = options->iDepth;
    const bool written = WriteXML(out, options, kMaxDepth);
    options->iDepth = depth;
    return written;
}

String XMLNode::GetXML(XMLDisplayOptions* options) const {
    Buffer text;
    // A write that fails half way yields an empty string rather than the part already in the
    // buffer.
    if (!AppendXML(text, options)) return String();
    return ToString(text);
}

// The levels argument says how many generations may still follow below this node. At 0 a node
// without children is still written, but an element or document with a child makes the whole write
// fail, which bounds the recursion on a deep tree.
bool XMLNode::WriteXML(Buffer& out, XMLDisplayOptions* options, u32 levels) const {
    if (options->bNewLines && !AppendNewLine(out, options->iDepth)) return false;
    switch (eKind) {
        case kKindElement: {
            if (!Append(out, "<", 1) || !Append(out, sName)) return false;
            if (HasWrittenAttribute(aAttributes) && !Append(out, " ", 1)) return false;
            for (const XMLAttr* attr : aAttributes) {
                if (!attr->AppendXML(out, options)) return false;
            }
            if (sValue.IsEmpty() && aChildren.IsEmpty()) return Append(out, "/>", 2);
            if (!Append(out, ">", 1)) return false;
            // An element with text alone stays on one line, so that no line break is added around
            // its value. With children, the value comes after the last child and the closing tag
            // gets its own line.
            const bool layout = options->bNewLines && !aChildren.IsEmpty();
            if (layout) ++options->iDepth;
            for (const XMLNode* child : aChildren) {
                if (levels == 0 || !child->WriteXML(out, options, levels - 1)) return false;
            }
            if (!AppendWrittenValue(out, sValue, options)) return false;
            // The depth was raised for the children, so one less is this element's own: with
            // children at 3 the closing tag gets 2 tabs.
            if (layout && !AppendNewLine(out, options->iDepth - 1)) return false;
            if (!Append(out, "</", 2) || !Append(out, sName) || !Append(out, ">", 1)) return false;
            if (layout) --options->iDepth;
            return true;
        }
        case kKindProcessingInstruction:
            if (!Append(out, "<?", 2) || !Append(out, sName)) return false;
            if (HasWrittenAttribute(aAttributes) && !Append(out, " ", 1)) return false;
            for (const XMLAttr* attr : aAttributes) {
                if (!attr->AppendXML(out, options)) return false;
            }
            return Append(out, "?>", 2);
        case kKindComment:
            return Append(out, "<!--", 4) && Append(out, sValue) && Append(out, "-->", 3);
        case kKindCDATA:
            return Append(out, "<![CDATA[", 9) && Append(out, sValue) && Append(out, "]]>", 3);
        case kKindDocType:
            // No space is written after the keyword, so sValue has to bring its own leading white
            // space.
            return Append(out, "<!DOCTYPE", 9) && Append(out, sValue) && Append(out, ">", 1);
        // A document has no markup of its own and leaves iDepth alone, so its children are
        // indented as deep as the document itself.
        case kKindDocument:
            for (const XMLNode* child : aChildren) {
                if (levels == 0 || !child->WriteXML(out, options, levels - 1)) return false;
            }
            return true;
    }
    return true;
}

String XMLNode::GetText(XMLDisplayOptions* options) const {
    if (!options) options = XMLDisplayOptions::GetDefault();
    Buffer text;
    if (eKind == kKindCDATA) return sValue;
    if (eKind == kKindElement && aChildren.IsEmpty()) {
        AppendValue(text, sValue, options);
        return ToString(text);
    }
    // Comments, processing instructions and doctypes have no plain text, either here or when the
    // walk below meets them.
    if (eKind != kKindElement && eKind != kKindDocument) return String();
    // Below an element only the default options apply; the children of a document take the
    // given ones.
    const XMLDisplayOptions* const defaults = XMLDisplayOptions::GetDefault();
    WalkDescendants(this, [&](const XMLNode* node) {
        switch (node->eKind) {
            case kKindElement:
                if (!node->aChildren.IsEmpty()) return kWalkDescend;
                AppendValue(text, node->sValue, node->pParent == this && eKind == kKindDocument ? options : defaults);
                return kWalkSkipChildren;
            case kKindCDATA:
                Append(text, node->sValue);
                return kWalkSkipChildren;
            case kKindDocument:
                return kWalkDescend;
            default:
                return kWalkSkipChildren;
        }
    });
    return ToString(text);
}

}  // namespace EngineCore
}  // namespace Velmora
