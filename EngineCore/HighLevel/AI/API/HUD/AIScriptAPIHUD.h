// The operations of the "hud" package on a user's HUD tree, free of Lua so that the script rows
// and their native twins call the same code. Which tree an hUser argument gives: the user of a
// user handle (null for none); the fallback operations take the game's current user instead of a
// null one; a distant user counts as none except for SetDefaultFont. Objects given by handle
// reach their own tree. Everything refused gives the defaults and changes nothing; destroying
// objects also empties the running call's handles on them, so that a handle on something
// destroyed earlier in the same call reads as invalid.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"

namespace Velmora {
namespace EngineCore {

class GamePlayer;
class GFXTexture;
class HUDAction;
class HUDElement;
class HUDTimer;

class AIScriptAPIHUD {
public:
    // The tree of a local user, null for none (the handle way).
    static HUDTree* UserTree(GamePlayer* user);
    // The same with the game's current user in place of a null one (the fallback way).
    static HUDTree* FallbackTree(GamePlayer* user);
    // Empties the running call's handles on the tree's components, actions and timers, which go
    // with a user about to be destroyed.
    static void ForgetHandles(const HUDTree& tree);
    // True for no action or one of the tree's own: a slot of a tree never keeps an action that
    // another tree may destroy without clearing it.
    static bool MayHoldAction(const HUDTree* tree, const HUDAction* action);

    // The bytes of a script's text, zero bytes included.
    static String TextOf(StringView text);

    // A resource named by a script handed to a setter of type T: no name hands null (true); a
    // name that loads nothing hands nothing (false); otherwise the setter takes its own reference
    // on the resource (true).
    template <typename T, typename Setter>
    static bool SetNamedResource(Resource::Type type, StringView name, Setter set) {
        if (name.GetCharCount() == 0) {
            set(static_cast<T*>(nullptr));
            return true;
        }
        Resource* resource = AIScriptAPIGetResource(type, name);
        if (!resource) return false;
        set(static_cast<T*>(resource));
        resource->Release();
        return true;
    }
    // An icon slot from a texture name: no name empties it; true only when a named icon was found.
    template <typename Setter>
    static bool SetNamedIcon(StringView name, Setter set) {
        return SetNamedResource<GFXTexture>(Resource::kTypeTexture, name, set) && !name.IsEmpty();
    }

    // Templates: the HUD template resource of that name (the running model's folder for a bare
    // name) instantiated under the prefix (null: refused); false for no tree or an empty name.
    static bool NewTemplateInstance(GamePlayer* user, StringView name, const char* prefix);
    // Every component, action and timer tagged "<prefix>.<name>".
    static void DestroyTemplateInstance(GamePlayer* user, StringView prefix);
    static bool CheckValidity(GamePlayer* user);

    // Creation (fallback way); a null tag makes an untagged object. The type keeps its low 8 bits.
    static AIScriptAPIHandleResult NewComponent(GamePlayer* user, u32 type, const char* tag);
    static AIScriptAPIHandleResult NewAction(GamePlayer* user, const char* tag);
    static AIScriptAPIHandleResult NewTimer(GamePlayer* user, const char* tag);
    // A component goes with its children.
    static void DestroyComponent(HUDElement* component);
    // Runs destroy, which may destroy objects of the tree, and empties the running call's handles
    // on each object as the tree destroys it.
    template <typename Destroy>
    static void DestroyForgettingHandles(HUDTree& tree, Destroy destroy) {
        const HUDTree::DestroyListener previous = tree.SetDestroyListener(&ForgetHandlesOn);
        destroy();
        tree.SetDestroyListener(previous);
    }
    static void DestroyAction(HUDAction* action);
    static void DestroyTimer(HUDTimer* timer);

    // Counts and positions in the tree's sets (the handle way).
    static u32 GetComponentCount(GamePlayer* user);
    static u32 GetActionCount(GamePlayer* user);
    static u32 GetTimerCount(GamePlayer* user);
    static AIScriptAPIHandleResult GetComponentAt(GamePlayer* user, u32 index);
    static AIScriptAPIHandleResult GetActionAt(GamePlayer* user, u32 index);
    static AIScriptAPIHandleResult GetTimerAt(GamePlayer* user, u32 index);
    // Lookups by exact tag (fallback way); a null tag finds nothing.
    static AIScriptAPIHandleResult GetComponent(GamePlayer* user, const char* tag);
    static AIScriptAPIHandleResult GetAction(GamePlayer* user, const char* tag);
    static AIScriptAPIHandleResult GetTimer(GamePlayer* user, const char* tag);
    // The tags, null for an untagged object.
    static const char* GetComponentTag(HUDElement* component);
    static const char* GetActionTag(HUDAction* action);
    static const char* GetTimerTag(HUDTimer* timer);

    // Tree defaults (fallback way). The font: no name clears it (true); a name that loads no font
    // keeps it (false). A distant user's font changes too.
    static void SetInitialAction(GamePlayer* user, HUDAction* action);
    static bool SetDefaultFont(GamePlayer* user, StringView name);
    static String GetDefaultFontName(GamePlayer* user);
    static void SetDefaultTextShadowColor(GamePlayer* user, GFXColor color);
    static GFXColor GetDefaultTextShadowColor(GamePlayer* user);

    // The component's type byte, -1 for none.
    static s32 GetComponentType(HUDElement* component);

    // Containers: a container (type 1) other than the component takes it in; no container takes
    // it out of its parent; false otherwise.
    static bool SetComponentContainer(HUDElement* component, HUDElement* container);
    static AIScriptAPIHandleResult GetComponentContainer(HUDElement* component);
    static u32 GetContainerChildCount(HUDElement* component);
    static AIScriptAPIHandleResult GetContainerChildAt(HUDElement* component, u32 index);
    static void SetContainerClipChildren(HUDElement* component, bool clip);
    static bool GetContainerClipChildren(HUDElement* component);

    // Focus, modal mode and what lies under the cursor or a point (percent of the viewport).
    static bool SetFocus(HUDElement* component);
    static bool KillFocus(GamePlayer* user);
    static AIScriptAPIHandleResult GetFocusedComponent(GamePlayer* user);
    static bool EnterModalMode(HUDElement* component);
    static void LeaveModalMode(HUDElement* component);
    static AIScriptAPIHandleResult GetUnderCursorComponent(GamePlayer* user);
    // The row of the list under the cursor, -1 when the cursor is over none.
    static s32 GetUnderCursorListItem(GamePlayer* user);
    static AIScriptAPIHandleResult GetComponentAtPoint(GamePlayer* user, float x, float y);

private:
    // Empties the running call's handles on an object the tree is destroying.
    static void ForgetHandlesOn(const void* object);
};

}  // namespace EngineCore
}  // namespace Velmora
