/*
 * Checks how whole objects are read from and written to versioned records, and how they are copied
 * and searched for references. Most tests fill an ObjectRecordFields, turn it into bytes with
 * WriteObjectRecord, load these into a fresh object through the fixture and compare the result;
 * others build objects through the factory and save or copy them. The fixture's single memory file
 * carries both directions, so a load or save replaces what it held before. Tests release the
 * objects and resources they create, and several end by checking that the object pool is empty and
 * that reference counts are back at one.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/ObjectRecordFixture.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TestResource.h"

using namespace Velmora::EngineCore;
using Velmora::Test::MemoryRecordFile;
using Velmora::Test::ObjectRecordFields;
using Velmora::Test::RecordBytes;
using Velmora::Test::TestResource;
using Velmora::Test::WriteObjectRecord;

namespace {

typedef std::vector<u8> Bytes;

// A camera section of the current version: lens, no render map, effects.
RecordBytes CameraBody() {
    return RecordBytes()
        .F32(0.5f)
        .F32(0.2f)
        .F32(500.0f)
        .Str("")
        .F32(1)
        .F32(2)
        .F32(3)
        .F32(400)
        .F32(5)
        .F32(6)
        .F32(7)
        .F32(8)
        .F32(9);
}

class ObjectRecordTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        ResourceFactory* resources = Kernel::GetInstance()->GetResourceFactory();
        resources->SetCreateFunction(Resource::kTypeAnimClip, TestResource::Create<Resource::kTypeAnimClip>);
        resources->SetCreateFunction(Resource::kTypeSound, TestResource::Create<Resource::kTypeSound>);
    }
    ObjectFactory* Factory() { return Kernel::GetInstance()->GetObjectFactory(); }
    // A loaded object (its reference is the caller's); the load result in loaded.
    Object* LoadRecord(const Bytes& bytes, bool* loaded = nullptr) {
        oFile.Load(bytes);
        Object* object = Factory()->CreateObject(Object::kTypeDummy, 0);
        const bool result = object->Load(oFile.Get());
        if (loaded) *loaded = result;
        return object;
    }
    // Empties the shared file before writing, so the result holds this record and nothing else.
    // The bytes are returned by value and can go straight into LoadRecord, which overwrites the
    // file.
    Bytes SaveRecord(Object* object) {
        oFile.Load({});
        EXPECT_TRUE(object->Save(oFile.Get()));
        return oFile.Contents();
    }
    // A registered persistent resource of the type (the factory's reference stays with it).
    Resource* Persistent(Resource::Type type, const char* name) {
        return Kernel::GetInstance()->GetResourceFactory()->CreatePersistantResource(type, String(name));
    }
    // Compares the whole text, so a warning with another name or ending does not count.
    bool Warned(const std::string& text) {
        return std::find(Warnings().begin(), Warnings().end(), text) != Warnings().end();
    }

    MemoryRecordFile oFile;
};

// A version to load together with the values expected afterwards. The deactivation distance is
// compared with the activation distance too, since both come out equal here.
struct VersionCase {
    u8 iVersion;
    float fDeactivation, fNear, fFar, fFade;
    u32 iTransformFlags;
    float fShearX;
};

// What each record version carries: fields it lacks keep the fresh object's values (100, 100,
// 125, 0.5, all inheritance flags, no shear).
TEST_F(ObjectRecordTest, RecordVersionsAcrossTheGates) {
    // The values change where a version starts to carry a field: distance 50 by 21, near 60 by 24,
    // far 80 and fade 0.25 by 30, shear by 35. At 24 the far distance is not stored and becomes
    // near + 5 = 65.
    const VersionCase cases[] = {
        {7, 100, 100, 125, 0.5f, 0x1F0000, 0},   {15, 100, 100, 125, 0.5f, 0xB0000, 0},
        {21, 50, 100, 125, 0.5f, 0x130000, 0},   {24, 50, 60, 65, 0.5f, 0x130000, 0},
        {30, 50, 60, 80, 0.25f, 0x130000, 0},    {35, 50, 60, 80, 0.25f, 0x130000, 0.5f},
        {44, 50, 60, 80, 0.25f, 0x130000, 0.5f}, {52, 50, 60, 80, 0.25f, 0x130000, 0.5f},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.iVersion));
        ObjectRecordFields fields;
        fields.iVersion = c.iVersion;
        // Version 7 stores a type number, where 1 means a camera; later versions store the type
        // mask itself.
        fields.iType = c.iVersion <= 7 ? 1u : static_cast<u32>(Object::kTypeCamera);
        fields.iTransformFlags = 0x130000;  // from version 20 on, the stored word is kept as it is
        fields.aAttributes.push_back(CameraBody());
        if (c.iVersion >= 44) fields.aLinked.push_back({Resource::kTypeAnimClip, "Walk"});
        // Registered for the old versions too, so a link count of 0 there comes from the record
        // and not from a failed lookup.
        Resource* walk = Persistent(Resource::kTypeAnimClip, "Walk");
        bool loaded = false;
        Object* object = LoadRecord(WriteObjectRecord(fields).Get(), &loaded);
        EXPECT_TRUE(loaded);
        // The load must end exactly at the record's last byte. A field read under the wrong
        // version would shift the position.
        EXPECT_EQ(oFile.Get().GetPosition(), WriteObjectRecord(fields).Size());
        EXPECT_EQ(object->GetType(), static_cast<u32>(Object::kTypeCamera));
        EXPECT_EQ(object->GetID(), 7u);
        EXPECT_FLOAT_EQ(object->GetActivationDistance(), c.fDeactivation);
        EXPECT_FLOAT_EQ(object->GetDeactivationDistance(), c.fDeactivation);
        EXPECT_FLOAT_EQ(object->GetClippingNearDistance(), c.fNear);
        EXPECT_FLOAT_EQ(object->GetClippingFarDistance(), c.fFar);
        EXPECT_FLOAT_EQ(object->GetClippingFadeTime(), c.fFade);
        const Transform& transform = object->GetTransform();
        EXPECT_EQ(transform.GetFlags() & Transform::kFlagAllInheritance, c.iTransformFlags);
        // A loaded transform has new local values, so it must be marked for recomputing.
        EXPECT_TRUE(transform.IsOutOfDate());
        EXPECT_FLOAT_EQ(transform.GetTranslation().z, 3.0f);
        EXPECT_FLOAT_EQ(transform.GetScale().x, 2.0f);
        EXPECT_FLOAT_EQ(transform.GetShear().x, c.fShearX);
        EXPECT_EQ(object->GetLinkedResourceCount(), c.iVersion >= 44 ? 1u : 0u);
        const ObjectCameraAttributes* camera =
            static_cast<const ObjectCameraAttributes*>(object->GetAttributes(Object::kTypeCamera));
        ASSERT_NE(camera, nullptr);
        // The camera section follows the record's version too.
        EXPECT_FLOAT_EQ(camera->GetFieldOfView(), c.iVersion >= 19 ? 0.5f : 0.38397244f);
        object->Release();
        walk->Release();
    }
}

TEST_F(ObjectRecordTest, DistancesOfOldVersions) {
    ObjectRecordFields fields;
    fields.iVersion = 24;
    // Version 24 stores no far distance, so it is derived from the near one: 300 + 5 = 305. The
    // default of 125 would lie in front of the near distance.
    fields.fClippingNear = 300;
    Object* object = LoadRecord(WriteObjectRecord(fields).Get());
    EXPECT_FLOAT_EQ(object->GetClippingFarDistance(), 305.0f);
    object->Release();

    fields.iVersion = 30;
    // Here a far distance is stored, but 150 lies before the near distance of 200, so it is moved
    // to 200 + 5 = 205.
    fields.fClippingNear = 200;
    fields.fClippingFar = 150;
    object = LoadRecord(WriteObjectRecord(fields).Get());
    EXPECT_FLOAT_EQ(object->GetClippingFarDistance(), 205.0f);
    object->Release();
}

TEST_F(ObjectRecordTest, TransformFlagsBeforeVersion20FollowInheritance) {
    // Bit 0x80000 is set from 0x20000 and bit 0x100000 from 0x40000, whatever the record had in
    // them. So 0x30000 gains 0x80000 and gives 0xB0000, while 0x190000 has neither source bit and
    // keeps just 0x10000. The third row shows that the lowest bit is cleared.
    const u32 cases[][2] = {{0x30000, 0xB0000}, {0x70000, 0x1F0000}, {0x1F0003, 0x1F0000}, {0x190000, 0x10000}};
    for (const auto& c : cases) {
        ObjectRecordFields fields;
        fields.iVersion = 15;
        fields.iTransformFlags = c[0];
        Object* object = LoadRecord(WriteObjectRecord(fields).Get());
        EXPECT_EQ(object->GetTransform().GetFlags() & 0x1F0001, c[1]) << std::hex << c[0];
        object->Release();
    }
}

TEST_F(ObjectRecordTest, OldTypeNumbers) {
    // number, expected type after loading
    const u32 cases[][2] = {{1, Object::kTypeCamera}, {2, Object::kTypeShape},
                            {3, Object::kTypeGroup},  {4, 0},
                            {5, Object::kTypeLight},  {0x3, 0x2}};
    for (const auto& c : cases) {
        ObjectRecordFields fields;
        fields.iVersion = 7;
        fields.iType = c[0];
        Object::FileHeader header;
        oFile.Load(WriteObjectRecord(fields).Get());
        // The header is checked first, on a record without blocks. The record is then written
        // again with a section to match the type found here.
        ASSERT_TRUE(Object::LoadHeader(oFile.Get(), header));
        EXPECT_EQ(header.iVersion, 7);
        EXPECT_EQ(header.iType, c[1]);
        // Each block that is present reads its section; the others are skipped by size.
        if (header.iType)
            fields.aAttributes.push_back(c[1] == Object::kTypeGroup ? RecordBytes().U32(0) : RecordBytes().U32(99));
        // A group must get a count of 0, since it would take 99 as its number of children. The
        // other types get 99 as mere content, and the position check below shows that their
        // sections are still passed completely.
        bool loaded = false;
        Object* object = LoadRecord(WriteObjectRecord(fields).Get(), &loaded);
        EXPECT_TRUE(loaded);
        EXPECT_EQ(object->GetType(), c[1]);
        EXPECT_EQ(oFile.Get().GetPosition(), WriteObjectRecord(fields).Size());
        object->Release();
    }
    // From version 8 on the type is a mask.
    Object::FileHeader header;
    // A bare header: the type, then the version byte, then three bytes of zero. The same value 2
    // that meant a shape in version 7 is the group bit here.
    oFile.Load(RecordBytes().U32(2).U8(8).U8(0).U16(0).Get());
    ASSERT_TRUE(Object::LoadHeader(oFile.Get(), header));
    EXPECT_EQ(header.iType, static_cast<u32>(Object::kTypeGroup));
}

// An AI section naming no model leaves no AI controller. The navigation controller stores nothing:
// bytes in its section are passed over and it comes back idle. The blocks after them still read
// their own sections.
TEST_F(ObjectRecordTest, ControllerSectionsAreSkipped) {
    ObjectRecordFields fields;
    fields.iType = Object::kTypeCamera;
    // The controller flags tell the loader which controller sections to expect, so they must match
    // the sections pushed below, in the order AI, then navigation. The top bit has no controller
    // and must come through unchanged.
    fields.iFlags = Object::kFlagVisible | Object::kFlagHasAIController | Object::kFlagHasNAVController | 0x80000000;
    fields.aControllers.push_back(RecordBytes().U8(3).U8(1).Str("").Str("instance"));
    fields.aControllers.push_back(RecordBytes().U32(2));
    fields.aAttributes.push_back(CameraBody());
    bool loaded = false;
    Object* object = LoadRecord(WriteObjectRecord(fields).Get(), &loaded);
    EXPECT_TRUE(loaded);
    // The AI flag is gone because no controller was made, while the navigation flag stays with its
    // controller. Neither case counts as a failure, so no warning is given.
    EXPECT_EQ(object->GetFlags(), Object::kFlagVisible | Object::kFlagHasNAVController | 0x80000000u);
    EXPECT_FALSE(Warned("Unable to create AIController when loading object ''"));
    EXPECT_FALSE(Warned("Unable to create NAVController when loading object ''"));
    ASSERT_NE(object->GetNAVController(), nullptr);
    // The stored 2 is not taken as a node: both nodes read 0xFFFFFFFF, the idle state.
    EXPECT_EQ(object->GetNAVController()->GetCurrentNode(), 0xFFFFFFFFu);
    EXPECT_EQ(object->GetNAVController()->GetTargetNode(), 0xFFFFFFFFu);
    const ObjectCameraAttributes* camera =
        static_cast<const ObjectCameraAttributes*>(object->GetAttributes(Object::kTypeCamera));
    // A far distance of 500 shows that the camera read its own section, so both controller
    // sections were passed at their full size.
    EXPECT_FLOAT_EQ(camera->GetFarDistance(), 500.0f);
    object->Release();
}

TEST_F(ObjectRecordTest, LoadedParentBitIsDropped) {
    ObjectRecordFields fields;
    // A freshly loaded object has no parent, whatever its record says. Keeping the bit would claim
    // a parent that is not there; the other flag shows that the rest of the word survives.
    fields.iFlags = Object::kFlagHasParent | Object::kFlagNeverActive;
    Object* object = LoadRecord(WriteObjectRecord(fields).Get());
    EXPECT_EQ(object->GetFlags(), static_cast<u32>(Object::kFlagNeverActive));
    object->Release();
}

TEST_F(ObjectRecordTest, LinkedResourcesTakePackNameAndLoseImportMarker) {
    Resource* walk = Persistent(Resource::kTypeAnimClip, "Levels/Walk");
    Resource* step = Persistent(Resource::kTypeSound, "@@ImPOrT@@Step");
    ObjectRecordFields fields;
    // Four entries give one link: the second repeats the first, the third has type 0 and no name,
    // and the fourth names a resource that does not exist. The skipped entries do not stop the
    // load.
    fields.aLinked = {{Resource::kTypeAnimClip, "Walk"},
                      {Resource::kTypeAnimClip, "Walk"},
                      {0, ""},
                      {Resource::kTypeAnimClip, "Missing"}};
    Kernel::GetInstance()->PushPackName(String("Levels/"));
    Object* object = LoadRecord(WriteObjectRecord(fields).Get());
    Kernel::GetInstance()->PopPackName();
    ASSERT_EQ(object->GetLinkedResourceCount(), 1u);
    EXPECT_EQ(object->GetLinkedResourceAt(0), walk);
    EXPECT_EQ(walk->GetRefCount(), 2u);

    // The first call adds the link; the repeat is refused and returns false, so the saved count
    // below is 2.
    ASSERT_TRUE(object->AddLinkedResource(step));
    EXPECT_FALSE(object->AddLinkedResource(step));
    oFile.Load({});
    ASSERT_TRUE(object->SaveLinkedResources(oFile.Get()));
    // The pack name is written as part of the name, so this list can be loaded again without
    // pushing a pack, whereas the import marker is cut off: "@@ImPOrT@@Step" becomes "Step".
    const RecordBytes expected = RecordBytes()
                                     .Begin()
                                     .U32(2)
                                     .U8(Resource::kTypeAnimClip)
                                     .Str("Levels/Walk")
                                     .U8(Resource::kTypeSound)
                                     .Str("Step")
                                     .End();
    EXPECT_EQ(oFile.Contents(), expected.Get());
    object->Release();
    EXPECT_EQ(walk->GetRefCount(), 1u);
    walk->Release();
    step->Release();
}

// Saving then loading then saving again gives the same bytes, a group with its children, a camera
// and linked resources included.
TEST_F(ObjectRecordTest, SaveLoadSaveIsByteIdentical) {
    Resource* walk = Persistent(Resource::kTypeAnimClip, "Walk");
    ObjectRecordFields child;
    child.iType = Object::kTypeCamera;
    child.iID = 8;
    child.aAttributes.push_back(CameraBody());
    child.aLinked.push_back({Resource::kTypeAnimClip, "Walk"});
    ObjectRecordFields group;
    group.iType = Object::kTypeGroup | Object::kTypeCamera;
    // Sections have to be pushed in the order in which the loader visits the blocks, here the
    // camera before the group.
    group.aAttributes.push_back(CameraBody());
    RecordBytes children;
    // The first child is turned into bytes at once, so changing the same variable below for the
    // second child does not touch it. The second has no blocks but keeps the link to "Walk".
    children.U32(2).Section(WriteObjectRecord(child));
    child.iID = 9;
    child.iType = 0;
    child.aAttributes.clear();
    children.Section(WriteObjectRecord(child));
    group.aAttributes.push_back(children);

    bool loaded = false;
    Object* object = LoadRecord(WriteObjectRecord(group).Get(), &loaded);
    EXPECT_TRUE(loaded);
    ASSERT_EQ(object->GetGroupAttributes()->GetSubObjectCount(), 2u);
    EXPECT_EQ(object->GetGroupAttributes()->GetSubObjectAt(1)->GetID(), 9u);
    const Bytes first = SaveRecord(object);
    Object* again = LoadRecord(first, &loaded);
    EXPECT_TRUE(loaded);
    // Saving the second object reuses the file from which it was loaded, which works because first
    // is a separate copy of the bytes.
    EXPECT_EQ(SaveRecord(again), first);
    // The hand-written record and the written one agree apart from what loading normalises.
    EXPECT_EQ(first.size(), WriteObjectRecord(group).Size());
    object->Release();
    again->Release();
    walk->Release();
    // Releasing the two groups must return their children to the pool as well.
    EXPECT_EQ(Factory()->GetPoolUsedCount(), 0u);
}

TEST_F(ObjectRecordTest, SaveLeavesTemporaryAndRuntimeChildrenOut) {
    Object* group = Factory()->CreateObject(Object::kTypeGroup, 1);
    // Each row is an ID and extra flags. Rows two and three are left out when saving, one for its
    // temporary flag and one for the runtime bit in its ID.
    const u32 kinds[][2] = {{2, 0}, {3, Object::kFlagTemporary}, {Object::kRuntimeIDFlag | 4, 0}, {5, 0}};
    for (const auto& kind : kinds) {
        Object* child = Factory()->CreateObject(Object::kTypeDummy, kind[0]);
        child->SetFlags(child->GetFlags() | kind[1]);
        group->GetGroupAttributes()->AddSubObject(child, false, kInvalidIndex);
        // The group keeps its own reference after AddSubObject, so the one from creation is given
        // up here.
        child->Release();
    }
    Object* copy = LoadRecord(SaveRecord(group));
    const ObjectGroupAttributes* children = copy->GetGroupAttributes();
    ASSERT_EQ(children->GetSubObjectCount(), 2u);
    EXPECT_EQ(children->GetSubObjectAt(0)->GetID(), 2u);
    EXPECT_EQ(children->GetSubObjectAt(1)->GetID(), 5u);
    // The parent link is not read from the record but set up again while loading, so it points to
    // the new group.
    EXPECT_EQ(children->GetSubObjectAt(1)->GetParent(), copy);
    copy->Release();
    group->Release();
}

// Every prefix of every fixture loads or fails cleanly; a record cut short says so.
TEST_F(ObjectRecordTest, TruncatedRecordsLoadOrFailCleanly) {
    Resource* walk = Persistent(Resource::kTypeAnimClip, "Walk");
    std::vector<Bytes> fixtures;
    for (u8 version : {7, 15, 21, 24, 30, 35, 44, 52}) {
        ObjectRecordFields fields;
        fields.iVersion = version;
        // For version 7 the 3 is the old number of a group, so that record has a single block and
        // the camera and 0x10 sections are pushed for later versions only.
        fields.iType = version <= 7 ? 3u : static_cast<u32>(Object::kTypeGroup | Object::kTypeCamera | 0x10);
        fields.iFlags = 0x1 | Object::kFlagHasAnimController;
        fields.aControllers.push_back(RecordBytes().U32(5));
        if (version > 7) fields.aAttributes.push_back(CameraBody());
        ObjectRecordFields child;
        child.aLinked.push_back({Resource::kTypeAnimClip, "Walk"});
        // Announces two children, a real record and an empty section. The full record must still
        // load, so an empty child section alone is no failure.
        fields.aAttributes.push_back(RecordBytes().U32(2).Section(WriteObjectRecord(child)).Section(RecordBytes()));
        if (version > 7) fields.aAttributes.push_back(RecordBytes().U32(1).F32(2));
        fields.aLinked.push_back({Resource::kTypeAnimClip, "Walk"});
        fixtures.push_back(WriteObjectRecord(fields).Get());
    }
    for (const Bytes& full : fixtures) {
        // Runs up to and including the full size. Success is expected just there; one byte less
        // must already report failure.
        for (size_t size = 0; size <= full.size(); ++size) {
            bool loaded = false;
            Object* object = LoadRecord(Bytes(full.begin(), full.begin() + size), &loaded);
            EXPECT_EQ(loaded, size == full.size()) << size << " of " << full.size();
            object->Release();
        }
    }
    // Loads that stop halfway must still give back the children they created and the links they
    // took, or these counts would not return to 0 and 1.
    EXPECT_EQ(Factory()->GetPoolUsedCount(), 0u);
    EXPECT_EQ(walk->GetRefCount(), 1u);
    walk->Release();
}

// A short record keeps the values the object had for the fields it lacks.
TEST_F(ObjectRecordTest, ShortRecordKeepsCurrentValues) {
    ObjectRecordFields fields;
    fields.iVersion = 52;
    const Bytes full = WriteObjectRecord(fields).Get();
    // Cut in the middle of the clipping far distance.
    const Bytes cut(full.begin(), full.begin() + 4 + 4 + 4 + 4 + 4 + 4 + 2);
    bool loaded = true;
    Object* object = LoadRecord(cut, &loaded);
    EXPECT_FALSE(loaded);
    EXPECT_FLOAT_EQ(object->GetActivationDistance(), 50.0f);
    EXPECT_FLOAT_EQ(object->GetClippingNearDistance(), 60.0f);
    EXPECT_FLOAT_EQ(object->GetClippingFarDistance(), 125.0f);
    EXPECT_FLOAT_EQ(object->GetClippingFadeTime(), 0.5f);
    EXPECT_FLOAT_EQ(object->GetTransform().GetScale().x, 1.0f);
    EXPECT_TRUE(Warned("Object record is too short: the missing fields keep their values"));
    object->Release();
}

TEST_F(ObjectRecordTest, HugeCountsDoNotAllocate) {
    Resource* walk = Persistent(Resource::kTypeAnimClip, "Walk");
    ObjectRecordFields fields;
    fields.iType = Object::kTypeGroup;
    // The count claims 0xFFFFFFFF children, but the data holds one empty section. The loader has
    // to stop at the end of the data and not reserve by the count.
    fields.aAttributes.push_back(RecordBytes().U32(0xFFFFFFFF).Section(RecordBytes()));
    fields.aLinked.push_back({Resource::kTypeAnimClip, "Walk"});
    Bytes record = WriteObjectRecord(fields).Get();
    // The linked resource count, just before its one entry (type byte, count, "Walk").
    const size_t count = record.size() - (1 + 4 + 4) - 4;
    std::fill(record.begin() + count, record.begin() + count + 4, 0xFF);
    Object* object = LoadRecord(record);
    EXPECT_EQ(object->GetGroupAttributes()->GetSubObjectCount(), 0u);
    // The one real entry is still linked although the count now says 0xFFFFFFFF, so entries read
    // before the data runs out are kept.
    EXPECT_EQ(object->GetLinkedResourceCount(), 1u);
    object->Release();

    // A legacy text of nearly 4 GB in a record of a few bytes.
    bool loaded = true;
    // The last number is the length of a text with no bytes behind it. The load must fail on the
    // comparison with what is left in the file.
    object = LoadRecord(RecordBytes().U32(0).U8(12).U8(0).U16(0).U32(1).U32(1).U32(0xFFFFFFF0).Get(), &loaded);
    EXPECT_FALSE(loaded);
    object->Release();
    walk->Release();
}

TEST_F(ObjectRecordTest, GroupNestingDepthIsCapped) {
    // Going 20 levels past the limit makes sure that the capped level is itself a group with a
    // child to skip.
    const u32 depth = ObjectGroupAttributes::kMaxLoadDepth + 20;
    ObjectRecordFields leaf;
    RecordBytes record = WriteObjectRecord(leaf);
    // Builds the record from the inside out: each round wraps the record so far as the one child
    // of a new group.
    for (u32 i = 0; i < depth; ++i) {
        ObjectRecordFields group;
        group.iType = Object::kTypeGroup;
        group.aAttributes.push_back(RecordBytes().U32(1).Section(record));
        record = WriteObjectRecord(group);
    }
    bool loaded = false;
    Object* object = LoadRecord(record.Get(), &loaded);
    // Reaching the limit is no failure. The deeper children are passed by their section size, so
    // the position still ends at the full record.
    EXPECT_TRUE(loaded);
    EXPECT_EQ(oFile.Get().GetPosition(), record.Size());
    u32 levels = 0;
    // Counts groups that have a child, starting at the outermost. The innermost group that was
    // loaded is empty and ends the walk, so the count equals the limit.
    for (const Object* level = object; level->GetGroupAttributes() && level->GetGroupAttributes()->GetSubObjectCount();
         level = level->GetGroupAttributes()->GetSubObjectAt(0))
        ++levels;
    EXPECT_EQ(levels, ObjectGroupAttributes::kMaxLoadDepth);
    EXPECT_TRUE(Warned("Group records nest too deeply: the deeper children are skipped"));
    object->Release();
    EXPECT_EQ(Factory()->GetPoolUsedCount(), 0u);
}

// Loading in the player gives an unknown model name an empty placeholder of that name, below the
// current pack folder; a name that could leave the model folders gets none.
TEST_F(ObjectRecordTest, ModelNamesResolveThroughTheModelFactory) {
    ObjectRecordFields fields;
    fields.sModel = "Tree";
    Kernel::GetInstance()->PushPackName(String("Forest/"));
    Object* object = LoadRecord(WriteObjectRecord(fields).Get());
    Kernel::GetInstance()->PopPackName();
    ObjectModel* model = object->GetModel();
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model->GetName().GetText(), "Forest/Tree");
    // The loaded object is the sole owner of the placeholder; the factory holds no reference of
    // its own.
    EXPECT_EQ(model->GetRefCount(), 1u);
    EXPECT_TRUE(Warned("Cannot load object model 'Forest/Tree'"));

    // The record carries the full name and a second load shares the same model.
    Object* again = LoadRecord(SaveRecord(object));
    EXPECT_EQ(again->GetModel(), model);
    EXPECT_EQ(model->GetRefCount(), 2u);
    again->Release();
    object->Release();
    // With both objects gone the placeholder is destroyed and leaves the factory's list.
    EXPECT_EQ(Kernel::GetInstance()->GetObjectModelFactory()->GetObjectModelCount(), 0u);

    fields.sModel = "../../etc/passwd";
    object = LoadRecord(WriteObjectRecord(fields).Get());
    EXPECT_EQ(object->GetModel(), nullptr);
    EXPECT_TRUE(Warned("Bad object model file name: '../../etc/passwd'"));
    object->Release();
}

TEST_F(ObjectRecordTest, CopyOfAChild) {
    Object* parent = Factory()->CreateObject(Object::kTypeGroup, 1);
    Object* child = Factory()->CreateObject(Object::kTypeCamera, 2);
    child->GetTransform().SetTranslation(Vector3(4, 5, 6), kParentSpace);
    // SetFlags replaces the whole word, so it is called before the child joins the group, which
    // sets the parent flag.
    child->SetFlags(Object::kFlagVisible | Object::kFlagNeverActive | Object::kFlagLinkedToParentSkeletonJoint);
    child->SetClipping(10, 20, 1);
    Resource* walk = Persistent(Resource::kTypeAnimClip, "Walk");
    child->AddLinkedResource(walk);
    parent->GetGroupAttributes()->AddSubObject(child, false, kInvalidIndex);
    child->Release();
    parent->Update(true);

    Object* copy = Factory()->CreateObject(child, 0);
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(copy->GetID(), 0u);
    EXPECT_EQ(copy->GetType(), static_cast<u32>(Object::kTypeCamera));
    // The parent and skeleton joint flags describe a tie to the old parent, which the copy does
    // not have, so they are dropped while the other two are kept.
    EXPECT_EQ(copy->GetFlags(), Object::kFlagVisible | Object::kFlagNeverActive);
    EXPECT_EQ(copy->GetTransform().GetFlags() & Transform::kFlagHasParent, 0u);
    EXPECT_EQ(copy->GetTransform().GetParent(), nullptr);
    EXPECT_TRUE(copy->GetTransform().IsOutOfDate());
    EXPECT_FLOAT_EQ(copy->GetTransform().GetTranslation().y, 5.0f);
    EXPECT_FLOAT_EQ(copy->GetClippingFarDistance(), 20.0f);
    EXPECT_EQ(copy->GetLinkedResourceAt(0), walk);
    // One reference each for the test, the child and the copy: a copy shares linked resources and
    // does not duplicate them.
    EXPECT_EQ(walk->GetRefCount(), 3u);

    // A group copy duplicates the children; copying onto an object drops blocks the source lacks.
    Object* groupCopy = Factory()->CreateObject(parent, 0);
    ASSERT_EQ(groupCopy->GetGroupAttributes()->GetSubObjectCount(), 1u);
    EXPECT_NE(groupCopy->GetGroupAttributes()->GetSubObjectAt(0), child);
    EXPECT_EQ(groupCopy->GetGroupAttributes()->GetSubObjectAt(0)->GetParent(), groupCopy);
    // The group becomes a camera: its group block goes, and with it the duplicated child, whose
    // link to the clip is released too. The final count of 1 depends on this.
    ASSERT_TRUE(groupCopy->Copy(*copy, false));
    EXPECT_EQ(groupCopy->GetType(), static_cast<u32>(Object::kTypeCamera));
    groupCopy->Release();
    copy->Release();
    parent->Release();
    EXPECT_EQ(walk->GetRefCount(), 1u);
    walk->Release();
    EXPECT_EQ(Factory()->GetPoolUsedCount(), 0u);
}

TEST_F(ObjectRecordTest, ReferenceSearches) {
    Resource* walk = Persistent(Resource::kTypeAnimClip, "Walk");
    Resource* step = Persistent(Resource::kTypeSound, "Step");
    ObjectModelFactory* models = Kernel::GetInstance()->GetObjectModelFactory();
    ObjectModel* model = models->CreateObjectModel(Object::kTypeDummy);
    // Linked on the default object, so an object created from this model starts with the same
    // link.
    model->GetDefaultObject()->AddLinkedResource(step);

    Object* group = Factory()->CreateObject(Object::kTypeGroup, 1);
    Object* child = Factory()->CreateObject(model, 2);
    EXPECT_EQ(child->GetModel(), model);
    EXPECT_EQ(child->GetLinkedResourceAt(0), step);
    child->AddLinkedResource(walk);
    group->GetGroupAttributes()->AddSubObject(child, false, kInvalidIndex);
    child->Release();

    ResourceRefList found;
    EXPECT_TRUE(group->SearchReferencedResources(Resource::kTypeAll, found, false, false));
    ASSERT_EQ(found.GetCount(), 2u);
    // The order follows the child's list: "Step" came from the model first, then "Walk" was added.
    // The group itself has no links, so both were found by going down into the child.
    EXPECT_EQ(found[0], ResourceRef(Resource::kTypeSound, String("Step")));
    EXPECT_EQ(found[1], ResourceRef(Resource::kTypeAnimClip, String("Walk")));
    // The result tells whether something new was added. Both resources are already in the list, so
    // the repeat returns false.
    EXPECT_FALSE(group->SearchReferencedResources(Resource::kTypeAll, found, false, false));
    ResourceRefList clips;
    EXPECT_TRUE(group->SearchReferencedResources(Resource::kTypeAnimClip, clips, false, true));
    EXPECT_EQ(clips.GetCount(), 1u);
    ResourceRefList modified;
    EXPECT_FALSE(group->SearchReferencedResources(Resource::kTypeAll, modified, true, false));

    Array<ObjectModel*> used;
    // The group has no model of its own; the one found belongs to its child.
    EXPECT_TRUE(group->SearchReferencedObjectModels(Object::kTypeAll, used));
    ASSERT_EQ(used.GetCount(), 1u);
    EXPECT_EQ(used[0], model);
    // A default object does not list its own model.
    Array<ObjectModel*> none;
    EXPECT_FALSE(model->GetDefaultObject()->SearchReferencedObjectModels(Object::kTypeAll, none));

    // The group goes first, which frees the child and its hold on the model. The test then gives
    // up its own references to the model and the two resources.
    group->Release();
    model->Release();
    walk->Release();
    step->Release();
}

}  // namespace
