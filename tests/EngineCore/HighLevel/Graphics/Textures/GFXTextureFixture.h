// A started kernel whose graphics device runs on the null back end or on Mesa's llvmpipe, for the
// tests of texture resources and of the device's own textures, with a read-back of a texture's
// levels through GL.
#pragma once

#include <memory>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDeviceGLFixture.h"
#include "tests/support/KernelTestFixture.h"

namespace Velmora {
namespace EngineCore {

struct TextureReleaser {
    void operator()(GFXTexture* texture) const { texture->Release(); }
};
typedef std::unique_ptr<GFXTexture, TextureReleaser> TextureHolder;

class GFXTextureTestBase : public KernelTestFixture {
protected:
    static GFXDevice& Device() { return *Kernel::GetInstance()->GetGFXDevice(); }
    static bool StartDevice(bool nullDriver) {
        return Device().Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, nullDriver);
    }
    static TextureHolder NewTexture() {
        GFXTexture* texture = nullptr;
        EXPECT_TRUE(GFXTexture::CreateEmpty(&texture));
        return TextureHolder(texture);
    }
    bool Warned(const std::string& text) const {
        for (const std::string& line : Warnings()) {
            if (line == text) return true;
        }
        return false;
    }
    // Level bytes of a 2D texture read back as R, G, B, A.
    static std::vector<u8> ReadRGBA(const GFXTexture& texture, u32 level, u32 width, u32 height) {
        const u32 name = GFXDeviceGL_GetGLName(texture.GetDeviceHandle());
        return Reader::ReadTexture(GL_TEXTURE_2D, GL_TEXTURE_2D, name, level, GL_RGBA, GL_UNSIGNED_BYTE,
                                   static_cast<size_t>(width) * height * 4);
    }

private:
    struct Reader : GFXDeviceGLTest {
        using GFXDeviceGLTest::ReadTexture;
    };
};

}  // namespace EngineCore
}  // namespace Velmora
