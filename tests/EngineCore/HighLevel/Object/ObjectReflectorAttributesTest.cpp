/*
 * Tests the reflector attribute block: its defaults, the plane and box it derives from the
 * object's transform, its two render map slots, and loading, saving, copying and searching. The
 * fixture gives each test a fresh block and registers TestRenderMap with the factory, so named
 * maps have a modified state the tests can set. Input records are built byte by byte, loaded under
 * a chosen version and compared with the fields or with the saved bytes. Ownership is checked
 * through reference counts: a map starts at 1, and each slot holding it adds 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Object/ObjectReflectorAttributes.h"
#include "tests/support/AttributeTestFixture.h"
#include "tests/support/MathTestSupport.h"
#include "tests/support/RecordBytes.h"

using namespace Velmora::EngineCore;
using Velmora::Test::RecordBytes;
using Velmora::Test::VectorsNear;

namespace {

// A render map whose modified state the test sets.
class TestRenderMap : public GFXRenderMap {
public:
    void Release() override { ReleaseObject(this); }
    void SetModified(bool modified) {
        // The other flag bits stay as they are. The bit operations work in a type wider than u8,
        // so the result is cast back.
        iFlags = static_cast<u8>(modified ? iFlags | kFlagModified : iFlags & ~kFlagModified);
    }
    static Resource* Create() {
        TestRenderMap* map = nullptr;
        Alloc(map, true, "TestRenderMap", __LINE__, Memory::kCategoryResources);
        return map;
    }
};

// The section from the clip distances to the map names, as records of version 32 and later hold it.
RecordBytes Section32(float clip, float refractionClip, const u32 (&colors)[4], float density, const char* reflection,
                      const char* refraction) {
    RecordBytes bytes;
    bytes.F32(clip).F32(refractionClip);
    for (u32 color : colors) bytes.U32(color);
    // The second density is half the first, so a loader or saver that swaps the two is caught: 0.5
    // is followed by 0.25.
    return bytes.F32(density).F32(density / 2).Str(reflection).Str(refraction);
}

// All sixteen bytes differ, so a swapped colour or byte order shows. The first entry is the one
// expected in oReflectionClearColor.
const u32 kColors[4] = {0x01020304u, 0x05060708u, 0x090A0B0Cu, 0x0D0E0F10u};

class ObjectReflectorAttributesTest : public AttributeBlockFixture<ObjectReflectorAttributes, Object::kTypeReflector> {
protected:
    void SetUp() override {
        // The base SetUp comes first, because the lines below use the factory and pBlock that the
        // base class provides.
        AttributeBlockFixture::SetUp();
        Factory()->SetCreateFunction(Resource::kTypeRenderMap, TestRenderMap::Create);
        pReflector = pBlock;
    }
    static ObjectReflectorAttributes* Reflector(const Object* object) { return BlockOf(object); }
    TestRenderMap* NewMap(const char* name) {
        // The cast holds because SetUp registered TestRenderMap::Create for this resource type.
        // The name is what map names in the records are matched against.
        return static_cast<TestRenderMap*>(NewResource(Resource::kTypeRenderMap, name));
    }

    // The same block as pBlock, attached to pObject. It must not be used once the object's
    // reflector attributes are destroyed.
    ObjectReflectorAttributes* pReflector = nullptr;
};

TEST_F(ObjectReflectorAttributesTest, DefaultsPlaneAndBox) {
    EXPECT_EQ(pReflector->iFlags, 0u);
    EXPECT_EQ(pReflector->fReflectionClipDistance, 1000.0f);
    EXPECT_EQ(pReflector->fRefractionClipDistance, 1000.0f);
    EXPECT_EQ(pReflector->fReflectionClipOffset, 1000.0f);
    EXPECT_EQ(pReflector->oRefractionFogColor, GFXColor(0x000000FFu));
    EXPECT_EQ(pReflector->GetReflectionRenderMap(), nullptr);

    // Facing the negative Z axis through the object's position.
    Transform& transform = pObject->GetTransform();
    transform.SetTranslation(Vector3(1, 2, 3), kParentSpace);
    transform.Update();
    Plane plane = pReflector->GetPlane();
    // The distance term makes the object's position satisfy n.p + d = 0: (0, 0, -1).(1, 2, 3) =
    // -3, so d = 3. Any other point with z = 3, such as the one below, is on the plane too.
    EXPECT_EQ(plane, Plane(0, 0, -1, 3));
    EXPECT_NEAR(plane.GetDistance(Vector3(7, -4, 3)), 0.0f, 1e-6f);
    // A quarter turn about X takes local Z to (0, 1, 0) (rotation conj(q) v q): the mirror faces -Y.
    transform.SetRotation(Quaternion(std::sqrt(0.5f), 0.0f, 0.0f, std::sqrt(0.5f)), kParentSpace);
    transform.Update();
    plane = pReflector->GetPlane();
    EXPECT_TRUE(VectorsNear(plane.GetNormal(), Vector3(0, -1, 0), 1e-6f));
    // The position is still (1, 2, 3), so n.p = -2 and d = 2. The rotation uses a rounded square
    // root, hence the tolerances.
    EXPECT_NEAR(plane.d, 2.0f, 1e-5f);

    // The scale acts twice: a mirror of scale (2, 3, 1) spans +-4 by +-9.
    transform.SetRotation(Quaternion(0, 0, 0, 1), kParentSpace);
    // Rotation and translation go back to neutral so that the box shows the scale alone: 2 * 2 = 4
    // on X, 3 * 3 = 9 on Y, and no thickness on Z.
    transform.SetTranslation(Vector3(0, 0, 0), kParentSpace);
    transform.SetScale(Vector3(2, 3, 1));
    transform.Update();
    Box box;
    EXPECT_TRUE(pReflector->ComputeBoundingBox(box));
    EXPECT_TRUE(VectorsNear(box.min, Vector3(-4, -9, 0), 1e-5f));
    EXPECT_TRUE(VectorsNear(box.max, Vector3(4, 9, 0), 1e-5f));
}

TEST_F(ObjectReflectorAttributesTest, RenderMapReferencesAreSwapped) {
    TestRenderMap* a = NewMap("A");
    TestRenderMap* b = NewMap("B");
    pReflector->SetReflectionRenderMap(a);
    // Setting the map the slot already holds must not add a reference: 1 from creation and 1 from
    // the slot make 2, not 3.
    pReflector->SetReflectionRenderMap(a);
    EXPECT_EQ(a->GetRefCount(), 2u);
    // Replacing a map moves the slot's reference: a drops from 2 to 1 and b rises from 1 to 2.
    pReflector->SetReflectionRenderMap(b);
    EXPECT_EQ(a->GetRefCount(), 1u);
    EXPECT_EQ(b->GetRefCount(), 2u);
    // The refraction slot holds a reference of its own, independent of the reflection slot.
    pReflector->SetRefractionRenderMap(a);
    EXPECT_EQ(a->GetRefCount(), 2u);
    pReflector->SetReflectionRenderMap(nullptr);
    EXPECT_EQ(b->GetRefCount(), 1u);
    // Destroying the block releases what it holds.
    pObject->DestroyAttributes(Object::kTypeReflector, false);
    // Only the refraction slot still held a map, so a falls from 2 to 1. The null set above had
    // already released b.
    EXPECT_EQ(a->GetRefCount(), 1u);
}

// The version gates of the section: fields read, defaults kept, clip distance shared below 32.
TEST_F(ObjectReflectorAttributesTest, RecordSectionsByVersion) {
    // The resources carry the "Pack/" prefix while the records below hold bare names, so loading
    // finds them only with the pack name pushed.
    NewMap("Pack/Mirror");
    NewMap("Pack/Water");
    struct Case {
        u8 version;
        RecordBytes body;
        float refractionClip;
        u32 clearColor, flags;
        float fogDensity, fogParameter;
        bool refractionMap;
    };
    // Version 27 stores one clip distance and the reflection map's name; version 28 adds the
    // refraction map's name.
    const RecordBytes v27 = RecordBytes().F32(250).Str("Mirror");
    const RecordBytes v31 = RecordBytes().F32(250).Str("Mirror").Str("Water");
    const RecordBytes v32 = Section32(250, 80, kColors, 0.5f, "Mirror", "Water");
    RecordBytes v34 = v32;
    // Version 34 appends the flags and two fog parameters, the reflection one first, so 2 is
    // expected in fReflectionFogParameter.
    v34.U32(0xF).F32(2).F32(3);
    // The versions sit in pairs on both sides of each layout change: 27 and 28, 31 and 32, 33 and
    // 34. Below 32 the single stored 250 is expected in both clip distances; from 32 on the
    // refraction distance has its own value, 80.
    const Case cases[] = {
        {27, v27, 250, 0x000000FF, 0, 0, 0, false},  {28, v31, 250, 0x000000FF, 0, 0, 0, true},
        {31, v31, 250, 0x000000FF, 0, 0, 0, true},   {32, v32, 80, 0x01020304, 0, 0.5f, 0, true},
        {33, v32, 80, 0x01020304, 0, 0.5f, 0, true}, {34, v34, 80, 0x01020304, 0xF, 0.5f, 2, true},
    };
    Kernel::GetInstance()->PushPackName("Pack/");
    for (const Case& c : cases) {
        // Each case gets a new object. With a reused one, values from an earlier case could pass
        // for defaults.
        Object* object = NewObject();
        ObjectReflectorAttributes* reflector = Reflector(object);
        bool endsAtSection = false;
        EXPECT_TRUE(LoadSection(*reflector, c.body, c.version, endsAtSection));
        // Reading too few or too many bytes for the version shows here, even when the fields
        // happen to match.
        EXPECT_TRUE(endsAtSection) << int(c.version);
        EXPECT_EQ(reflector->fReflectionClipDistance, 250.0f);
        EXPECT_EQ(reflector->fRefractionClipDistance, c.refractionClip) << int(c.version);
        EXPECT_EQ(reflector->oReflectionClearColor.iRGBA, c.clearColor) << int(c.version);
        EXPECT_EQ(reflector->fReflectionFogDensity, c.fogDensity) << int(c.version);
        EXPECT_EQ(reflector->iFlags, c.flags) << int(c.version);
        EXPECT_EQ(reflector->fReflectionFogParameter, c.fogParameter) << int(c.version);
        ASSERT_NE(reflector->GetReflectionRenderMap(), nullptr);
        // "Pack/Mirror" was created first, so it is entry 0.
        EXPECT_EQ(reflector->GetReflectionRenderMap(), aResources[0]);
        EXPECT_EQ(reflector->GetRefractionRenderMap() != nullptr, c.refractionMap) << int(c.version);
        ReleaseNow(object);
    }
    Kernel::GetInstance()->PopPackName();
    EXPECT_TRUE(Warnings().empty());
    // Six objects loaded this map and were released, so only the reference from creation is left.
    EXPECT_EQ(aResources[0]->GetRefCount(), 1u);
}

TEST_F(ObjectReflectorAttributesTest, AMissingRenderMapWarnsAndKeepsTheMap) {
    TestRenderMap* kept = NewMap("Kept");
    pReflector->SetReflectionRenderMap(kept);
    EXPECT_TRUE(LoadBytes(*pReflector, SectionBytes(RecordBytes().F32(5).Str("Nowhere").Str("")), 28));
    // A failed lookup leaves the slot's present map in place instead of emptying it, and the load
    // still returns true.
    EXPECT_EQ(pReflector->GetReflectionRenderMap(), kept);
    ASSERT_FALSE(Warnings().empty());
    // No pack name is pushed in this test, so the warning shows the name just as the record holds
    // it.
    EXPECT_EQ(Warnings().back(), "Could not load render map : 'Nowhere'");
}

TEST_F(ObjectReflectorAttributesTest, SaveLoadSaveIsByteIdentical) {
    NewMap("Mirror");
    NewMap("Water");
    RecordBytes section = Section32(250, 80, kColors, 0.5f, "Mirror", "Water");
    section.U32(0x9).F32(2).F32(3);
    ASSERT_TRUE(LoadBytes(*pReflector, SectionBytes(section), 52));
    // The byte comparison also covers fields that no test reads one by one, such as the fog
    // colours and the refraction fog density.
    EXPECT_EQ(SaveBytes(*pReflector), SectionBytes(section));

    // A block without maps writes empty names.
    ObjectReflectorAttributes plain;
    // The default colour value 0x000000FF, once for each of the four colours.
    const u32 black[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    RecordBytes defaults = Section32(1000, 1000, black, 0, "", "");
    defaults.U32(0).F32(0).F32(0);
    EXPECT_EQ(SaveBytes(plain), SectionBytes(defaults));
}

TEST_F(ObjectReflectorAttributesTest, TruncatedSectionsLoadCleanly) {
    NewMap("Mirror");
    const std::vector<u8> full = SectionBytes(RecordBytes().F32(1).F32(2).Str("Mirror").Str("Mirror").U32(3));
    // The cut falls at every byte position from 0 to one short of the full section, so numbers and
    // strings are also split in the middle.
    for (size_t size = 0; size < full.size(); ++size) {
        Object* object = NewObject();
        EXPECT_TRUE(LoadBytes(*Reflector(object), std::vector<u8>(full.begin(), full.begin() + size), 52)) << size;
        ReleaseNow(object);
    }
    // No cut may leak a reference: with every object released, the map is back at 1.
    EXPECT_EQ(aResources[0]->GetRefCount(), 1u);
}

TEST_F(ObjectReflectorAttributesTest, CopyTakesSettingsAndMaps) {
    TestRenderMap* map = NewMap("Mirror");
    Object* source = NewObject();
    ObjectReflectorAttributes* from = Reflector(source);
    from->SetReflectionRenderMap(map);
    from->iFlags = 0xF0 | 0x5;
    from->fReflectionClipOffset = 12.0f;
    from->fRefractionFogParameter = 0.75f;
    from->oRefractionClearColor = GFXColor(0x11223344u);
    // The source has 0xF5 and the target 0x3A, which differ in both halves. The expected 0x35
    // therefore shows which bits were taken and which were kept.
    pReflector->iFlags = 0x30 | 0xA;

    ASSERT_TRUE(pReflector->Copy(source));
    // Bits 0x1 to 0x8 come from the source; the others stay.
    EXPECT_EQ(pReflector->iFlags, 0x30u | 0x5u);
    EXPECT_EQ(pReflector->fReflectionClipOffset, 12.0f);
    EXPECT_EQ(pReflector->fRefractionFogParameter, 0.75f);
    EXPECT_EQ(pReflector->oRefractionClearColor, GFXColor(0x11223344u));
    EXPECT_EQ(pReflector->GetReflectionRenderMap(), map);
    // One reference from creation, one from the source's slot and one from the target's slot.
    EXPECT_EQ(map->GetRefCount(), 3u);

    // A source without reflector attributes changes nothing.
    Object* plain = NewObject(Object::kTypeDummy);
    // True means that nothing failed, not that anything was copied.
    EXPECT_TRUE(pReflector->Copy(plain));
    EXPECT_EQ(pReflector->GetReflectionRenderMap(), map);
    EXPECT_EQ(pReflector->fReflectionClipOffset, 12.0f);
}

TEST_F(ObjectReflectorAttributesTest, ReferenceSearches) {
    TestRenderMap* map = NewMap("Mirror");
    ResourceRefList list;
    // The result tells whether the search added an entry, so a block without maps gives false.
    EXPECT_FALSE(pReflector->SearchReferencedResources(Resource::kTypeAll, list, false, false));

    pReflector->SetReflectionRenderMap(map);
    pReflector->SetRefractionRenderMap(map);
    EXPECT_FALSE(pReflector->SearchReferencedResources(Resource::kTypeTexture, list, false, false));
    // Modified-only searches skip an unmodified map.
    EXPECT_FALSE(pReflector->SearchReferencedResources(Resource::kTypeAll, list, true, false));
    // The same map through both slots is listed once.
    EXPECT_TRUE(pReflector->SearchReferencedResources(Resource::kTypeRenderMap, list, false, false));
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list[0], ResourceRef(Resource::kTypeRenderMap, "Mirror"));
    // The map is in the list already, so nothing is added and the result is false.
    EXPECT_FALSE(pReflector->SearchReferencedResources(Resource::kTypeAll, list, false, false));

    map->SetModified(true);
    // The list is emptied first; with the old entry still in it, the next search would return
    // false whatever the modified state.
    list.RemoveAll();
    EXPECT_TRUE(pReflector->SearchReferencedResources(Resource::kTypeAll, list, true, false));
    EXPECT_EQ(list.GetCount(), 1u);
}

}  // namespace
