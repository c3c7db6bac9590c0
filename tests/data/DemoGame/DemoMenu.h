// The demo game's menu: the HUD template "Menu" (a panel holding a title label, an OK button, a list
// and a name edit box, faded in by its initial action) in a dynamic font of the system's "DejaVu
// Sans", and the default user's third model "Menu", which instances it on the scene "Stage", logs
// what the components send it and hands the scene picked in its list to "Director", which moves the
// user there. The layout and colours are kept here so that the tests can find the
// components on screen and the colours they are drawn in; DemoMenu.cpp writes the template and the
// font through the engine's own savers, and the model's file with the test-side writer.
#pragma once

#include <string>

#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace Test {
namespace DemoMenu {

using EngineCore::GFXColor;
using EngineCore::Vector2;

inline const char* TemplateName() { return "Menu"; }
inline const char* ModelName() { return "Menu"; }
inline const char* FontName() { return "MenuFont"; }
inline const char* SystemFontNames() { return "DejaVu Sans"; }
// What the model instances the template as: its components are tagged "menu.NAME".
inline const char* InstanceName() { return "menu"; }

// One component of the panel: its centre and size in the panel's space (-1 to 1 each way, y up)
// and its background colour. The HUD draws colour channels doubled (0x7F is neutral): every
// channel here is below 0x80 but the title's red.
struct Part {
    const char* sName;
    Vector2 vCentre;
    Vector2 vSize;
    GFXColor cBackground;
};

// The panel: the left half of the screen less a margin, in HUD space; its opacity goes from 0 to
// 255 in the initial action's fade, done well within the main job's hundred frames.
inline Part Panel() { return {"Panel", Vector2(-0.5f, 0.0f), Vector2(0.9f, 1.8f), GFXColor(0x203040FFu)}; }
constexpr unsigned kFadeMilliseconds = 50;
// Half-transparent red over the panel.
inline Part Title() { return {"Title", Vector2(0.0f, 0.75f), Vector2(1.8f, 0.3f), GFXColor(0xFF000080u)}; }
inline Part OkButton() { return {"Ok", Vector2(0.0f, 0.35f), Vector2(1.2f, 0.3f), GFXColor(0x207020FFu)}; }
// Rows a sixth of the list high: the model adds five, the names of the scenes the menu leads to.
inline Part Choices() { return {"Choices", Vector2(0.0f, -0.2f), Vector2(1.6f, 0.7f), GFXColor(0x303030FFu)}; }
constexpr float kChoiceHeight = 1.0f / 6.0f;
inline GFXColor ChoiceOddBackground() { return GFXColor(0x505050FFu); }
inline GFXColor ChoiceEvenBackground() { return GFXColor(0x404040FFu); }
inline GFXColor ChoiceSelectedBackground() { return GFXColor(0x604010FFu); }
inline Part NameEdit() { return {"Name", Vector2(0.0f, -0.75f), Vector2(1.6f, 0.25f), GFXColor(0x707070FFu)}; }
// Black text, half the component high.
inline GFXColor TextColor() { return GFXColor(0x000000FFu); }

// A point of a part, (-1 to 1 each way in the part's space), in HUD space.
inline Vector2 InHUD(const Part& part, Vector2 local) {
    const Part panel = Panel();
    const Vector2 inPanel(part.vCentre.x + local.x * part.vSize.x * 0.5f,
                          part.vCentre.y + local.y * part.vSize.y * 0.5f);
    return Vector2(panel.vCentre.x + inPanel.x * panel.vSize.x * 0.5f,
                   panel.vCentre.y + inPanel.y * panel.vSize.y * 0.5f);
}
// The centre of the list's row, counted from 0 at the top, in the list's space.
inline Vector2 ChoiceRowCentre(unsigned row) { return Vector2(0.0f, 1.0f - kChoiceHeight * 2.0f * (row + 0.5f)); }

// Writes Resources/HUD/Menu.hud, Resources/Fonts/MenuFont.fnt and Resources/AIModels/Menu.aim into
// the game folder; false after a message.
bool Write(const std::string& gameFolder);

}  // namespace DemoMenu
}  // namespace Test
}  // namespace Velmora
