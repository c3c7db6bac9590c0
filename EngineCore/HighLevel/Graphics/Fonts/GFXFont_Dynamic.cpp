// Dynamic fonts: their settings, the system font search, the page size, the glyph pages with their
// texel cache, and the glyph slots that generated characters take one after the other.
#include <cstring>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Strings/Unicode.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Core/System/SystemUtils.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

String Trimmed(const char* begin, const char* end) {
    while (begin < end && IsBlank(*begin)) ++begin;
    while (end > begin && IsBlank(end[-1])) --end;
    return String(std::string(begin, end).c_str());
}

// The names to try, in order: each comma-separated piece (empty ones too, but not an empty last
// one), trimmed, then the platform's default font.
std::vector<String> BuildSystemFontCandidates(const String& names) {
    std::vector<String> candidates;
    const char* text = names.GetText();
    const char* end = text + names.GetLength();
    const char* piece = text;
    for (const char* c = text; c < end; ++c) {
        if (*c != ',') continue;
        candidates.push_back(Trimmed(piece, c));
        piece = c + 1;
    }
    // The test comes before trimming: "A,,B," gives "A", an empty name and "B", while "A, " gives
    // "A" and an empty name.
    if (piece < end) candidates.push_back(Trimmed(piece, end));
    const char* fallback = SystemUtils::GetDefaultSystemFontName();
    if (fallback && fallback[0]) candidates.push_back(String(fallback));
    return candidates;
}

}  // namespace

u32 GFXFont::RoundToPowerOfTwo(u32 value) {
    if (value <= 2 || (value & (value - 1)) == 0) return value;
    // Comparing with value / 2 keeps the shift from overflowing and stops at the largest power not
    // above value. For 1000 that is 512; 488 above it is farther than 24 below 1024, so the result
    // is 1024. 3 lies midway between 2 and 4 and becomes 2.
    u32 lower = 1;
    while (lower <= value / 2) lower <<= 1;
    // From 2^31 on the next power does not fit 32 bits, so the doubling is done in 64 and the
    // lower power is returned.
    const u64 upper = static_cast<u64>(lower) * 2;
    if (upper > 0xFFFFFFFFu || value - lower <= upper - value) return lower;
    return static_cast<u32>(upper);
}

// The face must be closed before the font data it reads is replaced, and the pages go because
// their glyphs belong to the old face and size. Without the system font flag the reload returns at
// once, and the face opens again over the data already held.
void GFXFont::ReopenDynamicFace() {
    DynamicFontPageDestroyAll();
    DynamicFontFaceClose();
    DynamicFontReloadSystemFontData();
    DynamicFontFaceOpen();
}

bool GFXFont::DynamicFontImportData(const String& path) {
    // Reading into a local buffer first leaves face, pages and data as they were when the file
    // cannot be read. Past that point the old font is gone, and a false from the last line means
    // that no face opened over the new bytes.
    Buffer data;
    if (!data.LoadFromFile(path.GetText(), 0, 0)) return false;
    DynamicFontFaceClose();
    DynamicFontPageDestroyAll();
    oFontData = data;
    return DynamicFontFaceOpen();
}

void GFXFont::DynamicFontSetUseSystemFont(bool use) {
    if (use)
        iFontFlags |= kFlagUseSystemFont;
    else
        iFontFlags &= ~static_cast<u32>(kFlagUseSystemFont);
    if (iFontType == kFontTypeDynamic) ReopenDynamicFace();
}

void GFXFont::DynamicFontSetSystemFontNames(const String& names) {
    // Equal names return early, since reopening the face would throw away the glyphs generated so
    // far.
    if (names.GetLength() == sSystemFontNames.GetLength() &&
        std::memcmp(names.GetText(), sSystemFontNames.GetText(), names.GetLength()) == 0)
        return;
    sSystemFontNames = names;
    if (iFontType == kFontTypeDynamic && (iFontFlags & kFlagUseSystemFont)) ReopenDynamicFace();
}

void GFXFont::DynamicFontSetPreferredTextureSize(u16 size) {
    // Rounding can pass the range of the 16-bit field: 50000 becomes 65536 and is then cut to
    // 32768. The comparison below uses the rounded value, so asking for 1000 when 1024 is set
    // keeps the pages.
    u32 rounded = size == 0 ? 2 : RoundToPowerOfTwo(size);
    if (rounded > kMaxPreferredTextureSize) rounded = kMaxPreferredTextureSize;
    if (rounded == iPreferredPageSize) return;
    iPreferredPageSize = static_cast<u16>(rounded);
    if (iFontType == kFontTypeDynamic) ReopenDynamicFace();
}

// Takes the first candidate that has a path and loads. The face is left closed on success, and
// also when a file was found but did not load, so the caller has to open it afterwards.
bool GFXFont::DynamicFontReloadSystemFontData() {
    if (!(iFontFlags & kFlagUseSystemFont)) return false;
    for (const String& name : BuildSystemFontCandidates(sSystemFontNames)) {
        Log::MessageF(Log::kCategoryLoadSave, "Searching for system font: '%s'", name.GetText());
        String path;
        if (!SystemUtils::GetSystemFontFilePath(path, name)) continue;
        Log::MessageF(Log::kCategoryLoadSave, "Trying to load system font: '%s'", path.GetText());
        // The face reads the data in place: none may stay open over the buffer being replaced.
        DynamicFontFaceClose();
        if (!oFontData.LoadFromFile(path.GetText(), 0, 0)) continue;
        Log::MessageF(Log::kCategoryLoadSave, "Loaded system font: '%s'", path.GetText());
        return true;
    }
    return false;
}

bool GFXFont::DynamicFontFaceOpen() {
    // The map's slots refer to glyphs of the previous face, so they are dropped first. The page
    // size is settled before new pages are made, since the cache size and the cell positions are
    // computed from it.
    ResetCharMap();
    DynamicFontComputeActualTextureSize();
    return DynamicFontFaceOpen_FreeType();
}

// The smallest limit wins; a missing device or game, or an option of 0, sets none. With 2048
// preferred, 4096 from the device and an option of 1000, which rounds to 1024, the edge is 1024.
void GFXFont::DynamicFontComputeActualTextureSize() {
    Kernel* kernel = Kernel::GetInstance();
    u32 actual = iPreferredPageSize;
    const GFXDevice* device = kernel->GetGFXDevice();
    if (device && device->oCaps.iMaxTextureSize < actual) actual = device->oCaps.iMaxTextureSize;
    const Game* game = kernel->GetCurrentGame();
    const u32 option = game ? game->GetOption(Game::kOptionMaxDynamicFontSize) : 0;
    if (option) {
        const u32 limit = RoundToPowerOfTwo(option);
        if (limit < actual) actual = limit;
    }
    iActualPageSize = static_cast<u16>(actual);
}

bool GFXFont::DynamicFontPageCreate() {
    if (iFontType != kFontTypeDynamic) return false;
    const u32 size = iActualPageSize;
    // Computed in 64 bits because 4 x 32768 x 32768 is 2^32, which would wrap to 0 in 32.
    const u64 bytes = static_cast<u64>(iBytesPerTexel) * size * size;
    if (bytes == 0 || bytes > 0x7FFFFFFFu) return false;
    // The one cache belongs to the page being filled, so the previous page must have been uploaded
    // before this clears it; DynamicFontGenerateGlyph does that on filling cell 255. The zeroes
    // keep the texels around each glyph empty.
    aTexelCache.RemoveAll(false);
    if (aTexelCache.AddEmpty(static_cast<u32>(bytes), false) == kInvalidIndex) return false;
    std::memset(aTexelCache.GetItems(), 0, static_cast<size_t>(bytes));
    bTexelCacheDirty = false;

    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    Resource* resource = factory ? factory->CreateTemporaryResource(kTypeTexture) : nullptr;
    if (!resource) return false;
    GFXTexture* texture = static_cast<GFXTexture*>(resource);
    const u32 index = aPages.AddEmpty(1, false);
    if (index == kInvalidIndex) {
        texture->Release();
        return false;
    }
    const u16 edge = static_cast<u16>(size);
    const GFXColor none(0u);
    const u8* pixels = aTexelCache.GetItems();
    bool created = false;
    if (iBytesPerTexel == 4)
        created = texture->CreateColor32(edge, edge, 1, GFXTexture::kUsageStatic, 0, none, pixels,
                                         GFXTexture::kFormatR8G8B8A8, 1);
    else if (iBytesPerTexel == 2)
        created = texture->CreateLuminanceAlpha16(edge, edge, 1, GFXTexture::kUsageStatic, 0, none, pixels,
                                                  GFXTexture::kFormatL8A8, 1);
    else
        created =
            texture->CreateAlpha8(edge, edge, 1, GFXTexture::kUsageStatic, 0, none, pixels, GFXTexture::kFormatA8, 1);
    // The new entry has not been given its textures yet, so it is removed rather than left for
    // DynamicFontPageDestroyAll to release.
    if (!created) {
        texture->Release();
        aPages.RemoveAt(index);
        return false;
    }
    Log::MessageF(Log::kCategoryLoadSave, "Created dynamic font page %d (%dx%dx%d)", static_cast<int>(index),
                  static_cast<int>(size), static_cast<int>(size), static_cast<int>(iBytesPerTexel));
    GlyphPage& page = aPages[index];
    page.pTexture = texture;
    page.pShadowTexture = nullptr;
    // Until its glyph is generated, a cell counts as full width and height (255/255) with no
    // offset.
    std::memset(page.aWidths, 255, sizeof(page.aWidths));
    std::memset(page.aHeights, 255, sizeof(page.aHeights));
    std::memset(page.aXOffsets, 0, sizeof(page.aXOffsets));
    std::memset(page.aYOffsets, 0, sizeof(page.aYOffsets));
    return true;
}

void GFXFont::DynamicFontPageDestroy(u16 page) {
    if (page >= aPages.GetCount()) return;
    if (aPages[page].pTexture) aPages[page].pTexture->Release();
    if (aPages[page].pShadowTexture) aPages[page].pShadowTexture->Release();
    aPages.RemoveAt(page);
}

void GFXFont::DynamicFontPageDestroyAll() {
    for (GlyphPage& page : aPages) {
        if (page.pTexture) page.pTexture->Release();
        if (page.pShadowTexture) page.pShadowTexture->Release();
    }
    aPages.RemoveAll(true);
    // Slot 0 stays unused because glyph index 0 means no glyph. The character map still names the
    // old slots at this point; DynamicFontFaceOpen clears it.
    iNextGlyphSlot = 1;
}

bool GFXFont::DynamicFontGenerateGlyph(u32 code) {
    // The slot number is also the glyph index: slot 300 is cell 44 of page 1. It advances only
    // after success, so a character that fails leaves its cell to the next one.
    const u16 slot = iNextGlyphSlot;
    const u16 page = slot / 256;
    const u16 cell = slot % 256;
    // Page 255 holds the control glyphs, and a page under 16 texels has no room for a cell.
    if (page >= kControlPage || iActualPageSize / 16 == 0) return false;
    if (page >= aPages.GetCount() && !DynamicFontPageCreate()) return false;
    if (page >= aPages.GetCount()) return false;
    if (!DynamicFontGenerateGlyph_FreeType(code, page, cell)) return false;
    oCharMap.Add(code, slot);
    // The page is full: its texels must reach the texture now, because creating the next page
    // clears the cache.
    if (cell == 255) {
        DynamicFontPageUploadTexelCache(page);
        DynamicFontPageUploadShadowTexelCache(page);
        iNextGlyphSlot = static_cast<u16>((page + 1) * 256);
    } else {
        iNextGlyphSlot = static_cast<u16>(slot + 1);
    }
    return true;
}

bool GFXFont::DynamicFontGenerateGlyphs(const char* text, u32 length, bool utf8) {
    if (iFontType != kFontTypeDynamic) return false;
    // With no page yet, the space is generated ahead of the text, so that it is the first to ask
    // for slot 1.
    if (aPages.IsEmpty()) DynamicFontGenerateGlyph(' ');
    if (!text) return true;
    if (!utf8) {
        for (u32 i = 0; i < length; ++i) {
            // Where char is signed, 0xE9 would widen to 0xFFFFFFE9 without the cast to u8.
            const u32 code = static_cast<u8>(text[i]);
            if (GetGlyphIndexFromCharCode(code) == 0) DynamicFontGenerateGlyph(code);
        }
        return true;
    }
    // The decoder reads up to the first byte that does not continue a character: a terminated copy
    // keeps it inside the text.
    std::vector<unsigned char> bytes(text, text + length);
    bytes.push_back(0);
    u32 offset = 0;
    while (offset < length) {
        unsigned int code = 0;
        const int used = Unicode::UTF8toUCS4(bytes.data() + offset, &code);
        // A byte that begins no character is passed over: the text goes on after it.
        if (used <= 0) {
            ++offset;
            continue;
        }
        if (GetGlyphIndexFromCharCode(code) == 0) DynamicFontGenerateGlyph(code);
        offset += static_cast<u32>(used);
    }
    return true;
}

bool GFXFont::DynamicFontComputeGlyphListPages(const u16* glyphs, u32 count, u8* pages, u32& pageCount) const {
    if (iFontType != kFontTypeDynamic) return false;
    for (u32 i = 0; i < count; ++i) {
        // Control glyphs and line breaks have no page. From an empty list, the glyphs 5, 300,
        // 0xFFFF and 7 give the pages 0 and 1. Pages run from 0 to 254, so 255 entries are enough
        // for a list that starts empty.
        if (glyphs[i] >= kControlGlyphBase) continue;
        const u8 page = static_cast<u8>(glyphs[i] >> 8);
        bool listed = false;
        for (u32 j = 0; j < pageCount && !listed; ++j) listed = pages[j] == page;
        if (!listed) pages[pageCount++] = page;
    }
    return true;
}

GFXTexture* GFXFont::DynamicFontGetPageTexture(u8 page) {
    if (page >= aPages.GetCount()) return nullptr;
    // Only the last page can have texels waiting, as earlier ones were uploaded when their last
    // cell was filled. Uploading on request lets several new glyphs share one transfer.
    if (page + 1u == aPages.GetCount()) DynamicFontPageUploadTexelCache(page);
    return aPages[page].pTexture;
}

GFXTexture* GFXFont::DynamicFontGetPageShadowTexture(u8 page) {
    if (page >= aPages.GetCount()) return nullptr;
    if (page + 1u == aPages.GetCount()) DynamicFontPageUploadShadowTexelCache(page);
    // DynamicFontPageCreate sets no shadow texture, so null can also be the answer for an existing
    // page.
    return aPages[page].pShadowTexture;
}

void GFXFont::DynamicFontPageUploadTexelCache(u16 page) {
    if (!bTexelCacheDirty || page >= aPages.GetCount() || aTexelCache.IsEmpty()) return;
    if (aPages[page].pTexture) aPages[page].pTexture->UpdateData(aTexelCache.GetItems(), 0, 0, 0, 0, 0, 1, 1);
    // Only the flag is reset. The texels stay in the cache, so the next upload of this page still
    // carries its earlier glyphs along with the new ones.
    bTexelCacheDirty = false;
}

void GFXFont::DynamicFontPageUploadShadowTexelCache(u16 page) {
    if (!bShadowTexelCacheDirty || page >= aPages.GetCount() || aShadowTexelCache.IsEmpty()) return;
    if (aPages[page].pShadowTexture)
        aPages[page].pShadowTexture->UpdateData(aShadowTexelCache.GetItems(), 0, 0, 0, 0, 0, 1, 1);
    bShadowTexelCacheDirty = false;
}

}  // namespace EngineCore
}  // namespace Velmora
