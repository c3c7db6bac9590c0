// The navigation grid's life and its building from shapes: vertical rays cast with a small jitter
// through each lattice point of a shape's box give the nodes, which Remesh then cleans and links.
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"

#include <cmath>
#include <string>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Core/Math/Math.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {

const u32 kRayAttemptsPerPoint = 16;

// The multiple of p from which a lattice bound is taken, reached from 0 by repeated steps of p as
// the grid has always been laid (so it carries the same rounding): above 0, the first multiple at
// or past v; otherwise the last multiple at or below both v and -p.
float LatticeMultiple(float v, float p) {
    if (v > 0.0f) {
        float m = 0.0f;
        while (m < v) m += p;
        return m;
    }
    float m = -p;
    while (m > v) m -= p;
    return m;
}

float LatticeLow(float v, float p) {
    const float m = LatticeMultiple(v, p);
    return v > 0.0f ? m - 2.0f * p : m + p;
}

float LatticeHigh(float v, float p) {
    const float m = LatticeMultiple(v, p);
    return v > 0.0f ? m - p : m + 2.0f * p;
}

// Lattice points along one axis of a box, in double so that huge or broken boxes are caught
// before any loop runs; more than the limit (or not a number) counts as too many.
double LatticeSpan(float low, float high, float p) { return std::floor((double(high) - double(low)) / p) + 1.0; }

bool IsValidPrecision(float precision) { return std::isfinite(precision) && precision > 0.0f; }

// The shape's mesh name for a log line, control characters replaced.
std::string ShapeNameForLog(const ObjectShapeAttributes& shape) {
    const GFXMeshInstance* instance = shape.GetMeshInstance();
    const GFXMesh* mesh = instance ? instance->GetMesh() : nullptr;
    std::string name = mesh ? mesh->GetName().GetText() : "";
    for (char& c : name) {
        if (static_cast<u8>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return name;
}

ObjectShapeAttributes* ShapeOf(Object* object) {
    if (!object || !(object->GetType() & Object::kTypeShape)) return nullptr;
    return static_cast<ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape));
}

struct ShapeRay {
    float fTop;
    float fBottom;
};

ShapeRay VerticalRangeOf(const Object& object) {
    const Box& box = object.GetBoundingBox();
    const float diagonal = (box.max - box.min).GetLength();
    const float centre = box.GetCenter().y;
    return ShapeRay{centre + diagonal, centre - diagonal};
}

}  // namespace

SceneNavigationManager::SceneNavigationManager()
    : pScene(nullptr), fPrecision(1.0f), iOpenMark(2), iClosedMark(3), fEpsilon(0.25f) {}

SceneNavigationManager::~SceneNavigationManager() { Clear(); }

void SceneNavigationManager::Clear() {
    aNodes.RemoveAll();
    aLookupTable.RemoveAll();
    aClusterTable.RemoveAll();
    ClearSearchState();
}

void SceneNavigationManager::ClearSearchState() {
    aOpenList.RemoveAll();
    iOpenMark = 2;
    iClosedMark = 3;
}

void SceneNavigationManager::SetPrecision(float precision) {
    // Nothing could be laid on such a lattice, and sampling it would never end.
    if (!IsValidPrecision(precision)) return;
    if (std::fabs(precision - fPrecision) < 0.000001f) return;
    fPrecision = precision;
    Clear();
}

bool SceneNavigationManager::Add(Object* object) {
    Array<Object*, 0> objects;
    objects.Add(object);
    return Add(objects);
}

bool SceneNavigationManager::Add(Array<Object*, 0>& objects) {
    bool anyShape = false;
    for (Object* object : objects) {
        if (!ShapeOf(object)) continue;
        anyShape = true;
        SampleShape(object);
    }
    if (!anyShape) return false;
    Remesh();
    return true;
}

void SceneNavigationManager::SampleShape(Object* object) {
    ObjectShapeAttributes& shape = *ShapeOf(object);
    const float p = fPrecision;
    const Box& box = object->GetBoundingBox();
    const float lowX = LatticeLow(box.min.x, p), highX = LatticeHigh(box.max.x, p);
    const float lowZ = LatticeLow(box.min.z, p), highZ = LatticeHigh(box.max.z, p);
    const double columns = LatticeSpan(lowX, highX, p), rows = LatticeSpan(lowZ, highZ, p);
    if (columns <= 0.0 || rows <= 0.0) return;
    if (!(columns * rows <= kMaxLatticePointsPerShape)) {
        Log::WarningF(Log::kCategoryDebug, "Navigation mesh : shape %u '%s' needs %.0f lattice points, no node added",
                      object->GetID(), ShapeNameForLog(shape).c_str(), columns * rows);
        return;
    }
    MeshRayPicking::Mesh mesh;
    if (!shape.GetPickingMesh(mesh)) return;
    const ShapeRay range = VerticalRangeOf(*object);
    // Bounded by the span computed above, so that a step lost to rounding cannot loop forever.
    u32 column = 0;
    for (float x = lowX; x <= highX && column <= columns; x += p, ++column) {
        u32 row = 0;
        for (float z = lowZ; z <= highZ && row <= rows; z += p, ++row) {
            for (u32 attempt = 0; attempt < kRayAttemptsPerPoint; ++attempt) {
                const float rx = Math::GaussianRand(x, 0.1f * p), rz = Math::GaussianRand(z, 0.1f * p);
                const Ray3 ray(Vector3(rx, range.fTop, rz), Vector3(rx, range.fBottom, rz));
                u32 subset = 0;
                float sqrDistance = 0.0f;
                if (!shape.SearchNearestIntersectingMeshSubset(mesh, ray, subset, &sqrDistance, nullptr)) continue;
                Node node = Node();
                node.iCluster = kNoCluster;
                node.vPosition = Vector3(x, range.fTop - std::sqrt(sqrDistance), z);
                for (u32& link : node.aLinks) link = kNoNode;
                aNodes.Add(node);
                break;
            }
        }
    }
}

void SceneNavigationManager::RemoveNodesWhere(bool (*remove)(const Node&, const void*), const void* context) {
    u32 kept = 0;
    for (u32 i = 0; i < aNodes.GetCount(); ++i) {
        if (remove(aNodes[i], context)) continue;
        if (kept != i) aNodes[kept] = aNodes[i];
        ++kept;
    }
    aNodes.RemoveAt(kept, aNodes.GetCount() - kept);
}

namespace {

struct ShapeRemoval {
    ObjectShapeAttributes* pShape;
    MeshRayPicking::Mesh oMesh;
    ShapeRay oRange;
};

}  // namespace

bool SceneNavigationManager::Remove(Object* object) {
    ObjectShapeAttributes* shape = ShapeOf(object);
    if (!shape) return false;
    ShapeRemoval removal{shape, MeshRayPicking::Mesh(), VerticalRangeOf(*object)};
    if (shape->GetPickingMesh(removal.oMesh)) {
        RemoveNodesWhere(
            [](const Node& node, const void* context) {
                const ShapeRemoval& r = *static_cast<const ShapeRemoval*>(context);
                const Vector3& p = node.vPosition;
                u32 subset = 0;
                return r.pShape->SearchNearestIntersectingMeshSubset(
                    r.oMesh, Ray3(Vector3(p.x, r.oRange.fTop, p.z), Vector3(p.x, r.oRange.fBottom, p.z)), subset,
                    nullptr, nullptr);
            },
            &removal);
    }
    Remesh();
    return true;
}

bool SceneNavigationManager::RemoveSelection() {
    RemoveNodesWhere([](const Node& node, const void*) { return (node.iSelection & 1) != 0; }, nullptr);
    Remesh();
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
