// The texels of the device's built-in textures against references computed here from their
// formulas: the noise texture with its own copy of the uniform generator, the exponential texture,
// and the projector's border textures.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineCore/LowLevel/Core/Math/Math.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {
namespace {

// The minimal standard generator (multiplier 16807, modulus 2^31 - 1) by Schrage's decomposition,
// the product of a small state wrapping to 32 bits; results scaled by the float 4.656613e-10.
class ReferenceGenerator {
public:
    explicit ReferenceGenerator(s32 seed) : iState(seed) {}
    float Next() {
        if (iState <= 127773) {
            iState = static_cast<s32>(static_cast<u32>(iState) * 16807u) % 2147483647;
        } else {
            const s32 hi = iState / 127773;
            const s32 lo = iState % 127773;
            s32 t = 16807 * lo - 2836 * hi;
            if (t <= 0) t += 2147483647;
            iState = t;
        }
        return static_cast<float>(static_cast<u32>(iState)) * 4.656613e-10f;
    }

private:
    s32 iState;
};

std::vector<u8> ReferenceNoise() {
    ReferenceGenerator generator(1);
    std::vector<u8> texels;
    for (int i = 0; i < 256; ++i) {
        const float x = generator.Next() * 2.0f - 1.0f;
        const float y = generator.Next() * 2.0f - 1.0f;
        const float s = 1.0f / std::sqrt(x * x + y * y + 1e-10f);
        texels.push_back(static_cast<u8>(std::trunc(x * s * 127.0f + 127.0f)));
        texels.push_back(static_cast<u8>(std::trunc(y * s * 127.0f + 127.0f)));
        texels.push_back(127);
        texels.push_back(0);
    }
    return texels;
}

// Byte-identical to the reference, the same on a second computation, and the process's uniform
// seed is where it was (a script replaying a sequence is not disturbed).
TEST(GFXDeviceBuiltInTexels, NoiseMatchesTheGeneratorFromSeedOne) {
    const int saved = Math::GetRandomSeed();
    Math::SetRandomSeed(4242);
    std::vector<u8> texels(GFXDevice::kNoiseTextureTexelBytes, 0xCD);
    GFXDevice::ComputeNoiseTexels(texels.data());
    EXPECT_EQ(Math::GetRandomSeed(), 4242);
    EXPECT_EQ(texels, ReferenceNoise());

    std::vector<u8> again(GFXDevice::kNoiseTextureTexelBytes, 0);
    GFXDevice::ComputeNoiseTexels(again.data());
    EXPECT_EQ(again, texels);

    // Unit directions: every (x, y) pair lies close to the circle of radius 127 around 127.
    for (size_t i = 0; i < texels.size(); i += 4) {
        const float x = texels[i] - 127.0f;
        const float y = texels[i + 1] - 127.0f;
        EXPECT_NEAR(std::sqrt(x * x + y * y), 127.0f, 1.5f) << "texel " << i / 4;
    }
    Math::SetRandomSeed(saved);
}

TEST(GFXDeviceBuiltInTexels, ExponentialRowsAreEqualAndFallOffToZero) {
    std::vector<u8> texels(GFXDevice::kExponentialTextureTexelBytes, 0xCD);
    GFXDevice::ComputeExponentialTexels(texels.data());
    std::vector<u8> row(256 * 4, 0);
    for (int i = 0; i < 256; ++i) row[i * 4] = static_cast<u8>(std::trunc(std::pow(2.0, -8.0 * i / 255.0) * 255.0));
    for (int y = 0; y < 256; ++y) {
        ASSERT_TRUE(std::equal(row.begin(), row.end(), texels.begin() + y * row.size())) << "row " << y;
    }
    EXPECT_EQ(texels[0], 255);
    EXPECT_EQ(texels[255 * 4], 0);  // trunc(2^-8 x 255)
    EXPECT_EQ(texels[128 * 4], static_cast<u8>(std::trunc(std::pow(2.0, -1024.0 / 255.0) * 255.0)));
}

TEST(GFXDeviceBuiltInTexels, ProjectorTexturesHaveTransparentFirstAndLastRows) {
    const u8 inside[2][4] = {{255, 255, 255, 255}, {127, 127, 127, 255}};
    for (u32 index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        std::vector<u8> texels(GFXDevice::kProjectorTextureTexelBytes, 0xCD);
        GFXDevice::ComputeProjectorTexels(index, texels.data());
        for (u32 row = 0; row < 32; ++row) {
            const bool border = row == 0 || row == 31;
            for (u32 column = 0; column < 32; ++column) {
                const u8* texel = &texels[(row * 32 + column) * 4];
                for (u32 c = 0; c < 4; ++c) ASSERT_EQ(texel[c], border ? 0 : inside[index][c]) << row << "," << column;
            }
        }
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
