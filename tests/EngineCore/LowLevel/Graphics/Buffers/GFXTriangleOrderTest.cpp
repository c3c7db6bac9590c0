// The triangle order found through the per-vertex lists against the plain loop over every later
// triangle, on random meshes with much and little sharing, 16- and 32-bit index values and
// degenerate triangles.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Buffers/GFXTriangleOrder.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Each triangle in turn, the first later one with the strictly highest count of equal index pairs
// is exchanged with the one that follows it.
bool DirectOrder(std::vector<u32>& indices) {
    const size_t end = indices.size() / 3 * 3;
    bool changed = false;
    for (size_t current = 0; current + 3 < end; current += 3) {
        const size_t next = current + 3;
        size_t best = next;
        u32 bestShared = 0;
        for (size_t candidate = next; candidate < end; candidate += 3) {
            u32 shared = 0;
            for (size_t i = 0; i < 3; ++i)
                for (size_t k = 0; k < 3; ++k) shared += indices[current + i] == indices[candidate + k];
            if (shared > bestShared) {
                bestShared = shared;
                best = candidate;
            }
        }
        if (bestShared > 0 && best != next) {
            for (size_t k = 0; k < 3; ++k) std::swap(indices[best + k], indices[next + k]);
            changed = true;
        }
    }
    return changed;
}

TEST(GFXTriangleOrder, MatchesTheDirectLoopOnRandomMeshes) {
    const struct {
        u32 vertices;  // index values drawn from [base, base + vertices)
        u32 base;
    } kinds[] = {{600, 0}, {60, 0}, {3000, 0}, {900, 0xFFFF0000u}, {4, 7}};
    std::mt19937 random(61);
    for (const auto& kind : kinds) {
        for (u32 round = 0; round < 4; ++round) {
            std::vector<u32> indices(1000 * 3);
            std::uniform_int_distribution<u32> pick(0, kind.vertices - 1);
            for (u32& index : indices) index = kind.base + pick(random);
            // Neighbouring triangles often share an edge, as in real meshes.
            for (size_t t = 3; t < indices.size(); t += 3)
                if (random() % 2) indices[t] = indices[t - 2], indices[t + 1] = indices[t - 1];
            std::vector<u32> expected = indices;
            const bool changed = DirectOrder(expected);
            EXPECT_EQ(GFXReorderTriangles(indices.data(), 1000), changed) << kind.vertices;
            EXPECT_EQ(indices, expected) << kind.vertices << " round " << round;
        }
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
