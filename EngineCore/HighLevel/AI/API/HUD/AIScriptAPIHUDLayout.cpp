// The "hud" package's component types, containers, focus, modal mode and what lies under the cursor or a point.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUD.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDUnits.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"

namespace Velmora {
namespace EngineCore {

// Answers questions about the component tree and changes it on behalf of scripts. Operations given
// a component work on it directly or on the tree it belongs to, while those given a user first
// find that user's tree through UserTree. A missing component or tree ends the operation with
// false, zero, -1 or a null handle, as its result type allows. Changes of parent, focus and modal
// mode are carried out by the container or the tree, and the cursor queries read the input state
// the tree already holds.
s32 AIScriptAPIHUD::GetComponentType(HUDElement* component) { return component ? component->GetType() : -1; }

bool AIScriptAPIHUD::SetComponentContainer(HUDElement* component, HUDElement* container) {
    if (!component) return false;
    if (container) {
        // A container cannot hold itself, and only a component of the container type may receive
        // children; both cases are refused before anything moves.
        if (container == component || container->GetType() != HUDElement::kTypeContainer) return false;
        container->ContainerAddChild(component);
        // Refused (with the tree's warning) for a component of another tree or an ancestor of
        // the container.
        return component->GetParent() == container;
    }
    // A null container means taking the component out of its present one. A component that has no
    // parent gives false, as there is nothing to undo.
    HUDElement* parent = component->GetParent();
    if (!parent) return false;
    parent->ContainerRemoveChild(component);
    return true;
}

AIScriptAPIHandleResult AIScriptAPIHUD::GetComponentContainer(HUDElement* component) {
    return {AIStack::kHandleHUDComponent, component ? component->GetParent() : nullptr};
}

u32 AIScriptAPIHUD::GetContainerChildCount(HUDElement* component) { return component ? component->GetChildCount() : 0; }

AIScriptAPIHandleResult AIScriptAPIHUD::GetContainerChildAt(HUDElement* component, u32 index) {
    // The index is tested before the child is fetched: with three children, 0 to 2 give a child
    // and 3 gives a null handle.
    return {AIStack::kHandleHUDComponent,
            component && index < component->GetChildCount() ? component->GetChildAt(index) : nullptr};
}

void AIScriptAPIHUD::SetContainerClipChildren(HUDElement* component, bool clip) {
    if (component) component->ContainerSetClipChildren(clip);
}

bool AIScriptAPIHUD::GetContainerClipChildren(HUDElement* component) {
    return component && component->ContainerGetClipChildren();
}

bool AIScriptAPIHUD::SetFocus(HUDElement* component) {
    HUDTree* tree = component ? component->GetTree() : nullptr;
    // The tree takes a component it does not hold as a request to clear the focus.
    return tree && tree->IsElementRegistered(component) && tree->SetFocusedElement(component);
}

bool AIScriptAPIHUD::KillFocus(GamePlayer* user) {
    HUDTree* tree = UserTree(user);
    // Passing null clears the focus. False can mean that the user has no tree as well as that the
    // tree refused.
    return tree && tree->SetFocusedElement(nullptr);
}

AIScriptAPIHandleResult AIScriptAPIHUD::GetFocusedComponent(GamePlayer* user) {
    const HUDTree* tree = UserTree(user);
    return {AIStack::kHandleHUDComponent, tree ? tree->GetFocusedElement() : nullptr};
}

bool AIScriptAPIHUD::EnterModalMode(HUDElement* component) {
    // The tree comes from the component itself, so no user is needed, and a component outside any
    // tree cannot become modal.
    HUDTree* tree = component ? component->GetTree() : nullptr;
    return tree && tree->EnterModalLoop(component);
}

void AIScriptAPIHUD::LeaveModalMode(HUDElement* component) {
    HUDTree* tree = component ? component->GetTree() : nullptr;
    if (tree) tree->LeaveModalLoop(component);
}

AIScriptAPIHandleResult AIScriptAPIHUD::GetUnderCursorComponent(GamePlayer* user) {
    const HUDTree* tree = UserTree(user);
    return {AIStack::kHandleHUDComponent, tree ? tree->GetInputState().pElementUnderCursor : nullptr};
}

s32 AIScriptAPIHUD::GetUnderCursorListItem(GamePlayer* user) {
    const HUDTree* tree = UserTree(user);
    if (!tree) return -1;
    const HUDTree::InputState& input = tree->GetInputState();
    const HUDElement* under = input.pElementUnderCursor;
    // The item number counts only while the cursor is over the items of a list. Over another part
    // of the list, or another kind of component, it is ignored and the answer is -1.
    const bool overItems =
        under && under->GetType() == HUDElement::kTypeList && input.iCurrentSubElement == HUDTree::kSubElementListItems;
    return overItems && input.iCurrentListItem >= 0 ? input.iCurrentListItem : -1;
}

AIScriptAPIHandleResult AIScriptAPIHUD::GetComponentAtPoint(GamePlayer* user, float x, float y) {
    const HUDTree* tree = UserTree(user);
    // The point arrives in script units and must be converted first, because the tree searches in
    // its own coordinates.
    return {AIStack::kHandleHUDComponent,
            tree ? tree->FindUnderCoordElement(AIScriptAPIHUDUnits::PointToHUD(x, y)) : nullptr};
}

}  // namespace EngineCore
}  // namespace Velmora
