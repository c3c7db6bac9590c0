// The triangle tree: building it over 10k, 100k and 1M scattered triangles (the largest case runs
// once), and its segment, sphere and nearest-hit queries over 100k triangles against testing every
// triangle.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <random>
#include <vector>

#include "EngineCore/HighLevel/Scene/Octree.h"

using namespace Velmora::EngineCore;

namespace {

// Every query case, tree or brute force, runs over this many triangles, so the timings of a pair
// can be set side by side.
constexpr u32 kQueryTriangles = 100000;
constexpr float kWorldSize = 1000.0f;

// Triangles of 1 to 10 units scattered over a cube of kWorldSize, with the same seed each time.
Octree::VertexList ScatteredTriangles(u32 count) {
    // Fixed seeds, a different one for triangles, segments and spheres, repeat the same scene on
    // every run. The order in which constructor arguments draw their numbers is up to the
    // compiler, so compare figures within one build.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> place(0.0f, kWorldSize), corner(-5.0f, 5.0f);
    Octree::VertexList vertices;
    // Three consecutive vertices make one triangle, so the 1,000,000 case asks for room for
    // 3,000,000 vertices.
    vertices.Grow(3 * count);
    for (u32 i = 0; i < count; ++i) {
        const Vector3 centre(place(random), place(random), place(random));
        // Each corner lies within 5 units of the centre on each axis, so a triangle spans at most
        // 10 units per axis and may stick out of the cube by up to 5.
        for (int k = 0; k < 3; ++k) vertices.Add(centre + Vector3(corner(random), corner(random), corner(random)));
    }
    return vertices;
}

// Segments of 100 units in random directions, starting anywhere in the cube.
std::vector<Ray3> Segments(u32 count) {
    std::mt19937 random(12);
    std::uniform_real_distribution<float> place(0.0f, kWorldSize), direction(-1.0f, 1.0f);
    std::vector<Ray3> segments;
    for (u32 i = 0; i < count; ++i) {
        const Vector3 start(place(random), place(random), place(random));
        Vector3 d(direction(random), direction(random), direction(random));
        // Normalizing first makes each segment 100 units long whatever the draw: direction (0.6,
        // 0, 0.8) ends at start + (60, 0, 80). The end may fall outside the cube.
        segments.push_back(Ray3(start, start + d.Normalize() * 100.0f));
    }
    return segments;
}

std::vector<Sphere> Spheres(u32 count) {
    std::mt19937 random(13);
    std::uniform_real_distribution<float> place(0.0f, kWorldSize), radius(1.0f, 30.0f);
    std::vector<Sphere> spheres;
    for (u32 i = 0; i < count; ++i)
        spheres.push_back(Sphere(Vector3(place(random), place(random), place(random)), radius(random)));
    return spheres;
}

// The tree over kQueryTriangles, built once for all the query cases.
const Octree& QueryTree() {
    // The framework may call a benchmark function several times while it settles on an iteration
    // count; the static keeps the tree from being rebuilt each time. Callers fetch it before their
    // timed loop, so the build is not in their figures.
    static Octree* tree = [] {
        Octree* built = new Octree();
        // Same vertices and same second argument as the 100,000 case of BM_OctreeBuild, so its
        // counters describe this tree too.
        built->Build(ScatteredTriangles(kQueryTriangles), 32);
        return built;
    }();
    return *tree;
}

void BM_OctreeBuild(benchmark::State& state) {
    const Octree::VertexList vertices = ScatteredTriangles(static_cast<u32>(state.range(0)));
    Octree tree;
    // The vertices are made before the loop, so only Build is timed. Each pass after the first
    // builds into a tree that has already been built.
    for (auto _ : state) tree.Build(vertices, 32);
    state.counters["nodes"] = tree.GetNodeCount();
    state.counters["depth"] = tree.GetDepth();
    state.counters["largest node"] = tree.GetMaxTriangleCountPerNode();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OctreeBuild)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// Without a fixed count the framework would repeat the build until its minimum time is filled.
BENCHMARK(BM_OctreeBuild)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OctreeCheckIntersection(benchmark::State& state) {
    const Octree& tree = QueryTree();
    const std::vector<Ray3> segments = Segments(1024);
    u32 i = 0;
    // 1024 is a power of two, so the mask cycles through the segments without a division: i = 1024
    // reads segment 0 again. Keep the mask and the segment count in step.
    for (auto _ : state) benchmark::DoNotOptimize(tree.CheckIntersection(segments[i++ & 1023], false));
    u32 hits = 0;
    // This second pass is outside the timing and takes each segment exactly once, so the share
    // doesn't depend on the iteration count: 256 hits give 0.25. The brute force case reports the
    // same counter over the same segments, which lets the two be checked against each other.
    for (const Ray3& segment : segments) hits += tree.CheckIntersection(segment, false) ? 1 : 0;
    state.counters["hit share"] = hits / 1024.0;
}
BENCHMARK(BM_OctreeCheckIntersection);

// Every triangle tested until the first hit.
bool BruteForceHits(const Octree& tree, const Ray3& segment) {
    // The cost depends on where the first hit sits in the list; a segment that misses tests all
    // 100,000 triangles.
    for (u32 t = 0; t < tree.GetTriangleCount(); ++t) {
        const Octree::Triangle& triangle = tree.GetTriangle(t);
        if (segment.Intersect(triangle.a, triangle.b, triangle.c, triangle.normal, false)) return true;
    }
    return false;
}

void BM_BruteForceCheckIntersection(benchmark::State& state) {
    const Octree& tree = QueryTree();
    const std::vector<Ray3> segments = Segments(1024);
    u32 i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(BruteForceHits(tree, segments[i++ & 1023]));
    u32 hits = 0;
    for (const Ray3& segment : segments) hits += BruteForceHits(tree, segment) ? 1 : 0;
    state.counters["hit share"] = hits / 1024.0;
}
BENCHMARK(BM_BruteForceCheckIntersection)->Unit(benchmark::kMicrosecond);

void BM_OctreeFindNearestIntersection(benchmark::State& state) {
    const Octree& tree = QueryTree();
    const std::vector<Ray3> segments = Segments(1024);
    u32 i = 0;
    float distance;
    for (auto _ : state) benchmark::DoNotOptimize(tree.FindNearestIntersection(segments[i++ & 1023], false, distance));
}
BENCHMARK(BM_OctreeFindNearestIntersection);

void BM_BruteForceFindNearestIntersection(benchmark::State& state) {
    const Octree& tree = QueryTree();
    const std::vector<Ray3> segments = Segments(1024);
    u32 i = 0;
    for (auto _ : state) {
        const Ray3& segment = segments[i++ & 1023];
        // FLT_MAX stands for no hit. The distance of a triangle is read only after Intersect has
        // returned true, so the order of the two conditions matters.
        float nearest = FLT_MAX, distance;
        for (u32 t = 0; t < tree.GetTriangleCount(); ++t) {
            const Octree::Triangle& triangle = tree.GetTriangle(t);
            if (segment.Intersect(triangle.a, triangle.b, triangle.c, triangle.normal, distance, false) &&
                distance < nearest)
                nearest = distance;
        }
        benchmark::DoNotOptimize(nearest);
    }
}
// Shown in microseconds, while the tree's query cases keep the default nanoseconds; mind the unit
// when comparing.
BENCHMARK(BM_BruteForceFindNearestIntersection)->Unit(benchmark::kMicrosecond);

void BM_OctreeSphereQuery(benchmark::State& state) {
    const Octree& tree = QueryTree();
    const std::vector<Sphere> spheres = Spheres(1024);
    Octree::TriangleList found;
    u32 i = 0;
    for (auto _ : state) {
        // The list lives across queries, so it has to be emptied before each one or the results
        // would pile up.
        found.RemoveAll(false);
        benchmark::DoNotOptimize(tree.FindAllIntersections(spheres[i++ & 1023], false, found));
    }
}
BENCHMARK(BM_OctreeSphereQuery);

// Every triangle against the radius through the nearest point of its edges: a little cheaper than
// the tree's own test, so the comparison errs in the brute force's favour.
void BM_BruteForceSphereQuery(benchmark::State& state) {
    const Octree& tree = QueryTree();
    const std::vector<Sphere> spheres = Spheres(1024);
    std::vector<u32> found;
    u32 i = 0;
    for (auto _ : state) {
        const Sphere& sphere = spheres[i++ & 1023];
        found.clear();
        // Comparing squared lengths saves a square root per triangle: radius 10 is compared as
        // 100. The test is strict, so a triangle exactly at the radius is not counted.
        const float sqrRadius = sphere.radius * sphere.radius;
        for (u32 t = 0; t < tree.GetTriangleCount(); ++t) {
            const Octree::Triangle& triangle = tree.GetTriangle(t);
            const Vector3 closest = sphere.center.ClosestPointOnTriangle(triangle.a, triangle.b, triangle.c);
            if ((closest - sphere.center).GetSqrLength() < sqrRadius) found.push_back(t);
        }
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(BM_BruteForceSphereQuery)->Unit(benchmark::kMicrosecond);

}  // namespace
