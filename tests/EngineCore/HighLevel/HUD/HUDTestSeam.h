// Reaches into HUD trees and components for what only a fault or a later input step can make:
// references to destroyed components, the input state's focus and cursor positions, a viewport's
// aspect ratio, raw bytes in an action's command stream and in a component's text (a UTF-8 edit
// box's setters mend what they are given). Also a tree released with its holder.
#pragma once

#include <memory>

#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"

namespace Velmora {
namespace EngineCore {

struct HUDTestSeam {
    static void SetFocusedElement(HUDTree& tree, HUDElement* element) { tree.oInput.pFocusedElement = element; }
    static void SetAllInputReferences(HUDTree& tree, HUDElement* element) {
        tree.oInput.pHoveredElement = tree.oInput.pPreviousFocusedElement = tree.oInput.pFocusedElement =
            tree.oInput.pPressedElement = tree.oInput.pElementUnderCursor = element;
    }
    static void SetRawText(HUDElement& element, const char* text) { element.sText = String(text); }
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
    static void SetCursorPositions(HUDTree& tree, const Vector2& current, const Vector2& previous, const Vector2& press) {
        tree.oInput.vCursorPosition = current;
        tree.oInput.vPreviousCursorPosition = previous;
        tree.oInput.aButtonPressPositions[0] = press;
    }
    // The joypads and touches of the input state, which no device of this platform fills, and the
    // messages the state gives.
    static HUDTree::JoypadState& Joypad(HUDTree& tree, u32 joypad) { return tree.oInput.aJoypads[joypad]; }
    static void SetJoypadHandled(HUDTree& tree) { tree.oInput.bJoypadHandled = true; }
    static void UpdateTouches(HUDTree& tree, const INPDevice::Touch* touches) { tree.UpdateTouches(touches); }
    static void SendInputMessages(HUDTree& tree) { tree.UpdateFromInput_Mapping(); }
    static void AppendBytes(HUDAction& action, u32 size, const void* bytes) { action.oStream.AddData(size, bytes); }
    static void SetReadOffset(HUDAction& action, u32 offset) { action.oStream.SetReadOffset(offset); }
};

struct HUDTreeReleaser {
    void operator()(HUDTree* tree) const { tree->Release(); }
};
typedef std::unique_ptr<HUDTree, HUDTreeReleaser> HUDTreeHolder;

// A new, empty tree (null when it cannot be allocated).
inline HUDTreeHolder NewHUDTree() {
    HUDTree* tree = nullptr;
    Alloc(tree, true, "tests/HUDTree", __LINE__, Memory::kCategoryHUD);
    return HUDTreeHolder(tree);
}

}  // namespace EngineCore
}  // namespace Velmora
