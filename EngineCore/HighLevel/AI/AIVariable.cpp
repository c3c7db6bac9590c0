// AIVariable: changing the type, strings, deep copies, comparison and object values.
#include "EngineCore/HighLevel/AI/AIVariable.h"

#include <cstring>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/XML/XMLObject.h"
#include "EngineCore/LowLevel/Core/Strings/StringManager.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kAIVariableSourcePath = "EngineCore/HighLevel/AI/AIVariable";
}  // namespace

HostCallback<AIVariable::ObjectLookup> AIVariable::oObjectLookup;

void AIVariable::SetType(Type type) {
    if (type == iType) return;
    ReleasePayload();
    // Both payload words are cleared whatever the new type, so through the unions the value reads
    // as 0.0, false, the empty string, object ID 0 or a null container until something fills it.
    iStringLength = 0;
    pString = nullptr;
    iType = type <= kTypeXML ? type : kTypeNil;
    switch (iType) {
        case kTypeTable:
            Alloc(pTable, true, kAIVariableSourcePath, __LINE__, Memory::kCategoryAI);
            break;
        case kTypeHashtable:
            Alloc(pHashtable, true, kAIVariableSourcePath, __LINE__, Memory::kCategoryAI);
            break;
        case kTypeXML:
            Alloc(pXML, true, kAIVariableSourcePath, __LINE__, Memory::kCategoryAI);
            break;
        default:
            break;
    }
}

// Goes by the current type, so SetType calls it before changing iType and clears the payload words
// afterwards. Numbers, booleans and object identifiers own nothing and fall to the default.
void AIVariable::ReleasePayload() {
    switch (iType) {
        case kTypeString:
            if (pString) StringManager::GetInstance()->ReleaseBuffer(iStringLength, pString);
            break;
        case kTypeTable:
            // The array's destructor sets its elements to nil and frees its storage.
            Free(pTable);
            break;
        case kTypeHashtable:
            Free(pHashtable);
            break;
        case kTypeXML:
            Free(pXML);
            break;
        default:
            break;
    }
}

void AIVariable::SetStringValue(const String& value) {
    // An empty String is passed as length 0 whatever its own length says, so it takes the path
    // without a buffer.
    SetStringBytes(value.GetBuffer(), value.IsEmpty() ? 0 : value.GetLength());
}

void AIVariable::SetStringBytes(const char* text, u32 length) {
    SetType(kTypeString);
    // A buffer of the right size is reused, and memmove below allows text to overlap it.
    if (length != iStringLength) {
        if (pString) StringManager::GetInstance()->ReleaseBuffer(iStringLength, pString);
        iStringLength = 0;
        if (length == 0) return;
        pString = StringManager::GetInstance()->GetBuffer(length);
        if (!pString) return;
        // Set only once the buffer exists, so a failed request leaves a valid empty string.
        iStringLength = length;
    }
    if (length == 0) return;
    // For the bytes "ab", NUL, "d", NUL with length 5, textLength is 2: two bytes are copied and
    // three zeroed. The comparison runs over the whole buffer, so no stale bytes may remain behind
    // the text.
    const size_t textLength = strnlen(text, length);
    std::memmove(pString, text, textLength);
    std::memset(pString + textLength, 0, length - textLength);
}

AIVariable& AIVariable::operator=(const AIVariable& source) {
    // The copy is built aside and swapped in, so the source may be this value or lie inside it.
    AIVariable copy;
    copy.CopyPayload(source);
    // The old payload now sits in copy and is released when it goes out of scope. Assigning a
    // table's own first element to the table therefore destroys the source only after it has been
    // copied.
    SwapBytes(copy);
    return *this;
}

void AIVariable::SwapBytes(AIVariable& other) {
    unsigned char bytes[sizeof(AIVariable)];
    std::memcpy(bytes, static_cast<const void*>(this), sizeof(AIVariable));
    std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(AIVariable));
    std::memcpy(static_cast<void*>(&other), bytes, sizeof(AIVariable));
}

// Expects a fresh nil value, as operator= gives it: SetType keeps a container of the same type,
// and table elements would then be appended to the old ones.
void AIVariable::CopyPayload(const AIVariable& source) {
    SetType(source.GetType());
    iFlags = source.iFlags;
    iStatus = source.iStatus;
    switch (iType) {
        case kTypeNumber:
            fNumber = source.fNumber;
            break;
        case kTypeBoolean:
            iBoolean = source.iBoolean & 1;
            break;
        case kTypeString:
            SetStringBytes(source.pString, source.pString ? source.iStringLength : 0);
            break;
        case kTypeTable:
            if (pTable && source.pTable) {
                if (source.pTable->GetCount() > 0) pTable->Grow(source.pTable->GetCount());
                for (const AIVariable& element : *source.pTable) pTable->Add(element);
            }
            break;
        case kTypeHashtable:
            if (pHashtable && source.pHashtable) pHashtable->Copy(*source.pHashtable);
            break;
        case kTypeObject:
            // Only an object that resolves now is copied. If the source holds scene 3, object 17
            // and the lookup finds nothing, the copy keeps 0 and 0, whereas a move would keep the
            // identifiers.
            if (const Object* object = source.GetObjectValue()) {
                iSceneID = object->GetScene() ? object->GetScene()->GetSceneID() : 0;
                iObjectID = object->GetID();
            }
            break;
        case kTypeXML:
            if (pXML && source.pXML) {
                if (Resource* xmlTemplate = source.pXML->GetXMLTemplate())
                    pXML->CreateFromResource(xmlTemplate);
                else
                    pXML->GetDocument().Copy(&source.pXML->GetDocument());
            }
            break;
        default:
            break;
    }
}

bool AIVariable::operator==(const AIVariable& other) const {
    if (iType != other.iType) return false;
    switch (iType) {
        case kTypeNumber:
            return fNumber == other.fNumber;
        case kTypeString:
            // The length test comes first so that memcmp is not given the null buffers of empty
            // strings.
            return iStringLength == other.iStringLength &&
                   (iStringLength == 0 || std::memcmp(pString, other.pString, iStringLength) == 0);
        case kTypeBoolean:
            // Only the lowest bit counts: 3 and 1 are equal, since 3 ^ 1 is 2 and its lowest bit
            // is 0.
            return ((iBoolean ^ other.iBoolean) & 1) == 0;
        case kTypeTable: {
            // A container that is null after a failed allocation compares as an empty one.
            const u32 count = pTable ? pTable->GetCount() : 0;
            if (count != (other.pTable ? other.pTable->GetCount() : 0)) return false;
            for (u32 i = 0; i < count; ++i) {
                // Nil elements never match, so a table holding one differs even from itself.
                if ((*pTable)[i] != (*other.pTable)[i]) return false;
            }
            return true;
        }
        case kTypeObject:
            return GetObjectValue() == other.GetObjectValue();
        case kTypeHashtable: {
            const u32 count = pHashtable ? pHashtable->GetCount() : 0;
            if (count != (other.pHashtable ? other.pHashtable->GetCount() : 0)) return false;
            for (u32 i = 0; i < count; ++i) {
                // Entries are compared by position, key first, then value.
                if (!IsSameKey(pHashtable->GetKeyAt(i), other.pHashtable->GetKeyAt(i)) ||
                    pHashtable->GetValueAt(i) != other.pHashtable->GetValueAt(i))
                    return false;
            }
            return true;
        }
        case kTypeXML:
            return true;
        default:
            return false;
    }
}

Object* AIVariable::GetObjectValue() const {
    if (iType != kTypeObject || iObjectID == 0 || !oObjectLookup) return nullptr;
    return oObjectLookup(iSceneID, iObjectID);
}

void AIVariable::InvalidateObjectReferences(const Object* object) {
    if (!object) return;
    switch (iType) {
        case kTypeTable:
            if (pTable) {
                for (AIVariable& element : *pTable) element.InvalidateObjectReferences(object);
            }
            break;
        case kTypeHashtable:
            if (pHashtable) {
                for (u32 i = 0; i < pHashtable->GetCount(); ++i)
                    pHashtable->GetValueAt(i).InvalidateObjectReferences(object);
            }
            break;
        case kTypeObject:
            // With the runtime flag set the object ID alone decides. Otherwise object 17 of scene
            // 3 clears the pair 3 and 17 but leaves 4 and 17 alone.
            if (iObjectID == object->GetID() &&
                ((iObjectID & Object::kRuntimeIDFlag) != 0 ||
                 (object->GetScene() && object->GetScene()->GetSceneID() == iSceneID))) {
                // The type stays kTypeObject; GetObjectValue then returns null on ID 0 without
                // calling the lookup.
                iSceneID = 0;
                iObjectID = 0;
            }
            break;
        default:
            break;
    }
}

}  // namespace EngineCore
}  // namespace Velmora
