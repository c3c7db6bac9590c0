// A started kernel with a graphics device (null or Mesa's), a work folder, and pixel maps held
// for one test; canvas entries are written and read as R, G, B, A bytes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "tests/EngineCore/HighLevel/Graphics/Textures/GFXTextureFixture.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {

struct PixelMapReleaser {
    void operator()(GFXPixelMap* map) const { map->Release(); }
};
typedef std::unique_ptr<GFXPixelMap, PixelMapReleaser> PixelMapHolder;

// A canvas entry: red in the lowest byte.
inline u32 Px(u32 r, u32 g, u32 b, u32 a) { return r | (g << 8) | (b << 16) | (a << 24); }

class PixelMapTestBase : public GFXTextureTestBase {
protected:
    void SetUp() override {
        GFXTextureTestBase::SetUp();
        Kernel::GetInstance()->SetWorkPath(String((oFolder.GetPath() + "/").c_str()));
        ASSERT_TRUE(StartDevice(UsesNullDevice()));
        // Canvases of any size, as on Mesa's device.
        Device().oCaps.bNonPowerOfTwoTextures = 1;
    }
    void TearDown() override {
        Kernel::GetInstance()->SetWorkPath(String(""));
        GFXTextureTestBase::TearDown();
    }
    virtual bool UsesNullDevice() const { return true; }

    static PixelMapHolder NewMap(u16 width, u16 height) {
        GFXPixelMap* map = nullptr;
        EXPECT_TRUE(GFXPixelMap::Create(&map));
        if (map && width != 0) {
            EXPECT_TRUE(map->Resize(width, height));
        }
        return PixelMapHolder(map);
    }
    // A locked map of the size whose every entry is colour, with an empty dirty region.
    static PixelMapHolder FilledMap(u16 width, u16 height, u32 colour) {
        PixelMapHolder map = NewMap(width, height);
        const std::vector<GFXColor> pixels(static_cast<size_t>(map->GetWidth()) * map->GetHeight(), GFXColor(colour));
        EXPECT_TRUE(map->Lock());
        map->SetPixels(pixels.data());
        map->Unlock(true);
        EXPECT_TRUE(map->Lock());
        return map;
    }
    static std::vector<u32> Canvas(const GFXPixelMap& map) {
        std::vector<u32> entries;
        for (u16 y = 0; y < map.GetHeight(); ++y)
            for (u16 x = 0; x < map.GetWidth(); ++x) entries.push_back(map.GetPixel(x, y));
        return entries;
    }
    static std::vector<u16> Dirty(const GFXPixelMap& map) {
        u16 left, top, right, bottom;
        map.GetDirtyRegion(left, top, right, bottom);
        return {left, top, right, bottom};
    }

    Velmora::Test::TemporaryFolder oFolder;
};

}  // namespace EngineCore
}  // namespace Velmora
