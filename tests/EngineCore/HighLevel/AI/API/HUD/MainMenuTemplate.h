// The HUD template "MainMenu" of the hud package's tests and of the "Menu" model's game, as the
// template file's bytes (version 12): a container Panel at (-0.5, 0.5) holding a label Title, a
// visible, active button Play at the viewport's centre (half its width, a quarter of its height)
// that takes the focus, an action Start (a sleep of a second) and a timer Tick on it. Every component has z-order 7.
#pragma once

#include <string>

#include "tests/support/HUDTemplateFileWriter.h"

namespace Velmora {
namespace Test {

inline std::string MainMenuTemplate() {
    const auto element = [](const char* name, EngineCore::u8 type, const char* parent, EngineCore::u32 flags, float x,
                            float y, float width, float height) {
        HUDElementRecord e;
        e.sName = name;
        e.iType = type;
        e.sParent = parent;
        e.iFlags = flags;
        e.iOrigin = 0;
        e.aPosition[0] = x;
        e.aPosition[1] = y;
        e.aSize[0] = width;
        e.aSize[1] = height;
        e.fRotation = 0.0f;
        for (std::string& action : e.aEventActions) action.clear();
        for (std::string& action : e.aActions) action.clear();
        return e;
    };
    HUDTemplateRecords records;
    records.aElements = {element("Panel", 1, "", 0x3, -0.5f, 0.5f, 0.5f, 0.5f),
                         element("Title", 4, "Panel", 0x1, 0.0f, 0.0f, 1.0f, 0.5f),
                         element("Play", 2, "", 0x7, 0.0f, 0.0f, 1.0f, 0.5f)};
    records.aActions = {{"Start", {"<13><1,4>1000"}, ""}};
    records.aTimers = {{"Tick", 1000, "Start"}};
    const RecordBytes bytes = HUDTemplateFileWriter(12).Write(records);
    return std::string(bytes.Get().begin(), bytes.Get().end());
}

}  // namespace Test
}  // namespace Velmora
