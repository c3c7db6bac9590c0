// What the "pixelmap" package tests share: a fixture on the square pixel map "Canvas" with both
// twins bound (RunThrough runs statements with P the package through one of them), the cache
// keeping saved files in the work folder, script helpers, and the drawing rules written out here
// (colours as R, G, B, A from the top byte) for the tests to compute what a pixel must hold.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/PixelMap/AIScriptAPI_PixelMap.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageTwins.h"
#include "tests/EngineCore/HighLevel/AI/API/PixelMap/CanvasPixelMap.h"
#include "tests/support/NativeTwinHarness.h"

namespace Velmora {
namespace Test {

struct SavedFiles {
    std::string sFolder;
    std::vector<std::string> aNames;
};

// The cache's file creation: the file goes into the folder under the last part of its name.
inline bool KeepCacheFile(const EngineCore::String& name, const EngineCore::Buffer& content, void* user) {
    SavedFiles& saved = *static_cast<SavedFiles*>(user);
    const std::string base = name.GetText();
    const std::string leaf = base.substr(base.find_last_of('/') + 1);
    FILE* file = std::fopen((saved.sFolder + "/" + leaf).c_str(), "wb");
    if (!file) return false;
    std::fwrite(content.GetData(), 1, content.GetSize(), file);
    std::fclose(file);
    saved.aNames.push_back(leaf);
    return true;
}

inline std::string CommandOutput(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string text;
    char block[4096];
    size_t read = 0;
    while ((read = std::fread(block, 1, sizeof(block), pipe)) > 0) text.append(block, read);
    pclose(pipe);
    return text;
}

namespace PixelMapRules {
inline EngineCore::u32 Channel(EngineCore::u32 colour, int i) { return (colour >> (24 - 8 * i)) & 0xFF; }
inline EngineCore::u32 Rgba(EngineCore::u32 r, EngineCore::u32 g, EngineCore::u32 b, EngineCore::u32 a) {
    return (r << 24) | (g << 16) | (b << 8) | a;
}
// trunc(t x k x (c x k) x 255) within 0..255, k = 0.003921569, in single precision.
inline EngineCore::u32 Modulated(EngineCore::u32 t, EngineCore::u32 c) {
    const float value = static_cast<float>(t) * 0.003921569f * static_cast<float>(c) * 0.003921569f * 255.0f;
    return value >= 255.0f ? 255 : static_cast<EngineCore::u32>(value);
}
// Each channel of t modulated by the same channel of c.
inline EngineCore::u32 Tinted(EngineCore::u32 t, EngineCore::u32 c) {
    return Rgba(Modulated(Channel(t, 0), Channel(c, 0)), Modulated(Channel(t, 1), Channel(c, 1)),
                Modulated(Channel(t, 2), Channel(c, 2)), Modulated(Channel(t, 3), Channel(c, 3)));
}
// S over P by the blend mode.
inline EngineCore::u32 Blend(int mode, EngineCore::u32 p, EngineCore::u32 s) {
    using EngineCore::u32;
    const u32 as = Channel(s, 3), ap = Channel(p, 3);
    auto decal = [&]() {
        u32 c[3];
        for (int i = 0; i < 3; ++i) {
            const int pc = static_cast<int>(Channel(p, i)), sc = static_cast<int>(Channel(s, i));
            c[i] = as == 0 ? pc : as == 255 ? sc : static_cast<u32>(pc + (sc - pc) * static_cast<int>(as) / 255);
        }
        return Rgba(c[0], c[1], c[2], ap);
    };
    switch (mode) {
        case 0:
            return decal();
        case 1:
            return s;
        case 2:
            return Tinted(p, s);
        case 3: {
            u32 c[4];
            for (int i = 0; i < 4; ++i) c[i] = std::min<u32>(255, Channel(p, i) + Channel(s, i));
            return Rgba(c[0], c[1], c[2], c[3]);
        }
        case 4:
            return as == 0 ? p : (decal() & 0xFFFFFF00u) | std::min<u32>(255, ap + as);
        case 5:
            return as == 0 ? p : (decal() & 0xFFFFFF00u) | (as == 255 ? 0 : ap > as ? ap - as : 0);
        default:
            return p;
    }
}
// "r,g,b,a", as px() shows a pixel and as setPixel takes its components.
inline std::string Shown(EngineCore::u32 c) {
    return std::to_string(Channel(c, 0)) + "," + std::to_string(Channel(c, 1)) + "," + std::to_string(Channel(c, 2)) +
           "," + std::to_string(Channel(c, 3));
}
}  // namespace PixelMapRules

// The script helpers, through the script package: H() the map's handle, px(h, x, y) a pixel as
// "r,g,b,a", mask(h, w, rows) which pixels of the top-left corner have alpha, reset() a cleared,
// unlocked map with the starting pen, fill and blend settings and without the brush 'b'.
inline std::string PixelMapHelpers(EngineCore::u16 side) {
    const std::string last = std::to_string(side - 1);
    return "function H() return pixelmap.getResourceHandle('Canvas') end\n"
           "function px(h, x, y) local r, g, b, a = pixelmap.getPixel(h, x, y)\n"
           "  return tostring(r) .. ',' .. tostring(g) .. ',' .. tostring(b) .. ',' .. tostring(a) end\n"
           "function mask(h, w, rows) local s = ''\n"
           "  for y = 0, rows - 1 do for x = 0, w - 1 do local r, g, b, a = pixelmap.getPixel(h, x, y)\n"
           "    if a == 0 then s = s .. '0' else s = s .. '1' end end s = s .. '/' end return s end\n"
           "function reset() local h = H() pixelmap.lock(h) pixelmap.setBlendMode(h, 1)\n"
           "  pixelmap.setFillMode(h, 1) pixelmap.setFillColor(h, 0, 0, 0, 0) pixelmap.setPenMode(h, 0)\n"
           "  pixelmap.drawRectangle(h, 0, 0, " +
           last + ", " + last +
           ") pixelmap.unlock(h) pixelmap.destroyBrush(h, 'b')\n"
           "  pixelmap.setBlendMode(h, 0) pixelmap.setFillMode(h, 0) pixelmap.setPenMode(h, 1)\n"
           "  pixelmap.setPenColor(h, 255, 255, 255, 255) pixelmap.setFillColor(h, 255, 255, 255, 255) end\n";
}

class PixelMapTwinFixture : public NativeTwinHarness {
protected:
    explicit PixelMapTwinFixture(EngineCore::u16 side = 16) : iSide(side) {}
    void SetUp() override {
        NativeTwinHarness::SetUp();
        pMap = LoadCanvasPixelMap(oFolder, iSide);
        ASSERT_NE(pMap, nullptr);
        Expose(EngineCore::AIScriptAPI_PixelMap::oInstance);
        ASSERT_TRUE(RunCommand(PackageTwins::Bind({"pixelmap"})));
        ASSERT_TRUE(RunCommand(PixelMapHelpers(iSide)));
        ASSERT_EQ(Run("reset()"), "");
        oSaved.sFolder = oFolder.GetPath();
        EngineCore::Kernel::GetInstance()->SetCacheCreateFileCallback(KeepCacheFile, &oSaved);
    }
    void TearDown() override {
        EngineCore::Kernel::GetInstance()->SetCacheCreateFileCallback(nullptr, nullptr);
        if (pMap) pMap->Release();
        EngineCore::Kernel::GetInstance()->GetGFXDevice()->Shutdown();
        NativeTwinHarness::TearDown();
    }
    // Statements run with P the package through one twin; the trace they leave.
    std::string RunThrough(const char* twins, const std::string& statements) {
        EXPECT_TRUE(RunCommand(std::string("twins = ") + twins));
        return Run("local P = twins.pixelmap " + statements);
    }
    // The pixel as the script reads it.
    std::string Pixel(int x, int y) {
        return Run("trace = px(H(), " + std::to_string(x) + ", " + std::to_string(y) + ")");
    }

    const EngineCore::u16 iSide;
    EngineCore::GFXPixelMap* pMap = nullptr;
    SavedFiles oSaved;
};

}  // namespace Test
}  // namespace Velmora
