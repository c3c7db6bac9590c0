// AIStack: the temporary handle table. A binding hands an engine object to Lua as a light user data
// holding the number of an entry, counted on from call to call; entries last until the outermost
// script call ends, when the objects made for that call alone are freed.
#include <cstdint>
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/XML/XMLObject.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The index's slots a filed object may leave behind for the next call (they are cleared one by one).
constexpr u32 kHandleSlotsKeptPerObject = 8;
// How far ahead of the entry being filed its index looks up the object's slot.
constexpr u32 kHandlesFiledAhead = 8;
}  // namespace

u32 AIStack::CreateTemporaryHandle(u32 kind, void* object, bool owned) {
    // Where the count comes round, the values that name nothing are skipped by entries of no kind
    // and no object.
    for (u32 value = iHandleBase + aTemporaryHandles.GetCount(); value == 0 || value == kInvalidHandle; ++value) {
        if (aTemporaryHandles.Add(Handle{0, nullptr}) == kInvalidIndex) return kInvalidHandle;
    }
    const u32 index = aTemporaryHandles.AddEmpty(1, false);
    if (index == kInvalidIndex) return kInvalidHandle;
    u32 word = kind & kHandleKindMask;
    if (owned) {
        iFlags |= kFlagOwnedHandles;
        word |= kHandleOwned;
    }
    aTemporaryHandles[index] = Handle{word, object};
    return iHandleBase + index;
}

const Handle* AIStack::GetTemporaryHandle(lua_State* state, int index) const {
    if (!lua_islightuserdata(state, index)) return nullptr;
    const uintptr_t value = reinterpret_cast<uintptr_t>(lua_topointer(state, index));
    return value <= kInvalidHandle ? GetTemporaryHandle(static_cast<u32>(value)) : nullptr;
}

void AIStack::PushTemporaryHandle(lua_State* state, u32 value) {
    lua_pushlightuserdata(state, reinterpret_cast<void*>(static_cast<uintptr_t>(value)));
}

bool AIStack::FileTemporaryHandles() {
    const u32 filed = aPreviousHandleOfObject.GetCount();
    const u32 count = aTemporaryHandles.GetCount();
    if (filed == count) return true;
    if (aPreviousHandleOfObject.AddEmpty(count - filed, false) == kInvalidIndex) return false;
    for (u32 entry = filed; entry < count; ++entry) {
        // The slots of the objects a few entries on load while this one is filed.
        if (entry + kHandlesFiledAhead < count)
            hHandleObjects.Prefetch(aTemporaryHandles[entry + kHandlesFiledAhead].pObject);
        u32& previous = aPreviousHandleOfObject[entry];
        previous = kInvalidIndex;
        const void* object = aTemporaryHandles[entry].pObject;
        if (!object) continue;
        if (u32* newest = hHandleObjects.Find(object)) {
            previous = *newest;
            *newest = entry;
        } else if (!hHandleObjects.Add(object, entry)) {
            // The entries from this one on stay unfiled.
            aPreviousHandleOfObject.RemoveAt(entry, count - entry);
            return false;
        }
    }
    return true;
}

void AIStack::ForgetTemporaryHandleObject(const void* object) {
    if (!object) return;
    const auto forget = [object](Handle& handle) {
        const u32 kind = handle.iKind & kHandleKindMask;
        if (handle.pObject == object && kind != kHandleServer && kind != kHandleSession) handle.pObject = nullptr;
    };
    if (!FileTemporaryHandles()) {
        Log::Warning(0, "Temporary handles could not be indexed: searching them one by one");
        for (Handle& handle : aTemporaryHandles) forget(handle);
        return;
    }
    const u32* newest = hHandleObjects.Find(object);
    for (u32 entry = newest ? *newest : kInvalidIndex; entry != kInvalidIndex; entry = aPreviousHandleOfObject[entry])
        forget(aTemporaryHandles[entry]);
}

void AIStack::ClearTemporaryHandles() {
    if (iFlags & kFlagOwnedHandles) {
        for (Handle& handle : aTemporaryHandles) {
            if (!(handle.iKind & kHandleOwned) || !handle.pObject) continue;
            switch (handle.iKind & kHandleKindMask) {
                case kHandleXMLObject: {
                    XMLObject* xml = static_cast<XMLObject*>(handle.pObject);
                    Free(xml);
                    break;
                }
                case kHandleHashtable: {
                    AIVariable::Hashtable* hashtable = static_cast<AIVariable::Hashtable*>(handle.pObject);
                    Free(hashtable);
                    break;
                }
                case kHandleTable: {
                    // Its elements release the strings, tables, hashtables and XML objects they hold.
                    AIVariable::Table* table = static_cast<AIVariable::Table*>(handle.pObject);
                    Free(table);
                    break;
                }
                case kHandleXMLElement: {
                    // A node taken out of its document, with its subtree.
                    XMLNode* node = static_cast<XMLNode*>(handle.pObject);
                    Free(node);
                    break;
                }
                case kHandleXMLAttribute: {
                    XMLAttr* attribute = static_cast<XMLAttr*>(handle.pObject);
                    Free(attribute);
                    break;
                }
                default:
                    break;
            }
        }
        iFlags &= ~static_cast<u32>(kFlagOwnedHandles);
    }
    // The next call's values follow this call's.
    iHandleBase += aTemporaryHandles.GetCount();
    aTemporaryHandles.RemoveAll(false, false);
    // The index goes with the entries; a call that filed none pays nothing for it. Its slots stay
    // for the next call while clearing them costs no more than a few times what it held.
    if (!aPreviousHandleOfObject.IsEmpty()) {
        hHandleObjects.RemoveAll(hHandleObjects.GetSlotCount() > kHandleSlotsKeptPerObject * hHandleObjects.GetCount());
        aPreviousHandleOfObject.RemoveAll(false, false);
    }
}

}  // namespace EngineCore
}  // namespace Velmora
