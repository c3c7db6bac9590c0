// The HUD template resource: named descriptors of HUD components, actions and timers from which a
// user's HUD tree instances its screens, with the resources the descriptors point to and the "hud"
// file. Sources: HUDTemplate.cpp (descriptors, creation and removal, references), HUDTemplateFile.cpp
// (the file of versions 0 to 12, written as version 12).
#pragma once

#include "EngineCore/HighLevel/HUD/HUDElement.h"
#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/StringHashMap.h"
#include "EngineCore/LowLevel/Core/Containers/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class File;
class GFXFont;
class GFXPixelMap;
class GFXRenderMap;
class GFXTexture;
class MOVMovie;

class HUDTemplate : public Resource {
public:
    static constexpr u8 kVersion = 12;

    // The text fields of a label, an edit box, a check box, a button; the list uses the same record
    // without its text and alignments.
    struct TextDesc {
        String sText;
        float fHeight = 0.0f;
        float fLetterSpacing = 0.0f;
        float fLineSpacing = 0.0f;
        u8 iCase = 0;
        u8 iEncoding = 0;
        u8 iDirection = 0;
        u8 iHorizontalAlignment = 0;
        u8 iVerticalAlignment = 0;
        GFXFont* pFont = nullptr;
    };

    // One component: the common fields, then those of each component type (a descriptor uses the
    // common ones and its own type's, the others stay zero). Each non-null resource pointer holds a
    // reference that the descriptor gives back when it goes.
    struct ElementDesc {
        // All zero but the type.
        explicit ElementDesc(u8 type) : iType(type) {}
        ~ElementDesc();
        ElementDesc(const ElementDesc&) = delete;

        // Every field of every group becomes the source's; references move as with the setters.
        void Copy(const ElementDesc* source);

        // Each setter gives back the resource it held and takes a reference on the new one; the
        // pointer it holds already changes nothing.
        void SetBackgroundImage(GFXTexture* texture);
        void SetLabelFont(GFXFont* font);
        void SetEditFont(GFXFont* font);
        void SetCheckFont(GFXFont* font);
        void SetButtonFont(GFXFont* font);
        void SetListFont(GFXFont* font);
        void SetListItemsBackgroundImage(GFXTexture* texture);
        void SetListItemsBackgroundImageSelected(GFXTexture* texture);
        void SetListScrollBarArrowTopImage(GFXTexture* texture);
        void SetListScrollBarArrowBottomImage(GFXTexture* texture);
        void SetListScrollBarBackgroundTopImage(GFXTexture* texture);
        void SetListScrollBarBackgroundMiddleImage(GFXTexture* texture);
        void SetListScrollBarBackgroundBottomImage(GFXTexture* texture);
        void SetListScrollBarForegroundTopImage(GFXTexture* texture);
        void SetListScrollBarForegroundMiddleImage(GFXTexture* texture);
        void SetListScrollBarForegroundBottomImage(GFXTexture* texture);
        void SetMovieClip(MOVMovie* movie);
        void SetSliderThumbImage(GFXTexture* texture);
        void SetRenderMap(GFXRenderMap* renderMap);
        void SetPixelMap(GFXPixelMap* pixelMap);
        void SetCheckCheckedIcon(GFXTexture* texture);
        void SetCheckUncheckedIcon(GFXTexture* texture);

        // Calls visit(slot, type) on the 22 resource slots, in the order of the reference search:
        // the background image, the label, edit and check fonts, the check icons, the button and
        // list fonts, movie, render map, pixel map, the list's item images and scroll-bar images
        // (bottom arrow, top arrow, background bottom, middle, top, foreground bottom, middle,
        // top), the slider's thumb.
        template <typename Desc, typename Visit>
        static void ForEachResource(Desc& d, Visit visit);

        // Common fields.
        String sParentName;
        u8 iType;
        u8 iOrigin = 0;
        u8 iOpacity = 0;
        u8 iFillMode = 0;
        u8 iBlendMode = 0;
        u8 iShapeType = 0;
        u8 iZOrder = 0;
        // HUDElement::Flags (visible, active, aspect invariant, text antialiasing, ignored by the
        // mouse, adjusted to the nearest pixels).
        u32 iFlags = 0;
        Vector2 vPosition;
        Vector2 vSize;
        float fRotation = 0.0f;
        float fCornerRadius = 0.0f;
        GFXColor cBackgroundColor;
        GFXColor cForegroundColor;
        GFXColor cBorderColor;
        GFXTexture* pBackgroundImage = nullptr;
        Vector2 vBackgroundImageUVOffset;
        Vector2 vBackgroundImageUVScale;
        u8 iBackgroundImageAddressingModeU = 0;
        u8 iBackgroundImageAddressingModeV = 0;

        TextDesc oLabel;

        struct Edit {
            // Bit 0: secure entry, the text is hidden.
            u8 iFlags = 0;
            TextDesc oText;
            String sOnChangedAction;
        } oEdit;

        struct Check {
            // Kept with the descriptor, not handed to the component.
            u8 iOption = 0;
            TextDesc oText;
            String sOnCheckedAction;
            String sOnUncheckedAction;
            GFXTexture* pCheckedIcon = nullptr;
            GFXTexture* pUncheckedIcon = nullptr;
        } oCheck;

        struct Button {
            TextDesc oText;
            String sOnClickAction;
            String sOnClickedAction;
        } oButton;

        struct Progress {
            u8 iValue = 0;
            u8 iType = 0;
        } oProgress;

        struct Slider {
            u8 iType = 0;
            s16 iRangeMin = 0;
            s16 iRangeMax = 0;
            s16 iValue = 0;
            String sOnChangedAction;
            GFXTexture* pThumbImage = nullptr;
        } oSlider;

        MOVMovie* pMovie = nullptr;
        GFXRenderMap* pRenderMap = nullptr;
        GFXPixelMap* pPixelMap = nullptr;

        struct List {
            // Single selection, smooth scrolling, selection disabled, mouse wheel, toggling of the
            // single selection disabled, finger scrolling: bits 0 to 5.
            u8 iFlags = 0;
            TextDesc oText;
            float fLeftMargin = 0.0f;
            float fRightMargin = 0.0f;
            String sOnSelectionChangedAction;
            float fItemsHeight = 0.0f;
            GFXTexture* pItemsBackgroundImage = nullptr;
            GFXTexture* pItemsBackgroundImageSelected = nullptr;
            GFXColor cItemsBackgroundOdd;
            GFXColor cItemsBackgroundEven;
            GFXColor cSelectedItemBackground;
            GFXColor cSelectedItemForeground;
            GFXColor cScrollBarBackground;
            GFXColor cScrollBarForeground;
            GFXColor cScrollBarArrows;
            GFXTexture* pScrollBarArrowTop = nullptr;
            GFXTexture* pScrollBarArrowBottom = nullptr;
            GFXTexture* pScrollBarBackgroundTop = nullptr;
            GFXTexture* pScrollBarBackgroundMiddle = nullptr;
            GFXTexture* pScrollBarBackgroundBottom = nullptr;
            GFXTexture* pScrollBarForegroundTop = nullptr;
            GFXTexture* pScrollBarForegroundMiddle = nullptr;
            GFXTexture* pScrollBarForegroundBottom = nullptr;
            float fScrollBarWidth = 0.0f;
            float fScrollBarArrowsHeight = 0.0f;
        } oList;

        // Actions run on kEventTypeGainFocus, kEventTypeLooseFocus, kEventTypeMouseEnter and
        // kEventTypeMouseLeave.
        String sOnGainFocusAction;
        String sOnLooseFocusAction;
        String sOnMouseEnterAction;
        String sOnMouseLeaveAction;

    private:
        // Member-wise, for Copy, which moves the references itself.
        ElementDesc& operator=(const ElementDesc&) = default;
    };

    struct ActionDesc {
        // One command each, in file order; a line read from a file is never empty.
        Array<String> aCommandLines;
        // Loaded, saved and destroyed with the action; instancing does not use it.
        String sTrailingText;
    };

    struct TimerDesc {
        // Milliseconds.
        u32 iTickTime = 0;
        // An action of the same template, run on each tick.
        String sOnTickAction;
    };

    // A descriptor table, which a file section grows once for all its records.
    template <typename Desc>
    class DescTable : public StringHashTable<Desc*> {
    public:
        // Room for extra more entries; false when the arrays cannot grow.
        bool ReserveExtra(u32 extra) { return this->ReserveBoth(extra); }
    };
    typedef DescTable<ElementDesc> ElementTable;
    typedef DescTable<ActionDesc> ActionTable;
    typedef DescTable<TimerDesc> TimerTable;

    // A new empty template (memory category "HUD"); false with null and an error logged when out
    // of memory. The resource factory makes its templates with it.
    static bool Create(HUDTemplate** out);

    HUDTemplate() : Resource(kTypeHUD) { iFlags |= kFlagSavable; }
    // Removes every element, action and timer, without marking the template modified.
    ~HUDTemplate() override;
    void Release() override { ReleaseObject(this); }

    // Null, changing nothing, for an empty name, a name the table holds or a failed allocation;
    // otherwise the new descriptor (all zero but the type) under that name. The template is then
    // modified.
    ElementDesc* CreateElement(const String& name, HUDElement::Type type);
    ActionDesc* CreateAction(const String& name);
    TimerDesc* CreateTimer(const String& name);

    // Removes the element and, first, every element below it (whose parent name is its name, and
    // theirs); each element once, even where parent names go round in a loop.
    void RemoveElement(const String& name);
    // Removes that descriptor alone: the elements below it keep a parent name that now names
    // nothing. The index is below the element count.
    void RemoveElementAt(u32 index);
    void RemoveAction(const String& name);
    void RemoveActionAt(u32 index);
    void RemoveTimer(const String& name);
    void RemoveTimerAt(u32 index);
    void RemoveAllElements();
    void RemoveAllActions();
    void RemoveAllTimers();

    // Kept as given: it need not name an action of the table.
    void SetInitialAction(const String& name) { sInitialAction = name; }
    const String& GetInitialAction() const { return sInitialAction; }

    // In key order: by length, then by bytes.
    const ElementTable& GetElements() const { return oElements; }
    const ActionTable& GetActions() const { return oActions; }
    const TimerTable& GetTimers() const { return oTimers; }
    ElementDesc* GetElement(const String& name) const;
    ActionDesc* GetAction(const String& name) const;
    TimerDesc* GetTimer(const String& name) const;

    // Lists the descriptors' textures, fonts, movies, render maps and pixel maps of the type (or
    // every type), each once, and what the fonts, movies, render maps and pixel maps refer to.
    bool SearchReferencedResources(Type type, ResourceRefList& list, bool modifiedOnly, bool recursive) const override;

    // The file (HUDTemplateFile.cpp). Load adds what the file holds to the template: false, the
    // template unchanged, when it does not open or its header is wrong.
    bool Load() override;
    // Empties the template and loads it again.
    bool Reload() override;
    // Version 12. False when the file cannot be written, and when the template holds more actions or
    // timers, or an action more lines, than the file's 16-bit counts can say (the first 65,535 are
    // saved).
    bool Save(const String& path) override;

    // One section each: false only when the section cannot begin, and then nothing is read or
    // written.
    bool LoadGeneralAttributes(File& file, u8 version);
    bool LoadElements(File& file, u8 version);
    bool LoadActions(File& file, u8 version);
    bool LoadTimers(File& file, u8 version);
    bool SaveGeneralAttributes(File& file) const;
    // Clears the parent names that name no element before writing them.
    bool SaveElements(File& file);
    bool SaveActions(File& file) const;
    bool SaveTimers(File& file) const;

private:
    // While blocked, nothing marks the template modified.
    void BlockModified(bool block) { bModifiedBlocked = block; }
    void SetModified(bool modified);
    template <typename Desc>
    Desc* CreateEntry(StringHashTable<Desc*>& table, const String& name, Desc* desc);
    template <typename Desc>
    void RemoveEntryAt(StringHashTable<Desc*>& table, u32 index);
    template <typename Desc>
    void RemoveEntry(StringHashTable<Desc*>& table, const String& name);
    template <typename Desc>
    static Desc* Find(const StringHashTable<Desc*>& table, const String& name);

    ElementTable oElements;
    ActionTable oActions;
    TimerTable oTimers;
    String sInitialAction;
    bool bModifiedBlocked = false;
};

template <typename Desc, typename Visit>
void HUDTemplate::ElementDesc::ForEachResource(Desc& d, Visit visit) {
    visit(d.pBackgroundImage, kTypeTexture);
    visit(d.oLabel.pFont, kTypeFont);
    visit(d.oEdit.oText.pFont, kTypeFont);
    visit(d.oCheck.oText.pFont, kTypeFont);
    visit(d.oCheck.pCheckedIcon, kTypeTexture);
    visit(d.oCheck.pUncheckedIcon, kTypeTexture);
    visit(d.oButton.oText.pFont, kTypeFont);
    visit(d.oList.oText.pFont, kTypeFont);
    visit(d.pMovie, kTypeMovie);
    visit(d.pRenderMap, kTypeRenderMap);
    visit(d.pPixelMap, kTypePixelMap);
    visit(d.oList.pItemsBackgroundImage, kTypeTexture);
    visit(d.oList.pItemsBackgroundImageSelected, kTypeTexture);
    visit(d.oList.pScrollBarArrowBottom, kTypeTexture);
    visit(d.oList.pScrollBarArrowTop, kTypeTexture);
    visit(d.oList.pScrollBarBackgroundBottom, kTypeTexture);
    visit(d.oList.pScrollBarBackgroundMiddle, kTypeTexture);
    visit(d.oList.pScrollBarBackgroundTop, kTypeTexture);
    visit(d.oList.pScrollBarForegroundBottom, kTypeTexture);
    visit(d.oList.pScrollBarForegroundMiddle, kTypeTexture);
    visit(d.oList.pScrollBarForegroundTop, kTypeTexture);
    visit(d.oSlider.pThumbImage, kTypeTexture);
}

}  // namespace EngineCore
}  // namespace Velmora
