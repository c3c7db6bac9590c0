// The "xml" package's native bindings, over AIScriptAPIXML as their script twins: handles are
// kind-checked as the script bindings check them, texts come back in the native string pool.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPINativeValue.h"
#include "EngineCore/HighLevel/AI/API/XML/AIScriptAPIXML.h"
#include "EngineCore/HighLevel/AI/API/XML/AIScriptAPI_XML.h"

namespace Velmora {
namespace EngineCore {

// A document handle (kind 12).
template <>
struct AIScriptAPINativeArgument<XMLObject*> {
    // The kind mask has the document bit alone, so any other kind is refused before the cast.
    // Positions count from 0 here, whereas the Lua readers count from 1.
    static XMLObject* Read(int argc, const KVEX::AIVariable* args, int index) {
        return static_cast<XMLObject*>(ReadNativeHandle(argc, args, index, 1u << AIStack::kHandleXMLObject));
    }
};

// An element handle, or a document handle standing for its document node.
template <>
struct AIScriptAPINativeArgument<XMLNode*> {
    // Must accept the same two kinds as the Lua reader for nodes, or a handle would work from a
    // script and fail from a plug-in.
    static XMLNode* Read(int argc, const KVEX::AIVariable* args, int index) {
        const Handle* handle = ReadNativeHandleEntry(argc, args, index);
        // Covers both an argument that gives no handle entry and an entry that holds no object.
        if (!handle || !handle->pObject) return nullptr;
        // The mask drops any other bits stored beside the kind. The untyped pointer may be cast
        // only after this, since the kind tells what it points to.
        switch (handle->iKind & AIStack::kHandleKindMask) {
            case AIStack::kHandleXMLElement:
                return static_cast<XMLNode*>(handle->pObject);
            case AIStack::kHandleXMLObject:
                // The node returned lies within the document object, so it is valid only as long
                // as that object lives and must not be freed by itself.
                return &static_cast<XMLObject*>(handle->pObject)->GetDocument();
            default:
                // Attribute handles end up here too, and the operation then sees a null node.
                return nullptr;
        }
    }
};

template <>
struct AIScriptAPINativeArgument<XMLAttr*> {
    // Reads by the attribute bit alone; an element handle in this position gives no attribute.
    static XMLAttr* Read(int argc, const KVEX::AIVariable* args, int index) {
        return static_cast<XMLAttr*>(ReadNativeHandle(argc, args, index, 1u << AIStack::kHandleXMLAttribute));
    }
};

int KVEX_AIScriptAPI_xml_newInstance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // Written by hand because the operation returns a bare handle number, which has to be stored
    // as a handle and not as a number. It is 0 when no document could be made.
    return WriteNativeNewContainer(results[0], AIScriptAPIXML::NewInstance());
}

// A name that is neither a string nor a number is not given: the first child of any name.
int KVEX_AIScriptAPI_xml_getElementFirstChildWithName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The name is the second argument, at position 1, after the element at position 0.
    const u8 tag = NativeArgument(argc, args, 1).iTag;
    // Numbers count as given because Lua also lets a number stand in for a string, so both sides
    // agree on what a name is.
    const bool given = tag == KVEX::AIVariable::kTagString || tag == KVEX::AIVariable::kTagNumber;
    // The text is read only when one was given; otherwise null asks for any name. Anything
    // temporary made for it lasts until the whole expression ends, which is after the operation
    // has used the pointer.
    return AIScriptAPIWriteNativeResult(results, AIScriptAPIXML::GetElementFirstChildWithName(
                                                     AIScriptAPINativeArgument<XMLNode*>::Read(argc, args, 0),
                                                     given ? ReadNativeText(argc, args, 1).GetText() : nullptr));
}

// The remaining functions share one path: the template reads each argument by its parameter type,
// through the readers above for handles, calls the operation and writes its result. A new
// parameter type needs its own reader, placed before the first binding that uses it.
int KVEX_AIScriptAPI_xml_getRootElement(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::GetRootElement>(argc, args, results);
}
// Returns no value to the plug-in; afterwards the document holds just a fresh root element.
int KVEX_AIScriptAPI_xml_empty(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::Empty>(argc, args, results);
}
// The operation returns a String by value, which dies with the call, so its text has to be copied
// out before the plug-in can use it.
int KVEX_AIScriptAPI_xml_toString(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::ToString>(argc, args, results);
}
// After a false result the document is either unchanged, when the text was empty, or reduced to
// its root, when it did not parse.
int KVEX_AIScriptAPI_xml_createFromString(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::CreateFromString>(argc, args, results);
}
// Overwrites the object's transfer file, which a download for the same object would also use.
int KVEX_AIScriptAPI_xml_send(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::Send>(argc, args, results);
}
// Resets the stored status, so a plug-in that starts a second download loses the result of the
// first.
int KVEX_AIScriptAPI_xml_receive(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::Receive>(argc, args, results);
}
int KVEX_AIScriptAPI_xml_getSendStatus(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::GetSendStatus>(argc, args, results);
}
// Has to be called until it gives 1 or a negative value; without that poll the downloaded text
// never reaches the document.
int KVEX_AIScriptAPI_xml_getReceiveStatus(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::GetReceiveStatus>(argc, args, results);
}
// The first document is overwritten with the content of the second, which stays as it was.
int KVEX_AIScriptAPI_xml_copy(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::Copy>(argc, args, results);
}
// Also accepts a document handle, in which case the name is that of the document node and not of
// its root element.
int KVEX_AIScriptAPI_xml_getElementName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::GetElementName>(argc, args, results);
}
int KVEX_AIScriptAPI_xml_setElementName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::SetElementName>(argc, args, results);
}
int KVEX_AIScriptAPI_xml_getElementValue(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::GetElementValue>(argc, args, results);
}
int KVEX_AIScriptAPI_xml_setElementValue(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::SetElementValue>(argc, args, results);
}
int KVEX_AIScriptAPI_xml_getElementChildCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::GetElementChildCount>(argc, args, results);
}
// Child positions count from 0, as shown by the insertion rules, where index 0 is the first child.
int KVEX_AIScriptAPI_xml_getElementChildAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::GetElementChildAt>(argc, args, results);
}
int KVEX_AIScriptAPI_xml_getElementAttributeCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::GetElementAttributeCount>(argc, args, results);
}
int KVEX_AIScriptAPI_xml_getElementAttributeAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::GetElementAttributeAt>(argc, args, results);
}
int KVEX_AIScriptAPI_xml_getElementAttributeWithName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::GetElementAttributeWithName>(argc, args, results);
}
// Gives nil for a root element, so a loop that climbs to the top can use that as its end.
int KVEX_AIScriptAPI_xml_getElementParent(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::GetElementParent>(argc, args, results);
}
int KVEX_AIScriptAPI_xml_getElementFirstChild(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::GetElementFirstChild>(argc, args, results);
}
int KVEX_AIScriptAPI_xml_getElementNextSibling(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::GetElementNextSibling>(argc, args, results);
}
int KVEX_AIScriptAPI_xml_getElementNextSiblingWithName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::GetElementNextSiblingWithName>(argc, args, results);
}
// Nil means that nothing was added, for instance because the parent handle was bad.
int KVEX_AIScriptAPI_xml_appendElementChild(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::AppendElementChild>(argc, args, results);
}
// An index beyond the last child is not an error; the new element goes to the end.
int KVEX_AIScriptAPI_xml_insertElementChildAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::InsertElementChildAt>(argc, args, results);
}
// Works on a copy, so to move an element the plug-in has to add it to the new parent and then
// remove it from the old one.
int KVEX_AIScriptAPI_xml_appendElementChildElement(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::AppendElementChildElement>(argc, args, results);
}
int KVEX_AIScriptAPI_xml_insertElementChildElementAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::InsertElementChildElementAt>(argc, args, results);
}
int KVEX_AIScriptAPI_xml_removeElementChildAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::RemoveElementChildAt>(argc, args, results);
}
// Both handles are needed, as the operation compares the child's parent with the first one before
// it removes anything.
int KVEX_AIScriptAPI_xml_removeElementChild(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::RemoveElementChild>(argc, args, results);
}
int KVEX_AIScriptAPI_xml_appendElementAttribute(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::AppendElementAttribute>(argc, args, results);
}
int KVEX_AIScriptAPI_xml_removeElementAttributeAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::RemoveElementAttributeAt>(argc, args, results);
}
// The attribute is named by its handle, which avoids the shift in positions that removing by index
// causes.
int KVEX_AIScriptAPI_xml_removeElementAttribute(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::RemoveElementAttribute>(argc, args, results);
}
int KVEX_AIScriptAPI_xml_getAttributeName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::GetAttributeName>(argc, args, results);
}
// A bad attribute handle makes this a silent no-op, as there is no result to report it.
int KVEX_AIScriptAPI_xml_setAttributeName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::SetAttributeName>(argc, args, results);
}
int KVEX_AIScriptAPI_xml_getAttributeValue(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::GetAttributeValue>(argc, args, results);
}
int KVEX_AIScriptAPI_xml_setAttributeValue(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::SetAttributeValue>(argc, args, results);
}
// The resource is named by text, and the reference taken to it is released before the call
// returns, so the plug-in has nothing to clean up.
int KVEX_AIScriptAPI_xml_createFromResource(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIXML::CreateFromResource>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
