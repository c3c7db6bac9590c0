/*
 * Checks the triangle list of an occluder block: its local and world boxes, its record format and
 * copying between objects. Records are built in memory, fed to Load through the fixture's file,
 * and compared with the bytes that saving gives back. Load appends to the list and refreshes the
 * local box, Copy replaces the list, and AddTriangle leaves the box stale until
 * ComputeLocalBoundingBox is called.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineCore/HighLevel/Object/ObjectOccluderAttributes.h"
#include "tests/support/AttributeTestFixture.h"
#include "tests/support/MathTestSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Test::RecordBytes;
using Velmora::Test::VectorsNear;

namespace {

class ObjectOccluderAttributesTest : public AttributeTestFixture {
protected:
    ObjectOccluderAttributes* NewOccluder() { return NewBlock<ObjectOccluderAttributes>(Object::kTypeOccluder); }
    // Gives the section's content without its outer length: a count and six corners, 4 + 72 = 76
    // bytes. The corners span (-1, -4, -5) to (1, 2, 3), the box that the tests below expect.
    static RecordBytes TwoTriangles() {
        return RecordBytes()
            .U32(2)
            .Vec3(0, 0, 0)
            .Vec3(1, 0, 0)
            .Vec3(0, 2, 0)
            .Vec3(-1, 0, 3)
            .Vec3(0, -4, 0)
            .Vec3(0, 0, -5);
    }
};

TEST_F(ObjectOccluderAttributesTest, LocalAndWorldBoxes) {
    ObjectOccluderAttributes* occluder = NewOccluder();
    Object* object = occluder->GetObject();
    // Filled with other values beforehand, so the zeros below show that a call returning false
    // still resets the box.
    Box box(Vector3(5, 5, 5), Vector3(6, 6, 6));
    // Without triangles there is no box.
    occluder->ComputeLocalBoundingBox();
    EXPECT_FALSE(occluder->ComputeBoundingBox(box));
    EXPECT_EQ(box.min, Vector3(0, 0, 0));
    EXPECT_EQ(box.max, Vector3(0, 0, 0));

    occluder->AddTriangle(Vector3(1, 1, 1), Vector3(2, 1, 1), Vector3(1, 3, 1));
    occluder->AddTriangle(Vector3(1, 1, 1), Vector3(1, 1, -2), Vector3(1, 1, 1));
    EXPECT_EQ(occluder->GetLocalBoundingBox().max, Vector3(0, 0, 0));  // not updated by AddTriangle
    occluder->ComputeLocalBoundingBox();
    EXPECT_EQ(occluder->GetLocalBoundingBox().min, Vector3(1, 1, -2));
    EXPECT_EQ(occluder->GetLocalBoundingBox().max, Vector3(2, 3, 1));

    // Scale, then a quarter turn about Y, then translation.
    object->GetTransform().SetScale(Vector3(2, 1, 1));
    object->GetTransform().SetRotation(Quaternion().SetAxisAngle(Vector3(0, 1, 0), 1.5707963f), kGlobalSpace);
    object->GetTransform().SetTranslation(Vector3(10, 0, 0), kGlobalSpace);
    object->Update(true);
    ASSERT_TRUE(occluder->ComputeBoundingBox(box));
    // The expected box is built from all eight corners, since a rotation can make any of them the
    // outermost. The scale comes first, so a local x range of 1 to 2 becomes 2 to 4 before the
    // turn. The limits start out reversed, so the first corner replaces both.
    Vector3 expectedMin(1e9f, 1e9f, 1e9f), expectedMax(-1e9f, -1e9f, -1e9f);
    for (unsigned i = 0; i < 8; ++i) {
        Vector3 corner = occluder->GetLocalBoundingBox().GetCorner(i);
        corner = Vector3(corner.x * 2, corner.y, corner.z);
        corner = Transform::RotateVector(object->GetTransform().GetRotation(), corner) + Vector3(10, 0, 0);
        for (unsigned a = 0; a < 3; ++a) {
            expectedMin[a] = std::fmin(expectedMin[a], corner[a]);
            expectedMax[a] = std::fmax(expectedMax[a], corner[a]);
        }
    }
    EXPECT_TRUE(VectorsNear(box.min, expectedMin, 1e-5f));
    EXPECT_TRUE(VectorsNear(box.max, expectedMax, 1e-5f));
    EXPECT_TRUE(VectorsNear(object->GetBoundingBox().min, expectedMin, 1e-5f));
}

TEST_F(ObjectOccluderAttributesTest, LoadAppendsSaveRoundTrips) {
    ObjectOccluderAttributes* occluder = NewOccluder();
    const std::vector<u8> record = RecordBytes().Section(TwoTriangles()).Get();
    // The version is not consulted: an old and a new record read alike, and a second load doubles.
    oFile.Load(record);
    ASSERT_TRUE(occluder->Load(oFile.Get(), 1));
    oFile.Load(record);
    ASSERT_TRUE(occluder->Load(oFile.Get(), 52));
    ASSERT_EQ(occluder->GetTriangleCount(), 4u);
    // Index 3 is the second triangle of the second load, which shows that the new entries went
    // behind the old ones.
    EXPECT_EQ(occluder->GetTriangleAt(3).c, Vector3(0, 0, -5));
    EXPECT_EQ(occluder->GetLocalBoundingBox().min, Vector3(-1, -4, -5));
    EXPECT_EQ(occluder->GetLocalBoundingBox().max, Vector3(1, 2, 3));

    // A fresh block is needed here, as the first one now holds four triangles and would save a
    // longer record.
    ObjectOccluderAttributes* single = NewOccluder();
    oFile.Load(record);
    ASSERT_TRUE(single->Load(oFile.Get(), 52));
    EXPECT_EQ(SaveBytes(*single), record);
}

TEST_F(ObjectOccluderAttributesTest, DamagedSectionsLoadOnlyWholeTriangles) {
    const std::vector<u8> full = RecordBytes().Section(TwoTriangles()).Get();
    for (size_t size = 0; size < full.size(); ++size) {
        ObjectOccluderAttributes* occluder = NewOccluder();
        oFile.Load(std::vector<u8>(full.begin(), full.begin() + size));
        EXPECT_TRUE(occluder->Load(oFile.Get(), 52));
        // The outer length, the count and one triangle take 4 + 4 + 36 = 44 bytes, so cuts of 0 to
        // 43 bytes give no triangle and 44 to 79 give one. Load returns true throughout, so only
        // the count tells how much was read.
        EXPECT_EQ(occluder->GetTriangleCount(), size < 4 + 4 + 36 ? 0u : (size < full.size() ? 1u : 2u));
    }
    // A count far beyond the section's bytes reads the triangles that are there.
    ObjectOccluderAttributes* occluder = NewOccluder();
    oFile.Load(RecordBytes().Section(RecordBytes().U32(0xFFFFFFFF).Vec3(1, 2, 3).Vec3(4, 5, 6).Vec3(7, 8, 9)).Get());
    EXPECT_TRUE(occluder->Load(oFile.Get(), 52));
    EXPECT_EQ(occluder->GetTriangleCount(), 1u);
}

TEST_F(ObjectOccluderAttributesTest, CopyReplacesTheTriangles) {
    ObjectOccluderAttributes* source = NewOccluder();
    oFile.Load(RecordBytes().Section(TwoTriangles()).Get());
    ASSERT_TRUE(source->Load(oFile.Get(), 52));
    ObjectOccluderAttributes* target = NewOccluder();
    target->AddTriangle(Vector3(9, 9, 9), Vector3(9, 9, 9), Vector3(9, 9, 9));
    ASSERT_TRUE(target->Copy(source->GetObject()));
    EXPECT_EQ(SaveBytes(*target), SaveBytes(*source));
    // The box matches the new triangles without a separate compute call, unlike after AddTriangle.
    EXPECT_EQ(target->GetLocalBoundingBox().min, Vector3(-1, -4, -5));

    // A source without an occluder block leaves the list empty.
    ASSERT_TRUE(target->Copy(NewObject(Object::kTypeDummy)));
    EXPECT_EQ(target->GetTriangleCount(), 0u);
}

}  // namespace
