// The vertex blocks plug-ins write in one call ("shape.setMeshSubsetVertexColors" and the
// "mesh" position, normal and texture coordinate blocks), called from scripts through the native
// table with raw addresses of exact-size source arrays: the edge cases as one table, read back
// through the script accessors, and the guards, after which no vertex has changed (reads past a
// source or writes past a buffer would stop the run under the address sanitizer).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPI_Mesh.h"
#include "tests/EngineCore/HighLevel/AI/API/Shape/ShapeScriptFixture.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace VertexBlockTest {

class AIScriptAPIVertexBlockTest : public ShapeScriptFixture {
protected:
    void SetUp() override {
        ShapeScriptFixture::SetUp();
        Expose(AIScriptAPI_Mesh::oInstance);
        // "Duo": one subset of 4 vertices with two texture coordinate sets.
        GFXMesh* duo = Held<GFXMesh>(Resource::kTypeMesh, "Duo");
        ASSERT_NE(duo, nullptr);
        GFXVertexBuffer* vertices = nullptr;
        ASSERT_TRUE(GFXVertexBuffer::Create(GFXVertexBuffer::kFormatPositionNormalTex2, GFXVertexBuffer::kUsageStatic,
                                            0, 4, &vertices));
        duo->CreateSubset()->SetVB(vertices);
        vertices->Release();
        ASSERT_TRUE(
            RunCommand("function row ( ... ) local s = '' for i = 1, select ( '#', ... ) do"
                       " s = s .. ( i > 1 and ',' or '' ) .. tostring ( ( select ( i, ... ) ) ) end return s end\n"
                       "function each ( first, n, f ) local s = '' for v = first, first + n - 1 do"
                       " s = s .. ( v > first and '|' or '' ) .. row ( f ( v ) ) end return s end"));
    }

    // The statements with h a new box showing "Crate" with a new colour buffer on subset 0,
    // locked, c the first subset's colours from vertex 0 to 5, m "Crate" locked and d "Duo"
    // locked; their trace.
    std::string RunBlock(const std::string& statements) {
        AddShape("box", pCrate);
        return Run(
            "local h, m, d = obj ( 'box' ), mesh.getResourceHandle ( 'Crate' ), mesh.getResourceHandle ( 'Duo' )"
            " shape.createMeshSubsetVertexColorBuffer ( h, 0 ) shape.lockMeshSubsetVertexColorBuffer ( h, 0, 3 )"
            " mesh.lockSubsetVertexBuffer ( m, 0, 3 ) mesh.lockSubsetVertexBuffer ( d, 0, 3 )"
            " local c = function ( ) return each ( 0, 6, function ( v )"
            " return shape.getMeshSubsetVertexColor ( h, 0, v ) end ) end " +
            statements +
            " shape.unlockMeshSubsetVertexColorBuffer ( h, 0 ) mesh.unlockSubsetVertexBuffer ( m, 0 )"
            " mesh.unlockSubsetVertexBuffer ( d, 0 )");
    }
};

TEST_F(AIScriptAPIVertexBlockTest, EdgeCasesReadBackThroughTheScriptAccessors) {
    // Colours as plug-ins hold them: red in the top byte.
    const std::vector<u32> colours = {0xFF000080, 0x11223344, 0x55667788};
    const std::vector<u32> spaced = {0x01020304, 0xDEADBEEF, 0x05060708};
    // Positions of three vertices packed, normals of two with a spare float after each.
    const std::vector<float> positions = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<float> normals = {0, 1, 0, 99, 1, 0, 0};
    const std::vector<float> uv = {0.5f, 0.25f, 0.75f, 1};
    const std::string C = AddressOf(colours.data()), S = AddressOf(spaced.data()), P = AddressOf(positions.data()),
                      N = AddressOf(normals.data()), T = AddressOf(uv.data());
    const struct {
        const char* szCase;
        std::string sStatements;
        const char* szTrace;
    } cases[] = {
        {"stride 6 steps 4 bytes; the colour bytes read back as red, green, blue, alpha",
         "native ( 'shape.setMeshSubsetVertexColors', h, 0, 1, 3, 6, " + C + " ) trace = c ( )",
         "0,0,0,0|255,0,0,128|17,34,51,68|85,102,119,136|0,0,0,0|0,0,0,0"},
        {"stride 0 paints every vertex of the range with the first colour",
         "native ( 'shape.setMeshSubsetVertexColors', h, 0, 2, 4, 0, " + C + " ) trace = c ( )",
         "0,0,0,0|0,0,0,0|255,0,0,128|255,0,0,128|255,0,0,128|255,0,0,128"},
        {"stride 8 skips every other colour",
         "native ( 'shape.setMeshSubsetVertexColors', h, 0, 0, 2, 8, " + S + " ) trace = c ( )",
         "1,2,3,4|5,6,7,8|0,0,0,0|0,0,0,0|0,0,0,0|0,0,0,0"},
        {"the block may end on the last vertex",
         "native ( 'shape.setMeshSubsetVertexColors', h, 0, 9, 3, 4, " + C +
             " ) trace = each ( 9, 3,"
             " function ( v ) return shape.getMeshSubsetVertexColor ( h, 0, v ) end )",
         "255,0,0,128|17,34,51,68|85,102,119,136"},
        {"positions of three vertices, the others kept",
         "native ( 'mesh.setSubsetVertexPositions', m, 0, 1, 3, 12, " + P +
             " ) trace = each ( 0, 5,"
             " function ( v ) return mesh.getSubsetVertexPosition ( m, 0, v ) end )",
         "0,0,0|1,2,3|4,5,6|7,8,9|4,1,0"},
        {"normals with a stride of 16 (13 rounds down to 12 and overlaps)",
         "native ( 'mesh.setSubsetVertexNormals', m, 0, 0, 2, 16, " + N +
             " ) local a = each ( 0, 2,"
             " function ( v ) return mesh.getSubsetVertexNormal ( m, 0, v ) end )"
             " native ( 'mesh.setSubsetVertexNormals', m, 0, 2, 2, 13, " +
             N +
             " ) trace = a .. '/' .. each ( 2, 2,"
             " function ( v ) return mesh.getSubsetVertexNormal ( m, 0, v ) end )",
         "0,1,0|1,0,0/0,1,0|99,1,0"},
        {"texture set 1 leaves set 0",
         "mesh.setSubsetVertexTexCoord ( d, 0, 1, 0, 0.125, 2 )"
         " native ( 'mesh.setSubsetVertexTexCoords', d, 0, 1, 1, 2, 8, " +
             T +
             " ) trace = each ( 0, 3,"
             " function ( v ) return row ( mesh.getSubsetVertexTexCoord ( d, 0, v, 0 ) ) .. ';' .."
             " row ( mesh.getSubsetVertexTexCoord ( d, 0, v, 1 ) ) end )",
         "0,0;0,0|0.125,2;0.5,0.25|0,0;0.75,1"},
    };
    for (const auto& c : cases) EXPECT_EQ(RunBlock(c.sStatements), c.szTrace) << c.szCase;
}

TEST_F(AIScriptAPIVertexBlockTest, RefusedBlocksTouchNoVertex) {
    const std::vector<u32> colours(4, 0xFFFFFFFF);
    const std::vector<float> floats(8, 7.0f);
    const std::string C = AddressOf(colours.data()), F = AddressOf(floats.data());
    const std::string colour = "native ( 'shape.setMeshSubsetVertexColors', h, ";
    const std::string positions = "native ( 'mesh.setSubsetVertexPositions', m, ";
    const std::string texCoords = "native ( 'mesh.setSubsetVertexTexCoords', ";
    const std::string cases[] = {
        // Unlocked buffers.
        "shape.unlockMeshSubsetVertexColorBuffer ( h, 0 ) " + colour + "0, 0, 4, 4, " + C +
            " )"
            " shape.lockMeshSubsetVertexColorBuffer ( h, 0, 3 )",
        "mesh.unlockSubsetVertexBuffer ( m, 0 ) " + positions + "0, 0, 2, 12, " + F +
            " )"
            " mesh.lockSubsetVertexBuffer ( m, 0, 3 )",
        // Past the end: by one, and a first vertex near 2^32 whose sum wraps below the count.
        colour + "0, 9, 4, 4, " + C + " )",
        colour + "0, 4294967040, 260, 0, " + C + " )",
        positions + "0, 11, 2, 12, " + F + " )",
        positions + "0, 4294967040, 258, 0, " + F + " )",
        // No colour buffer on subset 1, no subset 2, no set 1 (or 3) in Crate's format.
        colour + "1, 0, 4, 4, " + C + " )",
        positions + "2, 0, 2, 12, " + F + " )",
        texCoords + "m, 0, 1, 0, 2, 8, " + F + " )",
        texCoords + "d, 0, 3, 0, 2, 8, " + F + " )",
        // No pointer: address 0, a number, a string, a handle of the wrong kind is only an address.
        colour + "0, 0, 4, 4, address ( 0 ) )",
        colour + "0, 0, 4, 4, 12345 )",
        positions + "0, 0, 2, 12, 'x' )",
        positions + "0, 0, 2, 12 )",
        // A count of 0 writes nothing.
        colour + "0, 0, 0, 4, " + C + " )",
    };
    // Everything the cases could reach: the colours, Crate's first positions and Duo's sets.
    const std::string state =
        " trace = c ( ) .. '/' .. each ( 0, 3, function ( v ) return mesh.getSubsetVertexPosition ( m, 0, v ) end )"
        " .. '/' .. each ( 0, 2, function ( v ) return row ( mesh.getSubsetVertexTexCoord ( d, 0, v, 0 ) ) ..';'"
        " .. row ( mesh.getSubsetVertexTexCoord ( d, 0, v, 1 ) ) end )";
    const std::string untouched = RunBlock(state);
    EXPECT_EQ(untouched, "0,0,0,0|0,0,0,0|0,0,0,0|0,0,0,0|0,0,0,0|0,0,0,0/0,0,0|1,1,0|2,2,0/0,0;0,0|0,0;0,0");
    for (const std::string& statements : cases) EXPECT_EQ(RunBlock(statements + state), untouched) << statements;
}

}  // namespace VertexBlockTest
