// The reflection manager on llvmpipe, in a 1024 x 768 window target: which reflectors get their
// maps drawn, where the view camera is placed and how its lens and fog are set, and what the
// reflection and refraction maps show, read back from their textures.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Object/ObjectReflectorAttributes.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/HighLevel/Rendering/RendererReflectionManager.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_HardwareObjects.h"
#include "Platform/Linux/LinuxGL.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererSceneFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

const u32 kUntouchedMap = 0x204060FFu;
const u32 kMirrorClear = 0x3366CCFFu;
const u32 kRefractionClear = 0x336633FFu;
const u16 kReflectionMapSize = 64;
const float kHalfSqrt2 = std::sqrt(0.5f);

// Rotations by their world axes (the columns X, Y, Z): a reflector's plane faces along -Z.
Quaternion ReflectionTestRotation(const Vector3& x, const Vector3& y, const Vector3& z) {
    Quaternion q;
    q.SetAxis(x, y, z);
    return q;
}
// A mirror lying flat, facing up: plane (0, 1, 0, -height).
const Quaternion kFacingUp = ReflectionTestRotation(Vector3(1, 0, 0), Vector3(0, 0, 1), Vector3(0, -1, 0));
// A wall mirror facing +Z, towards a camera at the origin looking down -Z.
const Quaternion kFacingPlusZ = ReflectionTestRotation(Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, -1));
// A camera looking 45 degrees downwards along -Z.
const Quaternion kLookingDown45 =
    ReflectionTestRotation(Vector3(1, 0, 0), Vector3(0, kHalfSqrt2, -kHalfSqrt2), Vector3(0, kHalfSqrt2, kHalfSqrt2));

void ExpectReflectionVector(const Vector3& actual, const Vector3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

void ExpectReflectionPlane(const Plane& actual, const Plane& expected, const std::string& what) {
    EXPECT_NEAR(actual.a, expected.a, 1e-5f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-5f) << what;
    EXPECT_NEAR(actual.c, expected.c, 1e-5f) << what;
    EXPECT_NEAR(actual.d, expected.d, 1e-4f) << what;
}

class RendererReflection : public RendererSceneFixture {
protected:
    void SetUp() override {
        SetUpWithSize(1024, 768);
        pReflections = pRenderer->GetReflectionManager();
        ASSERT_NE(pReflections, nullptr);
        // The frame stores the scene the manager reads.
        ASSERT_TRUE(pRenderer->Draw(pScene, true));
    }
    void TearDown() override {
        if (pRenderer) pRenderer->GetOcclusionManager()->Enable(false);
        RendererSceneFixture::TearDown();
    }

    static ObjectReflectorAttributes& Reflector(const Object* object) {
        return *static_cast<ObjectReflectorAttributes*>(object->GetAttributes(Object::kTypeReflector));
    }
    // A render map of 64 x 64 texels; the caller holds its one reference.
    static GFXRenderMap* NewMap() {
        GFXRenderMap* map = nullptr;
        EXPECT_TRUE(GFXRenderMap::Create(&map));
        map->SetDesiredWidth(kReflectionMapSize);
        map->SetDesiredHeight(kReflectionMapSize);
        EXPECT_TRUE(map->AdjustSizeToDesiredSize());
        return map;
    }
    // A new map for the reflection or the refraction view of the reflector.
    static GFXRenderMap* AttachMap(ObjectReflectorAttributes& reflector, bool refraction) {
        GFXRenderMap* map = NewMap();
        if (refraction)
            reflector.SetRefractionRenderMap(map);
        else
            reflector.SetReflectionRenderMap(map);
        map->Release();
        return map;
    }
    // A visible reflector whose mirror is 10 x 10 units, with a reflection map and, when asked, a
    // refraction map.
    Object* AddReflector(const Vector3& at, const Quaternion& rotation, bool refraction = false) {
        Object* object = AddObjectAt(Object::kTypeReflector, at, Object::kFlagVisible);
        object->GetTransform().SetRotation(rotation, kGlobalSpace);
        object->GetTransform().SetScale(Vector3(5.0f, 5.0f, 1.0f));
        object->Update(true);
        ObjectReflectorAttributes& reflector = Reflector(object);
        reflector.oReflectionClearColor = GFXColor(kMirrorClear);
        reflector.oRefractionClearColor = GFXColor(kRefractionClear);
        AttachMap(reflector, false);
        if (refraction) AttachMap(reflector, true);
        return object;
    }
    // Moves the main camera; its frustum follows for the next frame's tests.
    void PlaceMainCamera(const Vector3& at, const Quaternion& rotation) {
        pCamera->GetTransform().SetTranslation(at, kGlobalSpace);
        pCamera->GetTransform().SetRotation(rotation, kGlobalSpace);
        pCamera->Update(true);
        ASSERT_TRUE(pRenderer->SetupCamera(pCamera, nullptr, nullptr));
    }
    // Clears the map's texture to a colour no view draws.
    void MarkMap(GFXRenderMap* map) {
        ASSERT_TRUE(pDevice->EnableRenderToTexture(map->GetRenderToTextureHandle()));
        pDevice->Clear(true, true, true, false, GFXColor(kUntouchedMap), true, true, true, true);
        pDevice->DisableRenderToTexture();
    }
    // The texels of the map's texture, rows from the bottom, packed red high.
    static std::vector<u32> MapImage(const GFXRenderMap* map) {
        typedef void (*GetTexImage)(GLenum, GLint, GLenum, GLenum, void*);
        const GetTexImage getTexImage =
            reinterpret_cast<GetTexImage>(Platform::Linux::GetGLProcAddress("glGetTexImage"));
        const GFXTexture* texture = map->GetColorTexture();
        glDriver.glBindTexture(GL_TEXTURE_2D, GFXDeviceGL_GetGLName(texture->hHardware));
        std::vector<GLubyte> bytes(size_t(texture->GetWidth()) * texture->GetHeight() * 4);
        glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        getTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        std::vector<u32> image(bytes.size() / 4);
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = (u32(bytes[4 * i]) << 24) | (u32(bytes[4 * i + 1]) << 16) | (u32(bytes[4 * i + 2]) << 8) |
                       bytes[4 * i + 3];
        return image;
    }
    static u32 FirstTexel(const GFXRenderMap* map) { return MapImage(map)[0]; }
    bool IsGathered(const Object* reflector) const {
        for (const Object* object : pReflections->GetReflectors())
            if (object == reflector) return true;
        return false;
    }

    RendererReflectionManager* pReflections = nullptr;
};

// Camera at (0, 5, 0) looking 45 degrees down over a mirror lying at the origin: the reflection
// camera is at (0, -5, 0) looking 45 degrees up with the same x axis. A reflector with only a
// reflection map gets only that view; with a refraction map as well the refraction view is drawn
// last, from the main camera itself.
TEST_F(RendererReflection, MirrorsTheMainCameraInTheReflectorPlane) {
    PlaceMainCamera(Vector3(0.0f, 5.0f, 0.0f), kLookingDown45);
    ExpectReflectionVector(pCamera->GetTransform().GetZAxis(kGlobalSpace), Vector3(0.0f, kHalfSqrt2, kHalfSqrt2),
                           "main camera backwards axis");
    Object* mirror = AddReflector(Vector3(0.0f, 0.0f, 0.0f), kFacingUp);
    ObjectReflectorAttributes& reflector = Reflector(mirror);
    ExpectReflectionPlane(reflector.GetPlane(), Plane(0.0f, 1.0f, 0.0f, 0.0f), "reflector plane");
    reflector.fReflectionClipDistance = 250.0f;
    reflector.fRefractionClipDistance = 300.0f;
    Camera(pCamera).SetFieldOfView(0.6f);
    Camera(pCamera).SetStereo(0.1f, 7.0f);
    MarkMap(reflector.GetReflectionRenderMap());

    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    ASSERT_EQ(pReflections->GetReflectors().GetCount(), 1u);
    EXPECT_EQ(FirstTexel(reflector.GetReflectionRenderMap()), kMirrorClear);
    Object* view = pReflections->GetViewCamera();
    const Transform& placed = view->GetTransform();
    ExpectReflectionVector(view->GetGlobalPosition(), Vector3(0.0f, -5.0f, 0.0f), "reflection position");
    ExpectReflectionVector(placed.GetXAxis(kGlobalSpace), Vector3(1.0f, 0.0f, 0.0f), "reflection x axis");
    ExpectReflectionVector(placed.GetYAxis(kGlobalSpace), Vector3(0.0f, kHalfSqrt2, kHalfSqrt2), "reflection y axis");
    // Looking along -Z: 45 degrees up, still towards -Z.
    ExpectReflectionVector(placed.GetZAxis(kGlobalSpace), Vector3(0.0f, -kHalfSqrt2, kHalfSqrt2), "reflection z axis");
    EXPECT_FLOAT_EQ(Camera(view).GetFarDistance(), 250.0f);
    EXPECT_FLOAT_EQ(Camera(view).GetFieldOfView(), 0.6f);
    EXPECT_FLOAT_EQ(Camera(view).GetStereoEyeOffset(), 0.1f);
    EXPECT_FLOAT_EQ(Camera(view).GetStereoConvergenceDistance(), 7.0f);
    EXPECT_FLOAT_EQ(Camera(view).GetNearDistance(), ObjectCameraAttributes().GetNearDistance());
    EXPECT_EQ(Camera(view).GetRenderMap(), nullptr);

    GFXRenderMap* refraction = AttachMap(reflector, true);
    MarkMap(refraction);
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_EQ(FirstTexel(refraction), kRefractionClear);
    ExpectReflectionVector(view->GetGlobalPosition(), Vector3(0.0f, 5.0f, 0.0f), "refraction position");
    ExpectReflectionVector(placed.GetZAxis(kGlobalSpace), Vector3(0.0f, kHalfSqrt2, kHalfSqrt2), "refraction z axis");
    EXPECT_FLOAT_EQ(Camera(view).GetFarDistance(), 300.0f);

    // The reflection keeps what lies in front of the plane, at most the reflected objects'
    // distance (1000 by default) away; the refraction what lies behind it.
    Plane first, second(1, 2, 3, 4);
    ASSERT_TRUE(
        RendererReflectionManager::GetViewPlanes(RendererReflectionManager::kViewReflection, reflector.GetPlane(),
                                                 ObjectReflectorAttributes().fReflectionClipOffset, first, second));
    ExpectReflectionPlane(first, Plane(0.0f, 1.0f, 0.0f, 0.0f), "reflection first plane");
    ExpectReflectionPlane(second, Plane(0.0f, -1.0f, 0.0f, 1000.0f), "reflection second plane");
    EXPECT_FALSE(RendererReflectionManager::GetViewPlanes(RendererReflectionManager::kViewRefraction,
                                                          reflector.GetPlane(), 1000.0f, first, second));
    ExpectReflectionPlane(first, Plane(0.0f, -1.0f, 0.0f, 0.0f), "refraction first plane");
}

// A main camera of aspect scale 1 in a viewport of w = 0.5, h = 1 of the 1024 x 768 target: the
// view camera's scale is 2 drawing straight into the map and 1.5 by copy. Both put the viewport
// back and leave render-to-texture off.
TEST_F(RendererReflection, AspectScaleFollowsTheViewportOrThePixelsCopied) {
    PlaceMainCamera(Vector3(0.0f, 5.0f, 0.0f), kLookingDown45);
    Object* mirror = AddReflector(Vector3(0.0f, 0.0f, 0.0f), kFacingUp);
    GFXRenderMap* map = Reflector(mirror).GetReflectionRenderMap();
    const u8 framebufferObjects = pDevice->oCaps.bFrameBufferObjects;
    const float viewport[4] = {0.0f, 0.0f, 0.5f, 1.0f};
    for (int i = 0; i < 4; ++i) pTarget->aViewport[i] = viewport[i];
    ASSERT_TRUE(pRenderer->SetupCamera(pCamera, nullptr, nullptr));
    for (const bool direct : {true, false}) {
        MarkMap(map);
        pDevice->oCaps.bFrameBufferObjects = direct ? framebufferObjects : 0;
        EXPECT_TRUE(pReflections->Update());
        pDevice->oCaps.bFrameBufferObjects = framebufferObjects;
        EXPECT_FLOAT_EQ(Camera(pReflections->GetViewCamera()).GetAspectRatioScale(), direct ? 2.0f : 1.5f) << direct;
        EXPECT_EQ(FirstTexel(map), kMirrorClear) << direct;
        EXPECT_EQ(std::vector<float>(pTarget->aViewport, pTarget->aViewport + 4),
                  std::vector<float>(viewport, viewport + 4))
            << direct;
        EXPECT_EQ(pDevice->oResources.hActiveRenderToTexture, 0u) << direct;
        EXPECT_EQ(pDevice->oDraw.bVerticalFlip, 0) << direct;
    }
}

// With the main camera on the plane or at most 1e-6 in front of it neither view is drawn; the
// reflector is still gathered.
TEST_F(RendererReflection, NoViewFromOnOrJustInFrontOfThePlane) {
    Object* mirror = AddReflector(Vector3(0.0f, 0.0f, 0.0f), kFacingUp, true);
    const ObjectReflectorAttributes& reflector = Reflector(mirror);
    const struct {
        float fHeight;
        bool bDrawn;
    } cases[] = {{0.0f, false}, {1e-6f, false}, {1e-3f, true}, {-1.0f, false}};
    for (const auto& c : cases) {
        PlaceMainCamera(Vector3(0.0f, c.fHeight, 0.0f), kLookingDown45);
        MarkMap(reflector.GetReflectionRenderMap());
        MarkMap(reflector.GetRefractionRenderMap());
        ASSERT_TRUE(pRenderer->Draw(pScene, true));
        EXPECT_TRUE(IsGathered(mirror)) << c.fHeight;
        EXPECT_EQ(FirstTexel(reflector.GetReflectionRenderMap()), c.bDrawn ? kMirrorClear : kUntouchedMap) << c.fHeight;
        EXPECT_EQ(FirstTexel(reflector.GetRefractionRenderMap()), c.bDrawn ? kRefractionClear : kUntouchedMap)
            << c.fHeight;
    }
}

// The ocean's reflector comes first and is drawn even outside the frustum, where a reflector of
// the scene placed the same way is left out.
TEST_F(RendererReflection, TheOceanReflectorComesFirstEvenOutOfView) {
    PlaceMainCamera(Vector3(0.0f, 5.0f, 0.0f), kLookingDown45);
    Object* inView = AddReflector(Vector3(0.0f, 0.0f, -5.0f), kFacingUp);
    ASSERT_TRUE(pScene->CreateOcean(4, 1.0f, 4.0f));
    Object* ocean = pScene->GetOceanReflector();
    ASSERT_NE(ocean, nullptr);
    // Behind the camera, still below it.
    const Vector3 behind(0.0f, 0.0f, 200.0f);
    ocean->GetTransform().SetScale(Vector3(5.0f, 5.0f, 1.0f));
    MoveTo(ocean, behind);
    Object* behindToo = AddReflector(behind, ocean->GetTransform().GetRotation());
    GFXRenderMap* oceanMap = Reflector(ocean).GetReflectionRenderMap();
    ASSERT_NE(oceanMap, nullptr);
    ASSERT_TRUE(oceanMap->AdjustSizeToDesiredSize());
    MarkMap(oceanMap);

    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const Array<Object*>& gathered = pReflections->GetReflectors();
    ASSERT_EQ(gathered.GetCount(), 2u);
    EXPECT_EQ(gathered[0], ocean);
    EXPECT_EQ(gathered[1], inView);
    EXPECT_FALSE(IsGathered(behindToo));
    EXPECT_NE(FirstTexel(oceanMap), kUntouchedMap);
}

// A reflector the main view cannot see keeps its maps as they were: hidden, below a hidden parent,
// faded out by distance clipping, outside the frustum, or found hidden by more occlusion readings
// in a row than the cull threshold.
TEST_F(RendererReflection, ReflectorsTheMainViewCannotSeeKeepTheirMaps) {
    PlaceMainCamera(Vector3(0.0f, 5.0f, 0.0f), kLookingDown45);
    RendererOcclusionManager* occlusion = pRenderer->GetOcclusionManager();
    occlusion->Enable(true);
    const u32 threshold = occlusion->GetCullThreshold();
    auto hiddenCount = [&](u32 count) {
        return [this, count](Object* mirror) { Camera(pCamera).GetOcclusionData().oHiddenObjects.Add(mirror, count); };
    };
    const struct {
        const char* sName;
        std::function<void(Object*)> fSetup;
        bool bDrawn;
    } cases[] = {
        {"shown", [](Object*) {}, true},
        {"hidden", [](Object* mirror) { mirror->SetFlags(mirror->GetFlags() & ~Object::kFlagVisible); }, false},
        {"hidden parent",
         [this](Object* mirror) { Adopt(AddObjectAt(Object::kTypeDummy, Vector3(0.0f, 0.0f, 0.0f)), mirror); }, false},
        {"faded out", [](Object* mirror) { SetClippingFade(mirror, 0.0f); }, false},
        {"outside the frustum", [](Object* mirror) { MoveTo(mirror, Vector3(0.0f, 0.0f, 100.0f)); }, false},
        {"hidden up to the threshold", hiddenCount(threshold), true},
        {"hidden beyond the threshold", hiddenCount(threshold + 1), false},
    };
    for (const auto& c : cases) {
        Object* mirror = AddReflector(Vector3(0.0f, 0.0f, -5.0f), kFacingUp);
        c.fSetup(mirror);
        GFXRenderMap* map = Reflector(mirror).GetReflectionRenderMap();
        MarkMap(map);
        ASSERT_TRUE(pRenderer->Draw(pScene, true));
        EXPECT_EQ(IsGathered(mirror), c.bDrawn) << c.sName;
        EXPECT_EQ(FirstTexel(map), c.bDrawn ? kMirrorClear : kUntouchedMap) << c.sName;
        Camera(pCamera).GetOcclusionData().oHiddenObjects.RemoveAll(false);
        Object* parent = mirror->GetParent();
        Remove(mirror);
        if (parent) Remove(parent);
    }
}

// The visibility of a reflector is judged by the sectors the main view reaches, not by those of the
// render-map camera drawn before, which looks the other way.
TEST_F(RendererReflection, SectorsAreJudgedFromTheMainView) {
    PlaceMainCamera(Vector3(0.0f, 5.0f, 0.0f), kLookingDown45);
    Object* mirror = AddReflector(Vector3(0.0f, 0.0f, -5.0f), kFacingUp);
    mirror->GetTransform().SetScale(Vector3(1.0f, 1.0f, 1.0f));
    mirror->Update(true);
    // The sector tree spans the shapes.
    for (const Vector3& at : {Vector3(-20.0f, 0.0f, 40.0f), Vector3(20.0f, 0.0f, -40.0f), Vector3(5.0f, 0.0f, -20.0f)})
        AddShape(at);
    Object* mapCamera = AddObjectAt(Object::kTypeCamera, Vector3(0.0f, 5.0f, 10.0f), Object::kFlagVisible);
    mapCamera->GetTransform().SetRotation(kFacingPlusZ, kGlobalSpace);
    mapCamera->Update(true);
    GFXRenderMap* cameraMap = NewMap();
    Camera(mapCamera).SetRenderMap(cameraMap);
    cameraMap->Release();
    SceneSectorManager& sectors = *pScene->GetSectorManager();
    sectors.SetMaxDepth(4);
    sectors.SetMinLeafObjects(1);
    sectors.SetMinLeafSize(Vector3(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(sectors.Sectorize());
    sectors.UpdateAllObjects();
    const u32 mirrorSector = u32(mirror->GetSectorIndex());
    ASSERT_LT(mirrorSector, sectors.GetSectorCount());
    ASSERT_TRUE(pRenderer->SetupCamera(mapCamera, nullptr, nullptr));
    ASSERT_TRUE(sectors.MarkSectorsInFrustum(pRenderer->GetFrustum()));
    ASSERT_FALSE(sectors.IsSectorInFrustum(mirrorSector));
    GFXRenderMap* map = Reflector(mirror).GetReflectionRenderMap();
    MarkMap(map);

    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_TRUE(IsGathered(mirror));
    EXPECT_EQ(FirstTexel(map), kMirrorClear);
}

// A view whose scene cannot begin draws and copies nothing; render-to-texture is off again, the
// viewport and the renderer's flags are as before.
TEST_F(RendererReflection, AViewThatCannotBeginLeavesItsMap) {
    PlaceMainCamera(Vector3(0.0f, 5.0f, 0.0f), kLookingDown45);
    Object* mirror = AddReflector(Vector3(0.0f, 0.0f, 0.0f), kFacingUp, true);
    const ObjectReflectorAttributes& reflector = Reflector(mirror);
    const u8 framebufferObjects = pDevice->oCaps.bFrameBufferObjects;
    for (const bool direct : {true, false}) {
        MarkMap(reflector.GetReflectionRenderMap());
        MarkMap(reflector.GetRefractionRenderMap());
        pDevice->oCaps.bFrameBufferObjects = direct ? framebufferObjects : 0;
        // A scene already open: the views' BeginScene fails.
        ASSERT_TRUE(pDevice->BeginScene(false, false, false));
        EXPECT_TRUE(pReflections->Update());
        EXPECT_TRUE(pDevice->EndScene());
        pDevice->oCaps.bFrameBufferObjects = framebufferObjects;
        EXPECT_EQ(FirstTexel(reflector.GetReflectionRenderMap()), kUntouchedMap) << direct;
        EXPECT_EQ(FirstTexel(reflector.GetRefractionRenderMap()), kUntouchedMap) << direct;
        EXPECT_EQ(pDevice->oResources.hActiveRenderToTexture, 0u) << direct;
        EXPECT_EQ(std::vector<float>(pTarget->aViewport, pTarget->aViewport + 4),
                  (std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}))
            << direct;
        EXPECT_FALSE(pRenderer->bDrawingReflection || pRenderer->bDrawingRefraction || pRenderer->bFogAlreadySet);
    }
}

// Each view hands the device its own fog, which the camera pass keeps instead of the scene's; the
// fog block holds the last view's values afterwards with fog-already-set off again.
TEST_F(RendererReflection, ViewsDrawWithTheirOwnFog) {
    PlaceMainCamera(Vector3(0.0f, 5.0f, 0.0f), kLookingDown45);
    pScene->fFogDensity = 0.5f;
    pScene->iFogFlags = 0x7;
    Object* mirror = AddReflector(Vector3(0.0f, 0.0f, 0.0f), kFacingUp);
    ObjectReflectorAttributes& reflector = Reflector(mirror);
    reflector.iFlags = ObjectReflectorAttributes::kFlagReflection;
    reflector.fReflectionFogDensity = 0.02f;
    reflector.oReflectionFogColor = GFXColor(0x112233FFu);
    reflector.fReflectionFogParameter = 3.0f;
    reflector.fRefractionFogDensity = 0.04f;
    reflector.oRefractionFogColor = GFXColor(0x445566FFu);
    reflector.fRefractionFogParameter = -2.0f;
    reflector.fReflectionClipDistance = 250.0f;
    const struct {
        bool bRefractionMap;
        float fDensity;
        u32 iColor;
        float fLevel;
        bool bHeightFog;
    } cases[] = {{false, 0.02f, 0x112233FFu, 3.0f, true}, {true, 0.04f, 0x445566FFu, -2.0f, false}};
    for (const auto& c : cases) {
        if (c.bRefractionMap) AttachMap(reflector, true);
        EXPECT_TRUE(pReflections->Update());
        EXPECT_FLOAT_EQ(pDevice->oDraw.fFogDensity, c.fDensity) << c.bRefractionMap;
        EXPECT_EQ(pDevice->oDraw.cFogColor.iRGBA, c.iColor) << c.bRefractionMap;
        EXPECT_FLOAT_EQ(pDevice->oDraw.aFogParams[1], c.bRefractionMap ? 1000.0f : 250.0f) << c.bRefractionMap;
        EXPECT_FLOAT_EQ(pDevice->oStageInput.fHeightFogReference, c.fLevel) << c.bRefractionMap;
        EXPECT_EQ(pRenderer->bHeightFog, c.bHeightFog) << c.bRefractionMap;
        EXPECT_EQ(pRenderer->bDistanceFog, !c.bHeightFog) << c.bRefractionMap;
        EXPECT_FALSE(pRenderer->bCombinedFog);
        EXPECT_FLOAT_EQ(pRenderer->fHeightFogLevel, c.fLevel) << c.bRefractionMap;
        EXPECT_FALSE(pRenderer->bFogAlreadySet || pRenderer->bDrawingReflection || pRenderer->bDrawingRefraction);
    }
}

// A wall mirror 10 units ahead of the camera. A red box before it, left and above the view's
// centre, shows in the reflection map left of centre and, the map being upside down, below it; a
// green box behind the mirror does not show there, but does in the refraction map, right of
// centre, where the red box does not. Drawn straight into the texture, by copy, and with the
// render-to-texture flip, which turns the reflection the other way up. A reflected objects'
// distance below the red box's leaves the reflection empty.
TEST_F(RendererReflection, AnObjectBeforeTheMirrorAppearsMirroredInItsMap) {
    GFXMaterial* red = NewMaterial();
    red->SetEmissiveColor(GFXColor(0xFF0000FFu));
    GFXMaterial* green = NewMaterial();
    green->SetEmissiveColor(GFXColor(0x00FF00FFu));
    auto box = [&](GFXMaterial* material, const Vector3& at) {
        GFXMesh* mesh = NewResource<GFXMesh>(Resource::kTypeMesh);
        EXPECT_TRUE(GFXMeshGenerator::GetInstance()->GenerateBox(mesh->CreateSubset(), Vector3(1.0f, 1.0f, 1.0f),
                                                                 Vector3(0.0f, 0.0f, 0.0f)));
        mesh->ComputeBoundingVolumes();
        return AddShape(at, mesh, material);
    };
    box(red, Vector3(-2.0f, 1.5f, -5.0f));
    box(green, Vector3(2.0f, 0.0f, -13.0f));
    Object* mirror = AddReflector(Vector3(0.0f, 0.0f, -10.0f), kFacingUp, true);
    mirror->GetTransform().SetRotation(kFacingPlusZ, kGlobalSpace);
    mirror->Update(true);
    ObjectReflectorAttributes& reflector = Reflector(mirror);
    ASSERT_NO_FATAL_FAILURE(PlaceMainCamera(Vector3(0.0f, 0.0f, 0.0f), Quaternion()));

    // Where a colour shows in a map: counts per quadrant (left bottom, right bottom, left top,
    // right top).
    auto quadrants = [](const GFXRenderMap* map, u32 colorMask, u32 color) {
        std::vector<int> counts(4, 0);
        const std::vector<u32> image = MapImage(map);
        const int size = map->GetColorTexture()->GetWidth();
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if ((image[size_t(y) * size + x] & colorMask) == color)
                    ++counts[(x < size / 2 ? 0 : 1) + (y < size / 2 ? 0 : 2)];
        return counts;
    };
    // The boxes' colours with the scene's ambient light added.
    const u32 kRedMask = 0xC0C0C000u, kRed = 0xC0000000u, kGreen = 0x00C00000u;
    const u8 framebufferObjects = pDevice->oCaps.bFrameBufferObjects;
    const u8 flip = pDevice->oCaps.bOriginAtTop;
    const struct {
        const char* sName;
        bool bDirect;
        bool bFlip;
        int iRedQuadrant;
    } cases[] = {{"direct", true, false, 0}, {"by copy", false, false, 0}, {"flipped", true, true, 2}};
    for (const auto& c : cases) {
        pDevice->oCaps.bFrameBufferObjects = c.bDirect ? framebufferObjects : 0;
        pDevice->oCaps.bOriginAtTop = c.bFlip ? 1 : 0;
        ASSERT_TRUE(pRenderer->Draw(pScene, true));
        pDevice->oCaps.bFrameBufferObjects = framebufferObjects;
        pDevice->oCaps.bOriginAtTop = flip;

        const std::vector<int> reflectedRed = quadrants(reflector.GetReflectionRenderMap(), kRedMask, kRed);
        for (int q = 0; q < 4; ++q) EXPECT_EQ(reflectedRed[q] > 0, q == c.iRedQuadrant) << c.sName << " " << q;
        EXPECT_EQ(quadrants(reflector.GetReflectionRenderMap(), kRedMask, kGreen), std::vector<int>(4, 0)) << c.sName;
        const std::vector<int> refractedGreen = quadrants(reflector.GetRefractionRenderMap(), kRedMask, kGreen);
        EXPECT_EQ(refractedGreen[0] + refractedGreen[2], 0) << c.sName;
        EXPECT_GT(refractedGreen[1] + refractedGreen[3], 0) << c.sName;
        EXPECT_EQ(quadrants(reflector.GetRefractionRenderMap(), kRedMask, kRed), std::vector<int>(4, 0)) << c.sName;
    }

    reflector.fReflectionClipOffset = 3.0f;
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_EQ(quadrants(reflector.GetReflectionRenderMap(), kRedMask, kRed), std::vector<int>(4, 0));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
