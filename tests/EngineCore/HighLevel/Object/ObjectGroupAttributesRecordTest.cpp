/*
 * Covers how a group's children are read from a record, duplicated and written back. The load test
 * builds a child list by hand with RecordBytes, feeds it to a group's attributes, then copies
 * another group over the result; the save test writes two children and inspects the raw bytes. The
 * factory's pool count shows whether replaced children and released groups are given back.
 */
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/ObjectRecordFixture.h"
#include "tests/support/RecordBytes.h"

using namespace Velmora::EngineCore;
using Velmora::Test::MemoryRecordFile;
using Velmora::Test::ObjectRecordFields;
using Velmora::Test::RecordBytes;
using Velmora::Test::WriteObjectRecord;

namespace {

class ObjectGroupAttributesRecordTest : public KernelTestFixture {
protected:
    ObjectFactory* Factory() { return Kernel::GetInstance()->GetObjectFactory(); }
};

TEST_F(ObjectGroupAttributesRecordTest, EmptyChildSectionsStandForNoChild) {
    ObjectRecordFields child;
    child.iID = 3;
    // The count of 3 covers the child sections that follow, empty ones included. Only the middle
    // one holds a record, so one child is expected, at index 0.
    const RecordBytes section = RecordBytes()
                                    .Begin()
                                    .U32(3)
                                    .Section(RecordBytes())
                                    .Section(WriteObjectRecord(child))
                                    .Section(RecordBytes())
                                    .End();
    MemoryRecordFile file;
    file.Load(section.Get());
    Object* group = Factory()->CreateObject(Object::kTypeGroup, 0);
    EXPECT_TRUE(group->GetGroupAttributes()->Load(file.Get(), 52));
    EXPECT_EQ(file.Get().GetPosition(), section.Size());
    ObjectGroupAttributes* children = group->GetGroupAttributes();
    ASSERT_EQ(children->GetSubObjectCount(), 1u);
    EXPECT_EQ(children->GetSubObjectAt(0)->GetID(), 3u);
    EXPECT_EQ(children->GetSubObjectAt(0)->GetReferenceCount(), 1u);  // the parent link's

    // A copy replaces the children with duplicates; the old ones go.
    Object* other = Factory()->CreateObject(Object::kTypeGroup, 0);
    Object* a = Factory()->CreateObject(Object::kTypeCamera, 8);
    Object* b = Factory()->CreateObject(Object::kTypeDummy, 9);
    other->GetGroupAttributes()->AddSubObject(a, false, kInvalidIndex);
    other->GetGroupAttributes()->AddSubObject(b, false, kInvalidIndex);
    a->Release();
    b->Release();
    EXPECT_TRUE(children->Copy(other));
    ASSERT_EQ(children->GetSubObjectCount(), 2u);
    EXPECT_EQ(children->GetSubObjectAt(0)->GetType(), static_cast<u32>(Object::kTypeCamera));
    EXPECT_EQ(children->GetSubObjectAt(1)->GetID(), 0u);  // copies get no ID
    // Six objects are in use: the two groups, a and b under the other group, and their two
    // duplicates. The loaded child with ID 3 has gone back.
    EXPECT_EQ(Factory()->GetPoolUsedCount(), 6u);
    other->Release();
    group->Release();
    EXPECT_EQ(Factory()->GetPoolUsedCount(), 0u);
}

TEST_F(ObjectGroupAttributesRecordTest, SaveWritesTheChildrenInOrder) {
    Object* group = Factory()->CreateObject(Object::kTypeGroup, 1);
    // The IDs run downwards so that children sorted by ID would not pass for children in list
    // order.
    for (u32 id : {4u, 2u}) {
        Object* child = Factory()->CreateObject(Object::kTypeDummy, id);
        group->GetGroupAttributes()->AddSubObject(child, false, kInvalidIndex);
        child->Release();
    }
    MemoryRecordFile file;
    ASSERT_TRUE(group->GetGroupAttributes()->Save(file.Get()));
    const std::vector<u8> bytes = file.Contents();
    ASSERT_GT(bytes.size(), 16u);
    u32 count = 0, firstSize = 0, firstID = 0;
    std::memcpy(&count, &bytes[4], 4);
    std::memcpy(&firstSize, &bytes[8], 4);
    // The section size is at byte 0, the child count at 4, the first child's size at 8 and its
    // record from 12. The ID sits 8 bytes into that record, at byte 20.
    std::memcpy(&firstID, &bytes[12 + 8], 4);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(firstID, 4u);
    // Both children are dummies, so the first one's size serves for both, each with its own 4-byte
    // size in front.
    EXPECT_EQ(bytes.size(), 4 + 4 + 2 * (4 + firstSize));
    group->Release();
}

}  // namespace
