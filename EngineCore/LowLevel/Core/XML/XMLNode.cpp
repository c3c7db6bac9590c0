// XMLNode: reading, searching and editing the tree, copies and slash paths.
#include "EngineCore/LowLevel/Core/XML/XMLNode.h"

#include <cstdlib>
#include <cstring>

#include "EngineCore/LowLevel/Core/XML/XMLEntityTable.h"
#include "EngineCore/LowLevel/Core/XML/XMLTextScan.h"
#include "EngineCore/LowLevel/Core/XML/XMLTreeWalk.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Keeps a tree of named nodes with attributes and owned children, and provides lookup, editing,
// deep copies and slash paths on it. Children are added through Attach, except that ReplaceChild
// fills an existing slot itself; both set the parent link, on which sibling steps, Close and
// GetPath depend. The lists hold owning pointers: removal frees an item, while detaching hands it
// to the caller. Copies are built before they are linked in, and additions are refused while the
// node has a value. Lookups by pointer share iChildHint with the operations that place or step to
// a child.
const char* const kXMLNodeSourcePath = "EngineCore/HighLevel/XML/XMLNode";

// Names compare as whole byte strings; a null name stands for the empty one.
bool NameIs(const String& text, const char* name) {
    if (!name || !*name) return text.IsEmpty();
    const u32 count = text.GetCharCount();
    return std::strlen(name) == count && std::memcmp(text.GetText(), name, count) == 0;
}

bool HasNonBlank(const String& text) {
    for (const char* p = text.GetText(); *p; ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return true;
    }
    return false;
}

const char* ValueText(const String& value) { return value.GetText(); }
}  // namespace

// --- Children and searches ---------------------------------------------------------------------

XMLNode* XMLNode::GetChild(const char* name) const {
    // The first match in list order wins; later children of the same name are reached through
    // NextSiblingElement or GetChilds.
    for (XMLNode* child : aChildren) {
        if (NameIs(child->sName, name)) return child;
    }
    return nullptr;
}

XMLNode* XMLNode::NextSiblingElement(const char* name) const {
    if (!pParent) return nullptr;
    // A node does not store its own index, so its place is looked up in the parent; the hint makes
    // this short during a walk.
    const s32 index = pParent->Find(this);
    if (index < 0) return nullptr;
    const NodeList& siblings = pParent->aChildren;
    for (u32 i = static_cast<u32>(index) + 1; i < siblings.GetCount(); ++i) {
        if (!name || !*name || NameIs(siblings[i]->sName, name)) {
            // Moving the hint to the returned sibling lets the next step of the walk find its
            // starting node on the first comparison.
            pParent->iChildHint = i;
            return siblings[i];
        }
    }
    return nullptr;
}

// Searches by pointer in both directions from the hint. With 5 children and the hint at 3, the
// order is 3, 4, 2, 1, 0. The hint is written even on a const node, so threads that share a tree
// must not call this at the same time.
s32 XMLNode::Find(const XMLNode* child) const {
    const u32 count = aChildren.GetCount();
    if (!child || count == 0) return -1;
    // Outwards from the child last placed, found or stepped to: a walk asks for the next child,
    // and an edit moves the children after it by one place.
    const u32 start = iChildHint < count ? iChildHint : count - 1;
    // The loop goes on while either side still has places; the tests inside skip the side that has
    // run out.
    for (u32 step = 0; step <= start || start + step < count; ++step) {
        u32 index = kInvalidIndex;
        if (start + step < count && aChildren[start + step] == child)
            index = start + step;
        else if (step > 0 && step <= start && aChildren[start - step] == child)
            index = start - step;
        if (index == kInvalidIndex) continue;
        iChildHint = index;
        return static_cast<s32>(index);
    }
    return -1;
}

XMLNode* XMLNode::Find(const char* name) const {
    const XMLNode* found = nullptr;
    // The callback steers the walk: it descends past nodes that do not match and stops at the
    // first that does, leaving it in found.
    WalkDescendants(this, [&](const XMLNode* node) {
        if (!NameIs(node->sName, name)) return kWalkDescend;
        found = node;
        return kWalkStop;
    });
    return const_cast<XMLNode*>(found);
}

u32 XMLNode::GetChildCount(const char* name) const {
    u32 count = 0;
    for (const XMLNode* child : aChildren) count += NameIs(child->sName, name) ? 1 : 0;
    return count;
}

u32 XMLNode::GetSubChildCount() const {
    u32 count = 0;
    WalkDescendants(this, [&](const XMLNode*) {
        ++count;
        return kWalkDescend;
    });
    return count;
}

XMLNode::NodeList XMLNode::GetChilds(const char* name) const {
    NodeList result;
    for (XMLNode* child : aChildren) {
        // Only the pointers are gathered, so the result is valid just as long as those children
        // exist.
        if (NameIs(child->sName, name)) result.Add(child);
    }
    return result;
}

const char* XMLNode::GetChildValue(const char* name) const {
    const XMLNode* child = GetChild(name);
    // Null means no such child; a child with an empty value still gives its own text.
    return child ? ValueText(child->sValue) : nullptr;
}

String XMLNode::GetChildText(const char* name, XMLDisplayOptions* options) const {
    const XMLNode* child = GetChild(name);
    return child ? child->GetText(options) : String();
}

XMLAttr* XMLNode::GetChildAttr(const char* name, const char* attr) const {
    const XMLNode* child = GetChild(name);
    return child ? child->GetAttr(attr) : nullptr;
}

const char* XMLNode::GetChildAttrValue(const char* name, const char* attr) const {
    const XMLAttr* found = GetChildAttr(name, attr);
    return found ? ValueText(found->GetValue()) : nullptr;
}

// --- Attributes --------------------------------------------------------------------------------

XMLAttr* XMLNode::GetAttr(const char* name) const {
    for (XMLAttr* attr : aAttributes) {
        if (NameIs(attr->GetName(), name)) return attr;
    }
    return nullptr;
}

XMLNode::AttrList XMLNode::GetAttrs(const char* name) const {
    AttrList result;
    for (XMLAttr* attr : aAttributes) {
        if (NameIs(attr->GetName(), name)) result.Add(attr);
    }
    return result;
}

const char* XMLNode::Attribute(const char* name) const {
    // A null name means the node's own value here, whereas GetAttr takes it as the empty attribute
    // name.
    if (!name) return ValueText(sValue);
    const XMLAttr* attr = GetAttr(name);
    return attr ? ValueText(attr->GetValue()) : nullptr;
}

const char* XMLNode::Attribute(const char* name, int* out) const {
    const char* text = Attribute(name);
    // atoi reads leading digits, so "12px" gives 12 and "abc" gives 0. The returned text tells an
    // absent attribute, which is null, from a real 0.
    if (out) *out = text ? std::atoi(text) : 0;
    return text;
}

const char* XMLNode::Attribute(const char* name, float* out) const {
    const char* text = Attribute(name);
    if (out) {
        *out = 0.0f;
        // out was set to 0 beforehand, so an absent attribute still leaves a defined number.
        if (text) String::ParseFloat(text, 16, false, out);
    }
    return text;
}

XMLAttr* XMLNode::CreateAttr(const char* name, const char* value) {
    XMLAttr* attr = nullptr;
    if (!Alloc(attr, true, kXMLNodeSourcePath, __LINE__, Memory::kCategoryXML)) return nullptr;
    attr->SetName(name);
    attr->SetValue(value);
    return attr;
}

XMLAttr* XMLNode::AppendAttr(XMLAttr* attr) {
    // Names are not checked for duplicates. When null is returned the list has not taken attr, and
    // the caller still owns it.
    if (!attr || aAttributes.Add(attr) == kInvalidIndex) return nullptr;
    return attr;
}

XMLAttr* XMLNode::AppendAttr(const char* name, const char* value) {
    XMLAttr* attr = CreateAttr(name, value);
    if (attr && !AppendAttr(attr)) Free(attr);
    return attr;
}

XMLAttr* XMLNode::SetAttribute(const char* name, const char* value) {
    // Only the first attribute of the name is changed; later ones with the same name keep their
    // values.
    XMLAttr* attr = GetAttr(name);
    if (!attr) return AppendAttr(name, value);
    attr->SetValue(value);
    return attr;
}

// The temporary String lives until the called overload returns, so its text stays valid while the
// value is being set.
XMLAttr* XMLNode::SetAttribute(const char* name, int value) { return SetAttribute(name, String(value).GetText()); }

XMLAttr* XMLNode::SetAttribute(const char* name, float value) { return SetAttribute(name, String(value).GetText()); }

bool XMLNode::RemoveAttr(XMLAttr* attr) {
    const u32 index = attr ? aAttributes.Find(attr) : kInvalidIndex;
    return index != kInvalidIndex && RemoveAttrAt(index);
}

bool XMLNode::RemoveAttrAt(u32 index) {
    if (index >= aAttributes.GetCount()) return false;
    // The list owns its attributes and Close releases them with Free too, so whatever is appended
    // must come from the matching Alloc, as CreateAttr does.
    Free(aAttributes[index]);
    aAttributes.RemoveAt(index);
    return true;
}

XMLAttr* XMLNode::DetachAttr(XMLAttr* attr) {
    const u32 index = attr ? aAttributes.Find(attr) : kInvalidIndex;
    if (index == kInvalidIndex) return nullptr;
    aAttributes.RemoveAt(index);
    return attr;
}

// --- Children editing --------------------------------------------------------------------------

XMLNode* XMLNode::CreateNode(const char* name, const char* value) {
    XMLNode* node = nullptr;
    if (!Alloc(node, true, kXMLNodeSourcePath, __LINE__, Memory::kCategoryXML)) return nullptr;
    node->sName = name;
    node->sValue = value;
    return node;
}

// Any index at or past the count appends, which lets callers pass kInvalidIndex for the end.
// Nothing here unlinks node from an earlier parent, so it must be detached first, or two lists
// would own it.
XMLNode* XMLNode::Attach(XMLNode* node, u32 index) {
    if (!node || !sValue.IsEmpty()) return nullptr;
    const bool added = index >= aChildren.GetCount() ? aChildren.Add(node) != kInvalidIndex
                                                      : aChildren.InsertAt(index, node);
    if (!added) return nullptr;
    // The link is set only once the list has taken the node; after a refusal node is untouched and
    // still belongs to the caller.
    node->pParent = this;
    // The count already includes the new node: appending to 3 children sets the hint to 3.
    iChildHint = index < aChildren.GetCount() ? index : aChildren.GetCount() - 1;
    return node;
}

XMLNode* XMLNode::AppendChild(XMLNode* node) { return Attach(node, kInvalidIndex); }

XMLNode* XMLNode::AppendChild(const char* name, const char* value) {
    // Tested before anything is allocated, so a refusal costs nothing.
    if (!sValue.IsEmpty()) return nullptr;
    XMLNode* node = CreateNode(name, value);
    if (node && !Attach(node, kInvalidIndex)) Free(node);
    return node;
}

XMLNode* XMLNode::InsertBeforeChild(XMLNode* ref, XMLNode* node) {
    const s32 index = ref ? Find(ref) : -1;
    return Attach(node, index < 0 ? kInvalidIndex : static_cast<u32>(index));
}

XMLNode* XMLNode::InsertAfterChild(XMLNode* ref, XMLNode* node) {
    const s32 index = ref ? Find(ref) : -1;
    // After the last child the index equals the count, which Attach treats as an append: with 4
    // children and ref at 3, it receives 4.
    return Attach(node, index < 0 ? kInvalidIndex : static_cast<u32>(index) + 1);
}

XMLNode* XMLNode::ReplaceChild(XMLNode* old, XMLNode* node) {
    if (!node) {
        RemoveChild(old);
        return nullptr;
    }
    const s32 index = old ? Find(old) : -1;
    if (index < 0) return Attach(node, kInvalidIndex);
    if (!sValue.IsEmpty()) return nullptr;
    // The slot is overwritten in place, so the siblings keep their indices and the list does not
    // have to grow.
    aChildren[static_cast<u32>(index)] = node;
    node->pParent = this;
    iChildHint = static_cast<u32>(index);
    Free(old);
    return node;
}

bool XMLNode::RemoveChild(XMLNode* child) {
    const s32 index = child ? Find(child) : -1;
    return index >= 0 && RemoveChildAt(static_cast<u32>(index));
}

bool XMLNode::RemoveChildAt(u32 index) {
    if (index >= aChildren.GetCount()) return false;
    XMLNode* child = aChildren[index];
    // The pointer leaves the list before the node is destroyed, so the list never holds a dead
    // child. The hint may now lie past the end; Find clamps it.
    aChildren.RemoveAt(index);
    Free(child);
    return true;
}

XMLNode* XMLNode::DetachChild(XMLNode* child) {
    const s32 index = child ? Find(child) : -1;
    return index < 0 ? nullptr : DetachChildAt(static_cast<u32>(index));
}

XMLNode* XMLNode::DetachChildAt(u32 index) {
    if (index >= aChildren.GetCount()) return nullptr;
    XMLNode* child = aChildren[index];
    aChildren.RemoveAt(index);
    // Without a parent link the detached node has no siblings to step to, and GetPath no longer
    // climbs into the old tree.
    child->pParent = nullptr;
    return child;
}

XMLNode* XMLNode::AttachCopy(const XMLNode& src, XMLNode* ref, bool after) {
    if (!sValue.IsEmpty()) return nullptr;
    XMLNode* copy = CreateNode(nullptr, nullptr);
    if (!copy) return nullptr;
    XMLNode* placed = nullptr;
    // The copy is filled while it is still outside the tree, so src may be this node or one of its
    // ancestors without the copy running into itself.
    if (copy->CopyBranch(&src)) placed = after ? InsertAfterChild(ref, copy) : InsertBeforeChild(ref, copy);
    if (!placed) Free(copy);
    return placed;
}

XMLNode* XMLNode::AppendChild(const XMLNode& src) { return AttachCopy(src, nullptr, false); }

XMLNode* XMLNode::InsertBeforeChild(XMLNode* ref, const XMLNode& src) { return AttachCopy(src, ref, false); }

XMLNode* XMLNode::InsertAfterChild(XMLNode* ref, const XMLNode& src) { return AttachCopy(src, ref, true); }

XMLNode* XMLNode::ReplaceChild(XMLNode* old, const XMLNode& src) {
    if (!sValue.IsEmpty()) return nullptr;
    XMLNode* copy = CreateNode(nullptr, nullptr);
    if (!copy) return nullptr;
    // Copying comes before old is destroyed, so src may be old itself or a node below it.
    if (!copy->CopyBranch(&src)) {
        Free(copy);
        return nullptr;
    }
    return ReplaceChild(old, copy);
}

// --- Clearing and copying ----------------------------------------------------------------------

void XMLNode::Close() {
    for (XMLAttr* attr : aAttributes) Free(attr);
    aAttributes.RemoveAll();
    // Leaves first, climbing back through the parent links: a tree of any depth is taken apart
    // without recursion and without a work list.
    XMLNode* node = this;
    while (true) {
        if (!node->aChildren.IsEmpty()) {
            // Taking the last child means the climb back can drop the last list entry, which is
            // exactly this node, without shifting others.
            node = node->aChildren[node->aChildren.GetCount() - 1];
            continue;
        }
        if (node == this) break;
        XMLNode* parent = node->pParent;
        parent->aChildren.RemoveAt(parent->aChildren.GetCount() - 1);
        // By now the node has no children, so the Close in its destructor does not go deeper. For
        // a root holding a, which holds b, b is freed first and then a.
        Free(node);
        node = parent;
    }
    aChildren.RemoveAll();
}

XMLNode* XMLNode::DetachIfInside(const XMLNode* src) {
    for (const XMLNode* up = src->pParent; up; up = up->pParent) {
        // An ancestor of src is about to lose its children. Detaching src from its direct parent
        // keeps it and its subtree alive for the copy.
        if (up == this) return src->pParent->DetachChild(const_cast<XMLNode*>(src));
    }
    return nullptr;
}

void XMLNode::CopyFields(const XMLNode* src) {
    // Close comes first because the attributes are appended below. The callers rule out src being
    // this node, whose attributes would be gone before they were read.
    Close();
    sName = src->sName;
    eKind = src->eKind;
    // A value of only spaces, tabs and line breaks is dropped. This matters for layout text such
    // as "\r\n\t": kept, it would make Attach refuse the children of the copy.
    if (HasNonBlank(src->sValue))
        sValue = src->sValue;
    else
        sValue.Empty();
    for (const XMLAttr* attr : src->aAttributes) AppendAttr(attr->GetName().GetText(), attr->GetValue().GetText());
}

void XMLNode::CopyNode(const XMLNode* src) {
    if (!src || src == this) return;
    // src may lie in this node's subtree, which Close destroys: it is kept aside until copied.
    XMLNode* kept = DetachIfInside(src);
    CopyFields(src);
    Free(kept);
}

// A leaf fits 0 levels, and a node whose children are all leaves fits 1. Recursion ends when
// levels reaches 0, so even a very deep tree is checked with a bounded stack.
bool XMLNode::FitsDepth(u32 levels) const {
    if (aChildren.IsEmpty()) return true;
    if (levels == 0) return false;
    for (const XMLNode* child : aChildren) {
        if (!child->FitsDepth(levels - 1)) return false;
    }
    return true;
}

bool XMLNode::CopyBranch(const XMLNode* src) {
    if (!src) return false;
    if (src == this) return true;
    // The depth is checked before anything is detached or closed, so a refusal leaves both trees
    // as they were. It also bounds the recursion of CopyTree.
    if (!src->FitsDepth(kMaxDepth)) return false;
    XMLNode* kept = DetachIfInside(src);
    CopyTree(src);
    Free(kept);
    return true;
}

void XMLNode::CopyTree(const XMLNode* src) {
    CopyFields(src);
    // A node with a value takes no children: its copy keeps the text alone.
    if (!sValue.IsEmpty()) return;
    for (const XMLNode* child : src->aChildren) {
        XMLNode* copy = CreateNode(nullptr, nullptr);
        if (!copy) return;
        // The child's subtree is completed first, and Attach then sets the parent link that Close
        // relies on.
        copy->CopyTree(child);
        if (!Attach(copy, kInvalidIndex)) Free(copy);
    }
}

// --- Paths -------------------------------------------------------------------------------------

String XMLNode::GetPath() const {
    // Components from this node up to the root element, each k + 1 slashes and a name.
    Array<const XMLNode*, Memory::kCategoryXML> chain;
    // The climb stops below the document or at a node without a parent, so the root element adds
    // no component and its own path is empty.
    for (const XMLNode* node = this; node->pParent && node->pParent->eKind != kKindDocument; node = node->pParent)
        chain.Add(node);
    Buffer text;
    // The chain was gathered from the bottom up, so it is written backwards to start nearest the
    // root.
    for (u32 i = chain.GetCount(); i-- > 0;) {
        const XMLNode* node = chain[i];
        const NodeList& siblings = node->pParent->aChildren;
        u32 before = 0;
        for (u32 j = 0; j < siblings.GetCount() && siblings[j] != node; ++j) {
            // Earlier siblings of the same name are counted to tell equal names apart: the second
            // b under the root gives "//b", the first "/b".
            if (node->sName.IsEmpty() || siblings[j]->sName == node->sName) ++before;
        }
        for (u32 slash = 0; slash <= before; ++slash) AppendXMLBytes(text, "/", 1);
        AppendXMLBytes(text, node->sName.GetText(), node->sName.GetCharCount());
    }
    String path;
    AssignXMLRange(path, reinterpret_cast<const char*>(text.GetData()), text.GetSize());
    return path;
}

// Resolves the path relative to this node, so a path from GetPath must start at the root element.
// An empty path gives this node, and slashes at the end are ignored.
XMLNode* XMLNode::GetFromPath(const String& path) const {
    const XMLNode* node = this;
    const char* p = path.GetText();
    while (*p) {
        u32 slashes = 0;
        while (*p == '/') {
            ++slashes;
            ++p;
        }
        if (!*p) break;
        const char* end = std::strchr(p, '/');
        if (!end) end = p + std::strlen(p);
        String name;
        AssignXMLRange(name, p, static_cast<u32>(end - p));
        p = end;
        XMLNode* next = node->GetChild(name.GetText());
        // GetChild already gives the first match, so n slashes need n - 1 further steps: "/a//b"
        // takes the first a, then its second b. A first component without a slash also means the
        // first match.
        for (u32 step = 1; next && step < slashes; ++step) next = next->NextSiblingElement(name.GetText());
        if (!next) return nullptr;
        node = next;
    }
    return const_cast<XMLNode*>(node);
}

}  // namespace EngineCore
}  // namespace Velmora
