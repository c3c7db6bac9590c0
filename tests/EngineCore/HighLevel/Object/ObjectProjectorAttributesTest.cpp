/*
 * Checks an object's projector block: the projection matrix and frustum box it derives from its
 * settings, the map it references, and how it loads, saves and copies itself. The fixture gives
 * each test a fresh object with a projector. Setter tests read the results straight back, while
 * record tests build section bytes with Section38, load them under a chosen version and compare
 * fields or saved bytes. Map ownership is followed through reference counts: a map made by a test
 * counts one, and a block that holds it adds one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTextureClip.h"
#include "EngineCore/HighLevel/Object/ObjectProjectorAttributes.h"
#include "tests/support/AttributeTestFixture.h"
#include "tests/support/MathTestSupport.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TestResource.h"

using namespace Velmora::EngineCore;
using Velmora::Test::RecordBytes;
using Velmora::Test::TestResource;
using Velmora::Test::VectorsNear;

namespace {

const float kPi = 3.14159265358979f;

class ObjectProjectorAttributesTest : public AttributeBlockFixture<ObjectProjectorAttributes, Object::kTypeProjector> {
protected:
    // The base set-up must come first, because pBlock and the factory are used right after it. The
    // functions registered here make maps as plain test resources; a test that needs the engine's
    // own classes registers other functions over them.
    void SetUp() override {
        AttributeBlockFixture::SetUp();
        Factory()->SetCreateFunction(Resource::kTypeTexture, TestResource::Create<Resource::kTypeTexture>);
        Factory()->SetCreateFunction(Resource::kTypeRenderMap, TestResource::Create<Resource::kTypeRenderMap>);
        pProjector = pBlock;
    }
    static ObjectProjectorAttributes* Projector(const Object* object) { return BlockOf(object); }
    Resource* NewMap(Resource::Type type, const char* name) { return NewResource(type, name); }

    ObjectProjectorAttributes* pProjector = nullptr;
};

// Takes the non-zero elements by index and expects zero in the rest, so a stray term fails too.
// The tolerance grows with the expected value: for -5 it is 1e-5 * 6.
void ExpectMatrix(const Matrix44& m, const std::vector<std::pair<int, double>>& named) {
    double expected[16] = {};
    for (const auto& element : named) expected[element.first] = element.second;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[i], expected[i], 1e-5 * (1 + std::fabs(expected[i]))) << "element " << i;
}

TEST_F(ObjectProjectorAttributesTest, DefaultProjectionAndFrustumBox) {
    EXPECT_EQ(pProjector->GetClipMask(), 1);
    EXPECT_EQ(pProjector->GetColor(), GFXColor(0x7F7F7FFFu));
    EXPECT_EQ(pProjector->GetMapKind(), ObjectProjectorAttributes::kMapKindNone);
    // Built when the block joined the object: perspective, aspect 1, pi/6, clip 0.1 to 50.
    const double n = 0.1, f = 50, t = std::tan(kPi / 6);
    // The angle enters the tangent undivided: tan(pi/6) is about 0.57735, whose inverse is
    // 1.73205. Halving the angle first would give about 3.732.
    EXPECT_NEAR(pProjector->GetProjection().m[0], 1.7320508, 1e-6);
    ExpectMatrix(pProjector->GetProjection(),
                 {{0, 1 / t}, {5, 1 / t}, {10, -(f + n) / (f - n)}, {11, -1}, {14, -2 * f * n / (f - n)}});

    // The frustum looks down the object's -Z: its box runs from the near to the far plane.
    Box box;
    EXPECT_TRUE(pProjector->ComputeBoundingBox(box));
    // The far plane sets the width: 50 * tan(pi/6) is about 28.87, so x and y run from -28.87 to
    // 28.87. The near plane bounds z alone.
    EXPECT_TRUE(VectorsNear(box.min, Vector3(-50 * t, -50 * t, -50), 5e-3f));
    EXPECT_TRUE(VectorsNear(box.max, Vector3(50 * t, 50 * t, -0.1f), 5e-3f));

    // The frustum follows the object.
    pObject->GetTransform().SetTranslation(Vector3(10, 0, 0), kParentSpace);
    pObject->Update(true);
    EXPECT_TRUE(pProjector->ComputeBoundingBox(box));
    EXPECT_TRUE(VectorsNear(box.min, Vector3(10 - 50 * t, -50 * t, -50), 5e-3f));
    EXPECT_TRUE(VectorsNear(pObject->GetBoundingBox().max, Vector3(10 + 50 * t, 50 * t, -0.1f), 5e-3f));
}

TEST_F(ObjectProjectorAttributesTest, SettersClampAndRebuild) {
    // With a near distance of zero, element 14 of the perspective matrix would be zero and depth
    // would come out the same at every distance, so the setter stops at 0.001.
    pProjector->SetClipMin(0.0f);
    EXPECT_EQ(pProjector->GetClipMin(), 0.001f);
    pProjector->SetClipMin(2.0f);
    pProjector->SetClipMax(10.0f);
    // The angle is held between 0.001 and 2 pi: 10 comes back as about 6.2832 and -1 as 0.001.
    pProjector->SetPerspFov(10.0f);
    EXPECT_NEAR(pProjector->GetPerspFov(), 2 * kPi, 1e-6);
    pProjector->SetPerspFov(-1.0f);
    EXPECT_EQ(pProjector->GetPerspFov(), 0.001f);
    pProjector->SetPerspFov(kPi / 4);
    pProjector->SetAspect(2.0f);
    // With near 2 and far 10, 1 / tan(pi/4) = 1 goes into element 5, and aspect 2 multiplies it in
    // element 0. The depth terms are -(10 + 2) / 8 = -1.5 and -2 * 10 * 2 / 8 = -5.
    ExpectMatrix(pProjector->GetProjection(), {{0, 2}, {5, 1}, {10, -12.0 / 8}, {11, -1}, {14, -40.0 / 8}});

    // Orthographic: a box 2h/2 high and s times as wide.
    pProjector->SetOrthoSize(4.0f);
    pProjector->SetOrthographic(true);
    EXPECT_EQ(pProjector->GetFlags(), ObjectProjectorAttributes::kFlagOrthographic);
    // Near, far and aspect carry over from above: size 4 and aspect 2 make the box 8 wide and 4
    // high. Element 11 drops to 0 and element 15 becomes 1, so w stays constant and nothing
    // shrinks with distance.
    ExpectMatrix(pProjector->GetProjection(), {{0, 2.0 / 8}, {5, 2.0 / 4}, {10, -2.0 / 8}, {14, -12.0 / 8}, {15, 1}});
    // The setters invalidate the object's bounding volumes.
    pObject->UpdateBoundingVolumes();
    // The update just before clears the state left by the earlier setters. Without it the check
    // would pass even if SetAspect invalidated nothing.
    pProjector->SetAspect(1.0f);
    EXPECT_TRUE(pObject->GetState() & Object::kStateBoundingVolumesOutOfDate);

    pProjector->SetColor(GFXColor(1, 2, 3, 4));
    pProjector->SetBlendMode(3);
    pProjector->SetClipMask(0x6);
    EXPECT_EQ(pProjector->GetColor(), GFXColor(1, 2, 3, 4));
    EXPECT_EQ(pProjector->GetBlendMode(), 3);
    EXPECT_EQ(pProjector->GetClipMask(), 0x6);
}

TEST_F(ObjectProjectorAttributesTest, MapReferences) {
    Resource* texture = NewMap(Resource::kTypeTexture, "Slide");
    Resource* renderMap = NewMap(Resource::kTypeRenderMap, "Screen");
    // Setting the same map twice must not count twice: the test's reference and the block's make
    // 2.
    pProjector->SetMap(ObjectProjectorAttributes::kMapKindTexture, texture);
    pProjector->SetMap(ObjectProjectorAttributes::kMapKindTexture, texture);
    EXPECT_EQ(texture->GetRefCount(), 2u);
    pProjector->SetMap(ObjectProjectorAttributes::kMapKindRenderMap, renderMap);
    EXPECT_EQ(texture->GetRefCount(), 1u);
    EXPECT_EQ(renderMap->GetRefCount(), 2u);
    EXPECT_EQ(pProjector->GetMapKind(), ObjectProjectorAttributes::kMapKindRenderMap);
    // Passing null clears the kind as well, although a texture kind is asked for, so a kind set
    // this way does not outlive its map.
    pProjector->SetMap(ObjectProjectorAttributes::kMapKindTexture, nullptr);
    EXPECT_EQ(renderMap->GetRefCount(), 1u);
    EXPECT_EQ(pProjector->GetMapKind(), ObjectProjectorAttributes::kMapKindNone);
    // A kind without a map type holds nothing.
    pProjector->SetMap(ObjectProjectorAttributes::kMapKindNone, texture);
    EXPECT_EQ(pProjector->GetMap(), nullptr);
    EXPECT_EQ(texture->GetRefCount(), 1u);
    pProjector->SetMap(ObjectProjectorAttributes::kMapKindTexture, texture);
    // Destroying the block has to give back the reference taken on the line before, or the count
    // would stay at 2.
    pObject->DestroyAttributes(Object::kTypeProjector, false);
    EXPECT_EQ(texture->GetRefCount(), 1u);
}

// Writes the fields in stored order: flags, near, far, aspect, angle, orthographic size, color,
// blend mode, map kind, map name. Versions 38 and 46 end here; from version 47 on a 16-bit clip
// mask follows, which callers append with U16.
RecordBytes Section38(u8 kind, const char* name) {
    return RecordBytes()
        .U32(0x1)
        .F32(0.5f)
        .F32(20)
        .F32(1.5f)
        .F32(0.7f)
        .F32(6)
        .Color(9, 8, 7, 6)
        .U8(2)
        .U8(kind)
        .Str(name);
}

TEST_F(ObjectProjectorAttributesTest, RecordSectionsByVersion) {
    Resource* texture = NewMap(Resource::kTypeTexture, "Pack/Slide");
    // Records in this test store the bare name "Slide". The pack name pushed here goes in front
    // for the lookup, giving "Pack/Slide".
    Kernel::GetInstance()->PushPackName("Pack/");
    struct Case {
        u8 version;
        RecordBytes body;
        u16 clipMask;
        bool hasMap;
    };
    // Versions 46 and 47 lie on either side of the clip mask gate: at 46 the mask keeps its
    // default of 1, at 47 the appended 0x8 is read.
    RecordBytes v47 = Section38(1, "Slide");
    v47.U16(0x8);
    const Case cases[] = {
        {38, Section38(1, "Slide"), 1, true},
        {46, Section38(1, "Slide"), 1, true},
        {47, v47, 0x8, true},
        {52, Section38(1, "Missing").U16(0x2), 0x2, false},
        // A kind outside 1..5 looks nothing up.
        {52, Section38(9, "Slide").U16(0x1), 0x1, false},
    };
    for (const Case& c : cases) {
        // A new object for each case, so a field that is not read shows its default and not the
        // value of the previous case.
        Object* object = NewObject();
        ObjectProjectorAttributes* projector = Projector(object);
        bool endsAtSection = false;
        EXPECT_TRUE(LoadSection(*projector, c.body, c.version, endsAtSection));
        // Catches a wrong version gate from the other side: reading a mask at 46, or leaving it
        // unread at 47, would not stop at the section's end.
        EXPECT_TRUE(endsAtSection) << int(c.version);
        EXPECT_EQ(projector->GetFlags(), 0x1u);
        EXPECT_EQ(projector->GetClipMin(), 0.5f);
        EXPECT_EQ(projector->GetClipMax(), 20.0f);
        EXPECT_EQ(projector->GetAspect(), 1.5f);
        EXPECT_EQ(projector->GetPerspFov(), 0.7f);
        EXPECT_EQ(projector->GetOrthoSize(), 6.0f);
        EXPECT_EQ(projector->GetColor(), GFXColor(9, 8, 7, 6));
        EXPECT_EQ(projector->GetBlendMode(), 2);
        EXPECT_EQ(projector->GetClipMask(), c.clipMask) << int(c.version);
        EXPECT_EQ(projector->GetMap() == texture, c.hasMap) << int(c.version);
        // The projection was rebuilt from what was read (orthographic, 1.5 x 6 by 6).
        EXPECT_NEAR(projector->GetProjection().m[0], 2.0 / 9.0, 1e-6);
        ReleaseNow(object);
    }
    Kernel::GetInstance()->PopPackName();
    EXPECT_EQ(texture->GetRefCount(), 1u);
}

TEST_F(ObjectProjectorAttributesTest, Version37HasNoSection) {
    // Records of version 37 have no projector section at all: nothing is read.
    oFile.Load(RecordBytes().U32(kSectionEndMarker).Get());
    // The file holds just the end marker, which must still be ahead after the load. The far
    // distance of 50 and the mask of 1 are the defaults.
    EXPECT_TRUE(pProjector->Load(oFile.Get(), 37));
    EXPECT_TRUE(AtSectionEnd(oFile));
    EXPECT_EQ(pProjector->GetClipMax(), 50.0f);
    EXPECT_EQ(pProjector->GetClipMask(), 1);
}

TEST_F(ObjectProjectorAttributesTest, SaveLoadSaveIsByteIdentical) {
    NewMap(Resource::kTypeTexture, "Slide");
    const RecordBytes section = Section38(1, "Slide").U16(0x5);
    ASSERT_TRUE(LoadBytes(*pProjector, SectionBytes(section), 52));
    EXPECT_EQ(SaveBytes(*pProjector), SectionBytes(section));

    // A render map that cannot be found: the kind stays, the name is saved empty.
    ASSERT_TRUE(LoadBytes(*pProjector, SectionBytes(Section38(3, "Gone").U16(1)), 52));
    // This differs from SetMap with null, which resets the kind. With no map held there is no name
    // to write, so "Gone" does not survive the save.
    EXPECT_EQ(pProjector->GetMapKind(), ObjectProjectorAttributes::kMapKindRenderMap);
    EXPECT_EQ(pProjector->GetMap(), nullptr);
    EXPECT_EQ(SaveBytes(*pProjector), SectionBytes(Section38(3, "").U16(1)));
}

// The engine's own clip and render map classes stand behind the kinds 2 and 3 of a record.
TEST_F(ObjectProjectorAttributesTest, ClipAndRenderMapKindsResolveToTheirClasses) {
    // A render map makes its texture through the factory.
    Factory()->SetCreateFunction(Resource::kTypeTexture, [] {
        GFXTexture* texture = nullptr;
        return GFXTexture::CreateEmpty(&texture) ? static_cast<Resource*>(texture) : nullptr;
    });
    // Replaces the function from SetUp, whose test resource would fail the dynamic_cast below.
    // Both functions must be registered before the render map is created.
    Factory()->SetCreateFunction(Resource::kTypeRenderMap, [] {
        GFXRenderMap* map = nullptr;
        return GFXRenderMap::Create(&map) ? static_cast<Resource*>(map) : nullptr;
    });
    Resource* clip = NewMap(Resource::kTypeTextureClip, "Walk");
    Resource* screen = NewMap(Resource::kTypeRenderMap, "Screen");
    ASSERT_NE(dynamic_cast<GFXTextureClip*>(clip), nullptr);
    ASSERT_NE(dynamic_cast<GFXRenderMap*>(screen), nullptr);
    ASSERT_TRUE(LoadBytes(*pProjector, SectionBytes(Section38(2, "Walk").U16(1)), 52));
    EXPECT_EQ(pProjector->GetMapKind(), ObjectProjectorAttributes::kMapKindTextureClip);
    EXPECT_EQ(pProjector->GetMap(), clip);
    ASSERT_TRUE(LoadBytes(*pProjector, SectionBytes(Section38(3, "Screen").U16(1)), 52));
    EXPECT_EQ(pProjector->GetMapKind(), ObjectProjectorAttributes::kMapKindRenderMap);
    EXPECT_EQ(pProjector->GetMap(), screen);
    // Loading kind 3 replaced the clip and gave its reference back, while the screen is now held
    // by the test and the block.
    EXPECT_EQ(clip->GetRefCount(), 1u);
    EXPECT_EQ(screen->GetRefCount(), 2u);
}

TEST_F(ObjectProjectorAttributesTest, TruncatedSectionsLoadCleanly) {
    Resource* texture = NewMap(Resource::kTypeTexture, "Slide");
    const std::vector<u8> full = SectionBytes(Section38(1, "Slide").U16(3));
    // Cuts the section at each length short of the full one. The block's load still reports
    // success, and a fresh object per cut keeps one result from hiding another.
    for (size_t size = 0; size < full.size(); ++size) {
        Object* object = NewObject();
        EXPECT_TRUE(LoadBytes(*Projector(object), std::vector<u8>(full.begin(), full.begin() + size), 52)) << size;
        ReleaseNow(object);
    }
    EXPECT_EQ(texture->GetRefCount(), 1u);
}

TEST_F(ObjectProjectorAttributesTest, CopyAndReferenceSearches) {
    Resource* texture = NewMap(Resource::kTypeTexture, "Slide");
    Object* source = NewObject();
    ObjectProjectorAttributes* from = Projector(source);
    from->SetClipMax(9.0f);
    from->SetOrthographic(true);
    from->SetClipMask(0x4);
    from->SetMap(ObjectProjectorAttributes::kMapKindTexture, texture);

    ASSERT_TRUE(pProjector->Copy(source));
    EXPECT_EQ(pProjector->GetClipMax(), 9.0f);
    EXPECT_EQ(pProjector->GetFlags(), ObjectProjectorAttributes::kFlagOrthographic);
    EXPECT_EQ(pProjector->GetClipMask(), 0x4);
    // Element 15 is 1 for an orthographic projection and 0 for a perspective one, so the matrix
    // follows the copied settings.
    EXPECT_EQ(pProjector->GetProjection().m[15], 1.0f);
    EXPECT_EQ(pProjector->GetMap(), texture);
    // The test, the source block and the copy hold one reference each.
    EXPECT_EQ(texture->GetRefCount(), 3u);

    ResourceRefList list;
    EXPECT_FALSE(pProjector->SearchReferencedResources(Resource::kTypeRenderMap, list, false, false));
    EXPECT_FALSE(pProjector->SearchReferencedResources(Resource::kTypeAll, list, true, false));
    EXPECT_TRUE(pProjector->SearchReferencedResources(Resource::kTypeTexture, list, false, false));
    // The texture is already in the list from the search before, so nothing is added and the
    // result is false.
    EXPECT_FALSE(pProjector->SearchReferencedResources(Resource::kTypeAll, list, false, false));
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list[0], ResourceRef(Resource::kTypeTexture, "Slide"));

    // A source without a map drops this block's map.
    from->SetMapAsUnknown();
    ASSERT_TRUE(pProjector->Copy(source));
    EXPECT_EQ(pProjector->GetMap(), nullptr);
    EXPECT_EQ(texture->GetRefCount(), 1u);
}

}  // namespace

namespace {

// The object's box joins the blocks' boxes: the shape and sfx blocks give none, the reflector its
// mirror and the projector its frustum.
TEST_F(ObjectProjectorAttributesTest, TheObjectBoxJoinsTheBlocks) {
    const u32 types = Object::kTypeSfx | Object::kTypeShape | Object::kTypeReflector | Object::kTypeProjector;
    Object* object = NewObject(types);
    ASSERT_EQ(object->GetType(), types);
    object->Update(true);
    const float t = std::tan(kPi / 6);
    EXPECT_TRUE(VectorsNear(object->GetBoundingBox().min, Vector3(-50 * t, -50 * t, -50), 5e-3f));
    // The frustum alone would end at z = -0.1. The mirror's box brings the maximum to 0, while the
    // other bounds, about 28.87 and -50, come from the frustum.
    EXPECT_TRUE(VectorsNear(object->GetBoundingBox().max, Vector3(50 * t, 50 * t, 0), 5e-3f));
}

}  // namespace
