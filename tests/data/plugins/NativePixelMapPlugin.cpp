// A native plug-in for the pixel map binding tests (built by tests/CMakeLists.txt, not linked to
// the engine): its own engine API table, filled through the program's exported registration entry,
// and a function that paints a pixel map for a script by the engine's published identifiers.
#include "tests/data/plugins/NativePixelMapPlugin.h"

#include "EngineCore/KVEX/KVEXAIEngineAPI.h"
#include "KVEX/KVEXAIEngineAPIIdentifiers.h"
#include "tests/data/plugins/NativePluginSupport.h"

namespace {

namespace Id = KVEX::AIEngineAPIIdentifier;

// Paints the two halves of a script's pixel map in two colours through engine functions kept in a
// static table, then reads one pixel back. On first use FillOnce has the program's exported entry
// offer its callbacks to RegisterCallback, and Paint goes on only if the ten it needs are there.
// It then works in a fixed order: size, lock, drawing modes, two rectangles, unlock, read.
class Table : public KVEX::AIEngineAPI {
public:
    void RegisterCallback(unsigned int identifier, KVEX::AINativeFunction function) override {
        if (identifier == Id::pixelmap_getWidth) pGetWidth = function;
        if (identifier == Id::pixelmap_getHeight) pGetHeight = function;
        if (identifier == Id::pixelmap_lock) pLock = function;
        if (identifier == Id::pixelmap_unlock) pUnlock = function;
        if (identifier == Id::pixelmap_setFillMode) pSetFillMode = function;
        if (identifier == Id::pixelmap_setFillColor) pSetFillColor = function;
        if (identifier == Id::pixelmap_setPenMode) pSetPenMode = function;
        if (identifier == Id::pixelmap_setBlendMode) pSetBlendMode = function;
        if (identifier == Id::pixelmap_drawRectangle) pDrawRectangle = function;
        if (identifier == Id::pixelmap_getPixel) pGetPixel = function;
    }
    bool IsComplete() const {
        return pGetWidth && pGetHeight && pLock && pUnlock && pSetFillMode && pSetFillColor && pSetPenMode &&
               pSetBlendMode && pDrawRectangle && pGetPixel;
    }
    KVEX::AINativeFunction pGetWidth = nullptr;
    KVEX::AINativeFunction pGetHeight = nullptr;
    KVEX::AINativeFunction pLock = nullptr;
    KVEX::AINativeFunction pUnlock = nullptr;
    KVEX::AINativeFunction pSetFillMode = nullptr;
    KVEX::AINativeFunction pSetFillColor = nullptr;
    KVEX::AINativeFunction pSetPenMode = nullptr;
    KVEX::AINativeFunction pSetBlendMode = nullptr;
    KVEX::AINativeFunction pDrawRectangle = nullptr;
    KVEX::AINativeFunction pGetPixel = nullptr;
    bool bFilled = false;
};
Table oTable;

using NativePluginSupport::Number;

int Paint(int count, const KVEX::AIVariable* arguments, KVEX::AIVariable* results) {
    if (!NativePluginSupport::FillOnce(oTable) || count < 7) return 0;
    const KVEX::AIVariable& map = arguments[0];
    KVEX::AIVariable width = {}, height = {}, locked = {};
    // Takes whatever the setters and drawing calls may answer; nothing reads it.
    KVEX::AIVariable none[1];
    oTable.pGetWidth(1, &map, &width);
    oTable.pGetHeight(1, &map, &height);
    // Both the result count and the truth of the result must hold. No return stands between here
    // and the unlock, so a map that was locked is also unlocked.
    if (oTable.pLock(1, &map, &locked) != 1 || !locked.GetBooleanValue()) return 0;
    const float w = width.GetNumberValue(), h = height.GetNumberValue();
    // One argument pair for each setter below, in call order: fill mode 1, pen mode 0, blend mode
    // 1.
    const KVEX::AIVariable settings[3][2] = {{map, Number(1.0f)}, {map, Number(0.0f)}, {map, Number(1.0f)}};
    oTable.pSetFillMode(2, settings[0], none);
    oTable.pSetPenMode(2, settings[1], none);
    oTable.pSetBlendMode(2, settings[2], none);
    for (int half = 0; half < 2; ++half) {
        // Half 0 takes arguments 1 to 3 and half 1 takes 4 to 6, which is why count must be at
        // least 7.
        const KVEX::AIVariable colour[5] = {map, arguments[1 + 3 * half], arguments[2 + 3 * half],
                                            arguments[3 + 3 * half], Number(255.0f)};
        oTable.pSetFillColor(5, colour, none);
        // These are the first and last columns painted: a width of 8 gives 0 to 3, then 4 to 7, so
        // the halves meet without overlapping.
        const float left = half ? w / 2.0f : 0.0f, right = half ? w - 1.0f : w / 2.0f - 1.0f;
        const KVEX::AIVariable corners[5] = {map, Number(left), Number(0.0f), Number(right), Number(h - 1.0f)};
        oTable.pDrawRectangle(5, corners, none);
    }
    oTable.pUnlock(1, &map, none);
    // Columns and rows count from 0, so an 8 by 4 map is read at (7, 3), which lies in the second
    // colour's half.
    const KVEX::AIVariable last[3] = {map, Number(w - 1.0f), Number(h - 1.0f)};
    return oTable.pGetPixel(3, last, results);
}

const KVEX::AIFunction kFunctions[] = {{"paint", Paint}};

NativePixelMapPlugin oPlugin = {kFunctions, sizeof(kFunctions) / sizeof(kFunctions[0])};

}  // namespace

extern "C" __attribute__((visibility("default"))) NativePixelMapPlugin* GetPlugin() { return &oPlugin; }
