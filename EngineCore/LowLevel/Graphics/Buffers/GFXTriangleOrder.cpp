// GFXReorderTriangles: the candidates of each step are the later triangles that hold one of the
// current triangle's vertices, taken from per-vertex lists of triangle slots kept in step with
// every exchange.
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

// For each distinct vertex, the slots of the triangles that hold it (once per triangle).
class VertexSlots {
public:
    VertexSlots(const u32* indices, u32 triangleCount) {
        const u32 count = triangleCount * 3;
        aVertices.assign(indices, indices + count);
        std::sort(aVertices.begin(), aVertices.end());
        aVertices.erase(std::unique(aVertices.begin(), aVertices.end()), aVertices.end());
        aFirst.assign(aVertices.size() + 1, 0);
        for (u32 t = 0; t < triangleCount; ++t)
            ForEachDistinct(indices + t * 3, [&](u32 v) { ++aFirst[Find(v) + 1]; });
        for (size_t v = 0; v < aVertices.size(); ++v) aFirst[v + 1] += aFirst[v];
        aSlots.resize(aFirst.back());
        std::vector<u32> filled(aFirst.begin(), aFirst.end() - 1);
        for (u32 t = 0; t < triangleCount; ++t)
            ForEachDistinct(indices + t * 3, [&](u32 v) { aSlots[filled[Find(v)]++] = t; });
    }

    // Calls visit with every slot at or after from that holds the vertex.
    template <typename Visit>
    void ForEachSlot(u32 vertex, u32 from, Visit visit) const {
        const u32 v = Find(vertex);
        for (u32 i = aFirst[v]; i < aFirst[v + 1]; ++i)
            if (aSlots[i] >= from) visit(aSlots[i]);
    }

    // The triangle at slot from, holding triangle, now lies at slot to.
    void Move(const u32* triangle, u32 from, u32 to) {
        ForEachDistinct(triangle, [&](u32 vertex) {
            const u32 v = Find(vertex);
            for (u32 i = aFirst[v]; i < aFirst[v + 1]; ++i) {
                if (aSlots[i] == from) {
                    aSlots[i] = to;
                    return;
                }
            }
        });
    }

    template <typename Visit>
    static void ForEachDistinct(const u32* triangle, Visit visit) {
        visit(triangle[0]);
        if (triangle[1] != triangle[0]) visit(triangle[1]);
        if (triangle[2] != triangle[0] && triangle[2] != triangle[1]) visit(triangle[2]);
    }

private:
    u32 Find(u32 vertex) const {
        return u32(std::lower_bound(aVertices.begin(), aVertices.end(), vertex) - aVertices.begin());
    }

    std::vector<u32> aVertices;
    std::vector<u32> aFirst;
    std::vector<u32> aSlots;
};

}  // namespace

bool GFXReorderTriangles(u32* indices, u32 triangleCount) {
    if (triangleCount < 3) return false;
    VertexSlots slots(indices, triangleCount);
    bool changed = false;
    for (u32 current = 0; current + 1 < triangleCount; ++current) {
        const u32 next = current + 1;
        const u32* triangle = indices + current * 3;
        u32 best = next;
        u32 bestShared = 0;
        VertexSlots::ForEachDistinct(triangle, [&](u32 vertex) {
            slots.ForEachSlot(vertex, next, [&](u32 candidate) {
                const u32 shared = SharedPairs(triangle, indices + candidate * 3);
                if (shared > bestShared || (shared == bestShared && candidate < best)) {
                    bestShared = shared;
                    best = candidate;
                }
            });
        });
        if (bestShared == 0 || best == next) continue;
        u32* a = indices + next * 3;
        u32* b = indices + best * 3;
        slots.Move(a, next, best);
        slots.Move(b, best, next);
        for (u32 k = 0; k < 3; ++k) std::swap(a[k], b[k]);
        changed = true;
    }
    return changed;
}

}  // namespace EngineCore
}  // namespace Velmora
