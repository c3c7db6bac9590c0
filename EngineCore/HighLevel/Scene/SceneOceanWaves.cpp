// Scene ocean: the wave step (spectrum at the wave time, heights and normal map by inverse FFTs),
// the per-frame update that moves the grid with the camera and writes the heights into it, the
// flattening of the grid and the height and normal queries.
#include <cmath>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectReflectorAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneOceanDevice.h"
#include "EngineCore/HighLevel/Scene/SceneOceanUpdater.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "EngineCore/LowLevel/Core/Math/IFFTransform.h"
#include "EngineCore/LowLevel/Core/Math/MathConstants.h"
#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Magnitudes below this count as zero: they are not divided by, and a wave frequency or amplitude
// this small stops the work that depends on it.
const float kTiny = 0.000001f;

// Sine over [-pi, pi] by a parabola and one correction step.
float FastSine(float x) {
    // The parabola passes through 0 at 0 and ±pi and through ±1 at ±pi/2; the next line bends it
    // closer to the sine. For pi/6 it gives 0.5556, corrected to 0.5. Outside [-pi, pi] it runs
    // away, so callers wrap the angle first.
    const float y = 1.2732395f * x - 0.4052847f * x * std::fabs(x);
    return 0.225f * (y * std::fabs(y) - y) + y;
}

// The low byte of int(value); values beyond an int (a spectrum gone to infinity) give 0.
u8 TruncatedByte(float value) {
    // Written as a negated range test so that NaN fails it too. Converting such values to int
    // would be undefined.
    if (!(value > -2147483520.0f && value < 2147483520.0f)) return 0;
    return u8(int(value));
}

// ((i mod n) + n) mod n of the integer part of value, clamped to an int first; 0 for NaN.
u32 GridOffset(float value, u32 n) {
    if (value != value) return 0;
    const double clamped = value < -2147483520.0f ? -2147483520.0 : (value > 2147483520.0f ? 2147483520.0 : value);
    const s64 i = s64(clamped);
    // The second modulo brings negative offsets into range: -3 with n = 64 gives -3, then 61. n
    // must not be zero.
    return u32(((i % s64(n)) + s64(n)) % s64(n));
}

// NaN fails the first comparison and gives 0.
float Clamp01(float value) { return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f; }

// The grid's vertex buffer, or null when the ocean has none.
GFXVertexBuffer* GridBuffer(const GFXMeshInstance* instance) {
    const GFXMesh* mesh = instance ? instance->GetMesh() : nullptr;
    const GFXMeshSubset* subset = mesh && mesh->GetSubsetCount() ? mesh->GetSubsetAt(0) : nullptr;
    return subset ? subset->GetVB() : nullptr;
}

Vector3 UnitOrZero(const Vector3& v) {
    const float sqr = v.GetSqrLength();
    return sqr > 1e-10f ? v * (1.0f / std::sqrt(sqr)) : Vector3();
}

}  // namespace

// Runs on the updater's worker, while the scene's busy flag keeps UpdateOcean away from the arrays
// written here. It works in memory alone; UpdateOcean later carries the results into the texture
// and the vertex buffer.
void Scene::UpdateOceanPrimaryData(const Vector3&) {
    const u32 n = iOceanGridSize;
    if (pOceanInitialSpectrum && pOceanCurrentSpectrum && pOceanDispersion) {
        const float t = fOceanStepWaveTime;
        const u32 cells = n * n;
        for (u32 i = 0; i < cells; ++i) {
            // fmod keeps the sign of its argument, so the phase lies within one turn either side
            // of zero and a single correction brings it into FastSine's range: 5.0 becomes -1.283.
            float phi = std::fmod(pOceanDispersion[i] * t, kTwoPi);
            if (phi < -kPi) phi += kTwoPi;
            if (phi > kPi) phi -= kTwoPi;
            // The cosine is the sine a quarter turn further on, wrapped again: a phase of 3.0
            // gives 4.571, then -1.712.
            float psi = phi + kPi / 2.0f;
            if (psi > kPi) psi -= kTwoPi;
            const float s = FastSine(phi), co = FastSine(psi);
            const Vector2& h0 = pOceanInitialSpectrum[i];
            // The cell mirrored in both row and column: with n = 4, cell 1 (row 0, column 1) pairs
            // with cell 14 (row 3, column 2).
            const Vector2& m = pOceanInitialSpectrum[cells - 1 - i];
            // The cell's amplitude turned by the phase, plus the conjugate of the mirrored
            // amplitude turned by the same phase. At phase 0 this is (h0.x + m.x, h0.y - m.y).
            pOceanCurrentSpectrum[i] =
                Vector2(h0.x * co - h0.y * s + m.x * co - m.y * s, h0.x * s + h0.y * co - m.x * s - m.y * co);
        }
        if (pOceanHeightTransform && pOceanHeightTransform->SetSource(pOceanCurrentSpectrum) &&
            pOceanHeightTransform->Execute())
            pOceanHeightTransform->Normalize(0.0f);
    }

    // Comes after the height step because it starts from the spectrum just computed.
    if (pOceanNormalMapPixels && pOceanSlopeXSpectrum && pOceanSlopeZSpectrum && pOceanSlopeXTransform &&
        pOceanSlopeZTransform && pOceanCurrentSpectrum && n > 0) {
        // Wave numbers run from -pi in steps of 2 pi / n, with zero at index n / 2.
        const float half = float(n) * 0.5f;
        const float step = kTwoPi / float(n);
        for (u32 i = 0; i < n; ++i) {
            const float ki = (float(i) - half) * step;
            for (u32 j = 0; j < n; ++j) {
                const float kj = (float(j) - half) * step;
                const Vector2& h = pOceanCurrentSpectrum[i * n + j];
                // The conjugate of the height value times the wave number, so short waves weigh
                // most and the zero wave number adds nothing. With h = (2, 1) and ki = 0.5 the
                // result is (1, -0.5).
                pOceanSlopeXSpectrum[i * n + j] = Vector2(ki * h.x, -ki * h.y);
                pOceanSlopeZSpectrum[i * n + j] = Vector2(kj * h.x, -kj * h.y);
            }
        }
        // If either transform fails, the pixels keep the previous step's map.
        if (pOceanSlopeXTransform->SetSource(pOceanSlopeXSpectrum) && pOceanSlopeXTransform->Execute() &&
            pOceanSlopeZTransform->SetSource(pOceanSlopeZSpectrum) && pOceanSlopeZTransform->Execute()) {
            u8* texel = pOceanNormalMapPixels;
            for (u32 row = 0; row < n; ++row) {
                for (u32 column = 0; column < n; ++column, texel += 4) {
                    const float d = pOceanSlopeXTransform->GetValue(s32(row), s32(column));
                    const float e = pOceanSlopeZTransform->GetValue(s32(row), s32(column));
                    // The normal is (e, d, 1) brought to unit length. Each part goes from [-1, 1]
                    // to [1, 255]: flat water gives 128, 128, 255, and e = 1 with d = 0 gives 217,
                    // 128, 217.
                    const float q = e * e + d * d + 1.0f;
                    const float g = q <= 1e-10f ? 0.0f : 1.0f / std::sqrt(q);
                    texel[0] = TruncatedByte(e * g * 127.0f + 128.0f);
                    texel[1] = TruncatedByte(d * g * 127.0f + 128.0f);
                    texel[2] = TruncatedByte(g * 127.0f + 128.0f);
                }
            }
            // The mip chain follows the top level, each level half the size of the one before.
            u8* level = pOceanNormalMapPixels;
            // Levels lie one behind the other, so the pixel memory must hold the whole chain: n =
            // 4 takes 64 + 16 + 4 bytes.
            for (u32 size = n; size > 1; size /= 2) {
                u8* next = level + size * size * 4;
                ImageUtils::Resample(size, size, 4, level, size / 2, size / 2, next, 0);
                if (size <= 3) break;
                level = next;
            }
        }
    }
    // Must stay last and be reached on every path: from here on UpdateOcean may read the heights
    // and pixels, and until then it requests no further step.
    SetOceanBusy(false);
}

// Shows the results of the last finished step, then asks for the next one, so the visible surface
// lags behind the wave time.
void Scene::UpdateOcean(float timeStep) {
    GFXVertexBuffer* vertices = GridBuffer(pOceanMeshInstance);
    if (!vertices) return;
    const bool programs = SceneOceanDevice::UsesPrograms();
    if (programs != vertices->HasComponent(GFXVertexBuffer::kNormal)) {
        // The grid was built for the other drawing path: it is built again, the foam map kept.
        GFXTexture* foam = pOceanFoamMap;
        // This reference keeps the texture alive through the rebuild, whatever becomes of the
        // scene's own; the Release below matches it whether or not the rebuild succeeds.
        if (foam) foam->AddRef();
        if (CreateOcean(iOceanGridSize, fOceanUnitSize, fOceanWavesTiling)) {
            SetOceanFoamMap(foam);
            UpdateOcean(timeStep);
        }
        if (foam) foam->Release();
        return;
    }
    if (!pActiveCamera) return;
    const Vector3 eye = pActiveCamera->GetTransform().ComputeGlobalTranslation();
    UpdateOceanReflector(eye);
    // A frequency that is no finite number leaves the wave time as it was, so that the waves go on
    // once it is one again.
    const float advance = timeStep * fOceanWavesFrequency;
    // Advanced before the busy test, so frames that pass while a step is running still count
    // towards the next step's time.
    if (std::isfinite(advance)) fOceanWaveTime += advance;
    // Everything below reads what the worker writes or changes the step's input.
    if (IsOceanBusy()) return;
    // A camera lost in infinities leaves the grid where it was.
    if (!eye.IsFinite()) return;
    // The grid follows the camera in jumps of two units: with a unit of 5, an eye at 37 puts the
    // origin at 30. Whole-unit jumps let WriteOceanVertices shift the heights by whole vertices,
    // so the waves keep their place in the world while the grid moves.
    const float anchor = 2.0f * fOceanUnitSize;
    const float x = eye.x - std::fmod(eye.x, anchor), z = eye.z - std::fmod(eye.z, anchor);
    // A unit size of zero makes fmod return NaN; the origin then stays where it was.
    if (std::isfinite(x) && std::isfinite(z)) {
        vOceanOrigin.x = x;
        vOceanOrigin.z = z;
    }
    if (std::fabs(fOceanWavesFrequency) < kTiny) return;
    if (pOceanNormalMapPixels && pOceanNormalMap)
        pOceanNormalMap->UpdateData(pOceanNormalMapPixels, 0, 0, 0, 0, 0, 0, 1);
    // A failed lock or a negligible amplitude leaves the vertices alone, but the next step is
    // still requested.
    if (std::fabs(fOceanWavesAmplitude) >= kTiny &&
        vertices->Lock(GFXVertexBuffer::kLockReadWrite, 0, 0, GFXVertexBuffer::kLockOptionDiscard)) {
        WriteOceanVertices(eye, programs);
        vertices->Unlock();
    }
    // The worker reads this copy, so the running wave time can advance during the step. It has to
    // be set before the request is queued.
    fOceanStepWaveTime = fOceanWaveTime;
    // If the request is refused, the busy flag stays clear and the next frame tries again.
    if (SceneOceanUpdater* updater = Kernel::GetInstance()->GetSceneOceanUpdater()) updater->PushScene(this, eye);
}

// Needs an active camera, which UpdateOcean has checked.
void Scene::UpdateOceanReflector(const Vector3& eye) {
    if (!pOceanReflector) return;
    Transform& transform = pOceanReflector->GetTransform();
    transform.SetTranslation(Vector3(vOceanOrigin.x, vOceanOrigin.y + fOceanReflectorBias, vOceanOrigin.z),
                             kParentSpace);
    // The plane turns over when the eye drops below the ocean's level; the bias has no part in
    // this test.
    const float pitch = eye.y >= vOceanOrigin.y ? -kPi / 2.0f : kPi / 2.0f;
    transform.SetRotation(Quaternion().SetAngles(pitch, 0.0f, 0.0f), kParentSpace);
    ObjectReflectorAttributes* reflector =
        static_cast<ObjectReflectorAttributes*>(pOceanReflector->GetAttributes(Object::kTypeReflector));
    if (!reflector) return;
    if (const ObjectCameraAttributes* camera =
            static_cast<const ObjectCameraAttributes*>(pActiveCamera->GetAttributes(Object::kTypeCamera)))
        reflector->fRefractionClipDistance = camera->GetFarDistance();
    reflector->fReflectionClipOffset = fOceanReflectedObjectsMaxSurfaceDistance;
}

// Expects the grid's buffer locked for reading and writing, an active camera and no step running.
// Heights are written in a first pass, because the normals in the second need the new heights of
// the neighbours on all sides.
void Scene::WriteOceanVertices(const Vector3& eye, bool programs) {
    GFXVertexBuffer* vertices = GridBuffer(pOceanMeshInstance);
    const u32 n = iOceanGridSize;
    const IFFTransform* heights = pOceanHeightTransform;
    // Heights exist only once the transform was prepared for this grid.
    if (!heights || heights->GetFFTResolution() != s32(n) || vertices->GetVertexCount() < n * n) return;
    // The distance from the eye at which waves have faded to nothing: 240 for n = 64 and a unit of
    // 5. A vertex 120 away gets half its height, and an eye 240 above the ocean sees it flat.
    const float f = fOceanUnitSize * 1.5f * float(n) * 0.5f;
    const float g = std::fabs(f) < kTiny ? 0.0f : 1.0f / f;
    // Vertex positions are relative to the ocean's origin, so the eye is brought into the same
    // space.
    const float cx = eye.x - vOceanOrigin.x, cy = eye.y - vOceanOrigin.y, cz = eye.z - vOceanOrigin.z;
    // With a unit of 5, an origin at 30 makes row 0 read height row 6; at 40 it reads row 8.
    const u32 ix = GridOffset(vOceanOrigin.x / fOceanUnitSize, n);
    const u32 iz = GridOffset(vOceanOrigin.z / fOceanUnitSize, n);
    auto position = [vertices](u32 index) -> Vector3& {
        return *vertices->GetLockedComponent<Vector3>(GFXVertexBuffer::kPosition, index);
    };
    for (u32 r = 0; r < n; ++r) {
        for (u32 c = 0; c < n; ++c) {
            Vector3& p = position(r * n + c);
            const float dx = cx - p.x, dz = cz - p.z;
            const float fade = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + cy * cy + dz * dz) * g);
            const float h = heights->GetValue(s32((ix + r) % n), s32((iz + c) % n));
            // Takes 0.5 as the rest level: a height of 0.75 at fade 0.5 and amplitude 2 gives
            // 0.25.
            p.y = (h - 0.5f) * fade * fOceanWavesAmplitude;
        }
    }
    if (n < 3) return;
    const Vector3 axis = pActiveCamera->GetTransform().ComputeGlobalZAxis();
    const float distanceFactor =
        std::fabs(fOceanSurfaceColorMaxDistance) < kTiny ? 0.0f : 1.0f / fOceanSurfaceColorMaxDistance;
    const bool swapped = SceneOceanDevice::HasAlternativeColorOrder();
    // Border vertices lack a neighbour on some side and keep the normal or colour they had.
    for (u32 r = 1; r + 1 < n; ++r) {
        for (u32 c = 1; c + 1 < n; ++c) {
            const u32 index = r * n + c;
            const Vector3 a = UnitOrZero(position(index + n) - position(index - n));
            const Vector3 b = UnitOrZero(position(index + 1) - position(index - 1));
            // The order matters: a runs along x and b along z, so b cross a points up on flat
            // water. The result is shorter than one where the two are not perpendicular.
            const Vector3 normal = b.Cross(a);
            if (programs) {
                *vertices->GetLockedComponent<Vector3>(GFXVertexBuffer::kNormal, index) = normal;
                continue;
            }
            const Vector3& p = position(index);
            // The term grows as the normal turns away from the camera's z axis; a NaN from the
            // power ends as 0.
            const float fresnel = Clamp01(std::pow(1.0f - normal.Dot(axis), fOceanFresnelPower) + fOceanFresnelBias);
            const float dx = cx - p.x, dz = cz - p.z;
            const float distance = Clamp01(std::sqrt(dx * dx + cy * cy + dz * dz) * distanceFactor);
            const float sum = fresnel + distance;
            // Fresnel and distance add up to the opacity: 0.35 + 0.5 gives 216.
            const u8 alpha = sum > 1.0f ? 255 : u8(Clamp01(sum) * 255.0f);
            const GFXColor& fog = oOceanUnderwaterFogColor;
            u8* colour = vertices->GetLockedComponent<u8>(GFXVertexBuffer::kColor, index);
            colour[0] = swapped ? fog.GetBlue() : fog.GetRed();
            colour[1] = fog.GetGreen();
            colour[2] = swapped ? fog.GetRed() : fog.GetBlue();
            colour[3] = alpha;
        }
    }
}

void Scene::FlattenOcean() {
    GFXVertexBuffer* vertices = GridBuffer(pOceanMeshInstance);
    if (!vertices || !vertices->Lock(GFXVertexBuffer::kLockReadWrite, 0, 0, GFXVertexBuffer::kLockOptionDiscard))
        return;
    const u32 count = vertices->GetVertexCount();
    for (u32 i = 0; i < count; ++i) {
        vertices->GetLockedComponent<Vector3>(GFXVertexBuffer::kPosition, i)->y = 0.0f;
        // The grid may lack normals or colours, so each is tested before it is written.
        if (Vector3* normal = vertices->GetLockedComponent<Vector3>(GFXVertexBuffer::kNormal, i))
            *normal = Vector3(0.0f, 1.0f, 0.0f);
        if (u32* colour = vertices->GetLockedComponent<u32>(GFXVertexBuffer::kColor, i)) *colour = 0xFFFFFFFFu;
    }
    vertices->Unlock();
}

namespace {

// The four grid vertices around (x, z) and the weights between them, when the point lies inside
// the grid's uniform square and the buffer locks for reading (the caller unlocks).
struct GridCell {
    // In the order (r0, c0), (r0, c1), (r1, c0), (r1, c1), where rows run along x and columns
    // along z; Interpolate expects its values in this order.
    u32 aIndices[4];
    float fU, fV;
};

bool FindGridCell(GFXVertexBuffer* vertices, const Vector3& origin, float unitSize, u32 n, float x, float z,
                  GridCell& cell) {
    const float half = float(n / 2) * unitSize;
    // The negated test also turns NaN away. For n = 64 and a unit of 5 the square reaches 160 from
    // the origin, just past the outermost vertices at 157.5.
    if (!(origin.x - half < x && x < origin.x + half && origin.z - half < z && z < origin.z + half)) return false;
    if (!vertices || vertices->GetVertexCount() < n * n) return false;
    if (!vertices->Lock(GFXVertexBuffer::kLockRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) return false;
    // Vertex r stands at (r - (n - 1) / 2) units from the origin: u is r at a vertex's own place.
    const float inverse = std::fabs(unitSize) < kTiny ? 0.0f : 1.0f / unitSize;
    const float centre = float(n - 1) * 0.5f;
    // A point 12 units from the origin, with a unit of 5 and n = 64, has u = 33.9: rows 33 and 34,
    // weight 0.9.
    const float u = (x - origin.x) * inverse + centre, v = (z - origin.z) * inverse + centre;
    auto clamp = [n](float value) -> u32 {
        if (!(value > 0.0f)) return 0;
        return value < float(n - 1) ? u32(value) : n - 1;
    };
    // In the strip beyond the outer vertices both rows clamp to the same one, so the weight
    // cancels out and the edge value results.
    const u32 r0 = clamp(std::floor(u)), r1 = clamp(std::ceil(u));
    const u32 c0 = clamp(std::floor(v)), c1 = clamp(std::ceil(v));
    cell.aIndices[0] = r0 * n + c0;
    cell.aIndices[1] = r0 * n + c1;
    cell.aIndices[2] = r1 * n + c0;
    cell.aIndices[3] = r1 * n + c1;
    cell.fU = u - float(r0);
    cell.fV = v - float(c0);
    return true;
}

template <typename T>
T Interpolate(const GridCell& cell, const T& v00, const T& v01, const T& v10, const T& v11) {
    // Blends along z within each row, then along x between the rows: values 1, 3, 5, 7 with fU =
    // 0.25 and fV = 0.5 give 2 and 6, then 3.
    return (v00 * (1.0f - cell.fV) + v01 * cell.fV) * (1.0f - cell.fU) +
           (v10 * (1.0f - cell.fV) + v11 * cell.fV) * cell.fU;
}

}  // namespace

float Scene::GetOceanHeightAtPoint(float x, float z) const {
    GFXVertexBuffer* vertices = GridBuffer(pOceanMeshInstance);
    GridCell cell;
    // Off the grid, or without a readable buffer, the answer is the rest level.
    if (!FindGridCell(vertices, vOceanOrigin, fOceanUnitSize, iOceanGridSize, x, z, cell)) return vOceanOrigin.y;
    float y[4];
    for (u32 k = 0; k < 4; ++k)
        y[k] = vertices->GetLockedComponent<Vector3>(GFXVertexBuffer::kPosition, cell.aIndices[k])->y;
    // Releases the lock that FindGridCell left in place.
    vertices->Unlock();
    return vOceanOrigin.y + Interpolate(cell, y[0], y[1], y[2], y[3]);
}

Vector3 Scene::GetOceanNormalAtPoint(float x, float z) const {
    GFXVertexBuffer* vertices = GridBuffer(pOceanMeshInstance);
    GridCell cell;
    // The component test must come before FindGridCell, which returns true with the buffer locked;
    // the early return would otherwise leave it so.
    if (!vertices || !vertices->HasComponent(GFXVertexBuffer::kNormal) ||
        !FindGridCell(vertices, vOceanOrigin, fOceanUnitSize, iOceanGridSize, x, z, cell))
        return Vector3(0.0f, 1.0f, 0.0f);
    Vector3 normals[4];
    for (u32 k = 0; k < 4; ++k)
        normals[k] = *vertices->GetLockedComponent<Vector3>(GFXVertexBuffer::kNormal, cell.aIndices[k]);
    vertices->Unlock();
    // The blend is not brought back to unit length.
    return Interpolate(cell, normals[0], normals[1], normals[2], normals[3]);
}

}  // namespace EngineCore
}  // namespace Velmora
