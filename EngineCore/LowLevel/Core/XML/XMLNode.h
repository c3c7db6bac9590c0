// One node of an XML tree (element, processing instruction, comment, CDATA section, DOCTYPE
// declaration or document): its name, value, attributes and owned children, with the operations
// that read, search, edit, copy, write and parse them.
#pragma once

#include "EngineCore/LowLevel/Core/XML/XMLAttr.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"

namespace Velmora {
namespace EngineCore {

class XMLDoc;
struct XMLDisplayOptions;
struct XMLParseInfo;

class XMLNode {
    friend class XMLDoc;

public:
    enum Kind : u16 {
        kKindElement = 1,
        kKindProcessingInstruction = 2,
        kKindComment = 3,
        kKindCDATA = 4,
        kKindDocType = 5,
        kKindDocument = 6
    };
    typedef Array<XMLNode*, Memory::kCategoryXML> NodeList;
    typedef Array<XMLAttr*, Memory::kCategoryXML> AttrList;

    // Deepest nesting the parser, the writer and the copies accept (the document node excluded).
    static constexpr u32 kMaxDepth = 512;

    XMLNode() : eKind(kKindElement), pParent(nullptr), iChildHint(0) {}
    explicit XMLNode(const char* name) : sName(name), eKind(kKindElement), pParent(nullptr), iChildHint(0) {}
    ~XMLNode() { Close(); }
    XMLNode(const XMLNode&) = delete;
    XMLNode& operator=(const XMLNode&) = delete;

    const String& GetName() const { return sName; }
    void SetName(const char* name) { sName = name; }
    const String& GetValue() const { return sValue; }
    void SetValue(const char* value) { sValue = value; }
    Kind GetKind() const { return eKind; }
    void SetKind(Kind kind) { eKind = kind; }

    // Children and searches. A null name selects the items whose name is empty, unless said
    // otherwise.
    u32 GetChildCount() const { return aChildren.GetCount(); }
    XMLNode* GetChild(u32 index) const { return index < aChildren.GetCount() ? aChildren[index] : nullptr; }
    XMLNode* GetChild(const char* name) const;
    XMLNode* FirstChild() const { return GetChild(0u); }
    XMLNode* LastChild() const { return aChildren.GetCount() ? aChildren[aChildren.GetCount() - 1] : nullptr; }
    // With a null name: the first child.
    XMLNode* FirstChildElement(const char* name) const { return name ? GetChild(name) : FirstChild(); }
    // The parent's child after this one; with a non-empty name, the first following one of that name.
    XMLNode* NextSiblingElement(const char* name) const;
    XMLNode* Parent() { return pParent; }
    const XMLNode* Parent() const { return pParent; }
    // Index of child, or -1. Looked for outwards from the child last placed, found or stepped to,
    // so that walking or editing a long list of children does not search it from its start each
    // time; child is only compared, never read.
    s32 Find(const XMLNode* child) const;
    // First descendant of that name, depth first in document order (never this node).
    XMLNode* Find(const char* name) const;
    u32 GetChildCount(const char* name) const;
    // Number of all descendants.
    u32 GetSubChildCount() const;
    const NodeList& GetChilds() const { return aChildren; }
    // The children of that name, in order; this node keeps owning them.
    NodeList GetChilds(const char* name) const;
    // Value text of GetChild(name); null when there is no such child.
    const char* GetChildValue(const char* name) const;
    // GetText of GetChild(name); an empty text when there is no such child.
    String GetChildText(const char* name, XMLDisplayOptions* options) const;
    XMLAttr* GetChildAttr(const char* name, const char* attr) const;
    const char* GetChildAttrValue(const char* name, const char* attr) const;

    // Attributes.
    u32 GetAttrCount() const { return aAttributes.GetCount(); }
    XMLAttr* GetAttr(u32 index) const { return index < aAttributes.GetCount() ? aAttributes[index] : nullptr; }
    XMLAttr* GetAttr(const char* name) const;
    AttrList GetAttrs(const char* name) const;
    // Value text of GetAttr(name), null when absent; with a null name, the node's own value text.
    const char* Attribute(const char* name) const;
    // The same; out receives atoi of the text, or 0 when absent.
    const char* Attribute(const char* name, int* out) const;
    // The same; out receives the number read from the first 16 characters, or 0 when absent.
    const char* Attribute(const char* name, float* out) const;

    // A new detached attribute (null texts give empty ones); null when out of memory.
    static XMLAttr* CreateAttr(const char* name, const char* value);
    // Appends attr (the node owns it then); null when the list cannot grow.
    XMLAttr* AppendAttr(XMLAttr* attr);
    XMLAttr* AppendAttr(const char* name, const char* value);
    // Sets the first attribute of that name, or appends one ("%d" and "%f" for numbers).
    XMLAttr* SetAttribute(const char* name, const char* value);
    XMLAttr* SetAttribute(const char* name, int value);
    XMLAttr* SetAttribute(const char* name, float value);
    bool RemoveAttr(XMLAttr* attr);
    bool RemoveAttrAt(u32 index);
    // Takes attr out of the list; the caller owns it then. Null when not found.
    XMLAttr* DetachAttr(XMLAttr* attr);

    // Child editing. Every operation that adds a node links it to this one and refuses (null)
    // while this node has a value.
    static XMLNode* CreateNode(const char* name, const char* value);
    XMLNode* AppendChild(XMLNode* node);
    XMLNode* InsertEndChild(XMLNode* node) { return AppendChild(node); }
    XMLNode* AppendChild(const char* name, const char* value);
    // Before (after) the child ref; appends when ref is null or not a child.
    XMLNode* InsertBeforeChild(XMLNode* ref, XMLNode* node);
    XMLNode* InsertAfterChild(XMLNode* ref, XMLNode* node);
    // Puts node in old's place and destroys old; with a null node only removes old (null result);
    // appends when old is null or not a child.
    XMLNode* ReplaceChild(XMLNode* old, XMLNode* node);
    bool RemoveChild(XMLNode* child);
    bool RemoveChildAt(u32 index);
    // Takes child out of the list and unlinks it; the caller owns it then. Null when not found.
    XMLNode* DetachChild(XMLNode* child);
    // The same for the child at index; null past the last child.
    XMLNode* DetachChildAt(u32 index);
    // The same operations with a deep copy of src (null when the copy cannot be made).
    XMLNode* AppendChild(const XMLNode& src);
    XMLNode* InsertEndChild(const XMLNode& src) { return AppendChild(src); }
    XMLNode* AppendChildBranch(const XMLNode* src) { return src ? AppendChild(*src) : nullptr; }
    XMLNode* InsertBeforeChild(XMLNode* ref, const XMLNode& src);
    XMLNode* InsertAfterChild(XMLNode* ref, const XMLNode& src);
    XMLNode* ReplaceChild(XMLNode* old, const XMLNode& src);

    // Destroys all attributes and children; name, kind, value and parent link stay.
    void Close();
    // Takes src's name, kind, non-blank value and attributes (not its children); this node keeps
    // its own parent link.
    void CopyNode(const XMLNode* src);
    // This node becomes a deep copy of src (keeping its own parent link); false, with the node
    // unchanged, when src is nested deeper than kMaxDepth.
    bool CopyBranch(const XMLNode* src);

    // Slash path of this node from the root element; GetFromPath is its inverse.
    String GetPath() const;
    XMLNode* GetFromPath(const String& path) const;

    // The node and its subtree as text; an empty text when the tree is deeper than kMaxDepth.
    String GetXML(XMLDisplayOptions* options) const;
    // The same text appended to out; false (out then holds a partial text) when the tree is
    // deeper than kMaxDepth or out cannot grow. options' depth is restored either way.
    bool AppendXML(Buffer& out, XMLDisplayOptions* options) const;
    // The text content of the node.
    String GetText(XMLDisplayOptions* options) const;

protected:
    // Parser steps; each returns the position after what it read, or null on failure.
    const char* Load(const char* text, XMLDoc* doc, XMLParseInfo* info, u32 depth);
    const char* LoadOtherNodes(bool* stopped, const char* text, XMLDoc* doc, XMLParseInfo* info);
    const char* LoadAttributes(const char* text, XMLDoc* doc, XMLParseInfo* info);
    const char* LoadAttributes(const char* text, const char* end, XMLDoc* doc, XMLParseInfo* info);
    const char* LoadProcessingInstruction(const char* text, XMLDoc* doc, XMLParseInfo* info);
    const char* LoadSpecialSection(const char* text, Kind kind, XMLDoc* doc, XMLParseInfo* info);
    // Links node in at index (the end for kInvalidIndex); null when refused.
    XMLNode* Attach(XMLNode* node, u32 index);

    String sName;
    Kind eKind;
    XMLNode* pParent;
    AttrList aAttributes;
    NodeList aChildren;
    String sValue;
    // The index of the child last placed, found or stepped to: where Find starts.
    mutable u32 iChildHint;

private:
    bool WriteXML(Buffer& out, XMLDisplayOptions* options, u32 levels) const;
    // Detaches src when it lies below this node; returns it then (the caller frees it), else null.
    XMLNode* DetachIfInside(const XMLNode* src);
    // Close, then name, kind, non-blank value and attributes of src.
    void CopyFields(const XMLNode* src);
    void CopyTree(const XMLNode* src);
    // Whether the subtree below this node is at most levels deep.
    bool FitsDepth(u32 levels) const;
    XMLNode* AttachCopy(const XMLNode& src, XMLNode* ref, bool after);
    const char* LoadText(const char* text, XMLDoc* doc, XMLParseInfo* info);
    // A new attribute named by the text from name to nameEnd, appended; null when out of memory.
    XMLAttr* AppendParsedAttr(const char* name, const char* nameEnd);
    const char* LoadEndTag(const char* text, bool* matches, XMLDoc* doc, XMLParseInfo* info);
};

}  // namespace EngineCore
}  // namespace Velmora
