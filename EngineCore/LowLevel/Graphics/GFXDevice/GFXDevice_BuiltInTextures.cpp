// The textures the device owns because no pack provides them: the white dummy texture, the noise
// texture of unit 2D directions, the exponential fall-off texture and the projector's two border
// textures. Their texels are computed here; the device's texture maker turns them into textures.
#include <cmath>

#include "EngineCore/LowLevel/Core/Math/Math.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceTextureMaker.h"

namespace Velmora {
namespace EngineCore {

namespace {

constexpr u16 kDummySize = 8;

// Only the first and last rows count as border, black with alpha 0; the left and right edge texels
// of the other rows keep the inside grey and alpha 255.
void FillProjectorTexels(u8 inside, u8* texels) {
    const u32 size = GFXDevice::kProjectorTextureSize;
    for (u32 row = 0; row < size; ++row) {
        const bool border = row == 0 || row == size - 1;
        for (u32 column = 0; column < size; ++column) {
            u8* texel = texels + (row * size + column) * 4;
            texel[0] = texel[1] = texel[2] = border ? 0 : inside;
            texel[3] = border ? 0 : 255;
        }
    }
}

}  // namespace

// Seeds the shared random generator with 1, so each call starts from the same seed, and puts back
// the seed read on entry before returning.
void GFXDevice::ComputeNoiseTexels(u8* texels) {
    const int seed = Math::GetRandomSeed();
    Math::SetRandomSeed(1);
    for (u32 i = 0; i < kNoiseTextureSize * kNoiseTextureSize; ++i) {
        const float x = Math::Rand() * 2.0f - 1.0f;
        const float y = Math::Rand() * 2.0f - 1.0f;
        // The small term keeps the division finite when both draws are 0; such a texel then stores
        // 127, 127, a zero direction.
        const float scale = 1.0f / std::sqrt(x * x + y * y + 1e-10f);
        // Maps a component from -1..1 to 0..254, dropping the fraction: the direction (0.6, 0.8)
        // gives 203.2 and 228.6, stored as 203 and 228.
        texels[i * 4 + 0] = static_cast<u8>(static_cast<int>(x * scale * 127.0f + 127.0f));
        texels[i * 4 + 1] = static_cast<u8>(static_cast<int>(y * scale * 127.0f + 127.0f));
        texels[i * 4 + 2] = 127;
        texels[i * 4 + 3] = 0;
    }
    Math::SetRandomSeed(seed);
}

void GFXDevice::ComputeExponentialTexels(u8* texels) {
    u8 row[kExponentialTextureSize * 4] = {};
    // Only the first byte of each texel is set, the other three stay 0. The value halves about
    // every 32 texels: i = 0 gives 255, i = 51 gives 255 * 2^-1.6 = 84.1, stored as 84.
    for (u32 i = 0; i < kExponentialTextureSize; ++i) row[i * 4] = static_cast<u8>(std::exp2(-8.0 * i / 255.0) * 255.0);
    for (u32 y = 0; y < kExponentialTextureSize; ++y) {
        for (u32 i = 0; i < sizeof(row); ++i) texels[y * sizeof(row) + i] = row[i];
    }
}

void GFXDevice::ComputeProjectorTexels(u32 index, u8* texels) { FillProjectorTexels(index == 0 ? 255 : 127, texels); }

void GFXDevice::SetTextureMaker(GFXDeviceTextureMaker* maker) { pTextureMaker = maker; }

// Callers free or reuse the pixels as soon as this returns, so the maker must not keep the
// pointer.
GFXTexture* GFXDevice::MakeTexture(u16 width, u16 height, const u8* pixels) {
    return pTextureMaker ? pTextureMaker->CreateTexture(width, height, pixels) : nullptr;
}

// Takes the slot by reference and clears it even without a maker, so the maker has to stay set
// until the textures are released. An empty slot is left alone, which makes repeated releases
// harmless.
void GFXDevice::ReleaseTexture(GFXTexture*& texture) {
    if (texture && pTextureMaker) pTextureMaker->ReleaseTexture(texture);
    texture = nullptr;
}

bool GFXDevice::CreateDummyTexture() {
    ReleaseDummyTexture();
    oInternal.pDummyTexture = MakeTexture(kDummySize, kDummySize, nullptr);
    return oInternal.pDummyTexture != nullptr;
}

void GFXDevice::ReleaseDummyTexture() { ReleaseTexture(oInternal.pDummyTexture); }

// Also works as a plain existence test, since the out pointer may be null.
bool GFXDevice::GetDummyTexture(GFXTexture** texture) const {
    if (texture) *texture = oInternal.pDummyTexture;
    return oInternal.pDummyTexture != nullptr;
}

// Makes the texture on first use; after a failure the slot stays null, so the next call tries
// again.
bool GFXDevice::CheckNoiseTexture() { return oInternal.pNoiseTexture || CreateNoiseTexture(); }

bool GFXDevice::CreateNoiseTexture() {
    ReleaseNoiseTexture();
    u8 texels[kNoiseTextureTexelBytes];
    ComputeNoiseTexels(texels);
    oInternal.pNoiseTexture = MakeTexture(kNoiseTextureSize, kNoiseTextureSize, texels);
    return oInternal.pNoiseTexture != nullptr;
}

void GFXDevice::ReleaseNoiseTexture() { ReleaseTexture(oInternal.pNoiseTexture); }

bool GFXDevice::CheckExponentialTexture() { return oInternal.pExponentialTexture || CreateExponentialTexture(); }

bool GFXDevice::CreateExponentialTexture() {
    ReleaseExponentialTexture();
    u8* texels = nullptr;
    if (!AllocArray(texels, kExponentialTextureTexelBytes, false, "EngineCore/LowLevel/Graphics/GFXDevice", __LINE__,
                    Memory::kCategoryTextures))
        return false;
    ComputeExponentialTexels(texels);
    oInternal.pExponentialTexture = MakeTexture(kExponentialTextureSize, kExponentialTextureSize, texels);
    // Freed before the result is looked at, so a failed creation does not leak the texels.
    FreeArray(texels, false);
    return oInternal.pExponentialTexture != nullptr;
}

void GFXDevice::ReleaseExponentialTexture() { ReleaseTexture(oInternal.pExponentialTexture); }

void GFXDevice::CreateProjectorTextures() {
    ReleaseProjectorTextures();
    u8 texels[kProjectorTextureTexelBytes];
    for (u32 i = 0; i < 2; ++i) {
        // Overwrites the whole buffer, so both textures can share it.
        ComputeProjectorTexels(i, texels);
        oInternal.aProjectorTextures[i] = MakeTexture(kProjectorTextureSize, kProjectorTextureSize, texels);
    }
}

void GFXDevice::ReleaseProjectorTextures() {
    // The loop variable must be a reference, or the array would keep pointers to released
    // textures.
    for (GFXTexture*& texture : oInternal.aProjectorTextures) ReleaseTexture(texture);
}

void GFXDevice::ReleaseBuiltInTextures() {
    ReleaseDummyTexture();
    ReleaseProjectorTextures();
    ReleaseNoiseTexture();
    ReleaseExponentialTexture();
}

}  // namespace EngineCore
}  // namespace Velmora
