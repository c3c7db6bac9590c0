// A reference A* for the path finder's tests and benchmark: the same search over a navigation
// grid's links, with its heap kept as a plain vector under the same tie rules, so that it finds
// the same path among equally cheap ones.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"

namespace Velmora {
namespace Test {

struct ReferenceSearch {
    typedef EngineCore::SceneNavigationManager Grid;
    typedef EngineCore::u32 u32;

    const Grid& grid;
    std::vector<int> mark;  // 0 untouched, 1 open, 2 closed
    std::vector<float> g, f, h;
    std::vector<u32> parent, heap;

    explicit ReferenceSearch(const Grid& nav)
        : grid(nav),
          mark(nav.GetNodeCount()),
          g(nav.GetNodeCount()),
          f(nav.GetNodeCount()),
          h(nav.GetNodeCount()),
          parent(nav.GetNodeCount(), Grid::kNoNode) {}
    void Swap(size_t a, size_t b) { std::swap(heap[a], heap[b]); }
    void Rise(size_t i, bool equalRises) {
        while (i > 0 && (equalRises ? f[heap[i / 2]] >= f[heap[i]] : f[heap[i / 2]] > f[heap[i]])) {
            Swap(i, i / 2);
            i /= 2;
        }
    }
    void Sink(size_t i) {
        for (;;) {
            size_t best = i;
            if (2 * i != i && 2 * i < heap.size() && f[heap[2 * i]] <= f[heap[best]]) best = 2 * i;
            if (2 * i + 1 < heap.size() && f[heap[2 * i + 1]] <= f[heap[best]]) best = 2 * i + 1;
            if (best == i) return;
            Swap(i, best);
            i = best;
        }
    }
    // The path from the goal back to the start, as the finder appends it.
    bool Run(u32 start, u32 goal, std::vector<u32>& path) {
        if (start == goal) return true;
        const EngineCore::Vector3 to = grid.GetNodeAt(goal).vPosition;
        heap.push_back(start);
        while (!heap.empty()) {
            const u32 n = heap[0];
            heap[0] = heap.back();
            heap.pop_back();
            if (!heap.empty()) Sink(0);
            mark[n] = 2;
            for (int k = 0; k < 8; ++k) {
                const u32 m = grid.GetNodeAt(n).aLinks[k];
                if (m == Grid::kNoNode || mark[m] == 2) continue;
                const EngineCore::u16 flags = grid.GetNodeAt(m).iFlags;
                if ((flags & Grid::kNodeDisabled) || ((flags & Grid::kNodeInUse) && m != goal)) continue;
                const float cost = g[n] + (k < 4 ? 10.0f : 14.0f);
                if (mark[m] == 1) {
                    if (g[m] <= cost) continue;
                    parent[m] = n;
                    g[m] = cost;
                    f[m] = cost + h[m];
                    size_t i = 0;
                    while (heap[i] != m) ++i;
                    Rise(i, false);
                    continue;
                }
                const EngineCore::Vector3 at = grid.GetNodeAt(m).vPosition;
                g[m] = cost;
                h[m] = 10.0f * (std::fabs(at.x - to.x) + std::fabs(at.z - to.z));
                f[m] = cost + h[m];
                parent[m] = n;
                heap.push_back(m);
                Rise(heap.size() - 1, true);
                mark[m] = 1;
            }
            if (mark[goal] != 1) continue;
            for (u32 at = goal; at != Grid::kNoNode; at = parent[at]) path.push_back(at);
            return true;
        }
        return false;
    }
};

}  // namespace Test
}  // namespace Velmora
