// A HUD template file ("hud") written field by field from the file's record tables, for fixtures
// of the template loader: the header, the general attributes, then the element, action and timer
// sections, each record with the fields its version carries.
#pragma once

#include <string>
#include <vector>

#include "tests/support/RecordBytes.h"

namespace Velmora {
namespace Test {

struct HUDTextRecord {
    std::string sText = "Hello";
    float fHeight = 0.5f;
    float fLetterSpacing = 0.25f;
    float fLineSpacing = 0.75f;  // version 8 on
    EngineCore::u8 iCase = 1;
    EngineCore::u8 iEncoding = 1;   // version 11 on
    EngineCore::u8 iDirection = 1;  // version 12 on
    EngineCore::u8 iHorizontalAlignment = 2;
    EngineCore::u8 iVerticalAlignment = 4;
    std::string sFont;
};

// One element; the block of its type takes what it needs from the type fields below.
struct HUDElementRecord {
    std::string sName;
    EngineCore::u8 iType = 1;
    std::string sParent;
    EngineCore::u32 iFlags = 0x23;
    EngineCore::u8 iOrigin = 5;  // version 5 on
    float aPosition[2] = {0.1f, 0.2f};
    float aSize[2] = {0.3f, 0.4f};
    float fRotation = 0.5f;
    float fUnused = 0.0f;
    EngineCore::u8 iOpacity = 200;
    EngineCore::u8 iFillMode = 1;
    EngineCore::u8 iBlendMode = 2;  // version 7 on
    EngineCore::u8 iShapeType = 1;
    EngineCore::u8 iZOrder = 7;
    float fCornerRadius = 0.2f;  // version 4 on
    EngineCore::u32 aColors[3] = {0x11223344u, 0x55667788u, 0x99AABBCCu};
    std::string sBackgroundImage;
    float aUVOffset[2] = {0.5f, 0.25f};  // this line and the next, version 11 on
    float aUVScale[2] = {2.0f, 3.0f};
    EngineCore::u8 aAddressing[2] = {0, 0};
    std::string aEventActions[4] = {"Gain", "Loose", "Enter", "Leave"};  // version 2 on

    // The first byte of the block: list flags, progress value, slider type; the edit flags and the
    // check option (version 12 on).
    EngineCore::u8 iTypeByte = 1;
    EngineCore::u8 iProgressType = 2;
    HUDTextRecord oText;
    // Button: on-click (version 3 on), on-clicked; edit: on-changed; check: on-checked,
    // on-unchecked; list: on-selection-changed; slider: on-changed.
    std::string aActions[2] = {"First", "Second"};
    // List: items background, items background selected, then the eight scroll-bar images; check:
    // the two icons; slider: the thumb; movie, render map, pixel map: the resource.
    std::string aResources[10];
    // List: left margin, right margin, items height, scroll-bar width and arrows height (version
    // 10 on).
    float aListSizes[5] = {0.01f, 0.02f, 0.03f, 0.04f, 0.06f};
    EngineCore::u32 aListColors[7] = {1, 2, 3, 4, 5, 6, 7};  // version 6 on, with the images
    EngineCore::s16 aSlider[3] = {-5, 10, 20};
};

struct HUDActionRecord {
    std::string sName;
    std::vector<std::string> aLines;
    std::string sTrailingText;  // version 9 on
};

struct HUDTimerRecord {
    std::string sName;
    EngineCore::u32 iTickTime = 0;
    std::string sAction;
};

struct HUDTemplateRecords {
    std::string sInitialAction;
    std::vector<HUDElementRecord> aElements;
    std::vector<HUDActionRecord> aActions;
    std::vector<HUDTimerRecord> aTimers;
};

class HUDTemplateFileWriter {
public:
    explicit HUDTemplateFileWriter(EngineCore::u8 version) : iVersion(version) {}

    RecordBytes Write(const HUDTemplateRecords& r) const {
        RecordBytes b;
        b.Str("WbX").U8(iVersion);
        b.Begin().Str(r.sInitialAction).End();
        b.Begin().U32(static_cast<EngineCore::u32>(r.aElements.size()));
        for (const HUDElementRecord& e : r.aElements) Element(b, e);
        b.End();
        b.Begin().U16(static_cast<EngineCore::u32>(r.aActions.size()));
        for (const HUDActionRecord& a : r.aActions) Action(b, a);
        b.End();
        b.Begin().U16(static_cast<EngineCore::u32>(r.aTimers.size()));
        for (const HUDTimerRecord& t : r.aTimers) b.Str(t.sName).U32(t.iTickTime).Str(t.sAction);
        b.End();
        return b;
    }

    void Element(RecordBytes& b, const HUDElementRecord& e) const {
        b.Str(e.sName).U8(e.iType).Str(e.sParent).U32(e.iFlags);
        if (Has(5)) b.U8(e.iOrigin);
        b.Vec2(e.aPosition[0], e.aPosition[1]).Vec2(e.aSize[0], e.aSize[1]).F32(e.fRotation).F32(e.fUnused);
        b.U8(e.iOpacity).U8(e.iFillMode);
        if (Has(7)) b.U8(e.iBlendMode);
        b.U8(e.iShapeType).U8(e.iZOrder);
        if (Has(4)) b.F32(e.fCornerRadius);
        b.U32(e.aColors[0]).U32(e.aColors[1]).U32(e.aColors[2]).Str(e.sBackgroundImage);
        if (Has(11)) {
            b.Vec2(e.aUVOffset[0], e.aUVOffset[1]).Vec2(e.aUVScale[0], e.aUVScale[1]);
            b.U8(e.aAddressing[0]).U8(e.aAddressing[1]);
        }
        if (Has(2)) {
            for (const std::string& action : e.aEventActions) b.Str(action);
        }
        Block(b, e);
    }

private:
    bool Has(EngineCore::u8 version) const { return iVersion >= version; }

    void Text(RecordBytes& b, const HUDTextRecord& t, bool alignments) const {
        b.F32(t.fHeight).F32(t.fLetterSpacing);
        if (Has(8)) b.F32(t.fLineSpacing);
        b.U8(t.iCase);
        if (Has(11)) b.U8(t.iEncoding);
        if (Has(12)) b.U8(t.iDirection);
        if (alignments) b.U8(t.iHorizontalAlignment).U8(t.iVerticalAlignment);
    }

    void Block(RecordBytes& b, const HUDElementRecord& e) const {
        switch (e.iType) {
            case 2:  // button
                b.Str(e.oText.sText);
                Text(b, e.oText, true);
                if (!Has(1)) break;
                b.Str(e.oText.sFont);
                if (Has(3)) b.Str(e.aActions[0]);
                b.Str(e.aActions[1]);
                break;
            case 3:  // list
                b.U8(e.iTypeByte);
                Text(b, e.oText, false);
                b.F32(e.aListSizes[0]).F32(e.aListSizes[1]).Str(e.oText.sFont).Str(e.aActions[0]).F32(e.aListSizes[2]);
                if (!Has(6)) break;
                b.Str(e.aResources[0]).Str(e.aResources[1]);
                for (EngineCore::u32 color : e.aListColors) b.U32(color);
                for (int i = 2; i < 10; ++i) b.Str(e.aResources[i]);
                if (Has(10)) b.F32(e.aListSizes[3]).F32(e.aListSizes[4]);
                break;
            case 4:  // label
                b.Str(e.oText.sText);
                Text(b, e.oText, true);
                if (Has(1)) b.Str(e.oText.sFont);
                break;
            case 6:  // edit
                if (Has(12)) b.U8(e.iTypeByte);
                b.Str(e.oText.sText);
                Text(b, e.oText, true);
                if (Has(1)) b.Str(e.oText.sFont).Str(e.aActions[0]);
                break;
            case 7:   // movie
            case 12:  // render map
            case 14:  // pixel map
                b.Str(e.aResources[0]);
                break;
            case 8:  // progress
                b.U8(e.iTypeByte).U8(e.iProgressType);
                break;
            case 11:  // slider
                b.U8(e.iTypeByte).U16(static_cast<EngineCore::u16>(e.aSlider[0]));
                b.U16(static_cast<EngineCore::u16>(e.aSlider[1])).U16(static_cast<EngineCore::u16>(e.aSlider[2]));
                b.Str(e.aActions[0]).Str(e.aResources[0]);
                break;
            case 15:  // check
                if (Has(12)) b.U8(e.iTypeByte);
                b.Str(e.oText.sText);
                Text(b, e.oText, true);
                b.Str(e.oText.sFont).Str(e.aActions[0]).Str(e.aActions[1]).Str(e.aResources[0]).Str(e.aResources[1]);
                break;
            default:
                break;
        }
    }

    void Action(RecordBytes& b, const HUDActionRecord& a) const {
        b.Str(a.sName).U16(static_cast<EngineCore::u32>(a.aLines.size()));
        for (const std::string& line : a.aLines) b.Str(line);
        if (Has(9)) b.Str(a.sTrailingText);
    }

    EngineCore::u8 iVersion;
};

}  // namespace Test
}  // namespace Velmora
