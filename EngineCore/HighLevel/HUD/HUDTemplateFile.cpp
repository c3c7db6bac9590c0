// The "hud" file of a HUD template: read in every version from 0 to 12, written as version 12. One
// description of each record's fields serves both directions, so that reader and writer keep the
// same fields in the same order.
#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/HUD/HUDTemplate.h"
#include "EngineCore/HighLevel/Movie/MOVMovie.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The versions that brought fields in.
constexpr u8 kVersionFontsAndActions = 1;  // fonts and actions of the label, edit and button blocks
constexpr u8 kVersionFocusActions = 2;
constexpr u8 kVersionOnClickAction = 3;
constexpr u8 kVersionCornerRadius = 4;
constexpr u8 kVersionOrigin = 5;
constexpr u8 kVersionListImages = 6;  // the list's images and colours
constexpr u8 kVersionBlendMode = 7;
constexpr u8 kVersionLineSpacing = 8;
constexpr u8 kVersionTrailingText = 9;
constexpr u8 kVersionScrollBarSizes = 10;
constexpr u8 kVersionImageMapping = 11;   // background image UV and addressing, text encoding
constexpr u8 kVersionTextDirection = 12;  // also the edit flags and the check option byte

// What older files leave out.
constexpr float kDefaultCornerRadius = 0.05f;
constexpr float kDefaultLineSpacing = 0.05f;
constexpr float kDefaultScrollBarSize = 0.05f;
constexpr u8 kDefaultAddressingMode = 1;  // clamp

// The smallest records, which bound what a count may reserve: an element of version 0 without
// names or type block, an action without lines, a timer without names.
constexpr u32 kElementRecordMinSize = 57;
constexpr u32 kActionRecordMinSize = 6;
constexpr u32 kTimerRecordMinSize = 12;
constexpr u32 kStringMinSize = 4;
constexpr u32 kMaxCount16 = 0xFFFF;

u32 Min(u32 a, u32 b) { return a < b ? a : b; }

// How the warning for a resource named in the file that cannot be had calls it, by resource type.
const char* ResourceKindName(Resource::Type type) {
    switch (type) {
        case Resource::kTypeFont:
            return "font";
        case Resource::kTypeMovie:
            return "movie";
        case Resource::kTypeRenderMap:
            return "rendermap";
        case Resource::kTypePixelMap:
            return "pixelmap";
        default:
            return "texture";
    }
}

// Reads the fields of a file of one version: a field that version lacks takes the value given for
// older files; a field past the end of the section keeps its value.
class FieldReader {
public:
    FieldReader(RecordReader& reader, u8 version) : oReader(reader), iVersion(version) {}

    bool Has(u8 version) const { return iVersion >= version; }
    void Field(u8& value) { oReader.Read(value); }
    void Field(u32& value) { oReader.Read(value); }
    void Field(float& value) { oReader.Read(value); }
    void Field(String& value) { oReader.Read(value); }
    void Field(GFXColor& value) { oReader.Read(value.iRGBA); }
    void Field(s16& value) {
        u16 bits = 0;
        if (oReader.Read(bits)) value = static_cast<s16>(bits);
    }
    void Field(Vector2& value) {
        oReader.Read(value.x);
        oReader.Read(value.y);
    }
    template <typename T>
    void Since(u8 version, T& value, const T& absent) {
        if (Has(version))
            Field(value);
        else
            value = absent;
    }
    void Unused() {
        float dropped = 0.0f;
        oReader.Read(dropped);
    }
    // A resource name, resolved below the current pack by the resource factory; the descriptor
    // keeps the reference it hands out.
    template <typename T>
    void Named(T*& slot, Resource::Type type) {
        String name;
        oReader.Read(name);
        if (name.IsEmpty()) return;
        Resource* resource = ResourceFactory::GetPackResource(type, name);
        if (!resource) {
            Log::WarningF(Log::kCategoryLoadSave, "Could not load %s : '%s'", ResourceKindName(type), name.GetText());
            return;
        }
        slot = static_cast<T*>(resource);
    }

private:
    RecordReader& oReader;
    u8 iVersion;
};

// Writes every field in the version 12 layout; a resource as the name it holds, empty for none.
class FieldWriter {
public:
    explicit FieldWriter(File& file) : oFile(file) {}

    bool Has(u8) const { return true; }
    template <typename T>
    void Field(const T& value) {
        oFile << value;
    }
    template <typename T>
    void Since(u8, const T& value, const T&) {
        oFile << value;
    }
    void Unused() { oFile << 0.0f; }
    template <typename T>
    void Named(T* const& slot, Resource::Type) {
        oFile << (slot ? slot->GetName() : String());
    }

private:
    File& oFile;
};

template <typename Fields>
void TransferText(Fields& f, HUDTemplate::TextDesc& t, bool alignments) {
    f.Field(t.fHeight);
    f.Field(t.fLetterSpacing);
    f.Since(kVersionLineSpacing, t.fLineSpacing, kDefaultLineSpacing);
    f.Field(t.iCase);
    f.Since(kVersionImageMapping, t.iEncoding, u8(0));
    f.Since(kVersionTextDirection, t.iDirection, u8(0));
    if (!alignments) return;
    f.Field(t.iHorizontalAlignment);
    f.Field(t.iVerticalAlignment);
}

template <typename Fields>
void TransferCommon(Fields& f, HUDTemplate::ElementDesc& d) {
    f.Field(d.sParentName);
    f.Field(d.iFlags);
    f.Since(kVersionOrigin, d.iOrigin, u8(0));
    f.Field(d.vPosition);
    f.Field(d.vSize);
    f.Field(d.fRotation);
    f.Unused();
    f.Field(d.iOpacity);
    f.Field(d.iFillMode);
    f.Since(kVersionBlendMode, d.iBlendMode, u8(0));
    f.Field(d.iShapeType);
    f.Field(d.iZOrder);
    f.Since(kVersionCornerRadius, d.fCornerRadius, kDefaultCornerRadius);
    f.Field(d.cBackgroundColor);
    f.Field(d.cForegroundColor);
    f.Field(d.cBorderColor);
    f.Named(d.pBackgroundImage, Resource::kTypeTexture);
    f.Since(kVersionImageMapping, d.vBackgroundImageUVOffset, Vector2(0.0f, 0.0f));
    f.Since(kVersionImageMapping, d.vBackgroundImageUVScale, Vector2(1.0f, 1.0f));
    f.Since(kVersionImageMapping, d.iBackgroundImageAddressingModeU, kDefaultAddressingMode);
    f.Since(kVersionImageMapping, d.iBackgroundImageAddressingModeV, kDefaultAddressingMode);
    f.Since(kVersionFocusActions, d.sOnGainFocusAction, String());
    f.Since(kVersionFocusActions, d.sOnLooseFocusAction, String());
    f.Since(kVersionFocusActions, d.sOnMouseEnterAction, String());
    f.Since(kVersionFocusActions, d.sOnMouseLeaveAction, String());
}

// What a list of a file older than version 6 shows.
void SetOldListDefaults(HUDTemplate::ElementDesc::List& l) {
    l.cItemsBackgroundOdd = GFXColor(0x444444CCu);
    l.cItemsBackgroundEven = GFXColor(0x444444CCu);
    l.cSelectedItemBackground = GFXColor(0x444444FFu);
    l.cSelectedItemForeground = GFXColor(0xFFFF00FFu);
    l.cScrollBarBackground = GFXColor(0x000000FFu);
    l.cScrollBarForeground = GFXColor(0x666666FFu);
    l.cScrollBarArrows = GFXColor(0x555555FFu);
    l.fScrollBarWidth = kDefaultScrollBarSize;
    l.fScrollBarArrowsHeight = kDefaultScrollBarSize;
}

template <typename Fields>
void TransferList(Fields& f, HUDTemplate::ElementDesc::List& l) {
    f.Field(l.iFlags);
    TransferText(f, l.oText, false);
    f.Field(l.fLeftMargin);
    f.Field(l.fRightMargin);
    f.Named(l.oText.pFont, Resource::kTypeFont);
    f.Field(l.sOnSelectionChangedAction);
    f.Field(l.fItemsHeight);
    if (!f.Has(kVersionListImages)) {
        SetOldListDefaults(l);
        return;
    }
    f.Named(l.pItemsBackgroundImage, Resource::kTypeTexture);
    f.Named(l.pItemsBackgroundImageSelected, Resource::kTypeTexture);
    f.Field(l.cItemsBackgroundOdd);
    f.Field(l.cItemsBackgroundEven);
    f.Field(l.cSelectedItemBackground);
    f.Field(l.cSelectedItemForeground);
    f.Field(l.cScrollBarBackground);
    f.Field(l.cScrollBarForeground);
    f.Field(l.cScrollBarArrows);
    f.Named(l.pScrollBarArrowTop, Resource::kTypeTexture);
    f.Named(l.pScrollBarArrowBottom, Resource::kTypeTexture);
    f.Named(l.pScrollBarBackgroundTop, Resource::kTypeTexture);
    f.Named(l.pScrollBarBackgroundMiddle, Resource::kTypeTexture);
    f.Named(l.pScrollBarBackgroundBottom, Resource::kTypeTexture);
    f.Named(l.pScrollBarForegroundTop, Resource::kTypeTexture);
    f.Named(l.pScrollBarForegroundMiddle, Resource::kTypeTexture);
    f.Named(l.pScrollBarForegroundBottom, Resource::kTypeTexture);
    f.Since(kVersionScrollBarSizes, l.fScrollBarWidth, kDefaultScrollBarSize);
    f.Since(kVersionScrollBarSizes, l.fScrollBarArrowsHeight, kDefaultScrollBarSize);
}

// Everything of an element record after its name and type.
template <typename Fields>
void TransferElement(Fields& f, HUDTemplate::ElementDesc& d) {
    TransferCommon(f, d);
    switch (d.iType) {
        case HUDElement::kTypeButton:
            f.Field(d.oButton.oText.sText);
            TransferText(f, d.oButton.oText, true);
            if (!f.Has(kVersionFontsAndActions)) break;
            f.Named(d.oButton.oText.pFont, Resource::kTypeFont);
            f.Since(kVersionOnClickAction, d.oButton.sOnClickAction, String());
            f.Field(d.oButton.sOnClickedAction);
            break;
        case HUDElement::kTypeList:
            TransferList(f, d.oList);
            break;
        case HUDElement::kTypeLabel:
            f.Field(d.oLabel.sText);
            TransferText(f, d.oLabel, true);
            if (f.Has(kVersionFontsAndActions)) f.Named(d.oLabel.pFont, Resource::kTypeFont);
            break;
        case HUDElement::kTypeEdit:
            f.Since(kVersionTextDirection, d.oEdit.iFlags, u8(0));
            f.Field(d.oEdit.oText.sText);
            TransferText(f, d.oEdit.oText, true);
            if (!f.Has(kVersionFontsAndActions)) break;
            f.Named(d.oEdit.oText.pFont, Resource::kTypeFont);
            f.Field(d.oEdit.sOnChangedAction);
            break;
        case HUDElement::kTypeMovie:
            f.Named(d.pMovie, Resource::kTypeMovie);
            break;
        case HUDElement::kTypeProgress:
            f.Field(d.oProgress.iValue);
            f.Field(d.oProgress.iType);
            break;
        case HUDElement::kTypeSlider:
            f.Field(d.oSlider.iType);
            f.Field(d.oSlider.iRangeMin);
            f.Field(d.oSlider.iRangeMax);
            f.Field(d.oSlider.iValue);
            f.Field(d.oSlider.sOnChangedAction);
            f.Named(d.oSlider.pThumbImage, Resource::kTypeTexture);
            break;
        case HUDElement::kTypeRenderMap:
            f.Named(d.pRenderMap, Resource::kTypeRenderMap);
            break;
        case HUDElement::kTypePixelMap:
            f.Named(d.pPixelMap, Resource::kTypePixelMap);
            break;
        case HUDElement::kTypeCheck:
            f.Since(kVersionTextDirection, d.oCheck.iOption, u8(0));
            f.Field(d.oCheck.oText.sText);
            TransferText(f, d.oCheck.oText, true);
            f.Named(d.oCheck.oText.pFont, Resource::kTypeFont);
            f.Field(d.oCheck.sOnCheckedAction);
            f.Field(d.oCheck.sOnUncheckedAction);
            f.Named(d.oCheck.pCheckedIcon, Resource::kTypeTexture);
            f.Named(d.oCheck.pUncheckedIcon, Resource::kTypeTexture);
            break;
        default:
            break;
    }
}

// Runs read with a reader bounded by the section at the cursor, then goes on at the section's end
// whatever read took. False, nothing read, when the section does not begin.
template <typename Read>
bool ReadSection(File& file, Read read) {
    RecordReader outer(file);
    if (!outer.BeginSection()) return false;
    RecordReader section(file);
    read(section);
    file.EndReadSection();
    return true;
}

template <typename Write>
bool WriteSection(File& file, Write write) {
    if (!file.BeginWriteSection()) return false;
    write();
    file.EndWriteSection();
    return true;
}

// The 16-bit count the file gives to count entries.
u16 FileCount16(u32 count) { return static_cast<u16>(Min(count, kMaxCount16)); }
}  // namespace

bool HUDTemplate::LoadGeneralAttributes(File& file, u8) {
    return ReadSection(file, [this](RecordReader& reader) { reader.Read(sInitialAction); });
}

bool HUDTemplate::LoadElements(File& file, u8 version) {
    return ReadSection(file, [this, version](RecordReader& reader) {
        u32 count = 0;
        if (!reader.Read(count)) return;
        oElements.ReserveExtra(Min(count, reader.GetBytesLeft() / kElementRecordMinSize));
        FieldReader fields(reader, version);
        for (u32 i = 0; i < count; ++i) {
            String name;
            u8 type = 0;
            if (!reader.Read(name) || !reader.Read(type)) return;
            // A second element of a name, or one without a name, is kept under the name with "0"s
            // appended; a descriptor that cannot be allocated reads its record into one dropped.
            while (name.IsEmpty() || GetElement(name)) name += '0';
            ElementDesc* desc = CreateElement(name, static_cast<HUDElement::Type>(type));
            ElementDesc dropped(type);
            TransferElement(fields, desc ? *desc : dropped);
            if (reader.IsShort()) return;
        }
    });
}

bool HUDTemplate::LoadActions(File& file, u8 version) {
    return ReadSection(file, [this, version](RecordReader& reader) {
        u16 count = 0;
        if (!reader.Read(count)) return;
        oActions.ReserveExtra(Min(count, reader.GetBytesLeft() / kActionRecordMinSize));
        for (u32 i = 0; i < count; ++i) {
            String name;
            u16 lineCount = 0;
            if (!reader.Read(name) || !reader.Read(lineCount)) return;
            // An action without a name, or of a name taken, is read whole and dropped.
            ActionDesc* desc = CreateAction(name);
            const u32 room = Min(lineCount, reader.GetBytesLeft() / kStringMinSize);
            if (desc && room > 0) desc->aCommandLines.Grow(room);
            for (u32 line = 0; line < lineCount; ++line) {
                String text;
                if (!reader.Read(text)) return;
                if (desc && !text.IsEmpty()) desc->aCommandLines.Add(text);
            }
            if (version < kVersionTrailingText) continue;
            String trailing;
            reader.Read(trailing);
            if (desc) desc->sTrailingText = trailing;
            if (reader.IsShort()) return;
        }
    });
}

bool HUDTemplate::LoadTimers(File& file, u8) {
    return ReadSection(file, [this](RecordReader& reader) {
        u16 count = 0;
        if (!reader.Read(count)) return;
        oTimers.ReserveExtra(Min(count, reader.GetBytesLeft() / kTimerRecordMinSize));
        for (u32 i = 0; i < count; ++i) {
            String name;
            if (!reader.Read(name)) return;
            TimerDesc* desc = CreateTimer(name);
            TimerDesc dropped;
            TimerDesc& target = desc ? *desc : dropped;
            reader.Read(target.iTickTime);
            reader.Read(target.sOnTickAction);
            if (reader.IsShort()) return;
        }
    });
}

bool HUDTemplate::Load() {
    BlockModified(true);
    File file;
    u8 version = 0;
    if (!OpenForLoadAndCheckHeader(file, version, kVersion)) {
        if (file.IsOpened()) file.Close();
        BlockModified(false);
        return false;
    }
    // A newer file has had the header's warning and reads as the newest known.
    if (version > kVersion) version = kVersion;
    LoadGeneralAttributes(file, version);
    LoadElements(file, version);
    LoadActions(file, version);
    LoadTimers(file, version);
    BlockModified(false);
    SetModified(false);
    file.Close();
    return true;
}

bool HUDTemplate::Reload() {
    BlockModified(true);
    RemoveAllElements();
    RemoveAllActions();
    RemoveAllTimers();
    BlockModified(false);
    return Load() && FinishReload();
}

bool HUDTemplate::SaveGeneralAttributes(File& file) const {
    return WriteSection(file, [&] { file << sInitialAction; });
}

bool HUDTemplate::SaveElements(File& file) {
    return WriteSection(file, [&] {
        file << oElements.GetCount();
        FieldWriter fields(file);
        for (u32 i = 0; i < oElements.GetCount(); ++i) {
            ElementDesc& desc = *oElements.GetValueAt(i);
            if (!desc.sParentName.IsEmpty() && !GetElement(desc.sParentName)) desc.sParentName.Empty();
            file << oElements.GetKeyAt(i) << desc.iType;
            TransferElement(fields, desc);
        }
    });
}

bool HUDTemplate::SaveActions(File& file) const {
    return WriteSection(file, [&] {
        const u16 count = FileCount16(oActions.GetCount());
        file << count;
        for (u32 i = 0; i < count; ++i) {
            const ActionDesc& desc = *oActions.GetValueAt(i);
            const u16 lineCount = FileCount16(desc.aCommandLines.GetCount());
            file << oActions.GetKeyAt(i) << lineCount;
            for (u32 line = 0; line < lineCount; ++line) file << desc.aCommandLines[line];
            file << desc.sTrailingText;
        }
    });
}

bool HUDTemplate::SaveTimers(File& file) const {
    return WriteSection(file, [&] {
        const u16 count = FileCount16(oTimers.GetCount());
        file << count;
        for (u32 i = 0; i < count; ++i) {
            const TimerDesc& desc = *oTimers.GetValueAt(i);
            file << oTimers.GetKeyAt(i) << desc.iTickTime << desc.sOnTickAction;
        }
    });
}

bool HUDTemplate::Save(const String& path) {
    // The file's 16-bit counts cap what it can hold: the rest is lost, which Save reports.
    bool fits = oActions.GetCount() <= kMaxCount16 && oTimers.GetCount() <= kMaxCount16;
    for (const ActionDesc* desc : oActions.GetValues()) fits = fits && desc->aCommandLines.GetCount() <= kMaxCount16;
    if (!fits)
        Log::WarningF(
            Log::kCategoryLoadSave,
            "HUD template '%s' holds more than %u actions, timers or lines of an action: only the first %u are saved",
            GetName().GetText(), kMaxCount16, kMaxCount16);
    StartSave();
    File file;
    if (!OpenForSaveAndSaveHeader(file, kVersion, path)) {
        FinishSave();
        return false;
    }
    SaveGeneralAttributes(file);
    SaveElements(file);
    SaveActions(file);
    SaveTimers(file);
    const bool written = file.Close();
    return FinishSave() && written && fits;
}

}  // namespace EngineCore
}  // namespace Velmora
