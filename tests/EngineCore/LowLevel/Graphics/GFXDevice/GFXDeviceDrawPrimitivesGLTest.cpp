// The device's draw of its current per-draw inputs on Mesa's llvmpipe: vertex and index buffers
// (on the GPU or in system memory), the shadow-pass index count, the range of a shared dynamic
// buffer, instances, the frame statistics, rejected inputs and the release of the resources; the
// calls of a draw that changes nothing, and the state sent again after texture work.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXResourceContext.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDeviceGLFixture.h"
#include "tests/support/RecordingGLDriver.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Each GL test here puts inputs on the device, calls DrawPrimitives and judges the result by
// pixels read back from the 16 x 16 surface, by the frame statistics or by recorded GL calls. The
// fixture supplies a two-triangle buffer whose halves differ in colour, so a single pixel from
// each half tells which triangle was drawn. Restart must come before the inputs are set, because
// it releases them along with clearing the surface and the statistics. Two tests at the end use
// devices of their own without the fixture, one for draws that must do nothing and one for the
// time a swap records.
typedef GFXDeviceContext Context;
typedef Context::StreamSet Streams;
typedef GFXVertexBuffer VB;
typedef GFXIndexBuffer IB;

// Colours are packed with red in the top byte and alpha in the lowest, the order Pixel() returns,
// so they compare directly with a pixel read back.
const u32 kRed = 0xFF0000FFu;
const u32 kGreen = 0x00FF00FFu;
const u32 kBlack = 0x000000FFu;

// Holds the device and the context of its main render target for each test. Buffers made by the
// helpers come back with one reference that belongs to the test, while the device takes its own
// when a buffer becomes current.
class DrawPrimitivesGL : public GFXDeviceGLTest {
protected:
    void SetUp() override {
        GFXDeviceGLTest::SetUp();
        // The device is published before the tests create a buffer, since VB::Create and
        // IB::Create take no device argument.
        GFXResourceContext::SetDevice(&oDevice);
        ASSERT_TRUE(oDevice.SetRenderTarget(oDevice.GetMainRenderTarget()));
        pContext = oDevice.GetMainRenderTarget()->pMainContext;
        // Restart writes through pContext, so it can run only once the main context has been
        // fetched.
        Restart();
    }
    void TearDown() override {
        // The draw's references are dropped while the resource context still names this device;
        // Clear comes after.
        oDevice.ReleaseDrawResources();
        GFXResourceContext::Clear();
    }

    // A fresh context state and frame, without resources or statistics.
    void Restart() {
        oDevice.ReleaseDrawResources();
        // The counters go back to zero here, so ExpectStatistics sees the sum of the draws made
        // since the last Restart.
        oDevice.oStatistics = GFXDevice::FrameStatistics();
        pContext->Reset();
        // The whole 16 x 16 surface, cleared to black.
        const struct {
            // SetState needs both the bit that marks a field as changed and the field itself, so
            // the two are paired here; a wrong pairing would store a value without marking its own
            // field.
            Context::StateBit eBit;
            s32 Context::State::*pField;
        } kRectangle[] = {{Context::kBitViewportWidth, &Context::State::iViewportWidth},
                          {Context::kBitViewportHeight, &Context::State::iViewportHeight},
                          {Context::kBitScissorWidth, &Context::State::iScissorWidth},
                          {Context::kBitScissorHeight, &Context::State::iScissorHeight}};
        for (const auto& side : kRectangle) pContext->SetState(side.eBit, side.pField, 16);
        // The rectangle is applied before the clear because GL limits a clear to the scissor box;
        // a smaller box left from earlier would keep old pixels.
        pContext->ApplyChanges();
        pContext->Clear(true, true, true, GFXColor(kBlack), true, true, true, true);
    }

    // The lower left half red, the upper right half green: one triangle each, on the GPU.
    VB* TwoTriangles(u8 alpha = 0xFF) {
        // Vertices 0 to 2 cover the lower left and 3 to 5 the upper right, split by the diagonal x
        // + y = 0, and both run counter-clockwise. Pixel (2, 2) has its centre at about (-0.69,
        // -0.69), inside the first triangle, and (13, 13) lies at (0.69, 0.69), inside the second.
        const float corners[6][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, -1}, {1, 1}, {-1, 1}};
        VB* buffer = nullptr;
        EXPECT_TRUE(VB::Create(VB::kFormatPositionColor, VB::kUsageStatic, 0, 6, &buffer));
        EXPECT_NE(buffer->GetHardwareHandle(), 0u);
        EXPECT_TRUE(buffer->Lock(VB::kLockWrite, 0, 0, VB::kLockOptionNone));
        for (u32 i = 0; i < 6; ++i) {
            const float position[3] = {corners[i][0], corners[i][1], 0.0f};
            // Only the lowest byte is replaced: red with alpha 0x80 becomes 0xFF000080.
            const u32 color = ((i < 3 ? kRed : kGreen) & 0xFFFFFF00u) | alpha;
            // The shifts put the bytes in memory as red, green, blue, alpha whatever the byte
            // order of the machine, which copying the u32 would not.
            const u8 rgba[4] = {u8(color >> 24), u8(color >> 16), u8(color >> 8), u8(color)};
            std::memcpy(buffer->GetLockedComponent<u8>(VB::kPosition, i), position, sizeof(position));
            std::memcpy(buffer->GetLockedComponent<u8>(VB::kColor, i), rgba, sizeof(rgba));
        }
        buffer->Unlock();
        // The caller owns this reference and must release it.
        return buffer;
    }
    // The buffer becomes the draw's, its positions and colours the context's streams (as the
    // vertex stage binds them).
    void Use(VB* buffer) {
        // The device's reference keeps the buffer alive for the draw, which lets callers release
        // their own right after Use.
        oDevice.SetCurrentVertexBuffer(buffer);
        const u32* names = GFXDeviceGL_GetHardwareObject(buffer->GetHardwareHandle())->aGLNames;
        Streams& streams = pContext->oStreams;
        // Starting from an empty set drops streams left by an earlier buffer, which could have
        // another stride or point at names since deleted.
        streams = Streams();
        // The stream receives GL names and a byte offset rather than the buffer object, so it
        // relies on the device's reference for the buffer's lifetime.
        streams.SetBuffer(Streams::Position, names, buffer->GetStride(), u32(buffer->GetOffset(VB::kPosition)), false);
        streams.SetBuffer(Streams::Color, names, buffer->GetStride(), u32(buffer->GetOffset(VB::kColor)), false);
    }
    // Makes an index buffer with one entry per value; size is the bytes of one index. The caller
    // owns the returned reference, as with TwoTriangles.
    static IB* Indices(u8 size, IB::Usage usage, const std::vector<u32>& values) {
        IB* buffer = nullptr;
        EXPECT_TRUE(IB::Create(size, usage, 0, u32(values.size()), &buffer));
        EXPECT_TRUE(buffer->Lock(IB::kLockWrite, 0, 0, IB::kLockOptionNone));
        for (u32 i = 0; i < values.size(); ++i) buffer->SetLockedIndex(i, values[i]);
        buffer->Unlock(true);
        return buffer;
    }
    // Reads one pixel back from GL; (0, 0) is the lower left corner, which matches the way the
    // triangles are described.
    static u32 Pixel(int x, int y) {
        GLubyte rgba[4] = {0, 0, 0, 0};
        glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glDriver.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return (u32(rgba[0]) << 24) | (u32(rgba[1]) << 16) | (u32(rgba[2]) << 8) | rgba[3];
    }
    void ExpectStatistics(u32 draws, u32 triangles, u32 vertices) const {
        EXPECT_EQ(oDevice.oStatistics.iDrawCalls, draws);
        EXPECT_EQ(oDevice.oStatistics.iTriangles, triangles);
        EXPECT_EQ(oDevice.oStatistics.iVertices, vertices);
    }

    Context* pContext = nullptr;
};

TEST_F(DrawPrimitivesGL, DrawsTheCurrentBuffersAndCountsThem) {
    struct Case {
        const char* sName;
        u8 iIndexSize;  // 0: no index buffer
        IB::Usage eUsage;
        std::vector<u32> aIndices;
        bool bShadowPass;
        // Counts only in a shadow pass, and then as an upper limit: 3 of 6 indices draws the red
        // triangle alone, while 6 with just 3 indices present still draws 3. The other cases leave
        // it at 0 and draw all their indices.
        u32 iShadowCount;
        bool bTrailRange;
        u32 iExpectedLowerLeft, iExpectedUpperRight;
        // For an indexed draw the vertices counted are those of the vertex buffer: 3 indices give
        // 1 triangle but still 6 vertices. The trail range counts its own 3.
        u32 iDraws, iTriangles, iVertices;
    };
    // A triangle left out of the indices or the range must stay black. The list {2, 1, 0, 3, 4, 5}
    // reverses the winding of the red triangle alone and still expects both, so these cases depend
    // on nothing being culled after Restart.
    const Case cases[] = {
        {"whole buffer", 0, IB::kUsageStatic, {}, false, 0, false, kRed, kGreen, 1, 2, 6},
        {"trail range", 0, IB::kUsageStatic, {}, false, 0, true, kBlack, kGreen, 1, 1, 3},
        {"16-bit GPU indices", 2, IB::kUsageStatic, {2, 1, 0, 3, 4, 5}, false, 0, false, kRed, kGreen, 1, 2, 6},
        {"32-bit GPU indices", 4, IB::kUsageStatic, {3, 4, 5}, false, 0, false, kBlack, kGreen, 1, 1, 6},
        {"indices in memory", 2, IB::kUsageSystemMemory, {0, 1, 2}, false, 0, false, kRed, kBlack, 1, 1, 6},
        {"shadow pass count", 2, IB::kUsageStatic, {0, 1, 2, 3, 4, 5}, true, 3, false, kRed, kBlack, 1, 1, 6},
        {"shadow count above", 2, IB::kUsageStatic, {3, 4, 5}, true, 6, false, kBlack, kGreen, 1, 1, 6},
    };
    // The range runs from vertex 3 up to but not including 6, which is the green triangle. It
    // stays set for all the cases, so the whole-buffer case also shows that it is ignored while
    // bTrailRange is off.
    oDevice.oInternal.nTrailBaseVertex = 3;
    oDevice.oInternal.nTrailNextVertex = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sName);
        Restart();
        VB* vertices = TwoTriangles();
        Use(vertices);
        vertices->Release();
        if (c.iIndexSize) {
            IB* indices = Indices(c.iIndexSize, c.eUsage, c.aIndices);
            // Static indices must have a hardware handle and system-memory ones none; otherwise
            // the two kinds of case would exercise the same path.
            EXPECT_EQ(indices->GetHardwareHandle() != 0, c.eUsage == IB::kUsageStatic);
            indices->SetShadowDrawCount(c.iShadowCount);
            oDevice.SetCurrentIndexBuffer(indices);
            indices->Release();
        }
        oDevice.oDraw.bDrawingShadowMaps = c.bShadowPass;
        oDevice.oDraw.bTrailRange = c.bTrailRange;
        oDevice.DrawPrimitives();
        EXPECT_EQ(Pixel(2, 2), c.iExpectedLowerLeft);
        EXPECT_EQ(Pixel(13, 13), c.iExpectedUpperRight);
        ExpectStatistics(c.iDraws, c.iTriangles, c.iVertices);
        // GL keeps an error until it is read, so asking after each draw ties it to the case that
        // raised it.
        EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
        oDevice.oDraw.bDrawingShadowMaps = oDevice.oDraw.bTrailRange = 0;
    }
}

// Three instances of 6 indices count as 3 draws, 3 x 2 = 6 triangles and 3 x 6 = 18 vertices.
TEST_F(DrawPrimitivesGL, InstancedIndexedDrawsCountOncePerInstance) {
    VB* vertices = TwoTriangles();
    Use(vertices);
    vertices->Release();
    IB* indices = Indices(2, IB::kUsageStatic, {0, 1, 2, 3, 4, 5});
    oDevice.SetCurrentIndexBuffer(indices);
    indices->Release();
    Matrix44 instances[3];
    // Identity matrices lay the instances on top of each other, so the pixel check needs no
    // placement of its own.
    for (Matrix44& m : instances) m.CreateIdentity();
    ASSERT_TRUE(pContext->BeginInstancedDraw(3, instances, nullptr));
    oDevice.DrawPrimitives();
    ExpectStatistics(3, 6, 18);
    // Without indices an instanced draw counts once.
    oDevice.SetCurrentIndexBuffer(nullptr);
    oDevice.DrawPrimitives();
    pContext->EndInstancedDraw();
    // The statistics were not restarted: the second draw adds 1 draw, 2 triangles and 6 vertices
    // to the 3, 6 and 18 before it.
    ExpectStatistics(4, 8, 24);
    EXPECT_EQ(Pixel(13, 13), kGreen);
}

// The cases share one frame and one set of statistics without a Restart, so anything drawn by one
// case also fails the ones after it.
TEST_F(DrawPrimitivesGL, RejectedInputsDrawNothing) {
    VB* vertices = TwoTriangles();
    IB* badIndices = Indices(1, IB::kUsageSystemMemory, {0, 1, 2});
    struct Case {
        const char* sName;
        bool bVertexBuffer;
        u8 iPrimitiveType;
        IB* pIndices;
        // A null text means the draw must be refused silently, with the log left empty.
        const char* sWarning;
    };
    const Case cases[] = {
        {"no vertex buffer", false, GFXDevice::kPrimitiveTriangleList, nullptr, nullptr},
        {"primitive type 7", true, 7, nullptr, "Unsupported Primitive Type"},
        {"index size 1", true, GFXDevice::kPrimitiveTriangleList, badIndices, "Bad Index Size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sName);
        Use(vertices);
        // Use runs first, so the context's streams are valid and the missing buffer on the device
        // is the sole reason to draw nothing.
        if (!c.bVertexBuffer) oDevice.SetCurrentVertexBuffer(nullptr);
        oDevice.SetCurrentIndexBuffer(c.pIndices);
        oDevice.oDraw.iPrimitiveType = c.iPrimitiveType;
        // Cleared after the inputs are set, so what is in the log afterwards comes from the draw
        // itself.
        oLog.Clear();
        oDevice.DrawPrimitives();
        EXPECT_EQ(Pixel(2, 2), kBlack);
        ExpectStatistics(0, 0, 0);
        if (c.sWarning)
            EXPECT_TRUE(Warned(c.sWarning));
        else
            EXPECT_TRUE(oLog.Get().empty());
    }
    oDevice.oDraw.iPrimitiveType = GFXDevice::kPrimitiveTriangleList;
    // The device lets go of both buffers first, then the test gives up the references that kept
    // them alive across the cases.
    oDevice.ReleaseDrawResources();
    vertices->Release();
    badIndices->Release();
}

TEST_F(DrawPrimitivesGL, PrimitiveTypesGiveTheirGLModes) {
    // The strip's last triangle covers the upper right half in green; points and lines leave the
    // inside of the triangles black. The statistics count a third of the vertices as triangles.
    const struct {
        u8 iType;
        // As a strip the six vertices give four triangles: 0-1-2 is red, 1-2-3 has no area because
        // vertices 1 and 3 coincide, 2-3-4 mixes red and green over the upper right, and 3-4-5
        // covers that with plain green.
        u32 iLowerLeft, iUpperRight;
    } cases[] = {{GFXDevice::kPrimitiveTriangleList, kRed, kGreen},
                 {GFXDevice::kPrimitiveTriangleStrip, kRed, kGreen},
                 {GFXDevice::kPrimitiveLineList, kBlack, kBlack},
                 {GFXDevice::kPrimitivePointList, kBlack, kBlack}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.iType));
        Restart();
        VB* vertices = TwoTriangles();
        Use(vertices);
        vertices->Release();
        oDevice.oDraw.iPrimitiveType = c.iType;
        oDevice.DrawPrimitives();
        // As lines the vertices pair up into the bottom edge, the diagonal and the top edge, none
        // of which touches either pixel read here.
        EXPECT_EQ(Pixel(2, 2), c.iLowerLeft);
        EXPECT_EQ(Pixel(13, 13), c.iUpperRight);
        ExpectStatistics(1, 2, 6);
    }
    oDevice.oDraw.iPrimitiveType = GFXDevice::kPrimitiveTriangleList;
}

// The resources of a draw are released by the scene end, the change of render target and Reset.
TEST_F(DrawPrimitivesGL, SceneEndTargetChangeAndResetReleaseTheDrawResources) {
    VB* vertices = TwoTriangles();
    IB* indices = Indices(2, IB::kUsageStatic, {0, 1, 2});
    GFXDevice::DrawMaterial description = {};
    // A value other than 0, so that the check after the drop can tell a cleared description from
    // one left in place.
    description.iOpacity = 200;
    GFXRenderTarget* main = oDevice.GetMainRenderTarget();
    const struct {
        const char* sName;
        // The lambdas capture nothing and so convert to plain function pointers; each returns
        // whether its calls succeeded.
        bool (*pDrop)(GFXDevice&);
    } cases[] = {
        {"EndScene", [](GFXDevice& d) { return d.BeginScene(false, false, false) && d.EndScene(); }},
        {"SetRenderTarget", [](GFXDevice& d) { return d.SetRenderTarget(nullptr); }},
        {"Reset", [](GFXDevice& d) { return d.Reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sName);
        // Comes before the resources are set, both because the SetRenderTarget case leaves no
        // target and because a change of target would release them again.
        ASSERT_TRUE(oDevice.SetRenderTarget(main));
        oDevice.SetCurrentVertexBuffer(vertices);
        oDevice.SetCurrentColorBuffer(vertices);
        oDevice.SetCurrentTangentBuffer(vertices);
        oDevice.SetCurrentLightMapCoordBuffer(vertices);
        oDevice.SetCurrentIndexBuffer(indices);
        // The index buffer serves as the counted resource of this slot too; nothing is drawn, so
        // just its reference count matters.
        oDevice.SetCurrentLightMapTexture(indices, nullptr);
        oDevice.SetCurrentMaterial(vertices, &description);
        // The same resource set again keeps its one reference.
        oDevice.SetCurrentIndexBuffer(indices);
        // The test's own reference plus the vertex, colour, tangent, light map coordinate and
        // material slots make 6. The indices have the test's own plus the index and light map
        // texture slots, which makes 3.
        EXPECT_EQ(vertices->GetRefCount(), 6u);
        EXPECT_EQ(indices->GetRefCount(), 3u);
        EXPECT_EQ(oDevice.oDraw.oMaterial.iOpacity, 200);
        EXPECT_TRUE(c.pDrop(oDevice));
        EXPECT_EQ(vertices->GetRefCount(), 1u);
        EXPECT_EQ(indices->GetRefCount(), 1u);
        EXPECT_EQ(oDevice.oDraw.pVertexBuffer, nullptr);
        EXPECT_EQ(oDevice.oDraw.pMaterial, nullptr);
        EXPECT_EQ(oDevice.oDraw.oMaterial.iOpacity, 0);
    }
    ASSERT_TRUE(oDevice.SetRenderTarget(main));
    vertices->Release();
    indices->Release();
}

// The viewport, culling and blending that the device sets up, as pixels.
TEST_F(DrawPrimitivesGL, ViewportCullingAndBlendingSetUpByTheDevice) {
    VB* vertices = TwoTriangles(0x80);
    GFXRenderTarget* target = oDevice.GetMainRenderTarget();
    // The upper right quarter of the surface.
    const float quarter[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    // The viewport is x, y, width and height as fractions of the surface: on 16 pixels these
    // values give an 8 x 8 square starting at (8, 8). Pixel (9, 9) is then in its red half and
    // (15, 15) in its green half.
    std::memcpy(target->aViewport, quarter, sizeof(quarter));
    Use(vertices);
    oDevice.SetupViewport(1.0f, nullptr);
    oDevice.DrawPrimitives();
    EXPECT_EQ(Pixel(2, 2), kBlack);
    EXPECT_EQ(Pixel(13, 2), kBlack);
    // Alpha is masked out here and below because the vertices carry 0x80 rather than the
    // constants' 0xFF.
    EXPECT_EQ(Pixel(9, 9) & 0xFFFFFF00u, kRed & 0xFFFFFF00u);
    EXPECT_EQ(Pixel(15, 15) & 0xFFFFFF00u, kGreen & 0xFFFFFF00u);
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // The rectangle belongs to the render target, which the passes below share, and Restart does
    // not write it.
    std::memcpy(target->aViewport, whole, sizeof(whole));

    // A mirrored model turns the red triangle to the lower right and the green one to the upper
    // left, both facing away: the front faces are culled, so they show; asking for inverted
    // culling removes them.
    Matrix44 mirror;
    mirror.CreateIdentity();
    // Negating x moves what was at pixel (2, 2) to (13, 2) and turns the counter-clockwise
    // triangles clockwise.
    mirror.m[0] = -1.0f;
    oDevice.oInput.mModel = mirror;
    for (const u8 inverted : {0, 1}) {
        SCOPED_TRACE(int(inverted));
        Restart();
        // Needed again in each pass, since Restart has released the vertex buffer.
        Use(vertices);
        oDevice.SetupViewport(1.0f, nullptr);
        oDevice.oDraw.bInvertedCulling = inverted;
        // Runs after the culling flag is set and before the draw, so that the render state it
        // works out includes the flag.
        EXPECT_TRUE(oDevice.SetupRS());
        oDevice.DrawPrimitives();
        EXPECT_EQ(Pixel(13, 2) & 0xFFFFFF00u, inverted ? 0u : kRed & 0xFFFFFF00u);
        EXPECT_EQ(Pixel(2, 13) & 0xFFFFFF00u, inverted ? 0u : kGreen & 0xFFFFFF00u);
    }
    oDevice.oDraw.bInvertedCulling = 0;
    // The blending passes read the red triangle at (2, 2), where the mirrored model would not put
    // it.
    oDevice.oInput.mModel.CreateIdentity();

    // Half-transparent vertices blend over black only for a material that is not opaque.
    struct Holder : RefCounter {
        // The holder lives on the stack, so a release by the device must not delete it.
        void Release() override {}
    } holder;
    for (const u8 opacity : {255, 128}) {
        SCOPED_TRACE(int(opacity));
        Restart();
        Use(vertices);
        GFXDevice::DrawMaterial material = {};
        material.iOpacity = opacity;
        oDevice.SetCurrentMaterial(&holder, &material);
        oDevice.SetupViewport(1.0f, nullptr);
        EXPECT_TRUE(oDevice.SetupRS());
        oDevice.DrawPrimitives();
        // Blended over black, red 255 at alpha 0x80 gives 255 x 128 / 255 = 128, with 2 allowed
        // for rounding; unblended it stays 255 despite the vertex alpha.
        const u32 red = Pixel(2, 2) >> 24;
        if (opacity == 255)
            EXPECT_EQ(red, 255u);
        else
            EXPECT_NEAR(double(red), 128.0, 2.0);
    }
    // Must happen before the test returns: the device still points at the holder, and the release
    // in TearDown would reach an object that no longer exists.
    oDevice.ReleaseDrawResources();
    vertices->Release();
}

// A mesh pass drawn twice with nothing changed: the streams stay bound from the first, and the
// second draw sends the draw alone.
TEST_F(DrawPrimitivesGL, ASecondDrawWithNothingChangedSendsOnlyTheDraw) {
    using Velmora::Test::RecordingGLDriver;
    VB* vertices = TwoTriangles();
    struct Holder : RefCounter {
        void Release() override {}
    } holder;
    GFXDevice::DrawMaterial material = {};
    material.iOpacity = 255;
    material.iFilteringMode = 1;
    // Four texels of 4 bytes each, which fills the 2 x 2 texture.
    const std::vector<u8> texels(4 * 4, 0xFF);
    Handle texture = 0, pixelBuffer = 0;
    ASSERT_TRUE(
        oDevice.CreateHardwareTexture2D(texture, 3, 2, 2, 1, 0, 0, texels.data(), 3, pixelBuffer, 0, GFXColor(0u)));
    // Sets all its inputs again with the same values, the streams included, so the second run
    // shows that equal values are recognised and not merely that nothing was set.
    const auto pass = [&] {
        Use(vertices);
        oDevice.SetCurrentMaterial(&holder, &material);
        oDevice.SetupViewport(1.0f, nullptr);
        EXPECT_TRUE(oDevice.SetupRS());
        // The base map on unit 0, as the texture stage binds it for every draw.
        pContext->SetUnitTexture(0, GFXDeviceGL_GetHardwareObject(texture)->aGLNames, 0);
        pContext->iTextureUnitsToApply = 1;
        oDevice.SetupTextureFilteringAndAddressing(&material, 0, false, false);
        oDevice.DrawPrimitives();
    };
    // Run without the recorder, because this pass sends the state that the second must find
    // already in place.
    pass();
    const auto call = [](const char* function, auto... args) { return RecordingGLDriver::Call(function, args...); };
    std::vector<std::string> calls;
    {
        // The recorder lasts for this block alone, and its calls are copied out before it goes
        // away.
        RecordingGLDriver recorder;
        pass();
        calls = recorder.GetCalls();
    }
    // With no index buffer the list goes out as a plain array draw of all 6 vertices; a repeated
    // bind or state call would add an entry and fail the comparison.
    EXPECT_EQ(calls, std::vector<std::string>{call("glDrawArrays", GL_TRIANGLES, 0, 6)});
    oDevice.ReleaseDrawResources();
    vertices->Release();
    // The unit forgets the texture before its names are destroyed, so the context is not left with
    // a pointer to them.
    pContext->SetUnitTexture(0, nullptr, 0);
    oDevice.DestroyHardwareTexture2D(texture, pixelBuffer, 0);
}

// Texture work on unit 0 behind the context (an update that enables and disables the target, a
// texture destroyed and another made): the next application binds, enables and sets the
// parameters again.
TEST_F(DrawPrimitivesGL, TextureWorkBehindTheContextIsSentAgain) {
    typedef void (*GetTexParameteriv)(GLenum, GLenum, GLint*);
    // The filter is read back from GL itself; the context's own record would show the wanted value
    // even if it had never been sent.
    const GetTexParameteriv getTexParameteriv =
        reinterpret_cast<GetTexParameteriv>(Platform::Linux::GetGLProcAddress("glGetTexParameteriv"));
    ASSERT_NE(getTexParameteriv, nullptr);
    const std::vector<u8> texels(4 * 4, 0xFF);
    Handle texture = 0, pixelBuffer = 0;
    const auto make = [&] {
        // A failed assertion returns from this lambda only, and the test goes on after it.
        ASSERT_TRUE(oDevice.CreateHardwareTexture2D(texture, 3, 2, 2, 1, 0, 0, texels.data(), 3, pixelBuffer, 0,
                                                    GFXColor(0u)));
    };
    // Asks for the same unit state each time. A context that compared these values with a stale
    // record would find nothing to send, which expectSent would then notice.
    const auto apply = [&] {
        pContext->SetUnitTexture(0, GFXDeviceGL_GetHardwareObject(texture)->aGLNames, 0);
        pContext->SetUnitState(0, Context::TextureUnit::kBitMinFilter, &Context::TextureUnit::eMinFilter,
                               u32(Context::kMinLinear));
        pContext->iTextureUnitsToApply = 1;
        pContext->ApplyChanges();
    };
    const auto expectSent = [&](const char* when) {
        SCOPED_TRACE(when);
        // The queries below answer for the active texture unit, so unit 0 is selected first.
        glDriver.glActiveTextureARB(GL_TEXTURE0);
        GLint bound = 0, filter = 0;
        glDriver.glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(u32(bound), GFXDeviceGL_GetGLName(texture));
        EXPECT_TRUE(glDriver.glIsEnabled(GL_TEXTURE_2D));
        getTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        EXPECT_EQ(filter, GL_LINEAR);
    };
    make();
    apply();
    expectSent("first application");

    ASSERT_TRUE(oDevice.UpdateHardwareTexture2D(texture, 0, 0, 0, 2, 2, 0, texels.data(), 3, 0, 0));
    apply();
    expectSent("after an update");

    // A driver may give the freed name again, with the parameters of a new texture.
    oDevice.DestroyHardwareTexture2D(texture, pixelBuffer, 0);
    make();
    apply();
    // A new GL texture starts with the filter GL_NEAREST_MIPMAP_LINEAR. If the name is the same as
    // before, a comparison by name alone would leave GL_LINEAR unsent.
    expectSent("after a texture destroyed and another made");
    pContext->SetUnitTexture(0, nullptr, 0);
    oDevice.DestroyHardwareTexture2D(texture, pixelBuffer, 0);
}

// One device is never initialised and must accept a draw both before another device exists and
// while one is running. The other is initialised and has a vertex buffer, yet must count no draw.
TEST(GFXDeviceDrawPrimitives, NullBackEndAndStoppedDeviceDrawNothing) {
    GFXDevice stopped;
    stopped.DrawPrimitives();
    GFXDevice device;
    ASSERT_TRUE(device.Init(0, 0, 8, 8, false, true, 0, false, nullptr, false, false, false, true));
    VB* vertices = nullptr;
    // The vertices are never written, which does not matter as nothing may read them for a draw.
    ASSERT_TRUE(VB::Create(VB::kFormatPositionColor, VB::kUsageSystemMemory, 0, 3, &vertices));
    device.SetCurrentVertexBuffer(vertices);
    device.DrawPrimitives();
    stopped.DrawPrimitives();
    EXPECT_EQ(device.oStatistics.iDrawCalls, 0u);
    device.ReleaseDrawResources();
    // Back to the test's own reference, so the device has given up the one it took when the buffer
    // became current.
    EXPECT_EQ(vertices->GetRefCount(), 1u);
    vertices->Release();
    EXPECT_TRUE(device.Shutdown());
}

// The device time of a swap comes from its clock and wraps to 0 after a whole day.
TEST(GFXDeviceClock, SwapReadsTheClockAndWrapsAfterADay) {
    // Static, so that the clock can read it without a capture.
    static float seconds = 0.0f;
    GFXDevice device;
    ASSERT_TRUE(device.Init(0, 0, 8, 8, false, true, 0, false, nullptr, false, false, false, true));
    device.SetClock([] { return seconds; });
    // 86399 is kept as it is, 86400 is the first value to give 0, and 90000 also gives 0 rather
    // than the remainder of 3600.
    for (const float value : {12.5f, 86399.0f, 86400.0f, 90000.0f}) {
        seconds = value;
        EXPECT_TRUE(device.Swap());
        EXPECT_EQ(device.GetTime(), value >= 86400.0f ? 0.0f : value) << value;
    }
    device.SetClock(nullptr);
    EXPECT_TRUE(device.Swap());
    // Without a set clock the exact time cannot be predicted, so the test asks just for a value
    // under an hour.
    EXPECT_LT(device.GetTime(), 3600.0f);
    EXPECT_TRUE(device.Shutdown());
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
