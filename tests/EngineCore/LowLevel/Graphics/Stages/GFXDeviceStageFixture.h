// A graphics device that is not running, with a context of its own made current, for the tests of
// the vertex and fragment stages: vertex buffers, pass lights and a material record to give it.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "EngineCore/LowLevel/Core/Memory/RefCounter.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

class GFXDeviceStageTest : public ::testing::Test {
public:
    typedef GFXVertexBuffer VB;
    typedef GFXDeviceContext Context;

    void SetUp() override {
        pSavedContext = Context::__pCurrentGFXDeviceContext;
        Context::__pCurrentGFXDeviceContext = &oContext;
        GFXDeviceCaps& caps = oDevice.oCaps;
        caps.iMaxTextureUnits = 8;
        caps.iFPMaxImageUnits = 8;
        caps.iVPMaxLocalParameters = 256;
        caps.bTextureEnvCombine = 1;
        caps.bTextureEnvAdd = 1;
        caps.bTextureEnvCrossbar = 1;
        caps.bTextureEnvModulate2x = 1;
        caps.bBumpEnvironment = 1;
        oDevice.oInput.bProgrammableVertex = 1;
        oDevice.oInput.bProgrammableFragment = 1;
        ResetDraw();
    }
    // No draw resources, no stage inputs; the material's effect type 1 and factor 1, opacity 1.
    void ResetDraw() {
        oDevice.ReleaseDrawResources();
        oDevice.oDraw = GFXDevice::DrawInputs();
        oDevice.oStageInput = GFXStageInputs();
        oMaterial.iTextureEffectType = 1;
        oMaterial.fEffectMap1Factor = 1.0f;
        oDevice.fPassOpacity = 1.0f;
        oDevice.nPassDiffuseColor = oDevice.nPassSpecularColor = oDevice.nPassFresnelColor = GFXColor();
        oDevice.bBaseTextureAlpha = false;
        oDevice.bVertexColorStream = false;
    }
    // The draw gets a material; its description keeps the flags and values set on it.
    void UseMaterial() { oDevice.SetCurrentMaterial(&oMaterialObject, &oDevice.oDraw.oMaterial); }
    void SetMaterialFlag(u32 flag) { oDevice.oDraw.oMaterial.iFlags |= flag; }
    void UseLightMapTexture() { oDevice.SetCurrentLightMapTexture(&oLightMapObject, &oLightMapDescription); }
    void TearDown() override {
        Context::__pCurrentGFXDeviceContext = pSavedContext;
        for (VB* buffer : aBuffers) buffer->Release();
    }

    // count zeroed vertices in system memory; released with the fixture.
    VB* MakeBuffer(VB::VertexFormat format, u32 count) {
        VB* buffer = nullptr;
        EXPECT_TRUE(VB::Create(format, VB::kUsageSystemMemory, 0, count, &buffer));
        if (buffer) aBuffers.push_back(buffer);
        return buffer;
    }
    // A light of the current pass, in the list its type and flags choose.
    GFXLight* AddPassLight(u16 type, u16 flags, u32 color = 0xFFFFFFFFu, Vector3 position = Vector3(0, 0, 1),
                           float inverseRange = 0.0f) {
        oLights.push_back(GFXLight{type, flags, position, inverseRange, GFXColor(color)});
        GFXLight* light = &oLights.back();
        GFXDevice::InputDatas& in = oDevice.oInput;
        if (type == GFXLight::kTypeDirectional)
            in.aPassDirectionalLights.Add(light);
        else if (flags & GFXLight::kFlagSecondPointList)
            in.aPassSecondPointLights.Add(light);
        else
            in.aPassPointLights.Add(light);
        return light;
    }
    void AddPassLights(u32 directional, u32 point, u32 secondPoint) {
        for (u32 i = 0; i < directional; ++i) AddPassLight(GFXLight::kTypeDirectional, 0);
        for (u32 i = 0; i < point; ++i) AddPassLight(GFXLight::kTypePoint, 0);
        for (u32 i = 0; i < secondPoint; ++i) AddPassLight(GFXLight::kTypePoint, GFXLight::kFlagSecondPointList);
    }

    // The vertex constant or fragment constant of a slot with its semantic.
    std::vector<float> VertexConstant(u32 slot) const {
        return std::vector<float>(oContext.aVPConstants[slot], oContext.aVPConstants[slot] + 4);
    }
    std::vector<float> FragmentConstant(u32 slot) const {
        return std::vector<float>(oContext.aFPConstants[slot], oContext.aFPConstants[slot] + 4);
    }

    // Counted objects standing for the material and the lightmap texture; each keeps the reference
    // it was born with, so that the device's release never frees them.
    class Counted : public RefCounter {
    public:
        void Release() override { ReleaseObject(this); }
    };

    Counted oMaterialObject;
    Counted oLightMapObject;
    // What the units bind of the lightmap texture: no device object.
    GFXRenderTexture oLightMapDescription = {};
    GFXDevice oDevice;
    Context oContext;
    // The stage half of the draw's material.
    GFXStageMaterial& oMaterial = oDevice.oStageInput.oMaterial;
    std::vector<VB*> aBuffers;
    std::deque<GFXLight> oLights;
    Context* pSavedContext = nullptr;
};

}  // namespace EngineCore
}  // namespace Velmora
