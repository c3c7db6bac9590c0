// A started kernel whose graphics device draws a unit quad (facing +z, covering the screen) with a
// material resource through the lit mesh draw, with helpers to add lights and read pixels back.
#pragma once

#include <cstring>
#include <deque>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Draw/GFXMaterialDescriber.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTemporaryTextureMaker.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "tests/EngineCore/HighLevel/Graphics/Textures/GFXTextureFixture.h"

namespace Velmora {
namespace EngineCore {

// StartDrawing runs once per test and builds the device, material and quad that the other helpers
// use. Restart then puts the device in a known state, AddLight and MakeTexture supply the scene,
// DrawQuad renders it and Image copies the result out. Lights and textures stay in the fixture's
// containers for the whole test, across any number of Restart calls, and TearDown releases what
// was made.
class LitDrawFixture : public GFXTextureTestBase {
protected:
    typedef GFXVertexBuffer VB;
    typedef GFXDeviceContext Context;
    static constexpr int kSize = 16;

    // A failed ASSERT returns from this method only, so the calling test runs on unless it checks
    // for a fatal failure itself.
    void StartDrawing(bool nullDriver) {
        ASSERT_TRUE(StartDevice(nullDriver));
        ASSERT_TRUE(Device().SetRenderTarget(Device().GetMainRenderTarget()));
        pContext = Context::GetCurrent();
        ASSERT_NE(pContext, nullptr);
        ASSERT_TRUE(GFXMaterial::Create(&pMaterial));
        ASSERT_TRUE(VB::Create(VB::kFormatPositionNormalTex, VB::kUsageStatic, 0, 6, &pQuad));
        // Two triangles sharing the diagonal from (-1, -1) to (1, 1), both counterclockwise when
        // seen from +z, the side the normals face.
        const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        ASSERT_TRUE(pQuad->Lock(VB::kLockWrite, 0, 0, VB::kLockOptionNone));
        for (u32 i = 0; i < 6; ++i) {
            const float position[3] = {corners[i][0], corners[i][1], 0.0f};
            const float normal[3] = {0.0f, 0.0f, 1.0f};
            // Maps -1..1 to 0..1: the corner (1, -1) gets uv (1, 0).
            const float uv[2] = {(corners[i][0] + 1) / 2, (corners[i][1] + 1) / 2};
            std::memcpy(pQuad->GetLockedComponent<u8>(VB::kPosition, i), position, sizeof(position));
            std::memcpy(pQuad->GetLockedComponent<u8>(VB::kNormal, i), normal, sizeof(normal));
            std::memcpy(pQuad->GetLockedComponent<u8>(VB::kTexCoord0, i), uv, sizeof(uv));
        }
        pQuad->Unlock();
    }
    void TearDown() override {
        GFXDevice& device = Device();
        // The device is cleared of draw state, lights and projectors before the objects a test
        // gave it are released; the base TearDown comes last because these steps still need the
        // device.
        device.ReleaseDrawResources();
        device.ResetMaterialOverrides();
        device.EmptyLightLists();
        device.oInput.aProjectors.RemoveAll(false);
        for (GFXTexture* texture : aTextures) GFXTemporaryTextureMaker::GetInstance()->ReleaseTexture(texture);
        // Null when StartDrawing stopped early.
        if (pQuad) pQuad->Release();
        if (pMaterial) pMaterial->Release();
        GFXTextureTestBase::TearDown();
    }

    // A new frame: no lights, projectors or overrides, the whole surface black, no depth.
    void Restart(bool programmable) {
        GFXDevice& device = Device();
        device.ReleaseDrawResources();
        device.ResetMaterialOverrides();
        device.EmptyLightLists();
        device.oInput.aProjectors.RemoveAll(false);
        device.oInput.bProgrammableVertex = device.oInput.bProgrammableFragment = programmable;
        device.SetDepthBufferAcces(false, false);
        Matrix44 identity;
        identity.CreateIdentity();
        // With model, view and projection all identity, the quad's corners at -1 and 1 land on the
        // edges of clip space.
        device.SetModelMatrix(&identity, nullptr);
        device.SetViewMatrix(&identity, nullptr);
        device.oInput.mProjection = identity;
        pContext->Reset();
        pContext->Clear(true, true, true, GFXColor(0x000000FFu), true, true, true, true);
    }
    // The quad with the material, drawn as the renderer draws a mesh.
    bool DrawQuad(bool wireframe = false) {
        GFXDevice& device = Device();
        // Buffer and material are set for each draw, so nothing depends on what an earlier draw or
        // Restart left current.
        device.SetCurrentVertexBuffer(pQuad);
        GFXMaterialDescriber::SetCurrentMaterial(device, pMaterial);
        return device.Draw(wireframe, false, false, 1.0f, 0.0f, 1.0f);
    }
    GFXLight* AddLight(u16 type, Vector3 position, u32 color, float inverseRange = 0.0f, u16 flags = 0) {
        aLights.push_back(GFXLight{type, flags, position, inverseRange, GFXColor(color)});
        // The device gets the address of the stored light, the same object the caller receives.
        Device().AddLight(&aLights.back());
        return &aLights.back();
    }
    GFXTexture* MakeTexture(u16 width, u16 height, const u8* rgba) {
        GFXTexture* texture = GFXTemporaryTextureMaker::GetInstance()->CreateTexture(width, height, rgba);
        // A failed creation is returned as null and not kept, so TearDown releases real textures
        // only.
        if (texture) aTextures.push_back(texture);
        return texture;
    }
    // The whole surface, R, G, B, A per pixel, bottom row first.
    static std::vector<u8> Image() {
        std::vector<u8> pixels(kSize * kSize * 4);
        // Rows follow each other without padding, so pixel (x, y) starts at byte (y * 16 + x) * 4:
        // (3, 2) is at 140.
        glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glDriver.glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    Context* pContext = nullptr;
    GFXMaterial* pMaterial = nullptr;
    VB* pQuad = nullptr;
    // A deque, because push_back leaves its existing elements in place; a vector could move them
    // and leave earlier light pointers dangling.
    std::deque<GFXLight> aLights;
    std::vector<GFXTexture*> aTextures;
};

}  // namespace EngineCore
}  // namespace Velmora
