// Out-of-line geometry of the vector records.
#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Point of the segment s..e nearest to p.
Vector3 ClosestPointOnEdge(const Vector3& p, const Vector3& s, const Vector3& e) {
    const Vector3 delta = e - s;
    const float length = delta.GetLength();
    const Vector3 direction = delta.GetNormalized();
    // t is a distance along the edge, because direction has unit length. An edge whose ends nearly
    // coincide has a zero direction, so t is 0 and the result is s.
    const float t = (p - s).Dot(direction);
    if (t < 0.0f) return s;
    if (t > length) return e;
    return s + direction * t;
}

}  // namespace

Vector3 Vector3::ClosestPointOnTriangle(const Vector3& A, const Vector3& B, const Vector3& C) const {
    Vector3 best = ClosestPointOnEdge(*this, A, B);
    float bestDistance = (best - *this).GetSqrLength();
    const Vector3 edges[2][2] = {{B, C}, {C, A}};
    for (const auto& edge : edges) {
        const Vector3 candidate = ClosestPointOnEdge(*this, edge[0], edge[1]);
        const float distance = (candidate - *this).GetSqrLength();
        // Squared distances rank the candidates as distances would. The strict comparison keeps
        // the earlier edge on a tie, as at a shared corner.
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace EngineCore
}  // namespace Velmora
