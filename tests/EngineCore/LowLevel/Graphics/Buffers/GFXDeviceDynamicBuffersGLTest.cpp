// Vertex and index buffers and the device's own buffers on llvmpipe: their GPU copies hold what
// the system copies hold after each write, growth and rebuild, and go with the buffers.
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXResourceContext.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDeviceGLFixture.h"
#include "tests/support/GLBindingsCheck.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Each test changes a buffer through locks, resizing or a rebuild, then compares its two copies
// byte for byte: GPUBytes reads the store back from the driver, SystemBytes copies the system
// memory. Buffers are created without naming a device, so the fixture registers its own with
// GFXResourceContext before a test starts. The lists in oDevice.oResources and the byte total of
// Memory show whether a GPU copy was really freed or replaced.
typedef GFXVertexBuffer VB;
typedef GFXIndexBuffer IB;

class DynamicBuffersGL : public GFXDeviceGLTest {
protected:
    void SetUp() override {
        // The base fixture goes first, so that the device is set up before it is registered.
        GFXDeviceGLTest::SetUp();
        GFXResourceContext::SetDevice(&oDevice);
    }
    void TearDown() override {
        // The bindings are compared before the shutdown, while the context and its buffers still
        // exist.
        Velmora::Test::ExpectDriverHoldsCurrentContextBindings();
        // Shut down while still registered, so that buffers released on the way can find their
        // device. One test has already shut it down by then, so a second call has to be harmless.
        oDevice.Shutdown();
        GFXResourceContext::Clear();
    }

    // The 0xCD fill makes a read that wrote nothing differ from zeroed system memory.
    static std::vector<u8> GPUBytes(GLenum target, GFXHardwareHandle handle, size_t bytes) {
        std::vector<u8> out(bytes, 0xCD);
        glDriver.glBindBufferARB(target, GFXDeviceGL_GetGLName(handle));
        glDriver.glGetBufferSubDataARB(target, 0, static_cast<GLsizeiptrARB>(bytes), out.data());
        glDriver.glBindBufferARB(target, 0);
        // Bound behind the context: its next draw binds its buffers again.
        if (GFXDeviceContext* context = GFXDeviceContext::GetCurrent()) context->ForgetSentState();
        return out;
    }
    // The count is widened before the multiplication, so the byte size cannot overflow 32 bits.
    static std::vector<u8> GPUBytes(VB* buffer) {
        return GPUBytes(GL_ARRAY_BUFFER_ARB, buffer->GetHardwareHandle(),
                        size_t(buffer->GetVertexCount()) * buffer->GetStride());
    }
    static std::vector<u8> GPUBytes(IB* buffer) {
        return GPUBytes(GL_ELEMENT_ARRAY_BUFFER_ARB, buffer->GetHardwareHandle(),
                        size_t(buffer->GetIndexCount()) * buffer->GetIndexSize());
    }
    // Reads the system copy directly, without a lock, so taking it cannot itself cause an upload.
    static std::vector<u8> SystemBytes(VB* buffer) {
        const u8* data = buffer->GetVertexData();
        return std::vector<u8>(data, data + size_t(buffer->GetVertexCount()) * buffer->GetStride());
    }
    static std::vector<u8> SystemBytes(IB* buffer) {
        const u8* data = buffer->GetIndexData();
        return std::vector<u8>(data, data + size_t(buffer->GetIndexCount()) * buffer->GetIndexSize());
    }
};

TEST_F(DynamicBuffersGL, WriteLocksReachTheGPUCopy) {
    // The total is taken first and later sizes are measured against it, as other device memory may
    // already be counted.
    const u32 deviceBytes = Memory::GetDeviceAllocSize();
    VB* buffer = nullptr;
    ASSERT_TRUE(VB::Create(VB::kFormatPositionTex, VB::kUsageDynamic, 0, 4, &buffer));
    ASSERT_NE(buffer->GetHardwareHandle(), 0u);
    // 4 vertices of 20 bytes, three position floats and two texture floats, make 80.
    EXPECT_EQ(Memory::GetDeviceAllocSize(), deviceBytes + 80);
    // Only part of the buffer is locked, yet the whole copies are compared below, so an upload to
    // the wrong offset would show as well.
    ASSERT_TRUE(buffer->Lock(VB::kLockWrite, 2, 1, VB::kLockOptionNone));
    buffer->GetLockedComponent<float>(VB::kTexCoord0, 0)[1] = 0.5f;
    buffer->Unlock();
    EXPECT_EQ(GPUBytes(buffer), SystemBytes(buffer));
    // A read lock never uploads.
    ASSERT_TRUE(buffer->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone));
    // Written through a read lock on purpose: the system copy changes and the GPU copy does not,
    // which sets up the rebuild below.
    buffer->GetLockedComponent<float>(VB::kPosition, 0)[0] = 2.0f;
    buffer->Unlock();
    EXPECT_NE(GPUBytes(buffer), SystemBytes(buffer));
    // A rebuild after a context loss sends the whole system copy.
    buffer->FreeDeviceData();
    // Freeing drops the handle, the list entry and the counted bytes, but the system copy stays
    // and still holds the 2.0 that was not uploaded.
    EXPECT_EQ(buffer->GetHardwareHandle(), 0u);
    EXPECT_EQ(oDevice.oResources.aVertexBuffers.GetCount(), 0u);
    EXPECT_EQ(Memory::GetDeviceAllocSize(), deviceBytes);
    ASSERT_TRUE(buffer->AllocDeviceData(true));
    // The copies agree again although no write lock sent the 2.0, so the rebuild must have read it
    // from system memory.
    EXPECT_EQ(GPUBytes(buffer), SystemBytes(buffer));
    // Growing keeps the leading vertices on both copies.
    ASSERT_TRUE(buffer->Resize(6));
    // 6 vertices of 20 bytes make 120; the old 80 must no longer be counted.
    EXPECT_EQ(Memory::GetDeviceAllocSize(), deviceBytes + 120);
    EXPECT_EQ(GPUBytes(buffer), SystemBytes(buffer));
    // Moving to system memory gives up the GPU copy, and moving back to static has to create and
    // fill a new one.
    EXPECT_TRUE(buffer->ChangeUsage(VB::kUsageSystemMemory));
    EXPECT_EQ(buffer->GetHardwareHandle(), 0u);
    EXPECT_TRUE(buffer->ChangeUsage(VB::kUsageStatic));
    EXPECT_EQ(GPUBytes(buffer), SystemBytes(buffer));
    buffer->Release();
    EXPECT_EQ(oDevice.oResources.aVertexBuffers.GetCount(), 0u);
    EXPECT_EQ(Memory::GetDeviceAllocSize(), deviceBytes);
}

TEST_F(DynamicBuffersGL, IndexBuffersUploadAndNarrow) {
    IB* buffer = nullptr;
    ASSERT_TRUE(IB::Create(4, IB::kUsageStatic, 0, 6, &buffer));
    ASSERT_NE(buffer->GetHardwareHandle(), 0u);
    // Offset and size 0 lock the whole buffer, so all six indices can be set.
    ASSERT_TRUE(buffer->Lock(IB::kLockWrite, 0, 0, IB::kLockOptionNone));
    const u32 indices[6] = {0, 1, 2, 5, 6, 7};
    for (u32 i = 0; i < 6; ++i) buffer->SetLockedIndex(i, indices[i]);
    buffer->Unlock();
    EXPECT_EQ(GPUBytes(buffer), SystemBytes(buffer));
    // The largest index is 7, which fits 16 bits, so the indices shrink from 4 bytes to 2 and the
    // data from 24 bytes to 12.
    EXPECT_TRUE(buffer->Optimize(false));
    EXPECT_EQ(buffer->GetIndexSize(), 2);
    // Still one entry: the narrower GPU buffer replaces the wide one instead of joining it.
    EXPECT_EQ(oDevice.oResources.aIndexBuffers.GetCount(), 1u);
    EXPECT_EQ(GPUBytes(buffer), SystemBytes(buffer));
    buffer->Release();
    EXPECT_EQ(oDevice.oResources.aIndexBuffers.GetCount(), 0u);

    ASSERT_TRUE(IB::Create(2, IB::kUsageSystemMemory, 0, 6, &buffer));
    EXPECT_EQ(buffer->GetHardwareHandle(), 0u);
    // A system memory buffer refuses a GPU copy even when asked for one directly.
    EXPECT_FALSE(buffer->AllocDeviceData(true));
    buffer->Release();
}

TEST_F(DynamicBuffersGL, AContextLossRebuildsTheGPUCopiesFromTheSystemCopies) {
    VB* quad = oDevice.Get2DQuadBuffer(0.25f, 0.25f, 0.5f, 0.5f);
    IB* strip = oDevice.GetFakeTriangleStripBuffer(12);
    ASSERT_TRUE(quad && strip);
    // The rebuilt GPU copies are new stores that only an upload fills.
    GFXDeviceDataHolder* vertexBuffers[] = {quad};
    GFXDeviceDataHolder* indexBuffers[] = {strip};
    // Each count goes with the array after it; the third kind is empty. The buffer objects survive
    // the loss, so quad and strip stay valid and only their GPU copies are new.
    EXPECT_TRUE(oDevice.HandleGraphicContextLoss(1, vertexBuffers, 1, indexBuffers, 0, nullptr));
    ASSERT_NE(quad->GetHardwareHandle(), 0u);
    ASSERT_NE(strip->GetHardwareHandle(), 0u);
    EXPECT_EQ(GPUBytes(quad), SystemBytes(quad));
    EXPECT_EQ(GPUBytes(strip), SystemBytes(strip));
    // 12 indices are 4 triangles, and a strip of 4 triangles uses 6 vertices, numbered 0 to 5.
    EXPECT_EQ(strip->GetMaxIndex(), 5u);
}

TEST_F(DynamicBuffersGL, DeviceBuffersLiveOnTheGPU) {
    ASSERT_TRUE(oDevice.CheckParticleBuffer(6));
    // The second call has to extend the buffer and prepare only the added range, which starts at
    // vertex 6.
    ASSERT_TRUE(oDevice.CheckParticleBuffer(10));
    // Fetched after both calls, so that it is the buffer as growth left it.
    VB* particles = oDevice.oInternal.pParticleBuffer;
    ASSERT_NE(particles->GetHardwareHandle(), 0u);
    EXPECT_EQ(GPUBytes(particles), SystemBytes(particles));
    // Quads are drawn as such here: groups of 4 from the start of each prepared range.
    ASSERT_TRUE(particles->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone));
    // Vertex 7 is corner 7 - 6 = 1 of the quad that starts the second range, hence (1, 0). Groups
    // counted from vertex 0 would make it corner 3.
    const float* uv = particles->GetLockedComponent<float>(VB::kTexCoord0, 7);
    EXPECT_EQ(uv[0], 1.0f);
    EXPECT_EQ(uv[1], 0.0f);
    particles->Unlock();

    VB* quad = oDevice.Get2DQuadBuffer(0, 0, 0.5f, 0.5f);
    ASSERT_NE(quad, nullptr);
    ASSERT_NE(quad->GetHardwareHandle(), 0u);
    EXPECT_EQ(GPUBytes(quad), SystemBytes(quad));
    VB* disk = oDevice.Get2DDiskBuffer(0, 0, 1, 1, 16);
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(GPUBytes(disk), SystemBytes(disk));
    IB* fan = oDevice.GetFakeTriangleFanBuffer(30);
    ASSERT_NE(fan, nullptr);
    ASSERT_NE(fan->GetHardwareHandle(), 0u);
    EXPECT_EQ(GPUBytes(fan), SystemBytes(fan));

    // The particle, quad and disk buffers make three and the fan is the one index buffer, so
    // growing the particles left no second store behind.
    EXPECT_EQ(oDevice.oResources.aVertexBuffers.GetCount(), 3u);
    EXPECT_EQ(oDevice.oResources.aIndexBuffers.GetCount(), 1u);
    // The device owns these buffers and frees them here without a Release from the test, so the
    // pointers above must not be used afterwards.
    EXPECT_TRUE(oDevice.Shutdown());
    EXPECT_EQ(oDevice.oResources.aVertexBuffers.GetCount(), 0u);
    EXPECT_EQ(oDevice.oResources.aIndexBuffers.GetCount(), 0u);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
