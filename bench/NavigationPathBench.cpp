// The path finder on 512 x 512 lattices at precision 1, against Boost Graph's astar_search on the
// same links: an open grid and a maze whose walls, every eighth column, leave one gap each at
// alternate ends, so that a walk from one side to the other winds through all of it. Each grid
// runs its fixed queries (corner to corner, an edge, and seeded random pairs) once per iteration,
// for a fixed count of iterations so that the grids (and Boost's graph of them) are built once.
// Boost runs with the finder's own estimate (10 x the Manhattan distance) and, in the Octile runs,
// with the octile distance, which never overstates and so finds the optimum; that optimum, found
// outside the timing, gives the cost counters.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "bench/GrowthCase.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::QuietKernel;

namespace {

constexpr int kPathSide = 512;
constexpr int kWallSpacing = 8;
typedef SceneNavigationManager PathGrid;
typedef boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                              boost::property<boost::edge_weight_t, float>>
    PathLinkGraph;

// Lattice offsets of the link slots.
const int kPathSlotX[PathGrid::kLinkCount] = {0, 0, 1, -1, 1, 1, -1, -1};
const int kPathSlotZ[PathGrid::kLinkCount] = {-1, 1, 0, 0, -1, 1, -1, 1};

bool IsMazeWall(int x, int z) {
    if (x % kWallSpacing != kWallSpacing - 1) return false;
    const bool gapAtEnd = (x / kWallSpacing) % 2 == 1;
    return z != (gapAtEnd ? kPathSide - 1 : 0);
}

// The grid, loaded from a navigation section of the current version with its links written, so
// that no remesh runs; the lookup and cluster tables are built by the load.
struct PathBenchGrid {
    PathGrid oGrid;
    std::vector<u32> aIndex;  // node of each lattice point, kNoNode for walls
    PathLinkGraph oGraph;

    bool Build(bool maze) {
        aIndex.assign(size_t(kPathSide) * kPathSide, PathGrid::kNoNode);
        u32 count = 0;
        for (int x = 0; x < kPathSide; ++x)
            for (int z = 0; z < kPathSide; ++z)
                if (!maze || !IsMazeWall(x, z)) aIndex[size_t(x) * kPathSide + z] = count++;
        std::vector<u8> bytes;
        const auto put = [&bytes](const void* data, size_t size) {
            const size_t at = bytes.size();
            bytes.resize(at + size);
            std::memcpy(bytes.data() + at, data, size);
        };
        const u8 version = PathGrid::kSectionVersion;
        const float precision = 1.0f;
        put(&version, 1);
        put(&precision, 4);
        put(&count, 4);
        oGraph = PathLinkGraph(count);
        for (int x = 0; x < kPathSide; ++x) {
            for (int z = 0; z < kPathSide; ++z) {
                const u32 node = At(x, z);
                if (node == PathGrid::kNoNode) continue;
                const u16 flags = 0;
                const float position[3] = {float(x), 0.0f, float(z)};
                put(&flags, 2);
                put(position, 12);
                for (u32 slot = 0; slot < PathGrid::kLinkCount; ++slot) {
                    const u32 link = At(x + kPathSlotX[slot], z + kPathSlotZ[slot]);
                    put(&link, 4);
                    if (link != PathGrid::kNoNode) boost::add_edge(node, link, slot < 4 ? 10.0f : 14.0f, oGraph);
                }
                const u32 cluster = 0;
                put(&cluster, 4);
            }
        }
        File file;
        if (!file.OpenForSave("/tmp/velmora_bench_navigation_path", true, u32(bytes.size()))) return false;
        file.WriteBuffer(bytes.data(), 1, u32(bytes.size()));
        file.SetPosition(0);
        return oGrid.Load(file) && oGrid.GetNodeCount() == count;
    }
    u32 At(int x, int z) const {
        if (x < 0 || z < 0 || x >= kPathSide || z >= kPathSide) return PathGrid::kNoNode;
        return aIndex[size_t(x) * kPathSide + z];
    }
};

class PathEstimate : public boost::astar_heuristic<PathLinkGraph, float> {
public:
    PathEstimate(const PathGrid& grid, u32 goal, bool octile)
        : pGrid(&grid), vGoal(grid.GetNodeAt(goal).vPosition), bOctile(octile) {}
    float operator()(PathLinkGraph::vertex_descriptor v) const {
        const Vector3& at = pGrid->GetNodeAt(u32(v)).vPosition;
        const float dx = std::fabs(at.x - vGoal.x), dz = std::fabs(at.z - vGoal.z);
        return bOctile ? 10.0f * std::fmax(dx, dz) + 4.0f * std::fmin(dx, dz) : 10.0f * (dx + dz);
    }

private:
    const PathGrid* pGrid;
    Vector3 vGoal;
    bool bOctile;
};

// Boost's search runs until its open list is empty unless its visitor stops it, which the library
// documents as throwing from examine_vertex: this one stops when the goal is taken off the list,
// counting the nodes taken off before.
struct PathGoalReached {};
class PathGoalVisitor : public boost::default_astar_visitor {
public:
    PathGoalVisitor(u32 goal, u64& count) : iGoal(goal), pCount(&count) {}
    void examine_vertex(PathLinkGraph::vertex_descriptor v, const PathLinkGraph&) {
        ++*pCount;
        if (v == iGoal) throw PathGoalReached();
    }

private:
    u32 iGoal;
    u64* pCount;
};

// Boost's search; the goal's cost, or -1 when it is not reached.
float BoostPathCost(const PathBenchGrid& grid, std::vector<float>& distance, u32 start, u32 goal, bool octile,
                    u64& expanded) {
    try {
        boost::astar_search(grid.oGraph, start, PathEstimate(grid.oGrid, goal, octile),
                            boost::distance_map(boost::make_iterator_property_map(
                                                    distance.begin(), boost::get(boost::vertex_index, grid.oGraph)))
                                .visitor(PathGoalVisitor(goal, expanded)));
    } catch (const PathGoalReached&) {
        return distance[goal];
    }
    return -1.0f;
}

struct PathQuery {
    u32 iStart;
    u32 iGoal;
};

std::vector<PathQuery> Queries(const PathBenchGrid& grid) {
    // The last column is a wall of the maze: the far side is the one before it.
    const int far = kPathSide - 2;
    std::vector<PathQuery> queries = {{grid.At(0, 0), grid.At(far, kPathSide - 1)}, {grid.At(0, 2), grid.At(far, 2)}};
    std::mt19937 random(512);
    while (queries.size() < 6) {
        const u32 a = grid.At(int(random() % kPathSide), int(random() % kPathSide));
        const u32 b = grid.At(int(random() % kPathSide), int(random() % kPathSide));
        if (a != PathGrid::kNoNode && b != PathGrid::kNoNode && a != b) queries.push_back({a, b});
    }
    return queries;
}

// The sum of the costs of the finder's paths, 10 per axis step and 14 per diagonal one.
float FoundPathCost(const PathGrid& grid, const Array<u32, Memory::kCategoryNavigation>& path) {
    float cost = 0.0f;
    for (u32 i = 1; i < path.GetCount(); ++i) {
        const Vector3 step = grid.GetNodeAt(path[i]).vPosition - grid.GetNodeAt(path[i - 1]).vPosition;
        cost += step.x != 0.0f && step.z != 0.0f ? 14.0f : 10.0f;
    }
    return cost;
}

void RunFindPath(benchmark::State& bench, bool maze) {
    QuietKernel kernel;
    PathBenchGrid grid;
    if (!grid.Build(maze)) return bench.SkipWithError("the grid did not load");
    const std::vector<PathQuery> queries = Queries(grid);
    Array<u32, Memory::kCategoryNavigation> path;
    float found = 0.0f;
    u32 nodes = 0;
    for (auto _ : bench) {
        found = 0.0f;
        nodes = 0;
        for (const PathQuery& query : queries) {
            path.RemoveAll(false);
            if (!grid.oGrid.FindPath(query.iStart, query.iGoal, path)) return bench.SkipWithError("no path");
            found += FoundPathCost(grid.oGrid, path);
            nodes += path.GetCount();
        }
    }
    std::vector<float> distance(grid.oGrid.GetNodeCount());
    float optimum = 0.0f;
    u64 expanded = 0;
    for (const PathQuery& query : queries)
        optimum += BoostPathCost(grid, distance, query.iStart, query.iGoal, true, expanded);
    bench.counters["queries"] = double(queries.size());
    bench.counters["path_nodes"] = nodes;
    bench.counters["cost_over_optimum"] = optimum > 0.0f ? found / optimum : 0.0;
}

void RunBoostAStar(benchmark::State& bench, bool maze, bool octile) {
    QuietKernel kernel;
    PathBenchGrid grid;
    if (!grid.Build(maze)) return bench.SkipWithError("the grid did not load");
    const std::vector<PathQuery> queries = Queries(grid);
    std::vector<float> distance(grid.oGrid.GetNodeCount());
    float found = 0.0f;
    u64 expanded = 0;
    for (auto _ : bench) {
        found = 0.0f;
        expanded = 0;
        for (const PathQuery& query : queries)
            found += BoostPathCost(grid, distance, query.iStart, query.iGoal, octile, expanded);
    }
    float optimum = 0.0f;
    u64 unused = 0;
    for (const PathQuery& query : queries)
        optimum += BoostPathCost(grid, distance, query.iStart, query.iGoal, true, unused);
    bench.counters["queries"] = double(queries.size());
    bench.counters["expanded"] = double(expanded);
    bench.counters["cost_over_optimum"] = optimum > 0.0f ? found / optimum : 0.0;
}

void BM_FindPathOpen512(benchmark::State& bench) { RunFindPath(bench, false); }
void BM_FindPathMaze512(benchmark::State& bench) { RunFindPath(bench, true); }
void BM_BoostAStarOpen512(benchmark::State& bench) { RunBoostAStar(bench, false, false); }
void BM_BoostAStarMaze512(benchmark::State& bench) { RunBoostAStar(bench, true, false); }
void BM_BoostAStarOctileOpen512(benchmark::State& bench) { RunBoostAStar(bench, false, true); }
void BM_BoostAStarOctileMaze512(benchmark::State& bench) { RunBoostAStar(bench, true, true); }

}  // namespace

BENCHMARK(BM_FindPathOpen512)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostAStarOpen512)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindPathMaze512)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostAStarMaze512)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostAStarOctileOpen512)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostAStarOctileMaze512)->Iterations(20)->Unit(benchmark::kMillisecond);
