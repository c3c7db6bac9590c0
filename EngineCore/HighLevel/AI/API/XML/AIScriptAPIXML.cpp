// The "xml" package's operations over XML objects, nodes and attributes, and its exchanges through
// the kernel's cache bridge.
#include "EngineCore/HighLevel/AI/API/XML/AIScriptAPIXML.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIValue.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Core/XML/XMLDisplayOptions.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Carries out the work behind the script and native XML bindings: loading, copying, editing,
// printing and transferring documents. Operations that replace a document first hand its old tree
// to the release helpers, because handles given out earlier in the same call may still point into
// it. Nodes and attributes go back paired with their handle kind, and a null pointer stands for
// "nothing found". Transfers go through a cache file named after the object's token: Send writes
// and uploads it, while Receive only starts a download. GetReceiveStatus must then be polled,
// since it is the call that parses the finished file into the document.
const char* const kAIScriptAPIXMLSourcePath = "EngineCore/HighLevel/AI/API/XML/AIScriptAPIXML";
// The common prefix of the names that CacheName builds, and so part of the key that ties a status
// query to its transfer.
const char* const kTemporaryCacheKey = "Velmora@@Cache@@Temp";
// The log category of failed downloads of XML documents.
constexpr int kLogCategoryXMLReceive = 102;
// Given only to a root that EnsureRoot adds; a document loaded with nodes of its own keeps the
// root name from its text.
const char* const kRootName = "xml";

// The kind travels with the pointer so that a binding can make the right sort of handle from it. A
// null node is allowed and reaches the script as nil.
AIScriptAPIHandleResult Element(XMLNode* node) { return {AIStack::kHandleXMLElement, node}; }
AIScriptAPIHandleResult Attribute(XMLAttr* attribute) { return {AIStack::kHandleXMLAttribute, attribute}; }

// Where an inserted node goes: before the child at index 0, after the child at a higher index, last
// when there is no child at index. source is a new node to adopt or, with copy, a node to copy.
template <typename Node>
XMLNode* InsertAt(XMLNode& parent, u32 index, Node source) {
    // With children A, B and C, index 0 puts the new node before A, index 1 puts it after B, so at
    // position 2, and index 5 finds no reference and puts it after C.
    XMLNode* reference = parent.GetChild(index);
    // Index 0 in a parent without children has no reference either, so it falls through to the
    // append case below.
    if (index == 0 && reference) return parent.InsertBeforeChild(reference, source);
    return parent.InsertAfterChild(reference, source);
}
}  // namespace

void AIScriptAPIXML::EnsureRoot(XMLObject& xml) {
    // A document that already has nodes is left alone, so this can be called after each load,
    // whether or not the load worked.
    if (xml.IsEmpty()) xml.GetDocument().AppendChild(kRootName, "");
}

// A token of 42 gives "Velmora@@Cache@@Temp/42.xml". The longest name is 20 characters of prefix,
// a slash, 20 digits and 4 of extension, 45 in all, which fits the buffer with its terminator.
// Sending and receiving use the same name, so an object has one transfer file for both directions.
String AIScriptAPIXML::CacheName(const XMLObject& xml) {
    char name[64];
    // The cast makes the token's type match PRIu64 exactly, as a variadic call does not convert
    // it.
    snprintf(name, sizeof(name), "%s/%" PRIu64 ".xml", kTemporaryCacheKey, static_cast<uint64_t>(xml.GetToken()));
    return String(name);
}

u32 AIScriptAPIXML::NewInstance() {
    AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    XMLObject* xml = nullptr;
    // The stack is tested before the allocation, so nothing has to be freed when no game is
    // running.
    if (!stack || !Alloc(xml, true, kAIScriptAPIXMLSourcePath, __LINE__, Memory::kCategoryAI)) return 0;
    EnsureRoot(*xml);
    // The last argument makes the handle the owner of the document, so this code must not free it
    // once a valid handle exists.
    const u32 handle = stack->CreateTemporaryHandle(AIStack::kHandleXMLObject, xml, true);
    if (handle != AIStack::kInvalidHandle) return handle;
    // No handle took the document over, so it still belongs to this method and would leak if it
    // were not freed here.
    Free(xml);
    return 0;
}

AIScriptAPIHandleResult AIScriptAPIXML::GetRootElement(XMLObject* xml) {
    return Element(xml ? xml->GetDocument().RootElement() : nullptr);
}

void AIScriptAPIXML::Empty(XMLObject* xml) {
    if (!xml) return;
    // This must come before anything rebuilds the document: destroying the nodes directly would
    // leave the current call's handles pointing at freed memory.
    ReleaseAIScriptXMLTree(xml->GetDocument());
    EnsureRoot(*xml);
}

bool AIScriptAPIXML::CreateFromString(XMLObject* xml, StringView text) {
    // Both refusals come before the release below, which is why they leave the old content in
    // place.
    if (!xml || text.IsEmpty()) return false;
    ReleaseAIScriptXMLTree(xml->GetDocument());
    // The result is kept aside because the root has to be restored after a failed parse as well;
    // false therefore still leaves a document that can be edited.
    const bool ok = xml->CreateFromString(text.GetText());
    EnsureRoot(*xml);
    return ok;
}

bool AIScriptAPIXML::CreateFromResource(XMLObject* xml, StringView name) {
    if (!xml) return false;
    Resource* resource = AIScriptAPIGetResource(Resource::kTypeXML, name);
    // An unknown resource name ends here with the old document intact, whereas a resource that is
    // found but does not load has already cost the document its old tree.
    if (!resource) return false;
    ReleaseAIScriptXMLTree(xml->GetDocument());
    const bool ok = xml->CreateFromResource(resource);
    // Gives back the reference obtained from the lookup, on success and failure alike, once the
    // document no longer needs the resource for loading.
    resource->Release();
    EnsureRoot(*xml);
    return ok;
}

void AIScriptAPIXML::Copy(XMLObject* xml, XMLObject* source) {
    // Copying a document onto itself would replace its nodes with equal ones and detach the
    // handles to them for no gain.
    if (!xml || !source || xml == source) return;
    // Copied aside first: a source too deep to copy leaves the document as it was.
    XMLDoc copy;
    if (!copy.Copy(&source->GetDocument())) return;
    ReleaseAIScriptXMLTree(xml->GetDocument());
    // A second deep copy is needed because the local document and its nodes are destroyed on
    // return.
    xml->GetDocument().Copy(&copy);
}

String AIScriptAPIXML::ToString(XMLNode* node) {
    Buffer text;
    // A null node, a failed print and an empty print all give the same empty string, so a caller
    // can't tell them apart.
    if (!node || !node->AppendXML(text, XMLDisplayOptions::GetDefault()) || text.GetSize() == 0) return String();
    const char* data = reinterpret_cast<const char*>(text.GetData());
    u32 begin = 0, end = text.GetSize();
    // Tabs are not in the set and stay. For "\r\n <a/>\n", 8 characters long, begin moves to 3 and
    // end to 7, which leaves the 4 characters of "<a/>".
    auto cut = [](char c) { return c == '\r' || c == '\n' || c == ' '; };
    while (begin < end && cut(data[begin])) ++begin;
    while (end > begin && cut(data[end - 1])) --end;
    String result;
    // Text made up only of trimmed characters ends with begin equal to end, and the result then
    // stays empty.
    if (end > begin) result.AddData(end - begin, data + begin);
    return result;
}

bool AIScriptAPIXML::Send(XMLObject* xml, StringView uri) {
    if (!xml) return false;
    Kernel* kernel = Kernel::GetInstance();
    const String name = CacheName(*xml);
    Buffer content;
    // The file holds the document as it stands now; edits made after this call are not part of
    // what is sent.
    xml->DumpToBuffer(content);
    // Without the cache file there is nothing to upload, so the host is not asked to send.
    // Progress is read later through GetSendStatus, which rebuilds the same name.
    if (!kernel->CreateCacheFile(name, content)) return false;
    return kernel->SendCacheFile(name, String(uri.GetText()));
}

bool AIScriptAPIXML::Receive(XMLObject* xml, StringView uri, StringView header) {
    // strpbrk finds the first CR or LF anywhere in the header, so an empty header passes.
    if (!xml || std::strpbrk(header.GetText(), "\r\n")) return false;
    Kernel* kernel = Kernel::GetInstance();
    const String name = CacheName(*xml);
    // The old file and the old status must both go before the new request starts. A leftover
    // status of 1 or -3 would make GetReceiveStatus report the previous transfer and never look at
    // this one.
    kernel->DeleteCacheFile(name);
    xml->SetStatus(0);
    if (!kernel->CreateCacheFile(name, Buffer())) return false;
    // The call returns true once the request is handed over; whether the document arrived and
    // parsed is known only from GetReceiveStatus.
    kernel->AddCacheFile(name, String(uri.GetText()), String(header.GetText()), false);
    return true;
}

float AIScriptAPIXML::GetSendStatus(XMLObject* xml) {
    return xml ? Kernel::GetInstance()->GetCacheFileSendStatus(CacheName(*xml)) : -1.0f;
}

float AIScriptAPIXML::GetReceiveStatus(XMLObject* xml) {
    if (!xml) return -1.0f;
    // A status other than 0 is the final result of an earlier parse, so the cache is not asked
    // again and the file is not parsed twice.
    if (xml->GetStatus() != 0) return xml->GetStatus();
    Kernel* kernel = Kernel::GetInstance();
    const String name = CacheName(*xml);
    const float status = kernel->GetCacheFileStatus(name);
    // Only exactly 1 counts as complete. Partial progress such as 0.5, or any error value from the
    // host, is passed on without being stored, so the next call asks again.
    if (status != 1.0f) return status;
    // From here on the old content is given up, even if the downloaded file turns out not to
    // parse.
    ReleaseAIScriptXMLTree(xml->GetDocument());
    const String path = Kernel::BuildCompleteFileNameForCaching(name);
    if (xml->CreateFromFile(path.GetText())) {
        xml->SetStatus(1);
    } else {
        // The parse details are read from the document itself, so this has to happen before
        // anything else is loaded into it.
        const XMLParseInfo& info = xml->GetDocument().GetParseInfo();
        Log::WarningF(kLogCategoryXMLReceive, "Parse XML failed : %s",
                      info.bErrorOccurred && !info.sErrorText.IsEmpty() ? info.sErrorText.GetText() : "unknown error");
        // Keeps a parse failure distinct from the -1 that a null object gives.
        xml->SetStatus(-3);
    }
    // The file can go only after the parse has read it, and it goes after a failure too, as the
    // outcome is now held in the status.
    kernel->DeleteCacheFile(name);
    return xml->GetStatus();
}

// The text is handed back without a copy, so it has to be used before the element is renamed or
// freed.
const char* AIScriptAPIXML::GetElementName(XMLNode* node) { return node ? node->GetName().GetText() : ""; }

void AIScriptAPIXML::SetElementName(XMLNode* node, StringView name) {
    if (node) node->SetName(name.GetText());
}

const char* AIScriptAPIXML::GetElementValue(XMLNode* node) { return node ? node->GetValue().GetText() : ""; }

void AIScriptAPIXML::SetElementValue(XMLNode* node, StringView value) {
    if (node) node->SetValue(value.GetText());
}

u32 AIScriptAPIXML::GetElementChildCount(XMLNode* node) { return node ? node->GetChildCount() : 0; }

AIScriptAPIHandleResult AIScriptAPIXML::GetElementChildAt(XMLNode* node, u32 index) {
    // An index past the last child finds no node and gives nil.
    return Element(node ? node->GetChild(index) : nullptr);
}

u32 AIScriptAPIXML::GetElementAttributeCount(XMLNode* node) { return node ? node->GetAttrCount() : 0; }

AIScriptAPIHandleResult AIScriptAPIXML::GetElementAttributeAt(XMLNode* node, u32 index) {
    return Attribute(node ? node->GetAttr(index) : nullptr);
}

AIScriptAPIHandleResult AIScriptAPIXML::GetElementAttributeWithName(XMLNode* node, StringView name) {
    return Attribute(node ? node->GetAttr(name.GetText()) : nullptr);
}

AIScriptAPIHandleResult AIScriptAPIXML::GetElementParent(XMLNode* node) {
    XMLNode* parent = node ? node->Parent() : nullptr;
    // The parent of a root element is the document node, which is not of the element kind, so
    // walking upwards stops at the root.
    return Element(parent && parent->GetKind() == XMLNode::kKindElement ? parent : nullptr);
}

AIScriptAPIHandleResult AIScriptAPIXML::GetElementFirstChild(XMLNode* node) {
    return Element(node ? node->FirstChild() : nullptr);
}

AIScriptAPIHandleResult AIScriptAPIXML::GetElementNextSibling(XMLNode* node) {
    // The null name switches the name filter off.
    return Element(node ? node->NextSiblingElement(nullptr) : nullptr);
}

// The name is a plain pointer, not a StringView, so that null can mean "any name"; this is why
// both bindings of this operation are written by hand.
AIScriptAPIHandleResult AIScriptAPIXML::GetElementFirstChildWithName(XMLNode* node, const char* name) {
    return Element(node ? node->FirstChildElement(name) : nullptr);
}

AIScriptAPIHandleResult AIScriptAPIXML::GetElementNextSiblingWithName(XMLNode* node, StringView name) {
    return Element(node ? node->NextSiblingElement(name.GetText()) : nullptr);
}

AIScriptAPIHandleResult AIScriptAPIXML::AppendElementChild(XMLNode* node, StringView name, StringView value) {
    return Element(node ? node->AppendChild(name.GetText(), value.GetText()) : nullptr);
}

AIScriptAPIHandleResult AIScriptAPIXML::InsertElementChildAt(XMLNode* node, u32 index, StringView name,
                                                             StringView value) {
    if (!node) return Element(nullptr);
    // The new node has no parent yet and belongs to this method until an insertion succeeds.
    XMLNode* child = XMLNode::CreateNode(name.GetText(), value.GetText());
    if (!child) return Element(nullptr);
    XMLNode* inserted = InsertAt(*node, index, child);
    // A refused insertion leaves ownership here. After a successful one the parent owns the child,
    // and freeing it would leave a dangling node in the tree.
    if (!inserted) Free(child);
    return Element(inserted);
}

AIScriptAPIHandleResult AIScriptAPIXML::AppendElementChildElement(XMLNode* node, XMLNode* child) {
    // The cast to a const reference picks the overload that copies. The child stays where it was,
    // and the result is the new copy.
    return Element(node && child ? node->AppendChild(static_cast<const XMLNode&>(*child)) : nullptr);
}

AIScriptAPIHandleResult AIScriptAPIXML::InsertElementChildElementAt(XMLNode* node, u32 index, XMLNode* child) {
    // The template argument has to be spelled out: deduction would yield a plain XMLNode and pass
    // the child by value.
    return Element(node && child ? InsertAt<const XMLNode&>(*node, index, *child) : nullptr);
}

void AIScriptAPIXML::RemoveElementChildAt(XMLNode* node, u32 index) {
    if (node) ReleaseAIScriptXMLChildAt(*node, index);
}

void AIScriptAPIXML::RemoveElementChild(XMLNode* node, XMLNode* child) {
    // Only a direct child is removed; a deeper descendant, or a node of another tree, fails the
    // parent test and is left alone.
    if (node && child && child->Parent() == node) ReleaseAIScriptXMLNode(child);
}

AIScriptAPIHandleResult AIScriptAPIXML::AppendElementAttribute(XMLNode* node, StringView name, StringView value) {
    return Attribute(node ? node->AppendAttr(name.GetText(), value.GetText()) : nullptr);
}

void AIScriptAPIXML::RemoveElementAttributeAt(XMLNode* node, u32 index) {
    if (node) ReleaseAIScriptXMLAttribute(*node, node->GetAttr(index));
}

// Takes the attribute by pointer where the method above finds it by index; both end in the same
// release helper.
void AIScriptAPIXML::RemoveElementAttribute(XMLNode* node, XMLAttr* attribute) {
    if (node && attribute) ReleaseAIScriptXMLAttribute(*node, attribute);
}

const char* AIScriptAPIXML::GetAttributeName(XMLAttr* attribute) {
    return attribute ? attribute->GetName().GetText() : "";
}

void AIScriptAPIXML::SetAttributeName(XMLAttr* attribute, StringView name) {
    if (attribute) attribute->SetName(name.GetText());
}

// As with element names, the text is not copied and must be used before the attribute changes.
const char* AIScriptAPIXML::GetAttributeValue(XMLAttr* attribute) {
    return attribute ? attribute->GetValue().GetText() : "";
}

void AIScriptAPIXML::SetAttributeValue(XMLAttr* attribute, StringView value) {
    if (attribute) attribute->SetValue(value.GetText());
}

}  // namespace EngineCore
}  // namespace Velmora
