// Where engine math meets ODE's: the engine keeps 32-bit floats and its quaternions (x, y, z, w);
// ODE takes dReal (double) and quaternions (w, x, y, z). Rotations cross by one fixed mapping:
// (x, y, z, w) goes to ODE as (-w, x, y, z), and ODE's (q0, q1, q2, q3) comes back as
// (q1, q2, q3, -q0). Only the dynamics classes include this header (and so ODE's).
#pragma once

#include <ode/ode.h>

#include <cmath>

#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace EngineCore {
namespace ODEBoundary {

// How far from the origin a body may go. The collision space files geometries by cells of down to
// 1/8 unit in 32-bit indices and stops the process on a geometry beyond them (or at no number).
constexpr dReal kWorldBound = 1e8;

// A coordinate as ODE may be given it: within the world's bound, and 0 for no number. The engine
// keeps what scripts set; only what crosses to ODE is held within what it accepts.
inline dReal ToODECoordinate(float value) {
    if (!(value == value)) return 0;
    if (value > kWorldBound) return kWorldBound;
    if (value < -kWorldBound) return -kWorldBound;
    return dReal(value);
}

// A vector of ODE's (three dReal) as the engine's.
inline Vector3 ToVector3(const dReal* v) {
    return Vector3(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

// The engine's rotation as ODE's quaternion. ODE normalises what it is given and stops the
// process on a quaternion it cannot normalise, so one without a finite, non-zero length crosses
// as the identity.
inline void ToODEQuaternion(const Quaternion& q, dQuaternion out) {
    const double length2 = double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w;
    if (!(length2 > 1e-12) || !std::isfinite(length2)) {
        out[0] = -1;
        out[1] = out[2] = out[3] = 0;
        return;
    }
    out[0] = -dReal(q.w);
    out[1] = dReal(q.x);
    out[2] = dReal(q.y);
    out[3] = dReal(q.z);
}

// ODE's quaternion as the engine's rotation.
inline Quaternion ToQuaternion(const dReal* q) {
    return Quaternion(static_cast<float>(q[1]), static_cast<float>(q[2]), static_cast<float>(q[3]),
                      static_cast<float>(-q[0]));
}

}  // namespace ODEBoundary
}  // namespace EngineCore
}  // namespace Velmora
