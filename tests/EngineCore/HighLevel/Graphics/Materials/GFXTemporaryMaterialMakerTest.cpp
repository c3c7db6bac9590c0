/*
 * Exercises the two materials a graphics device builds for itself, reading back their flags,
 * colours, modifiers and reference count, then checking that the device's internal pointers return
 * to null. The fixture tests share the device the kernel owns, so each of them has to release or
 * shut down what it created. The dummy material is replaced whenever it is created again, while
 * the projector material is made on the first check and kept for later ones. The last test uses a
 * bare device on the stack, where no material can be made.
 */
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/support/KernelTestFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

// The kernel's device makes its materials as temporary resources of the kernel's factory.
class GFXDeviceBuiltInMaterials : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        pDevice = Kernel::GetInstance()->GetGFXDevice();
        ASSERT_NE(pDevice, nullptr);
    }
    GFXDevice* pDevice = nullptr;
};

TEST_F(GFXDeviceBuiltInMaterials, TheDummyMaterialHasEveryDefault) {
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    // The closing comparison is against this count and not against zero, so temporaries that exist
    // before the test do not disturb it.
    const u32 temporaries = factory->GetLoadedTemporaryResourceCount();
    ASSERT_TRUE(pDevice->CreateDummyMaterial());
    GFXMaterial* material = pDevice->oInternal.pDummyMaterial;
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetType(), Resource::kTypeMaterial);
    EXPECT_EQ(material->GetRefCount(), 1u);
    EXPECT_EQ(material->GetMainFlags(), 0x20u);
    EXPECT_EQ(material->GetExtraFlags(), 0x101u);
    EXPECT_EQ(material->GetDiffuseColor().iRGBA, 0x7F7F7FFFu);
    EXPECT_EQ(material->GetEffectMap0Modifier(), nullptr);
    // Made again, the old one goes.
    ASSERT_TRUE(pDevice->CreateDummyMaterial());
    // Two creations are followed by one release. If the second creation had left the first
    // material alive, the factory's count below would end one too high.
    pDevice->ReleaseDummyMaterial();
    EXPECT_EQ(pDevice->oInternal.pDummyMaterial, nullptr);
    EXPECT_EQ(factory->GetLoadedTemporaryResourceCount(), temporaries);
    // Releasing with nothing held must be harmless; the test passes here simply by returning.
    pDevice->ReleaseDummyMaterial();
}

TEST_F(GFXDeviceBuiltInMaterials, TheProjectorMaterialIsMadeOnceForProjecting) {
    ASSERT_TRUE(pDevice->CheckProjectorMaterial());
    GFXMaterial* material = pDevice->oInternal.pProjectorMaterial;
    ASSERT_NE(material, nullptr);
    // The second check must reuse the material, so the pointer taken after the first one has to
    // stay the same.
    ASSERT_TRUE(pDevice->CheckProjectorMaterial());
    EXPECT_EQ(pDevice->oInternal.pProjectorMaterial, material);
    EXPECT_EQ(material->GetEmissiveColor().iRGBA, 0x7F7F7FFFu);
    EXPECT_EQ(material->GetAmbientColor().iRGBA, 0u);
    EXPECT_EQ(material->GetDiffuseColor().iRGBA, 0u);
    EXPECT_EQ(material->GetSpecularColor().iRGBA, 0u);
    // Depth writing off, both modifiers present.
    EXPECT_EQ(material->GetMainFlags(), 0x300u);
    EXPECT_EQ(material->GetExtraFlags(), 0x101u);
    EXPECT_EQ(material->GetTextureEffectType(), GFXMaterial::kEffectModulate);
    EXPECT_EQ(material->GetTextureAddressingMode(), GFXMaterial::kAddressingClamp);
    EXPECT_EQ(material->GetTextureFilteringMode(), GFXMaterial::kFilteringBilinearNoMipmap);
    ASSERT_NE(material->GetEffectMap0Modifier(), nullptr);
    ASSERT_NE(material->GetEffectMap1Modifier(), nullptr);
    EXPECT_EQ(material->GetEffectMap0Modifier()->iMappingType, 5);
    EXPECT_EQ(material->GetEffectMap1Modifier()->iMappingType, 4);
    EXPECT_EQ(material->GetEffectMap0Modifier()->oScaleUWave.base, 1.0f);
    pDevice->ReleaseProjectorMaterial();
    EXPECT_EQ(pDevice->oInternal.pProjectorMaterial, nullptr);
    // Releasing the material must leave both projector texture slots null as well.
    EXPECT_EQ(pDevice->oInternal.aProjectorTextures[0], nullptr);
    EXPECT_EQ(pDevice->oInternal.aProjectorTextures[1], nullptr);
}

TEST_F(GFXDeviceBuiltInMaterials, ShutdownReleasesBothMaterials) {
    ASSERT_TRUE(pDevice->Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, true));
    ASSERT_TRUE(pDevice->CreateDummyMaterial());
    ASSERT_TRUE(pDevice->CheckProjectorMaterial());
    // Neither material is released by hand, so the null pointers below can only come from
    // Shutdown.
    ASSERT_TRUE(pDevice->Shutdown());
    EXPECT_EQ(pDevice->oInternal.pDummyMaterial, nullptr);
    EXPECT_EQ(pDevice->oInternal.pProjectorMaterial, nullptr);
}

TEST(GFXDeviceBuiltInMaterialsWithoutMaker, NothingIsMadeAndTheProjectorCheckStillSucceeds) {
    GFXDevice device;
    EXPECT_FALSE(device.CreateDummyMaterial());
    // Success here does not mean that a material exists: the pointer is still null, so a caller
    // has to test the pointer too.
    EXPECT_TRUE(device.CheckProjectorMaterial());
    EXPECT_EQ(device.oInternal.pProjectorMaterial, nullptr);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
