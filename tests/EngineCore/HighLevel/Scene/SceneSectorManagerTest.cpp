/*
 * Tests SceneSectorManager, which cuts a scene's bounding box into a binary tree of sectors and
 * files objects by index in it. The tests mostly fill a SectorTestScene, apply settings, call
 * Sectorize, and then query the finished tree for sectors, objects or frustum marks. A separate
 * recursive builder, ReferenceTree, derives the same tree from the shapes' boxes, so randomly
 * generated scenes can be compared sector by sector. Smaller tests pin single rules with
 * hand-computed numbers: axis choice, leaf limits, tolerance at a split plane, mark wrap-around,
 * copying and growth limits. Settings take effect at the next Sectorize, while the root box
 * computation reads them directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Core/Math/Frustum.h"
#include "tests/EngineCore/HighLevel/Scene/SceneSectorTestSupport.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TerrainGrid.h"

using namespace Velmora::EngineCore;
using Velmora::Test::FailingAllocator;
using Velmora::Test::LogRecorder;

namespace {

typedef SceneSectorManager::Sector Sector;

// The fields of a sector the reference builder produces.
struct ReferenceSector {
    // Links are indices into the tree, with kInvalidIndex for none: the root keeps it as parent
    // and a leaf keeps it for both children.
    u32 iParent = kInvalidIndex;
    u32 iUpperChild = kInvalidIndex;
    u32 iLowerChild = kInvalidIndex;
    u16 iDepth = 0;
    // 0 marks a leaf; 1, 2 and 3 stand for x, y and z, so the matching vector component is this
    // value minus one.
    u8 iSplitAxis = 0;
    float fSplitPosition = 0.0f;
    Box oBox;
};

// The slack the manager grants when it decides whether a box lies within a sector. Sharing its
// constant keeps the expectations below in step with it.
const float kE = SceneSectorManager::kContainEpsilon;

// The inner box may stick out by up to kE on each side and still count as contained. This is what
// lets a box ending a hair beyond a split plane go down into a child.
bool ContainsWithTolerance(const Box& outer, const Box& inner) {
    for (unsigned a = 0; a < 3; ++a) {
        // Written as a negated test, so a NaN coordinate makes the box count as not contained.
        if (!(outer.min[a] <= inner.min[a] + kE && inner.max[a] - kE <= outer.max[a])) return false;
    }
    return true;
}

// Bounds are included and there is no tolerance, unlike for boxes. A point on a split plane
// therefore passes for both neighbours, which DeepestSector reports as ambiguous.
bool ContainsPoint(const Box& box, const Vector3& p) {
    for (unsigned a = 0; a < 3; ++a) {
        if (p[a] < box.min[a] || p[a] > box.max[a]) return false;
    }
    return true;
}

// The deepest sector passing the test; ambiguous when two sectors of that depth pass it.
template <typename Holds>
u32 DeepestSector(const SceneSectorManager& manager, Holds holds, bool& ambiguous) {
    // Scans the whole tree instead of descending it, so the answer does not depend on the split
    // data or child links the manager itself follows. Stays kInvalidIndex when not even the root
    // passes.
    u32 best = kInvalidIndex;
    ambiguous = false;
    for (u32 i = 0; i < manager.GetSectorCount(); ++i) {
        if (!holds(manager.GetSector(i).oBox)) continue;
        // Two sectors of equal depth can both pass when a flat or very thin box, or a point, lies
        // on their common plane. Callers skip such cases, since the scan cannot tell which one the
        // manager should prefer.
        if (best != kInvalidIndex && manager.GetSector(i).iDepth == manager.GetSector(best).iDepth) ambiguous = true;
        if (best == kInvalidIndex || manager.GetSector(i).iDepth > manager.GetSector(best).iDepth) {
            best = i;
            // A deeper hit makes an earlier tie irrelevant. With two hits at depth 2 and a later
            // one at depth 3, the last wins unambiguously.
            ambiguous = false;
        }
    }
    return best;
}

// One set of values that feeds both the manager and ReferenceTree, so that a difference between
// their trees cannot come from different settings.
struct SectorSettings {
    u16 iMaxDepth = 10;
    // Zero switches the object count rule off.
    u16 iMinLeafObjects = 0;
    Vector3 vMinLeafSize = Vector3(16, 16, 16);
    bool bAdaptive = false;
    Box oMaxArea = Box(Vector3(-9999, -9999, -9999), Vector3(9999, 9999, 9999));

    void ApplyTo(SceneSectorManager& manager) const {
        manager.SetMaxDepth(iMaxDepth);
        manager.SetMinLeafObjects(iMinLeafObjects);
        manager.SetMinLeafSize(vMinLeafSize);
        manager.SetUseAdaptiveSplits(bAdaptive);
        manager.SetMaxArea(oMaxArea);
    }
};

// A plain recursive builder written from the rules, to hold the manager's tree against.
class ReferenceTree {
public:
    // Keeps its own copies of the settings and boxes, so later changes to the scene do not affect
    // it.
    ReferenceTree(const SectorSettings& settings, const std::vector<Box>& shapes)
        : oSettings(settings), aShapes(shapes) {}

    Box Root() const {
        // Starts inverted, so the first shape replaces both corners.
        Box box(Vector3(9999, 9999, 9999), Vector3(-9999, -9999, -9999));
        for (const Box& shape : aShapes) {
            box.Extend(shape.min);
            box.Extend(shape.max);
        }
        // Without shapes the box would still be inverted, so the root is the zero box, and neither
        // widening nor clipping is applied to it.
        if (aShapes.empty()) return Box(Vector3(0, 0, 0), Vector3(0, 0, 0));
        for (unsigned a = 0; a < 3; ++a) {
            const float size = std::fabs(box.max[a] - box.min[a]);
            // A narrow extent grows equally on both sides: an extent of 4 against a minimum of 10
            // gains 3 at each end.
            if (oSettings.vMinLeafSize[a] > size) {
                box.min[a] -= (oSettings.vMinLeafSize[a] - size) * 0.5f;
                box.max[a] += (oSettings.vMinLeafSize[a] - size) * 0.5f;
            }
            // Clipping comes after widening, so the area limit wins and the root may end up
            // narrower than the minimum leaf size.
            box.min[a] = std::max(box.min[a], oSettings.oMaxArea.min[a]);
            box.max[a] = std::min(box.max[a], oSettings.oMaxArea.max[a]);
        }
        return box;
    }

    // Axis 0 when the box stays a leaf.
    u8 Split(const Box& box, float& position) const {
        // Corners of the contained shapes, the candidates for an adaptive split position. A shape
        // that crosses the box's border adds neither to the count nor to the candidates.
        std::vector<Vector3> points;
        u32 inside = 0;
        for (const Box& shape : aShapes) {
            if (!ContainsWithTolerance(box, shape)) continue;
            ++inside;
            points.push_back(shape.min);
            points.push_back(shape.max);
        }
        // The limit is inclusive: with a limit of 2, a box holding two shapes stays a leaf and
        // three are needed to split it.
        if (oSettings.iMinLeafObjects && inside <= oSettings.iMinLeafObjects) return 0;
        if (oSettings.bAdaptive && inside == 0) return 0;
        const Vector3 size(std::fabs(box.max.x - box.min.x), std::fabs(box.max.y - box.min.y),
                           std::fabs(box.max.z - box.min.z));
        // The longest axis wins and ties go to the later one. Sizes 20, 20, 10 fail the strict
        // test for x and pass the one for y, giving 2; sizes 20, 10, 20 fail both and stay at 3.
        u8 axis = 3;
        if (size.x > size.y && size.x > size.z) axis = 1;
        if (size.x <= size.y && size.y > size.z) axis = 2;
        const unsigned a = axis - 1u;
        float ratio = 0.5f;
        if (oSettings.bAdaptive) {
            // The diagonal is longer than half of any extent, so for a box of ordinary size the
            // first candidate already beats it and replaces the middle.
            float best = (box.max - box.min).GetLength();
            for (const Vector3& p : points) {
                const float d = std::fabs(p[a] - box.GetCenter()[a]);
                // The strict comparison keeps the first of two equally distant corners, so the
                // result depends on the order of the shapes. A box without extent starts with best
                // at 0, so nothing gets in here and the division by its zero size is not reached.
                if (d < best) {
                    best = d;
                    ratio = (p[a] - box.min[a]) / size[a];
                }
            }
            // A cut too near an edge makes the box a leaf; neither the middle nor another axis is
            // tried instead.
            if (ratio < 0.05f || ratio > 0.95f) return 0;
        }
        // Only the part below the cut is measured. With a size of 20, a ratio of 0.9 and a minimum
        // of 5, the lower part is 18 and the split goes ahead, although the upper part is just 2
        // wide.
        if (oSettings.vMinLeafSize[a] > size[a] * ratio) return 0;
        position = box.min[a] + size[a] * ratio;
        return axis;
    }

    std::vector<ReferenceSector> Build() const {
        std::vector<ReferenceSector> tree(1);
        tree[0].oBox = Root();
        Grow(tree, 0, oSettings.iMaxDepth);
        return tree;
    }

private:
    // Splits one sector and recurses into both halves. The recursion goes as deep as iMaxDepth,
    // which the random cases keep below 10.
    void Grow(std::vector<ReferenceSector>& tree, u32 index, u32 depthLeft) const {
        float position = 0.0f;
        // At depth zero Split is not consulted, and the early return below also keeps depthLeft -
        // 1 from wrapping around.
        const u8 axis = depthLeft ? Split(tree[index].oBox, position) : 0;
        if (!axis) return;
        const u32 upper = static_cast<u32>(tree.size());
        // Resizing may move the elements, so sectors are addressed by index throughout and no
        // reference is held across this call.
        tree.resize(tree.size() + 2);
        for (u32 child : {upper, upper + 1}) {
            tree[child].iParent = index;
            tree[child].iDepth = static_cast<u16>(tree[index].iDepth + 1);
            tree[child].oBox = tree[index].oBox;
        }
        tree[index].iUpperChild = upper;
        tree[index].iLowerChild = upper + 1;
        tree[index].iSplitAxis = axis;
        tree[index].fSplitPosition = position;
        // Both children start as copies of the parent's box and differ in one face: [0, 32] cut at
        // 16 gives [16, 32] above and [0, 16] below, sharing the plane.
        tree[upper].oBox.min[axis - 1u] = position;
        tree[upper + 1].oBox.max[axis - 1u] = position;
        // This order fixes the numbering, which the test compares index by index. Siblings are
        // adjacent, and the upper subtree is finished before the lower one starts: two full levels
        // give root 0, children 1 and 2, then 3 and 4 under 1, and 5 and 6 under 2.
        Grow(tree, upper, depthLeft - 1);
        Grow(tree, upper + 1, depthLeft - 1);
    }

    SectorSettings oSettings;
    std::vector<Box> aShapes;
};

// Gives each test a kernel, an empty scene and a manager pointed at that scene. oManager is
// separate from the manager the scene itself owns, which the terrain test reaches through
// GetSectorManager.
class SceneSectorManagerTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        pTestScene = new SectorTestScene();
        oManager.SetScene(pTestScene->Get());
    }
    void TearDown() override {
        // The tree is dropped while the scene still exists, and the scene goes before the base
        // fixture takes the kernel down.
        oManager.Clear();
        delete pTestScene;
        KernelTestFixture::TearDown();
    }
    // Starts over with an empty scene.
    void ReplaceScene() {
        delete pTestScene;
        pTestScene = new SectorTestScene();
        // The manager was given the deleted scene's pointer, so it must get the new one before it
        // is used again. Its settings carry over, which lets the tests set them once before a loop
        // of scenes.
        oManager.SetScene(pTestScene->Get());
    }
    // The shapes' boxes in the order of the scene's shapes set.
    std::vector<Box> ShapeBoxes() const {
        std::vector<Box> boxes;
        // The order matters for adaptive splits, where the first of two equally near corners
        // decides the position.
        const auto& shapes = pTestScene->Get()->GetFastAccessCache().Get(Scene::ObjectFastAccessCache::kShapes);
        for (u32 i = 0; i < shapes.GetCount(); ++i) boxes.push_back(shapes.GetValueAt(i)->GetBoundingBox());
        return boxes;
    }
    // A tree of one split: shapes chosen so that the root is [0, 32] x [0, 8] x [0, 8], split at x = 16.
    void BuildOneSplitAlongX() {
        pTestScene->AddShape(Box(Vector3(0, 0, 0), Vector3(32, 8, 8)));
        // A minimum of 1 keeps the 8-unit extents from being widened, and a depth of 1 stops after
        // the first cut, leaving the root and its two children.
        oManager.SetMinLeafSize(Vector3(1, 1, 1));
        oManager.SetMaxDepth(1);
        ASSERT_TRUE(oManager.Sectorize());
        ASSERT_EQ(oManager.GetSectorCount(), 3u);
        ASSERT_EQ(oManager.GetSector(0).iSplitAxis, SceneSectorManager::kAxisX);
        ASSERT_EQ(oManager.GetSector(0).fSplitPosition, 16.0f);
    }

    SectorTestScene* pTestScene = nullptr;
    SceneSectorManager oManager;
};

// Compares the manager with two independent answers: ReferenceTree for the shape of the tree, and
// DeepestSector for where boxes and points belong in it.
TEST_F(SceneSectorManagerTest, RandomScenesBuildTheReferenceTreeAndFileEveryBoxInTheDeepestSectorHoldingIt) {
    // How much the random cases cover: inner sectors built, and filings checked (not skipped as
    // ambiguous) that landed below the root's children.
    u32 innerSectors = 0, checked = 0, skipped = 0, deepFilings = 0;
    auto count = [&](bool ambiguous, u32 sector) {
        ++(ambiguous ? skipped : checked);
        // The check for kInvalidIndex must come before GetSector, as boxes and points outside the
        // root have no sector to look up.
        if (!ambiguous && sector != kInvalidIndex && oManager.GetSector(sector).iDepth >= 2) ++deepFilings;
    };
    for (u32 seed = 1; seed <= 120; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> coordinate(-300.0f, 300.0f), extent(1.0f, 80.0f);
        ReplaceScene();
        // Zero is possible, so scenes without shapes are among the cases.
        const u32 shapeCount = random() % 80;
        for (u32 i = 0; i < shapeCount; ++i) {
            // Heights span a fifth of the ground range, -60 to 60 against -300 to 300, so the
            // scenes are flat and wide.
            const Vector3 min(coordinate(random), coordinate(random) * 0.2f, coordinate(random));
            pTestScene->AddShape(Box(min, min + Vector3(extent(random), extent(random), extent(random))));
        }
        SectorSettings settings;
        settings.iMaxDepth = static_cast<u16>(random() % 10);
        // The product yields 0, 1, 2 or 4, with 0, which switches the rule off, the most frequent.
        settings.iMinLeafObjects = static_cast<u16>((random() % 3) * (random() % 3));
        settings.vMinLeafSize = Vector3(1 + random() % 30, 1 + random() % 30, 1 + random() % 30);
        settings.bAdaptive = random() % 2;
        // About a third of the seeds cut the root down to less than the shapes' range in x and z,
        // so some objects lie partly or wholly outside it.
        if (random() % 3 == 0) settings.oMaxArea = Box(Vector3(-150, -9999, -200), Vector3(100, 9999, 250));
        settings.ApplyTo(oManager);
        ASSERT_TRUE(oManager.Sectorize());
        ASSERT_NO_FATAL_FAILURE(ExpectWellFormedTree(oManager));

        // Built from the boxes as the scene reports them, in the scene's own order, not from the
        // values drawn above.
        const std::vector<ReferenceSector> expected = ReferenceTree(settings, ShapeBoxes()).Build();
        ASSERT_EQ(oManager.GetSectorCount(), expected.size());
        for (u32 i = 0; i < expected.size(); ++i) {
            const Sector& s = oManager.GetSector(i);
            ASSERT_EQ(s.iParent, expected[i].iParent) << i;
            ASSERT_EQ(s.iUpperChild, expected[i].iUpperChild) << i;
            ASSERT_EQ(s.iSplitAxis, expected[i].iSplitAxis) << i;
            // Compared exactly, so the reference has to perform the same float operations as the
            // manager; rearranging its arithmetic could break this by a rounding step.
            ASSERT_EQ(s.fSplitPosition, expected[i].fSplitPosition) << i;
            ASSERT_TRUE(BoxEquals(s.oBox, expected[i].oBox)) << i;
            innerSectors += s.IsLeaf() ? 0 : 1;
        }

        // Every object of the scene, then random boxes and points.
        bool ambiguous = false;
        for (u32 i = 0; i < pTestScene->Get()->GetObjectCount(); ++i) {
            const Object* object = pTestScene->Get()->GetObjectAt(i);
            const Box box = object->GetBoundingBox();
            const u32 want = DeepestSector(
                oManager, [&](const Box& s) { return ContainsWithTolerance(s, box); }, ambiguous);
            count(ambiguous, want);
            if (!ambiguous) {
                // An unfiled object has index -1, which becomes kInvalidIndex as unsigned, so
                // objects outside the root are checked here too.
                EXPECT_EQ(static_cast<u32>(object->GetSectorIndex()), want) << "object " << i;
            }
        }
        // One marker is refiled with a new box on each pass, which also checks that a filing
        // replaces the one before it.
        Object* probe = pTestScene->AddMarker(Vector3(0, 0, 0));
        for (int i = 0; i < 300; ++i) {
            const Vector3 min(coordinate(random), coordinate(random) * 0.2f, coordinate(random));
            // Halved extents, 0.5 to 40, let more boxes fit into deep sectors.
            const Box box(min, min + Vector3(extent(random), extent(random), extent(random)) * 0.5f);
            oManager.UpdateObject(probe, &box);
            const u32 want = DeepestSector(
                oManager, [&](const Box& s) { return ContainsWithTolerance(s, box); }, ambiguous);
            count(ambiguous, want);
            if (!ambiguous) {
                ASSERT_EQ(static_cast<u32>(probe->GetSectorIndex()), want);
            }
            const Vector3 point(coordinate(random), coordinate(random) * 0.2f, coordinate(random));
            const u32 sector = DeepestSector(
                oManager, [&](const Box& s) { return ContainsPoint(s, point); }, ambiguous);
            count(ambiguous, sector);
            if (!ambiguous) {
                ASSERT_EQ(oManager.FindSector(point), sector);
            }
        }
    }
    // These limits guard the test itself. Were the generator changed so that trees stay shallow or
    // over one percent of the filings are ambiguous, the loop would still pass while checking
    // little.
    EXPECT_GT(innerSectors, 2000u);
    EXPECT_LT(skipped * 100, checked);
    EXPECT_GT(deepFilings, 20000u);
}

TEST_F(SceneSectorManagerTest, SplitAxisFollowsTheLargestExtentWithTiesToTheLaterAxis) {
    struct Case {
        Vector3 vSize;
        // Which axes may be chosen: horizontal stands for x and z, vertical for y.
        bool bHorizontal, bVertical;
        u8 iAxis;
    } cases[] = {
        {{20, 10, 10}, true, true, 1},  {{10, 20, 10}, true, true, 2},  {{10, 10, 20}, true, true, 3},
        {{10, 10, 10}, true, true, 3},  {{20, 20, 10}, true, true, 2},  {{20, 10, 20}, true, true, 3},
        {{10, 20, 20}, true, true, 3},  {{20, 30, 10}, true, false, 1}, {{20, 30, 20}, true, false, 3},
        {{10, 30, 20}, true, false, 3}, {{30, 10, 10}, false, true, 2}, {{30, 10, 10}, false, false, 0},
    };
    oManager.SetMinLeafSize(Vector3(1, 1, 1));
    // A depth of zero leaves just the root, so the axis choice can be asked for directly without
    // children in the way.
    oManager.SetMaxDepth(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vSize.x << " " << c.vSize.y << " " << c.vSize.z);
        ReplaceScene();
        pTestScene->AddShape(Box(Vector3(0, 0, 0), c.vSize));
        ASSERT_TRUE(oManager.Sectorize());
        ASSERT_EQ(oManager.GetSectorCount(), 1u);
        EXPECT_EQ(oManager.GetLeafCount(), 1u);
        float position = -1.0f;
        EXPECT_EQ(oManager.FindBestSplitAxis(0, c.bHorizontal, c.bVertical, position), c.iAxis);
        if (c.iAxis) {
            // The boxes start at the origin, so half the size is also the position of the cut.
            EXPECT_EQ(position, c.vSize[c.iAxis - 1u] * 0.5f);
        }
    }
}

// Compares within a small margin because the terrain's enlarged heights, such as -6.2, have no
// exact float value.
bool SameBox(const Box& a, const Box& b) {
    for (unsigned k = 0; k < 3; ++k)
        if (std::fabs(a.min[k] - b.min[k]) > 1e-4f || std::fabs(a.max[k] - b.max[k]) > 1e-4f) return false;
    return true;
}

// A terrain of 2 x 2 chunks (x and z from -16 to 48, y from -5 to 5, chunk 3 up to 7) and one tall
// shape beside it.
TEST_F(SceneSectorManagerTest, TerrainChunksBoundTheRootCountInTheStatisticsAndAreCutAcrossFirst) {
    Scene* scene = pTestScene->Get();
    ASSERT_TRUE(scene->CreateTerrain());
    Terrain* terrain = scene->GetTerrain();
    Velmora::Test::BuildTerrainGrid(*terrain, 2, 2);
    Box top = terrain->GetChunkAt(3).GetBoundingBox();
    // One chunk taller than the others makes the height queries below distinguishable. The
    // terrain's box and chunk tree are recomputed afterwards, as both have to reflect the new
    // height.
    top.max.y = 7.0f;
    terrain->SetChunkBoundingBoxAt(3, top);
    terrain->ComputeBoundingBox();
    ASSERT_TRUE(terrain->GetChunkTree().Build(terrain));
    pTestScene->AddShape(Box(Vector3(100, 0, 0), Vector3(101, 200, 1)));
    oManager.SetMinLeafSize(Vector3(1, 1, 1));
    oManager.SetMinLeafObjects(0);
    oManager.SetMaxDepth(2);

    // The terrain's box a tenth taller each way (12 / 10), grown by the shape, or by its heights
    // alone when the tree keeps to the terrain's ground.
    const Box free = oManager.ComputeRootSectorBoundingBox();
    // Terrain heights run from -5 to 7, so a tenth of 12 is added at each end, giving -6.2 to 8.2.
    // The shape then raises the top to 200 and stretches x to 101.
    EXPECT_TRUE(SameBox(free, Box(Vector3(-16.0f, -6.2f, -16.0f), Vector3(101.0f, 200.0f, 48.0f))));
    oManager.SetConstraintToTerrainHBounds(true);
    const Box kept = oManager.ComputeRootSectorBoundingBox();
    EXPECT_TRUE(SameBox(kept, Box(Vector3(-16.0f, -6.2f, -16.0f), Vector3(48.0f, 200.0f, 48.0f))));

    // Statistics over chunk 0's quarter: it alone inside, its neighbours touching; the corners of
    // the chunks inside follow the shapes'.
    u32 objectsInside = 9, chunksInside = 9, objectsOverlapping = 9, chunksOverlapping = 9;
    Box objectsBox, chunksBox;
    Array<Vector3, Memory::kCategorySectoring> points;
    oManager.ComputeBoxStatistics(Box(Vector3(-16, -10, -16), Vector3(16, 10, 16)), objectsInside, chunksInside,
                                  objectsOverlapping, chunksOverlapping, objectsBox, chunksBox, &points);
    EXPECT_EQ(objectsInside, 0u);
    EXPECT_EQ(objectsOverlapping, 0u);
    EXPECT_EQ(chunksInside, 1u);
    // Chunks that merely touch the box count as overlapping, and the one inside is not counted
    // again here.
    EXPECT_EQ(chunksOverlapping, 3u);
    EXPECT_TRUE(SameBox(chunksBox, Box(Vector3(-16, -5, -16), Vector3(16, 5, 16))));
    ASSERT_EQ(points.GetCount(), 2u);
    EXPECT_TRUE(SameBox(Box(points[0], points[1]), chunksBox));
    oManager.ComputeBoxStatistics(Box(Vector3(-20, -10, -20), Vector3(120, 300, 50)), objectsInside, chunksInside,
                                  objectsOverlapping, chunksOverlapping, objectsBox, chunksBox, &points);
    EXPECT_EQ(objectsInside, 1u);
    EXPECT_EQ(chunksInside, 4u);
    // The call appends to the array: 2 corners from before, 2 of the shape and 8 of the four
    // chunks. That puts the shape at positions 2 and 3.
    EXPECT_EQ(points.GetCount(), 2u + 2u + 8u);
    EXPECT_TRUE(SameBox(Box(points[2], points[3]), Box(Vector3(100, 0, 0), Vector3(101, 200, 1))));

    // The highest chunk top inside a box.
    float height = 0.0f;
    EXPECT_TRUE(oManager.FindTerrainHeightMaxInBox(kept, height));
    EXPECT_EQ(height, 7.0f);
    EXPECT_TRUE(oManager.FindTerrainHeightMaxInBox(Box(Vector3(-16, -10, -16), Vector3(16, 10, 16)), height));
    EXPECT_EQ(height, 5.0f);
    // This box covers a part of chunk 0 but contains no whole chunk, so there is no height to
    // report.
    EXPECT_FALSE(oManager.FindTerrainHeightMaxInBox(Box(Vector3(0, -10, 0), Vector3(16, 10, 16)), height));

    // The root is far taller than wide, yet cut across the ground; the chunk tree's nodes are
    // filed in the scene's own tree.
    SceneSectorManager& own = *scene->GetSectorManager();
    own.SetMinLeafSize(Vector3(1, 1, 1));
    own.SetMinLeafObjects(0);
    own.SetMaxDepth(2);
    own.SetConstraintToTerrainHBounds(true);
    ASSERT_TRUE(own.Sectorize());
    // The kept root measures 64 by about 206 by 64. With the height left out, x and z tie and z
    // wins; the halves are then 64 by 32 on the ground, so x follows.
    EXPECT_EQ(own.GetSector(0).iSplitAxis, SceneSectorManager::kAxisZ);
    EXPECT_EQ(own.GetSector(1).iSplitAxis, SceneSectorManager::kAxisX);
    for (u32 n = 0; n < terrain->GetChunkTree().GetNodeCount(); ++n)
        EXPECT_GE(terrain->GetChunkTree().GetNodeAt(n).pObject->GetSectorIndex(), 0) << n;

    scene->DestroyTerrain();
    // The answer comes from the scene's current terrain, so it changes without a new Sectorize.
    EXPECT_FALSE(oManager.FindTerrainHeightMaxInBox(kept, height));
}

TEST_F(SceneSectorManagerTest, AdaptiveSplitsTakeTheCandidateNearestTheCentreAndRefuseTheOuterFivePercent) {
    oManager.SetMinLeafSize(Vector3(1, 1, 1));
    oManager.SetUseAdaptiveSplits(true);
    oManager.SetMaxDepth(0);
    // The far shape sets the extent to 100; the near one's max corner is the candidate nearest the centre.
    struct Case {
        float fNearMax;
        // The centre is 50 and the far shape's corners lie 49 and 50 away, so the near shape's
        // maximum is the closest. At 4.9 the ratio is 0.049 and the split is refused; at 6 it is
        // 0.06 and accepted.
        u8 iAxis;
    } cases[] = {{3, 0}, {4.9f, 0}, {6, 1}, {30, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fNearMax);
        ReplaceScene();
        pTestScene->AddShape(Box(Vector3(0, 0, 0), Vector3(c.fNearMax, 1, 1)));
        pTestScene->AddShape(Box(Vector3(99, 0, 0), Vector3(100, 1, 1)));
        ASSERT_TRUE(oManager.Sectorize());
        float position = 0.0f;
        EXPECT_EQ(oManager.FindBestSplitAxis(0, true, true, position), c.iAxis);
        if (c.iAxis) {
            EXPECT_NEAR(position, c.fNearMax, 1e-4f);
        }
    }
    // No shape inside: no adaptive split, whatever the box.
    ReplaceScene();
    // A marker is an object but not a shape, so it offers no candidates.
    pTestScene->AddMarker(Vector3(0, 0, 0));
    ASSERT_TRUE(oManager.Sectorize());
    float position = 0.0f;
    EXPECT_EQ(oManager.FindBestSplitAxis(0, true, true, position), 0u);
}

TEST_F(SceneSectorManagerTest, MinLeafObjectsStopsSplittingSparseSectors) {
    oManager.SetMinLeafSize(Vector3(1, 1, 1));
    pTestScene->AddShape(Box(Vector3(0, 0, 0), Vector3(10, 1, 1)));
    pTestScene->AddShape(Box(Vector3(90, 0, 0), Vector3(100, 1, 1)));
    // The limit is inclusive, so two shapes against a limit of 2 leave the root whole.
    oManager.SetMinLeafObjects(2);
    ASSERT_TRUE(oManager.Sectorize());
    EXPECT_EQ(oManager.GetSectorCount(), 1u);
    oManager.SetMinLeafObjects(1);
    ASSERT_TRUE(oManager.Sectorize());
    // The root splits at 50; each half holds one shape and stays a leaf.
    EXPECT_EQ(oManager.GetSectorCount(), 3u);
    EXPECT_EQ(oManager.GetLeafCount(), 2u);
}

TEST_F(SceneSectorManagerTest, RootBoxIsWidenedToTheMinLeafSizeThenClippedToTheMaxArea) {
    pTestScene->AddShape(Box(Vector3(0, 0, 0), Vector3(10, 10, 10)));
    oManager.SetMaxDepth(0);
    ASSERT_TRUE(oManager.Sectorize());
    // The default minimum leaf size is 16, so the extent of 10 lacks 6 and gains 3 on either side.
    EXPECT_TRUE(BoxEquals(oManager.GetSector(0).oBox, Box(Vector3(-3, -3, -3), Vector3(13, 13, 13))));

    oManager.SetMaxArea(Box(Vector3(-1, -9999, -9999), Vector3(9999, 12, 9999)));
    // The root box is worked out afresh from the scene and the settings, without another
    // Sectorize. Just two faces reach the limits: x starts at -1 instead of -3, and y ends at 12
    // instead of 13.
    EXPECT_TRUE(BoxEquals(oManager.ComputeRootSectorBoundingBox(), Box(Vector3(-1, -3, -3), Vector3(13, 12, 13))));
}

TEST_F(SceneSectorManagerTest, OnlyThePartBelowTheSplitIsHeldAgainstTheMinLeafSize) {
    pTestScene->AddShape(Box(Vector3(0, 0, 0), Vector3(16, 16, 16)));
    oManager.SetMinLeafSize(Vector3(8, 8, 8.5f));
    ASSERT_TRUE(oManager.Sectorize());
    // The tie goes to z, whose lower half (8) is below 8.5: nothing splits at all.
    EXPECT_EQ(oManager.GetSectorCount(), 1u);
    // A half exactly as large as the minimum is accepted.
    oManager.SetMinLeafSize(Vector3(8, 8, 8));
    ASSERT_TRUE(oManager.Sectorize());
    // z, y, x halve once each, then every 8-wide axis refuses.
    EXPECT_EQ(oManager.GetSectorCount(), 15u);
    EXPECT_EQ(oManager.GetLeafCount(), 8u);
}

TEST_F(SceneSectorManagerTest, ASceneWithoutShapesHasTheAllZeroRootAlone) {
    Object* atOrigin = pTestScene->AddMarker(Vector3(0, 0, 0));
    LogRecorder log;
    ASSERT_TRUE(oManager.Sectorize());
    EXPECT_TRUE(log.Has("0:Scene '" + std::string(pTestScene->Get()->GetName().GetText()) +
                        "' successfully sectorized (1 sectors)"));
    ASSERT_EQ(oManager.GetSectorCount(), 1u);
    EXPECT_EQ(oManager.GetLeafCount(), 1u);
    // The default minimum leaf size would make this -8 to 8 if widening applied to a scene without
    // shapes.
    EXPECT_TRUE(BoxEquals(oManager.GetSector(0).oBox, Box(Vector3(0, 0, 0), Vector3(0, 0, 0))));
    // The unit box around the origin is not within the zero box; a box within the tolerance is.
    EXPECT_EQ(atOrigin->GetSectorIndex(), -1);
    const Box tiny(Vector3(-kE * 0.5f, 0, 0), Vector3(kE * 0.5f, 0, 0));
    oManager.UpdateObject(atOrigin, &tiny);
    EXPECT_EQ(atOrigin->GetSectorIndex(), 0);
}

TEST_F(SceneSectorManagerTest, MaxDepthZeroKeepsTheRootAsTheOnlyLeaf) {
    pTestScene->AddShape(Box(Vector3(0, 0, 0), Vector3(500, 500, 500)));
    oManager.SetMaxDepth(0);
    ASSERT_TRUE(oManager.Sectorize());
    EXPECT_EQ(oManager.GetSectorCount(), 1u);
    EXPECT_EQ(oManager.GetLeafCount(), 1u);
    oManager.SetMaxDepth(3);
    ASSERT_TRUE(oManager.Sectorize());
    // A cube this large splits fully at every level: 1 + 2 + 4 + 8 sectors, the last 8 being
    // leaves.
    EXPECT_EQ(oManager.GetSectorCount(), 15u);
    EXPECT_EQ(oManager.GetLeafCount(), 8u);
}

TEST_F(SceneSectorManagerTest, WithoutASceneSectorizeFailsAndKeepsTheTree) {
    BuildOneSplitAlongX();
    oManager.SetScene(nullptr);
    EXPECT_FALSE(oManager.Sectorize());
    // The missing scene has to be noticed before the old tree is discarded.
    EXPECT_EQ(oManager.GetSectorCount(), 3u);
    EXPECT_TRUE(BoxEquals(oManager.ComputeRootSectorBoundingBox(), Box(Vector3(0, 0, 0), Vector3(0, 0, 0))));
}

// A box goes to a child when it fits there within kE, with the upper child tried first, and
// otherwise stays with the sector that still holds it.
TEST_F(SceneSectorManagerTest, BoxesTouchingASplitPlaneFromAboveGoUpAndCrossingOnesStayInTheParent) {
    BuildOneSplitAlongX();
    const u32 upper = oManager.GetSector(0).iUpperChild, lower = oManager.GetSector(0).iLowerChild;
    Object* probe = pTestScene->AddMarker(Vector3(0, 0, 0));
    struct Case {
        float fMinX, fMaxX;
        u32 iSector;
    } cases[] = {
        {16, 20, upper},
        {16 - kE * 0.5f, 20, upper},  // within the tolerance
        {15.9f, 20, 0},
        {10, 16, lower},
        {10, 16 + kE * 0.5f, lower},
        {10, 16.1f, 0},
        {16, 16, upper},         // flat on the plane: the upper side wins
        {-1, 3, kInvalidIndex},  // leaves the root
        {0, 32, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fMinX << " " << c.fMaxX);
        const Box box(Vector3(c.fMinX, 1, 1), Vector3(c.fMaxX, 2, 2));
        oManager.UpdateObject(probe, &box);
        EXPECT_EQ(static_cast<u32>(probe->GetSectorIndex()), c.iSector);
        // Looking up a box and filing an object with it must agree.
        EXPECT_EQ(oManager.FindBestSector(box), c.iSector);
    }
    EXPECT_EQ(oManager.FindSector(Vector3(16, 4, 4)), upper);
    // Points get no tolerance, so one just below the plane belongs to the lower side.
    EXPECT_EQ(oManager.FindSector(Vector3(15.999f, 4, 4)), lower);
    EXPECT_EQ(oManager.FindSector(Vector3(32, 8, 8)), upper);  // bounds included
    EXPECT_EQ(oManager.FindSector(Vector3(0, 0, 0)), lower);
    EXPECT_EQ(oManager.FindSector(Vector3(32.01f, 4, 4)), kInvalidIndex);
}

TEST_F(SceneSectorManagerTest, AnEmptyTreeFindsNothingAndLeavesObjectsAlone) {
    Object* object = pTestScene->AddMarker(Vector3(0, 0, 0));
    // An arbitrary index to show that updating against an empty tree does not reset it to -1.
    object->SetSectorIndex(7);
    oManager.UpdateObject(object);
    EXPECT_EQ(object->GetSectorIndex(), 7);
    EXPECT_EQ(oManager.FindSector(Vector3(0, 0, 0)), kInvalidIndex);
    EXPECT_FALSE(oManager.MarkSectorsInFrustum(Frustum()));
    // A pass over an empty tree does not use up a mark value.
    EXPECT_EQ(oManager.GetFrustumMark(), 0u);
}

// Overlap here means that one sector is the other or its ancestor. Sectors that merely share a
// face do not overlap.
TEST_F(SceneSectorManagerTest, SectorsOverlapWhenOneContainsTheOther) {
    pTestScene->AddShape(Box(Vector3(0, 0, 0), Vector3(64, 8, 8)));
    oManager.SetMinLeafSize(Vector3(1, 1, 1));
    oManager.SetMaxDepth(2);
    ASSERT_TRUE(oManager.Sectorize());
    ASSERT_EQ(oManager.GetSectorCount(), 7u);
    const Sector& root = oManager.GetSector(0);
    const u32 upper = root.iUpperChild, lower = root.iLowerChild;
    // With both levels cut along x these two leaves are [32, 48] and [16, 32], neighbours across
    // the root's plane, the pair a test of touching boxes would wrongly accept.
    const u32 upperLeaf = oManager.GetSector(upper).iLowerChild;
    const u32 lowerLeaf = oManager.GetSector(lower).iUpperChild;
    EXPECT_TRUE(oManager.AreSectorsOverlapping(upperLeaf, 0));
    EXPECT_TRUE(oManager.AreSectorsOverlapping(0, upperLeaf));
    EXPECT_TRUE(oManager.AreSectorsOverlapping(upper, upperLeaf));
    EXPECT_TRUE(oManager.AreSectorsOverlapping(lowerLeaf, lowerLeaf));
    EXPECT_FALSE(oManager.AreSectorsOverlapping(upper, lower));
    EXPECT_FALSE(oManager.AreSectorsOverlapping(upperLeaf, lowerLeaf));
    EXPECT_FALSE(oManager.AreSectorsOverlapping(upperLeaf, lower));
    EXPECT_FALSE(oManager.AreSectorsOverlapping(oManager.GetSector(upper).iUpperChild, upperLeaf));
    // No sector, or an index past the end, counts as overlapping everything, so an object outside
    // the tree is not ruled out.
    EXPECT_TRUE(oManager.AreSectorsOverlapping(kInvalidIndex, upperLeaf));
    EXPECT_TRUE(oManager.AreSectorsOverlapping(lowerLeaf, kInvalidIndex));
    EXPECT_TRUE(oManager.AreSectorsOverlapping(lowerLeaf, 7));  // stale index beyond the tree
}

// A frustum whose six planes all keep the side x >= limit.
Frustum HalfSpaceFrustum(float limit) {
    Frustum frustum;
    for (unsigned i = 0; i < Frustum::kPlaneCount; ++i) frustum.SetPlane(i, Plane(1, 0, 0, -limit));
    return frustum;
}

TEST_F(SceneSectorManagerTest, FrustumMarksReachExactlyTheSectorsWhoseAncestorsTheFrustumTouches) {
    pTestScene->AddShape(Box(Vector3(0, 0, 0), Vector3(64, 64, 64)));
    oManager.SetMaxDepth(6);
    oManager.SetMinLeafSize(Vector3(1, 1, 1));
    ASSERT_TRUE(oManager.Sectorize());
    // From the whole tree in view, through cuts on and beside the middle plane at 32, to nothing
    // in view at 70. The marking call succeeds in that last case too.
    for (float limit : {-1.0f, 10.0f, 31.0f, 32.0f, 50.0f, 70.0f}) {
        SCOPED_TRACE(limit);
        const Frustum frustum = HalfSpaceFrustum(limit);
        ASSERT_TRUE(oManager.MarkSectorsInFrustum(frustum));
        for (u32 i = 0; i < oManager.GetSectorCount(); ++i) {
            bool reached = true;
            // The walk up to the root mirrors the top-down marking, where a sector is visited only
            // if its parent was touched.
            for (u32 s = i; s != kInvalidIndex; s = oManager.GetSector(s).iParent)
                reached = reached && frustum.IntersectFast(oManager.GetSector(s).oBox);
            ASSERT_EQ(oManager.IsSectorInFrustum(i), reached) << i;
            ASSERT_EQ(oManager.GetSector(i).iFrustumMark == oManager.GetFrustumMark(), reached) << i;
        }
    }
    // An object without a sector must count as visible, since no mark can speak for it.
    EXPECT_TRUE(oManager.IsSectorInFrustum(kInvalidIndex));
}

TEST_F(SceneSectorManagerTest, TheFrustumMarkWrapsAfter256PassesWithoutRevivingOldMarks) {
    BuildOneSplitAlongX();
    const u32 upper = oManager.GetSector(0).iUpperChild;
    const u8 start = oManager.GetFrustumMark();
    ASSERT_TRUE(oManager.MarkSectorsInFrustum(HalfSpaceFrustum(20)));
    EXPECT_TRUE(oManager.IsSectorInFrustum(upper));
    // The tree ends at x = 32, so these passes miss even the root and leave the upper child's mark
    // as it was. Together with the first pass they make 256 steps of an 8-bit counter, which
    // brings it back to start.
    for (int pass = 1; pass < 256; ++pass) ASSERT_TRUE(oManager.MarkSectorsInFrustum(HalfSpaceFrustum(100)));
    EXPECT_EQ(oManager.GetFrustumMark(), start);
    // The 257th pass reuses the first pass's mark value; the upper child is outside this time.
    ASSERT_TRUE(oManager.MarkSectorsInFrustum(HalfSpaceFrustum(100)));
    EXPECT_EQ(oManager.GetFrustumMark(), static_cast<u8>(start + 1));
    EXPECT_FALSE(oManager.IsSectorInFrustum(upper));
    EXPECT_FALSE(oManager.IsSectorInFrustum(0));
}

TEST_F(SceneSectorManagerTest, SettingsClampThePVSResolutionAndTheAreaIncludesItsBounds) {
    struct Case {
        // Values below 4 are raised to 4 and those above 512 lowered to it; the cases sit on and
        // beside both ends.
        u16 iIn, iOut;
    } cases[] = {{0, 4}, {4, 4}, {5, 5}, {7, 7}, {511, 511}, {512, 512}, {600, 512}};
    for (const Case& c : cases) {
        oManager.SetPVSComputationResolution(c.iIn);
        EXPECT_EQ(oManager.GetPVSComputationResolution(), c.iOut) << c.iIn;
    }
    oManager.SetPVSComputationArea(Box(Vector3(0, 0, 0), Vector3(10, 10, 10)));
    EXPECT_TRUE(oManager.IsInValidPVSArea(Vector3(10, 0, 5)));
    EXPECT_FALSE(oManager.IsInValidPVSArea(Vector3(10.01f, 0, 5)));
    EXPECT_TRUE(SceneSectorManager().IsInValidPVSArea(Vector3(9999, -9999, 0)));
}

TEST_F(SceneSectorManagerTest, CopyTakesTheSettingsAndTheTreeWithFreshMarks) {
    pTestScene->AddShape(Box(Vector3(0, 0, 0), Vector3(64, 64, 64)));
    oManager.SetMaxDepth(4);
    oManager.SetMinLeafObjects(0);
    oManager.SetUseAdaptiveSplits(false);
    oManager.SetPVSComputationResolution(12);
    oManager.SetMaxArea(Box(Vector3(-500, -500, -500), Vector3(500, 500, 500)));
    ASSERT_TRUE(oManager.Sectorize());
    // Marks the source first, so the zero marks checked in the copy show that they were reset and
    // not simply copied.
    ASSERT_TRUE(oManager.MarkSectorsInFrustum(HalfSpaceFrustum(0)));

    SceneSectorManager copy;
    // Differs from the source's 4, so the check below proves the setting was overwritten.
    copy.SetMaxDepth(2);
    ASSERT_TRUE(copy.Copy(&oManager));
    // The scene is not carried over: the copy has a tree and settings but needs SetScene before it
    // can sectorize.
    EXPECT_EQ(copy.GetScene(), nullptr);
    EXPECT_EQ(copy.GetMaxDepth(), 4u);
    EXPECT_EQ(copy.GetPVSComputationResolution(), 12u);
    EXPECT_TRUE(BoxEquals(copy.GetMaxArea(), oManager.GetMaxArea()));
    EXPECT_EQ(copy.GetLeafCount(), oManager.GetLeafCount());
    EXPECT_EQ(copy.GetFrustumMark(), 0u);
    ASSERT_EQ(copy.GetSectorCount(), oManager.GetSectorCount());
    for (u32 i = 0; i < copy.GetSectorCount(); ++i) {
        EXPECT_EQ(copy.GetSector(i).iFrustumMark, 0u);
        EXPECT_EQ(copy.GetSector(i).iDepth, oManager.GetSector(i).iDepth);
        EXPECT_EQ(copy.GetSector(i).fSplitPosition, oManager.GetSector(i).fSplitPosition);
    }
    ASSERT_NO_FATAL_FAILURE(ExpectWellFormedTree(copy));
    // Copying onto itself must not clear the tree before reading from it.
    EXPECT_TRUE(copy.Copy(&copy));
    EXPECT_EQ(copy.GetSectorCount(), oManager.GetSectorCount());
    copy.Clear();
    EXPECT_EQ(copy.GetSectorCount(), 0u);
    EXPECT_EQ(copy.GetLeafCount(), 0u);
    // Clear drops the tree and keeps the settings.
    EXPECT_EQ(copy.GetMaxDepth(), 4u);
}

TEST_F(SceneSectorManagerTest, ATreeThatCannotGrowStopsSplittingButStaysWellFormed) {
    pTestScene->AddShape(Box(Vector3(0, 0, 0), Vector3(512, 512, 512)));
    oManager.SetMinLeafSize(Vector3(1, 1, 1));
    {
        // Room for 64 sectors at most: neither the reservation nor the later doubling succeeds.
        FailingAllocator failing(static_cast<u32>(100 * sizeof(Sector)));
        ASSERT_TRUE(oManager.Sectorize());
    }
    EXPECT_GT(oManager.GetSectorCount(), 1u);
    EXPECT_LE(oManager.GetSectorCount(), 64u);
    ASSERT_NO_FATAL_FAILURE(ExpectWellFormedTree(oManager));
    for (u32 i = 0; i < pTestScene->Get()->GetObjectCount(); ++i) {
        const s32 sector = pTestScene->Get()->GetObjectAt(i)->GetSectorIndex();
        // An object may be unfiled at -1, but must not refer to a sector that was never added.
        EXPECT_LT(sector, static_cast<s32>(oManager.GetSectorCount()));
    }
}

// Settings that would split without end are bounded: a deep path is built without deep recursion
// and the tree stops at its size limit.
TEST_F(SceneSectorManagerTest, UnboundedSettingsEndInABoundedTree) {
    pTestScene->AddShape(Box(Vector3(0, 0, 0), Vector3(8, 8, 8)));
    // With a minimum of zero no half is too small, so size no longer ends the splitting; just the
    // depth and the sector limit remain.
    oManager.SetMinLeafSize(Vector3(0, 0, 0));
    oManager.SetMaxDepth(0xFFFF);
    LogRecorder log;
    ASSERT_TRUE(oManager.Sectorize());
    // Sectors are added in pairs to a single root, so the count is odd and stops one short of the
    // even limit.
    EXPECT_EQ(oManager.GetSectorCount(), SceneSectorManager::kMaxSectorCount - 1);
    ASSERT_NO_FATAL_FAILURE(ExpectWellFormedTree(oManager));
    bool warned = false;
    for (const std::string& line : log.Get())
        warned = warned || line.find("limit of 1048576 sectors") != std::string::npos;
    EXPECT_TRUE(warned);
    // The first path runs as deep as the limit allows.
    u32 deepest = 0;
    for (u32 i = 0; i < oManager.GetSectorCount(); ++i) deepest = std::max<u32>(deepest, oManager.GetSector(i).iDepth);
    // The depth is stored in 16 bits, so this is the largest value it can hold without wrapping.
    EXPECT_EQ(deepest, 0xFFFFu);
}

}  // namespace
