// The mesh instance tests' bench: a started kernel with a skeleton, a mesh and an instance, colour
// buffers (format 3) and lightmap coordinate buffers (format 7) made from values and read back,
// and materials and textures released at the end of the test.
#pragma once

#include <cstring>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/EngineCore/HighLevel/Graphics/Meshes/MeshTestSupport.h"

namespace Velmora {
namespace Test {

// Four colour bytes per vertex in memory order: R, G, B, A.
typedef std::vector<EngineCore::u32> Colors;

// A colour-only buffer; each value's bytes go to memory from its top byte down (0xRRGGBBAA).
inline EngineCore::GFXVertexBuffer* MakeColorVB(const Colors& colors) {
    typedef EngineCore::GFXVertexBuffer VB;
    VB* buffer = nullptr;
    EXPECT_TRUE(VB::Create(VB::kFormatColor, VB::kUsageStatic, 0, static_cast<EngineCore::u32>(colors.size()), &buffer));
    if (!colors.empty() && buffer->Lock(VB::kLockWrite, 0, 0, VB::kLockOptionNone)) {
        for (size_t i = 0; i < colors.size(); ++i) {
            EngineCore::u8* bytes = buffer->GetLockPointer() + i * 4;
            for (int b = 0; b < 4; ++b) bytes[b] = static_cast<EngineCore::u8>(colors[i] >> (24 - 8 * b));
        }
    }
    buffer->Unlock();
    return buffer;
}

// The colours of any buffer with a colour component, as MakeColorVB takes them.
inline Colors ReadColors(EngineCore::GFXVertexBuffer* buffer) {
    typedef EngineCore::GFXVertexBuffer VB;
    Colors colors;
    if (!buffer || buffer->GetVertexCount() == 0 || !buffer->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone))
        return colors;
    for (EngineCore::u32 v = 0; v < buffer->GetVertexCount(); ++v) {
        const EngineCore::u8* bytes = buffer->GetLockedComponent<EngineCore::u8>(VB::kColor, v);
        colors.push_back((EngineCore::u32(bytes[0]) << 24) | (EngineCore::u32(bytes[1]) << 16) |
                         (EngineCore::u32(bytes[2]) << 8) | bytes[3]);
    }
    buffer->Unlock();
    return colors;
}

// A buffer of one texture coordinate set, (u, v) pairs.
inline EngineCore::GFXVertexBuffer* MakeLightMapVB(const std::vector<float>& uvs) {
    typedef EngineCore::GFXVertexBuffer VB;
    VB* buffer = nullptr;
    const EngineCore::u32 count = static_cast<EngineCore::u32>(uvs.size() / 2);
    EXPECT_TRUE(VB::Create(VB::kFormatTex, VB::kUsageStatic, 0, count, &buffer));
    if (count > 0 && buffer->Lock(VB::kLockWrite, 0, 0, VB::kLockOptionNone))
        std::memcpy(buffer->GetLockPointer(), uvs.data(), uvs.size() * sizeof(float));
    buffer->Unlock();
    return buffer;
}

// Reads two floats of a component of every vertex.
inline std::vector<float> ReadPairs(EngineCore::GFXVertexBuffer* buffer, EngineCore::GFXVertexBuffer::Component component) {
    typedef EngineCore::GFXVertexBuffer VB;
    std::vector<float> values;
    if (!buffer || buffer->GetVertexCount() == 0 || !buffer->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone))
        return values;
    for (EngineCore::u32 v = 0; v < buffer->GetVertexCount(); ++v) {
        const float* pair = buffer->GetLockedComponent<float>(component, v);
        if (!pair) break;
        values.push_back(pair[0]);
        values.push_back(pair[1]);
    }
    buffer->Unlock();
    return values;
}

class MeshInstanceFixture : public MeshFixture {
protected:
    void SetUp() override {
        MeshFixture::SetUp();
        ASSERT_TRUE(EngineCore::GFXMeshInstance::Create(&pInstance));
    }
    void TearDown() override {
        EngineCore::GFXMeshInstance::Destroy(pInstance);
        for (EngineCore::Resource* resource : aHeld) resource->Release();
        for (EngineCore::GFXVertexBuffer* buffer : aHeldBuffers) buffer->Release();
        aHeld.clear();
        aHeldBuffers.clear();
        MeshFixture::TearDown();
    }
    static EngineCore::GFXDevice& Device() { return *EngineCore::Kernel::GetInstance()->GetGFXDevice(); }

    // Resources and buffers released when the test ends.
    EngineCore::GFXMaterial* NewMaterial(EngineCore::u32 mainFlags = 0) {
        EngineCore::GFXMaterial* material = nullptr;
        EXPECT_TRUE(EngineCore::GFXMaterial::Create(&material));
        if (mainFlags & EngineCore::GFXMaterial::kFlagDynShadowCaster) material->SetDynLightingShadowCaster(true);
        if (mainFlags & EngineCore::GFXMaterial::kFlagDynShadowReceiver) material->SetDynLightingShadowReceiver(true);
        aHeld.push_back(material);
        return material;
    }
    EngineCore::GFXTexture* NewTexture() {
        EngineCore::GFXTexture* texture = nullptr;
        EXPECT_TRUE(EngineCore::GFXTexture::CreateEmpty(&texture));
        aHeld.push_back(texture);
        return texture;
    }
    EngineCore::GFXVertexBuffer* Held(EngineCore::GFXVertexBuffer* buffer) {
        aHeldBuffers.push_back(buffer);
        return buffer;
    }
    EngineCore::GFXVertexBuffer* ColorVB(const Colors& colors) { return Held(MakeColorVB(colors)); }
    EngineCore::GFXVertexBuffer* LightMapVB(const std::vector<float>& uvs) { return Held(MakeLightMapVB(uvs)); }

    EngineCore::GFXMeshInstance* pInstance = nullptr;
    std::vector<EngineCore::Resource*> aHeld;
    std::vector<EngineCore::GFXVertexBuffer*> aHeldBuffers;
};

}  // namespace Test
}  // namespace Velmora
