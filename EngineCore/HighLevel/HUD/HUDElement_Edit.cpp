// HUD edit box: the text read as ASCII or UTF-8 characters, the byte cursor moved over whole
// characters, insertion and removal within the length limit, and the character nearest to a point.
// A UTF-8 box keeps its text well-formed: what it is given, by its own setter or by the setter
// every component has, is mended on the way in (a byte that starts no well-formed character is read
// as Latin-1) and cut only between characters.
#include <cmath>

#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/HighLevel/HUD/HUDElement.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/LowLevel/Core/Strings/Unicode.h"

namespace Velmora {
namespace EngineCore {

namespace {
u32 EditByteCount(const String& text) { return text.GetCharCount(); }

bool IsUTF8Continuation(u8 byte) { return (byte >= 0x80 && byte <= 0xBF) || byte >= 0xFE; }

// The bytes of the character that starts at index: its lead byte's claim cut to the bytes left,
// and 1 for a byte that starts no character, so that the cursor never sticks on it.
u32 EditCharacterBytes(const String& text, u32 index, bool utf8) {
    const u32 length = EditByteCount(text);
    if (index >= length) return 0;
    if (!utf8) return 1;
    const u8 lead = u8(text.GetText()[index]);
    u32 bytes = 1;
    if (lead >= 0xC0 && lead <= 0xDF)
        bytes = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        bytes = 3;
    else if (lead >= 0xF0 && lead <= 0xF7)
        bytes = 4;
    else if (lead >= 0xF8 && lead <= 0xFB)
        bytes = 5;
    else if (lead >= 0xFC && lead <= 0xFD)
        bytes = 6;
    return bytes < length - index ? bytes : length - index;
}

// The start of the character that holds the byte at index (index < byte length): back over
// continuation bytes to a lead byte whose sequence reaches index, else index itself (a stray byte).
u32 EditCharacterStart(const String& text, u32 index) {
    u32 start = index;
    while (start > 0 && IsUTF8Continuation(u8(text.GetText()[start]))) --start;
    return start + EditCharacterBytes(text, start, true) > index ? start : index;
}

// The code point of a byte read as Latin-1, 0x80 being the euro sign as the keyboard gives it.
u32 EditLatin1CodePoint(u8 byte) { return byte == 0x80 ? 0x20AC : byte; }

// What a UTF-8 edit box keeps of count bytes: their well-formed characters as they are, every other
// byte as its Latin-1 character, as many whole characters as fit in limit bytes. index, when given,
// is a byte index into bytes turned into the index in the result of the character that holds that
// byte (the result's end when that character was left out).
String EditUTF8Text(const char* bytes, u32 count, u32 limit, u32* index = nullptr) {
    const u8* in = reinterpret_cast<const u8*>(bytes);
    String out;
    u32 mapped = kInvalidIndex;
    for (u32 read = 0; read < count;) {
        u32 taken = Unicode::WellFormedUTF8Length(in + read, count - read);
        unsigned char latin[4];
        const char* character = bytes + read;
        u32 written = taken;
        if (taken == 0) {
            taken = 1;
            written = u32(Unicode::UCS4toUTF8(EditLatin1CodePoint(in[read]), latin));
            character = reinterpret_cast<const char*>(latin);
        }
        if (out.GetCharCount() + written > limit) break;
        if (index && mapped == kInvalidIndex && *index < read + taken) mapped = out.GetCharCount();
        out.AddData(written, character);
        read += taken;
    }
    if (index) *index = mapped == kInvalidIndex ? out.GetCharCount() : mapped;
    return out;
}
}  // namespace

bool HUDElement::SetText(const String& text) {
    if (GetType() == kTypeEdit && iTextEncoding == kEncodingUTF8) {
        String kept = EditUTF8Text(text.GetText(), EditByteCount(text), kInvalidIndex);
        if (kept == sText) return false;
        sText = static_cast<String&&>(kept);
    } else {
        if (text == sText) return false;
        sText = text;
    }
    if (GetType() == kTypeEdit && iEditCursorPos != kEditNoCursor) EditSetCursorPos(iEditCursorPos, false);
    return true;
}

void HUDElement::EditSetText(const String& text) {
    if (text == sText) return;
    const u32 length = EditByteCount(text);
    if (iTextEncoding == kEncodingUTF8) {
        String kept = EditUTF8Text(text.GetText(), length, iEditMaxLength);
        if (kept == sText) return;
        sText = static_cast<String&&>(kept);
    } else {
        sText = length >= iEditMaxLength ? text.Left(iEditMaxLength) : text;
    }
    iEditCursorPos = u16(EditByteCount(sText));
    GenerateMissingFontGlyphs();
}

void HUDElement::EditSetTextEncoding(u8 encoding) {
    if (encoding == iTextEncoding) return;
    iTextEncoding = encoding;
    if (encoding == kEncodingUTF8) {
        // The text typed or set while the box read bytes is mended; a well-formed text stays as it
        // is, the cursor on the character it was on.
        const u32 length = EditByteCount(sText);
        const u32 limit = length > iEditMaxLength ? length : iEditMaxLength;
        u32 cursor = iEditCursorPos;
        sText = EditUTF8Text(sText.GetText(), length, limit, &cursor);
        if (iEditCursorPos != kEditNoCursor) iEditCursorPos = u16(cursor);
    }
    GenerateMissingFontGlyphs();
}

void HUDElement::EditAddCharAfterCursor(const char* bytes, u32 count) {
    const u32 length = EditByteCount(sText);
    if (!bytes || count == 0 || length + count > iEditMaxLength) return;
    // The text is a C string: a zero byte would end it.
    for (u32 i = 0; i < count; ++i)
        if (bytes[i] == 0) return;
    String inserted;
    if (iTextEncoding == kEncodingUTF8) {
        // Whole characters only: a byte that starts none goes in as its Latin-1 character, and
        // what no longer fits once mended is refused whole.
        inserted = EditUTF8Text(bytes, count, kInvalidIndex);
        if (length + EditByteCount(inserted) > iEditMaxLength) return;
    } else {
        inserted.AddData(count, bytes);
    }
    sText.InsertData(inserted, iEditCursorPos < length ? iEditCursorPos : length);
    if (iEditCursorPos != kEditNoCursor && iEditCursorPos < EditByteCount(sText))
        iEditCursorPos =
            u16(iEditCursorPos + EditCharacterBytes(sText, iEditCursorPos, iTextEncoding == kEncodingUTF8));
}

void HUDElement::EditRemoveCharAfterCursor() {
    if (iEditCursorPos >= EditByteCount(sText)) return;
    sText.RemoveData(iEditCursorPos, EditCharacterBytes(sText, iEditCursorPos, iTextEncoding == kEncodingUTF8));
}

void HUDElement::EditRemoveCharBeforeCursor() {
    const u16 cursor = iEditCursorPos;
    EditDecreaseCursorPos();
    if (iEditCursorPos != cursor) EditRemoveCharAfterCursor();
}

void HUDElement::EditIncreaseCursorPos() {
    const u32 length = EditByteCount(sText);
    if (iEditCursorPos >= length) return;
    iEditCursorPos = u16(iEditCursorPos + EditCharacterBytes(sText, iEditCursorPos, iTextEncoding == kEncodingUTF8));
}

void HUDElement::EditDecreaseCursorPos() {
    const u32 length = EditByteCount(sText);
    if (length == 0 || iEditCursorPos == 0) return;
    const u32 from = iEditCursorPos < length ? iEditCursorPos : length;
    u32 cursor = iEditCursorPos - 1u;
    if (cursor > length) cursor = length;
    if (iTextEncoding == kEncodingUTF8 && from > 0) cursor = EditCharacterStart(sText, from - 1);
    iEditCursorPos = u16(cursor);
}

void HUDElement::EditSetCursorPos(u16 position, bool inCharacters) {
    const u32 length = EditByteCount(sText);
    if (inCharacters && iTextEncoding == kEncodingUTF8) {
        iEditCursorPos = 0;
        for (u32 i = 0; i < position && iEditCursorPos < length; ++i) EditIncreaseCursorPos();
        return;
    }
    u32 cursor = position < length ? position : length;
    // A byte position inside a UTF-8 character goes back to the character's start.
    if (iTextEncoding == kEncodingUTF8 && cursor < length) cursor = EditCharacterStart(sText, cursor);
    iEditCursorPos = u16(cursor);
}

u16 HUDElement::EditGetCursorPos(bool inCharacters) const {
    if (!inCharacters || iTextEncoding != kEncodingUTF8 || iEditCursorPos == kEditNoCursor) return iEditCursorPos;
    u32 characters = 0;
    for (u32 at = 0; at < iEditCursorPos && at < EditByteCount(sText); at += EditCharacterBytes(sText, at, true))
        ++characters;
    return u16(characters);
}

String HUDElement::EditGetTextBeforeCursor() const {
    if (sText.IsEmpty() || iEditCursorPos == kEditNoCursor) return String();
    return sText.Left(iEditCursorPos);
}

String HUDElement::EditGetTextAfterCursor() const {
    const u32 length = EditByteCount(sText);
    if (iEditCursorPos >= length) return String();
    return sText.Mid(iEditCursorPos, length - iEditCursorPos);
}

void HUDElement::EditSetSelectionStart(u16 position) {
    const u32 limit = EditByteCount(sText) + 1;
    iEditSelectionStart = u16(position < limit ? position : limit);
}

void HUDElement::EditSetSelectionEnd(u16 position) {
    const u32 limit = EditByteCount(sText) + 1;
    iEditSelectionEnd = u16(position < limit ? position : limit);
}

u16 HUDElement::EditFindNearestCursorPos(const Vector2& point) const {
    u16 result = iEditCursorPos;
    if (!pFont || sText.IsEmpty()) return result;
    if (vSize.x == 0.0f || vSize.y == 0.0f) return result;
    const float inverseAspectRatio = pTree ? pTree->GetInverseAspectRatio() : 1.0f;

    // Room for a break after each glyph.
    const u32 length = EditByteCount(sText);
    const u32 room = 2 * (length + 1);
    Array<u16, Memory::kCategoryHUD> glyphs;
    Array<Vector2, Memory::kCategoryHUD> positions;
    Array<float, Memory::kCategoryHUD> advances;
    if (glyphs.AddEmpty(room, false) == kInvalidIndex || positions.AddEmpty(room, true) == kInvalidIndex ||
        advances.AddEmpty(room, true) == kInvalidIndex)
        return result;
    GenerateMissingFontGlyphs();
    u32 count = 0;
    u16 cursor = GFXFont::kNoCursor;
    if (!pFont->ConvertTextToGlyphList(glyphs.GetItems(), count, sText.GetText(), length, cursor,
                                       iTextEncoding == kEncodingUTF8))
        return result;
    bool clipped = false;
    const u32 breaks = pFont->ComputeGlyphListBreaks(
        glyphs.GetItems(), count, iTextCase == kCaseFixed, fTextLetterSpacing, fTextLineSpacing, fTextHeight, GetTextBoxWidth(), false, clipped, cursor, positions.GetItems(), advances.GetItems());
    if (count == 0) return result;
    float offset = 0.0f;
    if (iTextVerticalAlignment == kAlignCenter) {
        const float total = float(breaks + 1) * fTextHeight + float(breaks) * fTextLineSpacing;
        if (total < 0.999999f) offset = 1.0f - total;
    }
    // Each glyph's line width: the advances of its line, which ends on a newline or a break.
    Array<float, Memory::kCategoryHUD> lineWidths;
    if (lineWidths.AddEmpty(count, true) == kInvalidIndex) return result;
    const u16 newline = pFont->GetGlyphIndexFromCharCode(10);
    for (u32 start = 0; start < count;) {
        u32 end = start;
        float width = 0.0f;
        while (end < count) {
            width += advances[end];
            const bool last = glyphs[end] == newline || glyphs[end] == GFXFont::kGlyphBreak;
            ++end;
            if (last) break;
        }
        for (u32 k = start; k < end; ++k) lineWidths[k] = width;
        start = end;
    }

    float ratio = 1.0f;
    const Vector2 local = GlobalToLocal(point, inverseAspectRatio, ratio);
    float bestDy = 9999.0f;
    float bestDx = 9999.0f;
    for (u32 k = 0; k < count; ++k) {
        const float dy = std::fabs(local.y - positions[k].y - fTextHeight * 0.5f + offset);
        if (!(dy < bestDy)) continue;
        float shift = 0.0f;
        if (iTextHorizontalAlignment == kAlignRight)
            shift = 2.0f - lineWidths[k];
        else if (iTextHorizontalAlignment == kAlignCenter)
            shift = 1.0f - lineWidths[k] * 0.5f;
        const float dx = std::fabs(local.x - positions[k].x - shift);
        if (std::fabs(dy - bestDy) > fTextHeight * 0.5f) {
            bestDy = dy + 1e-6f;
            bestDx = 9999.0f;
        }
        if (dx < bestDx) {
            bestDx = dx + 1e-6f;
            const bool beyondLast = k + 1 == count && local.x - shift > positions[k].x + advances[k] * 0.5f;
            result = u16(beyondLast ? k + 1 : k);
        }
    }
    return result;
}

}  // namespace EngineCore
}  // namespace Velmora
