// The "hud" package's users, templates, creation and destruction, lookups and tree defaults.
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUD.h"

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPIApplication.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDTemplate.h"
#include "EngineCore/HighLevel/HUD/HUDTimer.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace EngineCore {

namespace {

// The kind decides which type the bare pointer is cast to, so a kind and an object must come from
// the same handle. Any kind other than the three HUD ones gives false, so ForgetHandles leaves
// handles on users or scene objects as they are.
bool IsHUDObjectOfTree(const HUDTree& tree, u32 kind, const void* object) {
    switch (kind) {
        case AIStack::kHandleHUDComponent:
            return tree.IsElementRegistered(static_cast<const HUDElement*>(object));
        case AIStack::kHandleHUDAction:
            return tree.IsActionRegistered(static_cast<const HUDAction*>(object));
        case AIStack::kHandleHUDTimer:
            return tree.IsTimerRegistered(static_cast<const HUDTimer*>(object));
        default:
            return false;
    }
}

// Callers test the result for null and then skip the handle work only, so creating and destroying
// objects does not depend on a stack being current.
AIStack* RunningStack() { return Kernel::GetInstance()->GetCurrentAIStack(); }

}  // namespace

// The null test stands before IsLocal, so null may be passed freely and callers need to test only
// the tree they get back.
HUDTree* AIScriptAPIHUD::UserTree(GamePlayer* user) { return user && user->IsLocal() ? user->GetHUDTree() : nullptr; }

HUDTree* AIScriptAPIHUD::FallbackTree(GamePlayer* user) {
    // Only a null user is replaced. A distant user goes on to UserTree as it is and gives null,
    // not the current user's tree, and the current user has to pass the same local test.
    return UserTree(user ? user : AIScriptAPIApplication::GetCurrentUser());
}

String AIScriptAPIHUD::TextOf(StringView text) {
    String result;
    // The count goes along with the pointer, because a copy that looked for a terminator would end
    // at the first zero byte.
    result.AddData(text.GetCharCount(), text.GetText());
    return result;
}

bool AIScriptAPIHUD::MayHoldAction(const HUDTree* tree, const HUDAction* action) {
    // No action passes even without a tree, which lets a setter empty a slot. Setters that must
    // not be emptied this way, such as SetTimerOnTickAction, test the action for null themselves.
    return !action || (tree && action->GetTree() == tree);
}

void AIScriptAPIHUD::ForgetHandles(const HUDTree& tree) {
    // The predicate asks the tree which objects are registered, so this has to run while they
    // still are; once they have left the tree it would match none of their handles.
    if (AIStack* stack = RunningStack())
        stack->ForgetTemporaryHandleObjectsIf(
            [&](u32 kind, const void* object) { return IsHUDObjectOfTree(tree, kind, object); });
}

bool AIScriptAPIHUD::NewTemplateInstance(GamePlayer* user, StringView name, const char* prefix) {
    HUDTree* tree = UserTree(user);
    // Both refusals come before the resource is asked for, so there is no reference to give back
    // on these paths.
    if (!tree || name.GetCharCount() == 0) return false;
    Resource* resource = AIScriptAPIGetResource(Resource::kTypeHUD, name);
    if (!resource) return false;
    const bool made = tree->InstanciateTemplate(static_cast<HUDTemplate*>(resource), prefix);
    // The reference from the lookup is given back whether or not the instance was made, which is
    // why the outcome is kept in a variable instead of being returned at once.
    resource->Release();
    return made;
}

// DestroyForgettingHandles installs this as the tree's destroy listener. It gets nothing but the
// object's address, so handles are matched by address without their kind.
void AIScriptAPIHUD::ForgetHandlesOn(const void* object) {
    if (AIStack* stack = RunningStack()) stack->ForgetTemporaryHandleObject(object);
}

void AIScriptAPIHUD::DestroyTemplateInstance(GamePlayer* user, StringView prefix) {
    // There is no fallback here: a null user destroys nothing, instead of reaching the current
    // user's objects.
    HUDTree* tree = UserTree(user);
    // Which objects go is known only afterwards.
    if (tree) DestroyForgettingHandles(*tree, [&] { tree->DestroyTemplateInstance(prefix.GetText()); });
}

bool AIScriptAPIHUD::CheckValidity(GamePlayer* user) {
    const HUDTree* tree = UserTree(user);
    return tree && tree->CheckValidity();
}

AIScriptAPIHandleResult AIScriptAPIHUD::NewComponent(GamePlayer* user, u32 type, const char* tag) {
    HUDTree* tree = FallbackTree(user);
    // The mask is applied before the cast, so 257 (0x101) creates type 1. Without a tree the
    // result still carries the component kind, with a null object.
    return {AIStack::kHandleHUDComponent,
            tree ? tree->CreateElement(static_cast<HUDElement::Type>(type & 0xFFu), tag) : nullptr};
}

AIScriptAPIHandleResult AIScriptAPIHUD::NewAction(GamePlayer* user, const char* tag) {
    HUDTree* tree = FallbackTree(user);
    return {AIStack::kHandleHUDAction, tree ? tree->CreateAction(tag) : nullptr};
}

AIScriptAPIHandleResult AIScriptAPIHUD::NewTimer(GamePlayer* user, const char* tag) {
    HUDTree* tree = FallbackTree(user);
    return {AIStack::kHandleHUDTimer, tree ? tree->CreateTimer(tag) : nullptr};
}

void AIScriptAPIHUD::DestroyComponent(HUDElement* component) {
    if (AIStack* stack = component ? RunningStack() : nullptr) stack->PrefetchTemporaryHandleObject(component);
    // The tree is read from the component beforehand, since the component can't be asked once
    // DestroyElement has run. A component in no tree is left alone.
    HUDTree* tree = component ? component->GetTree() : nullptr;
    // Its children go with it.
    if (tree) DestroyForgettingHandles(*tree, [tree, component] { tree->DestroyElement(component); });
}

void AIScriptAPIHUD::DestroyAction(HUDAction* action) {
    HUDTree* tree = action ? action->GetTree() : nullptr;
    if (!tree) return;
    // The handles are emptied while the action still exists. Just one known object goes, so this
    // needs no destroy listener, unlike DestroyComponent with its children.
    if (AIStack* stack = RunningStack()) stack->ForgetTemporaryHandleObject(action);
    tree->DestroyAction(action);
}

void AIScriptAPIHUD::DestroyTimer(HUDTimer* timer) {
    HUDTree* tree = timer ? timer->GetTree() : nullptr;
    if (!tree) return;
    // Same order as in DestroyAction: handles first, then the object.
    if (AIStack* stack = RunningStack()) stack->ForgetTemporaryHandleObject(timer);
    tree->DestroyTimer(timer);
}

u32 AIScriptAPIHUD::GetComponentCount(GamePlayer* user) {
    const HUDTree* tree = UserTree(user);
    return tree ? tree->GetElementCount() : 0;
}

u32 AIScriptAPIHUD::GetActionCount(GamePlayer* user) {
    const HUDTree* tree = UserTree(user);
    return tree ? tree->GetActionCount() : 0;
}

u32 AIScriptAPIHUD::GetTimerCount(GamePlayer* user) {
    const HUDTree* tree = UserTree(user);
    return tree ? tree->GetTimerCount() : 0;
}

AIScriptAPIHandleResult AIScriptAPIHUD::GetComponentAt(GamePlayer* user, u32 index) {
    // Positions and counts both use UserTree, so a walk from 0 to GetComponentCount - 1 stays in
    // one tree. GetComponent differs for a null user, where it searches the current user's tree.
    const HUDTree* tree = UserTree(user);
    return {AIStack::kHandleHUDComponent, tree ? tree->GetElementAt(index) : nullptr};
}

AIScriptAPIHandleResult AIScriptAPIHUD::GetActionAt(GamePlayer* user, u32 index) {
    const HUDTree* tree = UserTree(user);
    return {AIStack::kHandleHUDAction, tree ? tree->GetActionAt(index) : nullptr};
}

AIScriptAPIHandleResult AIScriptAPIHUD::GetTimerAt(GamePlayer* user, u32 index) {
    const HUDTree* tree = UserTree(user);
    return {AIStack::kHandleHUDTimer, tree ? tree->GetTimerAt(index) : nullptr};
}

AIScriptAPIHandleResult AIScriptAPIHUD::GetComponent(GamePlayer* user, const char* tag) {
    const HUDTree* tree = FallbackTree(user);
    return {AIStack::kHandleHUDComponent, tree ? tree->GetElement(tag) : nullptr};
}

AIScriptAPIHandleResult AIScriptAPIHUD::GetAction(GamePlayer* user, const char* tag) {
    const HUDTree* tree = FallbackTree(user);
    return {AIStack::kHandleHUDAction, tree ? tree->GetAction(tag) : nullptr};
}

AIScriptAPIHandleResult AIScriptAPIHUD::GetTimer(GamePlayer* user, const char* tag) {
    const HUDTree* tree = FallbackTree(user);
    return {AIStack::kHandleHUDTimer, tree ? tree->GetTimer(tag) : nullptr};
}

const char* AIScriptAPIHUD::GetComponentTag(HUDElement* component) {
    // Tags are asked of the tree, not of the object, so a component in no tree gives null just as
    // an untagged one does.
    return component && component->GetTree() ? component->GetTree()->GetElementTag(component) : nullptr;
}

const char* AIScriptAPIHUD::GetActionTag(HUDAction* action) {
    return action && action->GetTree() ? action->GetTree()->GetActionTag(action) : nullptr;
}

const char* AIScriptAPIHUD::GetTimerTag(HUDTimer* timer) {
    return timer && timer->GetTree() ? timer->GetTree()->GetTimerTag(timer) : nullptr;
}

void AIScriptAPIHUD::SetInitialAction(GamePlayer* user, HUDAction* action) {
    HUDTree* tree = FallbackTree(user);
    // A null action is ignored, so the initial action can be replaced here but not cleared.
    if (tree && action) tree->SetInitialAction(action);
}

bool AIScriptAPIHUD::SetDefaultFont(GamePlayer* user, StringView name) {
    // The user is resolved here and not through FallbackTree, whose local test would turn a
    // distant user away.
    GamePlayer* target = user ? user : AIScriptAPIApplication::GetCurrentUser();
    HUDTree* tree = target ? target->GetHUDTree() : nullptr;
    // Without a tree the name is never looked up. The lambda runs before SetNamedResource returns,
    // so the captured tree pointer is not kept beyond this call.
    return tree &&
           SetNamedResource<GFXFont>(Resource::kTypeFont, name, [tree](GFXFont* font) { tree->SetDefaultFont(font); });
}

String AIScriptAPIHUD::GetDefaultFontName(GamePlayer* user) {
    const HUDTree* tree = FallbackTree(user);
    // No tree and no default font both give the empty string, so the caller can't tell them apart.
    return tree && tree->GetDefaultFont() ? tree->GetDefaultFont()->GetName() : String();
}

void AIScriptAPIHUD::SetDefaultTextShadowColor(GamePlayer* user, GFXColor color) {
    HUDTree* tree = FallbackTree(user);
    if (tree) tree->SetDefaultTextShadowColor(color);
}

GFXColor AIScriptAPIHUD::GetDefaultTextShadowColor(GamePlayer* user) {
    const HUDTree* tree = FallbackTree(user);
    return tree ? tree->GetDefaultTextShadowColor() : GFXColor();
}

}  // namespace EngineCore
}  // namespace Velmora
