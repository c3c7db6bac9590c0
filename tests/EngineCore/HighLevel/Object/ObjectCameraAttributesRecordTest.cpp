/*
 * Checks how a camera's settings are read from and written to its section of an object record. The
 * tests build the bytes by hand, put them in the fixture's record file, have the camera load them
 * for a given version, and then look at its fields, warnings and the render map's reference count.
 * Loads within a test work on the same camera, and a value that a section lacks stays as it was,
 * so the order of the loads matters. The remaining tests cover copies, the search for referenced
 * resources and sections cut short at every length.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "tests/support/AttributeTestFixture.h"
#include "tests/support/RecordBytes.h"

using namespace Velmora::EngineCore;
using Velmora::Test::MemoryRecordFile;
using Velmora::Test::RecordBytes;

namespace {

// The camera section of the latest layout with the given render map name and focus range max.
RecordBytes Section(const std::string& renderMap, float focusMax = 400.0f) {
    // The lens comes first (field of view, near, far), then the map name, then nine effect
    // settings. Except for the focus range max in fourth place, each setting holds its own
    // position as its value: the first reads 1, the eighth 8 and the ninth 9, so a skipped or
    // swapped field shows at once.
    return RecordBytes()
        .Begin()
        .F32(0.5f)
        .F32(0.2f)
        .F32(500.0f)
        .Str(renderMap)
        .F32(1)
        .F32(2)
        .F32(3)
        .F32(focusMax)
        .F32(5)
        .F32(6)
        .F32(7)
        .F32(8)
        .F32(9)
        .End();
}

class ObjectCameraAttributesRecordTest : public AttributeBlockFixture<ObjectCameraAttributes, Object::kTypeCamera> {
protected:
    void SetUp() override {
        AttributeBlockFixture::SetUp();
        pCamera = pBlock;
    }
    // Replaces the file's contents, so each load starts at the beginning of its own bytes. The
    // version is passed beside them because the section does not contain it.
    bool Load(const RecordBytes& bytes, u8 version) {
        oFile.Load(bytes.Get());
        return pCamera->Load(oFile.Get(), version);
    }
    GFXRenderMap* MakeRenderMap(const char* name) {
        return static_cast<GFXRenderMap*>(NewResource(Resource::kTypeRenderMap, name));
    }
    // Compares the whole text, not a part of it.
    bool Warned(const std::string& text) {
        return std::find(Warnings().begin(), Warnings().end(), text) != Warnings().end();
    }

    ObjectCameraAttributes* pCamera = nullptr;
};

TEST_F(ObjectCameraAttributesRecordTest, FieldsByVersion) {
    // A version-18 section is empty and changes nothing.
    EXPECT_TRUE(Load(RecordBytes().Begin().End(), 18));
    EXPECT_FLOAT_EQ(pCamera->GetFieldOfView(), 0.38397244f);
    // The empty section is just its 4-byte header, and the load must still step over it.
    EXPECT_EQ(oFile.Get().GetPosition(), 4u);

    // Versions 27-35: lens and render map name, no effect settings.
    EXPECT_TRUE(Load(RecordBytes().Begin().F32(0.5f).F32(0.2f).F32(500.0f).Str("").End(), 30));
    EXPECT_FLOAT_EQ(pCamera->GetFieldOfView(), 0.5f);
    EXPECT_FLOAT_EQ(pCamera->GetNearDistance(), 0.2f);
    EXPECT_FLOAT_EQ(pCamera->GetFarDistance(), 500.0f);
    EXPECT_FLOAT_EQ(pCamera->fMotionBlurFactor, 0.0f);
    // New lens values make the projection out of date, so the load has to mark it.
    EXPECT_NE(pCamera->GetDirtyFlags() & ObjectCameraAttributes::kDirtyProjection, 0u);

    // Versions 36-38 lack only the velocity blur factor; a focus range max above 9999 is clamped.
    RecordBytes without = RecordBytes().Begin().F32(0.5f).F32(0.2f).F32(500.0f).Str("");
    // Eight settings instead of nine; the fourth, 20000, lies above the limit and must come back
    // as 9999.
    without.F32(1).F32(2).F32(3).F32(20000).F32(5).F32(6).F32(7).F32(8).End();
    EXPECT_TRUE(Load(without, 36));
    EXPECT_FLOAT_EQ(pCamera->fMotionBlurFactor, 1.0f);
    EXPECT_FLOAT_EQ(pCamera->fDepthBlurFocusRangeMax, 9999.0f);
    EXPECT_FLOAT_EQ(pCamera->fDistortionTiling, 8.0f);
    // Still 0, as no load so far has supplied it.
    EXPECT_FLOAT_EQ(pCamera->fVelocityBlurFactor, 0.0f);

    EXPECT_TRUE(Load(Section(""), 39));
    EXPECT_FLOAT_EQ(pCamera->fVelocityBlurFactor, 9.0f);
    // 400 is below the limit and is kept as read.
    EXPECT_FLOAT_EQ(pCamera->fDepthBlurFocusRangeMax, 400.0f);
    EXPECT_EQ(oFile.Get().GetPosition(), Section("").Size());
}

TEST_F(ObjectCameraAttributesRecordTest, RenderMapByNameBelowThePackFolder) {
    // Without a render map file the factory finds nothing: the camera says so and goes on.
    EXPECT_TRUE(Load(Section("Mirror"), 52));
    EXPECT_EQ(pCamera->GetRenderMap(), nullptr);
    EXPECT_TRUE(Warned("Could not load render map : 'Mirror'"));
    // The ninth setting follows the name in the section, so a map that cannot be found must not
    // end the load early.
    EXPECT_FLOAT_EQ(pCamera->fVelocityBlurFactor, 9.0f);

    // The record says "Mirror" and the pack folder is "Levels/", so the lookup must arrive at
    // "Levels/Mirror".
    GFXRenderMap* mirror = MakeRenderMap("Levels/Mirror");
    Kernel::GetInstance()->PushPackName(String("Levels/"));
    EXPECT_TRUE(Load(Section("Mirror"), 52));
    Kernel::GetInstance()->PopPackName();
    EXPECT_EQ(pCamera->GetRenderMap(), mirror);
    // One reference was there before the load and the camera adds one.
    EXPECT_EQ(mirror->GetRefCount(), 2u);
    // An empty name leaves the map as it is.
    EXPECT_TRUE(Load(Section(""), 52));
    EXPECT_EQ(pCamera->GetRenderMap(), mirror);

    oFile.Load({});
    ASSERT_TRUE(pCamera->Save(oFile.Get()));
    // The save writes the map's full name, not the short one that was read. Such a section loads
    // without the pack folder, but is not byte for byte the one that came in.
    EXPECT_EQ(oFile.Contents(), Section("Levels/Mirror").Get());
    pCamera->SetRenderMap(nullptr);
    EXPECT_EQ(mirror->GetRefCount(), 1u);
}

TEST_F(ObjectCameraAttributesRecordTest, CopyAndSearchTheRenderMap) {
    GFXRenderMap* mirror = MakeRenderMap("Mirror");
    pCamera->SetRenderMap(mirror);
    pCamera->fVelocityBlurFactor = 3.0f;
    Object* copy = Kernel::GetInstance()->GetObjectFactory()->CreateObject(pObject, 0);
    const ObjectCameraAttributes* other =
        static_cast<ObjectCameraAttributes*>(copy->GetAttributes(Object::kTypeCamera));
    EXPECT_EQ(other->GetRenderMap(), mirror);
    EXPECT_FLOAT_EQ(other->fVelocityBlurFactor, 3.0f);
    // One reference from the map's making, one from the camera and one from its copy.
    EXPECT_EQ(mirror->GetRefCount(), 3u);

    ResourceRefList list;
    // The result tells whether the call added something to the list, not whether the camera has a
    // map. A search for textures finds nothing, as the map is listed under its own type.
    EXPECT_FALSE(pCamera->SearchReferencedResources(Resource::kTypeTexture, list, false, false));
    EXPECT_FALSE(pCamera->SearchReferencedResources(Resource::kTypeAll, list, true, false));  // not modified
    EXPECT_TRUE(pCamera->SearchReferencedResources(Resource::kTypeRenderMap, list, false, false));
    EXPECT_FALSE(copy->SearchReferencedResources(Resource::kTypeAll, list, false, false));  // already listed
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list[0], ResourceRef(Resource::kTypeRenderMap, String("Mirror")));

    copy->Release();
    // Each camera gives back its reference as it goes: the copy takes the count from 3 to 2, and
    // destroying the attributes takes it to 1.
    EXPECT_EQ(mirror->GetRefCount(), 2u);
    pObject->DestroyAttributes(Object::kTypeCamera, false);
    EXPECT_EQ(mirror->GetRefCount(), 1u);
    pObject->CreateAttributes(Object::kTypeCamera, false);
    // pCamera pointed at the block just destroyed, so it has to be fetched again from the new one.
    pCamera = static_cast<ObjectCameraAttributes*>(pObject->GetAttributes(Object::kTypeCamera));
}

// Every prefix of a section inside an enclosing one: values not fully present keep theirs.
TEST_F(ObjectCameraAttributesRecordTest, TruncatedSections) {
    const std::vector<u8> full = RecordBytes().Section(Section("Mirror")).Get();
    // Runs from no bytes at all up to and including the complete section.
    for (size_t size = 0; size <= full.size(); ++size) {
        std::vector<u8> cut(full.begin(), full.begin() + size);
        oFile.Load(cut);
        MemoryRecordFile& file = oFile;
        file.Get().BeginReadSection();
        // The result is not checked, since it may differ with the place of the cut; the loop asks
        // only that each length is survived.
        pCamera->Load(file.Get(), 52);
        file.Get().EndReadSection();
    }
    // The last field cut in half keeps its value.
    oFile.Load(std::vector<u8>(full.begin(), full.end() - 2));
    // The loop's last pass read the complete section and left 9 here, so the field is reset to
    // show that the next load does not touch it.
    pCamera->fVelocityBlurFactor = 0.0f;
    oFile.Get().BeginReadSection();
    // A section that is too short is not a failure: the load returns true, keeps the eighth value,
    // which is fully present, and leaves a warning.
    EXPECT_TRUE(pCamera->Load(oFile.Get(), 52));
    oFile.Get().EndReadSection();
    EXPECT_FLOAT_EQ(pCamera->fVelocityBlurFactor, 0.0f);
    EXPECT_FLOAT_EQ(pCamera->fDistortionTiling, 8.0f);
    EXPECT_TRUE(Warned("Camera section of an object record is too short"));
}

}  // namespace
