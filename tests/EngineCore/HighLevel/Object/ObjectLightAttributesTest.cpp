/*
 * Tests the light block of an object: its defaults, the range and box it derives from the object's
 * transform, and its record across format versions. Record bodies are built by hand with
 * RecordBytes, loaded through LoadLight at a chosen version and compared field by field. Save has
 * no version argument and writes the newest layout, so round trips compare the bytes of two saves.
 * The range is not a stored setting here; it comes from the scales of the object and its
 * ancestors.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EngineCore/HighLevel/Object/ObjectLightAttributes.h"
#include "tests/support/AttributeTestFixture.h"
#include "tests/support/MathTestSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Test::RecordBytes;
using Velmora::Test::VectorsNear;

namespace {

// The layout that Save writes, so bytes from SaveBytes have to be loaded back at this version.
const u8 kNewestVersion = 52;

class ObjectLightAttributesTest : public AttributeTestFixture {
protected:
    ObjectLightAttributes* NewLight() { return NewBlock<ObjectLightAttributes>(Object::kTypeLight); }
    // Loads the section at the version into a new light, checking that it consumed the section.
    ObjectLightAttributes* LoadLight(const RecordBytes& section, u8 version) {
        ObjectLightAttributes* light = NewLight();
        oFile.Load(SectionThenMarker(section));
        EXPECT_TRUE(light->Load(oFile.Get(), version));
        EXPECT_TRUE(AtSectionEnd(oFile)) << "the section end was not kept";
        return light;
    }
};

TEST_F(ObjectLightAttributesTest, DefaultsOfANewBlock) {
    Object* object = NewObject(Object::kTypeLight);
    ASSERT_EQ(object->GetType(), static_cast<u32>(Object::kTypeLight));
    const ObjectLightAttributes* light = static_cast<ObjectLightAttributes*>(object->GetAttributes(Object::kTypeLight));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetObject(), object);
    EXPECT_EQ(light->GetType(), ObjectLightAttributes::kTypeNone);
    EXPECT_EQ(light->GetClipMask(), 1u);
    EXPECT_EQ(light->GetFlags(), 0u);
    EXPECT_EQ(light->GetColor().iRGBA, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(light->GetRange(), 1.0f);
    float rect[4];
    light->GetShadowClipRect(rect[0], rect[1], rect[2], rect[3]);
    EXPECT_EQ(std::vector<float>(rect, rect + 4), (std::vector<float>{-1, -1, 1, 1}));
    EXPECT_FLOAT_EQ(light->GetAttenuationLinearFactor(), 1.0f);
    EXPECT_FLOAT_EQ(light->GetAttenuationQuadraticFactor(), 0.3f);
    EXPECT_FLOAT_EQ(light->GetAttenuationCutOff(), 0.01f);
}

TEST_F(ObjectLightAttributesTest, RangeFollowsTheMeanScaleOfTheObjectAndItsAncestors) {
    ObjectLightAttributes* light = NewLight();
    Object* object = light->GetObject();
    object->GetTransform().SetScale(Vector3(2, 2, 2));
    EXPECT_FLOAT_EQ(light->GetRange(), 2.0f);

    Object* parent = NewObject(Object::kTypeDummy);
    Object* grandparent = NewObject(Object::kTypeDummy);
    parent->GetTransform().SetScale(Vector3(1, 2, 3));       // mean 2
    grandparent->GetTransform().SetScale(Vector3(0.5f, 0.5f, 2.0f));  // mean 1
    ASSERT_TRUE(object->SetParent(parent, false));
    ASSERT_TRUE(parent->SetParent(grandparent, false));
    // The object's mean scale 2 times the parent's 2 times the grandparent's 1 gives 4; with the
    // grandparent at 3 it becomes 12. No update runs in between, so the range has to follow the
    // scales as they stand.
    EXPECT_FLOAT_EQ(light->GetRange(), 4.0f);
    grandparent->GetTransform().SetScale(Vector3(3, 3, 3));
    EXPECT_FLOAT_EQ(light->GetRange(), 12.0f);
    parent->SetParent(nullptr, false);
    object->SetParent(nullptr, false);
}

TEST_F(ObjectLightAttributesTest, PointLightBoxSpansTheRangeAroundTheObject) {
    ObjectLightAttributes* light = NewLight();
    Object* object = light->GetObject();
    object->GetTransform().SetTranslation(Vector3(1, 2, 3), kGlobalSpace);
    object->GetTransform().SetScale(Vector3(1, 2, 3));
    // Starts away from zero so that the check below proves the call wrote the box even though it
    // returned false.
    Box box(Vector3(7, 7, 7), Vector3(8, 8, 8));

    // Not a point light: a zero box.
    EXPECT_FALSE(light->ComputeBoundingBox(box));
    EXPECT_TRUE(VectorsNear(box.min, Vector3(0, 0, 0), 0) && VectorsNear(box.max, Vector3(0, 0, 0), 0));
    light->SetType(ObjectLightAttributes::kTypeDirectional);
    EXPECT_FALSE(light->ComputeBoundingBox(box));

    light->SetType(ObjectLightAttributes::kTypePoint);
    ASSERT_TRUE(light->ComputeBoundingBox(box));
    // The uneven scale 1, 2, 3 averages 2, so the box runs 2 to each side of (1, 2, 3) on all
    // three axes. Scaling each axis by its own factor would give 0 to 2 in x instead.
    EXPECT_TRUE(VectorsNear(box.min, Vector3(-1, 0, 1), 1e-6f));
    EXPECT_TRUE(VectorsNear(box.max, Vector3(3, 4, 5), 1e-6f));

    // The object's own bounding volumes take the light's box.
    object->Update(true);
    EXPECT_TRUE(VectorsNear(object->GetBoundingBox().min, Vector3(-1, 0, 1), 1e-6f));
    EXPECT_TRUE(VectorsNear(object->GetBoundingBox().max, Vector3(3, 4, 5), 1e-6f));
}

TEST_F(ObjectLightAttributesTest, LoadsEveryVersionGate) {
    // A record body for one version and the values a light must hold after loading it. A value
    // that the body does not carry is expected at its new-block default.
    struct Case {
        u8 version;
        RecordBytes section;
        u16 type, clipMask;
        u32 flags;
        float linear, quadratic, cutOff;
    };
    const u32 kAttenuationActive = 0x20 | 0x4;
    // In the first case type 0x00010001 keeps its low half, 1, and flags 0x21 lose 0x20 and gain
    // the active bit 0x4, giving 0x5. At version 18 the active bit is no longer added, so 0x1
    // stays 0x1. At 24 bit 0x20 survives and its two factors are read.
    const Case cases[] = {
        // Old records: a u32 type (low 16 bits), the clip mask keeps its value; bit 0x20 is
        // dropped up to version 23 and the light becomes active up to version 17.
        {10, RecordBytes().U32(0x00010001).Color(1, 2, 3, 4).U32(0x21), 1, 1, 0x5, 1.0f, 0.3f, 0.01f},
        {17, RecordBytes().U32(2).Color(1, 2, 3, 4).U32(0x0), 2, 1, 0x4, 1.0f, 0.3f, 0.01f},
        {18, RecordBytes().U32(2).Color(1, 2, 3, 4).U32(0x1), 2, 1, 0x1, 1.0f, 0.3f, 0.01f},
        {20, RecordBytes().U32(1).Color(1, 2, 3, 4).U32(0x20), 1, 1, 0x0, 1.0f, 0.3f, 0.01f},
        {23, RecordBytes().U32(1).Color(1, 2, 3, 4).U32(0x24), 1, 1, 0x4, 1.0f, 0.3f, 0.01f},
        // From version 24 the flag brings two factors, from 52 the cut-off too.
        {24, RecordBytes().U32(1).Color(1, 2, 3, 4).U32(kAttenuationActive).F32(2).F32(3), 1, 1, kAttenuationActive,
         2.0f, 3.0f, 0.01f},
        {44, RecordBytes().U32(1).Color(1, 2, 3, 4).U32(0x4), 1, 1, 0x4, 1.0f, 0.3f, 0.01f},
        {45, RecordBytes().U16(2).U16(0x8001).Color(1, 2, 3, 4).U32(kAttenuationActive).F32(2).F32(3), 2, 0x8001,
         kAttenuationActive, 2.0f, 3.0f, 0.01f},
        {51, RecordBytes().U16(1).U16(6).Color(1, 2, 3, 4).U32(0x1), 1, 6, 0x1, 1.0f, 0.3f, 0.01f},
        {52, RecordBytes().U16(1).U16(6).Color(1, 2, 3, 4).U32(kAttenuationActive).F32(2).F32(3).F32(0.5f), 1, 6,
         kAttenuationActive, 2.0f, 3.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.version));
        const ObjectLightAttributes* light = LoadLight(c.section, c.version);
        EXPECT_EQ(light->GetType(), c.type);
        EXPECT_EQ(light->GetClipMask(), c.clipMask);
        EXPECT_EQ(light->GetColor(), GFXColor(1, 2, 3, 4));
        EXPECT_EQ(light->GetFlags(), c.flags);
        EXPECT_FLOAT_EQ(light->GetAttenuationLinearFactor(), c.linear);
        EXPECT_FLOAT_EQ(light->GetAttenuationQuadraticFactor(), c.quadratic);
        EXPECT_FLOAT_EQ(light->GetAttenuationCutOff(), c.cutOff);
        // The record carries no range, so an unscaled object gives 1 at each version.
        EXPECT_FLOAT_EQ(light->GetRange(), 1.0f);
    }
}

TEST_F(ObjectLightAttributesTest, SaveWritesTheNewestLayoutAndRoundTrips) {
    ObjectLightAttributes* light = NewLight();
    light->SetType(ObjectLightAttributes::kTypePoint);
    light->SetClipMask(0x0102);
    light->SetColor(GFXColor(10, 20, 30, 40));
    light->SetFlags(0x24);
    light->SetAttenuation(2.0f, 0.5f, 0.25f);
    const std::vector<u8> saved = SaveBytes(*light);
    EXPECT_EQ(saved, RecordBytes()
                         .Section(RecordBytes().U16(1).U16(0x0102).Color(10, 20, 30, 40).U32(0x24).F32(2).F32(0.5f).F32(
                             0.25f))
                         .Get());

    // Loaded back at the newest version, it writes the same bytes.
    ObjectLightAttributes* copy = NewLight();
    oFile.Load(saved);
    ASSERT_TRUE(copy->Load(oFile.Get(), kNewestVersion));
    EXPECT_EQ(SaveBytes(*copy), saved);

    // Every older gate, loaded and saved, reloads to the same bytes again.
    for (u8 version : {10, 23, 24, 44, 45, 51}) {
        SCOPED_TRACE(static_cast<int>(version));
        RecordBytes section;
        // Up to version 44 the type is one u32; from 45 the same four bytes split into a u16 type
        // and a u16 clip mask.
        if (version <= 44)
            section.U32(2);
        else
            section.U16(2).U16(3);
        // The same tail is written for each version, although 10 and 23 drop bit 0x20 and read no
        // factors. The two floats are then left over in the section, and the load must still
        // finish at the section's end.
        section.Color(5, 6, 7, 8).U32(0x20).F32(4).F32(5);
        const std::vector<u8> first = SaveBytes(*LoadLight(section, version));
        ObjectLightAttributes* reloaded = NewLight();
        oFile.Load(first);
        ASSERT_TRUE(reloaded->Load(oFile.Get(), kNewestVersion));
        // Compared with the first save, not with the old section, because that save has already
        // turned the data into the newest layout.
        EXPECT_EQ(SaveBytes(*reloaded), first);
    }
}

TEST_F(ObjectLightAttributesTest, SavingADynamicLightDropsItsAttenuation) {
    ObjectLightAttributes* light = NewLight();
    light->SetType(ObjectLightAttributes::kTypePoint);
    light->SetFlags(ObjectLightAttributes::kFlagDynamic | ObjectLightAttributes::kFlagAttenuation);
    // The expected body stops after the flags: with the attenuation bit gone, no factors follow.
    EXPECT_EQ(SaveBytes(*light), SectionBytes(RecordBytes().U16(1).U16(1).Color(255, 255, 255, 255).U32(0x1)));
    // Save clears the bit on the light itself and not just in the bytes, so a caller finds the
    // flags changed after saving.
    EXPECT_EQ(light->GetFlags(), static_cast<u32>(ObjectLightAttributes::kFlagDynamic));
}

TEST_F(ObjectLightAttributesTest, TruncatedSectionsLoadCleanly) {
    const std::vector<u8> full =
        RecordBytes().Section(RecordBytes().U16(1).U16(6).Color(1, 2, 3, 4).U32(0x20).F32(2).F32(3).F32(0.5f)).Get();
    // Cuts the section at each length from nothing to one byte short, so the data ends inside the
    // size, inside a value or between two values. Load must still return true.
    for (size_t size = 0; size < full.size(); ++size) {
        ObjectLightAttributes* light = NewLight();
        oFile.Load(std::vector<u8>(full.begin(), full.begin() + size));
        EXPECT_TRUE(light->Load(oFile.Get(), kNewestVersion));
    }
}

TEST_F(ObjectLightAttributesTest, CopyTakesEverySetting) {
    ObjectLightAttributes* source = NewLight();
    source->SetType(ObjectLightAttributes::kTypePoint);
    source->SetClipMask(7);
    source->SetColor(GFXColor(9, 8, 7, 6));
    source->SetFlags(0x25);
    source->SetShadowClipRect(-0.5f, -0.25f, 0.25f, 0.5f);
    source->SetAttenuation(3, 4, 5);
    ObjectLightAttributes* target = NewLight();
    ASSERT_TRUE(target->Copy(source->GetObject()));
    EXPECT_EQ(SaveBytes(*target), SaveBytes(*source));
    float rect[4];
    // The clip rectangle is not part of the saved record, so the byte comparison above cannot show
    // it and it is read directly.
    target->GetShadowClipRect(rect[0], rect[1], rect[2], rect[3]);
    EXPECT_EQ(std::vector<float>(rect, rect + 4), (std::vector<float>{-0.5f, -0.25f, 0.25f, 0.5f}));

    // A source without a light block changes nothing.
    EXPECT_TRUE(target->Copy(NewObject(Object::kTypeDummy)));
    // Still the 7 taken from the first source. The missing block counts as success, not as an
    // error.
    EXPECT_EQ(target->GetClipMask(), 7u);
}

}  // namespace
