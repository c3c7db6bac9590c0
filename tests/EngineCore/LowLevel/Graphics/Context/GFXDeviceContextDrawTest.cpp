// The context's draws as GL calls: stream binding, texture coordinate sets per unit, the choice of
// ranged draws, instances with their queries, program binding with constant uploads, and the
// record of what stays bound, which later draws send only where it differs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "tests/support/RecordingGLDriver.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::RecordingGLDriver;
// Each test sets streams, textures, programs or constants on a context, draws or calls a setup
// step, and compares the recorded GL calls as text, in order. The context keeps a record of what
// it last sent, so the expected calls depend on the draws before them, and many checks repeat a
// draw to show that the second sends less. The log is cleared just before the step under test,
// while the record carries on until a reset or an explicit forget. Checks on a single topic filter
// the log by function name, and some read the record itself through GetSentBindings.
typedef GFXDeviceContext Context;
typedef Context::StreamSet Streams;
typedef std::vector<std::string> Calls;
typedef std::vector<float> Floats;

template <typename... Args>
std::string Call(const char* function, Args... args) {
    return RecordingGLDriver::Call(function, args...);
}

// A call whose last argument is an address, recorded as set or null.
template <typename... Args>
std::string CallP(bool pointer, const char* function, Args... args) {
    // The recorded text ends in a closing parenthesis, so inserting at size - 1 puts the word
    // inside it: "glNormalPointer(5126, 32)" becomes "glNormalPointer(5126, 32, null)". An address
    // can't be compared as text from run to run, so just its being null or not is kept.
    std::string text = RecordingGLDriver::Call(function, args...);
    text.insert(text.size() - 1, pointer ? ", ptr" : ", null");
    return text;
}

std::string BindArray(u32 name) { return Call("glBindBufferARB", GL_ARRAY_BUFFER_ARB, name); }

// A context of a device with four texture units, ranged draws up to 3000 indices and vertices and
// occlusion queries, on the OpenGL back end, with every GL call recorded.
class ContextDraw : public ::testing::Test {
protected:
    void SetUp() override {
        // The back end choice is static and shared by all contexts, so it is saved here and put
        // back in TearDown. Otherwise a test that changes it would leak into the ones after it.
        iSavedDriver = Context::eDeviceDriver;
        Context::eDeviceDriver = Context::kDriverGL;
        // The limits are set before the context draws, and tests change them later through
        // oDevice. The context holds a pointer to this device, so such a change counts from the
        // next draw.
        GFXDeviceCaps& caps = oDevice.oCaps;
        caps.bMultitexturing = 1;
        caps.iMaxTextureUnits = 4;
        caps.bRangedDrawing = 1;
        caps.iMaxElementsIndices = caps.iMaxElementsVertices = 3000;
        caps.bOcclusionQueries = 1;
        oContext.pDevice = &oDevice;
        // Reset comes before ClearCalls, so GL calls it may make don't show up in a test's
        // expected list.
        oContext.Reset();
        oDriver.ClearCalls();
    }
    void TearDown() override { Context::eDeviceDriver = iSavedDriver; }

    // The recorded calls of the functions named, in order.
    Calls Only(std::initializer_list<const char*> functions) const {
        Calls kept;
        for (const std::string& call : oDriver.GetCalls()) {
            for (const char* function : functions) {
                // The comparison takes in the opening parenthesis, so "glEnable" doesn't also
                // match "glEnableClientState(" and "glDrawElements" stands for that function
                // alone. Calls keep their recorded order whatever the order of the names, but a
                // name given twice would keep its calls twice.
                if (call.compare(0, std::strlen(function) + 1, std::string(function) + "(") == 0) kept.push_back(call);
            }
        }
        return kept;
    }

    u32 iSavedDriver;
    // Members are destroyed in reverse order, so the driver, declared before the device and the
    // context, outlives both.
    RecordingGLDriver oDriver;
    GFXDevice oDevice;
    Context oContext;
};

// Covers three states of the record: nothing known, the same streams again, and changed streams.
// The order of the expected calls matters, as positions go last and their buffer is bound again
// after the client arrays.
TEST_F(ContextDraw, StreamsBindInTheirOrderAndStayBoundForTheNextDraw) {
    const u32 buffer[1] = {7};
    const u8 colors[64] = {};
    // A reference to the context's own stream set, so the later assignment of an empty set changes
    // what the context draws with.
    Streams& s = oContext.oStreams;
    // A base offset other than 0 tells the streams apart: the normals at offset 0 without it are
    // recorded as null, while positions with the same arguments are recorded at address 320.
    s.iBaseOffset = 320;
    s.SetBuffer(Streams::Position, buffer, 32, 0, false);
    s.SetBuffer(Streams::Normal, buffer, 32, 0, false);
    s.SetBuffer(Streams::SkinWeights, buffer, 32, 24, true);
    s.SetBuffer(Streams::Tangent, buffer, 32, 0, false);
    s.SetPointer(Streams::Color, colors, 4, 0, false);
    s.SetPointer(Streams::SkinIndices, colors, 4, 0, true);
    // The mask has a bit for each stream read from a buffer. Colours and skin indices come from
    // client memory, so their bits stay clear.
    EXPECT_EQ(s.iBufferStreams, (1u << Streams::Position) | (1u << Streams::Normal) | (1u << Streams::SkinWeights) |
                                    (1u << Streams::Tangent));
    oContext.DrawPrimitive(GL_TRIANGLES, 3, 6);

    // Offsets are addresses in a buffer: 0 reads as null; positions always add the base offset. A
    // buffer is bound once for the streams that follow it; after a reset nothing is known of the
    // units' coordinate arrays, which are turned off.
    Calls expected = {BindArray(7),
                      CallP(true, "glVertexAttribPointerARB", 1, 4, GL_UNSIGNED_BYTE, 1, 32),
                      Call("glEnableVertexAttribArrayARB", 1),
                      CallP(false, "glNormalPointer", GL_FLOAT, 32),
                      Call("glEnableClientState", GL_NORMAL_ARRAY),
                      CallP(false, "glVertexAttribPointerARB", 6, 4, GL_FLOAT, 0, 32),
                      Call("glEnableVertexAttribArrayARB", 6)};
    // Each unit has to be made active before its coordinate array can be turned off, since
    // glDisableClientState acts on the active client unit. No buffer is bound for a disable.
    for (u32 unit = 0; unit < 4; ++unit) {
        expected.push_back(Call("glClientActiveTextureARB", GL_TEXTURE0 + unit));
        expected.push_back(Call("glDisableClientState", GL_TEXTURE_COORD_ARRAY));
    }
    // Client addresses need array buffer 0, or GL would take them as offsets into buffer 7. That
    // is why buffer 7 is bound a second time for the positions.
    const Calls rest = {BindArray(0),
                        CallP(true, "glVertexAttribPointerARB", 5, 4, GL_UNSIGNED_BYTE, 0, 4),
                        Call("glEnableVertexAttribArrayARB", 5),
                        CallP(true, "glColorPointer", 4, GL_UNSIGNED_BYTE, 4),
                        Call("glEnableClientState", GL_COLOR_ARRAY),
                        BindArray(7),
                        CallP(true, "glVertexPointer", 3, GL_FLOAT, 32),
                        Call("glEnableClientState", GL_VERTEX_ARRAY),
                        // Without programs the stages are turned off, not known to be.
                        Call("glDisable", GL_VERTEX_PROGRAM_ARB),
                        Call("glDisable", GL_FRAGMENT_PROGRAM_ARB),
                        Call("glDrawArrays", GL_TRIANGLES, 3, 6)};
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(oDriver.GetCalls(), expected);
    const GFXSentBindings& sent = oContext.GetSentBindings();
    EXPECT_EQ(sent.GetArrayBuffer(), 7u);
    EXPECT_EQ(sent.GetArray(GFXSentBindings::kArrayVertex).eEnabled, 1u);
    EXPECT_EQ(sent.GetArray(GFXSentBindings::kArrayVertex).iBuffer, 7u);
    // The record holds the full address, 320 + 0, so a change of base offset alone makes the
    // pointer differ.
    EXPECT_EQ(sent.GetArray(GFXSentBindings::kArrayVertex).pAddress, reinterpret_cast<const void*>(320));
    EXPECT_EQ(sent.GetArray(GFXSentBindings::kArrayColor).iBuffer, 0u);
    EXPECT_EQ(sent.GetArray(GFXSentBindings::kArrayColor).pAddress, colors);
    EXPECT_EQ(sent.GetArray(GFXSentBindings::TexCoordArray(3)).eEnabled, 0u);
    // The last unit visited was 3, and the record keeps it so that a later change to that unit
    // needs no new selection.
    EXPECT_EQ(sent.GetClientUnit(), 3u);

    // The same streams again: the draw alone.
    oDriver.ClearCalls();
    oContext.DrawPrimitive(GL_TRIANGLES, 3, 6);
    EXPECT_EQ(oDriver.GetCalls(), Calls{Call("glDrawArrays", GL_TRIANGLES, 3, 6)});

    // Streams dropped are turned off, a stream read from elsewhere gets its pointer again, once.
    s = Streams();
    s.iBaseOffset = 64;
    s.SetBuffer(Streams::Position, buffer, 32, 0, false);
    for (int draw = 0; draw < 2; ++draw) {
        oDriver.ClearCalls();
        oContext.DrawPrimitive(GL_TRIANGLES, 0, 3);
        const Calls changes = {Call("glDisableVertexAttribArrayARB", 1),
                               Call("glDisableClientState", GL_NORMAL_ARRAY),
                               Call("glDisableVertexAttribArrayARB", 6),
                               Call("glDisableVertexAttribArrayARB", 5),
                               Call("glDisableClientState", GL_COLOR_ARRAY),
                               CallP(true, "glVertexPointer", 3, GL_FLOAT, 32),
                               Call("glDrawArrays", GL_TRIANGLES, 0, 3)};
        // The second pass must give the draw alone, which shows that the disables and the new
        // address were recorded in the first.
        EXPECT_EQ(oDriver.GetCalls(), draw == 0 ? changes : Calls{Call("glDrawArrays", GL_TRIANGLES, 0, 3)})
            << "draw " << draw;
    }

    // Forgotten, the record sends everything again.
    oContext.ForgetSentState();
    oDriver.ClearCalls();
    oContext.DrawPrimitive(GL_TRIANGLES, 0, 3);
    // Normals, colours and the four units' coordinates.
    EXPECT_EQ(oDriver.GetCalls("glDisableClientState").size(), 6u);
    EXPECT_EQ(Only({"glBindBufferARB", "glVertexPointer", "glEnableClientState"}),
              (Calls{BindArray(7), CallP(true, "glVertexPointer", 3, GL_FLOAT, 32),
                     Call("glEnableClientState", GL_VERTEX_ARRAY)}));
}

// Checks which coordinate set each unit reads, first in the record and then in the calls
// themselves, for several mixes of sets.
TEST_F(ContextDraw, TextureUnitsTakeTheirCoordinateSetUpToTheFirstUnitWithoutTexture) {
    const u32 names[3][1] = {{10}, {11}, {12}};
    const u32 texture[1] = {3};
    const u32 unnamed[1] = {0};
    struct Case {
        std::vector<Streams::Stream> present;
        // The buffer name each of units 0 to 2 reads its coordinates from; 0 where it reads none.
        std::vector<u32> perUnit;
    };
    // When the third set is present it goes to unit 0 and the others move up: buffers 12, 10, 11
    // for units 0 to 2. A unit whose own set is missing falls back to the first set, so sets 0 and
    // 2 give 12, 10, 10. Without the first set there is nothing to fall back on, and set 1 alone
    // leaves units 0 and 2 off.
    const Case cases[] = {
        {{Streams::TexCoord0}, {10, 10, 10}},
        {{Streams::TexCoord0, Streams::TexCoord1}, {10, 11, 10}},
        {{Streams::TexCoord0, Streams::TexCoord2}, {12, 10, 10}},
        {{Streams::TexCoord0, Streams::TexCoord1, Streams::TexCoord2}, {12, 10, 11}},
        {{Streams::TexCoord1}, {0, 11, 0}},
    };
    const GFXSentBindings& sent = oContext.GetSentBindings();
    for (const Case& c : cases) {
        // The reset has to drop the streams of the case before. The last case names set 1 alone
        // and expects units 0 and 2 to read nothing, which would fail if set 0 were still there.
        oContext.Reset();
        for (u32 unit = 0; unit < 3; ++unit) oContext.SetUnitTexture(unit, texture, 0);
        // A unit whose texture has no name yet ends the list.
        oContext.SetUnitTexture(3, unnamed, 0);
        // The buffer names are indexed by distance from TexCoord0, which needs the three
        // coordinate streams to have consecutive values.
        for (const Streams::Stream set : c.present)
            oContext.oStreams.SetBuffer(set, names[set - Streams::TexCoord0], 8, 0, false);
        oDriver.ClearCalls();
        oContext.SetupStreams();
        for (u32 unit = 0; unit < 4; ++unit) {
            const GFXSentBindings::ClientArray& array = sent.GetArray(GFXSentBindings::TexCoordArray(unit));
            const u32 name = unit < 3 ? c.perUnit[unit] : 0;
            EXPECT_EQ(array.eEnabled, name ? 1u : 0u) << "case " << (&c - cases) << ", unit " << unit;
            if (name) EXPECT_EQ(array.iBuffer, name) << "case " << (&c - cases) << ", unit " << unit;
        }
        // Each pointer call went to its unit: the unit made active before it, the buffer bound.
        std::map<u32, u32> pointed;
        // The loop replays the calls and tracks the active unit and the bound buffer. The 99
        // stands for no unit chosen yet: a pointer call made too early lands under that key and
        // the maps differ.
        u32 unit = 99, buffer = 0;
        for (const std::string& call : oDriver.GetCalls()) {
            if (sscanf(call.c_str(), "glClientActiveTextureARB(%u)", &unit) == 1) unit -= GL_TEXTURE0;
            // A call that doesn't match leaves buffer as it was, so a bind carries over to later
            // pointer calls as it does in GL. The number 34962 is GL_ARRAY_BUFFER_ARB in decimal,
            // which leaves out binds of the element buffer.
            sscanf(call.c_str(), "glBindBufferARB(34962, %u)", &buffer);
            if (call.compare(0, 18, "glTexCoordPointer(") == 0) pointed[unit] = buffer;
        }
        std::map<u32, u32> expected;
        for (u32 u = 0; u < 3; ++u)
            if (c.perUnit[u]) expected[u] = c.perUnit[u];
        EXPECT_EQ(pointed, expected) << "case " << (&c - cases);

        // Once the textures are gone the units' arrays are turned off, once.
        for (u32 u = 0; u < 3; ++u) oContext.SetUnitTexture(u, unnamed, 0);
        for (int draw = 0; draw < 2; ++draw) {
            oDriver.ClearCalls();
            oContext.SetupStreams();
            Calls off;
            // The draw == 0 test in the loop condition leaves the list empty for the second pass.
            // Units that had no coordinates were already off and get no call, so the case with set
            // 1 alone expects calls for unit 1 and no other.
            for (u32 u = 0; draw == 0 && u < 3; ++u) {
                if (!c.perUnit[u]) continue;
                off.push_back(Call("glClientActiveTextureARB", GL_TEXTURE0 + u));
                off.push_back(Call("glDisableClientState", GL_TEXTURE_COORD_ARRAY));
            }
            EXPECT_EQ(Only({"glClientActiveTextureARB", "glDisableClientState"}), off)
                << "case " << (&c - cases) << ", draw " << draw;
        }
    }

    // Without multitexturing the first set goes to the single unit, textured or not.
    oDevice.oCaps.bMultitexturing = 0;
    // The reset also drops the textures. The third set is given as well, to show that it doesn't
    // take the first place here as it does with several units, and no unit is ever selected.
    oContext.Reset();
    oContext.oStreams.SetBuffer(Streams::TexCoord2, names[2], 8, 0, false);
    oContext.oStreams.SetBuffer(Streams::TexCoord0, names[0], 8, 0, false);
    oDriver.ClearCalls();
    oContext.SetupStreams();
    EXPECT_EQ(Only({"glBindBufferARB", "glTexCoordPointer", "glEnableClientState", "glClientActiveTextureARB"}),
              (Calls{BindArray(10), CallP(false, "glTexCoordPointer", 2, GL_FLOAT, 8),
                     Call("glEnableClientState", GL_TEXTURE_COORD_ARRAY)}));
}

TEST_F(ContextDraw, RangedDrawsOnlyForShortIndicesWithinTheDeviceLimits) {
    const u32 indexBuffer[1] = {9};
    struct Case {
        u32 type, count, min, max;
        u8 ranged;
        bool expectRanged;
    };
    // The limits are inclusive, and the vertex limit applies to max - min: 3010 - 10 = 3000 is
    // ranged, 3011 - 10 = 3001 is not. A count of 3001 fails too, as do 32-bit indices, a maximum
    // of 0xFFFFFFFF, a minimum above the maximum (5 and 4), and a device without ranged draws.
    const Case cases[] = {
        {GL_UNSIGNED_SHORT, 6, 0, 3, 1, true},     {GL_UNSIGNED_SHORT, 3000, 10, 3010, 1, true},
        {GL_UNSIGNED_INT, 6, 0, 3, 1, false},      {GL_UNSIGNED_SHORT, 6, 0, 0xFFFFFFFFu, 1, false},
        {GL_UNSIGNED_SHORT, 3001, 0, 3, 1, false}, {GL_UNSIGNED_SHORT, 6, 10, 3011, 1, false},
        {GL_UNSIGNED_SHORT, 6, 5, 4, 1, false},    {GL_UNSIGNED_SHORT, 6, 0, 3, 0, false},
    };
    const std::string bindIndices = Call("glBindBufferARB", GL_ELEMENT_ARRAY_BUFFER_ARB, 9);
    const std::string unbindIndices = Call("glBindBufferARB", GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    for (const Case& c : cases) {
        oDevice.oCaps.bRangedDrawing = c.ranged;
        const std::string draw =
            c.expectRanged ? CallP(true, "glDrawRangeElementsEXT", GL_TRIANGLES, c.min, c.max, c.count, c.type)
                           : CallP(true, "glDrawElements", GL_TRIANGLES, c.count, c.type);
        // The element buffer stays bound from one draw to the next; client indices need none.
        for (int repeat = 0; repeat < 2; ++repeat) {
            oDriver.ClearCalls();
            // No streams are set in this test, so the binds that the filter keeps are those of the
            // element buffer. The 12 is recorded as a non-null address.
            oContext.DrawIndexedPrimitiveBuffer(GL_TRIANGLES, 12, c.count, c.type, indexBuffer, c.min, c.max);
            EXPECT_EQ(Only({"glBindBufferARB", "glDrawRangeElementsEXT", "glDrawElements"}),
                      (repeat == 0 ? Calls{bindIndices, draw} : Calls{draw}))
                << "case " << (&c - cases);
            EXPECT_EQ(oContext.GetSentBindings().GetElementBuffer(), 9u);
        }

        // The counts go up to 3001 but the array has 8 entries, so the context may pass the
        // address on but must not read the indices. Buffer 9 has to be unbound first, or GL would
        // take the address as an offset. This also makes the next case start with a bind.
        const u16 indices[8] = {};
        oDriver.ClearCalls();
        oContext.DrawIndexedPrimitivePointer(GL_TRIANGLES, 4, c.count, c.type, indices, c.min, c.max);
        EXPECT_EQ(Only({"glBindBufferARB", "glDrawRangeElementsEXT", "glDrawElements"}), (Calls{unbindIndices, draw}))
            << "case " << (&c - cases);
        EXPECT_EQ(oContext.GetSentBindings().GetElementBuffer(), 0u);
    }

    // Without an element buffer or indices nothing is bound and nothing drawn.
    oDriver.ClearCalls();
    oContext.DrawIndexedPrimitiveBuffer(GL_TRIANGLES, 0, 6, GL_UNSIGNED_SHORT, nullptr, 0, 3);
    oContext.DrawIndexedPrimitivePointer(GL_TRIANGLES, 0, 6, GL_UNSIGNED_SHORT, nullptr, 0, 3);
    // The whole log is checked, not a filtered one, so streams and programs must not be set up
    // either when there is nothing to draw.
    EXPECT_TRUE(oDriver.GetCalls().empty());
}

TEST_F(ContextDraw, InstancesLoadViewTimesTheirMatrixAndCountTheirSamples) {
    Matrix44 instances[3];
    for (int i = 0; i < 3; ++i) {
        instances[i].CreateIdentity();
        // The instances move along x by 1, 2 and 3 and the view along y by 5, so no two matrices
        // in the recorded calls can be taken for each other.
        instances[i].m[12] = float(i + 1);
    }
    oContext.mView.CreateIdentity();
    oContext.mView.m[13] = 5.0f;
    const Floats view(oContext.mView.m, oContext.mView.m + 16);
    const u32 queries[3] = {21, 22, 23};
    const u32 indexBuffer[1] = {9};

    EXPECT_FALSE(oContext.BeginInstancedDraw(0, instances, queries));
    EXPECT_EQ(oContext.iInstanceCount, 0u);
    ASSERT_TRUE(oContext.BeginInstancedDraw(3, instances, queries));
    // A count of 0 leaves the earlier inputs in place.
    EXPECT_FALSE(oContext.BeginInstancedDraw(0, nullptr, nullptr));
    // The refused call passed null for both arrays, so the three instances and their queries show
    // that a count of 0 returns before storing its arguments.
    EXPECT_EQ(oContext.iInstanceCount, 3u);
    EXPECT_EQ(oContext.pInstanceQueries, queries);

    // Indices of 32 bits keep this to glDrawElements, though the range 0 to 3 would fit a ranged
    // draw. Offset 0 into the buffer is recorded as null.
    oContext.DrawIndexedPrimitiveBuffer(GL_TRIANGLES, 0, 6, GL_UNSIGNED_INT, indexBuffer, 0, 3);
    // The matrix mode is chosen once.
    Calls expected = {Call("glMatrixMode", GL_MODELVIEW)};
    // Each instance loads the view afresh, since glMultMatrixf changes the current matrix and the
    // next instance would otherwise add to the one before. Loading the view and then multiplying
    // gives view * instance. The query encloses just the draw, so its samples belong to that
    // instance.
    for (int i = 0; i < 3; ++i) {
        expected.push_back(Call("glLoadMatrixf", view));
        expected.push_back(Call("glMultMatrixf", Floats(instances[i].m, instances[i].m + 16)));
        expected.push_back(Call("glBeginQueryARB", GL_SAMPLES_PASSED_ARB, queries[i]));
        expected.push_back(CallP(false, "glDrawElements", GL_TRIANGLES, 6, GL_UNSIGNED_INT));
        expected.push_back(Call("glEndQueryARB", GL_SAMPLES_PASSED_ARB));
    }
    EXPECT_EQ(
        Only({"glMatrixMode", "glLoadMatrixf", "glMultMatrixf", "glBeginQueryARB", "glEndQueryARB", "glDrawElements"}),
        expected);

    // Without queries (or without query support) the draws stand alone.
    for (const bool supported : {true, false}) {
        oDevice.oCaps.bOcclusionQueries = supported;
        // The first pass has query support but no queries, the second has queries but no support.
        // A new begin replaces the inputs of the earlier one without an end between them, so two
        // draws are expected, not three.
        ASSERT_TRUE(oContext.BeginInstancedDraw(2, instances, supported ? nullptr : queries));
        oDriver.ClearCalls();
        oContext.DrawPrimitive(GL_POINTS, 0, 1);
        EXPECT_EQ(Only({"glBeginQueryARB", "glEndQueryARB", "glDrawArrays"}),
                  (Calls{Call("glDrawArrays", GL_POINTS, 0, 1), Call("glDrawArrays", GL_POINTS, 0, 1)}));
    }

    // The inputs stay until the end of the instanced draw, which a reset also is.
    oContext.EndInstancedDraw();
    EXPECT_EQ(oContext.iInstanceCount, 0u);
    EXPECT_EQ(oContext.pInstanceMatrices, nullptr);
    EXPECT_EQ(oContext.pInstanceQueries, nullptr);
    ASSERT_TRUE(oContext.BeginInstancedDraw(3, instances, queries));
    oContext.Reset();
    EXPECT_EQ(oContext.iInstanceCount, 0u);
    oDriver.ClearCalls();
    // One draw and no matrix product: with no instances pending a draw is issued once, as usual.
    oContext.DrawPrimitive(GL_POINTS, 0, 1);
    EXPECT_EQ(Only({"glMultMatrixf", "glDrawArrays"}), Calls{Call("glDrawArrays", GL_POINTS, 0, 1)});
}

TEST_F(ContextDraw, ProgramsStayBoundAndTheirConstantsAreSentWhereTheyChange) {
    const u32 vertexProgram[1] = {5};
    const u32 fragmentProgram[1] = {6};
    const u32 otherFragmentProgram[1] = {8};
    const float a[4] = {1, 2, 3, 4};
    const float b[4] = {5, 6, 7, 8};
    // Writes vertex slots 2 and 4, leaving 3 unwritten between them, and fragment slot 0. Just
    // slot 4 takes the argument, so calling it with another value changes one slot of one program.
    const auto writeConstants = [&](const float (&second)[4]) {
        oContext.SetVertexProgramConstant(2, a, 0);
        oContext.SetVertexProgramConstant(4, second, 0);
        oContext.SetFragmentProgramConstant(0, b, 0);
    };
    const auto programCalls = [&] {
        return Only({"glEnable", "glDisable", "glBindProgramARB", "glProgramLocalParameters4fvEXT",
                     "glProgramLocalParameter4fvARB"});
    };
    oContext.pVertexProgram = vertexProgram;
    oContext.pFragmentProgram = fragmentProgram;
    writeConstants(b);
    oContext.DrawPrimitive(GL_TRIANGLES, 0, 3);
    // The stages are handled vertex first, each in the order enable, bind, constants. The
    // constants must follow the bind because GL stores local parameters in the program bound at
    // that time. The recorded values are the four floats of the first slot sent, so the contents
    // of slot 4 don't show.
    EXPECT_EQ(programCalls(),
              (Calls{Call("glEnable", GL_VERTEX_PROGRAM_ARB), Call("glBindProgramARB", GL_VERTEX_PROGRAM_ARB, 5),
                     // The range of slots 2 to 4 in one call, the slot between them included.
                     Call("glProgramLocalParameters4fvEXT", GL_VERTEX_PROGRAM_ARB, 2, 3, Floats{1, 2, 3, 4}),
                     Call("glEnable", GL_FRAGMENT_PROGRAM_ARB), Call("glBindProgramARB", GL_FRAGMENT_PROGRAM_ARB, 6),
                     Call("glProgramLocalParameters4fvEXT", GL_FRAGMENT_PROGRAM_ARB, 0, 1, Floats{5, 6, 7, 8})}));
    // After the upload nothing is pending: a first slot above the end slot is the empty range, and
    // the bits for the written slots are cleared.
    EXPECT_EQ(oContext.iVPFirstDirtySlot, 0xFFFFFFFFu);
    EXPECT_EQ(oContext.iVPEndDirtySlot, 0u);
    EXPECT_EQ(oContext.aVPDirtySlots[0], 0u);
    // The context keeps its programs, and so does the driver.
    EXPECT_EQ(oContext.pVertexProgram, vertexProgram);
    const GFXSentBindings& sent = oContext.GetSentBindings();
    EXPECT_EQ(sent.GetProgram(GFXSentBindings::kVertexStage).iName, 5u);
    EXPECT_EQ(sent.GetProgram(GFXSentBindings::kFragmentStage).eEnabled, 1u);

    struct Step {
        const char* szWhat;
        std::function<void()> fChange;
        Calls aExpected;
    };
    const float c[4] = {9, 9, 9, 9};
    // The steps run in order on one context, and each expects what is left to send after the ones
    // before it, so they can't be moved or run alone. Writing a slot makes it pending, but at the
    // draw it is compared with what the program is known to hold, so equal values send nothing.
    // When slot 4 alone differs, the range from 2 to 4 still goes as a whole.
    const Step steps[] = {
        {"nothing pending", [] {}, {}},
        {"the same values written again", [&] { writeConstants(b); }, {}},
        {"one value changed: its program's range",
         [&] { writeConstants(c); },
         {Call("glProgramLocalParameters4fvEXT", GL_VERTEX_PROGRAM_ARB, 2, 3, Floats{1, 2, 3, 4})}},
        {"another fragment program: bound, with the values it lacks",
         [&] {
             // The fragment stage is already on, so there is a bind but no enable. Slot 0 is sent
             // although its value is unchanged, because program 8 hasn't received it. The vertex
             // program has its values and gets no call.
             oContext.pFragmentProgram = otherFragmentProgram;
             writeConstants(c);
         },
         {Call("glBindProgramARB", GL_FRAGMENT_PROGRAM_ARB, 8),
          Call("glProgramLocalParameters4fvEXT", GL_FRAGMENT_PROGRAM_ARB, 0, 1, Floats{5, 6, 7, 8})}},
        {"the fixed-function stages: programs off, once",
         [&] { oContext.pVertexProgram = oContext.pFragmentProgram = nullptr; },
         {Call("glDisable", GL_VERTEX_PROGRAM_ARB), Call("glDisable", GL_FRAGMENT_PROGRAM_ARB)}},
        {"still fixed-function", [] {}, {}},
        {"the first programs again: on and bound, their values known",
         [&] {
             // Turning a stage off doesn't unbind its program. Program 5 is still bound and needs
             // just the enable, while the fragment stage last had 8, so 6 is bound again and gets
             // slot 0 once more.
             oContext.pVertexProgram = vertexProgram;
             oContext.pFragmentProgram = fragmentProgram;
             writeConstants(c);
         },
         {Call("glEnable", GL_VERTEX_PROGRAM_ARB), Call("glEnable", GL_FRAGMENT_PROGRAM_ARB),
          Call("glBindProgramARB", GL_FRAGMENT_PROGRAM_ARB, 6),
          Call("glProgramLocalParameters4fvEXT", GL_FRAGMENT_PROGRAM_ARB, 0, 1, Floats{5, 6, 7, 8})}},
    };
    for (const Step& step : steps) {
        step.fChange();
        oDriver.ClearCalls();
        oContext.DrawPrimitive(GL_TRIANGLES, 0, 3);
        EXPECT_EQ(programCalls(), step.aExpected) << step.szWhat;
    }

    // A program deleted and its name given to another: nothing of it is assumed.
    oContext.oSent.oBindings.ProgramDeleted(6);
    EXPECT_EQ(sent.GetProgram(GFXSentBindings::kFragmentStage).iName, 0u);
    writeConstants(c);
    oDriver.ClearCalls();
    oContext.SetupShaders();
    EXPECT_EQ(programCalls(),
              (Calls{Call("glBindProgramARB", GL_FRAGMENT_PROGRAM_ARB, 6),
                     Call("glProgramLocalParameters4fvEXT", GL_FRAGMENT_PROGRAM_ARB, 0, 1, Floats{5, 6, 7, 8})}));

    // Without the ranged upload each written slot whose value the program lacks goes alone.
    glDriver.glProgramLocalParameters4fvEXT = nullptr;
    // Forgetting first makes both vertex values unknown to the record, so slots 2 and 4 are each
    // sent. Slot 3 was never written and is skipped, unlike in the ranged upload, which must
    // include it.
    oContext.ForgetSentState();
    writeConstants(b);
    oDriver.ClearCalls();
    oContext.SetupShaders();
    EXPECT_EQ(Only({"glProgramLocalParameter4fvARB"}),
              (Calls{Call("glProgramLocalParameter4fvARB", GL_VERTEX_PROGRAM_ARB, 2, Floats{1, 2, 3, 4}),
                     Call("glProgramLocalParameter4fvARB", GL_VERTEX_PROGRAM_ARB, 4, Floats{5, 6, 7, 8}),
                     Call("glProgramLocalParameter4fvARB", GL_FRAGMENT_PROGRAM_ARB, 0, Floats{5, 6, 7, 8})}));
    // Slots 2 and 4 are both written again, but slot 2 still matches, so one call for slot 4
    // remains.
    writeConstants(c);
    oDriver.ClearCalls();
    oContext.SetupShaders();
    EXPECT_EQ(Only({"glProgramLocalParameter4fvARB"}),
              Calls{Call("glProgramLocalParameter4fvARB", GL_VERTEX_PROGRAM_ARB, 4, Floats{9, 9, 9, 9})});

    // Without program support nothing is bound or turned off.
    glDriver.glBindProgramARB = nullptr;
    // Both stages are on at this point, so with program support this change would give two
    // glDisable calls.
    oContext.pVertexProgram = oContext.pFragmentProgram = nullptr;
    oDriver.ClearCalls();
    oContext.SetupShaders();
    EXPECT_TRUE(oDriver.GetCalls().empty());
}

TEST_F(ContextDraw, OtherBackEndsDrawNothing) {
    const u32 buffer[1] = {7};
    // A position stream gives the draws something to send, so an empty log shows that the back end
    // stopped them.
    oContext.oStreams.SetBuffer(Streams::Position, buffer, 12, 0, false);
    // The log isn't cleared between the two back ends, so the second check also covers the calls
    // of the first. TearDown puts the saved back end back.
    for (const u32 driver : {u32(Context::kDriverNULL), u32(Context::kDriverNone)}) {
        Context::eDeviceDriver = driver;
        oContext.DrawPrimitive(GL_TRIANGLES, 0, 3);
        oContext.DrawIndexedPrimitiveBuffer(GL_TRIANGLES, 0, 3, GL_UNSIGNED_SHORT, buffer, 0, 2);
        oContext.SetupStreams();
        oContext.SetupShaders();
        EXPECT_TRUE(oDriver.GetCalls().empty());
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
