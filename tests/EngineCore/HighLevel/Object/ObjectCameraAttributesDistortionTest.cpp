// The camera's distortion map and mesh: one reference each, the map's kind following what was set,
// and everything released with the camera.
#include <gtest/gtest.h>

#include <vector>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "tests/support/KernelTestFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Holds a camera object and one texture, pixel map and mesh. The fixture keeps one reference to
// each of the three, so a count of 2 means that the camera holds exactly one and a count of 1 that
// it holds none.
class ObjectCameraDistortion : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        pObject = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
        ASSERT_NE(pObject, nullptr);
        pCamera = static_cast<ObjectCameraAttributes*>(pObject->GetAttributes(Object::kTypeCamera));
        ASSERT_TRUE(GFXTexture::CreateEmpty(&pTexture));
        ASSERT_TRUE(GFXPixelMap::Create(&pPixelMap));
        ASSERT_TRUE(GFXMesh::Create(&pMesh));
    }
    // Also runs when SetUp stopped at a failed assertion, so each pointer may still be null. The
    // base class comes last, in the reverse order of SetUp.
    void TearDown() override {
        if (pObject) pObject->Release();
        // The three types share the RefCounter base, which lets one loop release them.
        for (RefCounter* held : std::vector<RefCounter*>{pTexture, pPixelMap, pMesh})
            if (held) held->Release();
        KernelTestFixture::TearDown();
    }
    Object* pObject = nullptr;
    // Belongs to pObject and is not released here; it must not be used once the object is gone.
    ObjectCameraAttributes* pCamera = nullptr;
    GFXTexture* pTexture = nullptr;
    GFXPixelMap* pPixelMap = nullptr;
    GFXMesh* pMesh = nullptr;
};

TEST_F(ObjectCameraDistortion, StartsWithoutMapOrMeshWithTheMeshSwitchOn) {
    EXPECT_EQ(pCamera->GetDistortionMapKind(), ObjectCameraAttributes::kDistortionMapNone);
    EXPECT_EQ(pCamera->GetDistortionMapTexture(), nullptr);
    EXPECT_EQ(pCamera->GetDistortionMesh(), nullptr);
    EXPECT_EQ(pCamera->bDistortionMeshEnabled, 1);
    EXPECT_EQ(pCamera->bDistortionMeshClear, 0);
    // The three components joined by OR give 0 only if each of them is 0.
    EXPECT_EQ(pCamera->aDistortionMeshClearColor[0] | pCamera->aDistortionMeshClearColor[1] |
                  pCamera->aDistortionMeshClearColor[2],
              0);
}

// Texture and pixel map share one slot: setting either kind gives up what was there before, and
// the getter of the other kind returns null.
TEST_F(ObjectCameraDistortion, TheMapHoldsOneReferenceOfEitherKind) {
    pCamera->SetDistortionMapTexture(pTexture);
    pCamera->SetDistortionMapTexture(pTexture);
    // Setting the same texture twice must not take a second reference, which would make this 3 and
    // keep the texture alive after the camera.
    EXPECT_EQ(pTexture->GetRefCount(), 2u);
    EXPECT_EQ(pCamera->GetDistortionMapKind(), ObjectCameraAttributes::kDistortionMapTexture);
    EXPECT_EQ(pCamera->GetDistortionMapTexture(), pTexture);
    EXPECT_EQ(pCamera->GetDistortionMapPixelMap(), nullptr);

    // A pixel map replaces the texture, which is released.
    pCamera->SetDistortionMapPixelMap(pPixelMap);
    pCamera->SetDistortionMapPixelMap(pPixelMap);
    EXPECT_EQ(pTexture->GetRefCount(), 1u);
    EXPECT_EQ(pPixelMap->GetRefCount(), 2u);
    EXPECT_EQ(pCamera->GetDistortionMapKind(), ObjectCameraAttributes::kDistortionMapPixelMap);
    EXPECT_EQ(pCamera->GetDistortionMapPixelMap(), pPixelMap);
    EXPECT_EQ(pCamera->GetDistortionMapTexture(), nullptr);

    // Null clears a map of either kind.
    pCamera->SetDistortionMapTexture(nullptr);
    EXPECT_EQ(pPixelMap->GetRefCount(), 1u);
    // The texture setter was given the null although a pixel map was set, so the kind has to be
    // reset along with the pointer.
    EXPECT_EQ(pCamera->GetDistortionMapKind(), ObjectCameraAttributes::kDistortionMapNone);
}

TEST_F(ObjectCameraDistortion, MapAndMeshAreReleasedWithTheCamera) {
    pCamera->SetDistortionMapPixelMap(pPixelMap);
    pCamera->SetDistortionMesh(pMesh);
    // As with the map, setting the same mesh again leaves the count at 2.
    pCamera->SetDistortionMesh(pMesh);
    EXPECT_EQ(pMesh->GetRefCount(), 2u);
    pObject->Release();
    // Keeps TearDown from releasing the object a second time.
    pObject = nullptr;
    // The counts can be read after the camera has gone because the fixture's own references keep
    // both objects alive.
    EXPECT_EQ(pMesh->GetRefCount(), 1u);
    EXPECT_EQ(pPixelMap->GetRefCount(), 1u);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
