// The client's context menu (full screen, mute, options), offered on mouse button 1 when the client
// runs as client type 0: its items' texts from the engine's localisation, the mute item's check
// mark, and what choosing each item does. The desktop gives the shell no pop-up menu, so nothing is
// ever chosen from it here; the items are still made as such a menu would show them.
#pragma once

#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace ClientCore {

using EngineCore::String;

class ClientEngine;

// Main thread only.
class MenuContext {
public:
    // Positions of the items, 0 for none chosen.
    enum Item : int { kItemNone = 0, kItemFullScreen = 1, kItemMute = 2, kItemOptions = 3 };
    static constexpr int kItemCount = 3;

    // No engine, no menu.
    MenuContext() = default;
    MenuContext(const MenuContext&) = delete;
    MenuContext& operator=(const MenuContext&) = delete;

    void InitControls(ClientEngine* engine) { pEngine = engine; }
    // Forgets the engine and the items.
    void Shutdown();

    // Makes the items the first time (their texts from the engine's localisation), sets the mute
    // check mark, and hands the item chosen (none here) to OnMenuContextItem. Nothing without an
    // engine. Returns the position chosen.
    int ShowMenuContext();
    // 1 switches full screen, 2 mutes or restores the sound and music levels (when the engine has
    // options), others do nothing.
    void OnMenuContextItem(int position);

    // The items' texts from a localisation, "|" after each: the defaults, HTML-decoded, each replaced
    // while its closing "|" is there. The first "|" is looked for from the second character, each
    // next one from two characters after the previous.
    static void BuildItemTexts(const String& localization, String (&texts)[kItemCount]);

    bool IsMenuMade() const { return bMenuMade; }
    // position 1 to 3; empty before the menu is made.
    const String& GetItemText(int position) const { return aItemTexts[position - 1]; }
    bool IsMuteChecked() const { return bMuteChecked; }

private:
    ClientEngine* pEngine = nullptr;
    bool bMenuMade = false;
    String aItemTexts[kItemCount];
    bool bMuteChecked = false;
};

}  // namespace ClientCore
}  // namespace Velmora
