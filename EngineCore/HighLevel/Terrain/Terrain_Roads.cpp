// Terrain roads: the road layers, their curves and points, and the search for the closest road.
#include <cfloat>
#include <cmath>

#include "EngineCore/HighLevel/Terrain/Terrain.h"

namespace Velmora {
namespace EngineCore {

bool Terrain::AddRoadLayer(u32& index) { return AddRecord(aRoadLayers, index); }

void Terrain::RemoveRoadLayerAt(u32 index) {
    if (index < aRoadLayers.GetCount()) aRoadLayers.RemoveAt(index);
}

void Terrain::RemoveAllRoadLayers() {
    while (!aRoadLayers.IsEmpty()) RemoveRoadLayerAt(aRoadLayers.GetCount() - 1);
}

void Terrain::SwapRoadLayers(u32 a, u32 b) {
    const u32 count = aRoadLayers.GetCount();
    if (a != b && a < count && b < count) SwapRecords(aRoadLayers, a, b);
}

void Terrain::SetRoadLayerNameAt(u32 index, const String& name) {
    SetField(FindRoadLayer(index), &TerrainRoadLayer::sName, name);
}

void Terrain::SetRoadLayerInnerWidthAt(u32 index, float width) {
    SetField(FindRoadLayer(index), &TerrainRoadLayer::fInnerWidth, width);
}

void Terrain::SetRoadLayerOuterWidthAt(u32 index, float width) {
    SetField(FindRoadLayer(index), &TerrainRoadLayer::fOuterWidth, width);
}

bool Terrain::AddRoadLayerCurveAt(u32 layer, u32& curve) {
    curve = kInvalidIndex;
    TerrainRoadLayer* roads = FindRoadLayer(layer);
    if (!roads || !AddRecord(roads->aCurves, curve)) return false;
    roads->aCurves[curve].SetType(Curve3::kCurveTypeCatmullRom);
    return true;
}

void Terrain::RemoveRoadLayerCurveAt(u32 layer, u32 curve) {
    if (FindRoadCurve(layer, curve)) aRoadLayers[layer].aCurves.RemoveAt(curve);
}

bool Terrain::AddRoadLayerCurvePointAt(u32 layer, u32 curve, const Vector3& point) {
    Curve3* road = FindRoadCurve(layer, curve);
    return road && road->AddPoint(point);
}

bool Terrain::SetRoadLayerCurvePointAt(u32 layer, u32 curve, u32 point, const Vector3& position) {
    Curve3* road = FindRoadCurve(layer, curve);
    if (!road || point >= road->points.GetCount()) return false;
    road->SetPointAt(point, position);
    return true;
}

bool Terrain::RemoveRoadLayerCurvePointAt(u32 layer, u32 curve, u32 point) {
    Curve3* road = FindRoadCurve(layer, curve);
    if (!road || point >= road->points.GetCount()) return false;
    road->RemovePointAt(point);
    return true;
}

namespace {
// The finest precision of the closest-road search, in scene units.
constexpr float kFinestRoadSearchPrecision = 1.0e-5f;

// The length of the polyline through the control points.
float ControlPolylineLength(const Curve3& road) {
    float length = 0.0f;
    for (u32 i = 1; i < road.points.GetCount(); ++i)
        length += (road.points[i].position - road.points[i - 1].position).GetLength();
    return length;
}

float SquaredDistance(const Vector3& a, const Vector3& b, bool ignoreHeight) {
    const Vector3 d = a - b;
    return d.x * d.x + (ignoreHeight ? 0.0f : d.y * d.y) + d.z * d.z;
}
}  // namespace

bool Terrain::FindClosestRoad(const Vector3& position, u32& layer, u32& curve, Vector3& closest, float precision,
                              bool ignoreHeight) {
    layer = kInvalidIndex;
    curve = kInvalidIndex;
    closest = Vector3(FLT_MAX, FLT_MAX, FLT_MAX);
    // A step that never halves below the precision would never end: a precision of zero or less asks for
    // the finest search, which stops at a tiny step; a precision that is not a number finds nothing.
    if (!std::isfinite(precision)) return false;
    precision = std::fmax(precision, kFinestRoadSearchPrecision);
    float best = FLT_MAX;
    for (u32 l = 0; l < aRoadLayers.GetCount(); ++l) {
        TerrainRoadLayer& roads = aRoadLayers[l];
        if (roads.iFlags & TerrainRoadLayer::kFlagSkippedByClosestRoadSearch) continue;
        for (u32 c = 0; c < roads.aCurves.GetCount(); ++c) {
            Curve3& road = roads.aCurves[c];
            const u32 count = road.points.GetCount();
            const float length = ControlPolylineLength(road);
            if (count < 2 || !std::isfinite(length)) continue;
            // Steps through the arc length: the whole curve first, then around the best step found
            // so far, halving the step until it is finer than half the precision.
            float step = std::fmax(precision, 1.0f / float(count - 1));
            float low = 0.0f, high = length, at = 0.0f;
            do {
                const float span = (high - low) / step;
                const u64 steps = span < 1.0e18f ? u64(span) : u64(1e18);
                for (u64 k = 0; k <= steps; ++k) {
                    const float s = low + float(k) * step;
                    if (s > high) break;
                    const Vector3 point = road.Evaluate(length > 0.0f ? s / length : 0.0f, true);
                    const float distance = SquaredDistance(point, position, ignoreHeight);
                    if (distance < best) {
                        best = distance;
                        layer = l;
                        curve = c;
                        closest = point;
                        at = s;
                    }
                }
                high = std::fmin(at + step, length);
                low = std::fmax(at - step, 0.0f);
                step *= 0.5f;
            } while (step > precision * 0.5f);
        }
    }
    return layer != kInvalidIndex;
}

}  // namespace EngineCore
}  // namespace Velmora
