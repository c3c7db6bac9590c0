// Mesh instance records: the layouts of every version, names resolved below the current pack, the
// colour and lightmap lists with their repairs and refusals, the colour upgrade of old records,
// the current version's round trip, cut records, and Copy.
#include <gtest/gtest.h>

#include <algorithm>

#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/EngineCore/HighLevel/Graphics/Meshes/MeshInstanceRecordWriter.h"
#include "tests/EngineCore/HighLevel/Graphics/Meshes/MeshInstanceTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

typedef GFXMeshInstance I;
typedef GFXMaterial M;
typedef MeshInstanceRecord R;

// Three vertices and no indices. The mesh built from them at the end of the round-trip test is not
// registered under a name, which is the point of using it there.
const std::vector<MeshVertex> kTriangle = {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)};

// Vertex i sits at (i, i % 3, 0), so vertex 4 is at (4, 1, 0). The record tests depend on the
// count, which the colour lists are compared with, rather than on the shape.
std::vector<MeshVertex> Vertices(size_t count) {
    std::vector<MeshVertex> vertices;
    for (size_t i = 0; i < count; ++i) vertices.push_back(Vertex(float(i), float(i % 3), 0));
    return vertices;
}

// Meshes and materials are registered by name because a record stores names and the load has to
// find the objects through the resource factory. Each registered object goes into aHeld, and that
// reference is one of those counted by the GetRefCount checks below.
class GFXMeshInstanceRecordTest : public MeshInstanceFixture {
protected:
    ResourceFactory& Factory() { return *Kernel::GetInstance()->GetResourceFactory(); }
    // A registered mesh, as if loaded from the pack, with subsets of the given vertex counts.
    GFXMesh* RegisterMesh(const char* name, const std::vector<size_t>& subsets) {
        GFXMesh* mesh = static_cast<GFXMesh*>(Factory().CreatePersistantResource(Resource::kTypeMesh, String(name)));
        EXPECT_NE(mesh, nullptr);
        for (size_t count : subsets) HeldMesh::AddTo(*mesh, Vertices(count));
        // The bounds come from the vertices, so this has to follow the loop that adds the subsets.
        mesh->ComputeBoundingVolumes();
        aHeld.push_back(mesh);
        return mesh;
    }
    GFXMaterial* RegisterMaterial(const char* name) {
        GFXMaterial* material =
            static_cast<GFXMaterial*>(Factory().CreatePersistantResource(Resource::kTypeMaterial, String(name)));
        EXPECT_NE(material, nullptr);
        aHeld.push_back(material);
        return material;
    }
    // A material drawing both the vertex colours and the lightmap.
    GFXMaterial* RegisterLitMaterial(const char* name) {
        // Old records are optimized after their colour upgrade, and a receiver of type 3 gets
        // through that with both lists. Type 1 would lose the lightmap coordinates, and type 2
        // without vertex alpha would lose the colours.
        GFXMaterial* material = RegisterMaterial(name);
        material->SetPreLightingReceiver(true);
        material->SetPreLightingType(M::kPreLightingType3);
        return material;
    }

    // Loads the record into the instance; true when the whole record was read.
    bool Load(const RecordBytes& bytes, unsigned version, I* instance = nullptr) {
        // A null instance means the fixture's own. The load's success is checked here, while the
        // returned value compares only the read position with the record size, so a field read
        // with the wrong width shows up even if the values look right. The version is passed
        // beside the bytes and has to be the one they were written with.
        oFile.Load(bytes.Get());
        EXPECT_TRUE((instance ? instance : pInstance)->Load(oFile.Get(), static_cast<u8>(version)));
        return oFile.Get().GetPosition() == bytes.Size();
    }
    std::vector<u8> Save(I& instance) {
        // Starting from an empty file makes the contents exactly one record. They are returned as
        // a copy, so the same file can serve the next Load.
        oFile.Load({});
        EXPECT_TRUE(instance.Save(oFile.Get()));
        return oFile.Contents();
    }
    bool Warned(const std::string& text) const {
        // The whole text has to match, not a part of it. Warnings pile up until they are cleared,
        // so a test clears them before a step whose messages it wants to tell apart.
        return std::find(Warnings().begin(), Warnings().end(), text) != Warnings().end();
    }

    MemoryRecordFile oFile;
};

// One version and what the instance should hold after loading it. The last two fields are list
// lengths, and mesh tells whether the record's mesh name is read at all.
struct LayoutCase {
    unsigned version;
    u32 options;
    u8 opacity;
    u16 lightMask, projectorMask;
    bool mesh;
    u32 materials, lightMaps;
};

TEST_F(GFXMeshInstanceRecordTest, EveryVersionReadsItsLayout) {
    // Three vertices match the three colours and three coordinate pairs written below, so no
    // buffer needs a repair and the loads can be expected to give no warning.
    GFXMesh* rock = RegisterMesh("Rock", {3});
    GFXMaterial* lit = RegisterLitMaterial("Lit");
    R record;
    // With all eight bits set the result shows what each layout makes of them: 0x12 in the cases
    // up to version 24, and 0xFF in those for 47 and 52.
    record.iMeshOptions = 0xFF;
    // The two opacities differ so that the result tells which one was read. Version 10 uses the
    // float, 0.5 * 255 = 127.5, cut to 127, and the cases from 12 on use the byte, 200.
    record.iOpacity = 200;
    record.fOpacity = 0.5f;
    record.iLightMask = 7;
    record.iProjectorMask = 9;
    record.sMesh = "Rock";
    record.aMaterials = {R::Material("Lit")};
    // Black: no colour for the upgrade to see, so the material stays as it is.
    record.aColors = {R::Colors({0x000000FF, 0x000000FF, 0x000000FF})};
    record.aLightMaps = {R::LightMap({0, 0, 1, 0, 0, 1})};

    const LayoutCase cases[] = {
        // No mesh section before 5, no material section before 4, no lightmap list before 23.
        {3, 0x12, 255, 1, 1, false, 0, 0},
        // A float opacity of 0.5 truncates to 127; an ignored float follows.
        {10, 0x12, 127, 1, 1, true, 1, 0},
        {12, 0x12, 200, 1, 1, true, 1, 0},
        {14, 0x12, 200, 1, 1, true, 1, 0},
        {15, 0x12, 200, 1, 1, true, 1, 0},
        {20, 0x12, 200, 1, 1, true, 1, 0},
        {23, 0x12, 200, 1, 1, true, 1, 1},
        {24, 0x12, 200, 1, 1, true, 1, 1},
        {47, 0xFF, 200, 7, 1, true, 1, 1},
        {52, 0xFF, 200, 7, 9, true, 1, 1},
    };
    // A new instance for each version lets fields that a layout lacks show their initial values,
    // such as opacity 255 in version 3 and masks of 1. Reusing one instance would leave the values
    // of the previous case in them.
    for (const LayoutCase& c : cases) {
        I* instance = nullptr;
        ASSERT_TRUE(I::Create(&instance));
        Warnings().clear();
        EXPECT_TRUE(Load(record.Write(c.version), c.version, instance)) << "version " << c.version;
        EXPECT_EQ(instance->GetMeshOptions(), c.options) << "version " << c.version;
        EXPECT_EQ(instance->GetOpacity(), c.opacity) << "version " << c.version;
        EXPECT_EQ(instance->GetLightMask(), c.lightMask) << "version " << c.version;
        EXPECT_EQ(instance->GetProjectorMask(), c.projectorMask) << "version " << c.version;
        EXPECT_EQ(instance->GetMesh(), c.mesh ? rock : nullptr) << "version " << c.version;
        EXPECT_EQ(instance->GetMaterialCount(), c.materials) << "version " << c.version;
        if (c.materials) {
            EXPECT_EQ(instance->GetMaterialAt(0), lit);
        }
        // The colours are expected in all the cases. Version 3 brings neither mesh nor material,
        // and without a mesh the optimization drops nothing, so its list stays too.
        ASSERT_EQ(instance->GetColorVBCount(), 1u) << "version " << c.version;
        EXPECT_EQ(ReadColors(instance->GetColorVB(0)), Colors(3, 0x000000FF)) << "version " << c.version;
        EXPECT_EQ(instance->GetLightMapVBCount(), c.lightMaps) << "version " << c.version;
        if (c.lightMaps) {
            EXPECT_EQ(ReadPairs(instance->GetLightMapVB(0), GFXVertexBuffer::kTexCoord0).size(), 6u);
        }
        // The whole flag byte is compared, so a flag for a runtime buffer set by accident during
        // loading would fail here as well.
        const u8 flags = I::kFlagHasColorVBs | (c.lightMaps ? I::kFlagHasLightMapVBs : 0);
        EXPECT_EQ(instance->GetFlags(), flags) << "version " << c.version;
        // The streamed part is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(Warnings().empty()) << "version " << c.version << ": " << Warnings().front();
        I::Destroy(instance);
    }
    // One check after the loop covers all ten versions, including the old ones whose colours go
    // through the upgrade.
    EXPECT_FALSE(lit->HasBeenModified());

    // Opacities beyond 1 are clamped; records of version 0 and 1 start with the colour list.
    record.fOpacity = 1.7f;
    // 1.7 * 255 is 433.5, which would wrap to 177 in a byte if it were not clamped to 255.
    EXPECT_TRUE(Load(record.Write(9), 9));
    EXPECT_EQ(pInstance->GetOpacity(), 255);
    pInstance->SetMesh(nullptr);
    // Version 1 has no options field, so the 5 set here has to survive the load. A reader that
    // expected options first would take them from the colour list.
    pInstance->SetMeshOptions(5);
    EXPECT_TRUE(Load(record.Write(1), 1));
    EXPECT_EQ(pInstance->GetMeshOptions(), 5u);
    EXPECT_EQ(pInstance->GetColorVBCount(), 1u);
}

TEST_F(GFXMeshInstanceRecordTest, NamesAreLookedUpBelowThePackAndMissingOnesAreWarned) {
    // The objects are registered under their full names while the record holds the short ones. The
    // pushed pack name includes its slash, so "Rock" becomes "Pack/Rock".
    GFXMesh* rock = RegisterMesh("Pack/Rock", {3, 3});
    GFXMaterial* stone = RegisterMaterial("Pack/Stone");
    Kernel::GetInstance()->PushPackName(String("Pack/"));
    R record;
    record.sMesh = "Rock";
    // One name that resolves, one absent entry, one empty name and one unknown name. Each takes a
    // slot even when it yields no material, because the position in the list is the subset index
    // and later entries must not move up.
    record.aMaterials = {R::Material("Stone"), R::Absent(), R::Material(""), R::Material("Sand")};
    EXPECT_TRUE(Load(record.Write(52), 52));
    EXPECT_EQ(pInstance->GetMesh(), rock);
    ASSERT_EQ(pInstance->GetMaterialCount(), 4u);
    EXPECT_EQ(pInstance->GetMaterialAt(0), stone);
    EXPECT_EQ(pInstance->GetMaterialAt(1), nullptr);
    EXPECT_EQ(pInstance->GetMaterialAt(2), nullptr);
    EXPECT_EQ(pInstance->GetMaterialAt(3), nullptr);
    EXPECT_TRUE(Warned("Null material name, discarding it."));
    EXPECT_TRUE(Warned("Invalid material 'Sand', discarding it."));
    // One reference is the fixture's and one belongs to slot 0, so the lookup by name leaves no
    // extra reference behind.
    EXPECT_EQ(stone->GetRefCount(), 2u);

    // An unknown mesh keeps the current one and the lists still load; an empty name is warned too.
    Warnings().clear();
    record.sMesh = "Cliff";
    record.aMaterials = {R::Material("Stone")};
    EXPECT_TRUE(Load(record.Write(52), 52));
    EXPECT_TRUE(Warned("Trying to load a mesh instance with unknown mesh name"));
    EXPECT_EQ(pInstance->GetMesh(), rock);
    // The list shrinks from four entries to one, so a second load replaces the earlier list
    // instead of adding to it.
    EXPECT_EQ(pInstance->GetMaterialCount(), 1u);
    record.sMesh = "";
    EXPECT_TRUE(Load(record.Write(52), 52));
    EXPECT_TRUE(Warned("Trying to load a mesh instance with empty mesh name"));
    EXPECT_EQ(pInstance->GetMesh(), rock);
    // The pack name is held by the kernel, not by the fixture, so it is taken off again here.
    Kernel::GetInstance()->PopPackName();
}

TEST_F(GFXMeshInstanceRecordTest, ColorBuffersAreFittedToTheMeshOrRefused) {
    RegisterMesh("Rock", {12, 3});
    RegisterLitMaterial("Lit");
    // A valid buffer of texture coordinates, put into the colour list below to test the format
    // check.
    RecordBytes tex;
    WriteLightMapVBRecord(tex, {0, 0, 1, 1});
    RecordBytes cut;
    WriteColorVBRecord(cut, Colors(3, 0xFF0000FF));
    // Dropping the last two bytes leaves the buffer's data incomplete, although its beginning is
    // that of a normal colour buffer.
    cut = RecordBytes().Bytes(std::vector<u8>(cut.Get().begin(), cut.Get().end() - 2));
    R record;
    record.sMesh = "Rock";
    record.aMaterials = {R::Material("Lit"), R::Material("Lit")};
    // 10 colours for 12 vertices; another format in the colour list; a subset the mesh lacks.
    record.aColors = {R::Colors(Colors(10, 0x10203040)), R::Buffer(tex), R::Absent(), R::Colors(Colors(3, 0xFFFFFFFF))};
    record.aLightMaps = {R::Colors(Colors(12, 0xFFFFFFFF)), R::LightMap({0, 0, 1, 0, 0, 1})};
    // The whole record is read although several buffers are turned down. A refused buffer still
    // has to be read past, or the entries after it would start at the wrong byte.
    EXPECT_TRUE(Load(record.Write(52), 52));
    // The exact list fixes the order of the messages and shows that the absent entry gives none.
    // Colour entry 3 has the right count for a small subset but is discarded because the mesh has
    // just subsets 0 and 1.
    EXPECT_EQ(Warnings(), (std::vector<std::string>{"Invalid mesh instance vertex colors : fixed (Rock.msh)",
                                                    "Could not load mesh instance vertex colors (Rock.msh)",
                                                    "Invalid mesh instance vertex colors : discarded (Rock.msh)",
                                                    "Could not load mesh instance lightmap UVs."}));
    ASSERT_EQ(pInstance->GetColorVBCount(), 4u);
    // The ten colours read are kept and two zero colours are added to reach the subset's twelve
    // vertices.
    Colors fitted(10, 0x10203040);
    fitted.resize(12, 0);
    EXPECT_EQ(ReadColors(pInstance->GetColorVB(0)), fitted);
    EXPECT_EQ(pInstance->GetColorVB(1), nullptr);
    EXPECT_EQ(pInstance->GetColorVB(3), nullptr);
    ASSERT_EQ(pInstance->GetLightMapVBCount(), 2u);
    // The refused entry leaves a null in its slot, so the coordinates after it stay with subset 1.
    EXPECT_EQ(pInstance->GetLightMapVB(0), nullptr);
    EXPECT_EQ(pInstance->GetLightMapVB(1)->GetVertexCount(), 3u);

    // Without a mesh nothing is compared; a buffer cut short is refused.
    Warnings().clear();
    record.sMesh = "";
    record.aMaterials.clear();
    pInstance->SetMesh(nullptr);
    record.aColors = {R::Colors(Colors(10, 0x10203040)), R::Buffer(cut)};
    record.aLightMaps.clear();
    // The returned position check is not used, since where reading ends after a cut buffer is not
    // part of this test.
    Load(record.Write(52), 52);
    EXPECT_TRUE(Warned("Could not load mesh instance vertex colors (.msh)"));
    // The buffer keeps its ten colours because there is no vertex count to fit it to.
    EXPECT_EQ(pInstance->GetColorVB(0)->GetVertexCount(), 10u);
    EXPECT_EQ(pInstance->GetColorVB(1), nullptr);
}

TEST_F(GFXMeshInstanceRecordTest, OldRecordsTurnVertexColorsIntoPreLighting) {
    RegisterMesh("Rock", {3, 3});
    GFXMaterial* plain = RegisterMaterial("Plain");
    GFXMaterial* dynamic = RegisterMaterial("Dynamic");
    dynamic->SetDynLightingReceiver(true);
    R record;
    record.sMesh = "Rock";
    record.aMaterials = {R::Material("Plain"), R::Material("Dynamic")};
    // Subset 0 has a single red vertex among black ones, which is enough to trigger the upgrade.
    // Subset 1 is red throughout, so its material is spared because of its dynamic lighting and
    // not for lack of colour.
    record.aColors = {R::Colors({0x000000FF, 0xFF0000FF, 0x000000FF}), R::Colors(Colors(3, 0xFF0000FF))};

    // Version 24 leaves the materials alone.
    EXPECT_TRUE(Load(record.Write(24), 24));
    // Version 24 is loaded first because the load of version 23 changes the registered material,
    // and these checks need it untouched.
    EXPECT_EQ(plain->GetMainFlags() & M::kFlagPreLightingReceiver, 0u);
    EXPECT_FALSE(plain->HasBeenModified());
    EXPECT_EQ(pInstance->GetColorVBCount(), 2u);

    // Version 23: the plain material receives the red vertex as pre-lighting of type 1 and keeps
    // its colours; the dynamically lit one is untouched and its colours go in the optimization.
    EXPECT_TRUE(Load(record.Write(23), 23));
    EXPECT_NE(plain->GetMainFlags() & M::kFlagPreLightingReceiver, 0u);
    // Type 1 is stored as both type bits clear, so the receiver flag above is what tells it from a
    // material without pre-lighting.
    EXPECT_EQ(plain->GetMainFlags() & M::kFlagPreLightingTypeA, 0u);
    EXPECT_EQ(plain->GetExtraFlags() & M::kExtraPreLightingTypeB, 0u);
    EXPECT_TRUE(plain->HasBeenModified());
    EXPECT_EQ(dynamic->GetMainFlags() & M::kFlagPreLightingReceiver, 0u);
    EXPECT_FALSE(dynamic->HasBeenModified());
    EXPECT_EQ(ReadColors(pInstance->GetColorVB(0)), (Colors{0x000000FF, 0xFF0000FF, 0x000000FF}));
    EXPECT_EQ(pInstance->GetColorVB(1), nullptr);
}

TEST_F(GFXMeshInstanceRecordTest, TheCurrentVersionRoundTrips) {
    GFXMesh* rock = RegisterMesh("Rock", {3, 3, 3});
    GFXMaterial* lit = RegisterLitMaterial("Lit");
    GFXMaterial* other = RegisterLitMaterial("Other");
    pInstance->SetMesh(rock);
    pInstance->SetMeshOptions(0x65);
    pInstance->SetOpacity(77);
    pInstance->SetLightMask(0x1234);
    pInstance->SetProjectorMask(0x8001);
    pInstance->SetMaterial(0, lit);
    pInstance->SetMaterial(2, other);
    // Two entries past the mesh's subsets are dropped when saving.
    pInstance->SetMaterial(4, lit);
    pInstance->SetColorVB(0, ColorVB({0x11223344, 0x55667788, 0x99AABBCC}));
    pInstance->SetColorVB(2, ColorVB({0x01020304, 0x05060708, 0x090A0B0C}));
    pInstance->SetLightMapVB(2, LightMapVB({0.5f, 0.25f, 1, 0, 0, 1}));
    // One reference from the fixture and one each for slots 0 and 4.
    EXPECT_EQ(lit->GetRefCount(), 3u);

    // Save trims the instance itself and not just the bytes: the list goes from five entries to
    // three, and slot 4 gives up its reference to the material.
    const std::vector<u8> saved = Save(*pInstance);
    EXPECT_EQ(pInstance->GetMaterialCount(), 3u);
    EXPECT_EQ(lit->GetRefCount(), 2u);

    I* loaded = nullptr;
    ASSERT_TRUE(I::Create(&loaded));
    Warnings().clear();
    EXPECT_TRUE(Load(RecordBytes().Bytes(saved), 52, loaded));
    EXPECT_TRUE(Warnings().empty());
    EXPECT_EQ(loaded->GetMesh(), rock);
    EXPECT_EQ(loaded->GetMeshOptions(), 0x65u);
    EXPECT_EQ(loaded->GetOpacity(), 77);
    EXPECT_EQ(loaded->GetLightMask(), 0x1234);
    EXPECT_EQ(loaded->GetProjectorMask(), 0x8001);
    ASSERT_EQ(loaded->GetMaterialCount(), 3u);
    EXPECT_EQ(loaded->GetMaterialAt(0), lit);
    EXPECT_EQ(loaded->GetMaterialAt(1), nullptr);
    EXPECT_EQ(loaded->GetMaterialAt(2), other);
    ASSERT_EQ(loaded->GetColorVBCount(), 3u);
    // The expected colours are read from the saved instance as it stands after Save, not taken
    // from the literals above.
    EXPECT_EQ(ReadColors(loaded->GetColorVB(0)), ReadColors(pInstance->GetColorVB(0)));
    EXPECT_EQ(loaded->GetColorVB(1), nullptr);
    EXPECT_EQ(ReadColors(loaded->GetColorVB(2)), ReadColors(pInstance->GetColorVB(2)));
    ASSERT_EQ(loaded->GetLightMapVBCount(), 3u);
    EXPECT_EQ(ReadPairs(loaded->GetLightMapVB(2), GFXVertexBuffer::kTexCoord0),
              (std::vector<float>{0.5f, 0.25f, 1, 0, 0, 1}));
    EXPECT_EQ(loaded->GetFlags(), pInstance->GetFlags());
    // Saving the loaded instance has to give the same bytes, which also covers fields that have no
    // check of their own above.
    EXPECT_EQ(Save(*loaded), saved);
    I::Destroy(loaded);

    // A mesh made at run time has no name to save; loading that record warns.
    HeldMesh runtime;
    runtime.Add(kTriangle);
    pInstance->SetMesh(runtime.p);
    EXPECT_TRUE(Load(RecordBytes().Bytes(Save(*pInstance)), 52));
    EXPECT_TRUE(Warned("Trying to load a mesh instance with empty mesh name"));
}

TEST_F(GFXMeshInstanceRecordTest, RecordsCutAtEveryLengthLoadCleanly) {
    RegisterMesh("Rock", {3, 3});
    RegisterLitMaterial("Lit");
    R record;
    record.iMeshOptions = 3;
    record.sMesh = "Rock";
    record.aMaterials = {R::Material("Lit"), R::Absent()};
    // The third colour entry belongs to a subset the mesh lacks, so cuts also fall inside a buffer
    // that would be discarded.
    record.aColors = {R::Colors(Colors(3, 0xFF00FF80)), R::Absent(), R::Colors(Colors(2, 1))};
    record.aLightMaps = {R::LightMap({0, 0, 1, 0, 0, 1})};
    // Version 3 has no mesh or material section, 23 goes through the colour upgrade, and 52 is the
    // current layout.
    for (unsigned version : {3u, 23u, 52u}) {
        const std::vector<u8> full = record.Write(version).Get();
        // The sizes run from an empty file to one byte short of the full record. Load has to
        // return true for each, and the half-filled instance has to be fit to destroy.
        for (size_t size = 0; size < full.size(); ++size) {
            I* instance = nullptr;
            ASSERT_TRUE(I::Create(&instance));
            oFile.Load(std::vector<u8>(full.begin(), full.begin() + size));
            EXPECT_TRUE(instance->Load(oFile.Get(), static_cast<u8>(version)));
            I::Destroy(instance);
        }
    }
}

TEST_F(GFXMeshInstanceRecordTest, CopyTakesTheOthersMaterialsAndCopiesItsBuffers) {
    GFXMesh* rock = RegisterMesh("Rock", {3, 3});
    // One material casts and the other receives, so the two shadow counts can be told apart.
    GFXMaterial* a = NewMaterial(M::kFlagDynShadowCaster);
    GFXMaterial* b = NewMaterial(M::kFlagDynShadowReceiver);
    I* source = nullptr;
    ASSERT_TRUE(I::Create(&source));
    source->SetMesh(rock);
    source->SetMeshOptions(0x21);
    source->SetOpacity(9);
    source->SetLightMask(3);
    source->SetProjectorMask(4);
    source->SetMaterial(0, a);
    source->SetMaterial(1, b);
    source->SetColorVB(1, ColorVB({0x01020304, 0x05060708, 0x090A0B0C}));
    source->SetLightMapVB(0, LightMapVB({0.5f, 0.25f, 1, 0, 0, 1}));

    // Lists of different lengths: the other's list and shadow counts.
    pInstance->SetMaterial(2, b);
    ASSERT_TRUE(pInstance->Copy(source));
    EXPECT_EQ(pInstance->GetMesh(), rock);
    EXPECT_EQ(pInstance->GetMeshOptions(), 0x21u);
    EXPECT_EQ(pInstance->GetOpacity(), 9);
    EXPECT_EQ(pInstance->GetLightMask(), 3);
    EXPECT_EQ(pInstance->GetProjectorMask(), 4);
    ASSERT_EQ(pInstance->GetMaterialCount(), 2u);
    EXPECT_EQ(pInstance->GetMaterialAt(0), a);
    EXPECT_EQ(pInstance->GetMaterialAt(1), b);
    // Before the copy the instance counted one receiver, from slot 2. Adding the source's
    // materials without starting the counts again would give two.
    EXPECT_EQ(pInstance->GetShadowCasterCount(), 1);
    EXPECT_EQ(pInstance->GetShadowReceiverCount(), 1);
    // The test, the source's slot 1 and the copy's slot 1 hold it. The reference of the old slot 2
    // is gone, or this would be 4.
    EXPECT_EQ(b->GetRefCount(), 3u);
    ASSERT_EQ(pInstance->GetColorVBCount(), 2u);
    EXPECT_EQ(pInstance->GetColorVB(0), nullptr);
    // Materials are shared but buffers are duplicated: another object with equal contents, which
    // later changes to the source's buffers do not reach.
    EXPECT_NE(pInstance->GetColorVB(1), source->GetColorVB(1));
    EXPECT_EQ(ReadColors(pInstance->GetColorVB(1)), (Colors{0x01020304, 0x05060708, 0x090A0B0C}));
    EXPECT_NE(pInstance->GetLightMapVB(0), source->GetLightMapVB(0));
    EXPECT_EQ(ReadPairs(pInstance->GetLightMapVB(0), GFXVertexBuffer::kTexCoord0),
              (std::vector<float>{0.5f, 0.25f, 1, 0, 0, 1}));
    EXPECT_EQ(pInstance->GetFlags(), source->GetFlags());

    // Equal lengths: entry by entry, counts following the materials set.
    source->SetMaterial(0, b);
    source->SetMaterial(1, nullptr);
    source->ClearColorVBs();
    ASSERT_TRUE(pInstance->Copy(source));
    EXPECT_EQ(pInstance->GetMaterialAt(0), b);
    EXPECT_EQ(pInstance->GetMaterialAt(1), nullptr);
    EXPECT_EQ(pInstance->GetShadowCasterCount(), 0);
    // Slot 0 goes from a to b and slot 1 from b to nothing, so the receivers go 1 + 1 - 1 = 1
    // while the single caster is lost.
    EXPECT_EQ(pInstance->GetShadowReceiverCount(), 1);
    EXPECT_EQ(pInstance->GetColorVBCount(), 0u);
    EXPECT_EQ(pInstance->GetFlags() & I::kFlagHasColorVBs, 0);
    EXPECT_EQ(a->GetRefCount(), 1u);

    EXPECT_FALSE(pInstance->Copy(nullptr));
    // Copying onto itself has to leave the lists alone. Releasing the old entries before reading
    // the source would empty both, as they are the same object.
    EXPECT_TRUE(pInstance->Copy(pInstance));
    EXPECT_EQ(pInstance->GetMaterialAt(0), b);
    I::Destroy(source);
    EXPECT_EQ(b->GetRefCount(), 2u);
}

}  // namespace
