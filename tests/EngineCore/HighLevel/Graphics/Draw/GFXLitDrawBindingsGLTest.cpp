// The bindings of lit mesh draws on Mesa's llvmpipe, as GL calls: programs, buffers and client
// arrays stay bound from one draw to the next, a change of material sends only what differs, and
// after 2D drawing or a full-screen pass the next mesh draw binds again what they changed, once.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/EngineCore/HighLevel/Graphics/Draw/LitDrawFixture.h"
#include "tests/support/RecordingGLDriver.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::RecordingGLDriver;
typedef std::vector<std::string> Calls;

bool StartsWith(const std::string& call, const char* function) {
    return call.compare(0, std::strlen(function) + 1, std::string(function) + "(") == 0;
}

// The calls that bind or turn on or off a program, a buffer or a client array.
Calls BindingCalls(const Calls& calls) {
    static const char* const kFunctions[] = {
        "glBindProgramARB",          "glBindBufferARB",       "glEnableClientState",
        "glDisableClientState",      "glClientActiveTextureARB", "glEnableVertexAttribArrayARB",
        "glDisableVertexAttribArrayARB", "glVertexPointer",   "glNormalPointer",
        "glColorPointer",            "glTexCoordPointer",     "glVertexAttribPointerARB"};
    const std::string programStages[] = {RecordingGLDriver::Call("glEnable", GL_VERTEX_PROGRAM_ARB),
                                         RecordingGLDriver::Call("glDisable", GL_VERTEX_PROGRAM_ARB),
                                         RecordingGLDriver::Call("glEnable", GL_FRAGMENT_PROGRAM_ARB),
                                         RecordingGLDriver::Call("glDisable", GL_FRAGMENT_PROGRAM_ARB)};
    Calls kept;
    for (const std::string& call : calls) {
        bool binding = false;
        for (const char* function : kFunctions) binding = binding || StartsWith(call, function);
        for (const std::string& stage : programStages) binding = binding || call == stage;
        if (binding) kept.push_back(call);
    }
    return kept;
}

bool HasDraw(const Calls& calls) {
    for (const std::string& call : calls)
        if (StartsWith(call, "glDrawArrays") || StartsWith(call, "glDrawElements") ||
            StartsWith(call, "glDrawRangeElementsEXT"))
            return true;
    return false;
}

class LitDrawBindingsGL : public LitDrawFixture {
protected:
    void SetUp() override {
        LitDrawFixture::SetUp();
        StartDrawing(false);
        const u8 texels[4 * 4] = {0xFF, 0x80, 0x40, 0xFF, 0x40, 0x80, 0xFF, 0xFF,
                                  0x80, 0xFF, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        pTexture = MakeTexture(2, 2, texels);
        ASSERT_NE(pTexture, nullptr);
        ASSERT_TRUE(GFXMaterial::Create(&pPlainMaterial));
        pPlainMaterial->SetDiffuseColor(GFXColor(0x4080C0FFu));
    }
    void TearDown() override {
        if (pPlainMaterial) pPlainMaterial->Release();
        LitDrawFixture::TearDown();
    }

    // A frame with one directional light; the fixture's material carries the texture.
    void StartFrame(bool programmable) {
        Restart(programmable);
        pMaterial->SetEffectMap0Texture(pTexture);
        AddLight(GFXLight::kTypeDirectional, Vector3(0.0f, 0.0f, -1.0f), 0xC0C0C0FFu);
    }
    // The calls of a draw of the quad with the material, recorded instead of reaching GL; what
    // the recorder swallowed is then forgotten by the context.
    Calls RecordedDraw(GFXMaterial* material) {
        Calls calls;
        {
            RecordingGLDriver recorder;
            EXPECT_TRUE(DrawQuadWith(material));
            calls = recorder.GetCalls();
        }
        return calls;
    }
    bool DrawQuadWith(GFXMaterial* material) {
        GFXMaterial* saved = pMaterial;
        pMaterial = material;
        const bool drawn = DrawQuad();
        pMaterial = saved;
        return drawn;
    }
    u32 ProgramName(GFXSentBindings::ProgramStage stage) const {
        return pContext->GetSentBindings().GetProgram(stage).iName;
    }

    GFXTexture* pTexture = nullptr;
    GFXMaterial* pPlainMaterial = nullptr;
};

TEST_F(LitDrawBindingsGL, ASecondDrawOfTheSameMaterialBindsNothing) {
    for (const bool programmable : {false, true}) {
        SCOPED_TRACE(programmable ? "programs" : "fixed function");
        StartFrame(programmable);
        ASSERT_TRUE(DrawQuad());
        const Calls calls = RecordedDraw(pMaterial);
        EXPECT_TRUE(HasDraw(calls)) << ::testing::PrintToString(calls);
        EXPECT_EQ(BindingCalls(calls), Calls{});
        // A program's constants of unchanged value are not sent again either.
        for (const std::string& call : calls) EXPECT_FALSE(StartsWith(call, "glProgramLocalParameters4fvEXT")) << call;
        pContext->ForgetSentState();
    }
}

TEST_F(LitDrawBindingsGL, AChangeOfMaterialSendsOnlyWhatDiffers) {
    StartFrame(true);
    ASSERT_TRUE(DrawQuadWith(pPlainMaterial));
    const u32 plain[2] = {ProgramName(GFXSentBindings::kVertexStage), ProgramName(GFXSentBindings::kFragmentStage)};
    ASSERT_TRUE(DrawQuad());
    const u32 textured[2] = {ProgramName(GFXSentBindings::kVertexStage),
                             ProgramName(GFXSentBindings::kFragmentStage)};
    ASSERT_NE(plain[1], textured[1]);

    // Each way: the same quad's buffers, positions and normals stay; only the programs that differ
    // are bound, and the coordinates turned on or off with the texture.
    struct Change {
        GFXMaterial* pTo;
        const u32* pFrom;
        const u32* pNames;
    };
    const Change changes[] = {{pPlainMaterial, textured, plain}, {pMaterial, plain, textured}};
    for (const Change& change : changes) {
        const Calls calls = RecordedDraw(change.pTo);
        Calls expected;
        const GLenum targets[2] = {GL_VERTEX_PROGRAM_ARB, GL_FRAGMENT_PROGRAM_ARB};
        for (u32 stage = 0; stage < 2; ++stage)
            if (change.pFrom[stage] != change.pNames[stage])
                expected.push_back(RecordingGLDriver::Call("glBindProgramARB", targets[stage], change.pNames[stage]));
        Calls coordinates, others;
        for (const std::string& call : BindingCalls(calls)) {
            const bool coordinate = StartsWith(call, "glClientActiveTextureARB") ||
                                    StartsWith(call, "glTexCoordPointer") ||
                                    call == RecordingGLDriver::Call("glEnableClientState", GL_TEXTURE_COORD_ARRAY) ||
                                    call == RecordingGLDriver::Call("glDisableClientState", GL_TEXTURE_COORD_ARRAY);
            (coordinate ? coordinates : others).push_back(call);
        }
        const char* to = change.pTo == pMaterial ? "to the textured material" : "to the plain material";
        EXPECT_EQ(others, expected) << to;
        EXPECT_LE(coordinates.size(), 3u) << to;
        EXPECT_TRUE(HasDraw(calls));
        // The recorder swallowed them: GL gets them for real before the next change.
        pContext->ForgetSentState();
        ASSERT_TRUE(DrawQuadWith(change.pTo));
    }
}

TEST_F(LitDrawBindingsGL, After2DDrawingOrAFullScreenPassTheNextMeshDrawBindsAgainOnce) {
    GFXDevice& device = Device();
    struct Interlude {
        const char* szName;
        std::function<bool()> fDraw;
    };
    const Interlude interludes[] = {
        {"2D rectangle",
         [&] {
             return device.Draw2DBegin(false, 1.0f) &&
                    device.Draw2DRectangle(Vector2(-0.5f, -0.5f), Vector2(0.5f, 0.5f), 0.0f, true,
                                           GFXColor(0x20C020FFu), GFXDevice::kBlend2DDefault, nullptr, 0.0f, 0.0f,
                                           0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1, 1, 1) &&
                    device.Draw2DEnd();
         }},
        {"full-screen pass",
         [&] {
             return device.DrawSfxBegin() &&
                    device.DrawSfxColor(GFXColor(0x102030FFu), GFXDevice::kSfxBlendInterpolate, 0.5f) &&
                    device.DrawSfxEnd();
         }},
    };
    for (const Interlude& interlude : interludes) {
        SCOPED_TRACE(interlude.szName);
        StartFrame(true);
        // Once for real, so that everything the mesh needs after the interlude is made.
        ASSERT_TRUE(DrawQuad());
        ASSERT_TRUE(interlude.fDraw());
        ASSERT_TRUE(DrawQuad());
        const GFXSentBindings mesh = pContext->GetSentBindings();
        ASSERT_TRUE(interlude.fDraw());
        const Calls calls = RecordedDraw(pMaterial);
        EXPECT_TRUE(HasDraw(calls));
        const Calls first = BindingCalls(calls);
        // The interlude changed the vertex buffer at least: the mesh binds its own again, each
        // binding once.
        EXPECT_FALSE(first.empty());
        for (size_t i = 0; i < first.size(); ++i)
            for (size_t j = i + 1; j < first.size(); ++j) EXPECT_NE(first[i], first[j]) << "sent twice";
        EXPECT_EQ(pContext->GetSentBindings().GetArray(GFXSentBindings::kArrayVertex).iBuffer,
                  mesh.GetArray(GFXSentBindings::kArrayVertex).iBuffer);
        EXPECT_EQ(pContext->GetSentBindings().GetProgram(GFXSentBindings::kFragmentStage).iName,
                  mesh.GetProgram(GFXSentBindings::kFragmentStage).iName);
        EXPECT_EQ(BindingCalls(RecordedDraw(pMaterial)), Calls{});
        pContext->ForgetSentState();
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
