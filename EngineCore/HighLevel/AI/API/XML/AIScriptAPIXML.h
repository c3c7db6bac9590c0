// The operations of the "xml" package, Lua-free, shared by its script bindings and its native
// bindings. Every pointer argument may be null (a handle that did not resolve): setters and
// removers then do nothing, getters give nil, "", 0, false or -1. Nodes and attributes that an
// operation removes or replaces are handed to the script runtime's release rules, so handles to
// them stay readable, detached, until the current call's handles are cleared.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"
#include "EngineCore/HighLevel/XML/XMLObject.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPIXML {
public:
    // The root element every script document has, named "xml", added to a document without nodes.
    static void EnsureRoot(XMLObject& xml);
    // The name under which the host cache holds the transfers of this object:
    // "Velmora@@Cache@@Temp/" followed by the object's token and ".xml".
    static String CacheName(const XMLObject& xml);
    // A new document with its root element under a new owned temporary handle of the current game's
    // script runtime, freed at the end of the outermost call; the handle, or 0 without a game or
    // memory.
    static u32 NewInstance();

    // Documents.
    static AIScriptAPIHandleResult GetRootElement(XMLObject* xml);
    static void Empty(XMLObject* xml);
    // An empty text is false and changes nothing; a text that does not parse leaves the root only.
    static bool CreateFromString(XMLObject* xml, StringView text);
    static bool CreateFromResource(XMLObject* xml, StringView name);
    // The document of xml becomes a deep copy of the source's; a source too deep to copy, or the
    // document itself, changes nothing.
    static void Copy(XMLObject* xml, XMLObject* source);
    // The node and its subtree as text, trimmed of CR, LF and spaces at both ends.
    static String ToString(XMLNode* node);

    // Exchanges through the host cache. receive refuses a header holding a CR or LF (it would add
    // lines to the request) before anything reaches the host.
    static bool Send(XMLObject* xml, StringView uri);
    static bool Receive(XMLObject* xml, StringView uri, StringView header);
    static float GetSendStatus(XMLObject* xml);
    // The host's progress while the status is 0; on completion the file is parsed into the
    // document (status 1, or -3 with the warning "Parse XML failed : ...") and deleted, and that
    // status is given until the next receive.
    static float GetReceiveStatus(XMLObject* xml);

    // Elements: node is an element, or a document node standing for its document.
    static const char* GetElementName(XMLNode* node);
    static void SetElementName(XMLNode* node, StringView name);
    static const char* GetElementValue(XMLNode* node);
    static void SetElementValue(XMLNode* node, StringView value);
    static u32 GetElementChildCount(XMLNode* node);
    static AIScriptAPIHandleResult GetElementChildAt(XMLNode* node, u32 index);
    static u32 GetElementAttributeCount(XMLNode* node);
    static AIScriptAPIHandleResult GetElementAttributeAt(XMLNode* node, u32 index);
    static AIScriptAPIHandleResult GetElementAttributeWithName(XMLNode* node, StringView name);
    // The parent when it is an element: nil for a root element and for a detached node.
    static AIScriptAPIHandleResult GetElementParent(XMLNode* node);
    static AIScriptAPIHandleResult GetElementFirstChild(XMLNode* node);
    static AIScriptAPIHandleResult GetElementNextSibling(XMLNode* node);
    // A null name (none given) finds the first child element of any name.
    static AIScriptAPIHandleResult GetElementFirstChildWithName(XMLNode* node, const char* name);
    // An empty name finds the next sibling element of any name.
    static AIScriptAPIHandleResult GetElementNextSiblingWithName(XMLNode* node, StringView name);

    // Building and pruning. An inserted node goes before the child at index 0, after the child at
    // a higher index, last when there is no child at index; an element with a value takes none.
    static AIScriptAPIHandleResult AppendElementChild(XMLNode* node, StringView name, StringView value);
    static AIScriptAPIHandleResult InsertElementChildAt(XMLNode* node, u32 index, StringView name, StringView value);
    static AIScriptAPIHandleResult AppendElementChildElement(XMLNode* node, XMLNode* child);
    static AIScriptAPIHandleResult InsertElementChildElementAt(XMLNode* node, u32 index, XMLNode* child);
    static void RemoveElementChildAt(XMLNode* node, u32 index);
    static void RemoveElementChild(XMLNode* node, XMLNode* child);
    static AIScriptAPIHandleResult AppendElementAttribute(XMLNode* node, StringView name, StringView value);
    static void RemoveElementAttributeAt(XMLNode* node, u32 index);
    static void RemoveElementAttribute(XMLNode* node, XMLAttr* attribute);

    // Attributes.
    static const char* GetAttributeName(XMLAttr* attribute);
    static void SetAttributeName(XMLAttr* attribute, StringView name);
    static const char* GetAttributeValue(XMLAttr* attribute);
    static void SetAttributeValue(XMLAttr* attribute, StringView value);
};

}  // namespace EngineCore
}  // namespace Velmora
