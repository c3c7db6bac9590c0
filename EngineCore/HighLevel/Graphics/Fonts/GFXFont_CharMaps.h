// The character tables of static texture fonts: for each code page, the Unicode code point drawn
// in each of the 256 cells of the font's texture (0: no character).
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

// Windows code page 1252, control positions kept as themselves.
extern const u32 GFXFont_CharMap_ANSI[256];
extern const u32 GFXFont_CharMap_ISO8859_2[256];
// ISO 8859-5 with an em dash in cell 0x7F.
extern const u32 GFXFont_CharMap_ISO8859_5[256];
// The Arabic letters of ISO 8859-6 with, in the cells the standard leaves free, the presentation
// forms of the joined letter shapes and the two lam-alef ligatures (cells 0x1F and 0x7F).
extern const u32 GFXFont_CharMap_ISO8859_6[256];
// The joined shapes of the Arabic cells 0xC0 to 0xFF of that layout, one row per cell: its
// isolated, initial, medial and final cell.
extern const u8 GFXFont_CharMap_ISO8859_6_CursiveVariationMap[64][4];
// ISO 8859-7 in its 2003 edition.
extern const u32 GFXFont_CharMap_ISO8859_7[256];
extern const u32 GFXFont_CharMap_ISO8859_9[256];
// ISO 8859-15, positions below 0xA0 kept as themselves.
extern const u32 GFXFont_CharMap_ISO8859_15[256];

}  // namespace EngineCore
}  // namespace Velmora
