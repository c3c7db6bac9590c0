// The particle quads' vertices: one loop per orientation, vertex order and vertex count, each
// reading only the per-particle fields; everything a system shares is worked out before.
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticleVertices.h"

#include <cmath>
#include <cstring>

#include "EngineCore/LowLevel/Graphics/Particles/GFXParticle.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Expands particles into textured quads in a raw vertex buffer. Write gathers everything that is
// constant for a system into a Frame, picks one instantiation of WriteLoop through ChooseLoop, and
// runs it over the particles. For each particle the loop takes its half extents from Extents, its
// colour from ColorBytes and, with a sheet, its cell from ComputeSheetFrame. The remaining public
// helpers work out orientation, axes, aspect factors and packed colours without touching a buffer.
typedef GFXParticleVertices PV;

// The nearest single-precision value to 2 pi / 65535: one turn of the particle's angle.
constexpr float kAngleToRadians = 9.5875264e-5f;
// From this opacity up, the alpha scaling is skipped and the alpha byte passes through unchanged.
constexpr float kOpaque = 0.999999f;
// Compared with squared lengths, so it stands for a length of 1e-5; the velocity-scaled case tests
// the plain length against kTinyLength instead.
constexpr float kTinySquare = 1e-10f;
constexpr float kTinyLength = 1e-6f;
constexpr float kVertical = 0.99f;

// The byte offsets of the three components in each vertex order.
template <bool kTexFirst>
struct Order {
    // With the texture coordinate first the layout is 0 to 7 coordinate, 8 to 11 colour, 12 to 23
    // position; otherwise 0 to 11 position, 12 to 15 colour, 16 to 23 coordinate. Both fill
    // kVertexBytes exactly.
    static constexpr u32 kPosition = kTexFirst ? 12 : 0;
    static constexpr u32 kColor = kTexFirst ? 8 : 12;
    static constexpr u32 kTexCoord = kTexFirst ? 0 : 16;
};

// What stays the same for every particle of a system, the axes already multiplied by the aspect
// factors.
struct Frame {
    // Right x width and up x height (billboards); forward; the velocity factors.
    Vector3 vRight;
    Vector3 vUp;
    Vector3 vForward;
    float fWidth;
    float fHeight;
    // Upper limit of the stretch along the velocity; read only by the velocity-scaled orientation.
    float fMaxVelocityScale;
    // Rotation: Q' = c cos + s sin + k for Q in right x width, up x height.
    Vector3 aRightTerms[3];
    Vector3 aUpTerms[3];
    float fOpacity;
    bool bScaleAlpha;
    bool bSwapRedBlue;
    bool bSheet;
    bool bSheetUsesLifeTime;
    u32 iSheetColumns;
    u32 iSheetRows;
    u32 iFrames;
    float fSheetFrequency;
};

// Red sits in the top byte of rgba and alpha in the lowest. The scaled alpha is limited before the
// cast because converting an out-of-range float to a byte is undefined; a value that is not a
// number ends as 0. The fraction is dropped: 255 at opacity 0.5 gives 127.
inline void ColorBytes(const Frame& frame, u32 rgba, u8 bytes[4]) {
    const u8 r = u8(rgba >> 24), g = u8(rgba >> 16), b = u8(rgba >> 8);
    u8 a = u8(rgba);
    if (frame.bScaleAlpha) {
        const float scaled = float(a) * frame.fOpacity;
        a = scaled >= 255.0f ? 255 : (scaled > 0.0f ? u8(scaled) : 0);
    }
    bytes[0] = frame.bSwapRedBlue ? b : r;
    bytes[1] = g;
    bytes[2] = frame.bSwapRedBlue ? r : b;
    bytes[3] = a;
}

template <bool kTexFirst>
inline void PutPositionColor(u8* vertex, const Vector3& position, const u8 color[4]) {
    const float xyz[3] = {position.x, position.y, position.z};
    // Copying bytes puts no alignment demand on the output pointer.
    std::memcpy(vertex + Order<kTexFirst>::kPosition, xyz, sizeof(xyz));
    std::memcpy(vertex + Order<kTexFirst>::kColor, color, 4);
}

template <bool kTexFirst>
inline void PutTexCoord(u8* vertex, float u, float v) {
    const float uv[2] = {u, v};
    std::memcpy(vertex + Order<kTexFirst>::kTexCoord, uv, sizeof(uv));
}

// The half extents X (along the quad's width) and Y of one particle.
template <u8 kOrientation>
inline void Extents(const Frame& frame, const GFXParticle& particle, Vector3& x, Vector3& y) {
    const float s = particle.fSize;
    if (kOrientation == PV::kBillboard) {
        x = frame.vRight * s;
        y = frame.vUp * s;
    } else if (kOrientation == PV::kRotated) {
        // An iAngle of 16384 gives about 1.5708, a quarter turn.
        const float angle = float(particle.iAngle) * kAngleToRadians;
        const float c = std::cos(angle), sn = std::sin(angle);
        // Only the sine and cosine are worked out per particle; the three vector terms come ready
        // from RotationTerms. At angle 0 the first and third terms add up to the axis times the
        // squared length of forward, which is the axis itself when forward has unit length.
        x = (frame.aRightTerms[0] * c + frame.aRightTerms[1] * sn + frame.aRightTerms[2]) * s;
        y = (frame.aUpTerms[0] * c + frame.aUpTerms[1] * sn + frame.aUpTerms[2]) * s;
    } else if (kOrientation == PV::kVelocityOriented) {
        const Vector3& v = particle.vVelocity;
        const float square = v.GetSqrLength();
        const Vector3 n = square <= kTinySquare ? Vector3() : v * (1.0f / std::sqrt(square));
        x = n * (frame.fWidth * s);
        // Forward x n lies across the velocity in the quad's plane. The aspect factors are applied
        // here because vRight and vUp, which already contain them, are not used in this
        // orientation.
        y = frame.vForward.Cross(n) * (frame.fHeight * s);
    } else {
        const Vector3& v = particle.vVelocity;
        const float length = v.GetLength();
        const bool still = length < kTinyLength;
        const Vector3 n = still ? Vector3() : v * (1.0f / length);
        const float speed = length < frame.fMaxVelocityScale ? length : frame.fMaxVelocityScale;
        // Only the side along the velocity is stretched. With a limit of 4, a speed of 2 stretches
        // it by 2 and a speed of 10 by 4.
        x = n * (frame.fWidth * s * speed);
        y = frame.vForward.Cross(n) * (frame.fHeight * s);
    }
}

// The switches are template parameters, so their tests are settled at compile time rather than for
// each particle. The output must have room for 96 bytes per particle as quads, or 144 as
// triangles.
template <u8 kOrientation, bool kTexFirst, bool kQuads>
void WriteLoop(const Frame& frame, const GFXParticle* particles, u32 count, u8* out) {
    constexpr u32 kStride = PV::kVertexBytes;
    constexpr u32 kPerParticle = kQuads ? 4 : 6;
    for (u32 i = 0; i < count; ++i, out += kStride * kPerParticle) {
        const GFXParticle& particle = particles[i];
        Vector3 x, y;
        Extents<kOrientation>(frame, particle, x, y);
        const Vector3& p = particle.vPosition;
        // The corners go round the quad, from (-x, -y) by way of (+x, -y) and (+x, +y) to (-x,
        // +y).
        const Vector3 c0 = p - x - y, c1 = p + x - y, c2 = p + x + y, c3 = p - x + y;
        u8 color[4];
        ColorBytes(frame, particle.oColor.iRGBA, color);
        PutPositionColor<kTexFirst>(out, c0, color);
        PutPositionColor<kTexFirst>(out + kStride, c1, color);
        PutPositionColor<kTexFirst>(out + 2 * kStride, c2, color);
        PutPositionColor<kTexFirst>(out + 3 * kStride, c3, color);
        // As a triangle list the six vertices read c0 c1 c2 and c3 c0 c2: two triangles that share
        // the diagonal c0 to c2 and have the same winding.
        if (!kQuads) {
            PutPositionColor<kTexFirst>(out + 4 * kStride, c0, color);
            PutPositionColor<kTexFirst>(out + 5 * kStride, c2, color);
        }
        if (frame.bSheet) {
            const u32 k = PV::ComputeSheetFrame(particle.fAge, particle.iLife, frame.iFrames, frame.fSheetFrequency,
                                                frame.bSheetUsesLifeTime);
            // Frames run left to right, and row 0 takes the highest v. In a sheet of 4 columns and
            // 2 rows, frame 5 is column 1, row 1: u from 0.25 to 0.5 and v from 0 to 0.5. The
            // frame is below columns x rows, so the unsigned subtraction for the bottom edge
            // cannot wrap.
            const u32 column = k % frame.iSheetColumns, row = k / frame.iSheetColumns;
            const float columns = float(frame.iSheetColumns), rows = float(frame.iSheetRows);
            const float left = float(column) / columns, right = float(column + 1) / columns;
            const float bottom = float(frame.iSheetRows - row - 1) / rows, top = float(frame.iSheetRows - row) / rows;
            PutTexCoord<kTexFirst>(out, left, bottom);
            PutTexCoord<kTexFirst>(out + kStride, right, bottom);
            PutTexCoord<kTexFirst>(out + 2 * kStride, right, top);
            PutTexCoord<kTexFirst>(out + 3 * kStride, left, top);
            if (!kQuads) {
                // These must repeat the corners c0 and c2, matching the positions written for
                // vertices 4 and 5.
                PutTexCoord<kTexFirst>(out + 4 * kStride, left, bottom);
                PutTexCoord<kTexFirst>(out + 5 * kStride, right, top);
            }
        }
    }
}

typedef void (*Loop)(const Frame&, const GFXParticle*, u32, u8*);

// Turns the two run-time switches into template arguments; each orientation has four loops.
template <u8 kOrientation>
Loop ChooseLoop(bool texFirst, bool quads) {
    if (texFirst) return quads ? WriteLoop<kOrientation, true, true> : WriteLoop<kOrientation, true, false>;
    return quads ? WriteLoop<kOrientation, false, true> : WriteLoop<kOrientation, false, false>;
}

// (|F|² Q - F (F.Q)), F x Q and F (F.Q): the terms of Q turned about F.
void RotationTerms(const Vector3& forward, const Vector3& axis, Vector3 terms[3]) {
    const float along = forward.Dot(axis);
    terms[0] = axis * forward.GetSqrLength() - forward * along;
    terms[1] = forward.Cross(axis);
    terms[2] = forward * along;
}

}  // namespace

// velocityScaled counts only together with velocityOriented; alone it still gives a billboard.
u8 GFXParticleVertices::ChooseOrientation(bool rotate, bool velocityOriented, bool velocityScaled) {
    if (rotate) return kRotated;
    if (velocityOriented) return velocityScaled ? kVelocityScaled : kVelocityOriented;
    return kBillboard;
}

void GFXParticleVertices::ComputeAxes(const Vector3& cameraX, const Vector3& cameraY, const Vector3& cameraZ,
                                      bool useCustomAxis, const Vector3& customAxis, const Matrix44* inverseModel,
                                      Vector3& right, Vector3& up, Vector3& forward) {
    if (!useCustomAxis) {
        right = cameraX;
        up = cameraY;
        forward = cameraZ;
    } else if (std::fabs(customAxis.y) > kVertical) {
        right = Vector3(0.0f, 0.0f, 1.0f);
        up = Vector3(1.0f, 0.0f, 0.0f);
        forward = Vector3(0.0f, 1.0f, 0.0f);
    } else {
        forward = customAxis;
        // (0, 1, 0) x axis, normalised.
        right = Vector3(customAxis.z, 0.0f, -customAxis.x);
        // The cross product shrinks towards zero as the axis nears vertical, which is why that
        // case takes a fixed frame above. For the axis (0, 0, 1), right is (1, 0, 0) and up is (0,
        // 1, 0).
        const float square = right.GetSqrLength();
        right = square <= kTinySquare ? Vector3() : right * (1.0f / std::sqrt(square));
        up = forward.Cross(right);
    }
    // The axes are not normalised again afterwards, so any scale in the transform carries into the
    // quad's size.
    if (inverseModel) {
        right = inverseModel->TransformVector33(right);
        up = inverseModel->TransformVector33(up);
        forward = inverseModel->TransformVector33(forward);
    }
}

void GFXParticleVertices::ComputeAspectFactors(float aspectRatio, float& width, float& height) {
    // A ratio of 2 gives width 1 and height 0.5; a ratio of 0.5 gives width 0.5 and height 1.
    width = aspectRatio < 1.0f ? aspectRatio : 1.0f;
    height = aspectRatio > 1.0f ? 1.0f / aspectRatio : 1.0f;
}

u32 GFXParticleVertices::ComputeSheetFrame(float age, u8 life, u32 frames, float frequency, bool usesLifeTime) {
    if (frames == 0) return 0;
    // At age 1 of a life of 4, with 8 frames and frequency 1, the value is 0.25 * 8 = 2, so frame
    // 2. At the full life the value is 8, which wraps to frame 0.
    const float base = usesLifeTime ? (life == 0 ? 0.0f : age / float(life)) : age;
    const float value = base * float(frames) * frequency;
    // Not a number, negative or infinite: the first frame.
    if (!(value >= 0.0f) || std::isinf(value)) return 0;
    // The limit is 2 to the power 32, beyond which the conversion to u32 would be undefined.
    if (value < 4294967296.0f) return u32(value) % frames;
    // Whole already at this size: the remainder is exact.
    return u32(std::fmod(value, float(frames)));
}

u32 GFXParticleVertices::PackColor(u32 rgba, float opacity, bool swapRedBlue) {
    // ColorBytes reads only the three members set below; the rest stay zero. Swapping turns
    // 0x11223344 into 0x33221144 when the opacity leaves alpha alone.
    Frame frame = {};
    frame.fOpacity = opacity;
    frame.bScaleAlpha = opacity < kOpaque;
    frame.bSwapRedBlue = swapRedBlue;
    u8 bytes[4];
    ColorBytes(frame, rgba, bytes);
    return u32(bytes[0]) << 24 | u32(bytes[1]) << 16 | u32(bytes[2]) << 8 | bytes[3];
}

void GFXParticleVertices::Write(const Setup& setup, const GFXParticle* particles, u32 count, u8* out) {
    // Not initialised as a whole, so a member added to Frame must also be assigned here before the
    // loop runs.
    Frame frame;
    frame.vRight = setup.vRight * setup.fWidth;
    frame.vUp = setup.vUp * setup.fHeight;
    frame.vForward = setup.vForward;
    frame.fWidth = setup.fWidth;
    frame.fHeight = setup.fHeight;
    frame.fMaxVelocityScale = setup.fMaxVelocityScale;
    // Built from the axes that already carry the aspect factors, so vRight and vUp must be set
    // first.
    RotationTerms(setup.vForward, frame.vRight, frame.aRightTerms);
    RotationTerms(setup.vForward, frame.vUp, frame.aUpTerms);
    frame.fOpacity = setup.fOpacity;
    frame.bScaleAlpha = setup.fOpacity < kOpaque;
    frame.bSwapRedBlue = setup.bSwapRedBlue;
    // Decided once here; it also guarantees at least one column and one row, which the loop
    // divides by.
    frame.bSheet = setup.bSheet && UsesSheet(setup.iSheetColumns, setup.iSheetRows);
    frame.bSheetUsesLifeTime = setup.bSheetUsesLifeTime;
    frame.iSheetColumns = setup.iSheetColumns;
    frame.iSheetRows = setup.iSheetRows;
    frame.iFrames = u32(setup.iSheetColumns) * setup.iSheetRows;
    frame.fSheetFrequency = setup.fSheetFrequency;

    Loop loop;
    switch (setup.eOrientation) {
        case kRotated:
            loop = ChooseLoop<kRotated>(setup.bTexCoordFirst, setup.bQuads);
            break;
        case kVelocityOriented:
            loop = ChooseLoop<kVelocityOriented>(setup.bTexCoordFirst, setup.bQuads);
            break;
        case kVelocityScaled:
            loop = ChooseLoop<kVelocityScaled>(setup.bTexCoordFirst, setup.bQuads);
            break;
        default:
            loop = ChooseLoop<kBillboard>(setup.bTexCoordFirst, setup.bQuads);
            break;
    }
    loop(frame, particles, count, out);
}

}  // namespace EngineCore
}  // namespace Velmora
