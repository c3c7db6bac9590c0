// Rebuilding the GPU objects after a graphic context loss: the order of the work on a recording
// GL driver, the rebuilt contents on llvmpipe, and the devices that have no GL objects, with their
// frame buffer operations.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceDataHolder.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDeviceGLFixture.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/RecordingGLDriver.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::RecordingGLDriver;
typedef GFXDevice::HardwareHandle Handle;

// A vertex or index buffer that keeps its bytes, as the engine's buffers do.
class KeptBuffer final : public GFXDeviceDataHolder {
public:
    KeptBuffer(GFXDevice& device, bool index, std::vector<u8> bytes)
        : pDevice(&device), bIndex(index), aBytes(std::move(bytes)) {}

    void FreeDeviceData() override {
        if (bIndex)
            pDevice->DestroyHardwareIndexBuffer(hHardware);
        else
            pDevice->DestroyHardwareVertexBuffer(hHardware);
    }
    bool AllocDeviceData(bool upload) override {
        const u64 size = aBytes.size();
        const bool made = bIndex ? pDevice->CreateHardwareIndexBuffer(hHardware, 2, size, 0, u32(size / 2))
                                 : pDevice->CreateHardwareVertexBuffer(hHardware, 12, size, 0, u32(size / 12), 0);
        if (!made || !upload) return made;
        return bIndex ? pDevice->UpdateHardwareIndexBuffer(hHardware, 0, size, aBytes.data(), 0)
                      : pDevice->UpdateHardwareVertexBuffer(hHardware, 0, size, aBytes.data(), 0);
    }

    Handle hHardware = 0;
    const std::vector<u8>& GetBytes() const { return aBytes; }

private:
    GFXDevice* pDevice;
    bool bIndex;
    std::vector<u8> aBytes;
};

// A square texture or depth render buffer that keeps its description and pixels (none for render
// targets); one that is not rebuildable stands for a texture whose source is gone.
class KeptTexture final : public GFXRenderTexture, public GFXDeviceDataHolder {
public:
    KeptTexture(GFXDevice& device, u32 usage, u32 format, u32 size, std::vector<u8> pixels = {})
        : GFXRenderTexture{usage, 0, 0, 0, 0, 1, 1, 0},
          pDevice(&device),
          iFormat(format),
          iSize(size),
          aPixels(std::move(pixels)) {}

    void FreeDeviceData() override {
        if (eUsage == kUsageDepthRenderBuffer)
            pDevice->DestroyHardwareRenderBuffer(hHardware, 0);
        else
            pDevice->DestroyHardwareTexture2D(hHardware, hPixelBuffer, 0);
    }
    bool AllocDeviceData(bool) override {
        if (!bRebuildable) return false;
        if (eUsage == kUsageDepthRenderBuffer)
            return pDevice->CreateHardwareRenderBuffer(hHardware, iFormat, iSize, iSize, 0);
        return pDevice->CreateHardwareTexture2D(hHardware, iFormat, iSize, iSize, 1, eUsage, 0,
                                                aPixels.empty() ? nullptr : aPixels.data(), iFormat, hPixelBuffer, 0,
                                                GFXColor(0u));
    }

    bool bRebuildable = true;

private:
    GFXDevice* pDevice;
    u32 iFormat;
    u32 iSize;
    std::vector<u8> aPixels;
    Handle hPixelBuffer = 0;
};

// Everything a game keeps on the GPU: buffers, a texture with pixels, and two frame buffer
// objects, a depth-only render-to-texture target and a frame buffer with two colour textures.
struct GPUObjects {
    explicit GPUObjects(GFXDevice& device)
        : oVertices(device, false, Pattern(48, 3)),
          oIndices(device, true, Pattern(12, 60)),
          oPicture(device, 0, 3, 4, Pattern(4 * 4 * 4, 9)),
          oColor(device, GFXRenderTexture::kUsageRenderTexture, 3, 16),
          oColor2(device, GFXRenderTexture::kUsageRenderTexture, 3, 16),
          oDepthBuffer(device, GFXRenderTexture::kUsageDepthRenderBuffer, 15, 16),
          oShadow(device, GFXRenderTexture::kUsageRenderTexture, 16, 16) {}

    static std::vector<u8> Pattern(size_t bytes, u8 seed) {
        std::vector<u8> data(bytes);
        for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<u8>(seed + i * 7);
        return data;
    }
    bool Create(GFXDevice& device) {
        for (GFXDeviceDataHolder* holder : AllHolders())
            if (!holder->AllocDeviceData(true)) return false;
        return device.CreateRenderToTextureObject(nullptr, &oShadow, nullptr, hShadowTarget) &&
               device.CreateRenderToFramebufferObject(&oColor, &oDepthBuffer, &oColor2, hFramebuffer);
    }
    bool LoseContext(GFXDevice& device) {
        GFXDeviceDataHolder* const buffers[] = {&oVertices};
        GFXDeviceDataHolder* const indices[] = {&oIndices};
        GFXDeviceDataHolder* const textures[] = {&oPicture, &oColor, &oColor2, &oDepthBuffer, &oShadow};
        return device.HandleGraphicContextLoss(1, buffers, 1, indices, 5, textures);
    }
    void Destroy(GFXDevice& device) {
        device.DestroyRenderToTextureObject(hShadowTarget);
        device.DestroyRenderToFramebufferObject(hFramebuffer);
        for (GFXDeviceDataHolder* holder : AllHolders()) holder->FreeDeviceData();
    }
    std::vector<GFXDeviceDataHolder*> AllHolders() {
        return {&oVertices, &oIndices, &oPicture, &oColor, &oColor2, &oDepthBuffer, &oShadow};
    }

    KeptBuffer oVertices, oIndices;
    KeptTexture oPicture, oColor, oColor2, oDepthBuffer, oShadow;
    Handle hShadowTarget = 0;
    Handle hFramebuffer = 0;
};

// The device on llvmpipe with every GL call recorded instead: names are handed out from 1 on,
// frame buffers are complete, and buffers report 4096 bytes.
class ContextLossRecorded : public GFXDeviceGLTest {
protected:
    void SetUp() override {
        GFXDeviceGLTest::SetUp();
        iNextName = 1;
        pDriver.reset(new RecordingGLDriver);
        glDriver.glGenBuffersARB = [](GLsizei n, GLuint* names) { Generate("glGenBuffersARB", n, names); };
        glDriver.glGenTextures = [](GLsizei n, GLuint* names) { Generate("glGenTextures", n, names); };
        glDriver.glGenRenderbuffersEXT = [](GLsizei n, GLuint* names) { Generate("glGenRenderbuffersEXT", n, names); };
        glDriver.glGenFramebuffersEXT = [](GLsizei n, GLuint* names) { Generate("glGenFramebuffersEXT", n, names); };
        glDriver.glDeleteBuffersARB = [](GLsizei, const GLuint* names) { Named("glDeleteBuffersARB", *names); };
        glDriver.glDeleteTextures = [](GLsizei, const GLuint* names) { Named("glDeleteTextures", *names); };
        glDriver.glDeleteRenderbuffersEXT = [](GLsizei, const GLuint* names) {
            Named("glDeleteRenderbuffersEXT", *names);
        };
        glDriver.glDeleteFramebuffersEXT = [](GLsizei, const GLuint* names) {
            Named("glDeleteFramebuffersEXT", *names);
        };
        glDriver.glCheckFramebufferStatusEXT = [](GLenum) -> GLenum { return GL_FRAMEBUFFER_COMPLETE_EXT; };
        glDriver.glGetBufferParameterivARB = [](GLenum, GLenum, GLint* value) { *value = 4096; };
    }

    // Generating and deleting calls are recorded as the function with the one name.
    static void Generate(const char* function, GLsizei n, GLuint* names) {
        for (GLsizei i = 0; i < n; ++i) {
            names[i] = iNextName++;
            Named(function, names[i]);
        }
    }
    static void Named(const char* function, GLuint name) {
        RecordingGLDriver::GetCurrent()->Record(RecordingGLDriver::Call(function, name));
    }

    // The recorded calls that make, fill, attach or delete GPU objects.
    std::vector<std::string> ObjectCalls() const {
        static const char* const functions[] = {"glGen",
                                                "glDelete",
                                                "glBufferSubDataARB",
                                                "glTexImage2D",
                                                "glRenderbufferStorageEXT",
                                                "glFramebufferTexture2DEXT",
                                                "glFramebufferRenderbufferEXT",
                                                "glDrawBuffer"};
        std::vector<std::string> found;
        for (const std::string& call : pDriver->GetCalls()) {
            for (const char* function : functions) {
                if (call.compare(0, std::strlen(function), function) == 0) {
                    found.push_back(call);
                    break;
                }
            }
        }
        return found;
    }
    template <typename... Args>
    static std::string Call(const char* function, Args... args) {
        return RecordingGLDriver::Call(function, args...);
    }
    // A call whose last argument is a pointer, recorded as "ptr" or "null".
    template <typename... Args>
    static std::string CallWith(const char* pointer, const char* function, Args... args) {
        const std::string call = RecordingGLDriver::Call(function, args...);
        return call.substr(0, call.size() - 1) + ", " + pointer + ")";
    }

    static inline GLuint iNextName = 1;
    std::unique_ptr<RecordingGLDriver> pDriver;
};

TEST_F(ContextLossRecorded, FreesEverythingThenRebuildsBuffersTexturesAndFramebuffersInOrder) {
    GPUObjects objects(oDevice);
    ASSERT_TRUE(objects.Create(oDevice));
    // Names 1 to 9: the two buffers, the picture, the colours, the render buffer, the shadow map
    // and the two frame buffers.
    ASSERT_EQ(GFXDeviceGL_GetGLName(objects.hFramebuffer), 9u);
    pDriver->ClearCalls();

    EXPECT_TRUE(objects.LoseContext(oDevice));
    const std::vector<std::string> expected = {
        // The device data of the buffers, then of the textures, in the order given.
        Call("glDeleteBuffersARB", 1),
        Call("glDeleteBuffersARB", 2),
        Call("glDeleteTextures", 3),
        Call("glDeleteTextures", 4),
        Call("glDeleteTextures", 5),
        Call("glDeleteRenderbuffersEXT", 6),
        Call("glDeleteTextures", 7),
        // The render-to-texture targets, then the frame buffers.
        Call("glDeleteFramebuffersEXT", 8),
        Call("glDeleteFramebuffersEXT", 9),
        // The buffers and textures again, with their kept data.
        Call("glGenBuffersARB", 10),
        CallWith("ptr", "glBufferSubDataARB", GL_ARRAY_BUFFER_ARB, 0, 48),
        Call("glGenBuffersARB", 11),
        CallWith("ptr", "glBufferSubDataARB", GL_ELEMENT_ARRAY_BUFFER_ARB, 0, 12),
        Call("glGenTextures", 12),
        CallWith("ptr", "glTexImage2D", GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE),
        Call("glGenTextures", 13),
        CallWith("null", "glTexImage2D", GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE),
        Call("glGenTextures", 14),
        CallWith("null", "glTexImage2D", GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE),
        Call("glGenRenderbuffersEXT", 15),
        Call("glRenderbufferStorageEXT", GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, 16, 16),
        Call("glGenTextures", 16),
        CallWith("null", "glTexImage2D", GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, 16, 16, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT),
        // The frame buffer objects on the new textures, the second colour texture included.
        Call("glGenFramebuffersEXT", 17),
        Call("glDrawBuffer", GL_NONE),
        Call("glFramebufferTexture2DEXT", GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, 16, 0),
        Call("glGenFramebuffersEXT", 18),
        CallWith("ptr", "glDrawBuffersARB", 2),
        Call("glFramebufferTexture2DEXT", GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 13, 0),
        Call("glFramebufferRenderbufferEXT", GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, 15),
        Call("glFramebufferTexture2DEXT", GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT1_EXT, GL_TEXTURE_2D, 14, 0),
    };
    EXPECT_EQ(ObjectCalls(), expected);

    // The owners' variables hold the new objects, found in their tables with all attachments.
    ASSERT_NE(objects.hShadowTarget, 0u);
    EXPECT_EQ(GFXDeviceGL_GetGLName(objects.hShadowTarget), 17u);
    ASSERT_NE(objects.hFramebuffer, 0u);
    EXPECT_EQ(GFXDeviceGL_GetGLName(objects.hFramebuffer), 18u);
    const GFXDeviceResources& resources = oDevice.oResources;
    ASSERT_EQ(resources.oFramebuffers.GetCount(), 1u);
    EXPECT_EQ(resources.oFramebuffers.GetKeyAt(0), reinterpret_cast<void*>(objects.hFramebuffer));
    const GFXFBOData& framebuffer = resources.oFramebuffers.GetValueAt(0);
    EXPECT_EQ(framebuffer.pColor, &objects.oColor);
    EXPECT_EQ(framebuffer.pDepth, &objects.oDepthBuffer);
    EXPECT_EQ(framebuffer.pColor2, &objects.oColor2);
    EXPECT_EQ(framebuffer.pOwnerHandle, &objects.hFramebuffer);
    ASSERT_EQ(resources.oRenderToTextures.GetCount(), 1u);
    EXPECT_EQ(resources.oRenderToTextures.GetValueAt(0).pOwnerHandle, &objects.hShadowTarget);
    EXPECT_EQ(resources.aVertexBuffers.GetCount(), 1u);
    EXPECT_EQ(resources.aIndexBuffers.GetCount(), 1u);
    EXPECT_EQ(resources.aTextures2D.GetCount(), 4u);
    EXPECT_EQ(resources.aRenderBuffers.GetCount(), 1u);
    objects.Destroy(oDevice);
}

TEST_F(ContextLossRecorded, NothingToRebuildMakesNoGLCall) {
    EXPECT_TRUE(oDevice.HandleGraphicContextLoss(0, nullptr, 0, nullptr, 0, nullptr));
    EXPECT_TRUE(pDriver->GetCalls().empty());
}

// Records that find no memory are left out: their objects are neither destroyed nor made again,
// while the buffers and textures are still rebuilt.
TEST_F(ContextLossRecorded, FramebuffersWithoutRoomForTheirRecordsStayAsTheyWere) {
    GPUObjects objects(oDevice);
    ASSERT_TRUE(objects.Create(oDevice));
    const Handle shadowTarget = objects.hShadowTarget, framebuffer = objects.hFramebuffer;
    pDriver->ClearCalls();
    {
        // The record lists need 128 bytes or more; the name blocks and lists grown before do not.
        Velmora::Test::FailingAllocator failing(100);
        EXPECT_TRUE(objects.LoseContext(oDevice));
    }
    EXPECT_EQ(objects.hShadowTarget, shadowTarget);
    EXPECT_EQ(objects.hFramebuffer, framebuffer);
    EXPECT_TRUE(pDriver->GetCalls("glDeleteFramebuffersEXT").empty());
    EXPECT_TRUE(pDriver->GetCalls("glGenFramebuffersEXT").empty());
    EXPECT_EQ(pDriver->GetCalls("glGenTextures").size(), 4u);
    EXPECT_EQ(oDevice.oResources.oFramebuffers.GetCount() + oDevice.oResources.oRenderToTextures.GetCount(), 2u);
    objects.Destroy(oDevice);
}

class ContextLossGL : public GFXDeviceGLTest {
protected:
    static std::vector<u8> ReadBuffer(Handle buffer, size_t bytes) {
        std::vector<u8> read(bytes, 0xCD);
        glDriver.glBindBufferARB(GL_ARRAY_BUFFER_ARB, GFXDeviceGL_GetGLName(buffer));
        glDriver.glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, static_cast<GLsizeiptrARB>(bytes), read.data());
        glDriver.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        return read;
    }
    static std::vector<u8> ReadColor(const GFXRenderTexture& texture, size_t size) {
        return ReadTexture(GL_TEXTURE_2D, GL_TEXTURE_2D, GFXDeviceGL_GetGLName(texture.hHardware), 0, GL_RGBA,
                           GL_UNSIGNED_BYTE, size * size * 4);
    }
};

TEST_F(ContextLossGL, RebuiltObjectsHoldTheirDataAndTheFramebufferDrawsIntoBothColours) {
    GPUObjects objects(oDevice);
    ASSERT_TRUE(objects.Create(oDevice));
    const std::vector<u8> picture = GPUObjects::Pattern(4 * 4 * 4, 9);
    EXPECT_TRUE(objects.LoseContext(oDevice));

    EXPECT_EQ(ReadBuffer(objects.oVertices.hHardware, 48), objects.oVertices.GetBytes());
    EXPECT_EQ(ReadColor(objects.oPicture, 4), picture);

    // The rebuilt frame buffer still renders into its two colour textures.
    ASSERT_NE(objects.hFramebuffer, 0u);
    ASSERT_TRUE(oDevice.EnableRenderToFramebuffer(objects.hFramebuffer));
    GLint second = 0;
    glDriver.glGetIntegerv(GL_DRAW_BUFFER1_ARB, &second);
    EXPECT_EQ(second, GL_COLOR_ATTACHMENT1_EXT);
    glDriver.glClearColor(0.0f, 1.0f, 1.0f, 1.0f);
    glDriver.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ASSERT_TRUE(oDevice.DisableRenderToFramebuffer());
    const std::vector<u8> cyan = [] {
        std::vector<u8> pixels;
        for (int i = 0; i < 16 * 16; ++i) pixels.insert(pixels.end(), {0x00, 0xFF, 0xFF, 0xFF});
        return pixels;
    }();
    EXPECT_EQ(ReadColor(objects.oColor, 16), cyan);
    EXPECT_EQ(ReadColor(objects.oColor2, 16), cyan);

    ASSERT_NE(objects.hShadowTarget, 0u);
    EXPECT_TRUE(oDevice.EnableRenderToTexture(objects.hShadowTarget));
    EXPECT_TRUE(oDevice.DisableRenderToTexture());
    objects.Destroy(oDevice);
}

TEST_F(ContextLossGL, TargetWhoseTextureIsGoneComesBackAsNoObject) {
    GPUObjects objects(oDevice);
    ASSERT_TRUE(objects.Create(oDevice));
    objects.oShadow.bRebuildable = false;
    oLog.Clear();
    EXPECT_TRUE(objects.LoseContext(oDevice));
    EXPECT_EQ(objects.hShadowTarget, 0u);
    EXPECT_EQ(oDevice.oResources.oRenderToTextures.GetCount(), 0u);
    EXPECT_TRUE(oLog.Has("2:GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT"));
    EXPECT_NE(objects.hFramebuffer, 0u);
    objects.Destroy(oDevice);
}

// Holders that only note what the device asks of them.
class NotedHolder final : public GFXDeviceDataHolder {
public:
    NotedHolder(std::vector<std::string>& notes, const char* name) : pNotes(&notes), szName(name) {}
    void FreeDeviceData() override { pNotes->push_back(std::string("free ") + szName); }
    bool AllocDeviceData(bool upload) override {
        pNotes->push_back(std::string(upload ? "upload " : "alloc ") + szName);
        return true;
    }

private:
    std::vector<std::string>* pNotes;
    const char* szName;
};

// The null device rebuilds the buffers and textures (it has no frame buffers); a device with no
// driver yet only frees them. Off OpenGL no frame buffer is made, and only a running device
// clears the handle variables it is asked to destroy.
TEST(GFXDeviceContextLoss, NullAndStoppedDevices) {
    Velmora::Test::LogRecorder log;
    for (const bool started : {false, true}) {
        SCOPED_TRACE(started ? "null device" : "no driver");
        GFXDevice device;
        if (started) {
            ASSERT_TRUE(device.Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, true));
        }
        std::vector<std::string> notes;
        NotedHolder v1(notes, "v1"), v2(notes, "v2"), i1(notes, "i1"), t1(notes, "t1");
        GFXDeviceDataHolder* const vertices[] = {&v1, &v2};
        GFXDeviceDataHolder* const indices[] = {&i1};
        GFXDeviceDataHolder* const textures[] = {&t1};
        EXPECT_TRUE(device.HandleGraphicContextLoss(2, vertices, 1, indices, 1, textures));
        std::vector<std::string> expected = {"free v1", "free v2", "free i1", "free t1"};
        if (started) expected.insert(expected.end(), {"upload v1", "upload v2", "upload i1", "upload t1"});
        EXPECT_EQ(notes, expected);

        const GFXRenderTexture color = {GFXRenderTexture::kUsageRenderTexture, 0, 0, 0, 0, 1, 1, 0};
        const GFXRenderTexture depth = {GFXRenderTexture::kUsageDepthRenderBuffer, 0, 0, 0, 0, 1, 1, 0};
        Handle target = 5, framebuffer = 5;
        EXPECT_FALSE(device.CreateRenderToTextureObject(&color, &depth, nullptr, target));
        EXPECT_FALSE(device.CreateRenderToFramebufferObject(&color, &depth, nullptr, framebuffer));
        EXPECT_EQ(target + framebuffer, 0u);
        target = framebuffer = 5;
        device.DestroyRenderToTextureObject(target);
        device.DestroyRenderToFramebufferObject(framebuffer);
        EXPECT_EQ(target, started ? 0u : 5u);
        EXPECT_EQ(framebuffer, started ? 0u : 5u);
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
