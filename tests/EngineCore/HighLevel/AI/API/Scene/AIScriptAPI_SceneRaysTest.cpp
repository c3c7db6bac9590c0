// The "scene" package's ray rows through both twins, on one scene: a collider whose first box subset
// has a material of surface identifier 7 and whose second has none, two colliders met at the same
// distance, a row of sphere sensors of identifiers 5, 3 and 0, and a terrain of two chunks, a flat
// one below one raised by a height map. The edge cases and the exact result counts as one table;
// answers computed here (faces of a box built as the demo's Boxes are, hit at chosen angles; sphere
// entry distances; terrain heights by bilinear interpolation of the map); and NaN, infinite and
// huge ray arguments, which give misses or finite answers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/AINativeAPI.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Object/ObjectColliderAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageTwins.h"
#include "tests/EngineCore/HighLevel/AI/API/Scene/SceneScriptFixture.h"
#include "tests/data/DemoGame/DemoBoxes.h"
#include "tests/support/SensorTestSupport.h"
#include "tests/support/TerrainGrid.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

// Named, so that its helpers stay apart from the other scene tests in a unity build.
namespace SceneRaysTest {

// The terrain's raised chunk: 5 x 5 samples 4 units apart around the origin, heights
// kBase + f(row) + g(column). Each cell's corners then lie in one plane, so the chunk's triangles
// and the bilinear interpolation of the map give the same heights everywhere.
constexpr u8 kMapSize = 5;
constexpr float kCell = 4.0f;
constexpr float kBase = -10.0f;
constexpr float kRowHeights[kMapSize] = {0.0f, 1.0f, 3.0f, 2.0f, 0.0f};
constexpr float kColumnHeights[kMapSize] = {0.0f, 0.5f, -1.0f, 2.0f, 1.0f};
constexpr float kFlatChunkHeight = -20.0f;

float MapHeight(int row, int column) { return kBase + kRowHeights[row] + kColumnHeights[column]; }

// The height map bilinearly interpolated at (x, z): rows run along x, columns along z.
float BilinearHeight(float x, float z) {
    const float u = x / kCell + 2.0f, v = z / kCell + 2.0f;
    const int i = int(std::floor(u)), j = int(std::floor(v));
    const float s = u - float(i), t = v - float(j);
    return (1 - s) * (1 - t) * MapHeight(i, j) + s * (1 - t) * MapHeight(i + 1, j) + (1 - s) * t * MapHeight(i, j + 1) +
           s * t * MapHeight(i + 1, j + 1);
}

// Every result of a call as the scripts see it: the count, then each value, a hit object by the
// fixture's name for it and numbers rounded to three decimals (in plain Lua, which the scripts'
// string and math packages leave alone).
const char* kShowRay =
    "local names = { 'box', 'twinA', 'twinB', 'demo', 's5', 's3', 's0', 'b9' }\n"
    "local function decimals ( v )\n"
    " if v ~= v or v == 1 / 0 or v == -1 / 0 then return tostring ( v ) end\n"
    " local k = ( v < 0 and -v or v ) * 1000 + 0.5\n"
    " k = k - k % 1\n"
    " local fraction = k % 1000\n"
    " local text = tostring ( ( k - fraction ) / 1000 ) .. '.' .. ( fraction < 10 and '00' or fraction < 100 and '0' "
    "or '' )"
    " .. tostring ( fraction )\n"
    " return ( v < 0 and k > 0 and '-' or '' ) .. text\n"
    "end\n"
    "function ray ( ... )\n"
    " local s = tostring ( select ( '#', ... ) ) .. ':'\n"
    " for i = 1, select ( '#', ... ) do\n"
    "  local v = select ( i, ... )\n"
    "  local text = tostring ( v )\n"
    "  if type ( v ) == 'number' then\n"
    "   text = decimals ( v )\n"
    "  elseif type ( v ) == 'userdata' then\n"
    "   text = '?'\n"
    "   for _, n in ipairs ( names ) do if object.isEqualTo ( v, obj ( n ) ) then text = n end end\n"
    "  end\n"
    "  s = s .. ( i > 1 and ',' or '' ) .. text\n"
    " end\n"
    " return s\n"
    "end";

// The values after "count:" of ray ( )'s text, numbers read as numbers and anything else as NaN,
// with the name of a hit object in *name.
std::vector<double> Values(const std::string& text, std::string* name = nullptr) {
    std::vector<double> values;
    size_t at = text.find(':');
    while (at != std::string::npos) {
        const size_t end = text.find(',', at + 1);
        const std::string token = text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        char* stop = nullptr;
        const double value = std::strtod(token.c_str(), &stop);
        const bool number = !token.empty() && stop && *stop == '\0';
        if (!number && name && values.empty()) *name = token;
        values.push_back(number ? value : std::nan(""));
        at = end;
    }
    return values;
}

// A call's text with the ray's numbers, six decimals each.
std::string RayCall(const char* row, const Vector3& start, const Vector3& direction, float length) {
    char text[256];
    std::snprintf(text, sizeof(text), "trace = ray ( S.%s ( s, %.6f, %.6f, %.6f, %.6f, %.6f, %.6f, %.6f ) )", row,
                  start.x, start.y, start.z, direction.x, direction.y, direction.z, length);
    return text;
}

class AIScriptAPI_SceneRaysTest : public SceneScriptFixture {
protected:
    void SetUp() override {
        SceneScriptFixture::SetUp();
        AddUnlistedNative("scene.launchRay", KVEX_AIScriptAPI_scene_launchRay);
        ASSERT_TRUE(RunCommand(PackageTwins::Bind({"scene"})));
        ASSERT_TRUE(RunCommand(kShowRay));

        // Unit boxes around (0, 0, 0) (material of identifier 7) and (0, 0, 4) (no material).
        GFXMaterial* stone = Material("Stone");
        ASSERT_NE(stone, nullptr);
        stone->SetExtraByte2(7);
        Object* box = AddCollider("box", {Vector3(0, 0, 0), Vector3(0, 0, 4)}, Vector3(0, 0, 0));
        InstanceOf(box)->SetMaterial(0, stone);
        Collider(box)->UpdateSceneStaticGeomData();
        // Two boxes in one place: twinA is the one whose geometry comes first in the table (the
        // lower identifier, which need not be the one made first).
        Object* one = AddCollider("twinA", {Vector3(0, 0, 0)}, Vector3(10, 0, 0));
        Object* other = AddCollider("twinB", {Vector3(0, 0, 0)}, Vector3(10, 0, 0));
        if (Collider(other)->GetSceneStaticGeomIDAt(0) < Collider(one)->GetSceneStaticGeomIDAt(0)) {
            Name("twinA", other);
            Name("twinB", one);
        }
        // A box as the demo's Boxes build theirs, where their first box rests but 20 units along z.
        AddCollider("demo", {Vector3(0, 0, 0)}, DemoBoxes::BoxRest(0) + Vector3(0, 0, 20),
                    Vector3(DemoBoxes::kBoxSize, DemoBoxes::kBoxSize, DemoBoxes::kBoxSize));

        // Spheres of radius 1 along -z at z = -10, -14 and -18.
        const u8 ids[] = {5, 3, 0};
        for (int k = 0; k < 3; ++k) {
            Object* sensor = Add("s" + std::to_string(ids[k]), Object::kTypeSensor);
            AddSphereSensor(sensor, ids[k], Vector3(0, 0, 0), 1.0f);
            sensor->GetTransform().SetTranslation(Vector3(0, 0, -10.0f - 4.0f * k), kGlobalSpace);
            sensor->Update(true);
        }
        // A box sensor of identifier 9, two units wide, around (30, 0, -10).
        Object* boxSensor = Add("b9", Object::kTypeSensor);
        AddBoxSensor(boxSensor, 9, Vector3(-1, -1, -1), Vector3(1, 1, 1));
        boxSensor->GetTransform().SetTranslation(Vector3(30, 0, -10), kGlobalSpace);
        boxSensor->Update(true);

        // Chunk 0 flat and low, chunk 1 raised by the map, both 16 units wide around the origin.
        ASSERT_TRUE(pScene->CreateTerrain());
        Terrain* terrain = pScene->GetTerrain();
        terrain->SetFlags(SceneDynamicsManager::kTerrainFlagStaticGeom);
        const Box square(Vector3(0, -30, 0), Vector3(16, 0, 16));
        ASSERT_NE(AddFlatTerrainChunk(*terrain, square, kMapSize, kFlatChunkHeight), nullptr);
        TerrainGeometryMap* map = AddFlatTerrainChunk(*terrain, square, kMapSize, 0.0f);
        ASSERT_NE(map, nullptr);
        for (int row = 0; row < kMapSize; ++row)
            for (int column = 0; column < kMapSize; ++column)
                map->SetHeight(u8(column), u8(row), MapHeight(row, column));
        pScene->GetDynamicsManager()->ODERebuildSceneStaticGeom();
        ASSERT_EQ(pScene->GetDynamicsManager()->GetTerrainStaticGeoms().GetCount(), 2u);
    }

    // A shape and collider object named for scripts, at position, whose mesh holds one box subset
    // of the size per centre, its static geometry built.
    Object* AddCollider(const std::string& name, const std::vector<Vector3>& centres, const Vector3& position,
                        const Vector3& size = Vector3(1, 1, 1)) {
        GFXMesh* mesh = nullptr;
        EXPECT_TRUE(GFXMesh::Create(&mesh));
        for (const Vector3& c : centres)
            EXPECT_TRUE(GFXMeshGenerator::GetInstance()->GenerateBox(mesh->CreateSubset(), size, c));
        mesh->ComputeBoundingVolumes();
        Object* object = Add(name, Object::kTypeShape | Object::kTypeCollider);
        EXPECT_TRUE(
            static_cast<ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape))->CreateMeshInstance(mesh));
        mesh->Release();
        object->GetTransform().SetTranslation(position, kGlobalSpace);
        object->Update(true);
        Collider(object)->UpdateSceneStaticGeomData();
        return object;
    }
    static ObjectColliderAttributes* Collider(Object* object) {
        return static_cast<ObjectColliderAttributes*>(object->GetAttributes(Object::kTypeCollider));
    }

    // The statements with S the twin of the package and s a handle of the scene.
    std::string RunThrough(const char* twins, const std::string& statements) {
        EXPECT_TRUE(RunCommand(std::string("twins = ") + twins));
        return Run("local S, s = twins.scene, theScene ( ) " + statements);
    }
};

struct Case {
    const char* szCall;
    const char* szResults;
};

TEST_F(AIScriptAPI_SceneRaysTest, EdgeCasesThroughBothTwins) {
    const Case cases[] = {
        // Straight down on the first subset: its material's identifier; the direction normalised.
        {"S.getFirstHitCollider ( s, 0.1, 5, 0.2, 0, -1, 0, 10 )", "3:box,4.500,7.000"},
        {"S.getFirstHitCollider ( s, 0.1, 5, 0.2, 0, -10, 0, 10 )", "3:box,4.500,7.000"},
        {"S.getFirstHitCollider ( s, 0.1, 0.2, -5, 0, 0, 2, 10 )", "3:box,4.500,7.000"},
        // A zero direction is no ray; a surface exactly at the length is missed, just beyond it hit.
        {"S.getFirstHitCollider ( s, 0.1, 5, 0.2, 0, 0, 0, 10 )", "3:nil,0.000,0.000"},
        {"S.getFirstHitCollider ( s, 0.1, 5, 0.2, 0, -1, 0, 4.5 )", "3:nil,0.000,0.000"},
        {"S.getFirstHitCollider ( s, 0.1, 5, 0.2, 0, -1, 0, 4.501 )", "3:box,4.500,7.000"},
        // Huge lengths still meet what lies near.
        {"S.getFirstHitCollider ( s, 0.1, 5, 0.2, 0, -1, 0, 1e30 )", "3:box,4.500,7.000"},
        {"S.getFirstHitCollider ( s, 0.1, 5, 0.2, 0, -1, 0, 3.40282347e+38 )", "3:box,4.500,7.000"},
        {"S.getFirstHitSensor ( s, 0, 0, -5, 0, 0, -1, 1e30 )", "3:s5,4.000,5.000"},
        {"S.getFirstHitTerrainChunk ( s, 1, 10, 2, 0, -1, 0, 1e30 )", "3:1.000,16.750,0.000"},
        // A negative length casts backwards over its magnitude.
        {"S.getFirstHitCollider ( s, 0.1, 0.2, -5, 0, 0, -1, -10 )", "3:box,4.500,7.000"},
        {"S.getFirstHitCollider ( s, 0.1, 0.2, -5, 0, 0, 1, -10 )", "3:nil,0.000,0.000"},
        // The subset without material; two colliders at one distance give the one
        // whose geometry comes first in the table.
        {"S.getFirstHitCollider ( s, 0.1, 5, 4.2, 0, -1, 0, 10 )", "3:box,4.500,0.000"},
        {"S.getFirstHitCollider ( s, 10.1, 5, 0.2, 0, -1, 0, 10 )", "3:twinA,4.500,0.000"},
        // Ex: point and normal; misses give nil and eight zeros.
        {"S.getFirstHitColliderEx ( s, 0.1, 5, 0.2, 0, -1, 0, 10 )",
         "9:box,4.500,7.000,0.100,0.500,0.200,0.000,1.000,0.000"},
        {"S.getFirstHitColliderEx ( s, 0.1, 5, 0.2, 0, 1, 0, 10 )",
         "9:nil,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000"},
        // WithID: the low 8 bits (263 is 7); a subset without material never matches, not even 0.
        {"S.getFirstHitColliderWithID ( s, 0.1, 5, 0.2, 0, -1, 0, 10, 7 )", "2:box,4.500"},
        {"S.getFirstHitColliderWithID ( s, 0.1, 5, 0.2, 0, -1, 0, 10, 263 )", "2:box,4.500"},
        {"S.getFirstHitColliderWithID ( s, 0.1, 5, 0.2, 0, -1, 0, 10, 8 )", "2:nil,0.000"},
        {"S.getFirstHitColliderWithID ( s, 0.1, 5, 4.2, 0, -1, 0, 10, 0 )", "2:nil,0.000"},
        {"S.getFirstHitColliderWithIDEx ( s, -5, 0.1, 0.2, 1, 0, 0, 10, 7 )",
         "8:box,4.500,-0.500,0.100,0.200,-1.000,0.000,0.000"},
        {"S.getFirstHitColliderWithIDEx ( s, -5, 0.1, 0.2, 1, 0, 0, 10, 6 )",
         "8:nil,0.000,0.000,0.000,0.000,0.000,0.000,0.000"},
        // launchRay: no object; false and seven zeros on a miss.
        {"S.launchRay ( s, 0.1, 5, 0.2, 0, -1, 0, 10 )", "8:true,0.100,0.500,0.200,0.000,1.000,0.000,4.500"},
        {"S.launchRay ( s, 0.1, 5, 0.2, 0, 0, 0, 10 )", "8:false,0.000,0.000,0.000,0.000,0.000,0.000,0.000"},
        // Sensors along -z from z = -5: the entries at 4, 8 and 12 units.
        {"S.getFirstHitSensor ( s, 0, 0, -5, 0, 0, -3, 20 )", "3:s5,4.000,5.000"},
        {"S.getFirstHitSensor ( s, 0, 0, -5, 0, 0, -1, 3.9 )", "3:nil,0.000,0.000"},
        {"S.getFirstHitSensor ( s, 0, 0, -5, 0, 0, -1, -20 )", "3:nil,0.000,0.000"},
        {"S.getFirstHitSensorWithID ( s, 0, 0, -5, 0, 0, -1, 20, 3 )", "2:s3,8.000"},
        // Identifiers are truncated toward zero and keep their low 8 bits: 261 and -251.7 read 5,
        // 256 reads 0.
        {"S.getFirstHitSensorWithID ( s, 0, 0, -5, 0, 0, -1, 20, 261 )", "2:s5,4.000"},
        {"S.getFirstHitSensorWithID ( s, 0, 0, -5, 0, 0, -1, 20, 256 )", "2:s0,12.000"},
        {"S.getFirstHitSensorWithID ( s, 0, 0, -5, 0, 0, -1, 20, -251.7 )", "2:s5,4.000"},
        {"S.getFirstHitSensorWithID ( s, 0, 0, -5, 0, 0, -1, 20, 4 )", "2:nil,0.000"},
        {"S.getFirstHitSensorWithIDInRange ( s, 0, 0, -5, 0, 0, -1, 20, 5, 3 )", "3:nil,0.000,0.000"},
        {"S.getFirstHitSensorWithIDInRange ( s, 0, 0, -5, 0, 0, -1, 20, 3, 3 )", "3:s3,8.000,3.000"},
        {"S.getFirstHitSensorWithIDInRange ( s, 0, 0, -5, 0, 0, -1, 20, 5, 5 )", "3:s5,4.000,5.000"},
        {"S.getFirstHitSensorWithIDInRange ( s, 0, 0, -5, 0, 0, -1, 20, 6, 5 )", "3:nil,0.000,0.000"},
        {"S.getFirstHitSensorWithIDInRange ( s, 0, 0, -5, 0, 0, -1, 20, 1, 4 )", "3:s3,8.000,3.000"},
        // A start inside a sphere: a hit at 0 even without direction or length, not with a
        // negative length.
        {"S.getFirstHitSensor ( s, 0, 0.5, -10, 0, 0, 0, 0 )", "3:s5,0.000,5.000"},
        {"S.getFirstHitSensor ( s, 0, 0.5, -10, 0, 0, 0, -1 )", "3:nil,0.000,0.000"},
        // Inside a box alike, with or without a direction, and the box's face met from outside.
        {"S.getFirstHitSensor ( s, 30, 0.5, -10, 0, 0, 0, 0 )", "3:b9,0.000,9.000"},
        {"S.getFirstHitSensorWithID ( s, 30.5, 0, -10.5, 0, 0, 1, 0, 9 )", "2:b9,0.000"},
        {"S.getFirstHitSensor ( s, 30, 0.5, -5, 0, 0, -1, 20 )", "3:b9,4.000,9.000"},
        // The terrain: the raised chunk above the flat one; surface identifier 0; nil first on a
        // miss, also for a zero direction and a negative length.
        {"S.getFirstHitTerrainChunk ( s, 1, 10, 2, 0, -1, 0, 100 )", "3:1.000,16.750,0.000"},
        {"S.getFirstHitTerrainChunk ( s, 1, 10, 1, 0, 1, 0, 100 )", "3:nil,0.000,0.000"},
        {"S.getFirstHitTerrainChunk ( s, 1, 10, 1, 0, 0, 0, 100 )", "3:nil,0.000,0.000"},
        {"S.getFirstHitTerrainChunk ( s, 1, 10, 1, 0, 1, 0, -100 )", "3:nil,0.000,0.000"},
        {"S.getFirstHitTerrainChunk ( s, 1, 10, 2, 0, -1, 0, 16.7 )", "3:nil,0.000,0.000"},
        // Outside the chunks' square the ray falls through.
        {"S.getFirstHitTerrainChunk ( s, 9, 10, 1, 0, -1, 0, 100 )", "3:nil,0.000,0.000"},
    };
    for (const char* twins : PackageTwins::kTwins)
        for (const Case& c : cases)
            EXPECT_EQ(RunThrough(twins, std::string("trace = ray ( ") + c.szCall + " )"), c.szResults)
                << twins << ": " << c.szCall;
}

// A scene handle that does not resolve (none, an object's, a number) gives every row's miss, with
// its fixed count: nil first (false for launchRay), then zeros.
TEST_F(AIScriptAPI_SceneRaysTest, BadScenesGiveTheMissResults) {
    const Case rows[] = {
        {"getFirstHitCollider", "3:nil,0.000,0.000"},
        {"getFirstHitColliderEx", "9:nil,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000"},
        {"getFirstHitColliderWithID", "2:nil,0.000"},
        {"getFirstHitColliderWithIDEx", "8:nil,0.000,0.000,0.000,0.000,0.000,0.000,0.000"},
        {"launchRay", "8:false,0.000,0.000,0.000,0.000,0.000,0.000,0.000"},
        {"getFirstHitSensor", "3:nil,0.000,0.000"},
        {"getFirstHitSensorWithID", "2:nil,0.000"},
        {"getFirstHitSensorWithIDInRange", "3:nil,0.000,0.000"},
        {"getFirstHitTerrainChunk", "3:nil,0.000,0.000"},
    };
    for (const char* twins : PackageTwins::kTwins)
        for (const Case& row : rows)
            for (const char* scene : {"nil", "obj ( 'box' )", "42"})
                EXPECT_EQ(RunThrough(twins, std::string("trace = ray ( S.") + row.szCall + " ( " + scene +
                                                ", 0, 0, -5, 0, 0, -1, 20, 5, 5 ) )"),
                          row.szResults)
                    << twins << ": " << row.szCall << " on " << scene;
}

// Faces of the demo's box hit at chosen angles: each ray aims at a point of a face from 3 units
// away, tilted from the face's normal; the hit is that point, at 3 units, with the face's normal.
TEST_F(AIScriptAPI_SceneRaysTest, BoxFacesAtChosenAngles) {
    const Vector3 centre = DemoBoxes::BoxRest(0) + Vector3(0, 0, 20);
    const float half = 0.5f * DemoBoxes::kBoxSize;
    const struct {
        Vector3 vNormal, vAcross;
        float fDegrees;
    } cases[] = {
        {Vector3(0, 1, 0), Vector3(1, 0, 0), 0.0f},   {Vector3(0, 1, 0), Vector3(1, 0, 0), 35.0f},
        {Vector3(0, 1, 0), Vector3(0, 0, 1), -60.0f}, {Vector3(-1, 0, 0), Vector3(0, 1, 0), 20.0f},
        {Vector3(1, 0, 0), Vector3(0, 0, 1), 45.0f},  {Vector3(0, 0, -1), Vector3(1, 0, 0), -30.0f},
        {Vector3(0, 0, 1), Vector3(0, 1, 0), 50.0f},  {Vector3(0, -1, 0), Vector3(0, 0, 1), 10.0f},
    };
    for (const auto& c : cases) {
        // A point of the face off its diagonals, where no two triangles meet.
        const Vector3 side = c.vNormal.Cross(c.vAcross);
        const Vector3 target = centre + c.vNormal * half + c.vAcross * 0.13f + side * -0.21f;
        const float angle = c.fDegrees * 3.14159265f / 180.0f;
        const Vector3 direction = c.vNormal * -std::cos(angle) + c.vAcross * std::sin(angle);
        const Vector3 start = target - direction * 3.0f;
        for (const char* twins : PackageTwins::kTwins) {
            SCOPED_TRACE(std::string(twins) + " at " + std::to_string(c.fDegrees));
            std::string name;
            const std::vector<double> v =
                Values(RunThrough(twins, RayCall("getFirstHitColliderEx", start, direction * 2.0f, 5.0f)), &name);
            ASSERT_EQ(v.size(), 9u);
            EXPECT_EQ(name, "demo");
            EXPECT_NEAR(v[1], 3.0, 2e-3);
            const double expected[6] = {target.x, target.y, target.z, c.vNormal.x, c.vNormal.y, c.vNormal.z};
            for (int k = 0; k < 6; ++k) EXPECT_NEAR(v[3 + k], expected[k], 2e-3) << k;
        }
    }
}

// Rays at sensor s5 (centre (0, 0, -10), radius 1) from several points: the distance to where the
// ray enters the sphere, b - sqrt(b^2 - (|c - p|^2 - r^2)) with b the start-to-centre vector along
// the ray.
TEST_F(AIScriptAPI_SceneRaysTest, SphereEntryDistances) {
    const Vector3 centre(0, 0, -10);
    const struct {
        Vector3 vStart, vAim;
    } cases[] = {
        {Vector3(3, 2, -6), Vector3(0.2f, -0.1f, -10)},
        {Vector3(-4, 0, -10), Vector3(0, 0.6f, -10)},
        {Vector3(0, 5, -10.5f), Vector3(0.3f, 0, -9.8f)},
    };
    for (const auto& c : cases) {
        const Vector3 d = c.vAim - c.vStart;
        const double length = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
        const double u[3] = {d.x / length, d.y / length, d.z / length};
        const double w[3] = {centre.x - c.vStart.x, centre.y - c.vStart.y, centre.z - c.vStart.z};
        const double b = u[0] * w[0] + u[1] * w[1] + u[2] * w[2];
        const double entry = b - std::sqrt(b * b - (w[0] * w[0] + w[1] * w[1] + w[2] * w[2] - 1.0));
        for (const char* twins : PackageTwins::kTwins) {
            std::string name;
            const std::vector<double> v =
                Values(RunThrough(twins, RayCall("getFirstHitSensor", c.vStart, d, 20)), &name);
            ASSERT_EQ(v.size(), 3u) << twins;
            EXPECT_EQ(name, "s5") << twins;
            EXPECT_NEAR(v[1], entry, 2e-3) << twins;
            EXPECT_EQ(v[2], 5.0) << twins;
        }
    }
}

// Straight down on the terrain at points off the triangles' edges: the raised chunk, at the height
// the map gives by bilinear interpolation.
TEST_F(AIScriptAPI_SceneRaysTest, TerrainHeightsAreTheMapsBilinearHeights) {
    const float points[][2] = {{1.0f, 2.0f}, {-5.3f, 2.7f}, {6.1f, -7.2f}, {-2.9f, -3.7f}, {7.5f, 0.4f}};
    for (const auto& p : points) {
        const Vector3 start(p[0], 10.0f, p[1]);
        for (const char* twins : PackageTwins::kTwins) {
            const std::vector<double> v =
                Values(RunThrough(twins, RayCall("getFirstHitTerrainChunk", start, Vector3(0, -1, 0), 50)));
            ASSERT_EQ(v.size(), 3u) << twins;
            EXPECT_EQ(v[0], 1.0) << twins;
            EXPECT_NEAR(v[1], 10.0f - BilinearHeight(p[0], p[1]), 2e-3) << twins << " at " << p[0] << ", " << p[1];
            EXPECT_EQ(v[2], 0.0) << twins;
        }
    }
}

// Not-a-number, infinite and huge values in each ray argument and the identifiers: every row keeps
// its count, and every number it gives is finite.
TEST_F(AIScriptAPI_SceneRaysTest, BadRayArgumentsGiveMissesOrFiniteAnswers) {
    const char* kCheck =
        "local rows = { getFirstHitCollider = 3, getFirstHitColliderEx = 9, getFirstHitColliderWithID = 2,\n"
        " getFirstHitColliderWithIDEx = 8, launchRay = 8, getFirstHitSensor = 3, getFirstHitSensorWithID = 2,\n"
        " getFirstHitSensorWithIDInRange = 3, getFirstHitTerrainChunk = 3 }\n"
        "local bad = { 0 / 0, 1 / 0, -1 / 0, 1e30, -1e30 }\n"
        "local starts = { { 0.1, 5, 0.2, 0, -1, 0, 10 }, { 0, 0, -5, 0, 0, -1, 20 }, { 1, 10, 2, 0, -1, 0, 100 } }\n"
        "local function check ( name, count, ... )\n"
        " if select ( '#', ... ) ~= count then faults = faults .. name .. ' count; ' end\n"
        " for i = 1, select ( '#', ... ) do\n"
        "  local v = select ( i, ... )\n"
        "  if type ( v ) == 'number' and ( v ~= v or v == 1 / 0 or v == -1 / 0 ) then\n"
        "   faults = faults .. name .. ' gave ' .. tostring ( v ) .. '; '\n"
        "  end\n"
        " end\n"
        "end\n"
        "faults = ''\n"
        "for name, count in pairs ( rows ) do\n"
        " for _, a in ipairs ( starts ) do\n"
        "  for p = 1, 9 do\n"
        "   for _, b in ipairs ( bad ) do\n"
        "    local x = { a [ 1 ], a [ 2 ], a [ 3 ], a [ 4 ], a [ 5 ], a [ 6 ], a [ 7 ], 5, 5 }\n"
        "    x [ p ] = b\n"
        "    check ( name, count, S [ name ] ( s, x [ 1 ], x [ 2 ], x [ 3 ], x [ 4 ], x [ 5 ], x [ 6 ], x [ 7 ], x [ 8 "
        "], x [ 9 ] ) )\n"
        "   end\n"
        "  end\n"
        "  local huge = { a [ 1 ], a [ 2 ], a [ 3 ], a [ 4 ] * 1e30, a [ 5 ] * 1e30, a [ 6 ] * 1e30, 1e30 }\n"
        "  check ( name, count, S [ name ] ( s, huge [ 1 ], huge [ 2 ], huge [ 3 ], huge [ 4 ], huge [ 5 ], huge [ 6 "
        "], huge [ 7 ], 5, 5 ) )\n"
        " end\n"
        "end\n"
        "trace = faults == '' and 'finite' or faults";
    for (const char* twins : PackageTwins::kTwins) EXPECT_EQ(RunThrough(twins, kCheck), "finite") << twins;
}

// Plug-ins find the eight queries in the native table; the hidden launchRay is built (the twin
// harness reaches it above) but its slot stays empty.
TEST_F(AIScriptAPI_SceneRaysTest, LaunchRayIsLeftOutOfTheNativeTable) {
    const auto* table = static_cast<const AINativeAPI*>(Kernel::GetInstance()->GetNativeAPI());
    ASSERT_NE(table, nullptr);
    for (const char* name : {"getFirstHitCollider", "getFirstHitColliderEx", "getFirstHitColliderWithID",
                             "getFirstHitColliderWithIDEx", "getFirstHitSensor", "getFirstHitSensorWithID",
                             "getFirstHitSensorWithIDInRange", "getFirstHitTerrainChunk"})
        EXPECT_NE(table->GetSlot(FindAINativeAPISlot(AINativeAPIHash((std::string("scene.") + name).c_str()))), nullptr)
            << name;
    EXPECT_EQ(table->GetSlot(FindAINativeAPISlot(AINativeAPIHash("scene.launchRay"))), nullptr);
}

}  // namespace SceneRaysTest
