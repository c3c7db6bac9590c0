// The distortion passes on llvmpipe, every pixel against the displacement evaluated on the
// processor: the wave with its clamps and still borders, the offset map, a grid and a mesh drawn in
// place of the quad (with and without programs) and the head-mounted display warp.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>

#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceSfxFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

using namespace SfxTest;
// Draws the distortion passes over small ramp textures and compares the target, pixel by pixel,
// with formulas computed here. MakeSource keeps the texels on the processor beside the texture
// made from them, so one DistortionSource feeds both the pass and the expectation. Wave, the
// offset-map lambda and the warp lambda turn a pixel centre into a displaced coordinate and read
// the texels there with linear filtering. A wave test must call SetTime before it draws, since the
// phase depends on the device time. The last test draws nothing: it compares snapshots of the
// context around passes that refuse.
typedef GFXDevice Device;
typedef GFXVertexBuffer VB;
typedef GFXIndexBuffer IB;

// One full turn in radians, so a frequency counts turns per second: frequency 1 at 0.3 seconds
// gives a phase of about 1.885.
constexpr float kTwoPi = 6.283185307f;

// Smooth ramps: a small error in a displaced coordinate moves the colour by little.
std::vector<u8> Ramps(int width, int height) {
    // Both sizes must be at least 2, because the ramps divide by width - 1 and height - 1. At 16
    // texels one step of red is exactly 255 / 15 = 17.
    std::vector<u8> texels(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            u8* t = &texels[(size_t(y) * width + x) * 4];
            t[0] = u8(x * 255 / (width - 1));
            t[1] = u8(y * 255 / (height - 1));
            t[2] = u8((x + y) * 255 / (width + height - 2));
            // Alpha falls from 255 in the first column to 55 in the last. It stays above 0 and
            // varies along x, which lets the interpolation test see it as a blend weight.
            t[3] = u8(255 - x * 200 / (width - 1));
        }
    return texels;
}

// The quad coordinate of the centre of pixel i.
float Centre(int i) { return (i + 0.5f) / kSize; }

// Holds the same picture twice, as texels for the expectation and as the device's texture.
// pTexture points into the fixture's aTextures and is not owned, so it must not be used once the
// fixture is gone.
struct DistortionSource {
    int iWidth;
    int iHeight;
    std::vector<u8> aTexels;
    const GFXRenderTexture* pTexture;

    // The source at quad coordinates (u, v), linearly filtered.
    Color At(float u, float v) const { return Bilinear(aTexels, iWidth, iHeight, u * iWidth, v * iHeight); }
};

// The wave's sample of pixel (x, y).
Color Wave(const DistortionSource& source, int x, int y, float amplitude, float frequency, float tiling,
           float seconds) {
    // The phase is added to both angles below, so time shifts the pattern equally along u and v.
    const float u = Centre(x), v = Centre(y), phase = frequency * kTwoPi * seconds;
    const float ax = u * tiling + phase, ay = v * tiling + phase;
    // Each sum lies between -2 and 2, so amplitude 1 can move a sample by up to two whole
    // pictures. Bilinear then clamps the coordinate to the edge texels.
    const float wx = std::cos(ax) + std::sin(ay), wy = std::sin(ax) + std::cos(ay);
    // The fade is 1 in the middle of an axis and 0 at its two ends. Pixel 0 has u = 1/32, which
    // gives 1 - |2/32 - 1| = 1/16.
    const float ex = 1 - std::fmin(1.0f, std::fabs(2 * u - 1)), ey = 1 - std::fmin(1.0f, std::fabs(2 * v - 1));
    // With amplitude 0.05, frequency 1, tiling 3 and 0.3 seconds, pixel (8, 8) has u = v = 0.53125
    // and both angles about 3.479. The sums are about -1.274 and the fades 0.9375, so the sample
    // moves by about -0.06 on each axis, a little under one texel of a 16 x 16 source.
    return source.At(u + wx * ex * amplitude, v + wy * ey * amplitude);
}

class SfxDistortionGL : public SfxGL {
protected:
    // The texture is made after the record is filled, from the record's own texels, so both copies
    // start from the same bytes. A size that is not a power of two, such as 24 x 20, gives a
    // rectangle texture.
    DistortionSource MakeSource(int width, int height) {
        DistortionSource source = {width, height, Ramps(width, height), nullptr};
        source.pTexture = Texture(width, height, source.aTexels);
        return source;
    }
    // The device time of the next passes.
    void SetTime(float seconds) {
        // The clock is a lambda without captures, so the value it returns has to live in static
        // storage.
        static float clock = 0.0f;
        clock = seconds;
        oDevice.SetClock([] { return clock; });
        // The given clock is installed only around the swap, which is where the device takes up
        // the time that the later passes use. A failed assertion in here leaves only this method,
        // not the test that called it.
        ASSERT_TRUE(oDevice.Swap());
        oDevice.SetClock(nullptr);
        ASSERT_TRUE(oDevice.SetRenderTarget(oDevice.GetMainRenderTarget()));
    }
    // A buffer of positions and coordinates; the caller releases it.
    static VB* Vertices(const std::vector<std::array<float, 4>>& vertices) {
        VB* buffer = nullptr;
        // EXPECT is used because gtest's ASSERT macros need a function that returns void. The
        // buffer must be locked before its components are addressed.
        EXPECT_TRUE(VB::Create(VB::kFormatPositionTex, VB::kUsageSystemMemory, 0, u32(vertices.size()), &buffer));
        EXPECT_TRUE(buffer->Lock(VB::kLockWrite, 0, 0, VB::kLockOptionNone));
        for (u32 i = 0; i < vertices.size(); ++i) {
            const float position[3] = {vertices[i][0], vertices[i][1], 0.0f};
            const float coordinate[2] = {vertices[i][2], vertices[i][3]};
            std::memcpy(buffer->GetLockedComponent<float>(VB::kPosition, i), position, sizeof(position));
            std::memcpy(buffer->GetLockedComponent<float>(VB::kTexCoord0, i), coordinate, sizeof(coordinate));
        }
        buffer->Unlock();
        return buffer;
    }
    // As with Vertices, the caller owns the one reference returned and has to release it.
    static IB* Indices(const std::vector<u32>& values) {
        IB* buffer = nullptr;
        EXPECT_TRUE(IB::Create(2, IB::kUsageSystemMemory, 0, u32(values.size()), &buffer));
        EXPECT_TRUE(buffer->Lock(IB::kLockWrite, 0, 0, IB::kLockOptionNone));
        for (u32 i = 0; i < values.size(); ++i) buffer->SetLockedIndex(i, values[i]);
        buffer->Unlock(true);
        return buffer;
    }
};

TEST_F(SfxDistortionGL, TheWaveMovesTheSampleByItsClampedSettingsAndKeepsTheBorders) {
    const DistortionSource square = MakeSource(kSize, kSize), rectangle = MakeSource(24, 20);
    ASSERT_TRUE(rectangle.pTexture->bRectangle);
    SetTime(0.3f);
    // Each row holds the settings passed to the device and the settings the expectation uses. They
    // differ where the pass limits its input: amplitude 2 is compared with a wave of amplitude 1.
    // Rows refer to the sources above by reference, so both must outlive the table.
    const struct {
        const char* sName;
        const DistortionSource& oSource;
        float fAmplitude, fFrequency, fTiling;  // given
        float fA, fF, fT;                       // as drawn
    } kCases[] = {
        {"plain", square, 0.05f, 1.0f, 3.0f, 0.05f, 1.0f, 3.0f},
        {"rectangle", rectangle, 0.04f, 2.0f, 7.0f, 0.04f, 2.0f, 7.0f},
        {"amplitude 2 as 1", square, 2.0f, 0.5f, 2.0f, 1.0f, 0.5f, 2.0f},
        {"frequency 20 as 10", square, 0.05f, 20.0f, 2.0f, 0.05f, 10.0f, 2.0f},
        {"tiling 0 as 0.1", square, 0.2f, 1.0f, 0.0f, 0.2f, 1.0f, 0.1f},
        {"negatives as 0 and 0.1", square, -1.0f, -3.0f, -5.0f, 0.0f, 0.0f, 0.1f},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.sName);
        ClearTarget(0);
        ASSERT_TRUE(Run([&] {
            // kWrite leaves blending off, so the sampled colour and alpha reach the target unmixed
            // and all four channels can be compared.
            return oDevice.DrawSfxDistortion(c.oSource.pTexture, kWrite, 1.0f, c.fAmplitude, c.fFrequency, c.fTiling);
        }));
        EXPECT_TRUE(Frame([&](int x, int y) { return Wave(c.oSource, x, y, c.fA, c.fF, c.fT, 0.3f); }, 3.0f));
    }
}

TEST_F(SfxDistortionGL, TheWaveFadesOutAtTheBordersAndBlendsByTheFactor) {
    // The fade is 0 on the quad's border: the outer ring of pixels moves across the border by at
    // most 1/16 of the wave, where a full wave of amplitude 1 would move it by up to 2.
    const DistortionSource source = MakeSource(kSize, kSize);
    SetTime(1.7f);
    ClearTarget(RGBA(0, 0, 0, 255));
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxDistortion(source.pTexture, kWrite, 1.0f, 1.0f, 10.0f, 50.0f); }));
    // Walks the bottom, left, top and right edges at once and meets each corner twice. The fade is
    // per axis: in the left column u hardly moves, while v still swings fully around the middle of
    // the edge.
    for (int i = 0; i < kSize; ++i)
        for (const auto& p : {std::make_pair(i, 0), std::make_pair(0, i), std::make_pair(i, kSize - 1),
                              std::make_pair(kSize - 1, i)}) {
            const Color got = Pixel(p.first, p.second),
                        want = Wave(source, p.first, p.second, 1.0f, 10.0f, 50.0f, 1.7f);
            // The expectation needs no clamp to 0..1 here, because filtering texel values cannot
            // leave that range.
            for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(got.f[ch], want.f[ch], 3.0f / 255) << p.first << "," << p.second;
        }

    // Interpolated over the frame by the factor.
    const Color frame = Bytes(RGBA(0, 0, 0, 255));
    ClearTarget(RGBA(0, 0, 0, 255));
    ASSERT_TRUE(Run([&] {
        return oDevice.DrawSfxDistortion(source.pTexture, Device::kSfxBlendInterpolate, 0.5f, 0.0f, 0.0f, 1.0f);
    }));
    // Amplitude 0 leaves the samples at the pixel centres, and the weight of the mix is the
    // sampled alpha. In the last column alpha is 55 / 255, about 0.216, so red 255 over black
    // becomes 55, and the result's alpha is 0.216 x 0.216 + 1 x 0.784, about 0.831.
    EXPECT_TRUE(Frame([&](int x, int y) {
        const Color s = source.At(Centre(x), Centre(y));
        Color out;
        for (int ch = 0; ch < 4; ++ch) out.f[ch] = s.f[ch] * s.f[3] + frame.f[ch] * (1 - s.f[3]);
        return out;
    }));
}

TEST_F(SfxDistortionGL, TheMapMovesTheSampleAroundItsMiddleValue) {
    const DistortionSource square = MakeSource(kSize, kSize), rectangle = MakeSource(24, 20);
    // A uniform 127 moves nothing.
    const GFXRenderTexture* still = Texture(4, 4, std::vector<u8>(4 * 4 * 4, 127));
    // The byte 127 is the exact zero of the map, since 2 x 127 / 255 - 254 / 255 = 0. Amplitude
    // 0.5 therefore has nothing to scale, whatever the map's scale and shift.
    for (const DistortionSource* source : {&square, &rectangle}) {
        ClearTarget(0);
        ASSERT_TRUE(Run([&] {
            return oDevice.DrawSfxDistortionMap(source->pTexture, kWrite, 1.0f, 0.5f, still, 0.3f, 0.1f, 3.0f, 2.0f,
                                                0, 1);
        }));
        EXPECT_TRUE(Frame([&](int x, int y) { return source->At(Centre(x), Centre(y)); }, 1.0f));
    }

    // An 8 x 2 map: columns alternate between 191 and 63 in red, green 127 + 4 × column; read at
    // twice the scale shifted by a quarter, repeated along u and clamped along v.
    const int mw = 8, mh = 2;
    // Only red and green carry offsets. Green peaks at 127 + 28 + 30 = 185, so no value wraps in
    // its byte.
    std::vector<u8> map(mw * mh * 4);
    for (int y = 0; y < mh; ++y)
        for (int x = 0; x < mw; ++x) {
            u8* t = &map[(size_t(y) * mw + x) * 4];
            t[0] = u8(x % 2 ? 63 : 191), t[1] = u8(127 + 4 * x + 30 * y), t[2] = 0, t[3] = 255;
        }
    const GFXRenderTexture* offsets = Texture(mw, mh, map);
    // 2 repeats the map along u and 1 clamps it. The two pictures part at pixel 6, where column 8
    // is reached: repeated it is column 0, clamped it is column 7.
    for (const u8 clampU : {u8(2), u8(1)}) {
        SCOPED_TRACE(clampU == 1 ? "clamped" : "repeated");
        ClearTarget(0);
        ASSERT_TRUE(Run([&] {
            return oDevice.DrawSfxDistortionMap(square.pTexture, kWrite, 1.0f, 0.1f, offsets, 0.25f, 0.0f, 2.0f,
                                                3.0f, clampU, 1);
        }));
        EXPECT_TRUE(Frame([&](int x, int y) {
            const float u = Centre(x), v = Centre(y);
            // With these numbers s is 2.5 + x, so each pixel lands on the centre of a map column,
            // from 2 up to 17 on a map of 8.
            float s = (u * 2.0f + 0.25f) * mw;
            const float t = v * 3.0f * mh;
            // Repeat folds the tap pair back into the map; clamping holds it at the edge.
            const float x0 = std::floor(s - 0.5f), fx = s - 0.5f - x0;
            Color m;
            for (int ch = 0; ch < 2; ++ch) {
                float sum = 0;
                for (int k = 0; k < 2; ++k) {
                    int col = int(x0) + k;
                    // The second modulo is for columns left of the map: -1 % 8 is -1 in C++, and
                    // adding 8 before the next modulo gives column 7.
                    col = clampU == 1 ? (col < 0 ? 0 : (col >= mw ? mw - 1 : col)) : ((col % mw) + mw) % mw;
                    // Reading at col + 0.5 makes the horizontal weight inside Bilinear zero, so
                    // that call filters only along v, where clamping is wanted. The blend along u
                    // is done here because Bilinear cannot repeat.
                    const Color c = Bilinear(map, mw, mh, col + 0.5f, t);
                    sum += c.f[ch] * (k ? fx : 1 - fx);
                }
                m.f[ch] = sum;
            }
            // Red 191 decodes to 128 / 255, about 0.502, and red 63 to the negative of it. Scaled
            // by 0.1 that is 0.05 of the picture, or 0.8 texel to the right or left.
            const float ou = m.f[0] * 2 - 254.0f / 255, ov = m.f[1] * 2 - 254.0f / 255;
            return square.At(u + 0.1f * ou, v + 0.1f * ov);
        }, 3.0f));
    }
    // Unit 1 is left empty and clamped again.
    const GFXDeviceContext::TextureUnit& unit = pContext->aTextureUnits[1];
    EXPECT_EQ(unit.pTextureNames, nullptr);
    EXPECT_EQ(unit.eWrapU, u32(Context::kWrapClampToEdge));
    EXPECT_EQ(unit.eWrapV, u32(Context::kWrapClampToEdge));
}

TEST_F(SfxDistortionGL, AGridOrAMeshReplacesTheQuadForOneDraw) {
    const DistortionSource square = MakeSource(kSize, kSize), rectangle = MakeSource(24, 20);
    // The picture mirrored left to right: a grid of two triangles, the mesh of four corners.
    VB* grid = Vertices({{0, 0, 1, 0}, {1, 0, 0, 0}, {1, 1, 0, 1}, {0, 0, 1, 0}, {1, 1, 0, 1}, {0, 1, 1, 1}});
    VB* corners = Vertices({{0, 0, 1, 0}, {1, 0, 0, 0}, {1, 1, 0, 1}, {0, 1, 1, 1}});
    // These six indices spell out the same two triangles as the grid, so one expected picture
    // serves both draws.
    IB* indices = Indices({0, 1, 2, 0, 2, 3});
    for (const bool programs : {true, false}) {
        oDevice.oInput.bProgrammableVertex = oDevice.oInput.bProgrammableFragment = programs ? 1 : 0;
        for (const DistortionSource* source : {&square, &rectangle}) {
            for (const bool mesh : {false, true}) {
                SCOPED_TRACE(testing::Message() << (programs ? "programs " : "fixed function ")
                                                << (source == &square ? "2D " : "rectangle ") << (mesh ? "mesh" : "grid"));
                ClearTarget(0);
                // The bracket is opened by hand instead of through Run, because the buffer and
                // texture unit it sets up must be noted before the pass and compared again before
                // the bracket closes.
                ASSERT_TRUE(oDevice.DrawSfxBegin());
                const GFXVertexBuffer* quad = oDevice.oDraw.pVertexBuffer;
                // A copy, not a reference: the pass writes to the live unit, and a reference would
                // show the new values on both sides of the comparison.
                const GFXDeviceContext::TextureUnit before = pContext->aTextureUnits[0];
                ASSERT_TRUE(mesh ? oDevice.DrawSfxDistortionMesh(source->pTexture, corners, indices)
                                 : oDevice.DrawSfxDistortionGrid(source->pTexture, grid));
                // The quad is back; without programs so is unit 0's stage.
                EXPECT_EQ(oDevice.oDraw.pVertexBuffer, quad);
                EXPECT_EQ(oDevice.oDraw.pIndexBuffer, nullptr);
                const GFXDeviceContext::TextureUnit& after = pContext->aTextureUnits[0];
                if (!programs) {
                    EXPECT_EQ(after.eColorOp, before.eColorOp);
                    EXPECT_EQ(after.eColorArg0, before.eColorArg0);
                    EXPECT_EQ(after.bTextureMatrix, 0u);
                }
                EXPECT_TRUE(oDevice.DrawSfxEnd());
                EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
                // The buffers give u = 1 at the left edge, so pixel 0 reads u = 31/32. A draw that
                // fell back to the plain quad would show the ramps unmirrored.
                EXPECT_TRUE(Frame([&](int x, int y) { return source->At(1 - Centre(x), Centre(y)); }, 2.0f));
            }
        }
    }
    oDevice.oInput.bProgrammableVertex = oDevice.oInput.bProgrammableFragment = 1;
    // A count of 1 means the draws kept no reference of their own, so the Release below gives up
    // the last one.
    EXPECT_EQ(grid->GetRefCount(), 1u);
    EXPECT_EQ(indices->GetRefCount(), 1u);
    grid->Release();
    corners->Release();
    indices->Release();
}

TEST_F(SfxDistortionGL, TheWarpKeepsEachEyeInItsHalf) {
    const DistortionSource source = MakeSource(32, 24);
    ASSERT_TRUE(source.pTexture->bRectangle);
    // One eye covers half the width and the full height, so f is the ratio of its half extents: 8
    // texels by 12, or 2/3. Dividing ty by f and multiplying by it again later makes the radius
    // round in texels when both input scales are equal.
    const float w = 32, h = 24, f = (0.25f * w) / (0.5f * h);
    // The warp of pixel (x, y) evaluated in texels; alpha 0.
    const auto warp = [&](int x, int y, Vector2 lens, Vector2 screen, Vector2 scaleIn, Vector2 scale, Vector4 k,
                          bool* nearEdge) {
        const float px = Centre(x) * w, py = Centre(y) * h, lx = lens.x * w, ly = lens.y * h;
        const float tx = (px - lx) * scaleIn.x / w, ty = (py - ly) * scaleIn.y / h / f;
        const float r2 = tx * tx + ty * ty;
        const float factor = k.x + k.y * r2 + k.z * r2 * r2 + k.w * r2 * r2 * r2;
        // In the barrel case pixel (15, 8) lies at (31, 12.75) in texels, with the lens at (22.4,
        // 10.8). This gives tx = 1.075, ty about 0.244, r2 about 1.215 and a factor of about
        // 1.675. qx is then about 33.9, beyond the eye's right edge at 32, so the pixel is black.
        const float qx = tx * factor * scale.x * w + lx, qy = ty * factor * scale.y * h * f + ly;
        const float x0 = (screen.x - 0.25f) * w, x1 = (screen.x + 0.25f) * w;
        const float y0 = (screen.y - 0.5f) * h, y1 = (screen.y + 0.5f) * h;
        *nearEdge = std::fabs(qx - x0) < 0.01f || std::fabs(qx - x1) < 0.01f || std::fabs(qy - y0) < 0.01f ||
                    std::fabs(qy - y1) < 0.01f;
        Color c = {{0, 0, 0, 0}};
        if (qx >= x0 && qx <= x1 && qy >= y0 && qy <= y1) c = Bilinear(source.aTexels, 32, 24, qx, qy);
        c.f[3] = 0;
        return c;
    };
    const struct {
        const char* sName;
        Vector2 vLens, vScreen, vScaleIn, vScale;
        Vector4 vWarp;
    } kCases[] = {
        {"left eye unwarped", Vector2(0.25f, 0.5f), Vector2(0.25f, 0.5f), Vector2(1, 1), Vector2(1, 1),
         Vector4(1, 0, 0, 0)},
        {"right eye barrel", Vector2(0.7f, 0.45f), Vector2(0.75f, 0.5f), Vector2(4, 2), Vector2(0.2f, 0.45f),
         Vector4(1, 0.22f, 0.24f, 0.03f)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.sName);
        // The clear value 9 is further from 0 than the tolerance of 2, so a black pixel that the
        // warp failed to write would be noticed.
        ClearTarget(RGBA(9, 9, 9, 9));
        ASSERT_TRUE(Run([&] {
            return oDevice.DrawSfxHMDWarp(source.pTexture, c.vLens, c.vScreen, c.vScaleIn, c.vScale, c.vWarp);
        }));
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                bool nearEdge = false;
                const Color want = warp(x, y, c.vLens, c.vScreen, c.vScaleIn, c.vScale, c.vWarp, &nearEdge);
                // Within 0.01 texel of the eye's edge, rounding alone decides between picture and
                // black, so neither answer can be demanded.
                if (nearEdge) continue;
                const Color got = Pixel(x, y);
                for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(got.f[ch], want.f[ch], 2.0f / 255) << x << "," << y;
            }
    }
    // The left eye's case drew the source's left half and black beside it.
    ClearTarget(RGBA(9, 9, 9, 9));
    ASSERT_TRUE(Run([&] {
        return oDevice.DrawSfxHMDWarp(source.pTexture, Vector2(0.25f, 0.5f), Vector2(0.25f, 0.5f), Vector2(1, 1),
                                      Vector2(1, 1), Vector4(1, 0, 0, 0));
    }));
    // Checked without the warp lambda: the identity warp leaves pixel 7 at texel coordinate 15,
    // inside the half that ends at 16, while pixel 8 lies at 17.
    EXPECT_TRUE(Frame([&](int x, int y) {
        Color c = x < kSize / 2 ? source.At(Centre(x), Centre(y)) : Color{{0, 0, 0, 0}};
        c.f[3] = 0;
        return c;
    }));
}

TEST_F(SfxDistortionGL, PassesWithoutTheirInputsDrawNothingAndChangeNothing) {
    const DistortionSource square = MakeSource(kSize, kSize);
    const GFXRenderTexture* map = Texture(4, 4, std::vector<u8>(64, 127));
    VB* grid = Vertices({{0, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 1}});
    // One bracket spans all the refused passes, so whatever the bracket itself sets is already in
    // the first snapshot.
    ASSERT_TRUE(oDevice.DrawSfxBegin());
    const std::pair<const char*, std::function<bool()>> kCases[] = {
        {"wave without a source", [&] { return oDevice.DrawSfxDistortion(nullptr, kWrite, 1, 0.1f, 1, 1); }},
        {"map without its map",
         [&] { return oDevice.DrawSfxDistortionMap(square.pTexture, kWrite, 1, 0.1f, nullptr, 0, 0, 1, 1, 1, 1); }},
        {"map without a source",
         [&] { return oDevice.DrawSfxDistortionMap(nullptr, kWrite, 1, 0.1f, map, 0, 0, 1, 1, 1, 1); }},
        {"grid without its buffer", [&] { return oDevice.DrawSfxDistortionGrid(square.pTexture, nullptr); }},
        {"grid without a source", [&] { return oDevice.DrawSfxDistortionGrid(nullptr, grid); }},
        {"mesh without a subset", [&] { return oDevice.DrawSfxDistortionMesh(square.pTexture, grid, nullptr); }},
        {"warp of a 2D source",
         [&] {
             return oDevice.DrawSfxHMDWarp(square.pTexture, Vector2(0.25f, 0.5f), Vector2(0.25f, 0.5f),
                                           Vector2(1, 1), Vector2(1, 1), Vector4(1, 0, 0, 0));
         }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.first);
        // A fresh snapshot for each case ties a change to the pass that made it. It covers the
        // desired state, programs, constants, dirty ranges and texture units.
        const ContextState before(*pContext);
        EXPECT_FALSE(c.second());
        EXPECT_TRUE(ContextState(*pContext) == before);
    }
    // The wave, the map and the warp need programs.
    oDevice.oInput.bProgrammableFragment = 0;
    // Taken after the switch is cleared, and the inputs below are complete, so the missing program
    // support is what makes both passes refuse.
    const ContextState before(*pContext);
    EXPECT_FALSE(oDevice.DrawSfxDistortion(square.pTexture, kWrite, 1, 0.1f, 1, 1));
    EXPECT_FALSE(oDevice.DrawSfxDistortionMap(square.pTexture, kWrite, 1, 0.1f, map, 0, 0, 1, 1, 1, 1));
    EXPECT_TRUE(ContextState(*pContext) == before);
    EXPECT_TRUE(oDevice.DrawSfxEnd());
    grid->Release();
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
