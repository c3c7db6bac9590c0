// The vertices of particle quads as the particle draw writes them into its dynamic buffers: the
// frame and factors of one system worked out once, then one loop per orientation and vertex order
// that turns each particle into its four (or six) corners, colour and sheet coordinates.
#pragma once

#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

struct GFXParticle;

class GFXParticleVertices {
public:
    enum Orientation : u8 { kBillboard = 0, kRotated = 1, kVelocityOriented = 2, kVelocityScaled = 3 };

    // 24 bytes: position, colour, texture coordinate; or texture coordinate, colour, position.
    static constexpr u32 kVertexBytes = 24;

    // Everything a system's vertices share, fixed before its loop runs.
    struct Setup {
        Vector3 vRight;
        Vector3 vUp;
        Vector3 vForward;
        // The aspect factors of the quad's half width and half height.
        float fWidth;
        float fHeight;
        float fOpacity;
        float fMaxVelocityScale;
        u8 eOrientation;
        // Vertex order 16 (texture coordinate first) instead of 6.
        bool bTexCoordFirst;
        // 4 vertices per particle (a quad list) instead of 6 (a triangle list).
        bool bQuads;
        // Colour bytes blue, green, red, alpha instead of red, green, blue, alpha.
        bool bSwapRedBlue;
        // Sheet coordinates are written; without a sheet the texture coordinates are left as
        // they are.
        bool bSheet;
        bool bSheetUsesLifeTime;
        u8 iSheetColumns;
        u8 iSheetRows;
        float fSheetFrequency;
    };

    // The orientation a system's switches give: rotation first, then velocity.
    static u8 ChooseOrientation(bool rotate, bool velocityOriented, bool velocityScaled);
    // Right, up and forward axes: the camera's, or those around a unit custom axis (an axis within
    // 0.99 of vertical gives the fixed frame right z, up x, forward y); turned into the object's
    // space by the inverse model matrix when given.
    static void ComputeAxes(const Vector3& cameraX, const Vector3& cameraY, const Vector3& cameraZ, bool useCustomAxis,
                            const Vector3& customAxis, const Matrix44* inverseModel, Vector3& right, Vector3& up,
                            Vector3& forward);
    // Width and height factors of an aspect ratio (width over height): the longer side stays 1.
    static void ComputeAspectFactors(float aspectRatio, float& width, float& height);
    // A sheet is used only when both counts are at least 1 and their sum at least 3.
    static bool UsesSheet(u8 columns, u8 rows) { return columns >= 1 && rows >= 1 && columns + rows >= 3; }
    // The sheet frame of a particle among frames (at least 1): by age, or by the fraction of its
    // life gone (frame 0 for a life of 0). A product that is negative, not a number or too large
    // for a frame count gives frame 0.
    static u32 ComputeSheetFrame(float age, u8 life, u32 frames, float frequency, bool usesLifeTime);
    // The colour's bytes with the alpha scaled by the opacity (below 0.999999) in the setup's byte
    // order.
    static u32 PackColor(u32 rgba, float opacity, bool swapRedBlue);

    // Writes the vertices of count particles (4 or 6 each, kVertexBytes apart) from out on.
    static void Write(const Setup& setup, const GFXParticle* particles, u32 count, u8* out);
};

}  // namespace EngineCore
}  // namespace Velmora
