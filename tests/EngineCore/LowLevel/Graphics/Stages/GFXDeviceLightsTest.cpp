/*
 * Checks what the device does with the inputs it is handed before drawing: lights, projectors,
 * model and view matrices, light-map mapping, tiling, material overrides, and colour and depth
 * write permissions. The tests call the device's setters and then read the results straight from
 * oInput, where the device keeps them. The plain tests build a bare GFXDevice with no current
 * context. The fixture tests use a device on OpenGL, fill its lists through Fill, and check which
 * operations empty them and how write permissions also reach the context. Lights and maps mostly
 * live on the stack, so pointer lifetimes and reference counts matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Memory/RefCounter.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDeviceGLFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

typedef GFXMaterialTypes::TextureMappingModifier Modifier;

// The six lists of the two light sets, in the order the device keeps them.
std::vector<Array<GFXLight*>*> SetLists(GFXDevice& device) {
    // The pointers lead into the device itself, so the vector must not outlive it. Even indices
    // belong to set 0 and odd ones to set 1: 0 and 1 are directional, 2 and 3 point, 4 and 5 the
    // second point lists.
    GFXDevice::InputDatas& in = device.oInput;
    return {&in.aDirectionalLights[0], &in.aDirectionalLights[1], &in.aPointLights[0],
            &in.aPointLights[1],       &in.aSecondPointLights[0], &in.aSecondPointLights[1]};
}

// Fields other than these three are zeroed. The device's lists hold addresses, so callers must
// keep the returned light in a variable that lives as long as it is listed.
GFXLight MakeLight(u16 type, u16 flags, u32 color) {
    GFXLight light = {};
    light.iType = type;
    light.iFlags = flags;
    light.cColor = GFXColor(color);
    return light;
}

// A counted object standing for a resource held by the override block. One on the stack is
// given to the device with a reference of its own, so that its count never drops to zero.
class CountedMap : public RefCounter {
public:
    void Release() override { ReleaseObject(this); }
};

// A tolerance of 0 asks for equal values and is used where the device should have copied or kept a
// vector. A NaN component fails at any tolerance.
void ExpectVectorNear(const Vector3& actual, const Vector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(GFXDeviceLights, EachLightGoesToTheListOfItsSetTypeAndFlags) {
    const u16 kPoint = GFXLight::kTypePoint, kDirectional = GFXLight::kTypeDirectional;
    struct Case {
        const char* szName;
        u16 iType;
        u16 iFlags;
        u32 iColor;
        // The expected lists follow from the flag bits: 0x400 selects set 1, 0x100 the second
        // point list and 0x200 the front of the list. A directional light obeys only 0x400. For
        // example, a point with 0x100 | 0x400 goes to list 5, while a directional light with 0x100
        // stays in list 0.
        int iList;  // index in SetLists, -1 when ignored
        bool bFirst;
    };
    // The colours probe the edge of the black check. 0x000000FF is dropped, while one step of blue
    // (0x000001FF) or red with zero alpha (0xFF000000) is kept, so a low alpha alone does not make
    // a light ignored.
    const Case cases[] = {
        {"black opaque point", kPoint, 0, 0x000000FFu, -1, false},
        {"black opaque directional", kDirectional, 0x400, 0x000000FFu, -1, false},
        {"blue 1", kPoint, 0, 0x000001FFu, 2, false},
        {"red without alpha", kPoint, 0, 0xFF000000u, 2, false},
        {"directional", kDirectional, 0, 0xFFFFFFFFu, 0, false},
        {"directional of set 1", kDirectional, 0x400, 0xFFFFFFFFu, 1, false},
        {"directional with the front flag is appended", kDirectional, 0x200, 0xFFFFFFFFu, 0, false},
        {"directional with the second-list flag", kDirectional, 0x100, 0xFFFFFFFFu, 0, false},
        {"point of set 1", kPoint, 0x400, 0xFFFFFFFFu, 3, false},
        {"second point list of set 1", kPoint, 0x100 | 0x400, 0xFFFFFFFFu, 5, false},
        {"second point list of set 0", kPoint, 0x100, 0xFFFFFFFFu, 4, false},
        {"point to the front", kPoint, 0x200, 0xFFFFFFFFu, 2, true},
        {"second list of set 1 to the front", kPoint, 0x100 | 0x200 | 0x400, 0xFFFFFFFFu, 5, true},
        {"unknown type counts as a point", 0, 0, 0xFFFFFFFFu, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        // A new device for each case, so that the lists start empty and the counts below belong to
        // this case alone.
        GFXDevice device;
        // A light already in the list the case goes to (the first point list for ignored ones).
        GFXLight resident = MakeLight(c.iType == kDirectional ? kDirectional : kPoint, c.iFlags & ~0x200, 0xFFFFFFFFu);
        GFXLight light = MakeLight(c.iType, c.iFlags, c.iColor);
        // An ignored light has no list of its own, so the resident becomes a plain point in list
        // 2. Without this, the black directional case with flag 0x400 would put its resident in
        // list 1 and the checks on list 2 would fail.
        if (c.iList < 0) resident = MakeLight(kPoint, 0, 0xFFFFFFFFu);
        device.AddLight(&resident);
        // Added after the resident, so an appended light ends at index 1 and one sent to the front
        // at index 0.
        device.AddLight(&light);
        const std::vector<Array<GFXLight*>*> lists = SetLists(device);
        const int residentList = c.iList < 0 ? 2 : c.iList;
        // The other five lists must stay empty, which also catches a light filed in two places.
        for (int i = 0; i < 6; ++i) {
            if (i != residentList) {
                EXPECT_EQ(lists[i]->GetCount(), 0u) << "list " << i;
            }
        }
        const Array<GFXLight*>& list = *lists[residentList];
        if (c.iList < 0) {
            ASSERT_EQ(list.GetCount(), 1u);
            continue;
        }
        // A fatal check, because the two lines below index the list and would read past its end if
        // a light were missing.
        ASSERT_EQ(list.GetCount(), 2u);
        EXPECT_EQ(list[c.bFirst ? 0 : 1], &light);
        EXPECT_EQ(list[c.bFirst ? 1 : 0], &resident);
    }
}

TEST(GFXDeviceLights, ProjectorsKeepTheirValuesWithoutReferencingTheMap) {
    GFXDevice device;
    Matrix44 world, projection;
    world.CreateTransfo(Vector3(1, 2, 3), Quaternion().SetAxisAngle(Vector3(0, 1, 0), 0.5f));
    projection.CreatePersp(1.0f, 0.6f, 0.1f, 100.0f, false);
    const Box box(Vector3(-1, -2, -3), Vector3(4, 5, 6));
    CountedMap map;
    // The cast only yields a pointer value to compare later. CountedMap is not declared as a
    // Resource, so nothing in this test may use the object through this pointer.
    Resource* const mapPointer = reinterpret_cast<Resource*>(&map);
    device.AddProjector(box, &world, &projection, 0.5f, 20.0f, GFXMaterialTypes::kTextureMapTypePixelMap, mapPointer,
                        GFXColor(0x11223344u), 2);
    // The second projector passes null for both matrices and for the map, which AddProjector has
    // to accept. Its world matrix is checked at the end.
    device.AddProjector(box, nullptr, nullptr, 0.0f, 1.0f, GFXMaterialTypes::kTextureMapTypeTexture, nullptr,
                        GFXColor(0u), 0);
    ASSERT_EQ(device.oInput.aProjectors.GetCount(), 2u);
    const GFXDevice::GFXProjector& p = device.oInput.aProjectors[0];
    ExpectVectorNear(p.oBox.min, box.min, 0.0f);
    ExpectVectorNear(p.oBox.max, box.max, 0.0f);
    // Comparing bytes rather than using a tolerance requires the matrices to be copied as they
    // are, without any recomputation.
    EXPECT_EQ(std::memcmp(p.mWorld.m, world.m, sizeof(world.m)), 0);
    EXPECT_EQ(std::memcmp(p.mProjection.m, projection.m, sizeof(projection.m)), 0);
    EXPECT_EQ(p.fMinClip, 0.5f);
    EXPECT_EQ(p.fMaxClip, 20.0f);
    EXPECT_EQ(p.iMapType, GFXMaterialTypes::kTextureMapTypePixelMap);
    EXPECT_EQ(p.pMap, mapPointer);
    EXPECT_EQ(p.cColor.iRGBA, 0x11223344u);
    EXPECT_EQ(p.iBlendMode, 2);
    // Still the single reference the object was created with. The projector list therefore does
    // not keep a map alive: whoever adds a projector must hold the map for as long as it is
    // listed.
    EXPECT_EQ(map.GetRefCount(), 1u);
    // Missing matrices are taken as identity.
    Matrix44 identity;
    identity.CreateIdentity();
    EXPECT_EQ(std::memcmp(device.oInput.aProjectors[1].mWorld.m, identity.m, sizeof(identity.m)), 0);
}

TEST(GFXDeviceLights, ModelMatrixStoresTheExactInverseOrTheOneGiven) {
    GFXDevice device;
    Matrix44 model;
    // The scale differs per axis, so the transposed rotation would not serve as an inverse and a
    // full inversion is needed.
    model.CreateTransfo(Vector3(3, -1, 2), Quaternion().SetAxisAngle(Vector3(1, 1, 0), 0.7f), Vector3(2, 3, 0.5f),
                        Vector3(0.1f, 0, 0.2f));
    // A null second argument makes the device work out the inverse itself. The result must match
    // SetInverse bit for bit, so a different inversion formula in the device would fail here even
    // if it were equally accurate.
    ASSERT_TRUE(device.SetModelMatrix(&model, nullptr));
    Matrix44 expected;
    ASSERT_TRUE(expected.SetInverse(model));
    EXPECT_EQ(std::memcmp(device.oInput.mModel.m, model.m, sizeof(model.m)), 0);
    EXPECT_EQ(std::memcmp(device.oInput.mInverseModel.m, expected.m, sizeof(expected.m)), 0);
    const Matrix44 product = model * device.oInput.mInverseModel;
    // In a 16-entry matrix the indices divisible by 5 (0, 5, 10 and 15) form the diagonal, so this
    // compares the product with the identity.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-5f) << i;

    // A matrix that is plainly not the inverse shows that a supplied one is stored without being
    // checked or replaced. Callers who pass their own inverse are responsible for it being right.
    Matrix44 notTheInverse;
    notTheInverse.CreateTransfo(Vector3(9, 9, 9), Quaternion());
    ASSERT_TRUE(device.SetModelMatrix(&model, &notTheInverse));
    EXPECT_EQ(std::memcmp(device.oInput.mInverseModel.m, notTheInverse.m, sizeof(notTheInverse.m)), 0);
}

TEST(GFXDeviceLights, ViewOfAPureTranslationPutsTheEyeOppositeWithUnitAxes) {
    GFXDevice device;
    Matrix44 view;
    // This view moves a point p to p + (2, 3, 4). The eye is the point that lands on the origin,
    // which is (-2, -3, -4), and the same vector is the translation column of the inverse view.
    view.CreateTransfo(Vector3(2, 3, 4), Quaternion());
    ASSERT_TRUE(device.SetViewMatrix(&view, nullptr));
    const GFXDevice::InputDatas& in = device.oInput;
    ExpectVectorNear(in.vEyePosition, Vector3(-2, -3, -4), 1e-6f);
    ExpectVectorNear(in.vCameraXAxis, Vector3(1, 0, 0), 1e-6f);
    ExpectVectorNear(in.vCameraYAxis, Vector3(0, 1, 0), 1e-6f);
    ExpectVectorNear(in.vCameraZAxis, Vector3(0, 0, 1), 1e-6f);
    ExpectVectorNear(in.vEyeScale, Vector3(1, 1, 1), 1e-6f);
    ExpectVectorNear(in.mInverseView.GetColumn3(3), Vector3(-2, -3, -4), 1e-6f);
}

// The view is the inverse of a camera's world matrix: its decomposition gives back the camera's
// position and axes, which Matrix44 computes on its own from the world matrix.
TEST(GFXDeviceLights, ViewDecompositionGivesTheCameraOfTheInverseView) {
    // The cameras cover an axis that is not of unit length, a negative angle and a position at the
    // origin.
    const struct {
        Vector3 vPosition;
        Vector3 vAxis;
        float fAngle;
    } cameras[] = {
        {Vector3(10, -4, 7), Vector3(0, 1, 0), 0.9f},
        {Vector3(-3, 2, 0.5f), Vector3(1, -2, 3), 2.5f},
        {Vector3(0, 0, 0), Vector3(1, 0, 0), -1.2f},
    };
    for (const auto& camera : cameras) {
        GFXDevice device;
        Quaternion rotation;
        rotation.SetAxisAngle(camera.vAxis, camera.fAngle);
        Matrix44 world, view;
        world.CreateTransfo(camera.vPosition, rotation);
        ASSERT_TRUE(view.SetInverse(world));
        ASSERT_TRUE(device.SetViewMatrix(&view, nullptr));
        const GFXDevice::InputDatas& in = device.oInput;
        // The position is allowed a larger error than the axes, as its rounding grows with the
        // coordinates, which reach 10 here, while the axes have unit length.
        ExpectVectorNear(in.vEyePosition, world.GetColumn3(3), 1e-4f);
        ExpectVectorNear(in.vCameraXAxis, world.TransformVector33(Vector3(1, 0, 0)), 1e-5f);
        ExpectVectorNear(in.vCameraYAxis, world.TransformVector33(Vector3(0, 1, 0)), 1e-5f);
        ExpectVectorNear(in.vCameraZAxis, world.TransformVector33(Vector3(0, 0, 1)), 1e-5f);
        Vector3 t, scale, shear;
        Quaternion q;
        // Decomposes the view and not the camera's world matrix. The stored eye rotation, scale
        // and shear are therefore those of the view, so the rotation is the inverse of the
        // camera's own. They must be equal with no tolerance.
        ASSERT_TRUE(view.ExtractTransfo(t, q, scale, shear));
        EXPECT_EQ(in.qEyeRotation, q);
        ExpectVectorNear(in.vEyeScale, scale, 0.0f);
        ExpectVectorNear(in.vEyeShear, shear, 0.0f);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(in.mInverseView.m[i], world.m[i], 1e-4f) << i;
    }
}

TEST(GFXDeviceLights, AViewThatCannotBeDecomposedKeepsTheEyeAndResetsTheAxes) {
    GFXDevice device;
    Matrix44 first;
    first.CreateTransfo(Vector3(1, 2, 3), Quaternion().SetAxisAngle(Vector3(0, 0, 1), 1.0f));
    ASSERT_TRUE(device.SetViewMatrix(&first, nullptr));
    // Copies, not references: the second SetViewMatrix call writes to the same oInput, and the
    // earlier values are needed for comparison.
    const Vector3 eye = device.oInput.vEyePosition;
    const Quaternion rotation = device.oInput.qEyeRotation;
    Matrix44 flat = first;
    // Zeroing the last entry leaves the bottom row of this affine matrix all zero. The matrix is
    // then singular and has no inverse to compute, which is why one is handed in below.
    flat.m[15] = 0.0f;
    Matrix44 given;
    given.CreateTransfo(Vector3(5, 5, 5), Quaternion());
    // A view that cannot be decomposed is not an error: the call returns true and both matrices
    // are stored as given. Only the derived values differ, with the eye position and rotation kept
    // from the previous view and the axes reset.
    ASSERT_TRUE(device.SetViewMatrix(&flat, &given));
    const GFXDevice::InputDatas& in = device.oInput;
    ExpectVectorNear(in.vEyePosition, eye, 0.0f);
    EXPECT_EQ(in.qEyeRotation, rotation);
    // The first view turned by one radian about Z, so its X axis was not (1, 0, 0). Finding the
    // unit axis here shows a reset and not a leftover.
    ExpectVectorNear(in.vCameraXAxis, Vector3(1, 0, 0), 0.0f);
    ExpectVectorNear(in.vCameraZAxis, Vector3(0, 0, 1), 0.0f);
    EXPECT_EQ(std::memcmp(in.mView.m, flat.m, sizeof(flat.m)), 0);
    EXPECT_EQ(std::memcmp(in.mInverseView.m, given.m, sizeof(given.m)), 0);
}

TEST(GFXDeviceLights, LightMapModifierFlagsOnlyTheComponentsAwayFromNeutral) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Neutral means 0 for an offset and 1 for a scale. In the third case, offset (0, -0.5) and
    // scale (2, 1) give only the flags of offset V and scale U. NaN differs from both neutral
    // values, so it is flagged as well.
    const struct {
        Vector2 vOffset;
        Vector2 vScale;
        u8 iFlags;
    } cases[] = {
        {Vector2(0, 0), Vector2(1, 1), 0},
        {Vector2(0.25f, 0), Vector2(1, 1), Modifier::kWaveOffsetU},
        {Vector2(0, -0.5f), Vector2(2, 1), Modifier::kWaveOffsetV | Modifier::kWaveScaleU},
        {Vector2(0, 0), Vector2(1, 0), Modifier::kWaveScaleV},
        {Vector2(nan, 0), Vector2(1, nan), Modifier::kWaveOffsetU | Modifier::kWaveScaleV},
    };
    for (const auto& c : cases) {
        GFXDevice device;
        Modifier& modifier = device.oInput.oLightMapMappingModifier;
        // Earlier contents: every wave a sine of base 7 and all flags set.
        modifier.iWaveFlags = 0xF;
        // No case passes the value 7 or writes a sine, so a wave the setter left alone can be
        // recognised afterwards.
        for (Wave* wave :
             {&modifier.oOffsetUWave, &modifier.oOffsetVWave, &modifier.oScaleUWave, &modifier.oScaleVWave}) {
            wave->type = Wave::kWaveTypeSinus;
            wave->base = 7.0f;
        }
        ASSERT_TRUE(device.SetLightMapMappingModifier(c.vOffset, c.vScale));
        EXPECT_EQ(modifier.iWaveFlags, c.iFlags);
        // The waves are held by reference and so show what the setter left in the device.
        const struct {
            const Wave& oWave;
            u8 iFlag;
            float fValue;
        } waves[] = {{modifier.oOffsetUWave, Modifier::kWaveOffsetU, c.vOffset.x},
                     {modifier.oOffsetVWave, Modifier::kWaveOffsetV, c.vOffset.y},
                     {modifier.oScaleUWave, Modifier::kWaveScaleU, c.vScale.x},
                     {modifier.oScaleVWave, Modifier::kWaveScaleV, c.vScale.y}};
        for (const auto& w : waves) {
            if (c.iFlags & w.iFlag) {
                EXPECT_EQ(w.oWave.type, Wave::kWaveTypeConstant);
                // NaN never compares equal to itself, so it needs a check of its own.
                if (std::isnan(w.fValue)) {
                    EXPECT_TRUE(std::isnan(w.oWave.base));
                } else {
                    EXPECT_EQ(w.oWave.base, w.fValue);
                }
            } else {
                // For a neutral component the setter clears the flag but leaves the wave's old
                // contents. Code that reads these waves must test the flag first, or it picks up
                // stale values such as this 7.
                EXPECT_EQ(w.oWave.type, Wave::kWaveTypeSinus);
                EXPECT_EQ(w.oWave.base, 7.0f);
            }
        }
        EXPECT_EQ(modifier.iMappingType, 0);
    }
}

TEST(GFXDeviceLights, TilingIsStoredAsGiven) {
    GFXDevice device;
    // Four different values, so that a swap of U and V or of offset and scale would show.
    ASSERT_TRUE(device.SetTileOffsetAndScale(Vector2(0.25f, -1.5f), Vector2(4, 0.5f)));
    EXPECT_EQ(device.oInput.aTileOffset[0], 0.25f);
    EXPECT_EQ(device.oInput.aTileOffset[1], -1.5f);
    EXPECT_EQ(device.oInput.aTileScale[0], 4.0f);
    EXPECT_EQ(device.oInput.aTileScale[1], 0.5f);
}

TEST(GFXDeviceLights, OverrideResetReleasesTheMapsAndRestoresNeutralMappings) {
    GFXDevice device;
    GFXDevice::MaterialOverrides& o = device.oInput.oOverrides;
    // Declared after the device and therefore destroyed before it. The reset has to clear the slot
    // by then, or the device would be left pointing at a dead object.
    CountedMap kept;
    CountedMap* held = nullptr;
    // The slot takes over the only reference to this heap object, so the reset's release is the
    // last one. The pointer must not be used after the reset.
    ASSERT_TRUE(Alloc(held, true, "test", __LINE__, 0));
    o.aMaps[GFXDevice::MaterialOverrides::kMapNormalMap] = held;
    o.aMapTypes[GFXDevice::MaterialOverrides::kMapNormalMap] = GFXMaterialTypes::kTextureMapTypeTexture;
    // Raises the count to 2, one for the test and one for the slot. The reset gives back the
    // slot's share, which leaves 1.
    kept.AddRef();
    o.aMaps[GFXDevice::MaterialOverrides::kMapEffectMap1] = &kept;
    o.aMapTypes[GFXDevice::MaterialOverrides::kMapEffectMap1] = GFXMaterialTypes::kTextureMapTypeMovie;
    o.aMapTypes[GFXDevice::MaterialOverrides::kMapSpecularMap] = GFXMaterialTypes::kTextureMapTypeRenderMap;
    for (GFXColor& color : o.aColors) color = GFXColor(0xFFFFFFFFu);
    o.cFresnelColor = GFXColor(0x12345678u);
    o.fFresnelAmount = o.fShininess = o.fShininessAmount = 0.5f;
    for (auto& pair : o.aValues) pair[0] = pair[1] = 0.75f;
    std::memset(o.aMappingInUse, 1, sizeof(o.aMappingInUse));
    o.aMappingRotations[1][2] = 3.0f;

    ASSERT_TRUE(device.ResetMaterialOverrides());
    EXPECT_EQ(kept.GetRefCount(), 1u);
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_EQ(o.aMaps[i], nullptr);
        EXPECT_EQ(o.aColors[i].iRGBA, 0u);
        EXPECT_EQ(o.aValues[i][0], 0.0f);
        EXPECT_EQ(o.aValues[i][1], 0.0f);
    }
    EXPECT_EQ(o.aMapTypes[GFXDevice::MaterialOverrides::kMapNormalMap], 0);
    EXPECT_EQ(o.aMapTypes[GFXDevice::MaterialOverrides::kMapEffectMap1], 0);
    // A type without a reference is left to whoever set it.
    EXPECT_EQ(o.aMapTypes[GFXDevice::MaterialOverrides::kMapSpecularMap], GFXMaterialTypes::kTextureMapTypeRenderMap);
    EXPECT_EQ(o.cFresnelColor.iRGBA, 0u);
    EXPECT_EQ(o.fFresnelAmount, 0.0f);
    EXPECT_EQ(o.fShininess, 0.0f);
    EXPECT_EQ(o.fShininessAmount, 0.0f);
    for (u32 map = 0; map < 2; ++map) {
        EXPECT_EQ(o.aMappingOffsets[map][0], 0.0f);
        // The neutral scale is 1, unlike the other mapping values, since a scale of 0 would
        // collapse all texture coordinates to one point.
        EXPECT_EQ(o.aMappingScales[map][0], 1.0f);
        EXPECT_EQ(o.aMappingScales[map][1], 1.0f);
        EXPECT_EQ(o.aMappingRotations[map][2], 0.0f);
        EXPECT_EQ(o.aMappingInUse[map][0], 0);
        // The whole array was set to 1 before the reset. Afterwards the middle entry is 1 and its
        // two neighbours are 0, so this row is not simply cleared.
        EXPECT_EQ(o.aMappingInUse[map][1], 1);
        EXPECT_EQ(o.aMappingInUse[map][2], 0);
    }
}

// A device on OpenGL (llvmpipe), with the window's context current.
class GFXDeviceLightsRunning : public GFXDeviceGLTest {
protected:
    void SetUp() override {
        // The base class must run first, as the context can only be looked up once it is current.
        // If the assertion below fails, GoogleTest does not run the test body, so the tests can
        // use pContext without checking it.
        GFXDeviceGLTest::SetUp();
        pContext = GFXDeviceContext::GetCurrent();
        ASSERT_NE(pContext, nullptr);
    }

    // One light in each of the nine lists and one projector.
    void Fill() {
        // The four flag values reach the four point lists: 0 goes to list 2, 0x100 to list 4,
        // 0x400 to list 3, and 0x500, which is 0x100 | 0x400, to list 5.
        for (u16 flags : {0, 0x100, 0x400, 0x500}) {
            oLights.push_back(MakeLight(GFXLight::kTypePoint, flags, 0xFFFFFFFFu));
        }
        oLights.push_back(MakeLight(GFXLight::kTypeDirectional, 0, 0xFFFFFFFFu));
        oLights.push_back(MakeLight(GFXLight::kTypeDirectional, 0x400, 0xFFFFFFFFu));
        // The addresses are taken only after the last push_back. Adding a light while the vector
        // could still reallocate would leave the device with dangling pointers.
        for (GFXLight& light : oLights) oDevice.AddLight(&light);
        GFXDevice::InputDatas& in = oDevice.oInput;
        // AddLight does not feed the pass lists, so they are filled directly. They can share one
        // light because the tests only look at their counts.
        for (Array<GFXLight*>* pass : {&in.aPassDirectionalLights, &in.aPassPointLights, &in.aPassSecondPointLights})
            pass->Add(&oLights[0]);
        Matrix44 identity;
        identity.CreateIdentity();
        oDevice.AddProjector(Box(), &identity, &identity, 0, 1, GFXMaterialTypes::kTextureMapTypeTexture, nullptr,
                             GFXColor(0u), 0);
    }

    GFXDeviceContext* pContext = nullptr;
    // Owns the lights whose addresses the device lists hold, so it must not grow or be cleared
    // while those lists are in use.
    std::vector<GFXLight> oLights;
};

TEST_F(GFXDeviceLightsRunning, FrameOperationsDropLightsProjectorsAndOverrideMaps) {
    // The SetRenderTarget entry picks null if a target is set and the main target otherwise, so
    // the call is a real change whatever the previous operation left behind.
    const struct {
        const char* szName;
        std::function<void(GFXDevice&)> fOperation;
    } operations[] = {
        {"Reset", [](GFXDevice& d) { d.Reset(); }},
        {"EndScene", [](GFXDevice& d) { d.EndScene(); }},
        {"SetRenderTarget",
         [](GFXDevice& d) { d.SetRenderTarget(d.oInput.pCurrentRenderTarget ? nullptr : d.GetMainRenderTarget()); }},
    };
    for (const auto& operation : operations) {
        SCOPED_TRACE(operation.szName);
        oLights.clear();
        oLights.reserve(8);
        Fill();
        CountedMap map;
        map.AddRef();
        oDevice.oInput.oOverrides.aMaps[3] = &map;
        oDevice.oInput.oOverrides.aMapTypes[3] = GFXMaterialTypes::kTextureMapTypeTexture;
        // Exactly one light per list also proves that the previous operation left nothing behind.
        for (Array<GFXLight*>* list : SetLists(oDevice)) ASSERT_EQ(list->GetCount(), 1u);
        operation.fOperation(oDevice);
        EXPECT_EQ(map.GetRefCount(), 1u);
        EXPECT_EQ(oDevice.oInput.oOverrides.aMaps[3], nullptr);
        EXPECT_EQ(oDevice.oInput.oOverrides.aMapTypes[3], 0);
        for (Array<GFXLight*>* list : SetLists(oDevice)) {
            EXPECT_EQ(list->GetCount(), 0u);
            // The lists lose their lights but keep their storage, so the next frame can refill
            // them without allocating again.
            EXPECT_GT(list->GetCapacity(), 0u);
        }
        EXPECT_EQ(oDevice.oInput.aProjectors.GetCount(), 0u);
        // The current pass's lists belong to the light drawing.
        EXPECT_EQ(oDevice.oInput.aPassPointLights.GetCount(), 1u);
        // The operations leave the pass lists alone, so the test empties them itself. Otherwise
        // they would point at lights that the next round clears, and their count would be 2 after
        // the next Fill.
        oDevice.oInput.aPassDirectionalLights.RemoveAll(false);
        oDevice.oInput.aPassPointLights.RemoveAll(false);
        oDevice.oInput.aPassSecondPointLights.RemoveAll(false);
    }
}

TEST_F(GFXDeviceLightsRunning, ShutdownEmptiesAllNineListsAndReleasesTheOverrideMaps) {
    oLights.reserve(8);
    Fill();
    CountedMap map;
    map.AddRef();
    oDevice.oInput.oOverrides.aMaps[0] = &map;
    oDevice.oInput.oOverrides.aMapTypes[0] = GFXMaterialTypes::kTextureMapTypeTexture;
    // Unlike the frame operations above, Shutdown also empties the three pass lists.
    ASSERT_TRUE(oDevice.Shutdown());
    for (Array<GFXLight*>* list : SetLists(oDevice)) EXPECT_EQ(list->GetCount(), 0u);
    EXPECT_EQ(oDevice.oInput.aPassDirectionalLights.GetCount(), 0u);
    EXPECT_EQ(oDevice.oInput.aPassPointLights.GetCount(), 0u);
    EXPECT_EQ(oDevice.oInput.aPassSecondPointLights.GetCount(), 0u);
    EXPECT_EQ(oDevice.oInput.aProjectors.GetCount(), 0u);
    EXPECT_EQ(map.GetRefCount(), 1u);
    EXPECT_EQ(oDevice.oInput.oOverrides.aMaps[0], nullptr);
    EXPECT_EQ(oDevice.oInput.oOverrides.aMapTypes[0], 0);
}

TEST(GFXDeviceLights, ResetBeforeInitKeepsTheLists) {
    GFXDevice device;
    GFXLight light = MakeLight(GFXLight::kTypePoint, 0, 0xFFFFFFFFu);
    device.AddLight(&light);
    // Before initialisation Reset reports success but leaves the lists alone, whereas on a running
    // device it empties them.
    EXPECT_TRUE(device.Reset());
    EXPECT_EQ(device.oInput.aPointLights[0].GetCount(), 1u);
}

TEST_F(GFXDeviceLightsRunning, WriteAccessGoesToTheDeviceAndTheContextWithTheDirtyRule) {
    typedef GFXDeviceContext Context;
    // Brings the applied state level with the desired one, so that a dirty bit seen later comes
    // from the calls below.
    pContext->ApplyChanges();
    ASSERT_EQ(pContext->oApplied.iColorWriteMask, 15u);

    // A single argument sets all four channels. The mask is already 15, so asking for the same
    // value must not mark it dirty.
    ASSERT_TRUE(oDevice.SetColorBufferAcces(true));
    EXPECT_EQ(pContext->oDesired.iColorWriteMask, 15u);
    EXPECT_FALSE(pContext->IsDirty(Context::kBitColorWriteMask));

    // Each channel has one bit in argument order: the first gives 1 and the third gives 4, which
    // makes 5. The device keeps the same choice as four separate bytes.
    ASSERT_TRUE(oDevice.SetColorBufferAcces(true, false, true, false));
    EXPECT_EQ(pContext->oDesired.iColorWriteMask, 5u);
    EXPECT_TRUE(pContext->IsDirty(Context::kBitColorWriteMask));
    const u8 expected[4] = {1, 0, 1, 0};
    EXPECT_EQ(std::memcmp(oDevice.oInput.aColorWrite, expected, 4), 0);
    // Back to the applied value while the bit is set: it stays set.
    ASSERT_TRUE(oDevice.SetColorBufferAcces(true));
    EXPECT_EQ(pContext->oDesired.iColorWriteMask, 15u);
    EXPECT_TRUE(pContext->IsDirty(Context::kBitColorWriteMask));
    ASSERT_TRUE(oDevice.SetColorBufferAcces(false));
    EXPECT_EQ(pContext->oDesired.iColorWriteMask, 0u);

    const u32 appliedTest = pContext->oApplied.bDepthTest, appliedWrite = pContext->oApplied.bDepthWrite;
    // Flips the depth test and passes the depth write unchanged, whatever the starting state is,
    // so exactly one of the two dirty bits should be set.
    ASSERT_TRUE(oDevice.SetDepthBufferAcces(!appliedTest, appliedWrite != 0));
    EXPECT_EQ(oDevice.oInput.bDepthTest, appliedTest ? 0 : 1);
    EXPECT_EQ(oDevice.oInput.bDepthWrite, appliedWrite ? 1 : 0);
    EXPECT_EQ(pContext->oDesired.bDepthTest, appliedTest ? 0u : 1u);
    EXPECT_TRUE(pContext->IsDirty(Context::kBitDepthTest));
    EXPECT_FALSE(pContext->IsDirty(Context::kBitDepthWrite));
}

TEST(GFXDeviceLights, WriteAccessWithoutAContextIsKeptByTheDevice) {
    GFXDeviceContext* saved = GFXDeviceContext::GetCurrent();
    // A precondition: with a context current, the calls below would also write to it.
    ASSERT_EQ(saved, nullptr);
    GFXDevice device;
    EXPECT_TRUE(device.SetColorBufferAcces(false, true, false, true));
    EXPECT_TRUE(device.SetDepthBufferAcces(true, false));
    const u8 expected[4] = {0, 1, 0, 1};
    EXPECT_EQ(std::memcmp(device.oInput.aColorWrite, expected, 4), 0);
    EXPECT_EQ(device.oInput.bDepthTest, 1);
    EXPECT_EQ(device.oInput.bDepthWrite, 0);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
