// Vertex and index buffers and depth render buffers on llvmpipe, and the requests they refuse.
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDeviceGLFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

// These tests create buffers through the device, take the GL object behind a handle with
// GFXDeviceGL_GetGLName, and ask the driver itself for usage and contents, so a result does not
// rest on the device's own records. The resource lists in oDevice.oResources are counted beside
// that, to show that a destroyed or refused buffer leaves no entry. Refusals are checked by the
// false result, the zeroed handle and, in places, the logged warning. The last test does without
// the GL fixture and runs its own device.
typedef GFXDeviceGLTest BuffersGL;

// Binds behind the current context, which then forgets what it had bound.
void BindBehindContext(GLenum target, u32 name) {
    // A raw bind leaves the context's record stale, so a later device call could take the wrong
    // buffer for bound unless the record is dropped right after.
    glDriver.glBindBufferARB(target, name);
    if (GFXDeviceContext* context = GFXDeviceContext::GetCurrent()) context->ForgetSentState();
}

// The 0xCD fill keeps a read that wrote nothing from passing as zeros. The target is left with no
// buffer bound; an earlier binding is not restored.
std::vector<u8> ReadBuffer(GLenum target, u32 name, size_t bytes) {
    std::vector<u8> out(bytes, 0xCD);
    BindBehindContext(target, name);
    glDriver.glGetBufferSubDataARB(target, 0, static_cast<GLsizeiptrARB>(bytes), out.data());
    BindBehindContext(target, 0);
    return out;
}

TEST_F(BuffersGL, UpdatesLandAtTheirOffsetAndStopAtTheEnd) {
    for (const bool index : {false, true}) {
        SCOPED_TRACE(index);
        const GLenum target = index ? GL_ELEMENT_ARRAY_BUFFER_ARB : GL_ARRAY_BUFFER_ARB;
        for (const u32 usage : {0u, 1u}) {
            Handle buffer = 0;
            // Both kinds get a store of 16 bytes, so the same offsets and limits serve for either.
            ASSERT_TRUE(index ? oDevice.CreateHardwareIndexBuffer(buffer, 2, 16, usage, 8)
                              : oDevice.CreateHardwareVertexBuffer(buffer, 4, 16, usage, 4, 0));
            // Exactly one entry, because each round destroys its buffer before the next begins.
            EXPECT_EQ((index ? oDevice.oResources.aIndexBuffers : oDevice.oResources.aVertexBuffers).GetCount(), 1u);
            const u32 name = GFXDeviceGL_GetGLName(buffer);
            GLint glUsage = 0;
            // The usage query answers for whatever is bound to the target, so the buffer has to be
            // bound first.
            BindBehindContext(target, name);
            glDriver.glGetBufferParameterivARB(target, GL_BUFFER_USAGE_ARB, &glUsage);
            EXPECT_EQ(glUsage, usage == 1 ? GL_STREAM_DRAW_ARB : GL_STATIC_DRAW_ARB);

            const std::vector<u8> all = Pattern(16, 1);
            const std::vector<u8> tail = Pattern(4, 100);
            const auto update = [&](u64 offset, u64 size, const void* data, u32 discard) {
                return index ? oDevice.UpdateHardwareIndexBuffer(buffer, offset, size, data, discard)
                             : oDevice.UpdateHardwareVertexBuffer(buffer, offset, size, data, discard);
            };
            ASSERT_TRUE(update(0, 16, all.data(), 0));
            // 12 + 4 = 16 ends exactly at the end of the store, the last range that fits. Bytes 0
            // to 11 must keep the first pattern.
            ASSERT_TRUE(update(12, 4, tail.data(), 0));
            std::vector<u8> expected = all;
            std::copy(tail.begin(), tail.end(), expected.begin() + 12);
            EXPECT_EQ(ReadBuffer(target, name, 16), expected);
            // A discarding update keeps the store's size and usage.
            ASSERT_TRUE(update(0, 4, tail.data(), 1));
            // Only the 4 bytes just written are compared: a discard gives up the old contents, so
            // the other 12 have no defined value.
            EXPECT_EQ(ReadBuffer(target, name, 4), tail);
            BindBehindContext(target, name);
            glDriver.glGetBufferParameterivARB(target, GL_BUFFER_USAGE_ARB, &glUsage);
            BindBehindContext(target, 0);
            EXPECT_EQ(glUsage, usage == 1 ? GL_STREAM_DRAW_ARB : GL_STATIC_DRAW_ARB);

            // Cleared so that the warning looked for below can only come from these refusals.
            oLog.Clear();
            // 13 + 4 = 17, one byte past the end.
            EXPECT_FALSE(update(13, 4, tail.data(), 0));
            // In 64 bits 17 + 0xFFFFFFFFFFFFFFFF wraps round to 16, which a check of the sum alone
            // would accept as fitting.
            EXPECT_FALSE(update(17, 0xFFFFFFFFFFFFFFFFull, tail.data(), 0));
            EXPECT_FALSE(update(0, 0, tail.data(), 0));
            EXPECT_FALSE(update(0, 4, nullptr, 0));
            EXPECT_FALSE(index ? oDevice.UpdateHardwareIndexBuffer(0, 0, 4, tail.data(), 0)
                               : oDevice.UpdateHardwareVertexBuffer(0, 0, 4, tail.data(), 0));
            EXPECT_TRUE(Warned(std::string("GFXDevice: ") + (index ? "index" : "vertex") +
                               " buffer update of 4 bytes at 13 goes past its 16 bytes"));

            if (index)
                oDevice.DestroyHardwareIndexBuffer(buffer);
            else
                oDevice.DestroyHardwareVertexBuffer(buffer);
            // Destroying takes the handle by reference and zeroes it, so the caller keeps no stale
            // name.
            EXPECT_EQ(buffer, 0u);
            EXPECT_EQ((index ? oDevice.oResources.aIndexBuffers : oDevice.oResources.aVertexBuffers).GetCount(), 0u);
        }
    }
}

TEST_F(BuffersGL, BadBuffersAreRefused) {
    // Starts at 1 so that the zero expected at the end shows that a refusal clears the handle.
    Handle buffer = 1;
    EXPECT_FALSE(oDevice.CreateHardwareVertexBuffer(buffer, 4, 0, 0, 0, 0));
    EXPECT_TRUE(Warned("GFXDevice: cannot create a vertex buffer of 0 bytes"));
    // 2 to the power of 63 fits an unsigned size but turns negative in the signed size type that
    // GL takes.
    EXPECT_FALSE(oDevice.CreateHardwareIndexBuffer(buffer, 2, 0x8000000000000000ull, 0, 0));
    EXPECT_FALSE(oDevice.CreateHardwareIndexBuffer(buffer, 2, 16, 2, 8));
    EXPECT_TRUE(Warned("GFXDevice: unknown index buffer usage 2"));
    // With the capability off, the very arguments that create a stream buffer in the test above
    // must fail.
    oDevice.oCaps.bDynamicHardwareVertexBuffers = 0;
    EXPECT_FALSE(oDevice.CreateHardwareVertexBuffer(buffer, 4, 16, 1, 4, 0));
    EXPECT_TRUE(Warned("GFXDevice: dynamic vertex buffers are not supported"));
    EXPECT_EQ(buffer, 0u);
    EXPECT_EQ(oDevice.oResources.aVertexBuffers.GetCount() + oDevice.oResources.aIndexBuffers.GetCount(), 0u);
}

TEST_F(BuffersGL, RenderBuffersTakeDepthFormatsOnly) {
    const struct {
        u32 iFormat;
        GLint iDepthBits;
    } formats[] = {{14, 32}, {15, 24}, {16, 16}};
    typedef void (*GetRenderbufferParameteriv)(GLenum, GLenum, GLint*);
    // The cast type must match the entry point's real signature, since the compiler cannot check a
    // call through a looked-up address.
    const GetRenderbufferParameteriv getParameter = reinterpret_cast<GetRenderbufferParameteriv>(
        Platform::Linux::GetGLProcAddress("glGetRenderbufferParameterivEXT"));
    for (const auto& format : formats) {
        Handle renderBuffer = 0;
        ASSERT_TRUE(oDevice.CreateHardwareRenderBuffer(renderBuffer, format.iFormat, 8, 4, 0));
        GLint bits = 0;
        glDriver.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, GFXDeviceGL_GetGLName(renderBuffer));
        getParameter(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_DEPTH_SIZE_EXT, &bits);
        glDriver.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
        // GL may pick another depth than the one asked for, so the 32-bit format passes with 24
        // bits or more, while the other two need at least their own 24 and 16.
        EXPECT_GE(bits, format.iDepthBits > 24 ? 24 : format.iDepthBits) << format.iFormat;
        oDevice.DestroyHardwareRenderBuffer(renderBuffer, 0);
        EXPECT_EQ(renderBuffer, 0u);
    }
    Handle renderBuffer = 1;
    EXPECT_FALSE(oDevice.CreateHardwareRenderBuffer(renderBuffer, 3, 8, 4, 0));
    // Format 16 was accepted above, so here the zero width alone is the reason to refuse.
    EXPECT_FALSE(oDevice.CreateHardwareRenderBuffer(renderBuffer, 16, 0, 4, 0));
    EXPECT_EQ(renderBuffer, 0u);
    EXPECT_EQ(oDevice.oResources.aRenderBuffers.GetCount(), 0u);
}

// Off OpenGL: the null device accepts 2D textures and their updates and refuses the rest; a
// device that is not running refuses everything and destroys nothing.
TEST(GFXDeviceResourcesDispatch, NullAndStoppedDevices) {
    Velmora::Test::LogRecorder log;
    GFXDevice device;
    GFXDevice::HardwareHandle handle = 1, pixelBuffer = 1;
    const u8 data[4] = {};
    // Refused because Init has not run yet; the same call succeeds after it.
    EXPECT_FALSE(device.CreateHardwareTexture2D(handle, 3, 1, 1, 1, 0, 0, data, 3, pixelBuffer, 0, GFXColor(0u)));
    ASSERT_TRUE(device.Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, true));
    EXPECT_TRUE(device.CreateHardwareTexture2D(handle, 3, 1, 1, 1, 0, 0, data, 3, pixelBuffer, 0, GFXColor(0u)));
    // Success comes with zero handles here: the null device has no object to name, and the update
    // below accepts handle 0 in turn.
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(pixelBuffer, 0u);
    EXPECT_TRUE(device.UpdateHardwareTexture2D(0, 0, 0, 0, 1, 1, 0, data, 3, 0, 0));
    // Set again because the texture call zeroed it, which would hide whether the refusal does.
    handle = 1;
    EXPECT_FALSE(device.CreateHardwareVertexBuffer(handle, 4, 16, 0, 4, 0));
    EXPECT_EQ(handle, 0u);
    EXPECT_FALSE(device.CreateHardwareTextureCUBE(handle, 3, 4, 1, data, 3));
    EXPECT_FALSE(device.CreateHardwareRenderBuffer(handle, 16, 4, 4, 0));
    EXPECT_FALSE(device.CreateOcclusionQuery(handle));
    u32 samples = 7;
    EXPECT_FALSE(device.CheckOcclusionQuery(5, samples));
    // A failed check leaves the caller's count as it was.
    EXPECT_EQ(samples, 7u);
    EXPECT_FALSE(device.EnableRenderToTexture(1));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
