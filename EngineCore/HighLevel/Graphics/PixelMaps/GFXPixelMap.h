// The pixel map resource: a canvas of colours in main memory that scripts draw into, shown through
// a dynamic texture of the same size. Edits between Lock and Unlock grow a dirty rectangle, and the
// canvas reaches the texture in one upload when the map is unlocked. A map can be written to the
// cache as a TGA or JPEG image; its file ("pmp") stores only its size. Pens, brushes, shapes and
// convolution filters draw into the canvas.
#pragma once

#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"

namespace Velmora {
namespace EngineCore {

class Buffer;
class GFXTexture;

class GFXPixelMap : public Resource {
public:
    static constexpr u8 kVersion = 1;

    enum PenMode : u8 { kPenModeNone = 0, kPenModeSolid = 1, kPenModeBrush = 2 };
    enum FillMode : u8 { kFillModeNone = 0, kFillModeSolid = 1, kFillModeBrush = 2 };
    // Modes 2 to 5 have no script name: multiply, add, decal adding alpha, decal taking alpha away.
    enum BlendMode : u8 {
        kBlendModeDecal = 0,
        kBlendModeReplace = 1,
        kBlendModeMultiply = 2,
        kBlendModeAdd = 3,
        kBlendModeDecalAddAlpha = 4,
        kBlendModeDecalSubtractAlpha = 5
    };
    enum StateFlags : u8 { kStateBlueFirst = 0x1, kStateAlphaFirst = 0x2, kStateLocked = 0x4 };

    // A small image drawn by the pen or tiled by the fill; its pixels are in canvas byte order.
    struct Brush {
        u32 iReserved = 0;
        u16 iWidth = 0;
        u16 iHeight = 0;
        // The brush pixel that lands on the drawn point.
        u16 iOriginX = 0;
        u16 iOriginY = 0;
        Array<GFXColor> aPixels;
    };

    // Allocates (memory category "Textures") and constructs a pixel map; false, with an error
    // logged, when out of memory.
    static bool Create(GFXPixelMap** out);

    // Size 0, a temporary texture from the kernel's factory without a format, unlocked, solid
    // white pen, no fill, blend mode 0.
    GFXPixelMap();
    // Releases the texture.
    ~GFXPixelMap() override;

    void Release() override { ReleaseObject(this); }

    // Each dimension is held between 8 and the device's maximum texture size. A new size remakes
    // the texture (the device's 32-bit format, dynamic, one level) and a cleared canvas, wholly
    // dirty; the current size changes nothing. False, the map unchanged, when the texture cannot
    // be made.
    bool Resize(u16 width, u16 height);

    // Locking needs a texture with a format and the canvas's size; false otherwise.
    bool Lock();
    // Uploads first when asked; nothing on an unlocked map.
    void Unlock(bool upload);
    // Sends the whole canvas to the texture when the dirty region is not empty, then empties it.
    void UploadDeviceData();

    // The edits below do nothing on an unlocked map.
    // width x height entries already in canvas byte order; the whole canvas becomes dirty.
    void SetPixels(const GFXColor* colours);
    // An image of width x height entries in canvas byte order into the top-left corner, clipped to
    // the canvas; the copied area becomes the dirty region.
    void SetPixels(const GFXColor* colours, u16 width, u16 height);
    // A colour (red in the top byte) at (x, y); outside the canvas nothing happens.
    void SetPixel(u16 x, u16 y, GFXColor colour);
    // Writes one canvas entry through the blend mode; colour is in canvas byte order (red in the
    // lowest byte, alpha in the highest). Does not test the lock.
    void WritePixel(u32 index, u32 colour);

    // Writes the canvas to the cache as a TGA file, or as a JPEG file for a name ending in ".jpg"
    // in any case (a name without an extension gets ".tga"), then reloads the loaded texture of the
    // name without extension. Names must be plain relative paths. The two numbers are not used.
    bool SaveToTexture(const String& name, u16, u16);
    // Appends the canvas as a run-length TGA image (canvas row 0 at the bottom) or a JPEG image
    // (quality 90). Both need what Lock needs, and leave the map unlocked with the canvas uploaded.
    bool EncodeToTGA(Buffer* out);
    bool EncodeToJPG(Buffer* out);

    // The file: engine header version 1, a reserved word, width and height. Loading resizes.
    bool Load() override;
    bool Reload() override;
    bool Save(const String& path) override;
    // A pixel map refers to no other resource.
    bool SearchReferencedResources(Type, ResourceRefList&, bool, bool) const override { return false; }
    bool FinishProcessing() override { return true; }

    // Brushes, kept by name; no lock needed.
    // The brush of that name, or a new one, given the size, origin (0, 0) and pixels that are not
    // cleared. Null for an empty size or when the brush cannot be stored.
    Brush* CreateEmptyBrush(const String& name, u16 width, u16 height);
    // A copy of a rectangle of the canvas (corners in any order, held inside the canvas).
    bool CreateBrushFromRectangle(const String& name, u16 x1, u16 y1, u16 x2, u16 y2);
    // The pixels of the texture file of that name (DDS, PVR, JPEG or TGA, the first found) under
    // the work path; DDZ files are refused with a warning. Only in the player's mode.
    bool CreateBrushFromTexture(const String& brushName, const String& textureName);
    void DestroyBrush(const String& name);
    // The origin is held inside the brush; false when there is no such brush.
    bool SetBrushOrigin(const String& name, u16 x, u16 y);
    const Brush* GetBrush(const String& name) const;
    u32 GetBrushCount() const { return oBrushes.GetCount(); }

    // Drawing with the pen (points and lines) and with the fill and the pen (rectangles); nothing
    // on an unlocked map. Coordinates beyond the canvas are held to its last column and row.
    void DrawPoint(u16 x, u16 y);
    void DrawLine(u16 x1, u16 y1, u16 x2, u16 y2);
    void DrawRectangle(u16 x1, u16 y1, u16 x2, u16 y2);
    // The point and stamp steps without the lock test.
    void DrawPoint_Solid(u16 x, u16 y);
    void DrawPoint_Brush(u16 x, u16 y);
    void DrawPoint_BrushFast(s32 x, s32 y, const Brush* brush);
    void DrawLine_Solid(u16 x1, u16 y1, u16 x2, u16 y2);
    void DrawLine_Brush(u16 x1, u16 y1, u16 x2, u16 y2);

    // Convolution over the locked canvas with (2 x radius + 1)^2 weights, row by row from the
    // top-left of the window, edge pixels repeated; every channel, alpha included, is filtered.
    // The dirty region is left as it is.
    void ApplyCustomKernel(u16 radius, const float* weights);
    // Weights of 1 / (2 x radius + 1)^2; the radius is held to the canvas's longer side.
    void ApplyFilterBox(u16 radius);
    void ApplyFilterLaplace();
    void ApplyFilterSharpen();
    // Not available: nothing happens.
    void ApplyFilterGaussian(u16) {}
    void ApplyFilterMedian() {}
    void ApplyFilterSobel() {}

    u16 GetWidth() const { return iWidth; }
    u16 GetHeight() const { return iHeight; }
    GFXTexture* GetTexture() const { return pTexture; }
    bool IsLocked() const { return (iStateFlags & kStateLocked) != 0; }
    u8 GetStateFlags() const { return iStateFlags; }
    // The canvas entry at (x, y) in canvas byte order; the caller keeps inside the canvas.
    u32 GetPixel(u16 x, u16 y) const { return aPixels[x + static_cast<u32>(y) * iWidth].iRGBA; }
    // The canvas itself, width x height entries row by row; valid until the map is resized or
    // destroyed. Writes through it leave the dirty region as it is.
    GFXColor* GetPixelArray() { return aPixels.GetItems(); }
    // Left, top, right and bottom, right and bottom exclusive; empty when left >= right and
    // top >= bottom.
    void GetDirtyRegion(u16& left, u16& top, u16& right, u16& bottom) const;
    u32 GetReserved() const { return iReserved; }

    // The pen and fill state the script package sets directly.
    void SetPenMode(u8 mode) { iPenMode = mode; }
    void SetFillMode(u8 mode) { iFillMode = mode; }
    void SetBlendMode(u8 mode) { iBlendMode = mode; }
    void SetPenColor(GFXColor colour) { cPenColor = colour; }
    void SetFillColor(GFXColor colour) { cFillColor = colour; }
    void SetPenBrush(const String& name) { sPenBrush = name; }
    void SetFillBrush(const String& name) { sFillBrush = name; }
    u8 GetPenMode() const { return iPenMode; }
    u8 GetFillMode() const { return iFillMode; }
    u8 GetBlendMode() const { return iBlendMode; }
    GFXColor GetPenColor() const { return cPenColor; }
    GFXColor GetFillColor() const { return cFillColor; }

private:
    // Whether the texture has a format and the canvas's non-zero size.
    bool IsTextureUsable() const;
    void MarkDirty(u16 left, u16 top, u16 right, u16 bottom);
    // Grows the dirty region to hold the inclusive box.
    void GrowDirty(u32 left, u32 top, u32 right, u32 bottom);
    Brush* FindBrush(const String& name);
    // The file's pixels decoded into a new brush; false when the header or the decode fails.
    bool CreateBrushFromFile(const String& brushName, const u8* data, u32 size, const char* extension);

    u32 iReserved;
    u16 iWidth;
    u16 iHeight;
    GFXTexture* pTexture;
    Array<GFXColor> aPixels;
    u16 iDirtyLeft;
    u16 iDirtyTop;
    u16 iDirtyRight;
    u16 iDirtyBottom;
    u8 iPenMode;
    u8 iFillMode;
    u8 iBlendMode;
    u8 iStateFlags;
    GFXColor cPenColor;
    GFXColor cFillColor;
    String sPenBrush;
    String sFillBrush;
    StringHashTable<Brush> oBrushes;
    Array<GFXColor> aUploadScratch;
    Array<float> aKernelScratch;
};

}  // namespace EngineCore
}  // namespace Velmora
