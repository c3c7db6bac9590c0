// HUD tree: sibling lists kept in ascending z-order.
#include <algorithm>

#include "EngineCore/HighLevel/HUD/HUDTree.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The sort has to be stable: components with equal z-order keep their relative order, so sorting
// again does not swap them.
void StableSortByZOrder(HUDTree::ElementList& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const HUDElement* a, const HUDElement* b) { return a->GetZOrder() < b->GetZOrder(); });
}
}  // namespace

// Returns the live list, not a copy, so what the caller moves in it changes the tree.
HUDTree::ElementList& HUDTree::GetSiblings(HUDElement* element) {
    return element->pParent ? element->pParent->aChildren : TopLevelElements();
}

// Moves one component to its place and relies on its siblings being in order already; after a
// suspension the full sort is needed first.
void HUDTree::OnElementZOrderChanged(HUDElement* element) {
    if ((iFlags & kFlagSortingSuspended) != 0 || !IsElementRegistered(element)) return;
    ElementList& siblings = GetSiblings(element);
    if (siblings.GetCount() < 2) return;
    // A component that just took its place (created, or entered or left a container) is last:
    // the search starts from the end.
    u32 at = siblings.GetCount();
    // If the component is not found, the last decrement wraps at below zero, which the next test
    // catches.
    while (at-- > 0 && siblings[at] != element) {
    }
    if (at == kInvalidIndex) return;
    const u8 zOrder = element->GetZOrder();
    // Passes strictly smaller neighbours only, so equals are not overtaken. With orders 1, 5, 3
    // and the 5 changed, one swap gives 1, 3, 5 and the second loop has nothing to do.
    while (at + 1 < siblings.GetCount() && siblings[at + 1]->GetZOrder() < zOrder) {
        siblings[at] = siblings[at + 1];
        siblings[++at] = element;
    }
    while (at > 0 && siblings[at - 1]->GetZOrder() > zOrder) {
        siblings[at] = siblings[at - 1];
        siblings[--at] = element;
    }
}

// Turning sorting back on does not sort by itself; changes made meanwhile need a call of
// SortElementsByZOrder.
void HUDTree::EnableSortingByZOrder(bool enable) {
    if (enable)
        iFlags &= ~kFlagSortingSuspended;
    else
        iFlags |= kFlagSortingSuspended;
}

void HUDTree::SortElementsByZOrder(bool recursive) {
    if ((iFlags & kFlagSortingSuspended) != 0) return;
    ElementList& topLevel = TopLevelElements();
    StableSortByZOrder(topLevel);
    if (!recursive) return;
    for (HUDElement* element : topLevel) {
        if (IsElementRegistered(element)) SortChildElementsByZOrder(element, true);
    }
}

void HUDTree::SortChildElementsByZOrder(HUDElement* element, bool recursive) {
    // The registration test stands before IsContainer so that an unregistered component is never
    // read.
    if ((iFlags & kFlagSortingSuspended) != 0 || !IsElementRegistered(element) || !element->IsContainer()) return;
    StableSortByZOrder(element->aChildren);
    if (!recursive) return;
    for (HUDElement* child : element->aChildren) {
        if (IsElementRegistered(child)) SortChildElementsByZOrder(child, true);
    }
}

}  // namespace EngineCore
}  // namespace Velmora
