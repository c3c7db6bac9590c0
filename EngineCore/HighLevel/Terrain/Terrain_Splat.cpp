// Terrain: the quad a decal is splatted with on the terrain plane.
#include "EngineCore/HighLevel/Terrain/Terrain.h"

namespace Velmora {
namespace EngineCore {

bool Terrain::ComputeSplatVertices(const Vector2& centre, const Vector2& size, float,
                                   Array<GFXVertexV1N1T2>& vertices) const {
    vertices.RemoveAll(false);
    const u32 first = vertices.AddEmpty(4, true);
    if (first == kInvalidIndex) return false;
    // The centre's and size's first components run along world Z, their second along X.
    const float x0 = centre.y - size.y * 0.5f, x1 = centre.y + size.y * 0.5f;
    const float z0 = centre.x - size.x * 0.5f, z1 = centre.x + size.x * 0.5f;
    const struct {
        float fX, fZ, fU, fV;
    } corners[4] = {{x0, z0, -1.0f, -1.0f}, {x1, z0, -1.0f, 1.0f}, {x1, z1, 1.0f, 1.0f}, {x0, z1, 1.0f, -1.0f}};
    for (u32 i = 0; i < 4; ++i) {
        GFXVertexV1N1T2& vertex = vertices[first + i];
        vertex.vPosition = Vector3(corners[i].fX, 0.0f, corners[i].fZ);
        vertex.vTexCoord0 = Vector2(corners[i].fU, corners[i].fV);
    }
    return !vertices.IsEmpty();
}

}  // namespace EngineCore
}  // namespace Velmora
