// The path finder on grids loaded from navigation sections: the paths and costs of small grids,
// the occupied and disabled rules, the estimate's scale with the spacing, the generation marks'
// wrap, the exact tie order of the open heap checked against a plain reference search, and the
// costs of the paths found against the optimum Boost Graph's astar_search finds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/NavigationLattice.h"
#include "tests/support/NavigationReferenceSearch.h"

using namespace Velmora::EngineCore;
using Velmora::Test::LoadNavigationLattice;
using Velmora::Test::NavigationNodeAt;
using Velmora::Test::ReferenceSearch;

namespace {

typedef SceneNavigationManager PathGrid;
typedef Array<u32, Memory::kCategoryNavigation> NodePath;
const u32 kNoPathNode = 0xFFFFFFFFu;

std::vector<u32> ToVector(const NodePath& path) {
    std::vector<u32> nodes;
    for (u32 i = 0; i < path.GetCount(); ++i) nodes.push_back(path[i]);
    return nodes;
}

// The cost of a path as the finder counts it: 10 per axis link, 14 per diagonal one. A pair of
// nodes that are not linked makes the cost negative.
float PathCost(const PathGrid& grid, const std::vector<u32>& path) {
    float cost = 0.0f;
    for (size_t i = 1; i < path.size(); ++i) {
        const PathGrid::Node& node = grid.GetNodeAt(path[i]);
        int slot = -1;
        for (int k = 0; k < 8; ++k)
            if (node.aLinks[k] == path[i - 1]) slot = k;
        if (slot < 0) return -1.0f;
        cost += slot < 4 ? 10.0f : 14.0f;
    }
    return cost;
}

// The grid's remesh reports to the kernel.
class SceneNavigationManagerPathTest : public KernelTestFixture {};

TEST_F(SceneNavigationManagerPathTest, PathsOnSmallGrids) {
    struct Case {
        const char* name;
        int side;
        int fromX, fromZ, toX, toZ;
        std::vector<std::pair<int, int>> inUse;
        bool found;
        size_t nodes;
        float cost;
    };
    const Case cases[] = {
        {"corner to corner", 3, 0, 0, 2, 2, {}, true, 3, 28.0f},
        {"straight run", 3, 0, 0, 0, 2, {}, true, 3, 20.0f},
        {"start is the goal", 3, 1, 1, 1, 1, {}, true, 0, 0.0f},
        {"occupied goal", 3, 0, 0, 2, 2, {{2, 2}}, true, 3, 28.0f},
        {"occupied centre walked around", 3, 0, 0, 2, 2, {{1, 1}}, true, 4, 34.0f},
        {"wall of occupied nodes", 3, 0, 0, 2, 2, {{1, 0}, {1, 1}, {1, 2}}, false, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathGrid grid;
        ASSERT_TRUE(LoadNavigationLattice(grid, c.side, 1.0f));
        for (const auto& at : c.inUse) grid.GetNodeAt(NavigationNodeAt(grid, at.first, at.second)).iFlags |= PathGrid::kNodeInUse;
        const u32 from = NavigationNodeAt(grid, c.fromX, c.fromZ), to = NavigationNodeAt(grid, c.toX, c.toZ);
        NodePath path;
        ASSERT_EQ(grid.FindPath(from, to, path), c.found);
        const std::vector<u32> nodes = ToVector(path);
        ASSERT_EQ(nodes.size(), c.nodes);
        if (nodes.empty()) continue;
        EXPECT_EQ(nodes.front(), to);
        EXPECT_EQ(nodes.back(), from);
        EXPECT_EQ(PathCost(grid, nodes), c.cost);
        for (u32 node : nodes) {
            const bool occupied = grid.GetNodeAt(node).iFlags & PathGrid::kNodeInUse;
            EXPECT_TRUE(!occupied || node == to) << "entered an occupied node";
        }
    }
}

TEST_F(SceneNavigationManagerPathTest, DisabledGoalFailsAfterClosingEveryReachableNode) {
    PathGrid grid;
    ASSERT_TRUE(LoadNavigationLattice(grid, 4, 1.0f));
    const u32 goal = NavigationNodeAt(grid, 3, 3);
    grid.GetNodeAt(goal).iFlags |= PathGrid::kNodeDisabled;
    NodePath path;
    path.Add(77);
    EXPECT_FALSE(grid.FindPath(NavigationNodeAt(grid, 0, 0), goal, path));
    ASSERT_EQ(path.GetCount(), 1u);
    EXPECT_EQ(path[0], 77u) << "a failed search leaves the array as it was";
    const u8 closed = grid.GetNodeAt(0).iSearchMark;
    for (u32 i = 0; i < grid.GetNodeCount(); ++i) {
        if (i != goal) EXPECT_EQ(grid.GetNodeAt(i).iSearchMark, closed) << "node " << i;
    }
    EXPECT_NE(grid.GetNodeAt(goal).iSearchMark, closed);
}

TEST_F(SceneNavigationManagerPathTest, EstimateScalesWithTheSpacing) {
    // The estimate is 10 per scene unit whatever the spacing, so per lattice step it is 10 x p
    // against step costs that stay 10 and 14.
    for (float precision : {0.5f, 1.0f, 2.0f}) {
        SCOPED_TRACE(precision);
        PathGrid grid;
        ASSERT_TRUE(LoadNavigationLattice(grid, 3, precision));
        const u32 goal = NavigationNodeAt(grid, 2, 0);
        NodePath path;
        ASSERT_TRUE(grid.FindPath(NavigationNodeAt(grid, 0, 0), goal, path));
        const PathGrid::Node& middle = grid.GetNodeAt(NavigationNodeAt(grid, 1, 0));
        EXPECT_FLOAT_EQ(middle.fEstimate, 10.0f * precision);
        EXPECT_FLOAT_EQ(middle.fPathCost, 10.0f);
        EXPECT_FLOAT_EQ(grid.GetNodeAt(goal).fPathCost, 20.0f);
    }
}

// Random grids with holes, disabled and occupied nodes: every search, many in a row on one grid
// (past the wrap of the generation marks), finds exactly the reference's path, equal costs
// included, so the heap's three moves keep their tie order.
TEST_F(SceneNavigationManagerPathTest, MatchesTheReferenceOrderAcrossManySearches) {
    std::mt19937 random(4242);
    for (int grids = 0; grids < 4; ++grids) {
        std::set<std::pair<int, int>> holes;
        for (int i = 0; i < 12; ++i) holes.insert({int(random() % 9), int(random() % 9)});
        PathGrid grid;
        ASSERT_TRUE(LoadNavigationLattice(grid, 9, 1.0f, holes));
        const u32 count = grid.GetNodeCount();
        for (u32 i = 0; i < count; ++i) {
            const u32 roll = random() % 10;
            if (roll == 0) grid.GetNodeAt(i).iFlags |= PathGrid::kNodeDisabled;
            if (roll == 1) grid.GetNodeAt(i).iFlags |= PathGrid::kNodeInUse;
        }
        for (int search = 0; search < 130; ++search) {
            const u32 from = random() % count, to = search % 2 ? random() % count : (from + 1) % count;
            std::vector<u32> expected;
            const bool expectedFound = ReferenceSearch(grid).Run(from, to, expected);
            NodePath path;
            ASSERT_EQ(grid.FindPath(from, to, path), expectedFound) << "search " << search;
            ASSERT_EQ(ToVector(path), expected) << "search " << search << " from " << from << " to " << to;
        }
        // The same search again after the marks wrapped gives the same path.
        NodePath first;
        const bool firstFound = grid.FindPath(0, count - 1, first);
        for (int search = 0; search < 130; ++search) {
            NodePath path;
            ASSERT_EQ(grid.FindPath(0, count - 1, path), firstFound);
            ASSERT_EQ(ToVector(path), ToVector(first)) << "search " << search;
        }
    }
}

// The same grid as a Boost graph: one edge per link between enabled nodes, weighing 10 or 14.
typedef boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                              boost::property<boost::edge_weight_t, float>>
    LinkGraph;

// The octile distance in lattice steps never exceeds the cheapest path's cost, so the search
// Boost runs with it finds the optimum.
class OctileDistance : public boost::astar_heuristic<LinkGraph, float> {
public:
    OctileDistance(const PathGrid& nav, u32 goal) : grid(&nav), goalPosition(nav.GetNodeAt(goal).vPosition) {}
    float operator()(LinkGraph::vertex_descriptor v) const {
        const Vector3& at = grid->GetNodeAt(u32(v)).vPosition;
        const float dx = std::fabs(at.x - goalPosition.x) / grid->GetPrecision();
        const float dz = std::fabs(at.z - goalPosition.z) / grid->GetPrecision();
        return 10.0f * std::fmax(dx, dz) + 4.0f * std::fmin(dx, dz);
    }

private:
    const PathGrid* grid;
    Vector3 goalPosition;
};

// The optimum cost from start to goal, negative when the goal cannot be reached.
float OptimalCost(const PathGrid& grid, u32 start, u32 goal) {
    LinkGraph graph(grid.GetNodeCount());
    for (u32 i = 0; i < grid.GetNodeCount(); ++i) {
        const PathGrid::Node& node = grid.GetNodeAt(i);
        if (node.iFlags & PathGrid::kNodeDisabled) continue;
        for (int k = 0; k < 8; ++k) {
            const u32 m = node.aLinks[k];
            if (m == kNoPathNode || (grid.GetNodeAt(m).iFlags & PathGrid::kNodeDisabled)) continue;
            boost::add_edge(i, m, k < 4 ? 10.0f : 14.0f, graph);
        }
    }
    std::vector<float> distance(grid.GetNodeCount());
    boost::astar_search(graph, start, OctileDistance(grid, goal),
                        boost::distance_map(boost::make_iterator_property_map(
                                            distance.begin(), boost::get(boost::vertex_index, graph)))
                            .visitor(boost::default_astar_visitor()));
    return distance[goal] == std::numeric_limits<float>::max() ? -1.0f : distance[goal];
}

// Grids with holes and disabled nodes: the finder reaches exactly the goals the optimum reaches,
// and its path is the one its rules give (the search stops when the goal is first opened, and its
// estimate counts no diagonal steps), which the reference search finds on its own: the optimum
// where the rules reach it, a longer path where they stop early, as they do on these grids.
TEST_F(SceneNavigationManagerPathTest, CostsAgainstTheOptimum) {
    std::mt19937 random(2718);
    int optimal = 0, longer = 0;
    for (int grids = 0; grids < 3; ++grids) {
        std::set<std::pair<int, int>> holes;
        for (int i = 0; i < 90; ++i) holes.insert({int(random() % 20), int(random() % 20)});
        PathGrid grid;
        ASSERT_TRUE(LoadNavigationLattice(grid, 20, 1.0f, holes));
        const u32 count = grid.GetNodeCount();
        for (u32 i = 0; i < count; ++i)
            if (random() % 12 == 0) grid.GetNodeAt(i).iFlags |= PathGrid::kNodeDisabled;
        for (int search = 0; search < 40; ++search) {
            const u32 from = random() % count, to = random() % count;
            if (grid.GetNodeAt(from).iFlags & PathGrid::kNodeDisabled) continue;
            NodePath path;
            const bool found = grid.FindPath(from, to, path);
            const float optimum = OptimalCost(grid, from, to);
            ASSERT_EQ(found, optimum >= 0.0f) << "from " << from << " to " << to;
            if (!found) continue;
            std::vector<u32> expected;
            ASSERT_TRUE(ReferenceSearch(grid).Run(from, to, expected));
            const float cost = PathCost(grid, ToVector(path));
            EXPECT_EQ(ToVector(path), expected) << "from " << from << " to " << to;
            EXPECT_EQ(cost, PathCost(grid, expected)) << "from " << from << " to " << to;
            ++(cost == optimum ? optimal : longer);
        }
    }
    // Both kinds of search were met.
    EXPECT_GT(optimal, 0);
    EXPECT_GT(longer, 0);
    PathGrid open;
    ASSERT_TRUE(LoadNavigationLattice(open, 16, 1.0f));
    struct Run {
        int fromX, fromZ, toX, toZ;
    };
    for (const Run& run : {Run{0, 0, 15, 0}, Run{3, 15, 3, 0}, Run{0, 0, 15, 15}, Run{15, 2, 2, 15}}) {
        SCOPED_TRACE(testing::Message() << run.fromX << "," << run.fromZ << " to " << run.toX << "," << run.toZ);
        const u32 from = NavigationNodeAt(open, run.fromX, run.fromZ), to = NavigationNodeAt(open, run.toX, run.toZ);
        NodePath path;
        ASSERT_TRUE(open.FindPath(from, to, path));
        EXPECT_EQ(PathCost(open, ToVector(path)), OptimalCost(open, from, to));
    }
}

}  // namespace
