/*
 * Checks how object models are loaded, shared, saved, repaired and freed, using model files built
 * byte by byte in a temporary folder. ModelFile wraps a default-object record in the layout of a
 * chosen format version, the fixture writes it below the kernel's work path, and the factory finds
 * it by name. Get hands out a reference that the test gives back, and counts of zero models or
 * pooled objects show that nothing was kept alive. A model still registered is answered from
 * memory, so a test that wants its file read through Get first releases or renames it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/ObjectRecordFixture.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestPacks.h"
#include "tests/support/TestResource.h"

using namespace Velmora::EngineCore;
using Velmora::Test::LogRecorder;
using Velmora::Test::MakePack;
using Velmora::Test::ObjectRecordFields;
using Velmora::Test::RecordBytes;
using Velmora::Test::TemporaryFolder;
using Velmora::Test::TestResource;
using Velmora::Test::WriteObjectRecord;
using Velmora::Tools::PackWriter;

namespace {

typedef std::vector<std::pair<u8, std::string>> References;

// A model file of any format version around a default-object record.
std::string ModelFile(const std::string& tag, u8 version, const References& references, u32 flags,
                      const RecordBytes& record) {
    // The tag is written with a four-byte length, so a three-letter tag fills bytes 0 to 6, the
    // zero word bytes 7 to 10 and the version byte 11, and the header ends after byte 14. Other
    // tests patch and compare bytes at these offsets, so a change here must be carried over to
    // them.
    RecordBytes r;
    r.Str(tag).U32(0).U8(version).U8(0).U16(0);
    // From version 6 on the references sit in a section with its own length in front, which puts
    // their count at byte 19. Older versions get a zero word there, and the references argument is
    // ignored.
    if (version >= 6) {
        r.Begin().U32(static_cast<u32>(references.size()));
        for (const auto& reference : references) r.U8(reference.first).Str(reference.second);
        r.End();
    } else {
        r.U32(0);
    }
    r.U32(flags);
    // Version 2 has both the extra string and the four floats, version 4 only the floats, and
    // version 5 neither. A reader that skips the wrong amount would take these bytes for the start
    // of the record.
    if (version >= 1 && version <= 3) r.Str("old");
    if (version >= 1 && version <= 4) r.Vec3(1, 2, 3).F32(4);
    r.Section(record);
    return std::string(r.Get().begin(), r.Get().end());
}

// A plain default object record with the given ID and translation x.
RecordBytes PlainRecord(float x, u32 type = 0, const RecordBytes* section = nullptr) {
    ObjectRecordFields fields;
    fields.iType = type;
    fields.iID = 12;
    fields.aTranslation[0] = x;
    if (section) fields.aAttributes.push_back(*section);
    return WriteObjectRecord(fields);
}

// Points the kernel at a temporary folder, so model names resolve to files the test wrote itself.
// pModels is borrowed from the kernel and has to be fetched again after a restart.
class ObjectModelTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        Kernel::GetInstance()->SetWorkPath(String(oFolder.GetPath().c_str()));
        Kernel::GetInstance()->GetResourceFactory()->SetCreateFunction(Resource::kTypeAnimClip,
                                                                       TestResource::Create<Resource::kTypeAnimClip>);
        pModels = Kernel::GetInstance()->GetObjectModelFactory();
        ASSERT_NE(pModels, nullptr);
    }
    void WriteModel(const std::string& relative, const std::string& bytes) { oFolder.WriteFile(relative, bytes); }
    std::string Read(const std::string& relative) { return TemporaryFolder::ReadFile(oFolder / relative); }
    // Returns the model with one more reference, which the caller must release, or null when the
    // name is refused or has no file. The file is looked up in a Models folder beside the last
    // part of the name: Props/Crate is read from Props/Models/Crate.mdo and Old from
    // Models/Old.mdo.
    ObjectModel* Get(const char* name) { return pModels->GetObjectModel(String(name), String()); }
    // Compares whole messages and looks through all warnings gathered so far, so a test that
    // expects the same text twice has to clear the list in between.
    bool Warned(const std::string& text) {
        return std::find(Warnings().begin(), Warnings().end(), text) != Warnings().end();
    }
    // Starts the kernel again in the editor's mode (the one that upgrades old files).
    void RestartInEditorMode() {
        // Models of the old kernel should be released before this call. The work path and the
        // factory pointer belonged to that kernel, so both are set again.
        Kernel::GetInstance()->Shutdown();
        ASSERT_TRUE(Kernel::GetInstance()->Init(Kernel::kModeEditor));
        Kernel::GetInstance()->SetWorkPath(String(oFolder.GetPath().c_str()));
        pModels = Kernel::GetInstance()->GetObjectModelFactory();
    }

    TemporaryFolder oFolder;
    ObjectModelFactory* pModels = nullptr;
};

TEST_F(ObjectModelTest, LoadedOnceAndShared) {
    WriteModel("Props/Models/Crate.mdo", ModelFile("WbI", 6, {}, 0x55, PlainRecord(3)));
    ObjectModel* crate = Get("Props/Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(Get("Props/Crate"), crate);
    EXPECT_EQ(crate->GetRefCount(), 2u);
    EXPECT_EQ(pModels->GetObjectModelCount(), 1u);
    // The search hands out no reference: the two releases below still go from 2 to 1 to 0.
    EXPECT_EQ(pModels->SearchObjectModel(String("Props/Crate"), String()), crate);
    EXPECT_EQ(crate->GetFlags(), 0x55u);
    EXPECT_EQ(crate->GetHeaderVariant(), 2);
    Object* object = crate->GetDefaultObject();
    ASSERT_NE(object, nullptr);
    // The record holds ID 12, but a model's default object ends up with ID 0 after loading.
    EXPECT_EQ(object->GetID(), 0u);
    EXPECT_EQ(object->GetModel(), crate);
    EXPECT_FLOAT_EQ(object->GetTransform().GetTranslation().x, 3.0f);
    EXPECT_EQ(crate->Release(), 1u);
    EXPECT_EQ(crate->Release(), 0u);
    EXPECT_EQ(pModels->GetObjectModelCount(), 0u);
    EXPECT_EQ(Kernel::GetInstance()->GetObjectFactory()->GetPoolUsedCount(), 0u);
}

// Every version of the format reads its own layout up to the default object.
TEST_F(ObjectModelTest, FormatVersions) {
    for (u8 version : {1, 2, 3, 4, 5, 6, 7}) {
        SCOPED_TRACE(static_cast<int>(version));
        const std::string name = "V" + std::to_string(version);
        WriteModel("Models/" + name + ".mdo", ModelFile("WbX", version, {{9, "Walk"}}, version, PlainRecord(version)));
        ObjectModel* model = Get(name.c_str());
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetFlags(), version);
        EXPECT_FLOAT_EQ(model->GetDefaultObject()->GetTransform().GetTranslation().x, version);
        model->Release();
    }
}

TEST_F(ObjectModelTest, OldFilesAreRewrittenOnlyInTheEditor) {
    const std::string version2 = ModelFile("WbP", 2, {}, 1, PlainRecord(1));
    WriteModel("Models/Old.mdo", version2);
    ObjectModel* model = Get("Old");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(Read("Models/Old.mdo"), version2);  // the player never writes over its files
    model->Release();

    RestartInEditorMode();
    WriteModel("Models/Three.mdo", ModelFile("WbX", 3, {}, 1, PlainRecord(1)));
    model = Get("Old");
    ASSERT_NE(model, nullptr);
    const std::string rewritten = Read("Models/Old.mdo");
    // The upgrade keeps the tag, a length of 3 followed by WbP, and raises the version at byte 11
    // from 2 to 6.
    EXPECT_EQ(rewritten.substr(0, 7), std::string("\x03\0\0\0WbP", 7));
    EXPECT_EQ(static_cast<u8>(rewritten[11]), 6);
    ObjectModel* three = Get("Three");
    // The editor leaves this version 3 file byte for byte as it was: being older than version 6 is
    // not enough for a rewrite.
    EXPECT_EQ(Read("Models/Three.mdo"), ModelFile("WbX", 3, {}, 1, PlainRecord(1)));
    three->Release();
    // Without this release the next Get would return the model in memory, and the rewritten file
    // would not be read.
    model->Release();
    // The rewritten file reads back the same.
    model = Get("Old");
    EXPECT_FLOAT_EQ(model->GetDefaultObject()->GetTransform().GetTranslation().x, 1.0f);
    model->Release();
}

TEST_F(ObjectModelTest, DamagedFiles) {
    // The record asks for a group, yet the model ends up with type 0: after a bad tag the type in
    // the record is not used.
    WriteModel("Models/Bad.mdo", ModelFile("WbZ", 6, {}, 1, PlainRecord(1, Object::kTypeGroup)));
    ObjectModel* bad = Get("Bad");
    ASSERT_NE(bad, nullptr);  // registered with a plain default object all the same
    EXPECT_TRUE(Warned("Trying to load a model file with a bad magic number"));
    EXPECT_EQ(bad->GetDefaultObject()->GetType(), 0u);
    EXPECT_EQ(pModels->SearchObjectModel(String("Bad"), String()), bad);
    bad->Release();

    WriteModel("Models/Zero.mdo", ModelFile("WbX", 0, {}, 1, PlainRecord(1)));
    ObjectModel* zero = Get("Zero");
    EXPECT_TRUE(Warned("Trying to load a model with an unknown file version number"));
    zero->Release();

    // A missing file, an empty name and a name that climbs to a parent folder give null rather
    // than a plain model, so there is nothing to release.
    EXPECT_EQ(Get("Missing"), nullptr);
    EXPECT_TRUE(Warned("Cannot load object model 'Missing'"));
    EXPECT_EQ(Get(""), nullptr);
    EXPECT_EQ(pModels->LoadObjectModel(String(), String()), nullptr);
    EXPECT_TRUE(Warned("Trying to load a model with an empty name"));
    oFolder.WriteFile("Secret/Models/x.mdo", ModelFile("WbX", 6, {}, 1, PlainRecord(1)));
    EXPECT_EQ(Get("../Secret/x"), nullptr);
    EXPECT_TRUE(Warned("Bad object model file name: '../Secret/x'"));
    EXPECT_EQ(pModels->GetObjectModelCount(), 0u);
}

// Every prefix of a model file, at every byte, loads or fails cleanly.
TEST_F(ObjectModelTest, TruncatedFiles) {
    // With a camera and a group section, cuts fall inside plain values, inside a string, between
    // sections and inside a nested record. The child names a model that has no file, so a lookup
    // that fails during loading is covered too.
    const RecordBytes camera = RecordBytes().F32(0.5f).F32(0.2f).F32(500.0f).Str("");
    ObjectRecordFields child;
    child.sModel = "Other";
    const RecordBytes group = RecordBytes().U32(1).Section(WriteObjectRecord(child));
    ObjectRecordFields fields;
    fields.iType = Object::kTypeGroup | Object::kTypeCamera;
    fields.aAttributes.push_back(camera);
    fields.aAttributes.push_back(group);
    for (u8 version : {2, 6}) {
        const std::string full = ModelFile("WbX", version, {{9, "Walk"}, {1, "Skin"}}, 7, WriteObjectRecord(fields));
        for (size_t size = 0; size <= full.size(); ++size) {
            WriteModel("Models/Cut.mdo", full.substr(0, size));
            ObjectModel* model = Get("Cut");
            if (size) {
                ASSERT_NE(model, nullptr) << size;
            }
            if (model) model->Release();
            // Besides finding leaks, a count of zero makes sure that the next round reads the
            // newly cut file instead of getting this model back.
            EXPECT_EQ(pModels->GetObjectModelCount(), 0u) << size;
        }
    }
    EXPECT_EQ(Kernel::GetInstance()->GetObjectFactory()->GetPoolUsedCount(), 0u);
}

TEST_F(ObjectModelTest, ReadReferencedResources) {
    const std::string version5 = ModelFile("WbX", 5, {}, 1, PlainRecord(1));
    const std::string version6 = ModelFile("WbX", 6, {{9, "Walk"}, {1, "Skin"}, {9, "Walk"}}, 1, PlainRecord(1));
    WriteModel("Models/Five.mdo", version5);
    WriteModel("Models/Six.mdo", version6);
    ResourceRefList found;
    found.Add(ResourceRef(9, String("Walk")));
    File file;
    ASSERT_TRUE(file.OpenBinaryForLoad(String((oFolder / "Models/Five.mdo").c_str())));
    // Starting in the middle of the header shows that the function finds its own way to the data
    // and puts the position back, even when version 5 has no references to give.
    file.SetPosition(5);
    EXPECT_FALSE(ObjectModel::ReadReferencedResources(file, found));
    EXPECT_EQ(file.GetPosition(), 5u);
    EXPECT_EQ(found.GetCount(), 1u);
    file.Close();

    ASSERT_TRUE(file.OpenBinaryForLoad(String((oFolder / "Models/Six.mdo").c_str())));
    file.SetPosition(9);
    // The file lists Walk, Skin and Walk again; with Walk already in the list only Skin is added,
    // which makes 2. The result tells whether the list grew, not whether the file could be read,
    // so the same call below returns false.
    EXPECT_TRUE(ObjectModel::ReadReferencedResources(file, found));
    EXPECT_EQ(file.GetPosition(), 9u);
    ASSERT_EQ(found.GetCount(), 2u);
    EXPECT_EQ(found[1], ResourceRef(1, String("Skin")));
    EXPECT_FALSE(ObjectModel::ReadReferencedResources(file, found));  // nothing new
    file.Close();

    // A count far beyond the bytes of the file.
    std::string huge = version6;
    // The reference section starts at byte 15 with a four-byte length, so this sets the count at
    // bytes 19 to 22 to 0xFFFFFFFF. Reading has to stop after the three entries that are there,
    // which leave Walk and Skin once each.
    huge[15 + 4] = huge[15 + 5] = huge[15 + 6] = huge[15 + 7] = '\xFF';
    WriteModel("Models/Huge.mdo", huge);
    ResourceRefList fresh;
    ASSERT_TRUE(file.OpenBinaryForLoad(String((oFolder / "Models/Huge.mdo").c_str())));
    EXPECT_TRUE(ObjectModel::ReadReferencedResources(file, fresh));
    EXPECT_EQ(fresh.GetCount(), 2u);
    file.Close();
}

TEST_F(ObjectModelTest, SaveWritesReferencesWithoutImportMarker) {
    Resource* walk = Kernel::GetInstance()->GetResourceFactory()->CreatePersistantResource(Resource::kTypeAnimClip,
                                                                                           String("@@ImPOrT@@Walk"));
    ObjectModel* model = pModels->CreateObjectModel(Object::kTypeCamera);
    model->SetName(String("Saved"));
    model->SetFlags(3);
    model->GetDefaultObject()->AddLinkedResource(walk);
    model->GetDefaultObject()->SetID(44);
    oFolder.WriteFile("Models/readme", "");  // saving does not make folders
    ASSERT_TRUE(model->SaveToDisk(String()));
    const std::string bytes = Read("Models/Saved.mdo");
    // The head built below takes 36 bytes: 15 for the header, 17 for the reference section and 4
    // for the flags. The record's own length adds 4, so only a file of more than 40 bytes holds
    // any of the record.
    ASSERT_GT(bytes.size(), 40u);
    RecordBytes head;
    head.Str("WbX").U32(0).U8(6).U8(0).U16(0).Begin().U32(1).U8(Resource::kTypeAnimClip).Str("Walk").End().U32(3);
    EXPECT_EQ(bytes.substr(0, head.Size()), std::string(head.Get().begin(), head.Get().end()));
    // The record inside names no model and carries ID 0; the object keeps its model.
    const std::string record = bytes.substr(head.Size() + 4);
    EXPECT_EQ(record.substr(8, 4), std::string(4, '\0'));
    EXPECT_EQ(model->GetDefaultObject()->GetModel(), model);

    // Read back through the factory (the imported resource is known by its plain name there): the
    // same file.
    Resource* plainWalk =
        Kernel::GetInstance()->GetResourceFactory()->CreatePersistantResource(Resource::kTypeAnimClip, String("Walk"));
    // The renamed model no longer answers to Saved, which makes the factory load the file instead
    // of returning this object.
    model->SetName(String("Elsewhere"));
    ObjectModel* loaded = Get("Saved");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetDefaultObject()->GetType(), static_cast<u32>(Object::kTypeCamera));
    EXPECT_TRUE(loaded->SaveToDisk(String((oFolder / "Again.mdo").c_str())));
    EXPECT_EQ(Read("Again.mdo"), bytes);
    loaded->Release();
    model->Release();
    walk->Release();
    plainWalk->Release();

    ObjectModel* empty = pModels->CreateObjectModel(0);
    empty->SetName(String("Empty"));
    empty->DestroyDefaultObject();
    EXPECT_FALSE(empty->SaveToDisk(String()));
    EXPECT_TRUE(Warned("Trying to save model 'Empty' without default object"));
    empty->Release();
}

// A group child made from the very model that holds it would keep the model alive for ever: it
// is detached, on loading and on saving.
TEST_F(ObjectModelTest, LoopingReferencesAreFixed) {
    ObjectRecordFields child;
    child.sModel = "Loop";
    const RecordBytes group = RecordBytes().U32(1).Section(WriteObjectRecord(child));
    WriteModel("Models/Loop.mdo", ModelFile("WbX", 6, {}, 0, PlainRecord(0, Object::kTypeGroup, &group)));
    ObjectModel* loop = Get("Loop");
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(Warned("Model 'Loop' had an integrity problem (looping references): fixed."));
    // Only the reference from Get is left; one held by the member would make this 2 and keep the
    // last release from reaching 0.
    EXPECT_EQ(loop->GetRefCount(), 1u);
    Object* member = loop->GetDefaultObject()->GetGroupAttributes()->GetSubObjectAt(0);
    EXPECT_EQ(member->GetModel(), nullptr);
    EXPECT_TRUE(loop->CheckIntegrity(false));

    member->SetModel(loop);
    // With false the check only reports: the loop is still there for the save below to find and
    // fix.
    EXPECT_FALSE(loop->CheckIntegrity(false));
    // The same message came up during loading and would satisfy Warned even if the save reported
    // nothing.
    Warnings().clear();
    EXPECT_TRUE(loop->SaveToDisk(String()));
    EXPECT_TRUE(Warned("Model 'Loop' had an integrity problem (looping references): fixed."));
    EXPECT_EQ(member->GetModel(), nullptr);
    EXPECT_EQ(loop->Release(), 0u);
    EXPECT_EQ(Kernel::GetInstance()->GetObjectFactory()->GetPoolUsedCount(), 0u);
}

// A damaged file whose group member names the model itself, cut anywhere: the member lets go of
// the model, which is freed with its objects.
TEST_F(ObjectModelTest, TruncatedLoopingModelsAreFreed) {
    ObjectRecordFields child;
    child.sModel = "Loop";
    const RecordBytes group = RecordBytes().U32(2).Section(WriteObjectRecord(child)).Section(WriteObjectRecord(child));
    const std::string full = ModelFile("WbX", 6, {}, 0, PlainRecord(0, Object::kTypeGroup, &group));
    for (size_t size = 1; size < full.size(); ++size) {
        WriteModel("Models/Loop.mdo", full.substr(0, size));
        if (ObjectModel* model = Get("Loop")) model->Release();
        EXPECT_EQ(pModels->GetObjectModelCount(), 0u) << size;
        EXPECT_EQ(Kernel::GetInstance()->GetObjectFactory()->GetPoolUsedCount(), 0u) << size;
    }
}

// Two models that name each other: loading and searching terminate.
TEST_F(ObjectModelTest, ModelsThatReferToEachOther) {
    ObjectRecordFields toB, toA;
    toB.sModel = "B";
    toA.sModel = "A";
    const RecordBytes groupA = RecordBytes().U32(1).Section(WriteObjectRecord(toB));
    const RecordBytes groupB = RecordBytes().U32(1).Section(WriteObjectRecord(toA));
    WriteModel("Models/A.mdo", ModelFile("WbX", 6, {}, 0, PlainRecord(0, Object::kTypeGroup, &groupA)));
    WriteModel("Models/B.mdo", ModelFile("WbX", 6, {}, 0, PlainRecord(0, Object::kTypeGroup, &groupB)));
    // Loading A reads a member that names B, and B's member names A again. This can end only if A
    // is found by name before its own record has been read to the end.
    ObjectModel* a = Get("A");
    ASSERT_NE(a, nullptr);
    ObjectModel* b = pModels->SearchObjectModel(String("B"), String());
    ASSERT_NE(b, nullptr);
    Array<ObjectModel*> models;
    EXPECT_TRUE(a->SearchReferencedObjectModels(Object::kTypeAll, models));
    // From A the search reaches B and then A again; no model is listed twice, so it stops at 2.
    EXPECT_EQ(models.GetCount(), 2u);
    ResourceRefList resources;
    EXPECT_FALSE(a->SearchReferencedResources(Resource::kTypeAll, resources, false, false));
    // Break the cycle so both go.
    a->GetDefaultObject()->GetGroupAttributes()->GetSubObjectAt(0)->DetachModel();
    // Detaching took away the last reference to B, and B's member let go of A with it. The test's
    // own reference is the one left, and b must not be used any more.
    a->Release();
    EXPECT_EQ(pModels->GetObjectModelCount(), 0u);
}

TEST_F(ObjectModelTest, CopyCloneAndDump) {
    ObjectModel* model = pModels->CreateObjectModel(Object::kTypeCamera);
    model->SetName(String("Hero"));
    model->SetFlags(9);
    ObjectModel* clone = pModels->CloneObjectModel(model);
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->GetName().GetText(), "Hero");
    EXPECT_EQ(clone->GetFlags(), 9u);
    EXPECT_EQ(clone->GetDefaultObject()->GetType(), static_cast<u32>(Object::kTypeCamera));
    EXPECT_EQ(clone->GetDefaultObject()->GetModel(), clone);
    EXPECT_EQ(pModels->SearchObjectModel(String("Hero"), String()), model);
    ObjectModel* unnamed = pModels->CreateObjectModel(0);

    LogRecorder log;
    pModels->DumpContent();
    // Models are listed in the order they were created, with a running index and their reference
    // count, and the model without a name shows up as Unknown.
    const std::vector<std::string> expected = {
        "0:" + std::string(60, '='),  "0:Dumping Object Model Factory :", "0:" + std::string(60, '='),
        "0:    [000] 'Hero' (ref:1)", "0:    [001] 'Hero' (ref:1)",       "0:    [002] 'Unknown' (ref:1)",
        "0:" + std::string(60, '=')};
    EXPECT_EQ(log.Get(), expected);
    unnamed->Release();
    clone->Release();
    model->Release();
}

TEST_F(ObjectModelTest, CreateModelAndUpdateFromIt) {
    Object* object = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeCamera, 5);
    object->GetTransform().SetTranslation(Vector3(7, 8, 9), kParentSpace);
    object->SetFlags(Object::kFlagVisible | Object::kFlagTemporary);
    object->SetActivationDistances(11, 12);
    ASSERT_TRUE(object->CreateModel());
    ObjectModel* model = object->GetModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetRefCount(), 1u);
    Object* defaultObject = model->GetDefaultObject();
    EXPECT_EQ(defaultObject->GetID(), 0u);
    EXPECT_EQ(defaultObject->GetFlags(), static_cast<u32>(Object::kFlagVisible));
    // The model does not take over the object's place or ID: both are 0 in the default object,
    // while type and activation distances are copied.
    EXPECT_FLOAT_EQ(defaultObject->GetTransform().GetTranslation().x, 0.0f);
    EXPECT_FLOAT_EQ(defaultObject->GetActivationDistance(), 11.0f);
    EXPECT_EQ(defaultObject->GetType(), static_cast<u32>(Object::kTypeCamera));

    defaultObject->SetActivationDistances(30, 31);
    defaultObject->CreateAttributes(Object::kTypeGroup, false);
    // Updating takes distances, flags and the missing attribute type from the default object: 12
    // becomes 31, the temporary flag is lost and the group is added. The object's own translation
    // of 7 stays.
    EXPECT_TRUE(object->UpdateFromModel());
    EXPECT_FLOAT_EQ(object->GetDeactivationDistance(), 31.0f);
    EXPECT_EQ(object->GetType(), static_cast<u32>(Object::kTypeCamera | Object::kTypeGroup));
    EXPECT_EQ(object->GetFlags(), static_cast<u32>(Object::kFlagVisible));
    EXPECT_FLOAT_EQ(object->GetTransform().GetTranslation().x, 7.0f);

    Object* instance = Kernel::GetInstance()->GetObjectFactory()->CreateObject(model, 0);
    EXPECT_EQ(instance->GetModel(), model);
    EXPECT_EQ(model->GetRefCount(), 2u);
    instance->Release();
    // The instance has already given back its reference, so this is the last one and the model
    // goes with the object.
    object->Release();
    EXPECT_EQ(pModels->GetObjectModelCount(), 0u);
    Object* plain = Kernel::GetInstance()->GetObjectFactory()->CreateObject(static_cast<ObjectModel*>(nullptr), 0);
    EXPECT_EQ(plain->GetType(), 0u);
    plain->Release();
}

TEST_F(ObjectModelTest, ReloadInPlace) {
    WriteModel("Models/Tree.mdo", ModelFile("WbX", 6, {}, 1, PlainRecord(1)));
    ObjectModel* tree = Get("Tree");
    // Kept to show that a reload fills the existing default object instead of replacing it, so
    // pointers to it stay valid.
    Object* defaultObject = tree->GetDefaultObject();
    WriteModel("Models/Tree.mdo", ModelFile("WbX", 6, {}, 2, PlainRecord(5)));
    EXPECT_TRUE(tree->Reload());
    EXPECT_EQ(tree->GetDefaultObject(), defaultObject);
    EXPECT_EQ(tree->GetFlags(), 2u);
    EXPECT_FLOAT_EQ(defaultObject->GetTransform().GetTranslation().x, 5.0f);
    std::remove((oFolder / "Models/Tree.mdo").c_str());
    // With the file gone the reload fails but takes nothing away: the model stays registered with
    // the same default object.
    EXPECT_FALSE(tree->Reload());
    EXPECT_EQ(tree->GetDefaultObject(), defaultObject);
    EXPECT_EQ(pModels->GetObjectModelCount(), 1u);
    tree->Release();
}

// Models in a pack resolve the names they hold relative to their folder.
TEST_F(ObjectModelTest, FromAPack) {
    ObjectRecordFields leaf;
    leaf.sModel = "Leaf";
    const RecordBytes group = RecordBytes().U32(1).Section(WriteObjectRecord(leaf));
    const std::string path = oFolder.WriteFile(
        "test.ypk",
        MakePack(PackWriter::Options(),
                 {{"Trees/Models/Oak.mdo", ModelFile("WbX", 6, {}, 4, PlainRecord(0, Object::kTypeGroup, &group))},
                  {"Trees/Models/Leaf.mdo", ModelFile("WbX", 6, {}, 5, PlainRecord(2))}}));
    PakFile* pak = nullptr;
    ASSERT_TRUE(Alloc(pak, true, "ObjectModelTest", __LINE__, 0));
    ASSERT_TRUE(pak->LoadPakFile(String(path.c_str()), false, nullptr, String(), 0, false));
    Kernel::GetInstance()->GetFileManager()->AddPakFile(pak);
    pak->SetUsePakSystem(true);

    ObjectModel* oak = Get("Trees/Oak");
    ASSERT_NE(oak, nullptr);
    EXPECT_EQ(oak->GetFlags(), 4u);
    ObjectModel* leafModel = oak->GetDefaultObject()->GetGroupAttributes()->GetSubObjectAt(0)->GetModel();
    ASSERT_NE(leafModel, nullptr);
    EXPECT_STREQ(leafModel->GetName().GetText(), "Trees/Leaf");
    EXPECT_EQ(leafModel->GetFlags(), 5u);
    // leafModel was borrowed from the member, so this one release frees both models.
    oak->Release();
    EXPECT_EQ(pModels->GetObjectModelCount(), 0u);
}

}  // namespace
