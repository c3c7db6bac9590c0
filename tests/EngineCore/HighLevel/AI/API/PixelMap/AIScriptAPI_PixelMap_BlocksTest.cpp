// The whole-image entries plug-ins call on an 8 x 8 "Canvas": setPixels copies an exact-size array
// only while the map is locked and makes the whole map dirty; getPixels hands out the map's own
// array, or nothing for a handle that does not resolve.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/EngineCore/HighLevel/AI/API/PixelMap/PixelMapTwinFixture.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace PixelMapBlocksTest {

class AIScriptAPI_PixelMap_BlocksTest : public PixelMapTwinFixture {
protected:
    AIScriptAPI_PixelMap_BlocksTest() : PixelMapTwinFixture(8) {}

    // "locked" or "unlocked" and the dirty box, "none" when empty.
    std::string State() const {
        u16 left, top, right, bottom;
        pMap->GetDirtyRegion(left, top, right, bottom);
        return std::string(pMap->IsLocked() ? "locked " : "unlocked ") +
               (left >= right && top >= bottom ? "none"
                                               : std::to_string(left) + "," + std::to_string(top) + "," +
                                                     std::to_string(right) + "," + std::to_string(bottom));
    }
};

TEST_F(AIScriptAPI_PixelMap_BlocksTest, SetPixelsCopiesTheWholeImageOnlyWhileLocked) {
    // Bytes red, green, blue, alpha of each pixel, row by row: pixel i is (i, 2i, 255 - i, 128).
    ASSERT_EQ(pMap->GetWidth() * pMap->GetHeight(), 64);
    std::vector<u8> image;
    for (u32 i = 0; i < 64; ++i) image.insert(image.end(), {u8(i), u8(2 * i), u8(255 - i), 128});
    const std::string call = "native ( 'pixelmap.setPixels', H(), " + AddressOf(image.data()) + " ) ";
    const std::string read = "trace = px(H(), 0, 0) .. '|' .. px(H(), 1, 2) .. '|' .. px(H(), 7, 7)";

    EXPECT_EQ(Run(call + read), "0,0,0,0|0,0,0,0|0,0,0,0");
    EXPECT_EQ(State(), "unlocked none");
    // No pointer, or a handle that is no map: nothing, even locked.
    EXPECT_EQ(Run("pixelmap.lock(H()) native ( 'pixelmap.setPixels', H(), address ( 0 ) )"
                  " native ( 'pixelmap.setPixels', H(), 7 ) native ( 'pixelmap.setPixels', nil, " +
                  AddressOf(image.data()) + " ) " + read),
              "0,0,0,0|0,0,0,0|0,0,0,0");
    EXPECT_EQ(State(), "locked none");
    EXPECT_EQ(Run(call + read), "0,0,255,128|17,34,238,128|63,126,192,128");
    EXPECT_EQ(State(), "locked 0,0,8,8");
}

TEST_F(AIScriptAPI_PixelMap_BlocksTest, GetPixelsHandsOutTheMapsOwnArray) {
    ExpectPointerResults("pixelmap.getPixels");
    pMap->Lock();
    pMap->SetPixel(1, 0, GFXColor(10, 20, 30, 40));
    pMap->Unlock(true);
    EXPECT_EQ(Run("trace = show ( native ( 'pixelmap.getPixels', H() ) )"),
              "1: userdata=" + Run("trace = tostring ( " + AddressOf(pMap->GetPixelArray()) + " )"));
    const u8* bytes = reinterpret_cast<const u8*>(pMap->GetPixelArray());
    EXPECT_EQ(std::vector<u8>(bytes + 4, bytes + 8), (std::vector<u8>{10, 20, 30, 40}));
    // A handle that does not resolve gives no result at all.
    EXPECT_EQ(Run("trace = show ( native ( 'pixelmap.getPixels', nil ) ) .. '|' .."
                  " show ( native ( 'pixelmap.getPixels', address ( 0 ) ) )"),
              "0:|0:");
}

}  // namespace PixelMapBlocksTest
