// HUD tree: actions and timers created, destroyed and found by their tags, the controls that start,
// stop, finish and pause actions, the frame step's timers and actions, the check of references to
// destroyed actions, and the tokens that command streams name components, actions, timers and
// objects by.
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDElement.h"
#include "EngineCore/HighLevel/HUD/HUDTimer.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kHUDTreeActionsSourcePath = "EngineCore/HighLevel/HUD/HUDTree_Actions";

template <typename T>
bool IsInRegistry(const PointerHashTable<T*, Memory::kCategoryHUD>& table, const T* object) {
    u32 index = 0;
    return object && table.SearchIndex(object, index);
}

template <typename T>
T* FindTaggedObject(const StringHashTable<T*, Memory::kCategoryHUD>& tags, const char* tag) {
    u32 index = 0;
    return tag && tags.SearchText(tag, index) ? tags.GetValueAt(index) : nullptr;
}

template <typename T>
const char* FindTagOf(const StringHashTable<T*, Memory::kCategoryHUD>& tags, const T* object) {
    for (u32 i = 0; i < tags.GetCount(); ++i) {
        if (tags.GetValueAt(i) == object) return tags.GetKeyAt(i).GetText();
    }
    return nullptr;
}

template <typename T>
void RemoveTagOf(StringHashTable<T*, Memory::kCategoryHUD>& tags, const T* object) {
    for (u32 i = 0; i < tags.GetCount(); ++i) {
        if (tags.GetValueAt(i) == object) {
            tags.RemoveAt(i);
            return;
        }
    }
}

// Creation shared by actions and timers: the tag check, the allocation, the registration and the
// tag, with the warnings that name the kind. The caller sets the tree.
template <typename T>
T* CreateTagged(PointerHashTable<T*, Memory::kCategoryHUD>& table,
                StringHashTable<T*, Memory::kCategoryHUD>& tags, const char* tag, const char* kind) {
    u32 index = 0;
    if (tag && tags.SearchText(tag, index)) {
        Log::WarningF(0, "Could not create %s : tag '%s' already in use", kind, tag);
        return nullptr;
    }
    T* object = nullptr;
    if (!Alloc(object, true, kHUDTreeActionsSourcePath, __LINE__, Memory::kCategoryHUD) || !table.Add(object, object)) {
        Free(object);
        Log::WarningF(0, "Could not create %s : no memory left", kind);
        return nullptr;
    }
    if (tag && !tags.Add(String(tag), object)) Log::WarningF(0, "Could not tag %s : tag '%s' already in use", kind, tag);
    return object;
}

void RemoveFirstEntry(HUDTree::ActionList& list, const HUDAction* action) {
    const u32 index = list.Find(const_cast<HUDAction*>(action));
    if (index != kInvalidIndex) list.RemoveAt(index);
}
}  // namespace

HUDAction* HUDTree::CreateAction(const char* tag) {
    HUDAction* action = CreateTagged(hActions, hActionTags, tag, "action");
    if (action) action->pTree = this;
    return action;
}

HUDTimer* HUDTree::CreateTimer(const char* tag) {
    HUDTimer* timer = CreateTagged(hTimers, hTimerTags, tag, "timer");
    if (timer) timer->pTree = this;
    return timer;
}

void HUDTree::DestroyAction(HUDAction* action) {
    if (!hActions.Remove(action)) return;
    RemoveFirstEntry(aRunningActions, action);
    while (aActionsToStop.Find(action) != kInvalidIndex) RemoveFirstEntry(aActionsToStop, action);
    RemoveTagOf(hActionTags, action);
    ForgetDestroyedObject(action);
    // Slots hold plain pointers: none may keep the action to run it or hand it out later.
    for (HUDElement* element : aElements) {
        if (element->GetFirstAction() == action) element->SetFirstAction(nullptr);
        if (element->GetSecondAction() == action) element->SetSecondAction(nullptr);
        for (u8 type = 1; type <= HUDElement::kEventTypeCount; ++type)
            if (element->GetEventAction(type) == action) element->SetEventAction(type, nullptr);
    }
    for (u32 i = 0; i < hTimers.GetCount(); ++i)
        if (hTimers.GetValueAt(i)->GetOnTickAction() == action) hTimers.GetValueAt(i)->SetOnTickAction(nullptr);
    if (pDefaultOnClickAction == action) pDefaultOnClickAction = nullptr;
    if (pDefaultOnClickedAction == action) pDefaultOnClickedAction = nullptr;
    Free(action);
}

void HUDTree::DestroyTimer(HUDTimer* timer) {
    if (!hTimers.Remove(timer)) return;
    RemoveTagOf(hTimerTags, timer);
    ForgetDestroyedObject(timer);
    Free(timer);
}

void HUDTree::DestroyAllActionsAndTimers() {
    for (u32 i = 0; i < hActions.GetCount(); ++i) Free(hActions.GetValueAt(i));
    hActions.RemoveAll(true);
    aRunningActions.RemoveAll();
    aActionsToStop.RemoveAll();
    hActionTags.RemoveAll(true);
    for (u32 i = 0; i < hTimers.GetCount(); ++i) Free(hTimers.GetValueAt(i));
    hTimers.RemoveAll(true);
    hTimerTags.RemoveAll(true);
    // The components went first, each with its token: what is left named these.
    hReferenceTokens.RemoveAll(true);
    hTokensOfReferences.RemoveAll(true);
}

bool HUDTree::IsActionRegistered(const HUDAction* action) const { return IsInRegistry(hActions, action); }

bool HUDTree::IsTimerRegistered(const HUDTimer* timer) const { return IsInRegistry(hTimers, timer); }

HUDAction* HUDTree::GetAction(const char* tag) const { return FindTaggedObject(hActionTags, tag); }

HUDTimer* HUDTree::GetTimer(const char* tag) const { return FindTaggedObject(hTimerTags, tag); }

const char* HUDTree::GetActionTag(const HUDAction* action) const { return FindTagOf(hActionTags, action); }

const char* HUDTree::GetTimerTag(const HUDTimer* timer) const { return FindTagOf(hTimerTags, timer); }

bool HUDTree::CallAction(HUDAction* action) {
    if (!IsActionRegistered(action) || aRunningActions.Find(action) != kInvalidIndex) return false;
    if (!action->PrepareCall()) return false;
    return aRunningActions.Add(action) != kInvalidIndex;
}

void HUDTree::StopAction(HUDAction* action, bool deferred) {
    if (!IsActionRegistered(action)) return;
    if (deferred) {
        aActionsToStop.AddIfNotPresent(action);
        return;
    }
    RemoveFirstEntry(aActionsToStop, action);
    RemoveFirstEntry(aRunningActions, action);
}

void HUDTree::FinishAction(HUDAction* action, bool deferred) {
    if (!IsActionRegistered(action)) return;
    action->Finish();
    StopAction(action, deferred);
}

void HUDTree::StopAllActions(bool deferred) {
    if (deferred) {
        for (HUDAction* action : aRunningActions) aActionsToStop.AddIfNotPresent(action);
        return;
    }
    while (aRunningActions.GetCount() != 0) {
        RemoveFirstEntry(aActionsToStop, aRunningActions[0]);
        aRunningActions.RemoveAt(0);
    }
}

void HUDTree::FinishAllActions(bool deferred) {
    // Finishing one may stop or destroy none of the others (commands only defer their stops), but
    // it may start new ones: those that were running when the call began are finished.
    const u32 count = aRunningActions.GetCount();
    for (u32 i = 0; i < count && i < aRunningActions.GetCount(); ++i) aRunningActions[i]->Finish();
    StopAllActions(deferred);
}

void HUDTree::PauseAllActions() {
    for (HUDAction* action : aRunningActions) action->SetPaused(true);
}

void HUDTree::ResumeAllActions() {
    for (HUDAction* action : aRunningActions) action->SetPaused(false);
}

void HUDTree::StopAllTimers() {
    for (u32 i = 0; i < hTimers.GetCount(); ++i) hTimers.GetValueAt(i)->Stop();
}

void HUDTree::RunTimers(float frameTime) {
    for (u32 i = 0; i < hTimers.GetCount(); ++i) {
        HUDTimer* timer = hTimers.GetValueAt(i);
        if (timer->RunOneFrame(frameTime)) CallAction(timer->GetOnTickAction());
    }
}

void HUDTree::RunActions(float frameTime) {
    // Actions started during the walk (appended) first run next frame.
    u32 remaining = aRunningActions.GetCount();
    u32 i = 0;
    while (remaining != 0 && i < aRunningActions.GetCount()) {
        --remaining;
        HUDAction* action = aRunningActions[i];
        const u32 stop = aActionsToStop.Find(action);
        if (stop != kInvalidIndex) {
            aActionsToStop.RemoveAt(stop);
            aRunningActions.RemoveAt(i);
            continue;
        }
        const bool done = action->RunOneFrame(frameTime);
        // Its commands may have stopped or destroyed actions: find it again.
        if (i >= aRunningActions.GetCount() || aRunningActions[i] != action) {
            const u32 at = aRunningActions.Find(action);
            if (at == kInvalidIndex) continue;
            i = at;
        }
        if (done)
            aRunningActions.RemoveAt(i);
        else
            ++i;
    }
    for (HUDAction* action : aActionsToStop) RemoveFirstEntry(aRunningActions, action);
    aActionsToStop.RemoveAll(false);
}

bool HUDTree::CheckActionAndTimerTags() const {
    bool valid = true;
    for (u32 i = 0; i < hActionTags.GetCount(); ++i) {
        if (IsActionRegistered(hActionTags.GetValueAt(i))) continue;
        Log::WarningF(1, "Action with tagged as '%s' has been destroyed but is already referenced",
                      hActionTags.GetKeyAt(i).GetText());
        valid = false;
    }
    for (u32 i = 0; i < hTimerTags.GetCount(); ++i) {
        if (IsTimerRegistered(hTimerTags.GetValueAt(i))) continue;
        Log::WarningF(1, "Timer with tagged as '%s' has been destroyed but is already referenced",
                      hTimerTags.GetKeyAt(i).GetText());
        valid = false;
    }
    return valid;
}

bool HUDTree::CheckActionReferences() const {
    bool valid = true;
    for (u32 i = 0; i < hTimers.GetCount(); ++i) {
        const HUDAction* action = hTimers.GetValueAt(i)->GetOnTickAction();
        if (!action || IsActionRegistered(action)) continue;
        Log::WarningF(1, "Timer %d is referencing an action that has been destroyed", static_cast<int>(i));
        valid = false;
    }
    for (u32 i = 0; i < aElements.GetCount(); ++i) {
        const HUDElement* element = aElements[i];
        const HUDAction* actions[6] = {element->GetEventAction(HUDElement::kEventTypeGainFocus),
                                       element->GetEventAction(HUDElement::kEventTypeLooseFocus),
                                       element->GetEventAction(HUDElement::kEventTypeMouseEnter),
                                       element->GetEventAction(HUDElement::kEventTypeMouseLeave)};
        u32 count = 4;
        // The first and second actions that the component's kind uses.
        switch (element->GetType()) {
            case HUDElement::kTypeButton:
            case HUDElement::kTypeCheck:
                actions[count++] = element->GetFirstAction();
                actions[count++] = element->GetSecondAction();
                break;
            case HUDElement::kTypeList:
                actions[count++] = element->GetFirstAction();
                break;
            case HUDElement::kTypeEdit:
            case HUDElement::kTypeSlider:
                actions[count++] = element->GetSecondAction();
                break;
            default:
                break;
        }
        for (u32 a = 0; a < count; ++a) {
            if (!actions[a] || IsActionRegistered(actions[a])) continue;
            Log::WarningF(1, "Component %d is referencing an action that has been destroyed", static_cast<int>(i));
            valid = false;
        }
    }
    return valid;
}

u32 HUDTree::GetReferenceToken(ReferenceKind kind, const void* object) {
    const bool registered = (kind == kReferenceElement && IsElementRegistered(static_cast<const HUDElement*>(object))) ||
                            (kind == kReferenceAction && IsActionRegistered(static_cast<const HUDAction*>(object))) ||
                            (kind == kReferenceTimer && IsTimerRegistered(static_cast<const HUDTimer*>(object)));
    if (!registered) return 0;
    u32 index = 0;
    if (hTokensOfReferences.SearchIndex(object, index)) return hTokensOfReferences.GetValueAt(index);
    // Tokens are not reused while their object lives; 0 is none.
    while (iNextReferenceToken == 0 || hReferenceTokens.SearchIndex(iNextReferenceToken, index)) ++iNextReferenceToken;
    const u32 token = iNextReferenceToken++;
    const ReferenceEntry entry = {kind, const_cast<void*>(object)};
    if (!hReferenceTokens.Add(token, entry)) return 0;
    if (!hTokensOfReferences.Add(object, token)) {
        hReferenceTokens.Remove(token);
        return 0;
    }
    return token;
}

void* HUDTree::ResolveReferenceToken(ReferenceKind kind, u32 token) const {
    u32 index = 0;
    if (token == 0 || !hReferenceTokens.SearchIndex(token, index)) return nullptr;
    const ReferenceEntry& entry = hReferenceTokens.GetValueAt(index);
    return entry.iKind == kind ? entry.pObject : nullptr;
}

void HUDTree::ForgetReferenceToken(const void* object) {
    u32 index = 0;
    if (!hTokensOfReferences.SearchIndex(object, index)) return;
    hReferenceTokens.Remove(hTokensOfReferences.GetValueAt(index));
    hTokensOfReferences.RemoveAt(index);
}

Object* HUDTree::ResolveObjectToken(u32 token) const {
    Game* game = pOwner && pOwner->GetGame() ? pOwner->GetGame() : Kernel::GetInstance()->GetCurrentGame();
    Object* object = oObjectTokens.Resolve(game, token);
    return object && !(object->GetState() & Object::kStateBeingDestroyed) ? object : nullptr;
}

}  // namespace EngineCore
}  // namespace Velmora
