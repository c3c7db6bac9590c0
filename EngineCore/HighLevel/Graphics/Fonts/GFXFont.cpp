// The font resource: construction, the type and its character map, static fonts, and the glyph
// lookup and metrics of every kind.
#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"

#include <cstring>

#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont_CharMaps.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Builds fonts, switches them between types and translates characters into glyph numbers and glyph
// metrics. A glyph number is the currency between the two halves: the lookups return it, and the
// metrics split it, for a dynamic font, into a page in the high byte and a cell in the low byte,
// while other fonts use the low byte alone. For static fonts a code page table gives the character
// of each cell, and oCharMap holds the reverse, refilled when the code page or the type changes.
const char* const kGFXFontSourcePath = "EngineCore/HighLevel/Graphics/Fonts/GFXFont";

// The result is indexed by cell, 0 to 255, and is null for a code page without a table, so callers
// test it before use.
const u32* GetCodePageTable(u8 codePage) {
    switch (codePage) {
        case GFXFont::kCodePageANSI:
            return GFXFont_CharMap_ANSI;
        case GFXFont::kCodePageISO8859_2:
            return GFXFont_CharMap_ISO8859_2;
        case GFXFont::kCodePageISO8859_5:
            return GFXFont_CharMap_ISO8859_5;
        case GFXFont::kCodePageISO8859_6:
            return GFXFont_CharMap_ISO8859_6;
        case GFXFont::kCodePageISO8859_7:
            return GFXFont_CharMap_ISO8859_7;
        case GFXFont::kCodePageISO8859_9:
            return GFXFont_CharMap_ISO8859_9;
        case GFXFont::kCodePageISO8859_15:
            return GFXFont_CharMap_ISO8859_15;
        default:
            return nullptr;
    }
}

// Digits fonts: the glyph of each character by its low byte; anything else is the space cell.
u16 GetDigitGlyph(u32 code) {
    // Only the low byte counts: 0x0130 becomes 0x30, which is '0', and gives glyph 0.
    const u8 c = static_cast<u8>(code);
    if (c >= '0' && c <= '9') return c - '0';
    switch (c) {
        case '-':
            return 10;
        case '+':
            return 11;
        case '.':
            return 12;
        case '/':
            return 13;
        case '%':
            return 14;
        case '\n':
            return 16;
        case '\r':
            return 17;
        default:
            return 15;
    }
}

// The page texture format the device asks fonts for: 8-bit alpha, else 16-bit luminance-alpha,
// else 32-bit colour. Both flags go with the device's border clamping.
u8 ChooseBytesPerTexel() {
    // The constructor calls this, so a font built while there is no device starts with 4 bytes per
    // texel.
    const GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    if (!device) return 4;
    if (device->oCaps.bBorderClamping) return 1;
    if (device->oCaps.bBorderColor) return 2;
    return 4;
}

}  // namespace

bool GFXFont::Create(FontType type, GFXFont** out) {
    if (!out) return false;
    if (!Alloc(*out, true, kGFXFontSourcePath, __LINE__, 0)) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate font");
        return false;
    }
    (*out)->iFontType = type;
    return true;
}

GFXFont::GFXFont()
    : Resource(kTypeFont),
      iFontFlags(0),
      fGlyphScale(1.0f),
      iFontType(kFontTypeNone),
      iCodePage(kCodePageANSI),
      pTexture(nullptr),
      pShadowTexture(nullptr),
      iBytesPerTexel(ChooseBytesPerTexel()),
      iPreferredPageSize(512),
      iActualPageSize(512),
      pFace(nullptr),
      bTexelCacheDirty(false),
      bShadowTexelCacheDirty(false),
      iNextGlyphSlot(1) {
    iFlags |= kFlagSavable;
    // 255 reads back as 255 / 255 = 1.0, so every cell is full width until StaticFontSetGlyphWidth
    // changes it.
    std::memset(aGlyphWidths, 255, sizeof(aGlyphWidths));
    StaticFontReloadCharMap();
}

GFXFont::~GFXFont() {
    // This runs for every font type, so the two dynamic calls must cope with a font that has no
    // pages and no face.
    ReleaseTextures();
    DynamicFontPageDestroyAll();
    DynamicFontFaceClose();
}

void GFXFont::ReleaseTextures() {
    if (pTexture) pTexture->Release();
    if (pShadowTexture) pShadowTexture->Release();
    // Cleared so that a second call, for instance from the destructor, releases nothing twice.
    pTexture = nullptr;
    pShadowTexture = nullptr;
}

void GFXFont::SetType(FontType type) {
    if (type == iFontType) return;
    // Pages and face go while the font still counts as dynamic, in the same order as in the
    // destructor.
    if (iFontType == kFontTypeDynamic) {
        DynamicFontPageDestroyAll();
        DynamicFontFaceClose();
    }
    // Has to precede the reload below, which fills the map only if iFontType is already
    // kFontTypeStatic.
    iFontType = type;
    if (type == kFontTypeDynamic) {
        DynamicFontReloadSystemFontData();
        DynamicFontFaceOpen();
    } else {
        // A digits font comes here as well and ends with an empty map, which it does not need
        // since GetDigitGlyph computes its glyphs.
        StaticFontReloadCharMap();
    }
}

void GFXFont::StaticFontSetTexture(GFXTexture* texture) {
    // Without this test, setting the current texture again could drop its last reference before
    // AddRef is reached.
    if (texture == pTexture) return;
    ReleaseTextures();
    pTexture = texture;
    if (texture) texture->AddRef();
}

void GFXFont::StaticFontSetCodePage(CodePage codePage) {
    if (codePage == iCodePage) return;
    iCodePage = codePage;
    StaticFontReloadCharMap();
}

void GFXFont::StaticFontReloadCharMap() {
    // Emptied before the type test, so a font that stops being static loses its old cells.
    ResetCharMap();
    const u32* table = GetCodePageTable(iCodePage);
    if (iFontType != kFontTypeStatic || !table) return;
    // Inverts the table: if table[200] holds 0x0428, searching for 0x0428 yields cell 200.
    for (u32 cell = 0; cell < 256; ++cell) oCharMap.Add(table[cell], static_cast<u16>(cell));
}

u32 GFXFont::StaticFontGetCharCodeFromGlyphIndex(u8 glyph) const {
    const u32* table = GetCodePageTable(iCodePage);
    return table ? table[glyph] : 0;
}

void GFXFont::StaticFontSetGlyphWidth(u8 glyph, float width) {
    const float clamped = width < 0.0f ? 0.0f : (width > 1.0f ? 1.0f : width);
    // The clamp keeps the product within a byte, and the cast truncates: 0.5 gives 127.5, is
    // stored as 127 and reads back as about 0.498.
    aGlyphWidths[glyph] = static_cast<u8>(clamped * 255.0f);
}

u16 GFXFont::GetGlyphIndexFromCharCode(u32 code) const {
    u32 index = 0;
    switch (iFontType) {
        case kFontTypeStatic:
            // Codes up to 255 are taken as cell numbers without consulting the map; higher ones
            // are searched, and a miss gives glyph 0.
            if (code <= 255) return static_cast<u16>(code);
            return oCharMap.SearchIndex(code, index) ? oCharMap.GetValueAt(index) : 0;
        case kFontTypeStaticDigits:
            return GetDigitGlyph(code);
        case kFontTypeDynamic:
            // Control codes bypass the map, so a line feed is always kControlGlyphBase + 10,
            // whether or not the font has such a character.
            if (code <= 13) return static_cast<u16>(kControlGlyphBase + code);
            return oCharMap.SearchIndex(code, index) ? oCharMap.GetValueAt(index) : 0;
        default:
            return 0;
    }
}

u16 GFXFont::GetGlyphIndexFromCharacter(u32 code) const {
    // Differs from GetGlyphIndexFromCharCode only for 0x80 to 0xFF in a static font with a table.
    // There 0xE9 means the character, so the cell whose table entry is 0xE9 is returned, or 0,
    // where the other method would return cell 0xE9 itself.
    if (iFontType != kFontTypeStatic || code < 0x80 || code > 0xFF || !GetCodePageTable(iCodePage))
        return GetGlyphIndexFromCharCode(code);
    u32 index = 0;
    return oCharMap.SearchIndex(code, index) ? oCharMap.GetValueAt(index) : 0;
}

// A dynamic font's glyph of a page that does not exist (the control page, or one past the last)
// has no width, the full height and no offsets.
float GFXFont::GetGlyphWidth(u16 glyph) const {
    if (iFontType != kFontTypeDynamic) return aGlyphWidths[glyph & 0xFF] / 255.0f;
    // Glyph 0x0341 is cell 0x41 of page 3.
    const GlyphPage* page = DynamicFontGetPage(glyph >> 8);
    return page && (glyph >> 8) != kControlPage ? page->aWidths[glyph & 0xFF] / 255.0f : 0.0f;
}

float GFXFont::GetGlyphHeight(u16 glyph) const {
    if (iFontType != kFontTypeDynamic) return 1.0f;
    const GlyphPage* page = DynamicFontGetPage(glyph >> 8);
    return page && (glyph >> 8) != kControlPage ? page->aHeights[glyph & 0xFF] / 255.0f : 1.0f;
}

float GFXFont::GetGlyphXOffset(u16 glyph) const {
    if (iFontType != kFontTypeDynamic) return 0.0f;
    const GlyphPage* page = DynamicFontGetPage(glyph >> 8);
    // Offsets are scaled by 127, not by 255 as the sizes are, so a stored 127 means 1.0.
    return page && (glyph >> 8) != kControlPage ? page->aXOffsets[glyph & 0xFF] / 127.0f : 0.0f;
}

float GFXFont::GetGlyphYOffset(u16 glyph) const {
    if (iFontType != kFontTypeDynamic) return 0.0f;
    const GlyphPage* page = DynamicFontGetPage(glyph >> 8);
    return page && (glyph >> 8) != kControlPage ? page->aYOffsets[glyph & 0xFF] / 127.0f : 0.0f;
}

bool GFXFont::SearchReferencedResources(Type type, ResourceRefList& list, bool modifiedOnly, bool recursive) const {
    if (!pTexture) return false;
    bool added = false;
    if ((type == kTypeTexture || type == kTypeAll) && pTexture->AddReferenceTo(list, modifiedOnly)) added = true;
    // Asked whatever the type is, since the texture may itself refer to resources of the wanted
    // type; either step alone makes the result true.
    if (pTexture->SearchReferencedResources(type, list, modifiedOnly, recursive)) added = true;
    return added;
}

}  // namespace EngineCore
}  // namespace Velmora
