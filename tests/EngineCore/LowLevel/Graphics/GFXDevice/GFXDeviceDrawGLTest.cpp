// Draws through the device context on Mesa's llvmpipe: vertex and index buffers, client memory,
// the ranged-draw limits of the driver, instances counted by occlusion queries, ARB programs with
// their constants; in address-sanitizer builds, the stop of a draw that would read what its arrays
// and indices do not hold.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_DrawReadCheck.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDeviceGLFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Geometry goes through the main render target's context onto a 16 by 16 surface, and single
// pixels are read back to see where it landed. The usual order is Begin for a known state and a
// black surface, UseVertices or SetPointer to fill the context's streams, then a draw call.
// ExpectBoundAsRecorded follows and compares GL's real bindings with the record the context keeps
// of what it sent, because a record that drifts would make later draws use the wrong arrays.
// Buffers are made through the device and stay in the fixture's lists until TearDown. The last
// test runs its draws in child processes that are expected to abort.
typedef GFXDeviceContext Context;
typedef Context::StreamSet Streams;

// Sixteen bytes without padding: the position at 0 and the colour bytes at 12. The buffer sizes
// and byte ranges expected in the tests count on this.
struct DrawVertex {
    float x, y, z;
    u8 rgba[4];
};

// Splits 0xRRGGBBAA into bytes in the order red, green, blue, alpha, the same order ReadPixel puts
// together again, so colours given here can be compared with pixels directly.
DrawVertex At(float x, float y, u32 color) {
    return {x, y, 0.0f, {u8(color >> 24), u8(color >> 16), u8(color >> 8), u8(color)}};
}

// Counts the two indexed draw functions while forwarding them to the driver.
struct IndexedDrawCounter {
    // Static because the replacements are stored as plain function pointers: a lambda can become
    // one only without captures, so it cannot reach an instance.
    static int iRanged;
    static int iPlain;
    static decltype(glDriver.glDrawRangeElementsEXT) pRanged;
    static decltype(glDriver.glDrawElements) pPlain;

    // Only one counter may exist at a time. A second would save the first one's replacement as the
    // driver's function, and that replacement, calling through the same static pointer, would call
    // itself without end.
    IndexedDrawCounter() {
        iRanged = iPlain = 0;
        pRanged = glDriver.glDrawRangeElementsEXT;
        pPlain = glDriver.glDrawElements;
        glDriver.glDrawRangeElementsEXT = [](GLenum mode, GLuint min, GLuint max, GLsizei count, GLenum type,
                                             const void* indices) {
            ++iRanged;
            pRanged(mode, min, max, count, type, indices);
        };
        glDriver.glDrawElements = [](GLenum mode, GLsizei count, GLenum type, const void* indices) {
            ++iPlain;
            pPlain(mode, count, type, indices);
        };
    }
    // The function table outlives the counter, so the driver's own entries have to come back
    // before any other draw is made.
    ~IndexedDrawCounter() {
        glDriver.glDrawRangeElementsEXT = pRanged;
        glDriver.glDrawElements = pPlain;
    }
};
int IndexedDrawCounter::iRanged = 0;
int IndexedDrawCounter::iPlain = 0;
decltype(glDriver.glDrawRangeElementsEXT) IndexedDrawCounter::pRanged = nullptr;
decltype(glDriver.glDrawElements) IndexedDrawCounter::pPlain = nullptr;

class DeviceDraw : public GFXDeviceGLTest {
protected:
    // The context belongs to the device's main render target, so it can be fetched only after the
    // base fixture has set the device up.
    void SetUp() override {
        GFXDeviceGLTest::SetUp();
        pContext = oDevice.GetMainRenderTarget()->pMainContext;
    }
    // Runs even when an ASSERT leaves a test early, which is why the buffers are collected here
    // instead of being destroyed by the tests.
    void TearDown() override {
        for (Handle& buffer : aVertexBuffers) oDevice.DestroyHardwareVertexBuffer(buffer);
        for (Handle& buffer : aIndexBuffers) oDevice.DestroyHardwareIndexBuffer(buffer);
    }

    // A fresh state on the whole surface, applied, and the surface cleared to opaque black.
    void Begin() {
        // What the previous draw left set must not leak into the next one, as several tests draw
        // more than once.
        pContext->Reset();
        for (const Context::StateBit bit : {Context::kBitViewportWidth, Context::kBitViewportHeight,
                                            Context::kBitScissorWidth, Context::kBitScissorHeight}) {
            // SetState wants the bit together with the member it stands for, so each of the four
            // bits is paired with its field. The two must match.
            s32 Context::State::*const field = bit == Context::kBitViewportWidth    ? &Context::State::iViewportWidth
                                               : bit == Context::kBitViewportHeight ? &Context::State::iViewportHeight
                                               : bit == Context::kBitScissorWidth   ? &Context::State::iScissorWidth
                                                                                    : &Context::State::iScissorHeight;
            pContext->SetState(bit, field, 16);
        }
        // GL limits a clear to the scissor rectangle, so the new sizes have to reach the driver
        // before the surface is cleared.
        pContext->ApplyChanges();
        pContext->Clear(true, true, true, GFXColor(0x000000FFu), true, true, true, true);
    }
    // Returns the GL names held by the buffer's hardware object, which is the form the streams
    // take. The pointer is good only as long as the buffer, that is until TearDown.
    const u32* VertexBuffer(const std::vector<DrawVertex>& vertices) {
        Handle handle = 0;
        const u64 bytes = vertices.size() * sizeof(DrawVertex);
        EXPECT_TRUE(oDevice.CreateHardwareVertexBuffer(handle, sizeof(DrawVertex), bytes, 0, u32(vertices.size()), 0));
        EXPECT_TRUE(oDevice.UpdateHardwareVertexBuffer(handle, 0, bytes, vertices.data(), 0));
        aVertexBuffers.push_back(handle);
        return GFXDeviceGL_GetHardwareObject(handle)->aGLNames;
    }
    template <typename Index>
    const u32* IndexBuffer(const std::vector<Index>& indices) {
        // The index size comes from the element type, and the draw call has to name the matching
        // GL type: u16 goes with GL_UNSIGNED_SHORT, u32 with GL_UNSIGNED_INT.
        Handle handle = 0;
        const u64 bytes = indices.size() * sizeof(Index);
        EXPECT_TRUE(oDevice.CreateHardwareIndexBuffer(handle, sizeof(Index), bytes, 0, u32(indices.size())));
        EXPECT_TRUE(oDevice.UpdateHardwareIndexBuffer(handle, 0, bytes, indices.data(), 0));
        aIndexBuffers.push_back(handle);
        return GFXDeviceGL_GetHardwareObject(handle)->aGLNames;
    }
    // Positions and colours of the buffer, from the vertex at the base offset.
    void UseVertices(const u32* names, u32 baseVertex = 0) {
        Streams& streams = pContext->oStreams;
        streams.SetBuffer(Streams::Position, names, sizeof(DrawVertex), 0, false);
        streams.SetBuffer(Streams::Color, names, sizeof(DrawVertex), offsetof(DrawVertex, rgba), true);
        // The base offset is in bytes and applies to both streams: base vertex 3 gives 3 * 16 =
        // 48. It is written on each call, so the default of 0 also undoes an earlier base.
        streams.iBaseOffset = baseVertex * u32(sizeof(DrawVertex));
    }
    static u32 ReadPixel(int x, int y) {
        // Zeros differ from the cleared surface, whose alpha is 255, so a read that fails is not
        // taken for untouched background.
        GLubyte rgba[4] = {0, 0, 0, 0};
        glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glDriver.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return (u32(rgba[0]) << 24) | (u32(rgba[1]) << 16) | (u32(rgba[2]) << 8) | rgba[3];
    }
    static GLint Integer(GLenum name) {
        // Stays -1 if GL does not accept the name, which no buffer binding equals.
        GLint value = -1;
        glDriver.glGetIntegerv(name, &value);
        return value;
    }
    // What the draws left bound is what the context's record says (where it knows), and GL
    // reported no error.
    void ExpectBoundAsRecorded() const {
        typedef GFXSentBindings Sent;
        const Sent& sent = pContext->GetSentBindings();
        const struct {
            GLenum eArray;
            Sent::ArrayKind eKind;
        } arrays[] = {{GL_VERTEX_ARRAY, Sent::kArrayVertex},
                      {GL_COLOR_ARRAY, Sent::kArrayColor},
                      {GL_NORMAL_ARRAY, Sent::kArrayNormal}};
        for (const auto& array : arrays) {
            // An unknown entry means the context makes no claim about that array, so there is
            // nothing to compare. Otherwise 1 stands for enabled.
            const u32 enabled = sent.GetArray(array.eKind).eEnabled;
            if (enabled != Sent::kUnknown)
                EXPECT_EQ(glDriver.glIsEnabled(array.eArray) != 0, enabled == 1) << array.eArray;
        }
        // The order must follow the ProgramStage values, since the index of the loop is cast to
        // one.
        const GLenum stages[2] = {GL_VERTEX_PROGRAM_ARB, GL_FRAGMENT_PROGRAM_ARB};
        for (u32 stage = 0; stage < 2; ++stage) {
            const u32 enabled = sent.GetProgram(Sent::ProgramStage(stage)).eEnabled;
            if (enabled != Sent::kUnknown) EXPECT_EQ(glDriver.glIsEnabled(stages[stage]) != 0, enabled == 1) << stage;
        }
        if (sent.GetArrayBuffer() != Sent::kUnknown)
            EXPECT_EQ(u32(Integer(GL_ARRAY_BUFFER_BINDING_ARB)), sent.GetArrayBuffer());
        if (sent.GetElementBuffer() != Sent::kUnknown)
            EXPECT_EQ(u32(Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB)), sent.GetElementBuffer());
        // GL keeps an error until it is asked for, so this also catches one raised by the draw or
        // by the reads before it.
        EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
    }

    Context* pContext = nullptr;
    std::vector<Handle> aVertexBuffers;
    std::vector<Handle> aIndexBuffers;
};

// The lower left half red, the upper right half green: one triangle each.
const std::vector<DrawVertex> kTwoTriangles = {At(-1, -1, 0xFF0000FFu), At(1, -1, 0xFF0000FFu), At(-1, 1, 0xFF0000FFu),
                                               At(1, -1, 0x00FF00FFu),  At(1, 1, 0x00FF00FFu),  At(-1, 1, 0x00FF00FFu)};

TEST_F(DeviceDraw, TrianglesFromAVertexBufferOrClientMemoryGiveTheirPixels) {
    const u32* buffer = VertexBuffer(kTwoTriangles);
    Begin();
    UseVertices(buffer);
    pContext->DrawPrimitive(GL_TRIANGLES, 0, 3);
    // The triangles meet on the diagonal from the upper left to the lower right. Pixel (2, 2) lies
    // well below it and (13, 13) well above, so each belongs to one triangle only.
    EXPECT_EQ(ReadPixel(2, 2), 0xFF0000FFu);
    EXPECT_EQ(ReadPixel(13, 13), 0x000000FFu);
    ExpectBoundAsRecorded();

    // The second triangle as the range of a shared buffer: its first vertex at the base offset.
    Begin();
    UseVertices(buffer, 3);
    // The draw still starts at vertex 0. Only the base offset of 48 bytes makes that the fourth
    // vertex, the first green one.
    pContext->DrawPrimitive(GL_TRIANGLES, 0, 3);
    EXPECT_EQ(ReadPixel(2, 2), 0x000000FFu);
    EXPECT_EQ(ReadPixel(13, 13), 0x00FF00FFu);
    ExpectBoundAsRecorded();

    // Both from client memory.
    Begin();
    Streams& streams = pContext->oStreams;
    streams.SetPointer(Streams::Position, kTwoTriangles.data(), sizeof(DrawVertex), 0, false);
    streams.SetPointer(Streams::Color, kTwoTriangles.data(), sizeof(DrawVertex), offsetof(DrawVertex, rgba), false);
    // Six vertices cover both triangles, so both pixels are coloured by one draw.
    pContext->DrawPrimitive(GL_TRIANGLES, 0, 6);
    EXPECT_EQ(ReadPixel(2, 2), 0xFF0000FFu);
    EXPECT_EQ(ReadPixel(13, 13), 0x00FF00FFu);
    ExpectBoundAsRecorded();
}

// A blue square over the whole surface.
const std::vector<DrawVertex> kSquare = {At(-1, -1, 0x0000FFFFu), At(1, -1, 0x0000FFFFu), At(-1, 1, 0x0000FFFFu),
                                         At(1, 1, 0x0000FFFFu)};

TEST_F(DeviceDraw, IndexedDrawsFromAnIndexBufferAndFromClientMemory) {
    const u32* vertices = VertexBuffer(kSquare);
    // The first index is not part of the draw: the offset skips it.
    const u32* indices = IndexBuffer(std::vector<u16>{3, 0, 1, 2, 2, 1, 3});
    Begin();
    UseVertices(vertices);
    // The offset is in bytes: 2 skips one u16, leaving 0, 1, 2 and 2, 1, 3, the two halves of the
    // square.
    pContext->DrawIndexedPrimitiveBuffer(GL_TRIANGLES, 2, 6, GL_UNSIGNED_SHORT, indices, 0, 3);
    // Pixel 1 lies in the first triangle, 8 and 14 in the second, as (8.5, 8.5) is already past
    // the shared diagonal. Losing either triangle would show.
    for (const int at : {1, 8, 14}) EXPECT_EQ(ReadPixel(at, at), 0x0000FFFFu) << at;
    ExpectBoundAsRecorded();

    const std::vector<u32> clientIndices = {3, 0, 1, 2, 2, 1, 3};
    Begin();
    UseVertices(vertices);
    // One u32 is 4 bytes. The highest index is given as the largest u32, far past any range the
    // driver takes, and the square must be drawn all the same.
    pContext->DrawIndexedPrimitivePointer(GL_TRIANGLES, 4, 6, GL_UNSIGNED_INT, clientIndices.data(), 0, 0xFFFFFFFFu);
    for (const int at : {1, 8, 14}) EXPECT_EQ(ReadPixel(at, at), 0x0000FFFFu) << at;
    ExpectBoundAsRecorded();
}

TEST_F(DeviceDraw, RangedDrawsFollowTheDriverLimits) {
    const GFXDeviceCaps& caps = oDevice.oCaps;
    ASSERT_TRUE(caps.bRangedDrawing);
    // What llvmpipe reports.
    EXPECT_EQ(caps.iMaxElementsIndices, 3000u);
    EXPECT_EQ(caps.iMaxElementsVertices, 3000u);

    // The square, then vertices no index refers to, so that the given maximum can lie far out.
    std::vector<DrawVertex> vertices = kSquare;
    // With 3100 vertices, even the maximum of 3001 used below names a vertex the buffer holds.
    vertices.resize(3100, At(0, 0, 0));
    const u32* vertexBuffer = VertexBuffer(vertices);
    std::vector<u16> indices;
    while (indices.size() < 3006) indices.insert(indices.end(), {0, 1, 2, 2, 1, 3});
    const u32* indexBuffer = IndexBuffer(indices);

    struct Case {
        u32 count, max;
        bool ranged;
    };
    // Both limits are tested on either side with the other value kept small. The limit itself
    // still goes to the ranged call. 3006 is the first count above 3000 made of whole squares of 6
    // indices.
    for (const Case& c : {Case{3000, 3, true}, Case{3006, 3, false}, Case{6, 3000, true}, Case{6, 3001, false}}) {
        Begin();
        UseVertices(vertexBuffer);
        // Lives for one round, so the counts start at 0 and the driver's functions are back before
        // the next.
        IndexedDrawCounter counter;
        pContext->DrawIndexedPrimitiveBuffer(GL_TRIANGLES, 0, c.count, GL_UNSIGNED_SHORT, indexBuffer, 0, c.max);
        EXPECT_EQ(IndexedDrawCounter::iRanged, c.ranged ? 1 : 0) << c.count << " " << c.max;
        EXPECT_EQ(IndexedDrawCounter::iPlain, c.ranged ? 0 : 1) << c.count << " " << c.max;
        // The picture must be the same whichever of the two functions was called.
        EXPECT_EQ(ReadPixel(8, 8), 0x0000FFFFu);
        ExpectBoundAsRecorded();
    }
}

TEST_F(DeviceDraw, InstancesDrawWhereTheirMatricesPutThemAndQueriesCountTheirSamples) {
    ASSERT_TRUE(oDevice.oCaps.bOcclusionQueries);
    // The left half of the surface, white.
    const u32* vertices =
        VertexBuffer({At(-1, -1, 0xFFFFFFFFu), At(0, -1, 0xFFFFFFFFu), At(-1, 1, 0xFFFFFFFFu), At(0, 1, 0xFFFFFFFFu)});
    const u32* indices = IndexBuffer(std::vector<u16>{0, 1, 2, 3});
    // Where it is drawn, then one step right, then far outside.
    Matrix44 matrices[3];
    for (int i = 0; i < 3; ++i) matrices[i].CreateIdentity();
    // Element 12 is the x translation. The surface is 2 units wide, so 1 moves the left half
    // exactly onto the right half, and 5 moves it to x from 4 to 5, outside the view.
    matrices[1].m[12] = 1.0f;
    matrices[2].m[12] = 5.0f;
    Handle queries[3] = {};
    for (Handle& query : queries) ASSERT_TRUE(oDevice.CreateOcclusionQuery(query));
    const u32 names[3] = {u32(queries[0]), u32(queries[1]), u32(queries[2])};

    // The second round uses the same queries again, so its counts must replace those of the first.
    for (const bool indexed : {false, true}) {
        Begin();
        UseVertices(vertices);
        // One matrix and one query name per instance. The draw call that follows is written as for
        // a single object and is repeated for the three matrices.
        ASSERT_TRUE(pContext->BeginInstancedDraw(3, matrices, names));
        if (indexed)
            pContext->DrawIndexedPrimitiveBuffer(GL_TRIANGLE_STRIP, 0, 4, GL_UNSIGNED_SHORT, indices, 0, 3);
        else
            pContext->DrawPrimitive(GL_TRIANGLE_STRIP, 0, 4);
        pContext->EndInstancedDraw();
        EXPECT_EQ(ReadPixel(3, 8), 0xFFFFFFFFu);
        EXPECT_EQ(ReadPixel(12, 8), 0xFFFFFFFFu);
        // Waits until the driver is done, so the query results are available when they are asked
        // for just below.
        glDriver.glFinish();
        // An instance on the surface covers 8 columns by 16 rows, 128 samples. The third is
        // clipped away entirely and must count 0.
        const u32 expected[3] = {8 * 16, 8 * 16, 0};
        for (int i = 0; i < 3; ++i) {
            // No instance can reach this value, so a check that leaves the count unwritten does
            // not pass, not even for the expected 0.
            u32 samples = 0xFFFFFFFFu;
            EXPECT_TRUE(oDevice.CheckOcclusionQuery(queries[i], samples));
            EXPECT_EQ(samples, expected[i]) << i << (indexed ? " indexed" : "");
        }
        // The model-view matrix holds the last instance's transform until the next application.
        float modelView[16];
        glDriver.glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
        EXPECT_EQ(modelView[12], 5.0f);
        ExpectBoundAsRecorded();
    }
    for (const Handle query : queries) oDevice.DestroyOcclusionQuery(query);
}

TEST_F(DeviceDraw, ProgramsDrawWithTheirConstantsAndStayBoundAsRecorded) {
    ASSERT_TRUE(oDevice.oCaps.bVertexPrograms && oDevice.oCaps.bFragmentPrograms);
    // The constant is added before the matrix is applied, and the vertex colour is passed on so
    // that the fragment program is the one to replace it.
    const char* const vertexText =
        "!!ARBvp1.0\n"
        "TEMP p;\n"
        "ADD p, vertex.position, program.local[0];\n"
        "DP4 result.position.x, state.matrix.mvp.row[0], p;\n"
        "DP4 result.position.y, state.matrix.mvp.row[1], p;\n"
        "DP4 result.position.z, state.matrix.mvp.row[2], p;\n"
        "DP4 result.position.w, state.matrix.mvp.row[3], p;\n"
        "MOV result.color, vertex.color;\n"
        "END\n";
    const char* const fragmentText =
        "!!ARBfp1.0\n"
        "MOV result.color, program.local[3];\n"
        "END\n";
    u32 programs[2] = {};
    glDriver.glGenProgramsARB(2, programs);
    const GLenum targets[2] = {GL_VERTEX_PROGRAM_ARB, GL_FRAGMENT_PROGRAM_ARB};
    const char* const texts[2] = {vertexText, fragmentText};
    for (int i = 0; i < 2; ++i) {
        glDriver.glBindProgramARB(targets[i], programs[i]);
        glDriver.glProgramStringARB(targets[i], GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(std::strlen(texts[i])), texts[i]);
        ASSERT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR)) << texts[i];
        // These calls go straight to the driver, past the context's record. Binding 0 again leaves
        // no program bound that the context did not bind itself.
        glDriver.glBindProgramARB(targets[i], 0);
    }

    // The left half moved right by the vertex program, coloured by the fragment program.
    const u32* vertices =
        VertexBuffer({At(-1, -1, 0xFFFFFFFFu), At(0, -1, 0xFFFFFFFFu), At(-1, 1, 0xFFFFFFFFu), At(0, 1, 0xFFFFFFFFu)});
    Begin();
    UseVertices(vertices);
    pContext->pVertexProgram = &programs[0];
    pContext->pFragmentProgram = &programs[1];
    // The fourth component has to be 0, as the program adds all four and w must stay 1. An x of 1
    // moves the shape by half the surface, 8 pixels.
    const float offset[4] = {1, 0, 0, 0};
    const float green[4] = {0, 1, 0, 1};
    pContext->SetVertexProgramConstant(0, offset, 0);
    // Register 3 is the one the fragment program reads. The vertices are white, so green can come
    // only from this constant.
    pContext->SetFragmentProgramConstant(3, green, 0);
    pContext->DrawPrimitive(GL_TRIANGLE_STRIP, 0, 4);
    // Black on the left shows that the shape was moved and not drawn at its old place too.
    EXPECT_EQ(ReadPixel(3, 8), 0x000000FFu);
    EXPECT_EQ(ReadPixel(12, 8), 0x00FF00FFu);
    ExpectBoundAsRecorded();
    // Deleted behind the context, which then forgets what it had bound.
    glDriver.glDeleteProgramsARB(2, programs);
    pContext->ForgetSentState();
}

#ifdef VELMORA_GL_DRAW_READ_CHECK
// Each draw would make the driver read past what is there: it aborts before the driver is called,
// naming the array and whose memory it reads.
TEST_F(DeviceDraw, ADrawReadingPastItsArraysOrIndicesAborts) {
    // The driver's threads do not survive a fork: the death runs in a new process.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // In this style the child starts the test binary anew and runs this test again up to the
    // statement that should die. Buffer names may differ there, so the patterns accept any number.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const u32* vertices = VertexBuffer(kSquare);
    const u32* indices = IndexBuffer(std::vector<u16>{0, 1, 2, 2, 1, 3});
    const std::vector<DrawVertex> client = kSquare;
    const void* freed = nullptr;
    {
        const std::vector<DrawVertex> gone = kSquare;
        // Only the address outlives the block. The vector's memory is released at its end, which
        // is what the second case needs.
        freed = gone.data();
    }
    // Sets the position stream alone, so the report can only be about the vertex array.
    const auto useClient = [&](const void* data) {
        pContext->oStreams.SetPointer(Streams::Position, data, sizeof(DrawVertex), 0, false);
    };
    const struct {
        const char* szWhat;
        // Held as a function so that the draw runs only inside EXPECT_DEATH, in the child. What a
        // case does there does not touch this process.
        std::function<void()> fDraw;
        const char* szReport;
    } cases[] = {
        {"six vertices of four in client memory",
         [&] {
             // The client array holds 4 vertices, so the last two of the six lie beyond it.
             useClient(client.data());
             pContext->DrawPrimitive(GL_TRIANGLES, 0, 6);
         },
         "vertex array \\(0\\) over client memory .* for vertices 0 to 5; .* is not addressable"},
        {"client memory freed",
         [&] {
             useClient(freed);
             pContext->DrawPrimitive(GL_TRIANGLE_STRIP, 0, 4);
         },
         "freed by thread"},
        {"an index range beyond client memory",
         [&] {
             useClient(client.data());
             // The indices go no higher than 3. It is the given maximum of 9 that counts, because
             // the driver may read the whole range it is told.
             pContext->DrawIndexedPrimitiveBuffer(GL_TRIANGLES, 0, 6, GL_UNSIGNED_SHORT, indices, 0, 9);
         },
         "for vertices 0 to 9"},
        {"six vertices of four in a buffer",
         [&] {
             UseVertices(vertices);
             // Vertex 5 starts at 5 * 16 = 80 and its position takes 12 bytes, so the read ends at
             // 92, while the 4 vertices fill 64.
             pContext->DrawPrimitive(GL_TRIANGLES, 0, 6);
         },
         "vertex array \\(0\\) at bytes 0 to 92 of buffer [0-9]+ for vertices 0 to 5, which holds 64 bytes"},
        {"indices past the element buffer",
         [&] {
             UseVertices(vertices);
             // Six u16 from byte 4 end at 4 + 12 = 16, past the 12 bytes of the buffer. The
             // vertices themselves are all in range.
             pContext->DrawIndexedPrimitiveBuffer(GL_TRIANGLES, 4, 6, GL_UNSIGNED_SHORT, indices, 0, 3);
         },
         "index array \\(0\\) at bytes 4 to 16 of buffer [0-9]+ for the draw's indices, which holds 12 bytes"},
        {"a buffer deleted behind the context",
         [&] {
             UseVertices(vertices);
             // This draw is valid. It makes the context record the buffer as bound.
             pContext->DrawPrimitive(GL_TRIANGLES, 0, 3);
             // Deleting a bound buffer sets GL's binding back to 0 while the context's record
             // keeps the old name. The next draw would then pass an offset that GL takes for an
             // address. The buffer is deleted in the child only, so TearDown still finds it here.
             glDriver.glDeleteBuffersARB(1, vertices);
             pContext->DrawPrimitive(GL_TRIANGLES, 0, 3);
         },
         "offset read as a client address"},
    };
    for (const auto& c : cases) {
        Begin();
        // The pattern is matched against the child's error output, so a death for another reason
        // fails the case as well.
        EXPECT_DEATH(c.fDraw(), c.szReport) << c.szWhat;
    }
    pContext->oStreams = Streams();
    // The style is global to the test program, so the tests that follow get back the one they
    // started with.
    GTEST_FLAG_SET(death_test_style, style);
}
#endif

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
