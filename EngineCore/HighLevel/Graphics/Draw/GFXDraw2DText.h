// Text in the 2D frame of the graphics device: a text turned into the glyphs of a font, broken
// into lines that fit its box, aligned, clipped, and drawn as one textured quad per glyph, one draw
// per glyph page, with the edit cursor of an edit box.
#pragma once

#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GFXDevice;
class GFXFont;
class GFXVertexBuffer;

class GFXDraw2DText {
public:
    enum Align : u8 { kAlignCenter = 0, kAlignLeft = 1, kAlignRight = 2, kAlignJustify = 3, kAlignTop = 4 };
    static constexpr u16 kNoCursor = 0xFFFF;
    static constexpr u16 kWholeRange = 0xFFFF;

    // The text (null: nothing, true) in the box p0 (lower left) to p1, turned by rotation radians
    // about its centre. font null takes the device's default font. textHeight is the line height
    // in box heights; a line advances by (lineSpacing + 1) line heights, a glyph by its width (the
    // glyph scale with fixedWidth) plus letterSpacing line heights. Horizontal alignment: Align,
    // other values left; vertical: 0 centred, any other from the top. cursor is a byte offset in
    // the text (kNoCursor: none); glyphs numbered from rangeStart up to rangeEnd are drawn
    // (carriage returns not numbered); topClip and bottomClip cut fractions of the box height.
    // antialiasing samples a static font's texture through its mip levels. False without a font,
    // for a static font without texture, when the 2D buffer cannot grow or the 2D programs cannot
    // be set up.
    static bool Draw(GFXDevice& device, const Vector2& p0, const Vector2& p1, float rotation, const char* text,
                     bool utf8, bool rightToLeft, GFXFont* font, GFXColor color, u8 blendMode, float textHeight,
                     u8 horizontalAlign, u8 verticalAlign, bool fixedWidth, float letterSpacing, float lineSpacing,
                     u16 cursor, GFXColor cursorColor, u16 rangeStart, u16 rangeEnd, u16, u16, float, float,
                     float topClip, float bottomClip, bool antialiasing, bool, GFXVertexBuffer*);
};

}  // namespace EngineCore
}  // namespace Velmora
