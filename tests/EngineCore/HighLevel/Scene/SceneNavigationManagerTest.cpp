#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/LowLevel/Core/Math/Math.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/SceneTestFixture.h"

using namespace Velmora::EngineCore;
using Velmora::Test::LogRecorder;
using Velmora::Test::MemoryRecordFile;
using Velmora::Test::RecordBytes;
using Velmora::Test::SavedBytes;

namespace {

typedef SceneNavigationManager Nav;
const u32 kNoNavNode = 0xFFFFFFFFu;

// A horizontal rectangle x0..x1 by z0..z1 at height y.
struct GroundRect {
    float x0, z0, x1, z1, y;
    bool Contains(double x, double z) const { return x > x0 && x < x1 && z > z0 && z < z1; }
};

// A stored node of a navigation section.
struct StoredNavNode {
    Vector3 position;
    std::vector<u32> links;  // eight slots, or empty for none
    u32 cluster = kNoNavNode;
    u16 flags = 0;
};

// A navigation section of the given version, written field by field.
RecordBytes NavSection(u8 version, float precision, const std::vector<StoredNavNode>& nodes,
                    const std::vector<std::tuple<float, u32, u32>>& lookup = {},
                    const std::vector<std::vector<u32>>& clusters = {}) {
    RecordBytes r;
    r.U8(version);
    if (version >= 3) r.F32(precision);
    r.U32(static_cast<u32>(nodes.size()));
    for (const StoredNavNode& node : nodes) {
        r.U16(node.flags).Vec3(node.position.x, node.position.y, node.position.z);
        for (u32 slot = 0; slot < (version >= 4 ? 8u : 4u); ++slot) r.U32(node.links.empty() ? kNoNavNode : node.links[slot]);
        if (version >= 6) r.U32(node.cluster);
    }
    if (version >= 2) {
        r.U32(static_cast<u32>(lookup.size()));
        for (const auto& entry : lookup) r.F32(std::get<0>(entry)).U32(std::get<1>(entry)).U32(std::get<2>(entry));
    }
    if (version >= 6) {
        r.U32(static_cast<u32>(clusters.size()));
        for (const auto& cluster : clusters) {
            r.U32(static_cast<u32>(cluster.size()));
            for (u32 index : cluster) r.U32(index);
        }
    }
    return r;
}

std::vector<StoredNavNode> NodesAt(const std::vector<Vector3>& positions) {
    std::vector<StoredNavNode> nodes;
    for (const Vector3& p : positions) nodes.push_back(StoredNavNode{p, {}, kNoNavNode, 0});
    return nodes;
}

void LoadNavBytes(Nav& nav, const std::vector<u8>& bytes) {
    MemoryRecordFile file;
    file.Load(bytes);
    EXPECT_TRUE(nav.Load(file.Get()));
}

// The grid's invariants after any load or build: valid links, lookup entries over the nodes in
// order, every node in exactly one cluster that lists it.
void ExpectGridConsistent(const Nav& nav) {
    const u32 count = nav.GetNodeCount();
    for (u32 i = 0; i < count; ++i) {
        for (u32 link : nav.GetNodeAt(i).aLinks) EXPECT_TRUE(link < count || link == kNoNavNode) << "node " << i;
    }
    u32 next = 0;
    for (u32 c = 0; c < nav.GetLookupInfoCount(); ++c) {
        const Nav::NodeLookupInfo& info = nav.GetLookupInfoAt(c);
        ASSERT_LE(info.iFirstNode, count);
        ASSERT_LE(info.iNodeCount, count - info.iFirstNode);
        if (c == 0) EXPECT_EQ(info.iFirstNode, 0u);
        next = info.iFirstNode + info.iNodeCount;
    }
    if (nav.GetLookupInfoCount() > 0) EXPECT_EQ(next, count);
    std::vector<u32> seen(count, 0);
    for (u32 c = 0; c < nav.GetClusterCount(); ++c) {
        const auto& list = nav.GetClusterAt(c).aNodes;
        for (u32 index : list) {
            ASSERT_LT(index, count);
            ++seen[index];
        }
    }
    for (u32 i = 0; i < count; ++i) EXPECT_LE(seen[i], 1u) << "node " << i;
}

class SceneNavigationManagerTest : public SceneTestFixture {
protected:
    // A shape of the scene whose mesh holds one upward-facing plane per rectangle (the generator
    // lays a plane about its origin).
    Object* AddPlanes(const std::vector<GroundRect>& rects) {
        GFXMesh* mesh = nullptr;
        EXPECT_TRUE(GFXMesh::Create(&mesh));
        for (const GroundRect& r : rects) {
            const float width = r.z1 - r.z0, depth = r.x1 - r.x0;
            EXPECT_TRUE(GFXMeshGenerator::GetInstance()->GeneratePlane(mesh->CreateSubset(), Vector3((r.x0 + r.x1) / 2, r.y, (r.z0 + r.z1) / 2),
                                                                       Vector3(0, 0, 1), Vector3(1, 0, 0), width,
                                                                       depth, std::min(width, depth)));
        }
        mesh->ComputeBoundingVolumes();
        Object* object = pScene->CreateObject(Object::kTypeShape);
        auto* shape = static_cast<ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape));
        EXPECT_TRUE(shape->CreateMeshInstance(mesh));
        mesh->Release();
        object->Update(true);
        return object;
    }
    Nav& Grid() { return *pScene->GetNavigationManager(); }
    u32 NodeAt(float x, float z) const {
        const Nav& nav = *pScene->GetNavigationManager();
        for (u32 i = 0; i < nav.GetNodeCount(); ++i) {
            if (nav.GetNodeAt(i).vPosition.x == x && nav.GetNodeAt(i).vPosition.z == z) return i;
        }
        return kNoNavNode;
    }
};

TEST_F(SceneNavigationManagerTest, AFlatSquareGivesNineLinkedNodesInOneCluster) {
    Object* floor = AddPlanes({{-2, -2, 2, 2, 0}});
    ASSERT_TRUE(Grid().Add(floor));
    Nav& nav = Grid();
    ASSERT_EQ(nav.GetNodeCount(), 9u);
    for (u32 i = 0; i < 9; ++i) {
        const Vector3 expected(float(i / 3) - 1.0f, 0.0f, float(i % 3) - 1.0f);
        // Lattice x and z exactly; the height as far as the ray's distance carries it.
        EXPECT_EQ(nav.GetNodeAt(i).vPosition.x, expected.x) << i;
        EXPECT_EQ(nav.GetNodeAt(i).vPosition.z, expected.z) << i;
        EXPECT_NEAR(nav.GetNodeAt(i).vPosition.y, expected.y, 1e-5f) << i;
        EXPECT_EQ(nav.GetNodeAt(i).iFlags & Nav::kNodeBorder, i == 4 ? 0 : Nav::kNodeBorder) << i;
    }
    // Slots: z - 1, z + 1, x + 1, x - 1, then the diagonals (+x -z), (+x +z), (-x -z), (-x +z).
    const u32 centre[8] = {NodeAt(0, -1), NodeAt(0, 1), NodeAt(1, 0), NodeAt(-1, 0),
                           NodeAt(1, -1), NodeAt(1, 1), NodeAt(-1, -1), NodeAt(-1, 1)};
    for (u32 slot = 0; slot < 8; ++slot) EXPECT_EQ(nav.GetNodeAt(4).aLinks[slot], centre[slot]) << slot;
    EXPECT_EQ(nav.GetNodeAt(0).aLinks[1], 1u);
    EXPECT_EQ(nav.GetNodeAt(0).aLinks[0], kNoNavNode);
    ASSERT_EQ(nav.GetClusterCount(), 1u);
    // Depth first over the slots from node 0: its z + 1 neighbour first, and so on.
    const std::vector<u32> flood(nav.GetClusterAt(0).aNodes.begin(), nav.GetClusterAt(0).aNodes.end());
    EXPECT_EQ(flood, (std::vector<u32>{0, 1, 2, 5, 4, 3, 6, 7, 8}));
    ASSERT_EQ(nav.GetLookupInfoCount(), 3u);
    EXPECT_EQ(nav.GetLookupInfoAt(2).fX, 1.0f);
    EXPECT_EQ(nav.GetLookupInfoAt(2).iFirstNode, 6u);
    EXPECT_EQ(nav.GetLookupInfoAt(2).iNodeCount, 3u);

    // Objects that are not shapes add nothing; removing the shape removes its nodes.
    Object* light = pScene->CreateObject(Object::kTypeLight);
    EXPECT_FALSE(nav.Add(light));
    EXPECT_FALSE(nav.Remove(light));
    EXPECT_EQ(nav.GetNodeCount(), 9u);
    EXPECT_TRUE(nav.Remove(floor));
    EXPECT_EQ(nav.GetNodeCount(), 0u);
    EXPECT_EQ(nav.GetClusterCount(), 0u);
}

TEST_F(SceneNavigationManagerTest, NodesLieOnTheLatticeOfEachShapesBox) {
    // A floor with a square hole in its middle and a second floor above one corner of the hole.
    const float p = 0.5f;
    const std::vector<GroundRect> floor = {
        {-4, -4, 4, -1.25f, 0}, {-4, 1.25f, 4, 4, 0}, {-4, -1.25f, -1.25f, 1.25f, 0}, {1.25f, -1.25f, 4, 1.25f, 0}};
    const std::vector<GroundRect> upper = {{0.25f, -2.75f, 2.75f, -0.25f, 3}};
    Grid().SetPrecision(p);
    Array<Object*, 0> shapes;
    shapes.Add(AddPlanes(floor));
    shapes.Add(AddPlanes(upper));
    ASSERT_TRUE(Grid().Add(shapes));

    // Lattice bounds: from a multiple c of p, c + p and c + 2p at or below 0, else the multiple
    // at or past v minus 2p and minus p.
    auto low = [p](double v) {
        return v > 0 ? p * std::ceil(v / p) - 2 * p : p * std::floor(std::min(v, double(-p)) / p) + p;
    };
    auto high = [p](double v) {
        return v > 0 ? p * std::ceil(v / p) - p : p * std::floor(std::min(v, double(-p)) / p) + 2 * p;
    };
    std::set<std::tuple<double, double, double>> expected;
    for (const auto* rects : {&floor, &upper}) {
        double x0 = 1e9, x1 = -1e9, z0 = 1e9, z1 = -1e9;
        for (const GroundRect& r : *rects) {
            x0 = std::min(x0, double(r.x0)), x1 = std::max(x1, double(r.x1));
            z0 = std::min(z0, double(r.z0)), z1 = std::max(z1, double(r.z1));
        }
        for (double x = low(x0); x <= high(x1); x += p) {
            for (double z = low(z0); z <= high(z1); z += p) {
                for (const GroundRect& r : *rects) {
                    if (r.Contains(x, z)) expected.insert(std::make_tuple(x, double(r.y), z));
                }
            }
        }
    }
    std::set<std::tuple<double, double, double>> nodes;
    for (u32 i = 0; i < Grid().GetNodeCount(); ++i) {
        const Vector3& at = Grid().GetNodeAt(i).vPosition;
        nodes.insert(std::make_tuple(at.x, std::round(at.y * 1000) / 1000, at.z));
    }
    EXPECT_EQ(nodes.size(), Grid().GetNodeCount());
    EXPECT_EQ(nodes, expected);
    EXPECT_EQ(expected.size(), 15u * 15u - 25u + 5u * 5u);
    ExpectGridConsistent(Grid());
    // The upper floor is 3 above the lower one: two clusters, the lower floor's ring and the roof.
    EXPECT_EQ(Grid().GetClusterCount(), 2u);
}

TEST_F(SceneNavigationManagerTest, RemeshLogsEachPhaseInOrder) {
    LogRecorder log;
    Grid().Add(AddPlanes({{-2, -2, 2, 2, 0}}));
    const std::vector<std::string> expected = {
        "1:Navigation mesh : sorting nodes...",          "1:Navigation mesh : sorted nodes in 0s",
        "1:Navigation mesh : cleaning nodes...",         "1:Navigation mesh : cleaned nodes in 0s",
        "1:Navigation mesh : connecting nodes...",       "1:Navigation mesh : connected nodes in 0s",
        "1:Navigation mesh : finding border nodes...",   "1:Navigation mesh : found border nodes in 0s",
        "1:Navigation mesh : building lookup table...",  "1:Navigation mesh : built lookup table in 0s",
        "1:Navigation mesh : building clusters table...", "1:Navigation mesh : built clusters table in 0s",
        "1:Navigation mesh : checking integrity...",     "1:Navigation mesh : checked integrity in 0s",
        "1:Navigation mesh updated : 9 nodes (0Ko+0Ko)"};
    EXPECT_EQ(log.Get(), expected);
}

TEST_F(SceneNavigationManagerTest, PrecisionMustBePositiveAndLatticesBounded) {
    Nav& nav = Grid();
    nav.Add(AddPlanes({{-2, -2, 2, 2, 0}}));
    for (float bad : {0.0f, -1.0f, NAN, INFINITY}) {
        nav.SetPrecision(bad);
        EXPECT_EQ(nav.GetPrecision(), 1.0f);
        EXPECT_EQ(nav.GetNodeCount(), 9u) << "a refused precision keeps the grid";
    }
    nav.SetPrecision(1.0000001f);
    EXPECT_EQ(nav.GetNodeCount(), 9u) << "the same precision keeps the grid";
    nav.SetPrecision(0.001f);
    EXPECT_EQ(nav.GetNodeCount(), 0u);
    // 4000 x 4000 lattice points: refused with a warning.
    EXPECT_TRUE(nav.Add(AddPlanes({{-2, -2, 2, 2, 0}})));
    EXPECT_EQ(nav.GetNodeCount(), 0u);
    EXPECT_EQ(Warnings().size(), 1u);
}

// Positions loaded from a version-5 section are remeshed: the cases of cleaning and linking.
TEST_F(SceneNavigationManagerTest, CleaningKeepsFloorsApartAndLinksSmallSteps) {
    struct Case {
        const char* name;
        std::vector<Vector3> positions;
        std::vector<Vector3> kept;
        bool linked;
    };
    const std::vector<Case> cases = {
        {"floors 2 apart", {{0, 0, 0}, {0, 2, 0}}, {{0, 2, 0}, {0, 0, 0}}, false},
        {"floors 1.5 apart", {{0, 0, 0}, {0, 1.5f, 0}}, {{0, 1.5f, 0}}, false},
        {"step of 0.9", {{1, 0.9f, 0}, {0, 0, 0}}, {{0, 0, 0}, {1, 0.9f, 0}}, true},
        {"step of 1.0", {{0, 0, 0}, {1, 1.0f, 0}}, {{0, 0, 0}, {1, 1.0f, 0}}, false},
        // Heights within a quarter step count as "higher first", so the lower one, sorted first, stays.
        {"near duplicate", {{0.1f, 0, -0.1f}, {0, 0.2f, 0}}, {{0.1f, 0, -0.1f}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Nav nav;
        LoadNavBytes(nav, NavSection(5, 1.0f, NodesAt(c.positions)).Get());
        ASSERT_EQ(nav.GetNodeCount(), c.kept.size());
        for (u32 i = 0; i < c.kept.size(); ++i) EXPECT_EQ(nav.GetNodeAt(i).vPosition, c.kept[i]);
        if (c.kept.size() == 2 && c.kept[1].x == 1) {
            EXPECT_EQ(nav.GetNodeAt(0).aLinks[2], c.linked ? 1u : kNoNavNode);
            EXPECT_EQ(nav.GetNodeAt(1).aLinks[3], c.linked ? 0u : kNoNavNode);
            EXPECT_EQ(nav.GetClusterCount(), c.linked ? 1u : 2u);
        }
        ExpectGridConsistent(nav);
    }
}

TEST_F(SceneNavigationManagerTest, NearestAndRandomNodes) {
    Nav& nav = Grid();
    nav.Add(AddPlanes({{-2, -2, 2, 2, 0}}));
    const u32 centre = NodeAt(0, 0);
    EXPECT_EQ(nav.FindNearestNode(Vector3(0.1f, 5, -0.2f)), centre);
    EXPECT_EQ(nav.FindNearestNode(Vector3(-9, 0, 9)), NodeAt(-1, 1));
    EXPECT_EQ(nav.FindNearestNode(Vector3(0.6f, 0, 0)), NodeAt(1, 0));
    nav.GetNodeAt(centre).iFlags |= Nav::kNodeDisabled;
    EXPECT_EQ(nav.FindNearestNodeUsingLookupTable(Vector3(0.1f, 0, 0)), centre);
    EXPECT_EQ(nav.FindNearestNode(Vector3(0.1f, 0, 0)), NodeAt(1, 0));
    EXPECT_EQ(nav.FindNearestNodeInCluster(Vector3(0.1f, 0, 0), 0), NodeAt(1, 0));
    EXPECT_EQ(nav.FindNearestNodeInCluster(Vector3(0.1f, 0, 0), 1), kNoNavNode);

    // EnableNodesInBox takes the faces: a box whose max.x face holds the x = -1 column.
    nav.EnableNodesInBox(Box(Vector3(-5, -1, -5), Vector3(-1, 1, 5)), false);
    for (u32 i = 0; i < 9; ++i) {
        const bool left = nav.GetNodeAt(i).vPosition.x == -1;
        EXPECT_EQ((nav.GetNodeAt(i).iFlags & Nav::kNodeDisabled) != 0, left || i == centre) << i;
    }
    nav.EnableNodesInBox(Box(Vector3(-5, -1, -5), Vector3(5, 1, 5)), false);
    EXPECT_EQ(nav.FindNearestNode(Vector3(0, 0, 0)), kNoNavNode);
    Vector3 point;
    EXPECT_FALSE(nav.FindNearestPoint(Vector3(0, 0, 0), point));
    nav.EnableNodesInBox(Box(Vector3(-0.1f, -0.1f, -0.1f), Vector3(0.1f, 0.1f, 0.1f)), true);
    EXPECT_EQ(nav.FindNearestNode(Vector3(-9, 0, 9)), centre);
    // A bound that is no number holds no node, whatever the other bounds are.
    const float nan = std::nanf("");
    nav.EnableNodesInBox(Box(Vector3(nan, -1, -5), Vector3(5, 1, 5)), true);
    nav.EnableNodesInBox(Box(Vector3(-5, -1, -5), Vector3(5, nan, 5)), true);
    EXPECT_EQ(nav.FindNearestNode(Vector3(-9, 0, 9)), centre);

    // Disabled nodes may be drawn (all nine are disabled but the centre).
    Math::SetRandomSeed(7);
    std::set<u32> drawn;
    for (int i = 0; i < 200; ++i) drawn.insert(nav.FindRandomNode());
    EXPECT_EQ(drawn.size(), 9u);
    EXPECT_EQ(nav.FindRandomNodeInCluster(3), kNoNavNode);

    Nav none;
    EXPECT_EQ(none.FindRandomNode(), kNoNavNode);
    EXPECT_EQ(none.FindRandomNodeInCluster(kNoNavNode), kNoNavNode);
    EXPECT_EQ(none.FindNearestNode(Vector3(0, 0, 0)), kNoNavNode);
}

// The chance that a chi-square variable of df degrees of freedom exceeds x: the regularised upper
// incomplete gamma function Q(df / 2, x / 2) in its closed forms for whole and half-whole orders.
double ChiSquareTail(double x, int df) {
    const double h = x / 2.0;
    double sum = 0.0;
    if (df % 2 == 0) {
        double term = 1.0;  // h^i / i!
        for (int i = 0; i < df / 2; ++i) {
            sum += term;
            term *= h / (i + 1);
        }
        return std::exp(-h) * sum;
    }
    double term = std::sqrt(h) / std::tgamma(1.5);  // h^(i - 1/2) / Gamma(i + 1/2), from i = 1
    for (int i = 1; i <= (df - 1) / 2; ++i) {
        sum += term;
        term *= h / (i + 0.5);
    }
    return std::erfc(std::sqrt(h)) + std::exp(-h) * sum;
}

// The value a chi-square variable of df degrees of freedom exceeds with the given chance.
double ChiSquareBound(int df, double chance) {
    double low = 0.0, high = 1000.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = (low + high) / 2.0;
        (ChiSquareTail(mid, df) > chance ? low : high) = mid;
    }
    return low;
}

TEST(ChiSquareBoundTest, MatchesKnownQuantiles) {
    // df 1: the square of a standard normal, P(|Z| > 1.959964) = 0.05; df 2: -2 ln(chance).
    EXPECT_NEAR(ChiSquareBound(1, 0.05), 1.959964 * 1.959964, 1e-4);
    EXPECT_NEAR(ChiSquareBound(2, 1e-9), -2.0 * std::log(1e-9), 1e-6);
    // Published 5% points of 3 and 8 degrees of freedom.
    EXPECT_NEAR(ChiSquareBound(3, 0.05), 7.815, 1e-3);
    EXPECT_NEAR(ChiSquareBound(8, 0.05), 15.507, 1e-3);
}

// Every node of a cluster, and of the grid, has the same chance: 10,000 seeded draws reach each one,
// and the counts pass a chi-square test that an even draw fails once in 10^9 (the seed being fixed,
// the outcome is the same on every run).
TEST_F(SceneNavigationManagerTest, RandomDrawsGiveEveryNodeTheSameChance) {
    // A 3 x 3 room, a line of three, a corridor of two and a lone node, apart from each other.
    std::vector<Vector3> positions;
    for (int x = 0; x < 3; ++x)
        for (int z = 0; z < 3; ++z) positions.push_back(Vector3(float(x), 0, float(z)));
    for (float x : {10.0f, 11.0f, 12.0f, 20.0f, 21.0f, 30.0f}) positions.push_back(Vector3(x, 0, 0));
    Nav nav;
    LoadNavBytes(nav, NavSection(5, 1, NodesAt(positions)).Get());
    ASSERT_EQ(nav.GetNodeCount(), 15u);
    ASSERT_EQ(nav.GetClusterCount(), 4u);

    const int kDraws = 10000;
    auto expectEven = [&](const std::vector<u32>& nodes, const std::function<u32()>& draw) {
        std::map<u32, int> counts;
        for (u32 node : nodes) counts[node] = 0;
        for (int i = 0; i < kDraws; ++i) {
            const auto found = counts.find(draw());
            ASSERT_NE(found, counts.end());
            ++found->second;
        }
        const double expected = double(kDraws) / double(nodes.size());
        double chiSquare = 0.0;
        for (const auto& count : counts) {
            EXPECT_GT(count.second, 0) << "node " << count.first << " never drawn";
            chiSquare += (count.second - expected) * (count.second - expected) / expected;
        }
        if (nodes.size() > 1) EXPECT_LT(chiSquare, ChiSquareBound(int(nodes.size()) - 1, 1e-9));
    };
    Math::SetRandomSeed(20261217);
    std::multiset<size_t> sizes;
    for (u32 c = 0; c < nav.GetClusterCount(); ++c) {
        const auto& list = nav.GetClusterAt(c).aNodes;
        SCOPED_TRACE(testing::Message() << "cluster of " << list.GetCount());
        sizes.insert(list.GetCount());
        expectEven(std::vector<u32>(list.GetItems(), list.GetItems() + list.GetCount()),
                   [&] { return nav.FindRandomNodeInCluster(c); });
    }
    EXPECT_EQ(sizes, (std::multiset<size_t>{1, 2, 3, 9}));
    std::vector<u32> all;
    for (u32 i = 0; i < nav.GetNodeCount(); ++i) all.push_back(i);
    SCOPED_TRACE("whole grid");
    expectEven(all, [&] { return nav.FindRandomNode(); });
    expectEven(all, [&] { return nav.FindRandomNodeInCluster(kNoNavNode); });

    // From the state 2^31 - 2 the generator gives exactly 1: the last node, never one past it.
    const int kStateBeforeOne = 739806647;
    Math::SetRandomSeed(kStateBeforeOne);
    ASSERT_EQ(Math::Rand(), 1.0f);
    Math::SetRandomSeed(kStateBeforeOne);
    EXPECT_EQ(nav.FindRandomNode(), 14u);
    const auto& room = nav.GetClusterAt(0).aNodes;
    Math::SetRandomSeed(kStateBeforeOne);
    EXPECT_EQ(nav.FindRandomNodeInCluster(0), room[room.GetCount() - 1]);
}

TEST_F(SceneNavigationManagerTest, NearestPointsProjectOnTheLinks) {
    Nav nav;
    // A row of three nodes along x, the last one a step up; and a lone node.
    LoadNavBytes(nav, NavSection(5, 1, NodesAt({{0, 0, 0}, {1, 0, 0}, {2, 0.5f, 0}, {10, 0, 10}})).Get());
    struct Case {
        Vector3 query, expected;
    };
    const std::vector<Case> cases = {
        {{0.3f, 1, 0}, {0.3f, 0, 0}},          // onto the link 0 -> 1
        {{-3, 0, 0}, {0, 0, 0}},               // clamped at the node
        {{1.4f, 0.2f, 0}, {1.4f, 0.2f, 0}},    // onto the sloped link 1 -> 2
        {{0.5f, 0, 2}, {0.5f, 0, 0}},          // beside the link
        {{10.2f, 0, 10.3f}, {10, 0, 10}},      // a node without links
    };
    for (const Case& c : cases) {
        Vector3 point;
        ASSERT_TRUE(nav.FindNearestPoint(c.query, point));
        EXPECT_NEAR(point.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(point.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(point.z, c.expected.z, 1e-5f);
    }
}

TEST_F(SceneNavigationManagerTest, NormalsFollowTheGround) {
    Nav flat, ramp;
    std::vector<Vector3> flatPositions, rampPositions;
    for (int x = -1; x <= 1; ++x) {
        for (int z = -1; z <= 1; ++z) {
            flatPositions.push_back(Vector3(float(x), 0, float(z)));
            rampPositions.push_back(Vector3(float(x), 0.5f * float(x), float(z)));
        }
    }
    LoadNavBytes(flat, NavSection(5, 1, NodesAt(flatPositions)).Get());
    LoadNavBytes(ramp, NavSection(5, 1, NodesAt(rampPositions)).Get());
    for (u32 i = 0; i < 9; ++i) EXPECT_EQ(flat.GetNodeNormalVector(i), Vector3(0, 1, 0)) << i;
    // The ramp rises by 0.5 per step along x: its normal leans back along -x.
    const Vector3 slope = Vector3(-0.5f, 1, 0).GetNormalized();
    const Vector3 normal = ramp.GetNodeNormalVector(4);
    EXPECT_NEAR(normal.x, slope.x, 1e-5f);
    EXPECT_NEAR(normal.y, slope.y, 1e-5f);
    EXPECT_NEAR(normal.z, slope.z, 1e-5f);
    Nav lone;
    LoadNavBytes(lone, NavSection(5, 1, NodesAt({{0, 0, 0}})).Get());
    EXPECT_EQ(lone.GetNodeNormalVector(0), Vector3(0, 1, 0));
}

TEST_F(SceneNavigationManagerTest, OldSectionsAreRemeshedNewOnesTakenAsStored) {
    // Two nodes one step apart whose stored links and clusters a remesh would not make.
    std::vector<StoredNavNode> nodes = {{{0, 0, 0}, {kNoNavNode, kNoNavNode, kNoNavNode, kNoNavNode, kNoNavNode, kNoNavNode, kNoNavNode, kNoNavNode}, 1, 0x0301},
                                     {{1, 0, 0}, {kNoNavNode, kNoNavNode, kNoNavNode, kNoNavNode, kNoNavNode, kNoNavNode, kNoNavNode, kNoNavNode}, 0, 0x0001}};
    const auto lookup = std::vector<std::tuple<float, u32, u32>>{{0.0f, 0, 1}, {1.0f, 1, 1}};
    const std::vector<std::vector<u32>> clusters = {{1}, {0}};
    for (u8 version : {6, 7}) {
        Nav nav;
        LoadNavBytes(nav, NavSection(version, 2.0f, nodes, lookup, clusters).Get());
        EXPECT_EQ(nav.GetPrecision(), 2.0f);
        ASSERT_EQ(nav.GetNodeCount(), 2u);
        EXPECT_EQ(nav.GetNodeAt(0).iFlags, 0x0001) << "in use and disabled cleared, border kept";
        EXPECT_EQ(nav.GetNodeAt(0).aLinks[2], kNoNavNode);
        EXPECT_EQ(nav.GetNodeAt(0).iCluster, 1u);
        ASSERT_EQ(nav.GetClusterCount(), 2u);
        EXPECT_EQ(nav.GetClusterAt(0).aNodes[0], 1u);
        EXPECT_EQ(SavedBytes(nav), NavSection(6, 2.0f, [&] {
                                      auto saved = nodes;
                                      saved[0].flags = 0x0001;
                                      return saved;
                                  }(), lookup, clusters).Get());
    }
    for (u8 version : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(int(version));
        Nav nav;
        LoadNavBytes(nav, NavSection(version, 1.0f, nodes, lookup).Get());
        ASSERT_EQ(nav.GetNodeCount(), 2u);
        EXPECT_EQ(nav.GetNodeAt(0).aLinks[2], 1u);
        EXPECT_EQ(nav.GetClusterCount(), 1u);
        EXPECT_EQ(nav.GetLookupInfoCount(), 2u);
    }
}

TEST_F(SceneNavigationManagerTest, BadSectionsLoadIntoAConsistentGrid) {
    const u32 far = 0x7FFFFFFFu;
    std::vector<StoredNavNode> nodes = {{{0, 0, 0}, {kNoNavNode, kNoNavNode, 1, kNoNavNode, kNoNavNode, kNoNavNode, kNoNavNode, kNoNavNode}, 0, 0},
                                     {{1, 0, 0}, {kNoNavNode, kNoNavNode, kNoNavNode, 0, kNoNavNode, kNoNavNode, kNoNavNode, kNoNavNode}, 0, 0}};
    const auto lookup = std::vector<std::tuple<float, u32, u32>>{{0.0f, 0, 1}, {1.0f, 1, 1}};
    struct Case {
        const char* name;
        std::vector<u8> bytes;
        float precision;
        u32 clusters;
    };
    std::vector<StoredNavNode> badLink = nodes;
    badLink[0].links[2] = 2;
    badLink[1].links[7] = far;
    const std::vector<Case> cases = {
        {"precision 0", NavSection(6, 0.0f, nodes, lookup, {{0, 1}}).Get(), 1.0f, 1},
        {"precision -1", NavSection(6, -1.0f, nodes, lookup, {{0, 1}}).Get(), 1.0f, 1},
        {"precision NaN", NavSection(5, NAN, nodes, lookup).Get(), 1.0f, 1},
        {"links out of range", NavSection(6, 1.0f, badLink, lookup, {{0, 1}}).Get(), 1.0f, 1},
        {"cluster index out of range", NavSection(6, 1.0f, nodes, lookup, {{0, 5}, {1}}).Get(), 1.0f, 1},
        {"lookup past the nodes", NavSection(6, 1.0f, nodes, {{0.0f, 1, far}}, {{0, 1}}).Get(), 1.0f, 1},
        {"node count past the section", RecordBytes().U8(6).F32(1).U32(far).Get(), 1.0f, 0},
        {"cluster count past the section", RecordBytes().U8(6).F32(1).U32(0).U32(0).U32(far).Get(), 1.0f, 0},
        {"cluster size past the section", RecordBytes().U8(6).F32(1).U32(0).U32(0).U32(1).U32(far).Get(), 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Nav nav;
        LoadNavBytes(nav, c.bytes);
        EXPECT_EQ(nav.GetPrecision(), c.precision);
        ExpectGridConsistent(nav);
        EXPECT_EQ(nav.GetClusterCount(), c.clusters);
    }
    Nav linked;
    LoadNavBytes(linked, NavSection(6, 1.0f, badLink, lookup, {{0, 1}}).Get());
    EXPECT_EQ(linked.GetNodeAt(0).aLinks[2], kNoNavNode);
    EXPECT_EQ(linked.GetNodeAt(1).aLinks[3], 0u);
    EXPECT_EQ(linked.GetNodeAt(1).aLinks[7], kNoNavNode);

    // A section cut at every length loads whatever whole records it holds.
    const std::vector<u8> whole = NavSection(6, 1.0f, nodes, lookup, {{0, 1}}).Get();
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        Nav nav;
        LoadNavBytes(nav, std::vector<u8>(whole.begin(), whole.begin() + length));
        ExpectGridConsistent(nav);
        for (u32 i = 0; i < nav.GetNodeCount(); ++i) {
            EXPECT_NE(nav.FindNearestNode(nav.GetNodeAt(i).vPosition), kNoNavNode);
        }
    }
}

TEST_F(SceneNavigationManagerTest, TheSceneKeepsCopiesAndClearsItsGrid) {
    Grid().SetPrecision(0.5f);
    Grid().Add(AddPlanes({{-2, -2, 2, 2, 0}}));
    const std::vector<u8> grid = SavedBytes(Grid());
    ASSERT_EQ(Grid().GetNodeCount(), 49u);

    MemoryRecordFile file;
    ASSERT_TRUE(pScene->Save(file.Get()));
    file.Rewind();
    Scene* loaded = NewScene();
    ASSERT_TRUE(loaded->Load(file.Get(), Scene::kFileVersion));
    EXPECT_EQ(SavedBytes(*loaded->GetNavigationManager()), grid);

    Scene* copy = NewScene();
    ASSERT_TRUE(copy->Copy(*pScene));
    EXPECT_EQ(SavedBytes(*copy->GetNavigationManager()), grid);
    copy->Clear();
    EXPECT_EQ(copy->GetNavigationManager()->GetNodeCount(), 0u);
    EXPECT_EQ(copy->GetNavigationManager()->GetClusterCount(), 0u);
    copy->Release();
    loaded->Release();
}

}  // namespace
