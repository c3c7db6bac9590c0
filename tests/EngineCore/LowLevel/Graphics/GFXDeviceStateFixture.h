// A device whose current context is a plain one that sends nothing to a driver, for the tests of
// what the device's stages write into the desired state of the context.
#pragma once

#include <gtest/gtest.h>

#include "EngineCore/LowLevel/Core/Memory/RefCounter.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"

namespace Velmora {
namespace EngineCore {

class GFXDeviceStateTest : public ::testing::Test {
protected:
    typedef GFXDeviceContext Context;
    typedef GFXDevice::DrawMaterial Material;

    // Stands for the material resource; the device holds it by reference only.
    struct Holder : RefCounter {
        void Release() override {}
    };

    void SetUp() override {
        pSavedContext = Context::__pCurrentGFXDeviceContext;
        iSavedDriver = Context::eDeviceDriver;
        Context::eDeviceDriver = Context::kDriverNone;
        oDevice.oCaps.iMaxTextureUnits = Context::kTextureUnitCount;
        oContext.pDevice = &oDevice;
        oContext.Reset();
        Context::__pCurrentGFXDeviceContext = &oContext;
        oDevice.oInput.bDepthTest = oDevice.oInput.bDepthWrite = 1;
    }
    void TearDown() override {
        oDevice.ReleaseDrawResources();
        Context::__pCurrentGFXDeviceContext = pSavedContext;
        Context::eDeviceDriver = iSavedDriver;
    }

    // Opaque, tested and written depth, grey colours.
    static Material Opaque() {
        Material material = {};
        material.iFlags = Material::kFlagDepthTest | Material::kFlagDepthWrite;
        material.iOpacity = 255;
        material.cEmissive = material.cAmbient = GFXColor(0u);
        material.cDiffuse = material.cSpecular = GFXColor(0x808080FFu);
        return material;
    }
    void Use(const Material& material) { oDevice.SetCurrentMaterial(&oHolder, &material); }
    const Context::State& Desired() const { return oContext.oDesired; }

    Context* pSavedContext = nullptr;
    u32 iSavedDriver = 0;
    Holder oHolder;
    GFXDevice oDevice;
    Context oContext;
};

}  // namespace EngineCore
}  // namespace Velmora
