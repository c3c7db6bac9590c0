// The particle quads' vertices against corners, colours and sheet coordinates worked out by hand:
// each orientation in both vertex orders and both vertex counts, the custom-axis frames, the aspect
// factors, the opacity of the alpha and the sheet frames with their guards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Particles/GFXParticle.h"
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticleVertices.h"
#include "tests/support/MathTestSupport.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::VectorsNear;
typedef GFXParticleVertices PV;

// One written vertex read back.
struct QuadVertex {
    Vector3 vPosition;
    // Kept as raw bytes in the order they sit in the buffer, so colour checks don't depend on the
    // host's byte order.
    u8 aColor[4];
    float aTexCoord[2];
};

// Undoes either layout for one vertex. Position first puts xyz at 0, the colour at 12 and the
// texture coordinates at 16; texture first puts them at 12, 8 and 0. texFirst has to match the
// bTexCoordFirst the bytes were written with, or floats are read from the wrong offsets.
QuadVertex ReadQuadVertex(const std::vector<u8>& bytes, u32 index, bool texFirst) {
    const u8* v = bytes.data() + index * PV::kVertexBytes;
    QuadVertex out;
    float xyz[3];
    // Copied out with memcpy because a byte buffer can't simply be read through a float pointer.
    std::memcpy(xyz, v + (texFirst ? 12 : 0), sizeof(xyz));
    out.vPosition = Vector3(xyz[0], xyz[1], xyz[2]);
    std::memcpy(out.aColor, v + (texFirst ? 8 : 12), 4);
    std::memcpy(out.aTexCoord, v + (texFirst ? 0 : 16), sizeof(out.aTexCoord));
    return out;
}

// The camera frame, square quads, opaque, no sheet, position first, quads.
PV::Setup QuadSetup() {
    // The empty initialiser covers what isn't set below, so each test changes only the fields it
    // is about.
    PV::Setup setup = {};
    setup.vRight = Vector3(1, 0, 0);
    setup.vUp = Vector3(0, 1, 0);
    setup.vForward = Vector3(0, 0, 1);
    setup.fWidth = setup.fHeight = 1.0f;
    setup.fOpacity = 1.0f;
    setup.fMaxVelocityScale = 1.0f;
    setup.bQuads = true;
    return setup;
}

// A particle at rest with age and angle zero unless the test sets them. The four colour bytes all
// differ, so a swapped or shifted channel shows up in a comparison.
GFXParticle QuadParticle(const Vector3& position, float size) {
    GFXParticle particle = {};
    particle.vPosition = position;
    particle.fSize = size;
    particle.oColor = GFXColor(0x10203040u);
    particle.iLife = 8;
    return particle;
}

// Sizes the buffer from bQuads, four vertices a particle or six, and lets Write fill it. A test
// that reads the result must step by the same count.
std::vector<u8> WriteQuads(const PV::Setup& setup, const std::vector<GFXParticle>& particles) {
    // The 0xEE filler marks bytes that Write doesn't touch; the last test relies on finding it
    // again.
    std::vector<u8> bytes(particles.size() * (setup.bQuads ? 4 : 6) * PV::kVertexBytes, 0xEE);
    PV::Write(setup, particles.data(), u32(particles.size()), bytes.data());
    return bytes;
}

// The corners P - X - Y, P + X - Y, P + X + Y, P - X + Y (then P - X - Y, P + X + Y with six).
::testing::AssertionResult QuadCorners(const std::vector<u8>& bytes, u32 particle, bool texFirst, bool quads,
                                       const Vector3& p, const Vector3& x, const Vector3& y) {
    // x and y are half extents, so a quad is 2x by 2y. The first four entries are the quad in
    // order around its edge; all six are two triangles, 0-1-2 and 3-4-5, that share the diagonal
    // from P - X - Y to P + X + Y and wind the same way.
    const Vector3 corners[6] = {p - x - y, p + x - y, p + x + y, p - x + y, p - x - y, p + x + y};
    const u32 perParticle = quads ? 4 : 6;
    for (u32 k = 0; k < perParticle; ++k) {
        const Vector3 got = ReadQuadVertex(bytes, particle * perParticle + k, texFirst).vPosition;
        ::testing::AssertionResult near = VectorsNear(got, corners[k], 2e-4f);
        if (!near) return near << " at corner " << k;
    }
    return ::testing::AssertionSuccess();
}

// Runs each row in both layouts and both vertex counts, 36 combinations from nine rows. vX and vY
// are the expected half extents, already multiplied by the particle's size of 2. The angle steps
// don't hit exact quarter turns: 32767 of 65535 falls about 0.00005 radians short of a half turn,
// an error near 0.0001 at size 2, which is why the corner tolerance is 2e-4.
TEST(GFXParticleVerticesTest, EachOrientationGivesItsCornersInBothOrdersAndCounts) {
    // A particle of size 2 at (1, 2, 3), moving along y at 3 units a second.
    const Vector3 p(1, 2, 3);
    const Vector3 up3(0, 3, 0);
    const struct {
        const char* sName;
        bool bRotate, bVelocityOriented, bVelocityScaled;
        float fMaxVelocityScale;
        Vector3 vVelocity;
        u16 iAngle;
        Vector3 vX, vY;
    } kCases[] = {
        {"billboard", false, false, false, 1, up3, 0, {2, 0, 0}, {0, 2, 0}},
        // A quarter turn (16384 of 65535) about the forward axis.
        {"rotated", true, false, false, 1, up3, 16384, {0, 2, 0}, {-2, 0, 0}},
        {"rotated half", true, false, false, 1, up3, 32767, {-2, 0, 0}, {0, -2, 0}},
        {"rotation before velocity", true, true, true, 5, up3, 16384, {0, 2, 0}, {-2, 0, 0}},
        // N = (0, 1, 0); Y = F x N = (-1, 0, 0), not scaled by the speed.
        {"velocity", false, true, false, 1, up3, 0, {0, 2, 0}, {-2, 0, 0}},
        {"speed capped", false, true, true, 2, up3, 0, {0, 4, 0}, {-2, 0, 0}},
        {"speed", false, true, true, 5, up3, 0, {0, 6, 0}, {-2, 0, 0}},
        // At rest the quad collapses to its centre.
        {"velocity at rest", false, true, false, 1, {0, 0, 0}, 0, {0, 0, 0}, {0, 0, 0}},
        {"speed at rest", false, true, true, 5, {0, 0, 0}, 0, {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : kCases) {
        for (const bool texFirst : {false, true}) {
            for (const bool quads : {true, false}) {
                SCOPED_TRACE(std::string(c.sName) + (texFirst ? ", texture first" : ", position first") +
                             (quads ? ", quads" : ", triangles"));
                PV::Setup setup = QuadSetup();
                // Rotation wins when several flags are set: the row with all three expects the
                // same corners as the plain rotated one.
                setup.eOrientation = PV::ChooseOrientation(c.bRotate, c.bVelocityOriented, c.bVelocityScaled);
                // Caps the stretch along the velocity. At speed 3 and size 2, a cap of 2 gives a
                // half length of 2 x 2 = 4, while a cap of 5 leaves 2 x 3 = 6. The row without
                // speed scaling stays at 2.
                setup.fMaxVelocityScale = c.fMaxVelocityScale;
                setup.bTexCoordFirst = texFirst;
                setup.bQuads = quads;
                GFXParticle particle = QuadParticle(p, 2.0f);
                particle.vVelocity = c.vVelocity;
                particle.iAngle = c.iAngle;
                // A second particle checks the step from one particle's vertices to the next.
                GFXParticle other = QuadParticle(Vector3(-5, 0, 0), 1.0f);
                other.vVelocity = Vector3(4, 0, 0);
                const std::vector<u8> bytes = WriteQuads(setup, {particle, other});
                EXPECT_TRUE(QuadCorners(bytes, 0, texFirst, quads, p, c.vX, c.vY));
                // The last vertex of the second particle, 2 x 4 - 1 = 7 or 2 x 6 - 1 = 11. Its
                // colour lands there only if the writer advanced by the right number of vertices.
                const QuadVertex last = ReadQuadVertex(bytes, quads ? 7 : 11, texFirst);
                EXPECT_EQ(std::memcmp(last.aColor, "\x10\x20\x30\x40", 4), 0);
            }
        }
    }
}

TEST(GFXParticleVerticesTest, CustomAxesAndTheObjectSpaceTurnGiveTheFrame) {
    // In each row right x up = forward, so a change to the frame must keep that handedness. A
    // custom axis becomes the forward vector, and (0, -1, 0) gives the same frame as (0, 1, 0).
    const Vector3 cx(1, 0, 0), cy(0, 1, 0), cz(0, 0, 1);
    const struct {
        const char* sName;
        bool bCustom;
        Vector3 vAxis;
        Vector3 vRight, vUp, vForward;
    } kCases[] = {
        {"camera", false, {0, 1, 0}, cx, cy, cz},
        {"up", true, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"down is up", true, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"x", true, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {"z", true, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.sName);
        Vector3 r, u, f;
        // The null matrix leaves the frame in the space the camera vectors are given in.
        PV::ComputeAxes(cx, cy, cz, c.bCustom, c.vAxis, nullptr, r, u, f);
        EXPECT_TRUE(VectorsNear(r, c.vRight, 1e-6f));
        EXPECT_TRUE(VectorsNear(u, c.vUp, 1e-6f));
        EXPECT_TRUE(VectorsNear(f, c.vForward, 1e-6f));
    }
    // An object scaled by (1/2, 1/3, 1/4): its inverse scales the frame into the object's space.
    Matrix44 inverse;
    inverse.CreateIdentity();
    inverse.m[0] = 2;
    inverse.m[5] = 3;
    inverse.m[10] = 4;
    Vector3 r, u, f;
    // The result isn't normalised again. The length of 2 along x is what the object's own scale of
    // 1/2 brings back to 1 when the quad is drawn.
    PV::ComputeAxes(cx, cy, cz, false, cy, &inverse, r, u, f);
    EXPECT_TRUE(VectorsNear(r, Vector3(2, 0, 0), 1e-6f));
    EXPECT_TRUE(VectorsNear(u, Vector3(0, 3, 0), 1e-6f));
    EXPECT_TRUE(VectorsNear(f, Vector3(0, 0, 4), 1e-6f));
}

// The longer side keeps factor 1 and width over height equals the aspect: 2 gives 1 by 0.5, and
// 0.5 gives 0.5 by 1. A quad therefore never grows beyond the particle's size in these cases.
TEST(GFXParticleVerticesTest, AspectRatioShortensTheNarrowerSide) {
    const struct {
        float fAspect, fWidth, fHeight;
    } kCases[] = {{2.0f, 1.0f, 0.5f}, {0.5f, 0.5f, 1.0f}, {1.0f, 1.0f, 1.0f}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fAspect);
        PV::Setup setup = QuadSetup();
        PV::ComputeAspectFactors(c.fAspect, setup.fWidth, setup.fHeight);
        EXPECT_FLOAT_EQ(setup.fWidth, c.fWidth);
        EXPECT_FLOAT_EQ(setup.fHeight, c.fHeight);
        // The half extents of a billboard of size 2 follow the factors.
        const std::vector<u8> bytes = WriteQuads(setup, {QuadParticle(Vector3(0, 0, 0), 2.0f)});
        EXPECT_TRUE(QuadCorners(bytes, 0, false, true, Vector3(0, 0, 0), Vector3(2 * c.fWidth, 0, 0),
                                Vector3(0, 2 * c.fHeight, 0)));
    }
}

TEST(GFXParticleVerticesTest, OpacityScalesOnlyTheAlphaAndTruncates) {
    const struct {
        u32 iColor;
        float fOpacity;
        bool bSwap;
        u32 iBytes;
    } kCases[] = {
        {0x102030FFu, 0.5f, false, 0x1020307Fu}, {0x102030FFu, 0.999999f, false, 0x102030FFu},
        {0x102030FFu, 1.0f, false, 0x102030FFu}, {0x102030C8u, 0.25f, false, 0x10203032u},
        {0x102030FFu, 0.0f, false, 0x10203000u}, {0x102030FFu, -1.0f, false, 0x10203000u},
        {0x102030FFu, 0.5f, true, 0x3020107Fu},  {0x102030FFu, 1.0f, true, 0x302010FFu},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.iColor << " x " << c.fOpacity);
        EXPECT_EQ(PV::PackColor(c.iColor, c.fOpacity, c.bSwap), c.iBytes);
        PV::Setup setup = QuadSetup();
        setup.fOpacity = c.fOpacity;
        setup.bSwapRedBlue = c.bSwap;
        GFXParticle particle = QuadParticle(Vector3(0, 0, 0), 1.0f);
        particle.oColor = GFXColor(c.iColor);
        const QuadVertex v = ReadQuadVertex(WriteQuads(setup, {particle}), 2, false);
        // Rebuilds the value from memory order, first byte highest, so the written vertex is held
        // to the same number as PackColor.
        EXPECT_EQ(u32(v.aColor[0]) << 24 | u32(v.aColor[1]) << 16 | u32(v.aColor[2]) << 8 | v.aColor[3], c.iBytes);
    }
}

TEST(GFXParticleVerticesTest, SheetFramesFollowAgeOrLifeWithGuards) {
    // A sheet needs at least one column and one row, and more than one frame in all. A zero count
    // means no sheet, whatever the other count is.
    EXPECT_FALSE(PV::UsesSheet(1, 1));
    EXPECT_TRUE(PV::UsesSheet(2, 1));
    EXPECT_TRUE(PV::UsesSheet(1, 2));
    EXPECT_FALSE(PV::UsesSheet(0, 3));
    EXPECT_FALSE(PV::UsesSheet(3, 0));
    // Converting a NaN, an infinity or an out-of-range float to an integer is undefined in C++, so
    // such ages must be caught before the frame is computed.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // By age the frame is the whole part of age x frequency x frames, modulo frames: 0.5 x 3 x 4 =
    // 6 gives 2, and 1.1 x 4 = 4.4 wraps to 0. By life the age is first divided by the life: 4 / 8
    // x 4 = 2, while 8 / 8 x 4 = 4 wraps to 0. A life of 0 or a frame count of 0 would be a zero
    // divisor, and both give frame 0.
    const struct {
        const char* sName;
        float fAge;
        u8 iLife;
        u32 iFrames;
        float fFrequency;
        bool bLifeTime;
        u32 iFrame;
    } kCases[] = {
        {"age", 0.5f, 8, 4, 1.0f, false, 2},
        {"age wraps", 1.1f, 8, 4, 1.0f, false, 0},
        {"frequency", 0.5f, 8, 4, 3.0f, false, 2},
        {"life half", 4.0f, 8, 4, 1.0f, true, 2},
        {"life end", 8.0f, 8, 4, 1.0f, true, 0},
        {"life 0", 4.0f, 0, 4, 1.0f, true, 0},
        {"not a number", nan, 8, 4, 1.0f, false, 0},
        {"negative", -3.0f, 8, 4, 1.0f, false, 0},
        {"infinite", infinity, 8, 4, 1.0f, false, 0},
        // Past the 32-bit range the product is whole: its remainder.
        {"past 32 bits", 8589934592.0f, 8, 4, 1.0f, false, 0},
        {"no frames", 1.0f, 8, 0, 1.0f, false, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.sName);
        EXPECT_EQ(PV::ComputeSheetFrame(c.fAge, c.iLife, c.iFrames, c.fFrequency, c.bLifeTime), c.iFrame);
    }
}

TEST(GFXParticleVerticesTest, SheetCoordinatesStartTopLeftAndRunAlongRows) {
    // 2 x 2 frames: frame 0 is the top left cell, 1 top right, 2 bottom left, 3 bottom right.
    const struct {
        // With frequency 1 and four frames, the ages 0.1, 0.3, 0.6 and 0.9 give 0.4, 1.2, 2.4 and
        // 3.6, so frames 0 to 3 in turn. V is 1 at the top of the sheet, so the first row spans
        // 0.5 to 1.
        float fAge;
        float fLeft, fRight, fBottom, fTop;
    } kCases[] = {
        {0.1f, 0, 0.5f, 0.5f, 1}, {0.3f, 0.5f, 1, 0.5f, 1}, {0.6f, 0, 0.5f, 0, 0.5f}, {0.9f, 0.5f, 1, 0, 0.5f}};
    for (const bool quads : {true, false}) {
        for (const auto& c : kCases) {
            SCOPED_TRACE(::testing::Message() << c.fAge << (quads ? " quads" : " triangles"));
            PV::Setup setup = QuadSetup();
            setup.bQuads = quads;
            setup.bTexCoordFirst = true;
            setup.bSheet = true;
            setup.iSheetColumns = setup.iSheetRows = 2;
            setup.fSheetFrequency = 1.0f;
            GFXParticle particle = QuadParticle(Vector3(0, 0, 0), 1.0f);
            particle.fAge = c.fAge;
            const std::vector<u8> bytes = WriteQuads(setup, {particle});
            // Same corner order as the positions, with U growing along X and V along Y. The last
            // two entries repeat corners 0 and 2 for the second triangle.
            const float expected[6][2] = {{c.fLeft, c.fBottom}, {c.fRight, c.fBottom}, {c.fRight, c.fTop},
                                          {c.fLeft, c.fTop},    {c.fLeft, c.fBottom},  {c.fRight, c.fTop}};
            for (u32 k = 0; k < (quads ? 4u : 6u); ++k) {
                const QuadVertex v = ReadQuadVertex(bytes, k, true);
                EXPECT_FLOAT_EQ(v.aTexCoord[0], expected[k][0]) << "corner " << k;
                EXPECT_FLOAT_EQ(v.aTexCoord[1], expected[k][1]) << "corner " << k;
            }
        }
    }
    // Without a sheet the coordinates are left as they were.
    const std::vector<u8> bytes = WriteQuads(QuadSetup(), {QuadParticle(Vector3(0, 0, 0), 1.0f)});
    const QuadVertex v = ReadQuadVertex(bytes, 0, false);
    u8 raw[8];
    // Compared as bytes, since the filler is a pattern and not a meaningful coordinate. Write
    // skips these eight bytes when bSheet is off, so whatever the buffer held before stays in
    // them.
    std::memcpy(raw, v.aTexCoord, 8);
    for (const u8 b : raw) EXPECT_EQ(b, 0xEE);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
