// Matrix products and batch transforms, frustum culling of boxes and ray-triangle tests.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "EngineCore/LowLevel/Core/Math/Frustum.h"
#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "EngineCore/LowLevel/Core/Math/Ray3.h"

using namespace Velmora::EngineCore;

namespace {

Vector3 RandomVector(std::mt19937& engine, float lo, float hi) {
    std::uniform_real_distribution<float> d(lo, hi);
    // Each initializer finishes before the next begins, so the draws go to x, y and z in that
    // order. Calling d(engine) directly as constructor arguments would leave the order to the
    // compiler.
    const float x = d(engine), y = d(engine), z = d(engine);
    return Vector3(x, y, z);
}

Matrix44 RandomTransfo(std::mt19937& engine) {
    Matrix44 M;
    // The last random vector stays within 0.5 to 2 on each axis, so none of its components is zero
    // or negative.
    return M.CreateTransfo(RandomVector(engine, -5, 5), Quaternion().SetAxisAngle(RandomVector(engine, -1, 1), 0.7f),
                           RandomVector(engine, 0.5f, 2), Vector3());
}

// Time per item rather than items per second.
benchmark::Counter PerItem(double items) {
    // The rate flag multiplies items by the iteration count and divides by the time, and kInvert
    // turns that into time per item. With 4096 items, 1000 iterations and 0.01 s the result is
    // about 2.4 ns.
    return benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Matrix44Product(benchmark::State& state) {
    std::mt19937 engine(1);
    const Matrix44 A = RandomTransfo(engine), B = RandomTransfo(engine);
    Matrix44 C = A;
    for (auto _ : state) {
        // C is the destination and also an operand, first in this call and second in the next, so
        // SetProduct must cope with both overlaps. Feeding each result into the next product also
        // stops the compiler from moving the work out of the loop.
        C.SetProduct(C, B);
        C.SetProduct(A, C);
        benchmark::DoNotOptimize(C);
    }
    // The loop body does two products, so the time is divided by two as well as by the iterations.
    state.counters["time_per_product"] = PerItem(2);
}
BENCHMARK(BM_Matrix44Product);

// Positions inside interleaved vertices (position, normal, texture coordinate: 32 bytes).
void BM_Matrix44BatchTransformStrided(benchmark::State& state) {
    struct Vertex {
        Vector3 position, normal;
        float uv[2];
    };
    const unsigned count = 4096;
    std::mt19937 engine(2);
    std::vector<Vertex> vertices(count);
    // Only the positions are filled, since the transforms are given the address of the first
    // position and step from one to the next.
    for (Vertex& v : vertices) v.position = RandomVector(engine, -10, 10);
    std::vector<Vector3> out(count);
    const Matrix44 M = RandomTransfo(engine);
    for (auto _ : state) {
        // The argument picks the routine: 34 for the first, anything else for the second. The test
        // runs once per 4096 vectors, so it adds next to nothing to the time per vector.
        if (state.range(0) == 34) {
            // The strides are in bytes: the input advances by a whole vertex while the output is
            // packed vector after vector.
            M.BatchTransformVector34(count, &vertices[0].position, sizeof(Vertex), out.data(), sizeof(Vector3));
        } else {
            M.BatchTransformVector44(count, &vertices[0].position, sizeof(Vertex), out.data(), sizeof(Vector3));
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["time_per_vector"] = PerItem(count);
}
BENCHMARK(BM_Matrix44BatchTransformStrided)->Arg(34)->Arg(44);

void BM_FrustumIntersectFastBox(benchmark::State& state) {
    std::mt19937 engine(3);
    Matrix44 projection;
    projection.CreatePersp(0.8f, 0.8f, 0.5f, 100.0f, false);
    Frustum frustum;
    frustum.Setup(projection);
    // Boxes around the camera: some visible, most culled by one plane or another.
    std::vector<Box> boxes(1024);
    for (Box& box : boxes) {
        const Vector3 corner = RandomVector(engine, -60, 60);
        // The offset is at least 0.5 on each axis, so the second corner is always the larger one
        // and no box is inverted or empty.
        box = Box(corner, corner + RandomVector(engine, 0.5f, 6));
    }
    for (auto _ : state) {
        int visible = 0;
        // Summing the results makes each test count towards a value that is then kept, so none can
        // be optimized away.
        for (const Box& box : boxes) visible += frustum.IntersectFast(box);
        benchmark::DoNotOptimize(visible);
    }
    state.counters["time_per_box"] = PerItem(static_cast<double>(boxes.size()));
}
BENCHMARK(BM_FrustumIntersectFastBox);

void BM_Ray3Triangle(benchmark::State& state) {
    std::mt19937 engine(4);
    // Three consecutive corners form one triangle, giving 1024 triangles.
    std::vector<Vector3> corners(3 * 1024);
    for (Vector3& c : corners) c = RandomVector(engine, -3, 3);
    const Ray3 ray(Vector3(-4, -3, -5), Vector3(3, 4, 5));
    for (auto _ : state) {
        int hits = 0;
        float sqrDist;
        // The size is a multiple of three, so i + 2 stays in range: the last i is 3069 and reads
        // up to corner 3071. The distance is not used here, only the hit result.
        for (size_t i = 0; i < corners.size(); i += 3) hits += ray.Intersect(corners[i], corners[i + 1], corners[i + 2], sqrDist, false);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["time_per_test"] = PerItem(static_cast<double>(corners.size() / 3));
}
BENCHMARK(BM_Ray3Triangle);

}  // namespace
