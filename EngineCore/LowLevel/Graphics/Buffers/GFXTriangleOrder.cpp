// GFXReorderTriangles: the candidates of each step are the later triangles that hold one of the
// current triangle's vertices, taken from per-vertex lists of triangle slots kept in step with
// every exchange. Index values are first renamed to dense vertex numbers, so that the lists are
// reached directly.
#include "EngineCore/LowLevel/Graphics/Buffers/GFXTriangleOrder.h"

#include <algorithm>
#include <vector>

namespace Velmora {
namespace EngineCore {

namespace {

u32 SharedPairs(const u32* a, const u32* b) {
    u32 shared = 0;
    for (u32 i = 0; i < 3; ++i)
        for (u32 k = 0; k < 3; ++k) shared += a[i] == b[k] ? 1u : 0u;
    return shared;
}

// Calls visit with each different value of a triangle once.
template <typename Visit>
void ForEachDistinct(const u32* triangle, Visit visit) {
    visit(triangle[0]);
    if (triangle[1] != triangle[0]) visit(triangle[1]);
    if (triangle[2] != triangle[0] && triangle[2] != triangle[1]) visit(triangle[2]);
}

// Dense vertex numbers (0 to the count of different values) in place of the index values, equal
// exactly where the values are equal. Meshes number their vertices from 0 up, which a table
// indexed by value renames in one pass; values spread wider are sorted.
u32 RenameVertices(const u32* indices, u32 count, std::vector<u32>& vertices) {
    vertices.resize(count);
    u32 highest = 0;
    for (u32 i = 0; i < count; ++i) highest = std::max(highest, indices[i]);
    u32 next = 0;
    if (u64(highest) < u64(count) * 4 + 65536) {
        std::vector<u32> table(size_t(highest) + 1, 0xFFFFFFFFu);
        for (u32 i = 0; i < count; ++i) {
            u32& number = table[indices[i]];
            if (number == 0xFFFFFFFFu) number = next++;
            vertices[i] = number;
        }
        return next;
    }
    std::vector<u64> sorted(count);
    for (u32 i = 0; i < count; ++i) sorted[i] = u64(indices[i]) << 32 | i;
    std::sort(sorted.begin(), sorted.end());
    for (u32 i = 0; i < count; ++i) {
        if (i > 0 && sorted[i] >> 32 != sorted[i - 1] >> 32) ++next;
        vertices[u32(sorted[i])] = next;
    }
    return count ? next + 1 : 0;
}

// For each vertex number, the slots of the triangles that hold it (once per triangle).
class VertexSlots {
public:
    VertexSlots(const u32* vertices, u32 vertexCount, u32 triangleCount) : aFirst(size_t(vertexCount) + 1, 0) {
        for (u32 t = 0; t < triangleCount; ++t) ForEachDistinct(vertices + t * 3, [&](u32 v) { ++aFirst[v + 1]; });
        for (u32 v = 0; v < vertexCount; ++v) aFirst[v + 1] += aFirst[v];
        aSlots.resize(aFirst.back());
        std::vector<u32> filled(aFirst.begin(), aFirst.end() - 1);
        for (u32 t = 0; t < triangleCount; ++t)
            ForEachDistinct(vertices + t * 3, [&](u32 v) { aSlots[filled[v]++] = t; });
    }

    // Calls visit with every slot at or after from that holds the vertex.
    template <typename Visit>
    void ForEachSlot(u32 vertex, u32 from, Visit visit) const {
        for (u32 i = aFirst[vertex]; i < aFirst[vertex + 1]; ++i)
            if (aSlots[i] >= from) visit(aSlots[i]);
    }

    // The triangle at slot from, of the given vertices, now lies at slot to.
    void Move(const u32* triangle, u32 from, u32 to) {
        ForEachDistinct(triangle, [&](u32 vertex) {
            for (u32 i = aFirst[vertex]; i < aFirst[vertex + 1]; ++i) {
                if (aSlots[i] == from) {
                    aSlots[i] = to;
                    return;
                }
            }
        });
    }

private:
    std::vector<u32> aFirst;
    std::vector<u32> aSlots;
};

}  // namespace

bool GFXReorderTriangles(u32* indices, u32 triangleCount) {
    if (triangleCount < 3) return false;
    std::vector<u32> vertices;
    const u32 vertexCount = RenameVertices(indices, triangleCount * 3, vertices);
    VertexSlots slots(vertices.data(), vertexCount, triangleCount);
    bool changed = false;
    for (u32 current = 0; current + 1 < triangleCount; ++current) {
        const u32 next = current + 1;
        const u32* triangle = vertices.data() + current * 3;
        u32 best = next;
        u32 bestShared = 0;
        ForEachDistinct(triangle, [&](u32 vertex) {
            slots.ForEachSlot(vertex, next, [&](u32 candidate) {
                const u32 shared = SharedPairs(triangle, vertices.data() + candidate * 3);
                if (shared > bestShared || (shared == bestShared && candidate < best)) {
                    bestShared = shared;
                    best = candidate;
                }
            });
        });
        if (bestShared == 0 || best == next) continue;
        u32* a = vertices.data() + next * 3;
        u32* b = vertices.data() + best * 3;
        slots.Move(a, next, best);
        slots.Move(b, best, next);
        for (u32 k = 0; k < 3; ++k) {
            std::swap(a[k], b[k]);
            std::swap(indices[next * 3 + k], indices[best * 3 + k]);
        }
        changed = true;
    }
    return changed;
}

}  // namespace EngineCore
}  // namespace Velmora
