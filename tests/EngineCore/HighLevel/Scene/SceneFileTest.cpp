/*
 * Checks how a scene is read from and written to its file, in several versions of the layout and
 * from damaged input. Tests build the bytes with SceneFileFields or RecordBytes, put them in a
 * temporary work folder or an in-memory file, load a scene and compare it with what the bytes
 * should give. The scene's name decides the path under Scenes/, so it is set before Load or Save.
 * Load(false) returns early on a loaded scene; tests that rewrite the file after a successful load
 * therefore call Reload, clear the scene or take a new one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/ObjectRecordFixture.h"
#include "tests/support/SceneFileFixture.h"
#include "tests/support/SceneTestFixture.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestResource.h"

using namespace Velmora::EngineCore;
using Velmora::Test::LogRecorder;
using Velmora::Test::ObjectRecordFields;
using Velmora::Test::RecordBytes;
using Velmora::Test::SceneFileFields;
using Velmora::Test::TemporaryFolder;
using Velmora::Test::TestResource;
using Velmora::Test::ToString;
using Velmora::Test::WriteObjectRecord;
using Velmora::Test::WriteSceneFile;

namespace {

// The file's face order: negative x, y, z, then positive x, y, z. Each face has its own name, so a
// texture that ends up in the wrong slot can be noticed.
const char* const kSkyFaces[6] = {"SkyNX", "SkyNY", "SkyNZ", "SkyPX", "SkyPY", "SkyPZ"};

// The x translation serves as a mark: it stays with the object when its ID changes, so a test can
// tell which record an object came from.
RecordBytes ObjectRecord(u32 type, u32 id, float x) {
    ObjectRecordFields fields;
    fields.iType = type;
    fields.iID = id;
    fields.aTranslation[0] = x;
    return WriteObjectRecord(fields);
}

// A camera (3), a plain object (5) tagged "Hero" and a light (9); the camera is active; every
// texture is named.
SceneFileFields FullFields(u8 version) {
    SceneFileFields f;
    f.iVersion = version;
    f.aResources = {{1, "Back"}, {9, "Walk"}};
    f.sBackgroundTexture = "Back";
    for (int i = 0; i < 6; ++i) f.aSkyFaces[i] = kSkyFaces[i];
    f.aObjects = {ObjectRecord(Object::kTypeCamera, 3, 1), ObjectRecord(0, 5, 2),
                  ObjectRecord(Object::kTypeLight, 9, 3)};
    // The camera ID and the tag refer to objects by ID, so 3 and 5 must match the records above.
    f.iCameraID = 3;
    f.aTags = {{"Hero", 5}};
    // No assertion reads these values back; they keep the three sections from being empty.
    f.oNavigation.U32(0xDEADBEEF).U32(1);
    f.oSound.U32(0xDEADBEEF);
    f.oOcean.F32(1.0f);
    return f;
}

class SceneFileTest : public SceneTestFixture {
protected:
    void SetUp() override {
        // The base has to run first, as the next lines use the kernel and pScene. The name Level
        // makes pScene's file the one WriteScene writes by default.
        SceneTestFixture::SetUp();
        UseFolder();
        pScene->SetName(String("Level"));
    }
    // Kept apart from SetUp because a restarted kernel needs the same work path and texture
    // creation again.
    void UseFolder() {
        Kernel::GetInstance()->SetWorkPath(String(oFolder.GetPath().c_str()));
        Kernel::GetInstance()->GetResourceFactory()->SetCreateFunction(Resource::kTypeTexture,
                                                                       TestResource::Create<Resource::kTypeTexture>);
    }
    // Writes where a scene of that name looks for its file, replacing what an earlier call wrote.
    void WriteScene(const SceneFileFields& fields, const std::string& name = "Level") {
        oFolder.WriteFile("Scenes/" + name + ".scn", ToString(WriteSceneFile(fields)));
    }
    // Must run before a load that is expected to find textures: one file for the background and
    // one per sky face, in the form TestResource reads.
    void WriteTextures() {
        for (const char* name : {"Back", "SkyNX", "SkyNY", "SkyNZ", "SkyPX", "SkyPY", "SkyPZ"})
            oFolder.WriteFile(std::string("Resources/Textures/") + name + ".tga",
                              Velmora::Test::ResourceFileBytes("WbX", TestResource::kVersion, name));
    }
    std::string ScenePath(const std::string& name = "Level") const {
        return oFolder.GetPath() + "/Scenes/" + name + ".scn";
    }
    static Scene* NamedScene(const char* name) {
        Scene* scene = NewScene();
        scene->SetName(String(name));
        return scene;
    }
    // An empty slot gives an empty string, so tests compare slots and expected names without a
    // null check.
    static std::string NameOf(const Resource* resource) { return resource ? resource->GetName().GetText() : ""; }

    TemporaryFolder oFolder;
};

// One setting: the version that brought it, how to read it from a scene and the fixture's value.
struct Setting {
    const char* sName;
    // First version whose files have the setting; 0 stands for settings that every tested version
    // has.
    unsigned iGate;
    // Returns double so that floats, integers and packed colours fit one table.
    std::function<double(const Scene&)> get;
    double fFixture;
};

// Expected values come from the same fields that were written to the file, so a changed fixture
// value needs no change here. A new file setting needs a row with its version to be covered.
std::vector<Setting> Settings(const SceneFileFields& f) {
    // Captured by copy in the rows below, because the functions outlive this local.
    auto color = [](GFXColor c) { return static_cast<double>(c.iRGBA); };
    return {
        {"reserved 1", 10, [](const Scene& s) { return s.fReservedVisibilityThreshold1; }, f.aVisibility[0]},
        {"reserved 2", 10, [](const Scene& s) { return s.fReservedVisibilityThreshold2; }, f.aVisibility[1]},
        {"casters", 14, [](const Scene& s) { return s.fDynamicShadowCastersMinScreenSize; }, f.aVisibility[2]},
        {"reserved 4", 14, [](const Scene& s) { return s.fReservedVisibilityThreshold4; }, f.aVisibility[3]},
        {"per-pixel", 26, [](const Scene& s) { return s.fPerPixelLightingMinScreenSize; }, f.aVisibility[4]},
        {"specular min", 26, [](const Scene& s) { return s.fSpecularLightingMinScreenSize; }, f.aVisibility[5]},
        {"specular fade", 26, [](const Scene& s) { return s.fSpecularLightingFadeScreenSize; }, f.aVisibility[6]},
        {"normal min", 26, [](const Scene& s) { return s.fNormalMappingMinScreenSize; }, f.aVisibility[7]},
        {"normal fade", 27, [](const Scene& s) { return s.fNormalMappingFadeScreenSize; }, f.aVisibility[8]},
        {"shadows fade", 28, [](const Scene& s) { return s.fDynamicShadowsFadeDistance; }, f.aVisibility[9]},
        {"shadows max", 28, [](const Scene& s) { return s.fDynamicShadowsMaxDistance; }, f.aVisibility[10]},
        {"fog density", 0, [](const Scene& s) { return s.fFogDensity; }, f.fFogDensity},
        {"fog colour", 0, [=](const Scene& s) { return color(s.oFogColor); }, static_cast<double>(f.iFogColor)},
        {"fog flags", 21, [](const Scene& s) { return s.iFogFlags; }, static_cast<double>(f.iFogFlags)},
        {"height fog", 21, [](const Scene& s) { return s.fHeightFogLevel; }, f.fHeightFogLevel},
        {"height density", 38, [](const Scene& s) { return s.fHeightFogDensityFactor; }, f.fHeightFogDensityFactor},
        {"fog start", 38, [](const Scene& s) { return s.fDistanceFogStart; }, f.fDistanceFogStart},
        {"levels", 17, [](const Scene& s) { return s.GetLevelsMaster(); }, f.aLevels[0]},
        {"levels blue", 17, [](const Scene& s) { return s.GetLevelsBlue(); }, f.aLevels[3]},
        {"saturation", 17, [](const Scene& s) { return s.GetSaturationMaster(); }, f.aSaturation[0]},
        {"saturation blue", 17, [](const Scene& s) { return s.GetSaturationBlue(); }, f.aSaturation[3]},
        {"contrast", 32, [](const Scene& s) { return s.GetContrastMaster(); }, f.fContrast},
        {"gamma", 42, [](const Scene& s) { return s.GetGammaMaster(); }, f.fGamma},
        {"bloom exposure", 13, [](const Scene& s) { return s.GetBloomExposure(); }, f.aBloom[0]},
        {"bloom passes", 13, [](const Scene& s) { return s.GetBloomBlurPasses(); }, f.aBloom[2]},
        {"bloom colouring", 15, [](const Scene& s) { return s.GetBloomColoring(); }, f.aBloom[3]},
        {"motion blur", 25, [](const Scene& s) { return s.GetBloomMotionBlur(); }, f.aBloom[4]},
        {"monochrome", 20, [](const Scene& s) { return s.GetMonochromeMaster(); }, f.aMonochrome[0]},
        {"monochrome blue", 20, [](const Scene& s) { return s.GetMonochromeBlue(); }, f.aMonochrome[3]},
        {"ssao", 41, [](const Scene& s) { return s.GetSSAOMaster(); }, f.aSSAO[0]},
        {"ssao samples", 41, [](const Scene& s) { return s.GetSSAOSamples(); }, f.aSSAO[2]},
        {"ssao clip", 41, [](const Scene& s) { return s.GetSSAOClipDistance(); }, f.aSSAO[8]},
        {"outline", 29, [](const Scene& s) { return s.GetDepthOutlineMaster(); }, f.aDepthOutline[0]},
        {"outline threshold", 29, [](const Scene& s) { return s.GetDepthOutlineThreshold(); }, f.aDepthOutline[4]},
        {"outline thickness", 37, [](const Scene& s) { return s.GetDepthOutlineThickness(); }, f.aDepthOutline[5]},
        {"outline clip", 37, [](const Scene& s) { return s.GetDepthOutlineClipDistance(); }, f.aDepthOutline[7]},
        {"ambient", 2, [=](const Scene& s) { return color(s.oAmbientColor); }, static_cast<double>(f.iAmbientColor)},
        {"background", 3, [=](const Scene& s) { return color(s.oBackgroundColor); },
         static_cast<double>(f.iBackgroundColor)},
        {"uv offset", 23, [](const Scene& s) { return s.GetBackgroundTextureUVOffset().y; }, f.aBackgroundUV[1]},
        {"uv scale", 23, [](const Scene& s) { return s.GetBackgroundTextureUVScale().x; }, f.aBackgroundUV[2]},
        {"sky colour", 19, [=](const Scene& s) { return color(s.GetSkyBoxColor()); }, static_cast<double>(f.iSkyColor)},
        {"shadow colour", 4, [=](const Scene& s) { return color(s.oShadowAmbientColor); },
         static_cast<double>(f.iShadowColor)},
        {"attenuation", 34, [](const Scene& s) { return s.iShadowNormalAttenuation; },
         static_cast<double>(f.iShadowNormalAttenuation)},
    };
}

// Each version reads the settings, objects, camera and tags it has, and leaves the others at
// their values after Clear; version 43 is read with the current layout after a warning.
TEST_F(SceneFileTest, VersionGates) {
    WriteTextures();
    Scene* cleared = NamedScene("Cleared");
    // Clear gives the values a setting has when the file lacks it; comparing with this scene
    // avoids a second list of defaults.
    cleared->Clear();
    // The versions lie on or between the gates. Version 16, for example, has the bloom values of
    // 13 and 15 and the caster size of 14, but keeps the cleared levels (17) and background
    // texture scale (23).
    for (u8 version : {5, 6, 16, 24, 31, 40, 41, 42, 43}) {
        SCOPED_TRACE(static_cast<int>(version));
        const SceneFileFields fields = FullFields(version);
        WriteScene(fields);
        // Otherwise the check for the newer-format warning could see one from an earlier round.
        Warnings().clear();
        Scene* scene = NamedScene("Level");
        ASSERT_TRUE(scene->Load(false));
        EXPECT_TRUE(scene->GetFlags() & Scene::kFlagLoaded);
        for (const Setting& setting : Settings(fields)) {
            const double expected = version >= setting.iGate ? setting.fFixture : setting.get(*cleared);
            EXPECT_FLOAT_EQ(setting.get(*scene), expected) << setting.sName;
        }
        EXPECT_EQ(NameOf(scene->GetBackgroundTexture()), version >= 11 ? "Back" : "");
        EXPECT_EQ(NameOf(scene->GetSkyBoxTexture(Scene::kSkyBoxNegativeY)), version >= 19 ? "SkyNY" : "");
        EXPECT_EQ(NameOf(scene->GetSkyBoxTexture(Scene::kSkyBoxPositiveX)), version >= 19 ? "SkyPX" : "");
        EXPECT_EQ(scene->GetObjectCount(), 3u);
        ASSERT_NE(scene->GetObject(9), nullptr);
        EXPECT_FLOAT_EQ(scene->GetObject(9)->GetTransform().GetTranslation().x, 3.0f);
        EXPECT_EQ(scene->GetActiveCamera(), version >= 6 ? scene->GetObject(3) : nullptr);
        EXPECT_EQ(scene->GetTaggedObject(String("Hero")), version >= 12 ? scene->GetObject(5) : nullptr);
        // The largest ID in the file is 9, so the next is 10 in every version.
        EXPECT_EQ(scene->GetNextObjectID(), 10u);
        const std::string newer =
            "Trying to load file '" + ScenePath() + "' which has been saved in a more recent format...";
        // Of the versions tried, 43 alone is above 42 and warns; it still loads.
        EXPECT_EQ(HasWarning(newer.c_str()), version > 42);
        scene->Release();
    }
    cleared->Release();
}

// Before version 41 the ambient-occlusion section is passed over whatever it holds.
TEST_F(SceneFileTest, AmbientOcclusionOnlyFromVersion41) {
    // Version 40 comes before both the ambient occlusion of 41 and the gamma of 42, so the three
    // checks below see cleared values.
    SceneFileFields fields = FullFields(40);
    WriteScene(fields);
    ASSERT_TRUE(pScene->Load(false));
    EXPECT_FLOAT_EQ(pScene->GetSSAOMaster(), 0.0f);
    EXPECT_FLOAT_EQ(pScene->GetSSAOSamples(), 16.0f);
    EXPECT_FLOAT_EQ(pScene->GetGammaMaster(), 1.0f);

    // From version 41 the values pass the setters' clamps.
    fields.iVersion = 41;
    // None of these four values is kept as written: 20 comes back as 8, 11 samples as 8, 20000 as
    // 9999 and the motion blur 5 as 1.
    fields.aSSAO[0] = 20.0f;
    fields.aSSAO[2] = 11.0f;
    fields.aSSAO[7] = 20000.0f;
    fields.aBloom[4] = 5.0f;
    WriteScene(fields);
    // Load(false) would return early on the scene loaded above, so the rewritten file needs
    // Reload.
    ASSERT_TRUE(pScene->Reload());
    EXPECT_FLOAT_EQ(pScene->GetSSAOMaster(), 8.0f);
    EXPECT_FLOAT_EQ(pScene->GetSSAOSamples(), 8.0f);
    EXPECT_FLOAT_EQ(pScene->GetSSAOFadeDistance(), 9999.0f);
    EXPECT_FLOAT_EQ(pScene->GetBloomMotionBlur(), 1.0f);
    // Version 41 is still one short of the gamma's 42.
    EXPECT_FLOAT_EQ(pScene->GetGammaMaster(), 1.0f);
}

// Empty sections keep the cleared values.
TEST_F(SceneFileTest, EmptySectionsKeepClearedValues) {
    // Written by hand, since each section must be present but without content: tag and version, 16
    // empty sections, two plain numbers, then 7 more empty sections. A reader that ignored a
    // section's end would take the following bytes for values.
    RecordBytes r;
    r.Str("WbI").U8(42);
    for (int section = 0; section < 16; ++section) r.Begin().End();
    r.U32(0).U32(0xFFFFFFFFu);
    for (int section = 0; section < 7; ++section) r.Begin().End();
    oFolder.WriteFile("Scenes/Level.scn", ToString(r));
    ASSERT_TRUE(pScene->Load(false));
    // The tag WbI is accepted like WbX and remembered as variant 2.
    EXPECT_EQ(pScene->GetHeaderVariant(), 2);
    EXPECT_EQ(pScene->oFogColor.iRGBA, 0x808080FFu);
    EXPECT_EQ(pScene->oBackgroundColor.iRGBA, 0x8C808CFFu);
    EXPECT_FLOAT_EQ(pScene->GetLevelsRed(), 1.0f);
    EXPECT_FLOAT_EQ(pScene->GetBloomThreshold(), 0.7f);
    EXPECT_EQ(pScene->GetObjectCount(), 0u);
}

// A scene saved and loaded again writes the same bytes: settings, textures, objects with their
// members, camera, tags and sector tree all come back.
TEST_F(SceneFileTest, SaveThenLoadComparesEqual) {
    WriteTextures();
    WriteScene(FullFields(42));
    ASSERT_TRUE(pScene->Load(false));
    // Changed after loading, so the save has to write the scene's current values and not those of
    // the file it came from.
    pScene->SetGammaMaster(3.5f);
    pScene->SetBackgroundTextureUVScale(Vector2(4.0f, 5.0f));
    Object* group = pScene->CreateObject(Object::kTypeGroup);
    // The two members lie 100 apart on the x axis, which gives the sector tree something to split.
    for (float x : {-50.0f, 50.0f}) {
        Object* member = pScene->CreateObject(0);
        MoveTo(member, Vector3(x, 1, 1));
        group->GetGroupAttributes()->AddSubObject(member, true, kInvalidIndex);
    }
    // The group was created without shape attributes and so is not in the shapes set by itself.
    // The cache is exposed read-only, hence the cast.
    auto& shapes = const_cast<Scene::ObjectFastAccessCache&>(pScene->GetFastAccessCache())
                       .Get(Scene::ObjectFastAccessCache::kShapes);
    shapes.Add(group, group);
    // Marked temporary while the sectors are built and unmarked before the save, because a
    // temporary object would be left out of the file and the active camera would be lost.
    pScene->GetObject(3)->SetFlags(pScene->GetObject(3)->GetFlags() | Object::kFlagTemporary);
    SceneSectorManager* sectors = pScene->GetSectorManager();
    // Both limits have to be set before Sectorize, which builds the tree under them.
    sectors->SetMaxDepth(3);
    sectors->SetMinLeafObjects(0);
    ASSERT_TRUE(sectors->Sectorize());
    ASSERT_GT(sectors->GetSectorCount(), 1u);
    ASSERT_TRUE(pScene->AddObjectTag(String("Squad"), group->GetID()));
    pScene->GetObject(3)->SetFlags(pScene->GetObject(3)->GetFlags() & ~Object::kFlagTemporary);

    LogRecorder log;
    ASSERT_TRUE(pScene->Save(String()));
    // Three objects from the file, the group and its two members make 6.
    EXPECT_TRUE(log.Has("3:Saved scene 'Level' ( 6 objects )"));
    const std::string first = TemporaryFolder::ReadFile(ScenePath());

    Scene* copy = NamedScene("Level");
    ASSERT_TRUE(copy->Load(false));
    // The tree comes from the file, so the copy has the same sector count without sectorizing
    // again.
    EXPECT_FALSE(log.Has("3:Sectorizing scene 'Level'"));
    EXPECT_EQ(copy->GetObjectCount(), pScene->GetObjectCount());
    EXPECT_EQ(copy->GetActiveCamera(), copy->GetObject(3));
    EXPECT_EQ(copy->GetObjectTagCount(), 2u);
    EXPECT_EQ(copy->GetTaggedObject(String("Squad")), copy->GetObject(group->GetID()));
    EXPECT_EQ(copy->GetSectorManager()->GetSectorCount(), sectors->GetSectorCount());
    EXPECT_FLOAT_EQ(copy->GetGammaMaster(), 3.5f);
    EXPECT_EQ(NameOf(copy->GetSkyBoxTexture(Scene::kSkyBoxPositiveZ)), "SkyPZ");
    // The new name sends the second save to another file. Equal bytes then also show that the
    // scene's name is not part of them.
    copy->SetName(String("Again"));
    ASSERT_TRUE(copy->Save(String()));
    EXPECT_EQ(TemporaryFolder::ReadFile(ScenePath("Again")), first);
    copy->Release();

    // The referenced resources open the file; the scene's own textures come in file order.
    const std::string expected = ToString(RecordBytes().Str("WbX").U8(42));
    ASSERT_GT(first.size(), expected.size());
    EXPECT_EQ(first.substr(0, expected.size()), expected);
}

// Saves go through the factory's one save file, which keeps its block from save to save: a small
// scene saved after a large one writes exactly its own header and records.
TEST_F(SceneFileTest, SavesShareOneBufferAndWriteOnlyTheirOwnBytes) {
    WriteTextures();
    WriteScene(FullFields(42));
    ASSERT_TRUE(pScene->Load(false));
    Scene* big = NamedScene("Big");
    // 300 cameras make the block grow well past what the small scene needs.
    for (u32 i = 0; i < 300; ++i) MoveTo(big->CreateObject(Object::kTypeCamera), Vector3(float(i), 0, 0));
    ASSERT_TRUE(big->Save(String()));
    // A reference to the factory's own save file, so the later checks see its state after each
    // save.
    const File& saveFile = Scene::GetFactory()->GetSaveFile();
    EXPECT_FALSE(saveFile.IsOpened());
    const u8* block = saveFile.GetStream().GetData();
    ASSERT_NE(block, nullptr);

    ASSERT_TRUE(pScene->Save(String()));
    // Same address as after the large save: the block was kept although the file was closed.
    EXPECT_EQ(saveFile.GetStream().GetData(), block);
    const std::vector<u8> body = Velmora::Test::SavedBytes(*pScene);
    const std::string saved = TemporaryFolder::ReadFile(ScenePath());
    // The exact comparison would fail on bytes left over from the large scene. SavedBytes gives
    // the body alone, so the header is put in front.
    EXPECT_EQ(saved, ToString(RecordBytes().Str("WbX").U8(42)) + std::string(body.begin(), body.end()));
    // Shows that the large save really was larger, by more than 2400 bytes; otherwise reusing its
    // block would prove nothing.
    EXPECT_GT(TemporaryFolder::ReadFile(ScenePath("Big")).size(), saved.size() + 300 * 8);
    big->Release();
}

// The file lists the resources the objects and the scene's slots use, once each, import marker
// removed; temporary and member objects are written through their parents only.
TEST_F(SceneFileTest, ReferencedResourcesAndSavedObjects) {
    Resource* texture = TestResource::Make(Resource::kTypeTexture);
    texture->SetName(String("@@ImPOrT@@Sky"));
    // One texture in all six slots, to show that it is listed once.
    for (u32 face = 0; face < Scene::kSkyBoxFaceCount; ++face)
        pScene->SetSkyBoxTexture(static_cast<Scene::SkyBoxFace>(face), texture);
    // Gives up the test's own reference; the slots keep the texture alive.
    texture->Release();
    // One temporary and one plain object: the second alone is written, so loading finds 1.
    pScene->CreateObject(0)->SetFlags(Object::kFlagTemporary);
    pScene->CreateObject(0);
    Velmora::Test::MemoryRecordFile file;
    ASSERT_TRUE(file.IsOpened());
    ASSERT_TRUE(pScene->Save(file.Get()));
    const std::vector<u8> written = file.Contents();
    // A section with a count of 1, one byte and the name without the marker. It comes first
    // because saving to an open file writes no header.
    const std::vector<u8> resources = RecordBytes().Begin().U32(1).U8(1).Str("Sky").End().Get();
    ASSERT_GT(written.size(), resources.size());
    EXPECT_EQ(std::vector<u8>(written.begin(), written.begin() + resources.size()), resources);

    Scene* loaded = NamedScene("Loaded");
    file.Rewind();
    // The version is passed in, since the bytes hold none.
    EXPECT_TRUE(loaded->Load(file.Get(), 42));
    EXPECT_EQ(loaded->GetObjectCount(), 1u);
    // Loading must use up exactly what saving wrote.
    EXPECT_EQ(file.Get().GetPosition(), written.size());
    loaded->Release();
}

// The file's tags go in as if tagged one after the other over the tags already there: a repeated
// tag keeps its first object, a repeated object keeps its last tag, an unknown ID is skipped, a
// tag given up can be taken again; each tagged object holds one reference for its tag.
TEST_F(SceneFileTest, TagsLoadAsIfAddedInTurn) {
    typedef std::vector<std::pair<std::string, u32>> Pairs;
    struct Case {
        const char* sName;
        // Pairs of tag and object ID: set on the scene before loading, listed in the file, and
        // expected afterwards in the table's key order.
        Pairs aBefore, aFile, aAfter;
        std::vector<std::string> aWarnings;
    };
    // Traced for 'tag given up, taken': a goes to object 1, b then replaces a on object 1, so a is
    // free and goes to object 2, leaving a on 2 and b on 1. The 'key order' case shows that the
    // table is not alphabetical: b comes before ab.
    const Case cases[] = {
        {"same tag, same object", {}, {{"a", 1}, {"a", 1}}, {{"a", 1}}, {}},
        {"same tag, other object",
         {},
         {{"a", 1}, {"a", 2}, {"b", 2}},
         {{"a", 1}, {"b", 2}},
         {"Tag 'a' already in use"}},
        {"same object, other tag", {}, {{"a", 1}, {"b", 1}}, {{"b", 1}}, {}},
        {"unknown ID", {}, {{"a", 77}, {"b", 3}}, {{"b", 3}}, {}},
        {"tag given up, taken", {}, {{"a", 1}, {"b", 1}, {"a", 2}}, {{"a", 2}, {"b", 1}}, {}},
        {"back to the first tag", {}, {{"a", 1}, {"b", 1}, {"a", 1}}, {{"a", 1}}, {}},
        {"key order", {}, {{"zz", 1}, {"b", 2}, {"ab", 3}}, {{"b", 2}, {"ab", 3}, {"zz", 1}}, {}},
        {"tag in the scene kept", {{"a", 3}}, {{"a", 1}, {"b", 2}}, {{"a", 3}, {"b", 2}}, {"Tag 'a' already in use"}},
        {"object in the scene retagged", {{"a", 3}}, {{"b", 3}, {"a", 1}}, {{"a", 1}, {"b", 3}}, {}},
        {"retagged back", {{"a", 3}}, {{"b", 3}, {"a", 3}}, {{"a", 3}}, {}},
        {"other tags untouched", {{"z", 2}}, {{"a", 3}, {"b", 3}}, {{"b", 3}, {"z", 2}}, {}},
    };
    Velmora::Test::MemoryRecordFile file;
    ASSERT_TRUE(file.IsOpened());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sName);
        Scene* scene = NamedScene("Tags");
        Object* objects[3];
        // The cases rely on these three getting the IDs 1, 2 and 3; 77 stays unknown.
        for (Object*& object : objects) object = scene->CreateObject(0);
        for (const auto& pair : c.aBefore) ASSERT_TRUE(scene->AddObjectTag(String(pair.first.c_str()), pair.second));
        // The file brings tags for objects already in the scene; this form of Load adds to the
        // scene without clearing it.
        SceneFileFields fields;
        fields.aTags = c.aFile;
        const std::vector<u8> bytes = WriteSceneFile(fields).Get();
        // The body only: the header (tag and version) is read by the caller.
        file.Load(std::vector<u8>(bytes.begin() + 8, bytes.end()));
        Warnings().clear();
        EXPECT_TRUE(scene->Load(file.Get(), 42));
        // Keeps tag warnings apart from others the load may give; rfind at position 0 tests for
        // the prefix.
        std::vector<std::string> tagWarnings;
        for (const std::string& warning : Warnings())
            if (warning.rfind("Tag '", 0) == 0) tagWarnings.push_back(warning);
        EXPECT_EQ(tagWarnings, c.aWarnings);

        // The saved tags are the table in key order; each object is found back by its tag and
        // the other way round.
        Velmora::Test::MemoryRecordFile saved;
        scene->Save(saved.Get());
        const std::vector<u8> written = saved.Contents();
        Velmora::Test::RecordBytes expected;
        // The tag section as saved: the count, then each tag with its object's ID. It is searched
        // for in the whole output, so its offset need not be known.
        expected.Begin().U32(static_cast<u32>(c.aAfter.size()));
        for (const auto& pair : c.aAfter) expected.Str(pair.first).U32(pair.second);
        const std::vector<u8> section = expected.End().Get();
        EXPECT_NE(std::search(written.begin(), written.end(), section.begin(), section.end()), written.end());
        EXPECT_EQ(scene->GetObjectTagCount(), c.aAfter.size());
        for (const auto& pair : c.aAfter) {
            Object* object = scene->GetObject(pair.second);
            EXPECT_EQ(scene->GetTaggedObject(String(pair.first.c_str())), object);
            const String* tag = scene->GetObjectTag(object);
            // Stops before the pointer is used if the object has no tag.
            ASSERT_NE(tag, nullptr);
            EXPECT_STREQ(tag->GetText(), pair.first.c_str());
        }
        // One reference from the scene and, for a tagged object, one more for its tag. A retagged
        // object must not keep the reference of the tag it lost.
        for (const Object* object : objects)
            EXPECT_EQ(object->GetReferenceCount(), scene->GetObjectTag(object) ? 2u : 1u);
        scene->Release();
    }
}

// The load logs its statistics, then the scene is reinitialised.
TEST_F(SceneFileTest, StatisticsLogLines) {
    WriteTextures();
    WriteScene(FullFields(42));
    LogRecorder log;
    ASSERT_TRUE(pScene->Load(false));
    const std::vector<std::string>& lines = log.Get();
    // The lines before the statistics are not fixed, so the first one is searched for and the
    // others are checked relative to it.
    u32 at = 0;
    while (at < lines.size() && lines[at].rfind("3:Scene 'Level' loaded in ", 0) != 0) ++at;
    // Also fails when the line was not found, because at is then the number of lines.
    ASSERT_LT(at + 4, lines.size());
    // Each # stands for a number, as time and memory differ from run to run.
    EXPECT_TRUE(Velmora::Test::MatchesWithNumbers(
        lines[at], "3:Scene 'Level' loaded in #.#s (3 objects, memory used: #Ko, allocs count: #)"))
        << lines[at];
    // One background and six sky faces.
    EXPECT_EQ(lines[at + 1], "3:Total persistent resources loaded: 7");
    EXPECT_EQ(lines[at + 2], "3:Total temporary  resources loaded: 0");
    EXPECT_EQ(lines[at + 3], "3:Total models loaded: 0");
    EXPECT_EQ(lines[at + 4], "0:Scene 'Level' reinitialized");
    EXPECT_TRUE(log.Has("3:Sectorizing scene 'Level'"));
    // No preloading ran: no preloading statistics.
    EXPECT_FALSE(log.Has("3:Preloading statistics:"));

    log.Clear();
    EXPECT_TRUE(pScene->Load(false));
    // The second load reports success and logs this single line, so nothing was loaded again.
    EXPECT_EQ(log.Get(), std::vector<std::string>{"3:Scene already loaded..."});
}

// A tag other than the three, or a missing file, fails with the scene cleared.
TEST_F(SceneFileTest, BadTagsAndMissingFile) {
    EXPECT_FALSE(pScene->Load(false));
    EXPECT_FALSE(pScene->GetFlags() & Scene::kFlagLoaded);
    // An unknown letter, one letter too many, one too few, an empty tag and the wrong case: the
    // tag must match exactly.
    for (const char* tag : {"WbZ", "WbXX", "Wb", "", "wbx"}) {
        SCOPED_TRACE(tag);
        SceneFileFields fields = FullFields(42);
        fields.sTag = tag;
        WriteScene(fields);
        // Gives the failed load something to clear, so that the count of 0 below has a meaning.
        pScene->CreateObject(0);
        Warnings().clear();
        EXPECT_FALSE(pScene->Load(false));
        const std::string warning = "Trying to load scene file '" + ScenePath() + "' with a bad magic number";
        EXPECT_TRUE(HasWarning(warning.c_str()));
        EXPECT_EQ(pScene->GetObjectCount(), 0u);
        EXPECT_FALSE(pScene->GetFlags() & Scene::kFlagLoaded);
    }
    // Names that would leave the work folder are neither read nor written.
    pScene->SetName(String("../Level"));
    // Scenes/../Level.scn leads to this valid file, so the failure comes from the name and not
    // from a missing file.
    oFolder.WriteFile("Level.scn", ToString(WriteSceneFile(FullFields(42))));
    EXPECT_FALSE(pScene->Load(false));
    EXPECT_FALSE(pScene->Save(String()));
    pScene->SetName(String());
    EXPECT_FALSE(pScene->Save(String()));
    EXPECT_TRUE(HasWarning("Trying to save a scene file an empty file name"));
}

// Every cut of a full file loads what it can without failing or reading out of bounds.
TEST_F(SceneFileTest, TruncatedAtEveryOffset) {
    WriteTextures();
    SceneFileFields fields = FullFields(42);
    // A group record brings the objects to four, the limit checked for each cut.
    fields.aObjects.push_back(ObjectRecord(Object::kTypeGroup, 20, 0));
    const std::string whole = ToString(WriteSceneFile(fields));
    for (size_t size = 0; size < whole.size(); ++size) {
        oFolder.WriteFile("Scenes/Level.scn", whole.substr(0, size));
        // The result is ignored: depending on the cut, the load fails or keeps the part it could
        // read.
        pScene->Load(false);
        EXPECT_LE(pScene->GetObjectCount(), 4u);
        // Empties the scene so that the next cut is judged by its own objects.
        pScene->Clear();
    }
    // Older layouts are cut too: 5 lacks the camera and the tags, 24 has both but lacks later
    // settings.
    for (u8 version : {5, 24}) {
        const std::string old = ToString(WriteSceneFile(FullFields(version)));
        for (size_t size = 0; size < old.size(); ++size) {
            oFolder.WriteFile("Scenes/Level.scn", old.substr(0, size));
            pScene->Load(false);
            pScene->Clear();
        }
    }
}

// Textures that cannot be had leave their slots empty with a warning each.
TEST_F(SceneFileTest, MissingTexturesWarn) {
    // WriteTextures is not called, so the seven named files are missing. The load still succeeds
    // and keeps the objects.
    WriteScene(FullFields(42));
    ASSERT_TRUE(pScene->Load(false));
    EXPECT_EQ(pScene->GetBackgroundTexture(), nullptr);
    for (u32 face = 0; face < Scene::kSkyBoxFaceCount; ++face)
        EXPECT_EQ(pScene->GetSkyBoxTexture(static_cast<Scene::SkyBoxFace>(face)), nullptr);
    EXPECT_EQ(std::count(Warnings().begin(), Warnings().end(), "Could not load texture"), 1);
    EXPECT_EQ(std::count(Warnings().begin(), Warnings().end(), "Could not load skybox texture"), 6);
    EXPECT_EQ(pScene->GetObjectCount(), 3u);
}

// A second object with a taken ID gets 1 + the largest ID once every object is in (from version
// 7), or at once with the largest ID so far (older files).
TEST_F(SceneFileTest, ClashingIDsAreRenumbered) {
    SceneFileFields fields = FullFields(42);
    // The second 4 waits until all records are read. The largest ID is then 10, so it becomes 11
    // and the next free ID is 12.
    fields.aObjects = {ObjectRecord(0, 4, 1), ObjectRecord(0, 4, 2), ObjectRecord(0, 10, 3)};
    fields.iCameraID = 0xFFFFFFFFu;
    // The fixture's tag names object 5, and no record here has that ID.
    fields.aTags.clear();
    WriteScene(fields);
    ASSERT_TRUE(pScene->Load(false));
    ASSERT_EQ(pScene->GetObjectCount(), 3u);
    ASSERT_NE(pScene->GetObject(11), nullptr);
    EXPECT_FLOAT_EQ(pScene->GetObject(11)->GetTransform().GetTranslation().x, 2.0f);
    // 0x0000000b is 11; the object has no name, hence the empty quotes.
    EXPECT_TRUE(HasWarning("Changed ID of object '' to 0x0000000b"));
    EXPECT_EQ(pScene->GetNextObjectID(), 12u);

    // In this layout the clash is settled when it occurs. The largest ID so far is 4, so the
    // second object becomes 5 before the object with ID 10 is read.
    fields.iVersion = 5;
    WriteScene(fields);
    Warnings().clear();
    ASSERT_TRUE(pScene->Reload());
    ASSERT_NE(pScene->GetObject(5), nullptr);
    EXPECT_FLOAT_EQ(pScene->GetObject(5)->GetTransform().GetTranslation().x, 2.0f);
    EXPECT_NE(pScene->GetObject(10), nullptr);
    EXPECT_TRUE(HasWarning("Changed ID of object ''"));
}

// An active camera ID naming a light, or nothing, leaves the scene without active camera.
TEST_F(SceneFileTest, CameraIDMustNameACamera) {
    // 9 is the fixture's light; the other two name no object. The load succeeds each time and only
    // the camera stays unset.
    for (u32 id : {9u, 77u, 0xFFFFFFFFu}) {
        SceneFileFields fields = FullFields(42);
        fields.iCameraID = id;
        WriteScene(fields);
        ASSERT_TRUE(pScene->Reload());
        EXPECT_EQ(pScene->GetActiveCamera(), nullptr) << id;
    }
}

// A version 6 file is written back as version 42 by the editor only; the player never writes.
TEST_F(SceneFileTest, OldFilesUpgradedOnlyInTheEditor) {
    WriteScene(FullFields(6));
    const std::string original = TemporaryFolder::ReadFile(ScenePath());
    // The fixture's kernel does not run as the editor, so loading must leave the file's bytes
    // alone.
    ASSERT_TRUE(pScene->Load(false));
    EXPECT_EQ(TemporaryFolder::ReadFile(ScenePath()), original);

    // The scene was made under the kernel about to shut down, so it goes first. The null keeps a
    // released scene out of pScene should the ASSERT below end the test.
    pScene->Release();
    pScene = nullptr;
    Kernel::GetInstance()->Shutdown();
    ASSERT_TRUE(Kernel::GetInstance()->Init(Kernel::kModeEditor));
    // The restarted kernel has to be given the work folder and the texture creation again.
    UseFolder();
    pScene = NamedScene("Level");
    ASSERT_TRUE(pScene->Load(false));
    const std::string upgraded = TemporaryFolder::ReadFile(ScenePath());
    ASSERT_GT(upgraded.size(), 7u);
    // The tag takes the first seven bytes, so the version is byte 7.
    EXPECT_EQ(static_cast<u8>(upgraded[7]), 42);
    // Version 6 is the first with an active camera, and it is still set after the upgrade.
    EXPECT_EQ(pScene->GetActiveCamera(), pScene->GetObject(3));
}

}  // namespace
