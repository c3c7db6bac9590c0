// AIScriptAPIObject: static handles, the addresses of objects plug-ins keep across AI calls, with
// the registry of those issued so that no other address is ever used as an object.
#include <vector>

#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPIObject.h"
#include "EngineCore/HighLevel/Object/Object.h"

namespace Velmora {
namespace EngineCore {

namespace {
struct IssuedStaticHandle {
    Object* pObject;
    u32 iCount;
};

// Main thread only, as every script call. Never destroyed: a kernel that shuts down as the
// program exits still empties it, after the program's other statics are gone.
std::vector<IssuedStaticHandle>& IssuedStaticHandles() {
    static std::vector<IssuedStaticHandle>* issued = new std::vector<IssuedStaticHandle>();
    return *issued;
}

IssuedStaticHandle* FindIssued(const void* handle) {
    if (!handle) return nullptr;
    for (IssuedStaticHandle& entry : IssuedStaticHandles())
        if (entry.pObject == handle) return &entry;
    return nullptr;
}
}  // namespace

Object* AIScriptAPIObject::GetStaticHandle(Object* object) {
    if (!object) return nullptr;
    if (IssuedStaticHandle* entry = FindIssued(object)) {
        ++entry->iCount;
    } else {
        IssuedStaticHandles().push_back({object, 1});
    }
    object->AddRef();
    return object;
}

Object* AIScriptAPIObject::FromStaticHandle(const void* handle) {
    const IssuedStaticHandle* entry = FindIssued(handle);
    return entry ? entry->pObject : nullptr;
}

void AIScriptAPIObject::ReleaseStaticHandle(const void* handle) {
    IssuedStaticHandle* entry = FindIssued(handle);
    if (!entry) return;
    Object* object = entry->pObject;
    if (--entry->iCount == 0) {
        std::vector<IssuedStaticHandle>& issued = IssuedStaticHandles();
        issued.erase(issued.begin() + (entry - issued.data()));
    }
    object->Release();
}

void AIScriptAPIObject::ReleaseAllStaticHandles() {
    // Taken out first: releasing an object may run code that looks the registry up.
    std::vector<IssuedStaticHandle> issued;
    issued.swap(IssuedStaticHandles());
    for (const IssuedStaticHandle& entry : issued)
        for (u32 i = 0; i < entry.iCount; ++i) entry.pObject->Release();
}

u32 AIScriptAPIObject::GetStaticHandleCount() {
    u32 count = 0;
    for (const IssuedStaticHandle& entry : IssuedStaticHandles()) count += entry.iCount;
    return count;
}

}  // namespace EngineCore
}  // namespace Velmora
