// HUD tree: actions and timers created, destroyed and found by their tags, the controls that start,
// stop, finish and pause actions, the frame step's timers and actions, the check of references to
// destroyed actions, and the tokens that command streams name components, actions, timers and
// objects by.
#include <cstring>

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

// Presence of the key is enough for hTimers, since timers leave that table at once. For hActions
// it would not be: a destroyed action keeps its key with a null value, which is why
// IsActionRegistered tests the value too.
template <typename T>
bool IsInRegistry(const PointerHashTable<T*, Memory::kCategoryHUD>& table, const T* object) {
    u32 index = 0;
    return object && table.SearchIndex(object, index);
}

// Gives null for a null tag, an unknown tag, and the tag of a destroyed action whose entry is
// still in the table with a null value.
template <typename T>
T* FindTaggedObject(const StringHashTable<T*, Memory::kCategoryHUD>& tags, const char* tag) {
    u32 index = 0;
    return tag && tags.SearchText(tag, index) ? tags.GetValueAt(index) : nullptr;
}

// The tables are keyed by tag, so going from object to tag is a linear walk. The object is
// compared by address and not read.
template <typename T>
const char* FindTagOf(const StringHashTable<T*, Memory::kCategoryHUD>& tags, const T* object) {
    for (u32 i = 0; i < tags.GetCount(); ++i) {
        if (tags.GetValueAt(i) == object) return tags.GetKeyAt(i).GetText();
    }
    return nullptr;
}

// CreateTagged enters an object under one tag at the most, so the walk can end at the first match.
// It has to end there in any case, as RemoveAt changes the table being walked.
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
// An entry holding null is that of a destroyed object whose table was not compacted yet: it is
// taken again, and emptied counts it.
template <typename T>
T* CreateTagged(PointerHashTable<T*, Memory::kCategoryHUD>& table,
                StringHashTable<T*, Memory::kCategoryHUD>& tags, const char* tag, const char* kind, u32& emptied,
                bool& tagged) {
    // The index found here is used again further down to fill the emptied entry. That holds
    // because nothing in between adds to or removes from the tag table.
    u32 tagIndex = 0;
    const bool tagEntry = tag && tags.SearchText(tag, tagIndex);
    // A tag whose entry holds null passes this test: its action is gone and the name is free
    // again.
    if (tagEntry && tags.GetValueAt(tagIndex)) {
        Log::WarningF(0, "Could not create %s : tag '%s' already in use", kind, tag);
        return nullptr;
    }
    T* object = nullptr;
    u32 index = 0;
    bool registered = false;
    if (Alloc(object, true, kHUDTreeActionsSourcePath, __LINE__, Memory::kCategoryHUD)) {
        // The allocator may return the address of a destroyed action whose key is still in the
        // table. If A was destroyed, its entry is A to null and the count is 1; a new action at A
        // fills that entry and brings the count back to 0.
        if (table.SearchIndex(object, index) && !table.GetValueAt(index)) {
            table.GetValueAt(index) = object;
            --emptied;
            registered = true;
        } else {
            registered = table.Add(object, object);
        }
    }
    // Reached both when the allocation fails and when the table refuses the entry. In the second
    // case no table holds the object yet, so it has to be freed here.
    if (!registered) {
        Free(object);
        Log::WarningF(0, "Could not create %s : no memory left", kind);
        return nullptr;
    }
    // From here on the object is created whatever happens to its tag. A failed tag entry gives a
    // warning and leaves tagged false, and the caller still receives the object.
    tagged = false;
    if (tagEntry) {
        tags.GetValueAt(tagIndex) = object;
        tagged = true;
    } else if (tag) {
        tagged = tags.Add(String(tag), object);
        if (!tagged) Log::WarningF(0, "Could not tag %s : tag '%s' already in use", kind, tag);
    }
    return object;
}

}  // namespace

// Returns null when the tag belongs to a live action or memory runs out. A returned action may
// still be untagged although a tag was given, if the tag entry could not be added.
HUDAction* HUDTree::CreateAction(const char* tag) {
    bool tagged = false;
    HUDAction* action = CreateTagged(hActions, hActionTags, tag, "action", iDestroyedActionCount, tagged);
    if (!action) return nullptr;
    action->pTree = this;
    // The action keeps its own copy of the tag so that GetAction, GetActionTag and DestroyAction
    // need no walk of hActionTags. The copy and the flag are set only when the table entry exists,
    // to keep the two in step.
    if (tagged) {
        action->sTag = tag;
        action->bTagged = 1;
    }
    return action;
}

// Unlike an action, the timer is given no copy of its tag: GetTimerTag and DestroyTimer look
// through hTimerTags instead.
HUDTimer* HUDTree::CreateTimer(const char* tag) {
    // Timers leave their tables at once: none of their entries is empty.
    u32 emptied = 0;
    bool tagged = false;
    HUDTimer* timer = CreateTagged(hTimers, hTimerTags, tag, "timer", emptied, tagged);
    if (timer) timer->pTree = this;
    return timer;
}

// Unhooks the action from the places that point to it, then frees it. The first test reads the
// pointer only as a key, so null or an action already destroyed simply returns.
void HUDTree::DestroyAction(HUDAction* action) {
    u32 index = 0;
    if (!action || !hActions.SearchIndex(action, index) || !hActions.GetValueAt(index)) return;
    // The entries stay, empty, until the tables are compacted.
    hActions.GetValueAt(index) = nullptr;
    // Counts the null entries of hActions. CreateTagged lowers it when it refills one, and
    // CompactActions resets it.
    ++iDestroyedActionCount;
    // The value is compared as well as the tag, so that the entry is emptied only if it is this
    // action's own. CreateTagged can give the emptied tag to a new action before the next
    // compaction.
    if (action->bTagged && hActionTags.SearchText(action->sTag.GetText(), index) &&
        hActionTags.GetValueAt(index) == action)
        hActionTags.GetValueAt(index) = nullptr;
    // GetAction reads the tag of this action before it searches the table, so the pointer must not
    // outlive the action.
    if (pLastFoundAction == action) pLastFoundAction = nullptr;
    // Both calls read the indices stored in the action to find its places in the running list and
    // the stop queue, so they must come before Free.
    RemoveRunningAction(action);
    DropActionStop(action);
    ForgetDestroyedObject(action);
    // Slots hold plain pointers: none may keep the action to run it or hand it out later. Those
    // that hold it are listed in it.
    for (HUDElement* element : action->aHoldingElements) {
        // The tests are independent because one action may sit in several slots of the same
        // component. The fields are written directly, which leaves the list being walked
        // untouched.
        if (element->pFirstAction == action) element->pFirstAction = nullptr;
        if (element->pSecondAction == action) element->pSecondAction = nullptr;
        for (HUDAction*& slot : element->aEventActions)
            if (slot == action) slot = nullptr;
    }
    for (HUDTimer* timer : action->aHoldingTimers)
        if (timer->pOnTickAction == action) timer->pOnTickAction = nullptr;
    // The tree's own two default slots are not covered by the holder lists above, so they are
    // cleared by name.
    if (pDefaultOnClickAction == action) pDefaultOnClickAction = nullptr;
    if (pDefaultOnClickedAction == action) pDefaultOnClickedAction = nullptr;
    Free(action);
    // Compaction walks both tables, so it waits until more than 32 entries are empty and they make
    // up more than half. With 33 empty entries it runs at a table count of 64 (66 > 64) but not at
    // 70.
    if (iDestroyedActionCount > 32 && iDestroyedActionCount * 2 > hActions.GetCount()) CompactActions();
}

void HUDTree::CompactActions() const {
    // The count follows hActions only. If a new action reuses the address of a destroyed one under
    // another tag, the count drops while the old tag stays empty; lookups read such a tag as
    // unused, and a later compaction removes it.
    if (iDestroyedActionCount == 0) return;
    // The keys are gathered first and removed afterwards, since removing during the walk would
    // shift the entries still to be read.
    Array<void*, Memory::kCategoryHUD> emptied;
    for (u32 i = 0; i < hActions.GetCount(); ++i)
        if (!hActions.GetValueAt(i)) emptied.Add(hActions.GetKeyAt(i));
    Array<String, Memory::kCategoryHUD> emptiedTags;
    for (u32 i = 0; i < hActionTags.GetCount(); ++i)
        if (!hActionTags.GetValueAt(i)) emptiedTags.Add(hActionTags.GetKeyAt(i));
    hActions.RemoveMany(emptied.GetCount(), emptied.GetItems());
    hActionTags.RemoveMany(emptiedTags.GetCount(), emptiedTags.GetItems());
    // What the batches could not take for want of memory goes one at a time.
    for (u32 i = hActions.GetCount(); i-- > 0;)
        if (!hActions.GetValueAt(i)) hActions.RemoveAt(i);
    // Walking from the end means that a removal does not disturb the entries still to be visited.
    // The form i-- > 0 ends at index 0 without wrapping the unsigned counter.
    for (u32 i = hActionTags.GetCount(); i-- > 0;)
        if (!hActionTags.GetValueAt(i)) hActionTags.RemoveAt(i);
    iDestroyedActionCount = 0;
}

// Removing the timer from the table doubles as the check that it is registered: a second call for
// the same timer finds nothing and returns before reading it.
void HUDTree::DestroyTimer(HUDTimer* timer) {
    if (!hTimers.Remove(timer)) return;
    RemoveTagOf(hTimerTags, timer);
    ForgetDestroyedObject(timer);
    // An action lists the timers that hold it, and DestroyAction reads those timers through the
    // list. The slot is therefore emptied while the timer still exists.
    timer->SetOnTickAction(nullptr);
    Free(timer);
}

// Frees the objects in bulk without unhooking them one by one as DestroyAction does. It therefore
// counts on the components, whose slots may name actions, having been destroyed before.
void HUDTree::DestroyAllActionsAndTimers() {
    for (u32 i = 0; i < hActions.GetCount(); ++i) Free(hActions.GetValueAt(i));
    hActions.RemoveAll(true);
    pLastFoundAction = nullptr;
    iDestroyedActionCount = 0;
    aRunningActions.RemoveAll();
    // The hole count describes aRunningActions and must go back to zero with it, or later removals
    // would judge the need for compaction on stale numbers.
    iStoppedActionHoles = 0;
    aActionsToStop.RemoveAll();
    hActionTags.RemoveAll(true);
    for (u32 i = 0; i < hTimers.GetCount(); ++i) Free(hTimers.GetValueAt(i));
    hTimers.RemoveAll(true);
    hTimerTags.RemoveAll(true);
    // The components went first, each with its token: what is left named these.
    hReferenceTokens.RemoveAll(true);
    hTokensOfReferences.RemoveAll(true);
}

// Both the key and a value other than null are needed, because a destroyed action keeps its key
// until compaction. The pointer is not read, so the question can be asked about a destroyed
// action.
bool HUDTree::IsActionRegistered(const HUDAction* action) const {
    u32 index = 0;
    return action && hActions.SearchIndex(action, index) && hActions.GetValueAt(index);
}

bool HUDTree::IsTimerRegistered(const HUDTimer* timer) const { return IsInRegistry(hTimers, timer); }

// Remembers the last action found, so that repeated lookups of one tag cost a string comparison
// and no table search. Failed lookups leave the remembered action in place.
HUDAction* HUDTree::GetAction(const char* tag) const {
    // A live action keeps its tag, and no other live action can take it.
    const char* lastTag = pLastFoundAction ? pLastFoundAction->sTag.GetText() : nullptr;
    if (tag && lastTag && std::strcmp(lastTag, tag) == 0) return pLastFoundAction;
    HUDAction* action = FindTaggedObject(hActionTags, tag);
    if (action) pLastFoundAction = action;
    return action;
}

HUDTimer* HUDTree::GetTimer(const char* tag) const { return FindTaggedObject(hTimerTags, tag); }

// Registration is tested first so that the flag and the tag are not read from a destroyed action.
// The text belongs to the action and ends with it.
const char* HUDTree::GetActionTag(const HUDAction* action) const {
    return IsActionRegistered(action) && action->bTagged ? action->sTag.GetText() : nullptr;
}

const char* HUDTree::GetTimerTag(const HUDTimer* timer) const { return FindTagOf(hTimerTags, timer); }

// Starts an action that is registered and idle. A call for one already running is refused and does
// not restart it. Null is refused too, which lets RunTimers pass on a timer's empty slot.
bool HUDTree::CallAction(HUDAction* action) {
    if (!IsActionRegistered(action) || action->IsRunning()) return false;
    if (!action->PrepareCall()) return false;
    return AddRunningAction(action);
}

// Storing the index in the action lets RemoveRunningAction find its entry without a search. If the
// list cannot grow, the action stays idle.
bool HUDTree::AddRunningAction(HUDAction* action) {
    const u32 index = aRunningActions.Add(action);
    if (index == kInvalidIndex) return false;
    action->iRunningIndex = index;
    return true;
}

// Leaves a hole instead of closing the gap, because RunActions and FinishAllActions walk the list
// by index and the other actions store their own positions. An idle action returns at once.
void HUDTree::RemoveRunningAction(HUDAction* action) {
    const u32 index = action->iRunningIndex;
    if (index == kInvalidIndex) return;
    aRunningActions[index] = nullptr;
    action->iRunningIndex = kInvalidIndex;
    ++iStoppedActionHoles;
    if (iStoppedActionHoles > 32 && iStoppedActionHoles * 2 > aRunningActions.GetCount()) CompactRunningActions();
}

// Closes the holes and keeps the running order. While a walk is in progress it does nothing, since
// moving entries would make the walk skip some of them.
void HUDTree::CompactRunningActions() const {
    if (iStoppedActionHoles == 0 || iRunningActionWalks != 0) return;
    u32 kept = 0;
    for (u32 i = 0; i < aRunningActions.GetCount(); ++i) {
        HUDAction* action = aRunningActions[i];
        if (!action) continue;
        action->iRunningIndex = kept;
        // The write position never passes the read position, so no unread entry is lost. From A,
        // null, B, null, A keeps index 0, B moves to 1, and the last two entries are cut off.
        aRunningActions[kept++] = action;
    }
    aRunningActions.RemoveAt(kept, aRunningActions.GetCount() - kept);
    iStoppedActionHoles = 0;
}

// The stored index keeps an action from being queued twice. An idle action can be queued as well:
// if it is then called before the next RunActions, that step stops it before it runs.
void HUDTree::QueueActionStop(HUDAction* action) {
    if (action->iStopIndex == kInvalidIndex) action->iStopIndex = aActionsToStop.Add(action);
}

// Fills the gap with the last entry instead of shifting the rest: dropping A from A, B, C leaves
// C, B with C now at index 0. The order may change because the stops do not depend on one another.
void HUDTree::DropActionStop(HUDAction* action) {
    const u32 index = action->iStopIndex;
    if (index == kInvalidIndex) return;
    const u32 last = aActionsToStop.GetCount() - 1;
    if (index != last) {
        aActionsToStop[index] = aActionsToStop[last];
        aActionsToStop[index]->iStopIndex = index;
    }
    aActionsToStop.RemoveAt(last);
    action->iStopIndex = kInvalidIndex;
}

// A deferred stop takes effect in RunActions. An immediate one also withdraws a stop still
// pending, which would otherwise end the action again if it were restarted in the meantime.
void HUDTree::StopAction(HUDAction* action, bool deferred) {
    if (!IsActionRegistered(action)) return;
    if (deferred) {
        QueueActionStop(action);
        return;
    }
    DropActionStop(action);
    RemoveRunningAction(action);
}

void HUDTree::FinishAction(HUDAction* action, bool deferred) {
    if (!IsActionRegistered(action)) return;
    // StopAction checks the registration again after this, so an action destroyed as a result of
    // finishing is left alone.
    action->Finish();
    StopAction(action, deferred);
}

// The immediate path clears the indices itself and does not call RemoveRunningAction, which could
// compact the list under this loop.
void HUDTree::StopAllActions(bool deferred) {
    if (deferred) {
        for (HUDAction* action : aRunningActions)
            if (action) QueueActionStop(action);
        return;
    }
    // The stops pending for running actions go with them; those of idle actions stay.
    for (HUDAction* action : aRunningActions) {
        if (!action) continue;
        DropActionStop(action);
        action->iRunningIndex = kInvalidIndex;
    }
    aRunningActions.RemoveAll(false);
    iStoppedActionHoles = 0;
}

void HUDTree::FinishAllActions(bool deferred) {
    // Finishing one may stop or destroy none of the others (commands only defer their stops), but
    // it may start new ones: those that were running when the call began are finished.
    const u32 count = aRunningActions.GetCount();
    // Holds off compaction while the loop runs. It is a counter and not a flag so that one walk
    // may begin inside another.
    ++iRunningActionWalks;
    for (u32 i = 0; i < count && i < aRunningActions.GetCount(); ++i)
        if (HUDAction* action = aRunningActions[i]) action->Finish();
    --iRunningActionWalks;
    // This also covers the actions started during the loop above: they are stopped without having
    // been finished.
    StopAllActions(deferred);
}

// Reaches only the actions running at this moment; one called later is not paused by it.
void HUDTree::PauseAllActions() {
    for (HUDAction* action : aRunningActions)
        if (action) action->SetPaused(true);
}

void HUDTree::ResumeAllActions() {
    for (HUDAction* action : aRunningActions)
        if (action) action->SetPaused(false);
}

void HUDTree::StopAllTimers() {
    for (u32 i = 0; i < hTimers.GetCount(); ++i) hTimers.GetValueAt(i)->Stop();
}

// A tick whose action is still running from an earlier one is dropped, since CallAction refuses
// it. Otherwise the action joins the running list and waits for RunActions.
void HUDTree::RunTimers(float frameTime) {
    for (u32 i = 0; i < hTimers.GetCount(); ++i) {
        HUDTimer* timer = hTimers.GetValueAt(i);
        if (timer->RunOneFrame(frameTime)) CallAction(timer->GetOnTickAction());
    }
}

void HUDTree::RunActions(float frameTime) {
    // Actions started during the walk (appended) first run next frame; those that stop meanwhile
    // leave their entries empty.
    const u32 count = aRunningActions.GetCount();
    ++iRunningActionWalks;
    // The second bound matters when a command calls StopAllActions at once: the list is emptied
    // during the walk and may end up shorter than count.
    for (u32 i = 0; i < count && i < aRunningActions.GetCount(); ++i) {
        HUDAction* action = aRunningActions[i];
        if (!action) continue;
        // The action was told to stop before its turn came, so it leaves without running this
        // frame. Its request is withdrawn with it and the loop below does not meet it again.
        if (action->iStopIndex != kInvalidIndex) {
            DropActionStop(action);
            RemoveRunningAction(action);
            continue;
        }
        // Its commands may have stopped it, or stopped it and started it again further on.
        if (action->RunOneFrame(frameTime)) RemoveRunningAction(action);
    }
    --iRunningActionWalks;
    // These stops were asked of actions whose turn had already passed, or of idle ones. The index
    // is reset directly because DropActionStop would reorder the queue under this loop.
    for (HUDAction* action : aActionsToStop) {
        action->iStopIndex = kInvalidIndex;
        RemoveRunningAction(action);
    }
    aActionsToStop.RemoveAll(false);
    CompactRunningActions();
}

bool HUDTree::CheckActionAndTimerTags() const {
    bool valid = true;
    for (u32 i = 0; i < hActionTags.GetCount(); ++i) {
        // An empty entry is the tag of an action destroyed since the table's last compaction.
        if (!hActionTags.GetValueAt(i) || IsActionRegistered(hActionTags.GetValueAt(i))) continue;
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

// Logs one warning for each slot that names an unregistered action and goes on to the end, so a
// single call reports them together.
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
        // The four event actions are always checked; the kind of component adds up to two more,
        // for a count of 4, 5 or 6.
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

// Gives an object the number that stands for it in command streams. The object must be registered
// as the kind asked for, otherwise the result is 0; asking again for the same object returns the
// same token.
u32 HUDTree::GetReferenceToken(ReferenceKind kind, const void* object) {
    const bool registered = (kind == kReferenceElement && IsElementRegistered(static_cast<const HUDElement*>(object))) ||
                            (kind == kReferenceAction && IsActionRegistered(static_cast<const HUDAction*>(object))) ||
                            (kind == kReferenceTimer && IsTimerRegistered(static_cast<const HUDTimer*>(object)));
    if (!registered) return 0;
    u32 index = 0;
    if (hTokensOfReferences.SearchIndex(object, index)) return hTokensOfReferences.GetValueAt(index);
    // Tokens are not reused while their object lives; 0 is none.
    while (iNextReferenceToken == 0 || hReferenceTokens.SearchIndex(iNextReferenceToken, index)) ++iNextReferenceToken;
    // After the highest value the counter wraps to 0. The loop above then moves on to 1, and
    // further while a number is still taken.
    const u32 token = iNextReferenceToken++;
    const ReferenceEntry entry = {kind, const_cast<void*>(object)};
    if (!hReferenceTokens.Add(token, entry)) return 0;
    // The two tables must agree. A token left in the first alone would go on resolving to the
    // object, because ForgetReferenceToken finds tokens through the second.
    if (!hTokensOfReferences.Add(object, token)) {
        hReferenceTokens.Remove(token);
        return 0;
    }
    return token;
}

// A token of another kind gives null, so a caller can cast the result to the type of the kind it
// asked for. Registration is not checked again: tokens must be forgotten when their object goes.
void* HUDTree::ResolveReferenceToken(ReferenceKind kind, u32 token) const {
    u32 index = 0;
    if (token == 0 || !hReferenceTokens.SearchIndex(token, index)) return nullptr;
    const ReferenceEntry& entry = hReferenceTokens.GetValueAt(index);
    return entry.iKind == kind ? entry.pObject : nullptr;
}

void HUDTree::ForgetReferenceToken(const void* object) {
    u32 index = 0;
    if (!hTokensOfReferences.SearchIndex(object, index)) return;
    // The token is read from the second table to clear the first, so this has to happen before
    // that entry is removed.
    hReferenceTokens.Remove(hTokensOfReferences.GetValueAt(index));
    hTokensOfReferences.RemoveAt(index);
}

Object* HUDTree::ResolveObjectToken(u32 token) const {
    // The current game of the kernel stands in when the tree has no owner or its owner has no
    // game.
    Game* game = pOwner && pOwner->GetGame() ? pOwner->GetGame() : Kernel::GetInstance()->GetCurrentGame();
    Object* object = oObjectTokens.Resolve(game, token);
    // An object already being destroyed counts as absent, though its token still resolves.
    return object && !(object->GetState() & Object::kStateBeingDestroyed) ? object : nullptr;
}

}  // namespace EngineCore
}  // namespace Velmora
