// Frame buffer objects rendering into textures and occlusion queries on llvmpipe.
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDeviceGLFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Checks that frame buffer objects and render-to-texture targets draw into their attached
// textures, refuse unusable attachments and give the window back, and that occlusion queries
// report sample counts. The fixture's helpers create attachments through the device, while clears
// and state reads go straight to the GL driver, so what the device did is judged by GL itself. A
// test creates its attachments, builds a target from them, enables it, clears, disables it and
// then reads the texture back. The device keeps pointers to the attachment records and to the
// caller's handle variable, so these must stay in place until the target is destroyed. Two tests
// swap a driver entry for a stub and put the real one back.
class RenderToTextureGL : public GFXDeviceGLTest {
protected:
    static constexpr size_t kTextureBytes = 16 * 16 * 4;

    // The RGBA bytes of a 16 x 16 texture of one colour, red high.
    static std::vector<u8> Solid(u32 rgba) {
        // The loop takes the highest byte first, so 0x00FF00FF becomes 00 FF 00 FF for each pixel,
        // the order in which a GL_RGBA read of unsigned bytes returns them.
        std::vector<u8> pixels;
        for (size_t i = 0; i < 16 * 16; ++i)
            for (int shift = 24; shift >= 0; shift -= 8) pixels.push_back(static_cast<u8>(rgba >> shift));
        return pixels;
    }
    // A render texture of the given format, 16 x 16.
    GFXRenderTexture MakeTexture(u32 format) {
        // The record starts without a texture, and the create call fills hHardware. A failed
        // creation is reported by EXPECT_TRUE but does not stop the test, since a helper that
        // returns a value cannot use ASSERT.
        GFXRenderTexture texture = {GFXRenderTexture::kUsageRenderTexture, 0, 0, 0, 0, 1, 1, 0};
        Handle pixelBuffer = 0;
        EXPECT_TRUE(oDevice.CreateHardwareTexture2D(texture.hHardware, format, 16, 16, 1, 2, 0, nullptr, format,
                                                    pixelBuffer, 0, GFXColor(0u)));
        return texture;
    }
    GFXRenderTexture MakeRenderBuffer() {
        GFXRenderTexture buffer = {GFXRenderTexture::kUsageDepthRenderBuffer, 0, 0, 0, 0, 1, 1, 0};
        EXPECT_TRUE(oDevice.CreateHardwareRenderBuffer(buffer.hHardware, 15, 16, 16, 0));
        return buffer;
    }
    // The usage recorded at creation picks the destroy call, because render buffers and textures
    // are created by different device calls. Targets built on a record are destroyed before it is
    // released here.
    void Release(GFXRenderTexture& texture) {
        Handle pixelBuffer = 0;
        if (texture.eUsage == GFXRenderTexture::kUsageDepthRenderBuffer)
            oDevice.DestroyHardwareRenderBuffer(texture.hHardware, 0);
        else
            oDevice.DestroyHardwareTexture2D(texture.hHardware, pixelBuffer, 0);
    }
    // Asks GL directly rather than the device's own records, so a binding the device believes it
    // made but did not would show up. The result is a signed GLint, which is why GL names are cast
    // before being compared with it.
    static GLint Integer(GLenum name) {
        GLint value = 0;
        glDriver.glGetIntegerv(name, &value);
        return value;
    }
    // Acts on whatever frame buffer is bound at the moment, so calling it between enable and
    // disable fills the attachments. Alpha is fixed at 1, hence the FF that ends the expected
    // colours.
    static void Clear(float r, float g, float b) {
        glDriver.glClearColor(r, g, b, 1.0f);
        glDriver.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
};

TEST_F(RenderToTextureGL, FramebufferRendersIntoItsTextureAndRestoresTheWindow) {
    GFXRenderTexture color = MakeTexture(3), depth = MakeRenderBuffer();
    Handle framebuffer = 0;
    ASSERT_TRUE(oDevice.CreateRenderToFramebufferObject(&color, &depth, nullptr, framebuffer));
    ASSERT_EQ(oDevice.oResources.oFramebuffers.GetCount(), 1u);
    // The table remembers the address of the caller's handle variable, not just its value, so the
    // variable must not move while the object lives.
    EXPECT_EQ(oDevice.oResources.oFramebuffers.GetValueAt(0).pOwnerHandle, &framebuffer);
    // Creating the object must not leave it bound: drawing still goes to the window, frame buffer
    // 0, until it is enabled.
    EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING_EXT), 0);

    ASSERT_TRUE(oDevice.EnableRenderToFramebuffer(framebuffer));
    // Slot 0 holds the colour record and slot 1 the depth record, as pointers to the caller's own
    // structs rather than copies.
    EXPECT_EQ(oDevice.oResources.aFramebuffer[0], &color);
    EXPECT_EQ(oDevice.oResources.aFramebuffer[1], &depth);
    EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING_EXT), static_cast<GLint>(GFXDeviceGL_GetGLName(framebuffer)));
    Clear(0.0f, 1.0f, 0.0f);
    ASSERT_TRUE(oDevice.DisableRenderToFramebuffer());
    EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING_EXT), 0);
    EXPECT_EQ(oDevice.oResources.hActiveFramebuffer, 0u);
    EXPECT_EQ(oDevice.oResources.aFramebuffer[0], nullptr);
    // The texture is read after the frame buffer has been unbound, which shows that the clear
    // landed in the texture itself. Green at full alpha, (0, 1, 0, 1), reads back as 0x00FF00FF.
    EXPECT_EQ(ReadTexture(GL_TEXTURE_2D, GL_TEXTURE_2D, GFXDeviceGL_GetGLName(color.hHardware), 0, GL_RGBA,
                          GL_UNSIGNED_BYTE, kTextureBytes),
              Solid(0x00FF00FFu));

    // Unknown handles, and render-to-texture objects, are not frame buffers.
    EXPECT_FALSE(oDevice.EnableRenderToFramebuffer(0));
    EXPECT_FALSE(oDevice.EnableRenderToFramebuffer(framebuffer + 1));
    // The reverse holds too: a frame buffer's handle is refused where a render-to-texture handle
    // is expected, so the two kinds cannot be mixed up.
    EXPECT_FALSE(oDevice.EnableRenderToTexture(framebuffer));

    oDevice.DestroyRenderToFramebufferObject(framebuffer);
    EXPECT_EQ(framebuffer, 0u);
    EXPECT_EQ(oDevice.oResources.oFramebuffers.GetCount(), 0u);
    // Destroying set the handle to 0, so this second call covers destroying an object that no
    // longer exists.
    oDevice.DestroyRenderToFramebufferObject(framebuffer);
    Release(color);
    Release(depth);
}

TEST_F(RenderToTextureGL, TwoColourTargetsDrawIntoBoth) {
    ASSERT_TRUE(oDevice.oCaps.bMultipleDrawBuffers);
    GFXRenderTexture color = MakeTexture(3), color2 = MakeTexture(3), depth = MakeRenderBuffer();
    Handle framebuffer = 0;
    // The second colour comes after the depth in the argument list, although it is a colour
    // attachment.
    ASSERT_TRUE(oDevice.CreateRenderToFramebufferObject(&color, &depth, &color2, framebuffer));
    ASSERT_TRUE(oDevice.EnableRenderToFramebuffer(framebuffer));
    // A clear writes to the enabled draw buffers, so the second texture gets its colour only if
    // draw buffer 1 is routed to attachment 1. Without that, the loop below would fail for color2
    // alone.
    EXPECT_EQ(Integer(GL_DRAW_BUFFER1_ARB), GL_COLOR_ATTACHMENT1_EXT);
    Clear(1.0f, 0.0f, 1.0f);
    ASSERT_TRUE(oDevice.DisableRenderToFramebuffer());
    for (const GFXRenderTexture* texture : {&color, &color2})
        EXPECT_EQ(ReadTexture(GL_TEXTURE_2D, GL_TEXTURE_2D, GFXDeviceGL_GetGLName(texture->hHardware), 0, GL_RGBA,
                              GL_UNSIGNED_BYTE, kTextureBytes),
                  Solid(0xFF00FFFFu));
    oDevice.DestroyRenderToFramebufferObject(framebuffer);
    Release(color);
    Release(color2);
    Release(depth);
}

TEST_F(RenderToTextureGL, DepthOnlyTargetDrawsNoColour) {
    GFXRenderTexture depth = MakeTexture(16);
    Handle target = 0;
    // With no colour, the depth has to be a texture here; a depth render buffer is refused at the
    // end of this test.
    ASSERT_TRUE(oDevice.CreateRenderToTextureObject(nullptr, &depth, nullptr, target));
    GFXDeviceContext* context = GFXDeviceContext::GetCurrent();
    ASSERT_NE(context, nullptr);
    // Gives the context a known viewport width first, so that the 0 found after enabling must come
    // from EnableRenderToTexture and not from an initial value.
    context->SetState(GFXDeviceContext::kBitViewportWidth, &GFXDeviceContext::State::iViewportWidth, s32(16));
    ASSERT_TRUE(oDevice.EnableRenderToTexture(target));
    // With no colour attachment, the draw and read buffers must both be GL_NONE: a buffer naming a
    // missing attachment would make the frame buffer incomplete under the EXT rules.
    EXPECT_EQ(Integer(GL_DRAW_BUFFER), GL_NONE);
    EXPECT_EQ(Integer(GL_READ_BUFFER), GL_NONE);
    EXPECT_EQ(oDevice.oResources.aRenderToTexture[1], &depth);
    EXPECT_EQ(context->oDesired.iViewportWidth, 0);
    // A frame buffer cannot be enabled while a render-to-texture target is.
    GFXRenderTexture color = MakeTexture(3), renderBuffer = MakeRenderBuffer();
    Handle framebuffer = 0;
    ASSERT_TRUE(oDevice.CreateRenderToFramebufferObject(&color, &renderBuffer, nullptr, framebuffer));
    // The same handle is accepted a few lines below once the target is disabled, so this refusal
    // comes from the active target and not from a bad frame buffer.
    EXPECT_FALSE(oDevice.EnableRenderToFramebuffer(framebuffer));
    ASSERT_TRUE(oDevice.DisableRenderToTexture());
    EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING_EXT), 0);
    // Disabling has to undo GL_NONE as well as the binding, or later drawing to the window would
    // produce no colour.
    EXPECT_EQ(Integer(GL_DRAW_BUFFER), GL_BACK);
    EXPECT_TRUE(oDevice.EnableRenderToFramebuffer(framebuffer));
    EXPECT_TRUE(oDevice.DisableRenderToFramebuffer());

    // Without a colour texture the depth must be a texture.
    Handle refused = 1;
    EXPECT_FALSE(oDevice.CreateRenderToTextureObject(nullptr, &renderBuffer, nullptr, refused));
    EXPECT_EQ(refused, 0u);
    oDevice.DestroyRenderToTextureObject(target);
    oDevice.DestroyRenderToFramebufferObject(framebuffer);
    Release(depth);
    Release(color);
    Release(renderBuffer);
}

TEST_F(RenderToTextureGL, WrongAttachmentsAreRefused) {
    GFXRenderTexture color = MakeTexture(3), depth = MakeRenderBuffer();
    // A copy that shares the colour texture's hardware handle and differs only in usage, so a
    // refusal can only be due to the usage. It is not released itself: that would destroy the same
    // texture twice.
    GFXRenderTexture dynamic = color;
    dynamic.eUsage = GFXRenderTexture::kUsageDynamic;
    const struct {
        const char* szWhat;
        const GFXRenderTexture *pColor, *pDepth, *pColor2;
        bool bFramebuffer;
    } cases[] = {
        {"no colour for a frame buffer", nullptr, &depth, nullptr, true},
        {"no depth", &color, nullptr, nullptr, true},
        {"no depth for render-to-texture", &color, nullptr, nullptr, false},
        {"dynamic colour", &dynamic, &depth, nullptr, true},
        {"dynamic depth", &color, &dynamic, nullptr, false},
        {"dynamic second colour", &color, &depth, &dynamic, true},
        {"second colour without a first", nullptr, &depth, &color, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szWhat);
        // Starts at 1 so that the 0 checked below proves the refused call cleared the handle.
        Handle handle = 1;
        EXPECT_FALSE(c.bFramebuffer ? oDevice.CreateRenderToFramebufferObject(c.pColor, c.pDepth, c.pColor2, handle)
                                    : oDevice.CreateRenderToTextureObject(c.pColor, c.pDepth, c.pColor2, handle));
        EXPECT_EQ(handle, 0u);
    }
    // Both counts must be 0 for the sum to be 0, so a refused object is left in neither table.
    EXPECT_EQ(oDevice.oResources.oFramebuffers.GetCount() + oDevice.oResources.oRenderToTextures.GetCount(), 0u);
    Release(color);
    Release(depth);
}

// Holds the status the stub below returns. It lives outside the test because a plain GL function
// pointer cannot carry captured state.
GLenum eForcedStatus = 0;
GLenum ForcedStatus(GLenum) { return eForcedStatus; }

TEST_F(RenderToTextureGL, IncompleteFramebuffersAreNamedAndDestroyed) {
    GFXRenderTexture color = MakeTexture(3), depth = MakeRenderBuffer();
    const struct {
        GLenum eStatus;
        const char* szName;
    } cases[] = {
        {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT, "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT"},
        {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT, "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT"},
        {GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT, "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT"},
        {GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT, "GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT"},
        {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT, "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT"},
        {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT, "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT"},
        {GL_FRAMEBUFFER_UNSUPPORTED_EXT, "GL_FRAMEBUFFER_UNSUPPORTED_EXT"},
        {0x1234, "GL FBO PROGRAMMING ERROR"},
    };
    const auto saved = glDriver.glCheckFramebufferStatusEXT;
    // From here to the restore, completeness checks return the chosen status, whatever the
    // attachments are. Only EXPECT checks run in between, so a failing case cannot leave the test
    // early with the stub still installed.
    glDriver.glCheckFramebufferStatusEXT = ForcedStatus;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        eForcedStatus = c.eStatus;
        // Cleared for each case, because the comparison below demands exactly one message. The
        // last case, 0x1234, matches none of the listed statuses and must produce the general
        // error text.
        oLog.Clear();
        Handle handle = 1;
        EXPECT_FALSE(oDevice.CreateRenderToFramebufferObject(&color, &depth, nullptr, handle));
        EXPECT_EQ(handle, 0u);
        EXPECT_EQ(oLog.Get(), std::vector<std::string>({std::string("2:") + c.szName}));
    }
    glDriver.glCheckFramebufferStatusEXT = saved;
    EXPECT_EQ(oDevice.oResources.oFramebuffers.GetCount(), 0u);

    // A real incomplete one: attachments of different sizes are fine today, no attachment is not.
    GFXRenderTexture missing = {GFXRenderTexture::kUsageRenderTexture, 0, 0, 0, 0, 1, 1, 0};
    Handle handle = 1;
    oLog.Clear();
    // Runs with the real driver check again. The record passes as a depth texture by its usage,
    // but no hardware texture was ever created for it, so GL finds nothing attached.
    EXPECT_FALSE(oDevice.CreateRenderToTextureObject(nullptr, &missing, nullptr, handle));
    EXPECT_EQ(oLog.Get(), std::vector<std::string>({"2:GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT"}));
    Release(color);
    Release(depth);
}

TEST_F(RenderToTextureGL, OcclusionQueriesArePolledToTheirSampleCounts) {
    ASSERT_TRUE(oDevice.oCaps.bOcclusionQueries);
    Handle query = 0;
    ASSERT_TRUE(oDevice.CreateOcclusionQuery(query));
    ASSERT_NE(query, 0u);
    EXPECT_FALSE(oDevice.BeginOcclusionQuery(0));
    ASSERT_TRUE(oDevice.BeginOcclusionQuery(query));
    // The left half of the 16 x 16 window.
    glDriver.glViewport(0, 0, 16, 16);
    // With the vertices taken directly as clip coordinates, x from -1 to 0 covers window columns 0
    // to 7 and y from -1 to 1 covers all 16 rows.
    glDriver.glBegin(GL_QUADS);
    glDriver.glVertex3f(-1.0f, -1.0f, 0.0f);
    glDriver.glVertex3f(0.0f, -1.0f, 0.0f);
    glDriver.glVertex3f(0.0f, 1.0f, 0.0f);
    glDriver.glVertex3f(-1.0f, 1.0f, 0.0f);
    glDriver.glEnd();
    oDevice.EndOcclusionQuery(query);
    // Polled while the rasteriser works; once GL has finished, the result must be there.
    u32 samples = 0xFFFFFFFFu;
    bool done = false;
    // The number of polls is bounded so that a result that never arrives cannot hang the test. The
    // flush pushes the queued commands to GL, without which the query might never complete.
    for (int poll = 0; poll < 1000 && !done; ++poll) {
        done = oDevice.CheckOcclusionQuery(query, samples);
        if (!done) glDriver.glFlush();
    }
    if (!done) {
        // A poll that finds no result must leave the output as it was, here the value set before
        // the loop.
        EXPECT_EQ(samples, 0xFFFFFFFFu);
        glDriver.glFinish();
        done = oDevice.CheckOcclusionQuery(query, samples);
    }
    ASSERT_TRUE(done);
    // 8 columns by 16 rows give 128 samples, at one sample per pixel.
    EXPECT_EQ(samples, 128u);
    oDevice.DestroyOcclusionQuery(query);
}

// Reports the result as not yet available but would answer 99 if asked for the count anyway, so a
// caller that skips the availability check is caught by the wrong number.
void NotAvailable(GLuint, GLenum name, GLuint* out) { *out = name == GL_QUERY_RESULT_AVAILABLE_ARB ? 0 : 99; }

TEST_F(RenderToTextureGL, PendingQueriesLeaveTheCountUntouched) {
    Handle query = 0;
    ASSERT_TRUE(oDevice.CreateOcclusionQuery(query));
    const auto saved = glDriver.glGetQueryObjectuivARB;
    glDriver.glGetQueryObjectuivARB = NotAvailable;
    u32 samples = 7;
    EXPECT_FALSE(oDevice.CheckOcclusionQuery(query, samples));
    // Handle 0 is refused as well, and the check below covers both calls: samples must still be 7.
    EXPECT_FALSE(oDevice.CheckOcclusionQuery(0, samples));
    glDriver.glGetQueryObjectuivARB = saved;
    EXPECT_EQ(samples, 7u);
    oDevice.DestroyOcclusionQuery(query);
    // Switching the capability off makes creation fail even though the GL underneath supports
    // queries.
    oDevice.oCaps.bOcclusionQueries = 0;
    EXPECT_FALSE(oDevice.CreateOcclusionQuery(query));
    EXPECT_EQ(query, 0u);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
