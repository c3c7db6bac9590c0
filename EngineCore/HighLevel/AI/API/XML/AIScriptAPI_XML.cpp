// The "xml" package: its table and bindings.
#include "EngineCore/HighLevel/AI/API/XML/AIScriptAPI_XML.h"

#include <lua.hpp>

#include <cstdio>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIValue.h"
#include "EngineCore/HighLevel/XML/XMLObject.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Core/XML/XMLDisplayOptions.h"

namespace Velmora {
namespace EngineCore {

namespace {
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/XML/AIScriptAPI_XML.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
const ScriptAPIConstant kConstants[] = {AISCRIPTAPI_END_CONSTANT_ROW};

const char* const kAIScriptAPIXMLSourcePath = "EngineCore/HighLevel/AI/API/XML/AIScriptAPI_XML";
const char* const kTemporaryCacheKey = "Velmora@@Cache@@Temp";
// The log category of failed downloads of XML documents.
constexpr int kLogCategoryXMLReceive = 102;
const char* const kRootName = "xml";

XMLObject* ReadDocument(lua_State* state, int index) {
    return static_cast<XMLObject*>(ReadHandleArgument(state, index, HandleKindBit(AIStack::kHandleXMLObject)));
}

// An element handle, or a document handle standing for its document node.
XMLNode* ReadElement(lua_State* state, int index) {
    const Handle* handle = ReadHandleEntry(state, index);
    if (!handle || !handle->pObject) return nullptr;
    switch (handle->iKind & AIStack::kHandleKindMask) {
        case AIStack::kHandleXMLElement:
            return static_cast<XMLNode*>(handle->pObject);
        case AIStack::kHandleXMLObject:
            return &static_cast<XMLObject*>(handle->pObject)->GetDocument();
        default:
            return nullptr;
    }
}

XMLAttr* ReadAttribute(lua_State* state, int index) {
    return static_cast<XMLAttr*>(ReadHandleArgument(state, index, HandleKindBit(AIStack::kHandleXMLAttribute)));
}

// Kept up to its first NUL, as every engine text.
String ReadText(lua_State* state, int index) { return String(TextArgument(state, index).Get().GetText()); }

int PushElementResult(lua_State* state, XMLNode* node) {
    return PushHandleResult(state, AIStack::kHandleXMLElement, node);
}

int PushAttributeResult(lua_State* state, XMLAttr* attribute) {
    return PushHandleResult(state, AIStack::kHandleXMLAttribute, attribute);
}

// A document with no top-level node gets the root element every script document has.
void EnsureRoot(XMLObject& xml) {
    if (xml.IsEmpty()) xml.GetDocument().AppendChild(kRootName, "");
}

// The name under which the cache holds the transfers of this document: the cache's temporary key
// directly followed by the document's address (the cache bridge refuses a name that goes on with
// a '/' after the key).
String TemporaryCacheName(const XMLObject* xml) {
    char name[64];
    snprintf(name, sizeof(name), "%s%p.xml", kTemporaryCacheKey, static_cast<const void*>(xml));
    return String(name);
}

// Where an inserted child goes: before the child at index 0, after the child at a higher index,
// at the end when there is no child at index.
XMLNode* InsertAt(XMLNode& parent, u32 index, XMLNode* node) {
    XMLNode* reference = parent.GetChild(index);
    if (index == 0 && reference) return parent.InsertBeforeChild(reference, node);
    return parent.InsertAfterChild(reference, node);
}

XMLNode* InsertCopyAt(XMLNode& parent, u32 index, const XMLNode& source) {
    XMLNode* reference = parent.GetChild(index);
    if (index == 0 && reference) return parent.InsertBeforeChild(reference, source);
    return parent.InsertAfterChild(reference, source);
}
}  // namespace

constexpr AIScriptAPI_XML::AIScriptAPI_XML() : AIScriptAPIPackage("xml", kFunctions, kConstants) {}

const AIScriptAPI_XML AIScriptAPI_XML::oInstance;

int AIScriptAPI_xml_getRootElement(lua_State* state) {
    XMLObject* xml = ReadDocument(state, 1);
    return PushElementResult(state, xml ? xml->GetDocument().RootElement() : nullptr);
}

int AIScriptAPI_xml_empty(lua_State* state) {
    if (XMLObject* xml = ReadDocument(state, 1)) {
        ReleaseAIScriptXMLTree(xml->GetDocument());
        EnsureRoot(*xml);
    }
    return 0;
}

int AIScriptAPI_xml_toString(lua_State* state) {
    const XMLNode* node = ReadElement(state, 1);
    if (!node) return PushStringResult(state, "");
    Buffer text;
    if (!node->AppendXML(text, XMLDisplayOptions::GetDefault())) return PushStringResult(state, "");
    const char* data = reinterpret_cast<const char*>(text.GetData());
    u32 begin = 0, end = text.GetSize();
    auto cut = [](char c) { return c == '\r' || c == '\n' || c == ' '; };
    while (begin < end && cut(data[begin])) ++begin;
    while (end > begin && cut(data[end - 1])) --end;
    lua_pushlstring(state, data ? data + begin : "", end - begin);
    return 1;
}

int AIScriptAPI_xml_createFromString(lua_State* state) {
    XMLObject* xml = ReadDocument(state, 1);
    const String text = ReadText(state, 2);
    if (!xml || text.IsEmpty()) return PushBooleanResult(state, false);
    ReleaseAIScriptXMLTree(xml->GetDocument());
    const bool ok = xml->CreateFromString(text.GetText());
    EnsureRoot(*xml);
    return PushBooleanResult(state, ok);
}

int AIScriptAPI_xml_createFromResource(lua_State* state) {
    XMLObject* xml = ReadDocument(state, 1);
    if (!xml) return PushBooleanResult(state, false);
    Resource* resource = AIScriptAPIGetResource(Resource::kTypeXML, TextArgument(state, 2).Get());
    if (!resource) return PushBooleanResult(state, false);
    ReleaseAIScriptXMLTree(xml->GetDocument());
    const bool ok = xml->CreateFromResource(resource);
    resource->Release();
    EnsureRoot(*xml);
    return PushBooleanResult(state, ok);
}

int AIScriptAPI_xml_send(lua_State* state) {
    XMLObject* xml = ReadDocument(state, 1);
    if (!xml) return PushBooleanResult(state, false);
    Kernel* kernel = Kernel::GetInstance();
    const String name = TemporaryCacheName(xml);
    Buffer content;
    xml->DumpToBuffer(content);
    if (!kernel->CreateCacheFile(name, content)) return PushBooleanResult(state, false);
    return PushBooleanResult(state, kernel->SendCacheFile(name, ReadText(state, 2)));
}

int AIScriptAPI_xml_receive(lua_State* state) {
    XMLObject* xml = ReadDocument(state, 1);
    if (!xml) return PushBooleanResult(state, false);
    Kernel* kernel = Kernel::GetInstance();
    const String name = TemporaryCacheName(xml);
    kernel->DeleteCacheFile(name);
    xml->SetStatus(0);
    if (!kernel->CreateCacheFile(name, Buffer())) return PushBooleanResult(state, false);
    kernel->AddCacheFile(name, ReadText(state, 2), ReadText(state, 3), false);
    return PushBooleanResult(state, true);
}

int AIScriptAPI_xml_getSendStatus(lua_State* state) {
    const XMLObject* xml = ReadDocument(state, 1);
    if (!xml) return PushNumberResult(state, -1.0f);
    return PushNumberResult(state, Kernel::GetInstance()->GetCacheFileSendStatus(TemporaryCacheName(xml)));
}

int AIScriptAPI_xml_getReceiveStatus(lua_State* state) {
    XMLObject* xml = ReadDocument(state, 1);
    if (!xml) return PushNumberResult(state, -1.0f);
    if (xml->GetStatus() != 0) return PushNumberResult(state, xml->GetStatus());
    Kernel* kernel = Kernel::GetInstance();
    const String name = TemporaryCacheName(xml);
    const float status = kernel->GetCacheFileStatus(name);
    if (status != 1.0f) return PushNumberResult(state, status);
    ReleaseAIScriptXMLTree(xml->GetDocument());
    const String path = Kernel::BuildCompleteFileNameForCaching(name);
    if (xml->CreateFromFile(path.GetText())) {
        xml->SetStatus(1);
    } else {
        const XMLParseInfo& info = xml->GetDocument().GetParseInfo();
        Log::WarningF(kLogCategoryXMLReceive, "Parse XML failed : %s",
                      info.bErrorOccurred && !info.sErrorText.IsEmpty() ? info.sErrorText.GetText() : "unknown error");
        xml->SetStatus(-3);
    }
    kernel->DeleteCacheFile(name);
    return PushNumberResult(state, xml->GetStatus());
}

int AIScriptAPI_xml_newInstance(lua_State* state) {
    AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    XMLObject* xml = nullptr;
    if (!stack || !Alloc(xml, true, kAIScriptAPIXMLSourcePath, __LINE__, Memory::kCategoryAI)) {
        lua_pushnil(state);
        return 1;
    }
    EnsureRoot(*xml);
    const u32 handle = stack->CreateTemporaryHandle(AIStack::kHandleXMLObject, xml, true);
    if (handle == AIStack::kInvalidHandle) {
        Free(xml);
        lua_pushnil(state);
        return 1;
    }
    AIStack::PushTemporaryHandle(state, handle);
    return 1;
}

int AIScriptAPI_xml_copy(lua_State* state) {
    XMLObject* xml = ReadDocument(state, 1);
    const XMLObject* source = ReadDocument(state, 2);
    if (!xml || !source || xml == source) return 0;
    // Copied aside first: a source too deep to copy leaves the document as it was.
    XMLDoc copy;
    if (!copy.Copy(&source->GetDocument())) return 0;
    ReleaseAIScriptXMLTree(xml->GetDocument());
    xml->GetDocument().Copy(&copy);
    return 0;
}

int AIScriptAPI_xml_getElementName(lua_State* state) {
    const XMLNode* node = ReadElement(state, 1);
    return PushStringResult(state, node ? node->GetName().GetText() : "");
}

int AIScriptAPI_xml_setElementName(lua_State* state) {
    if (XMLNode* node = ReadElement(state, 1)) node->SetName(ReadText(state, 2).GetText());
    return 0;
}

int AIScriptAPI_xml_getElementValue(lua_State* state) {
    const XMLNode* node = ReadElement(state, 1);
    return PushStringResult(state, node ? node->GetValue().GetText() : "");
}

int AIScriptAPI_xml_setElementValue(lua_State* state) {
    if (XMLNode* node = ReadElement(state, 1)) node->SetValue(ReadText(state, 2).GetText());
    return 0;
}

int AIScriptAPI_xml_getElementChildCount(lua_State* state) {
    const XMLNode* node = ReadElement(state, 1);
    return PushCountResult(state, node ? node->GetChildCount() : 0);
}

int AIScriptAPI_xml_getElementChildAt(lua_State* state) {
    const XMLNode* node = ReadElement(state, 1);
    return PushElementResult(state, node ? node->GetChild(ReadIntegerArgument(state, 2)) : nullptr);
}

int AIScriptAPI_xml_getElementAttributeCount(lua_State* state) {
    const XMLNode* node = ReadElement(state, 1);
    return PushCountResult(state, node ? node->GetAttrCount() : 0);
}

int AIScriptAPI_xml_getElementAttributeAt(lua_State* state) {
    const XMLNode* node = ReadElement(state, 1);
    return PushAttributeResult(state, node ? node->GetAttr(ReadIntegerArgument(state, 2)) : nullptr);
}

int AIScriptAPI_xml_getElementAttributeWithName(lua_State* state) {
    const XMLNode* node = ReadElement(state, 1);
    return PushAttributeResult(state, node ? node->GetAttr(ReadText(state, 2).GetText()) : nullptr);
}

int AIScriptAPI_xml_getElementParent(lua_State* state) {
    XMLNode* node = ReadElement(state, 1);
    XMLNode* parent = node ? node->Parent() : nullptr;
    return PushElementResult(state, parent && parent->GetKind() == XMLNode::kKindElement ? parent : nullptr);
}

int AIScriptAPI_xml_getElementFirstChild(lua_State* state) {
    const XMLNode* node = ReadElement(state, 1);
    return PushElementResult(state, node ? node->FirstChild() : nullptr);
}

int AIScriptAPI_xml_getElementNextSibling(lua_State* state) {
    const XMLNode* node = ReadElement(state, 1);
    return PushElementResult(state, node ? node->NextSiblingElement(nullptr) : nullptr);
}

int AIScriptAPI_xml_getElementFirstChildWithName(lua_State* state) {
    const XMLNode* node = ReadElement(state, 1);
    if (!node) return PushElementResult(state, nullptr);
    const TextArgument name(state, 2);
    return PushElementResult(state, node->FirstChildElement(name.IsGiven() ? String(name.Get().GetText()).GetText() : nullptr));
}

int AIScriptAPI_xml_getElementNextSiblingWithName(lua_State* state) {
    const XMLNode* node = ReadElement(state, 1);
    return PushElementResult(state, node ? node->NextSiblingElement(ReadText(state, 2).GetText()) : nullptr);
}

int AIScriptAPI_xml_appendElementChild(lua_State* state) {
    XMLNode* node = ReadElement(state, 1);
    return PushElementResult(state,
                             node ? node->AppendChild(ReadText(state, 2).GetText(), ReadText(state, 3).GetText()) : nullptr);
}

int AIScriptAPI_xml_insertElementChildAt(lua_State* state) {
    XMLNode* node = ReadElement(state, 1);
    if (!node) return PushElementResult(state, nullptr);
    XMLNode* child = XMLNode::CreateNode(ReadText(state, 3).GetText(), ReadText(state, 4).GetText());
    if (!child) return PushElementResult(state, nullptr);
    XMLNode* inserted = InsertAt(*node, ReadIntegerArgument(state, 2), child);
    if (!inserted) Free(child);
    return PushElementResult(state, inserted);
}

int AIScriptAPI_xml_appendElementChildElement(lua_State* state) {
    XMLNode* node = ReadElement(state, 1);
    const XMLNode* child = ReadElement(state, 2);
    return PushElementResult(state, node && child ? node->AppendChild(*child) : nullptr);
}

int AIScriptAPI_xml_insertElementChildElementAt(lua_State* state) {
    XMLNode* node = ReadElement(state, 1);
    const XMLNode* child = ReadElement(state, 3);
    return PushElementResult(state, node && child ? InsertCopyAt(*node, ReadIntegerArgument(state, 2), *child) : nullptr);
}

int AIScriptAPI_xml_removeElementChildAt(lua_State* state) {
    if (XMLNode* node = ReadElement(state, 1)) ReleaseAIScriptXMLNode(node->GetChild(ReadIntegerArgument(state, 2)));
    return 0;
}

int AIScriptAPI_xml_removeElementChild(lua_State* state) {
    XMLNode* node = ReadElement(state, 1);
    XMLNode* child = ReadElement(state, 2);
    if (node && child && child->Parent() == node) ReleaseAIScriptXMLNode(child);
    return 0;
}

int AIScriptAPI_xml_appendElementAttribute(lua_State* state) {
    XMLNode* node = ReadElement(state, 1);
    return PushAttributeResult(state,
                               node ? node->AppendAttr(ReadText(state, 2).GetText(), ReadText(state, 3).GetText()) : nullptr);
}

int AIScriptAPI_xml_removeElementAttributeAt(lua_State* state) {
    if (XMLNode* node = ReadElement(state, 1)) ReleaseAIScriptXMLAttribute(*node, node->GetAttr(ReadIntegerArgument(state, 2)));
    return 0;
}

int AIScriptAPI_xml_removeElementAttribute(lua_State* state) {
    XMLNode* node = ReadElement(state, 1);
    XMLAttr* attribute = ReadAttribute(state, 2);
    if (node && attribute) ReleaseAIScriptXMLAttribute(*node, attribute);
    return 0;
}

int AIScriptAPI_xml_getAttributeName(lua_State* state) {
    const XMLAttr* attribute = ReadAttribute(state, 1);
    return PushStringResult(state, attribute ? attribute->GetName().GetText() : "");
}

int AIScriptAPI_xml_setAttributeName(lua_State* state) {
    if (XMLAttr* attribute = ReadAttribute(state, 1)) attribute->SetName(ReadText(state, 2).GetText());
    return 0;
}

int AIScriptAPI_xml_getAttributeValue(lua_State* state) {
    const XMLAttr* attribute = ReadAttribute(state, 1);
    return PushStringResult(state, attribute ? attribute->GetValue().GetText() : "");
}

int AIScriptAPI_xml_setAttributeValue(lua_State* state) {
    if (XMLAttr* attribute = ReadAttribute(state, 1)) attribute->SetValue(ReadText(state, 2).GetText());
    return 0;
}

}  // namespace EngineCore
}  // namespace Velmora
