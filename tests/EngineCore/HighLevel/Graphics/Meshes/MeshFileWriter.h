// The writer of mesh files field by field (versions 1 to 10) around subset records, for the
// mesh tests and the fuzz seeds.
#pragma once

#include <string>
#include <vector>

#include "tests/EngineCore/HighLevel/Graphics/Meshes/MeshSubsetTestSupport.h"

namespace Velmora {
namespace Test {

// One mesh file: each field written when the version holds it.
struct MeshFile {
    EngineCore::u32 iFlags = 0;
    float aSphere[4] = {0, 0, 0, 1};
    float aBox[6] = {-1, -1, -1, 1, 1, 1};
    std::vector<SubsetRecord> aSubsets;
    // The count written, when not the list's.
    long long iSubsetCount = -1;
    std::string sSkeleton;

    RecordBytes Write(unsigned version) const {
        RecordBytes bytes;
        bytes.Str("WbX").U8(version).U32(iFlags);
        if (version >= 3) bytes.Vec3(aSphere[0], aSphere[1], aSphere[2]).F32(aSphere[3]);
        if (version >= 9) bytes.Vec3(aBox[0], aBox[1], aBox[2]).Vec3(aBox[3], aBox[4], aBox[5]);
        bytes.U32(iSubsetCount < 0 ? static_cast<EngineCore::u32>(aSubsets.size())
                                   : static_cast<EngineCore::u32>(iSubsetCount));
        for (const SubsetRecord& subset : aSubsets) bytes.Bytes(subset.Write(version).Get());
        if (iFlags & 1) bytes.Str(sSkeleton);
        return bytes;
    }
};

// An unindexed triangle list record of the vertices.
inline SubsetRecord TriangleRecord(const std::vector<MeshVertex>& vertices) {
    SubsetRecord record;
    record.aVertices = vertices;
    return record;
}

}  // namespace Test
}  // namespace Velmora
