// Storing script values and releasing engine values under the scripts' temporary handles.
#include "EngineCore/HighLevel/AI/API/AIScriptAPIValue.h"

#include <cstdio>
#include <new>
#include <utility>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariableContents.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/XML/XMLObject.h"
#include "EngineCore/KVEX/KVEXAIVariable.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Strings/ScopedCLocale.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Copies script values into engine variables and tears down what those variables held without
// invalidating the scripts' temporary handles. The store and assign functions pick a case by value
// kind or declared type, and copy a table or hashtable source before anything is emptied, since it
// may lie inside the target. Old containers pass through a ReleaseScope, which parks them in one
// table that the script runtime then owns; detached XML nodes and attributes are handed over one
// by one instead. When the runtime has no temporary handles, memory is freed at once.
const char* const kAIScriptAPIValueSourcePath = "EngineCore/HighLevel/AI/API/AIScriptAPIValue";

// True for the three kinds of value that own a separate object a handle can point to. Numbers,
// texts, booleans and object IDs give false and can be overwritten directly.
bool HoldsContainer(const AIVariable& value) {
    return value.GetTableValue() || value.GetHashtableValue() || value.GetXMLValue();
}

// The running script call's runtime, when it has temporary handles that may designate what is
// released.
AIStack* HandleHoldingStack() {
    AIStack* stack = Kernel::GetInstance() ? Kernel::GetInstance()->GetCurrentAIStack() : nullptr;
    return stack && stack->GetTemporaryHandleCount() != 0 ? stack : nullptr;
}

// Frees object at once, or hands it to an owned temporary handle of that kind.
template <typename T>
void KeepOrFree(T* object, u32 kind) {
    AIStack* stack = HandleHoldingStack();
    // Ownership passes to the handle only if one was created; otherwise the object is still ours
    // and is freed here.
    if (!stack || stack->CreateTemporaryHandle(kind, object, true) == AIStack::kInvalidHandle) Free(object);
}

// Releases values, keeping the containers they hold in one table that the script runtime owns
// through an owned temporary handle, and so frees when it clears its handles. Without a runtime
// that has handles, nothing can designate a container and values are released at once.
class ReleaseScope {
public:
    // The runtime is looked up once, so everything released through one scope is treated alike:
    // either kept or freed.
    ReleaseScope() : pStack(HandleHoldingStack()) {}
    ~ReleaseScope() {
        if (!pKept) return;
        // One handle on the kept table covers every container gathered in it. If no handle can be
        // had, freeing the table frees those containers with it.
        if (pStack->CreateTemporaryHandle(AIStack::kHandleTable, pKept, true) == AIStack::kInvalidHandle) Free(pKept);
    }
    ReleaseScope(const ReleaseScope&) = delete;
    ReleaseScope& operator=(const ReleaseScope&) = delete;

    void Release(AIVariable& value) {
        if (!pStack || !HoldsContainer(value)) {
            value.SetType(AIVariable::kTypeNil);
            return;
        }
        // Nested containers are moved out before the outer one, so the kept table ends up flat.
        // Releasing {1, {2}} drops the 2, keeps the inner table at index 0, then keeps the emptied
        // outer table at index 1. A handle on either still points to a live, empty table.
        if (AIVariable::Table* table = value.GetTableValue()) Empty(*table);
        if (AIVariable::Hashtable* hashtable = value.GetHashtableValue()) Empty(*hashtable);
        Keep(value);
    }
    void Empty(AIVariable::Table& table) {
        for (AIVariable& element : table) {
            // Recurses through Release for nested containers only; plain elements need no keeping
            // and go with RemoveAll below.
            if (HoldsContainer(element)) Release(element);
        }
        // The containers have been moved out by now and their elements are nil, so this destroys
        // nothing a handle could designate.
        table.RemoveAll(false);
    }
    void Empty(AIVariable::Hashtable& hashtable) {
        for (u32 i = 0; i < hashtable.GetCount(); ++i) {
            if (HoldsContainer(hashtable.GetValueAt(i))) Release(hashtable.GetValueAt(i));
        }
        hashtable.RemoveAll(false);
    }

private:
    // Moves the value (its container pointer unchanged) into the kept table; value is left nil.
    void Keep(AIVariable& value) {
        // The kept table is allocated on the first container that needs it, so a scope that meets
        // none creates no handle.
        if (!pKept && !Alloc(pKept, true, kAIScriptAPIValueSourcePath, __LINE__, Memory::kCategoryAI)) {
            value.SetType(AIVariable::kTypeNil);
            return;
        }
        const u32 index = pKept->AddEmpty(1, false);
        if (index == kInvalidIndex) {
            value.SetType(AIVariable::kTypeNil);
            return;
        }
        // Constructed in place by a move, so the container changes owner but not address, which is
        // what keeps existing handles on it valid.
        new (&(*pKept)[index]) AIVariable(std::move(value));
    }

    AIStack* pStack;
    AIVariable::Table* pKept = nullptr;
};

// Gives value the type, releasing what it held when the type changes.
void Retype(AIVariable& value, AIVariable::Type type) {
    // A value that already has the type keeps its container, so handles on that container go on
    // pointing to the variable's current contents.
    if (value.GetType() == type) return;
    ReleaseAIScriptValue(value);
    value.SetType(type);
}

void StoreTable(AIVariable& target, const AIVariable::Table& source) {
    if (target.GetTableValue() == &source) return;
    // Copied before target releases anything: the source may lie inside it.
    AIVariable::Table copy(source);
    Retype(target, AIVariable::kTypeTable);
    AIVariable::Table* table = target.GetTableValue();
    if (!table) return;
    // The temporary scope ends with this statement, so the old contents are already handed to the
    // runtime before the swap. Swapping contents rather than containers leaves the target's table
    // at its address.
    ReleaseScope().Empty(*table);
    table->Swap(copy);
}

void StoreHashtable(AIVariable& target, const AIVariable::Hashtable& source) {
    if (target.GetHashtableValue() == &source) return;
    AIVariable::Hashtable copy;
    // A failed copy returns before the target is retyped or emptied, leaving it as it was.
    if (!copy.Copy(source)) return;
    Retype(target, AIVariable::kTypeHashtable);
    AIVariable::Hashtable* hashtable = target.GetHashtableValue();
    if (!hashtable) return;
    ReleaseScope().Empty(*hashtable);
    hashtable->Copy(copy);
}

void StoreXML(AIVariable& target, const XMLObject& source) {
    // An XML value holds no container: releasing the old value cannot reach the source.
    Retype(target, AIVariable::kTypeXML);
    XMLObject* xml = target.GetXMLValue();
    // The old top-level nodes are detached and kept before the content is replaced, so handles on
    // them survive. This is skipped when the source is the target's own XML object, which would
    // otherwise be emptied before it is read.
    if (xml && xml != &source) ReleaseAIScriptXMLTree(xml->GetDocument());
    ReplaceXMLContents(target, source);
}

template <typename T>
u32 NewOwnedContainer(u32 kind) {
    AIStack* stack = Kernel::GetInstance() ? Kernel::GetInstance()->GetCurrentAIStack() : nullptr;
    T* container = nullptr;
    // Without a current runtime nothing is allocated, because only a handle could own the
    // container.
    if (!stack || !Alloc(container, true, kAIScriptAPIValueSourcePath, __LINE__, Memory::kCategoryAI)) return 0;
    const u32 handle = stack->CreateTemporaryHandle(kind, container, true);
    if (handle != AIStack::kInvalidHandle) return handle;
    Free(container);
    return 0;
}

void StoreHandle(AIVariable& target, const Handle& handle) {
    // The kind is masked out of iKind because the field can carry other bits. An object handle
    // without its object still stores the empty reference 0, 0, whereas a container handle without
    // its container leaves the target untouched.
    switch (handle.iKind & AIStack::kHandleKindMask) {
        case AIStack::kHandleObject: {
            const Object* object = static_cast<const Object*>(handle.pObject);
            Retype(target, AIVariable::kTypeObject);
            if (object)
                target.SetObjectValue(object->GetScene() ? object->GetScene()->GetSceneID() : 0, object->GetID());
            else
                target.SetObjectValue(0, 0);
            return;
        }
        case AIStack::kHandleTable:
            if (handle.pObject) StoreTable(target, *static_cast<const AIVariable::Table*>(handle.pObject));
            return;
        case AIStack::kHandleHashtable:
            if (handle.pObject) StoreHashtable(target, *static_cast<const AIVariable::Hashtable*>(handle.pObject));
            return;
        case AIStack::kHandleXMLObject:
            if (handle.pObject) StoreXML(target, *static_cast<const XMLObject*>(handle.pObject));
            return;
        default:
            return;
    }
}
}  // namespace

void StoreAIScriptValue(AIVariable& target, const AIScriptValue& value) {
    switch (value.eKind) {
        case AIScriptValue::kBoolean:
            Retype(target, AIVariable::kTypeBoolean);
            target.SetBooleanValue(value.bBoolean);
            return;
        case AIScriptValue::kNumber:
            Retype(target, AIVariable::kTypeNumber);
            target.SetNumberValue(value.fNumber);
            return;
        case AIScriptValue::kString:
            Retype(target, AIVariable::kTypeString);
            target.SetStringValue(String(value.oText.GetText()));
            return;
        case AIScriptValue::kHandle:
            // A null entry means the light user data was no handle; the target is then not even
            // retyped.
            if (value.pHandle) StoreHandle(target, *value.pHandle);
            return;
        default:
            Retype(target, AIVariable::kTypeObject);
            target.SetObjectValue(0, 0);
            return;
    }
}

void ReleaseAIScriptValue(AIVariable& value) {
    // Only containers need a scope; for other values the runtime lookup is saved.
    if (HoldsContainer(value))
        ReleaseScope().Release(value);
    else
        value.SetType(AIVariable::kTypeNil);
}

void EmptyAIScriptTable(AIVariable::Table& table) { ReleaseScope().Empty(table); }

void EmptyAIScriptHashtable(AIVariable::Hashtable& hashtable) { ReleaseScope().Empty(hashtable); }

bool CopyAIScriptTable(AIVariable::Table& target, const AIVariable::Table& source) {
    if (&target == &source) return true;
    AIVariable::Table copy(source);
    // The copy constructor returns no status, so a short copy shows only in its count: 3 elements
    // copied out of 5 gives false, with the target not yet touched.
    if (copy.GetCount() != source.GetCount()) return false;
    ReleaseScope().Empty(target);
    target.Swap(copy);
    return true;
}

bool CopyAIScriptHashtable(AIVariable::Hashtable& target, const AIVariable::Hashtable& source) {
    if (&target == &source) return true;
    AIVariable::Hashtable copy;
    // Taken before the target is emptied, since the source may be a hashtable nested in it.
    if (!copy.Copy(source)) return false;
    ReleaseScope().Empty(target);
    return target.Copy(copy);
}

u32 NewOwnedAIScriptTable() { return NewOwnedContainer<AIVariable::Table>(AIStack::kHandleTable); }

u32 NewOwnedAIScriptHashtable() { return NewOwnedContainer<AIVariable::Hashtable>(AIStack::kHandleHashtable); }

void ReleaseAIScriptXMLNode(XMLNode* node) {
    if (!node) return;
    if (XMLNode* parent = node->Parent()) {
        // A node that could not be detached still belongs to its parent, so it must not be freed
        // here.
        if (!parent->DetachChild(node)) return;
    }
    KeepOrFree(node, AIStack::kHandleXMLElement);
}

void ReleaseAIScriptXMLChildAt(XMLNode& parent, u32 index) {
    if (XMLNode* child = parent.DetachChildAt(index)) KeepOrFree(child, AIStack::kHandleXMLElement);
}

void ReleaseAIScriptXMLAttribute(XMLNode& owner, XMLAttr* attribute) {
    // Freed or kept only once the owner has let go of it; an attribute that owner does not detach
    // is left alone.
    if (attribute && owner.DetachAttr(attribute)) KeepOrFree(attribute, AIStack::kHandleXMLAttribute);
}

// Works from the last child to the first, so the index stays right as the count shrinks.
void ReleaseAIScriptXMLTree(XMLNode& document) {
    while (document.GetChildCount() > 0) ReleaseAIScriptXMLChildAt(document, document.GetChildCount() - 1);
}

bool AssignAIScriptValue(AIVariable& variable, const AIScriptValue& value) {
    const Handle* handle = value.eKind == AIScriptValue::kHandle ? value.pHandle : nullptr;
    // Kind 0 stands for no handle and matches none of the kinds tested below, so a matching kind
    // also proves that handle is not null and may be dereferenced.
    const u32 kind = handle ? handle->iKind & AIStack::kHandleKindMask : 0;
    switch (variable.GetType()) {
        case AIVariable::kTypeNumber: {
            if (value.eKind == AIScriptValue::kNumber) {
                variable.SetNumberValue(value.fNumber);
                return true;
            }
            if (value.eKind != AIScriptValue::kString) return false;
            // Read as native code reads a text: whole, white space after it allowed.
            KVEX::AIVariable text = {};
            text.iTag = KVEX::AIVariable::kTagString;
            text.szString = value.oText.GetText();
            // The whole text has to be a number: "12.5 " is stored as 12.5, while "12abc" is
            // refused and the variable keeps its value.
            if (!text.IsNumberValue()) return false;
            variable.SetNumberValue(text.GetNumberValue());
            return true;
        }
        case AIVariable::kTypeString: {
            if (value.eKind == AIScriptValue::kString) {
                // Kept up to its first NUL, as every engine text.
                variable.SetStringValue(String(value.oText.GetText()));
                return true;
            }
            if (value.eKind != AIScriptValue::kNumber) return false;
            char number[32];
            // Held while formatting so that the decimal separator is a point whatever the process
            // locale: 0.5 gives "0.5". "%g" keeps six significant digits, so 1234567 becomes
            // "1.23457e+06", and 32 characters are ample.
            const ScopedCLocale locale;
            std::snprintf(number, sizeof(number), "%g", static_cast<double>(value.fNumber));
            variable.SetStringValue(String(number));
            return true;
        }
        case AIVariable::kTypeBoolean:
            // No conversion from other kinds: the number 1 or the text "true" is refused.
            if (value.eKind != AIScriptValue::kBoolean) return false;
            variable.SetBooleanValue(value.bBoolean);
            return true;
        case AIVariable::kTypeTable:
            if (kind != AIStack::kHandleTable || !handle->pObject) return false;
            // Through the packages' rules: handles on the old contents stay valid for the call. A copy
            // that could not be made leaves the variable as it was and is no success.
            if (AIVariable::Table* table = variable.GetTableValue())
                return CopyAIScriptTable(*table, *static_cast<const AIVariable::Table*>(handle->pObject));
            return false;
        case AIVariable::kTypeHashtable:
            if (kind != AIStack::kHandleHashtable || !handle->pObject) return false;
            if (AIVariable::Hashtable* hashtable = variable.GetHashtableValue())
                return CopyAIScriptHashtable(*hashtable, *static_cast<const AIVariable::Hashtable*>(handle->pObject));
            return false;
        case AIVariable::kTypeXML:
            if (kind != AIStack::kHandleXMLObject || !handle->pObject) return false;
            ReplaceXMLContents(variable, *static_cast<const XMLObject*>(handle->pObject));
            return true;
        case AIVariable::kTypeObject: {
            // Nil clears the reference. Only object variables accept it; the other declared types
            // refuse nil.
            if (value.eKind == AIScriptValue::kNil) {
                variable.SetObjectValue(0, 0);
                return true;
            }
            if (kind != AIStack::kHandleObject) return false;
            const Object* object = static_cast<const Object*>(handle->pObject);
            if (object)
                variable.SetObjectValue(object->GetScene() ? object->GetScene()->GetSceneID() : 0, object->GetID());
            else
                variable.SetObjectValue(0, 0);
            return true;
        }
        // A variable of nil type has no declared type to suit, so every value is refused.
        default:
            return false;
    }
}

}  // namespace EngineCore
}  // namespace Velmora
