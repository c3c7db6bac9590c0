// Reaches into HUD trees and components for what only a fault or a later input step can make:
// references to destroyed components, the input state's focus, and a viewport's aspect ratio.
#pragma once

#include "EngineCore/HighLevel/HUD/HUDTree.h"

namespace Velmora {
namespace EngineCore {

struct HUDTestSeam {
    static void SetFocusedElement(HUDTree& tree, HUDElement* element) { tree.oInput.pFocusedElement = element; }
    static void SetAllInputReferences(HUDTree& tree, HUDElement* element) {
        tree.oInput.pHoveredElement = tree.oInput.pPreviousFocusedElement = tree.oInput.pFocusedElement =
            tree.oInput.pPressedElement = tree.oInput.pElementUnderCursor = element;
    }
    static void SetParent(HUDElement& element, HUDElement* parent) { element.pParent = parent; }
    static void AddChildEntry(HUDElement& element, HUDElement* child) { element.aChildren.Add(child); }
    static void RemoveLastChildEntry(HUDElement& element) { element.aChildren.RemoveAt(element.aChildren.GetCount() - 1); }
    static void TagEntry(HUDTree& tree, const char* tag, HUDElement* element) { tree.hElementTags.Add(String(tag), element); }
    static void RemoveTagEntry(HUDTree& tree, const char* tag) { tree.hElementTags.Remove(String(tag)); }
    // The viewport's width over its height, as a render target of that shape would give it.
    static void SetAspectRatio(HUDTree& tree, float aspectRatio) {
        tree.fAspectRatio = aspectRatio;
        tree.fInverseAspectRatio = 1.0f / aspectRatio;
    }
};

}  // namespace EngineCore
}  // namespace Velmora
