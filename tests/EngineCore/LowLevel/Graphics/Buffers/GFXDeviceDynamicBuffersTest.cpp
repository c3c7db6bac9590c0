// The device's dynamic buffers, 2D quads and disks and fake index buffers on the null back end:
// growth, prepared ranges, cached contents and their release at shutdown.
#include <gtest/gtest.h>

#include <vector>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "tests/support/ScopedEnvironment.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Asks a GFXDevice for its shared buffers and checks their size, format and contents by reading
// them back. The fixture starts the device, the tests call its check, range and get methods, and
// the results are read either from the returned pointer or from the device's oInternal. Where a
// call should touch only part of a buffer, Mark fills the buffer with a known float beforehand, so
// a vertex that still holds that value was left alone. Floats and Indices lock, copy and unlock,
// so the buffer is free again for the next device call. The last test uses a device that was not
// initialised.
typedef GFXVertexBuffer VB;

class DynamicBuffers : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs on a device
    // that did not start or that picked another driver.
    void SetUp() override {
        ASSERT_TRUE(oDevice.Init(0, 0, 64, 64, false, true, 0, false, nullptr, false, false, false, true));
        ASSERT_EQ(oDevice.GetDriver(), GFXDevice::kDriverNULL);
    }

    // Locks just the one vertex, so index 0 inside the lock is the vertex asked for. The count is
    // in floats, not vertices. A failed lock gives an empty vector, which then fails the caller's
    // comparison instead of reading through a null pointer.
    static std::vector<float> Floats(VB* buffer, VB::Component component, u32 vertex, u32 count) {
        std::vector<float> out;
        if (!buffer->Lock(VB::kLockRead, vertex, 1, VB::kLockOptionNone)) return out;
        const float* at = buffer->GetLockedComponent<float>(component, 0);
        out.assign(at, at + count);
        buffer->Unlock();
        return out;
    }
    // Writes value into every float of every vertex.
    static void Mark(VB* buffer, float value) {
        // First 0 with count 0 locks the whole buffer. The lock size is in bytes, hence the
        // division by 4, and colours are overwritten too, with the bit pattern of the float.
        ASSERT_TRUE(buffer->Lock(VB::kLockWrite, 0, 0, VB::kLockOptionNone));
        float* at = reinterpret_cast<float*>(buffer->GetLockPointer());
        for (u32 i = 0; i < buffer->GetLockSize() / 4; ++i) at[i] = value;
        buffer->Unlock();
    }
    // Reads every index widened to u32, so 16-bit and 32-bit buffers compare against the same
    // expected lists. A failed lock gives an empty list.
    static std::vector<u32> Indices(GFXIndexBuffer* buffer) {
        std::vector<u32> out;
        if (!buffer->Lock(GFXIndexBuffer::kLockRead, 0, 0, GFXIndexBuffer::kLockOptionNone)) return out;
        for (u32 i = 0; i < buffer->GetIndexCount(); ++i) out.push_back(buffer->GetLockedIndex(i));
        buffer->Unlock();
        return out;
    }

    // Members are built in declaration order and destroyed in reverse, so the video driver
    // variable is set before the device is constructed and its holder outlives the device. Keep it
    // above oDevice.
    Velmora::Test::ScopedEnvironment oVideo{"SDL_VIDEODRIVER", "dummy"};
    GFXDevice oDevice;
};

TEST_F(DynamicBuffers, GrowthSteps) {
    // A reference to the device's own data, so each expectation below reads the buffer pointer as
    // it stands after the latest call, even if growing had replaced the buffer.
    GFXDevice::InternalDatas& in = oDevice.oInternal;
    ASSERT_TRUE(oDevice.Check2DRenderingBuffer(1024));
    EXPECT_EQ(in.p2DRenderingBuffer->GetVertexCount(), 1024u);
    EXPECT_EQ(in.p2DRenderingBuffer->GetVertexFormat(), VB::kFormatPositionTex);
    EXPECT_EQ(in.p2DRenderingBuffer->GetUsage(), VB::kUsageDynamic);
    EXPECT_EQ(in.p2DRenderingBuffer->GetHardwareHint(), 1u);
    // The 2D buffer grows in steps and not to the exact request: 1500 does not fit in 1024 and
    // gives 2048, and 3073 gives 4096.
    ASSERT_TRUE(oDevice.Check2DRenderingBuffer(1500));
    EXPECT_EQ(in.p2DRenderingBuffer->GetVertexCount(), 2048u);
    ASSERT_TRUE(oDevice.Check2DRenderingBuffer(3073));
    EXPECT_EQ(in.p2DRenderingBuffer->GetVertexCount(), 4096u);
    // A request that already fits leaves the size alone, so the buffer does not shrink from 4096
    // to 10.
    ASSERT_TRUE(oDevice.Check2DRenderingBuffer(10));
    EXPECT_EQ(in.p2DRenderingBuffer->GetVertexCount(), 4096u);

    ASSERT_TRUE(oDevice.CheckCurveBuffer(256));
    // The curve buffer is stepped as well, but from a smaller start: 300 after 256 gives 512.
    ASSERT_TRUE(oDevice.CheckCurveBuffer(300));
    EXPECT_EQ(in.pCurveBuffer->GetVertexCount(), 512u);
    EXPECT_EQ(in.pCurveBuffer->GetVertexFormat(), VB::kFormatPositionColor);

    // These five grow to exactly the count asked for, which is why 300 is expected below and not
    // 512. Pointers to members let one loop make both calls on each: the first creates the buffer,
    // the second has to grow it.
    for (auto check :
         {&GFXDevice::CheckSkinningBuffer, &GFXDevice::CheckParticleBuffer, &GFXDevice::CheckParticleSheetBuffer,
          &GFXDevice::CheckTrailBuffer, &GFXDevice::CheckGrassBuffer}) {
        ASSERT_TRUE((oDevice.*check)(256));
        ASSERT_TRUE((oDevice.*check)(300));
    }
    EXPECT_EQ(in.pSkinningBuffer->GetVertexCount(), 300u);
    EXPECT_EQ(in.pSkinningBuffer->GetVertexFormat(), VB::kFormatPositionNormalColorTex2);
    // The skinning buffer is created with hardware hint 0, while the 2D buffer above has 1.
    EXPECT_EQ(in.pSkinningBuffer->GetHardwareHint(), 0u);
    for (VB* buffer : {in.pParticleBuffer, in.pParticleSheetBuffer, in.pTrailBuffer, in.pGrassBuffer}) {
        EXPECT_EQ(buffer->GetVertexCount(), 300u);
        EXPECT_EQ(buffer->GetVertexFormat(), VB::kFormatPositionColorTex);
        EXPECT_EQ(buffer->GetUsage(), VB::kUsageDynamic);
    }

    // Creating again replaces the buffer with one of the count asked for.
    ASSERT_TRUE(oDevice.CreateCurveBuffer(10));
    EXPECT_EQ(in.pCurveBuffer->GetVertexCount(), 10u);
}

TEST_F(DynamicBuffers, GrowingPreparesOnlyTheNewSkinningVertices) {
    ASSERT_TRUE(oDevice.CheckSkinningBuffer(2));
    VB* buffer = oDevice.oInternal.pSkinningBuffer;
    ASSERT_TRUE(buffer->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone));
    // Vertices of a new skinning buffer start out opaque white, not zero. This is read before Mark
    // overwrites the colours.
    EXPECT_EQ(*buffer->GetLockedComponent<u32>(VB::kColor, 1), 0xFFFFFFFFu);
    buffer->Unlock();
    Mark(buffer, 3.0f);
    // The pointer taken before is used again after this call, so growing has to resize the same
    // object. Vertices 0 and 1 must keep their 3s, while 2 and 3 are new and get a zero normal,
    // zero texture coordinates and a white colour.
    ASSERT_TRUE(oDevice.CheckSkinningBuffer(4));
    EXPECT_EQ(Floats(buffer, VB::kPosition, 1, 3), (std::vector<float>{3, 3, 3}));
    EXPECT_EQ(Floats(buffer, VB::kNormal, 2, 3), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(Floats(buffer, VB::kTexCoord1, 3, 2), (std::vector<float>{0, 0}));
    ASSERT_TRUE(buffer->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone));
    EXPECT_EQ(*buffer->GetLockedComponent<u32>(VB::kColor, 3), 0xFFFFFFFFu);
    buffer->Unlock();

    ASSERT_TRUE(oDevice.Check2DRenderingBuffer(4));
    Mark(oDevice.oInternal.p2DRenderingBuffer, 5.0f);
    // The arguments are the first vertex and a count, so 1 and 2 prepare vertices 1 and 2.
    // Vertices 0 and 3 on either side must still hold the 5s.
    ASSERT_TRUE(oDevice.Init2DRenderingBufferRange(1, 2));
    EXPECT_EQ(Floats(oDevice.oInternal.p2DRenderingBuffer, VB::kPosition, 0, 3), (std::vector<float>{5, 5, 5}));
    EXPECT_EQ(Floats(oDevice.oInternal.p2DRenderingBuffer, VB::kTexCoord0, 2, 2), (std::vector<float>{0, 0}));
    EXPECT_EQ(Floats(oDevice.oInternal.p2DRenderingBuffer, VB::kPosition, 3, 3), (std::vector<float>{5, 5, 5}));
}

TEST_F(DynamicBuffers, ParticleRangesAreFilledByWholeGroups) {
    // Neither buffer has been created yet, so there is nothing to prepare and both calls must
    // report failure.
    EXPECT_FALSE(oDevice.InitGrassBufferRange(0, 4));
    EXPECT_FALSE(oDevice.InitParticleBufferRange(0, 4));
    // With quad primitives a particle takes 4 vertices, without them 6, as two triangles. A range
    // of 10 therefore holds two whole quads (8 vertices, 2 left over) or one whole triangle pair
    // (6 vertices, 4 left over).
    for (const bool quads : {false, true}) {
        SCOPED_TRACE(quads);
        oDevice.oCaps.bQuadPrimitives = quads;
        ASSERT_TRUE(oDevice.CheckParticleBuffer(12));
        VB* buffer = oDevice.oInternal.pParticleBuffer;
        // The second pass finds the buffer at 12 vertices already, so marking again is what
        // removes the corners written by the first pass.
        Mark(buffer, 7.0f);
        // Starting at vertex 1 shows that the corners are counted from the start of the range and
        // not from the start of the buffer.
        ASSERT_TRUE(oDevice.InitParticleBufferRange(1, 10));
        const std::vector<std::vector<float>> corners =
            quads ? std::vector<std::vector<float>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}}
                  : std::vector<std::vector<float>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 1}};
        EXPECT_EQ(Floats(buffer, VB::kTexCoord0, 0, 2), (std::vector<float>{7, 7}));
        for (u32 v = 0; v < 10; ++v) {
            // Vertices past the last whole group keep the mark: a group that does not fit
            // completely is not started.
            const std::vector<float> expected = v < corners.size() ? corners[v] : std::vector<float>{7, 7};
            EXPECT_EQ(Floats(buffer, VB::kTexCoord0, 1 + v, 2), expected) << v;
        }
        // Only texture coordinates are filled in; the position of a prepared vertex still holds
        // the mark.
        EXPECT_EQ(Floats(buffer, VB::kPosition, 1, 3), (std::vector<float>{7, 7, 7}));
    }
    // The grass buffer follows the same rule; a particle sheet's range is only locked.
    ASSERT_TRUE(oDevice.CheckGrassBuffer(5));
    // The loop left quad primitives switched on, so 5 vertices hold one quad. Vertex 2 is its
    // third corner (1, 1), and vertex 4 belongs to no whole quad and reads (0, 0).
    EXPECT_EQ(Floats(oDevice.oInternal.pGrassBuffer, VB::kTexCoord0, 2, 2), (std::vector<float>{1, 1}));
    EXPECT_EQ(Floats(oDevice.oInternal.pGrassBuffer, VB::kTexCoord0, 4, 2), (std::vector<float>{0, 0}));
    ASSERT_TRUE(oDevice.CheckParticleSheetBuffer(4));
    EXPECT_TRUE(oDevice.InitParticleSheetBufferRange(0, 4));
    // Vertices 3 and 4 are asked for, but the last of the 4 vertices is number 3.
    EXPECT_FALSE(oDevice.InitParticleSheetBufferRange(3, 2));
    // No trail buffer was requested in this test, yet the call is expected to succeed, unlike the
    // grass and particle calls at the top.
    EXPECT_TRUE(oDevice.InitTrailBufferRange(0, 4));
}

TEST_F(DynamicBuffers, QuadsCoverTheirRectangleAndAreCached) {
    VB* whole = oDevice.Get2DQuadBuffer(0, 0, 1, 1);
    ASSERT_NE(whole, nullptr);
    // The same rectangle must give back the same buffer, not an equal copy.
    EXPECT_EQ(oDevice.Get2DQuadBuffer(0, 0, 1, 1), whole);
    // The rectangle has to lie within 0 to 1 on both axes. Here 0.5 + 0.6 passes the right edge;
    // the next two have a negative left edge and a height above 1.
    EXPECT_EQ(oDevice.Get2DQuadBuffer(0.5f, 0.5f, 0.6f, 0.1f), nullptr);
    EXPECT_EQ(oDevice.Get2DQuadBuffer(-0.1f, 0, 0.5f, 0.5f), nullptr);
    EXPECT_EQ(oDevice.Get2DQuadBuffer(0, 0, 0.5f, 1.5f), nullptr);

    VB* quad = oDevice.Get2DQuadBuffer(0.25f, 0.5f, 0.5f, 0.25f);
    ASSERT_NE(quad, nullptr);
    EXPECT_NE(quad, whole);
    EXPECT_EQ(quad->GetVertexCount(), 5u);
    EXPECT_EQ(quad->GetUsage(), VB::kUsageStatic);
    // Each row is x, y, z, u, v. Positions run over the unit square whatever the rectangle, and
    // only the texture coordinates follow it: u from 0.25 to 0.25 + 0.5 = 0.75, v from 0.5 to
    // 0.75. The fifth vertex repeats the first and closes the outline.
    const float expected[5][5] = {{0, 0, 0, 0.25f, 0.5f},
                                  {1, 0, 0, 0.75f, 0.5f},
                                  {1, 1, 0, 0.75f, 0.75f},
                                  {0, 1, 0, 0.25f, 0.75f},
                                  {0, 0, 0, 0.25f, 0.5f}};
    for (u32 v = 0; v < 5; ++v) {
        EXPECT_EQ(Floats(quad, VB::kPosition, v, 3), std::vector<float>(expected[v], expected[v] + 3)) << v;
        EXPECT_EQ(Floats(quad, VB::kTexCoord0, v, 2), std::vector<float>(expected[v] + 3, expected[v] + 5)) << v;
    }
    // Two rectangles were accepted. The repeated request and the three refused ones added no
    // entry.
    EXPECT_EQ(oDevice.oInternal.o2DQuadBuffers.GetCount(), 2u);
}

TEST_F(DynamicBuffers, DisksAreClosedFansAndNeverShareAKey) {
    VB* disk = oDevice.Get2DDiskBuffer(0, 0, 1, 1, 4);
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(oDevice.Get2DDiskBuffer(0, 0, 1, 1, 4), disk);
    // A disk has its segment count plus 2 vertices: the centre, one per segment, and the first rim
    // vertex again to close the fan. That is 6 for 4 segments.
    ASSERT_EQ(disk->GetVertexCount(), 6u);
    // The centre, then quarter turns of radius 0.5 around it starting at the right. The comparison
    // allows a small error because cosines and sines of these angles are not exact in floats.
    const float rim[6][2] = {{0.5f, 0.5f}, {1, 0.5f}, {0.5f, 1}, {0, 0.5f}, {0.5f, 0}, {1, 0.5f}};
    for (u32 v = 0; v < 6; ++v) {
        const std::vector<float> position = Floats(disk, VB::kPosition, v, 3);
        const std::vector<float> uv = Floats(disk, VB::kTexCoord0, v, 2);
        EXPECT_NEAR(position[0], rim[v][0], 1e-6f) << v;
        EXPECT_NEAR(position[1], rim[v][1], 1e-6f) << v;
        EXPECT_EQ(position[2], 0.0f);
        EXPECT_EQ(uv[0], position[0]);
        EXPECT_EQ(uv[1], position[1]);
    }

    // Texture coordinates follow the rectangle.
    VB* corner = oDevice.Get2DDiskBuffer(0.5f, 0.25f, 0.5f, 0.25f, 3);
    ASSERT_NE(corner, nullptr);
    // The centre maps to 0.5 + 0.5 * 0.5 = 0.75 and 0.25 + 0.25 * 0.5 = 0.375. The first rim
    // vertex has x = 1, so its u is the right edge, 1.0.
    EXPECT_EQ(Floats(corner, VB::kTexCoord0, 0, 2), (std::vector<float>{0.75f, 0.375f}));
    EXPECT_EQ(Floats(corner, VB::kTexCoord0, 1, 2), (std::vector<float>{1.0f, 0.375f}));

    // Another segment count, or rectangles whose quantised corners only differ in bits that
    // overlap once shifted, are other disks.
    VB* eight = oDevice.Get2DDiskBuffer(0, 0, 1, 1, 8);
    // Starts 16 and 1 steps of 1/8192 in from the corner and still ends at exactly 1 on both axes,
    // so it is a valid rectangle.
    VB* shifted = oDevice.Get2DDiskBuffer(16.0f / 8192, 1.0f / 8192, 1 - 16.0f / 8192, 1 - 1.0f / 8192, 8);
    ASSERT_NE(eight, nullptr);
    ASSERT_NE(shifted, nullptr);
    EXPECT_NE(eight, disk);
    EXPECT_NE(shifted, eight);
    EXPECT_EQ(eight->GetVertexCount(), 10u);
    // The middle of a span from 16/8192 to 1 is 0.5 + 8/8192, so the buffer also holds its own
    // rectangle and not that of the other 8-segment disk.
    EXPECT_EQ(Floats(shifted, VB::kTexCoord0, 0, 2)[0], 0.5f + 8.0f / 8192);

    EXPECT_EQ(oDevice.Get2DDiskBuffer(0, 0, 1, 1, 0), nullptr);
    // Adding the 2 extra vertices to this count would wrap a u32 to 1, so the count must be
    // refused before it is used as a size.
    EXPECT_EQ(oDevice.Get2DDiskBuffer(0, 0, 1, 1, 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(oDevice.Get2DDiskBuffer(0.9f, 0, 0.2f, 1, 4), nullptr);
    // The accepted disks are disk, corner, eight and shifted; refused requests leave no entry
    // behind.
    EXPECT_EQ(oDevice.oInternal.o2DDiskBuffers.GetCount(), 4u);
}

TEST_F(DynamicBuffers, FakeIndexBuffers) {
    // The argument counts indices, not vertices or triangles: 9 indices are 3 triangles.
    GFXIndexBuffer* fan = oDevice.GetFakeTriangleFanBuffer(9);
    GFXIndexBuffer* strip = oDevice.GetFakeTriangleStripBuffer(9);
    GFXIndexBuffer* list = oDevice.GetFakeTriangleListBuffer(6);
    ASSERT_TRUE(fan && strip && list);
    EXPECT_EQ(Indices(fan), (std::vector<u32>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
    // Every second strip triangle has its first two indices exchanged, (2, 1, 3) instead of (1, 2,
    // 3), so that all triangles keep the same winding.
    EXPECT_EQ(Indices(strip), (std::vector<u32>{0, 1, 2, 2, 1, 3, 2, 3, 4}));
    EXPECT_EQ(Indices(list), (std::vector<u32>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(fan->GetUsage(), GFXIndexBuffer::kUsageStatic);
    // Three fan triangles use the shared vertex 0 and vertices 1 to 4, so the highest index is 4.
    EXPECT_EQ(fan->GetMaxIndex(), 4u);
    EXPECT_EQ(oDevice.GetFakeTriangleFanBuffer(9), fan);
    EXPECT_EQ(oDevice.GetFakeTriangleStripBuffer(12), oDevice.GetFakeTriangleStripBuffer(12));
    EXPECT_EQ(Indices(oDevice.GetFakeTriangleStripBuffer(12)), (std::vector<u32>{0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5}));
    EXPECT_EQ(oDevice.GetFakeTriangleListBuffer(0), nullptr);

    // The index width follows the requested count, not the highest index stored. A fan of 65536
    // indices only reaches vertex 21846 and still gets 4 bytes. The limits differ as well: a fan
    // of 65535 stays at 2 bytes, while a list or strip of 65535 is already at 4.
    const struct {
        GFXIndexBuffer* (GFXDevice::*get)(u32);
        u32 count;
        u8 size;
    } sizes[] = {
        {&GFXDevice::GetFakeTriangleListBuffer, 65534, 2},  {&GFXDevice::GetFakeTriangleListBuffer, 65535, 4},
        {&GFXDevice::GetFakeTriangleFanBuffer, 65535, 2},   {&GFXDevice::GetFakeTriangleFanBuffer, 65536, 4},
        {&GFXDevice::GetFakeTriangleStripBuffer, 65534, 2}, {&GFXDevice::GetFakeTriangleStripBuffer, 65535, 4},
    };
    for (const auto& c : sizes) {
        GFXIndexBuffer* buffer = (oDevice.*c.get)(c.count);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->GetIndexSize(), c.size) << c.count;
    }
    EXPECT_EQ(oDevice.GetFakeTriangleListBuffer(65535)->GetMaxIndex(), 65534u);
}

TEST_F(DynamicBuffers, ShutdownReleasesEverything) {
    ASSERT_TRUE(oDevice.Check2DRenderingBuffer(1));
    // Everything is created first, so that a null pointer or a zero count after Shutdown means a
    // release and not a buffer that was missing all along.
    for (auto check :
         {&GFXDevice::CheckSkinningBuffer, &GFXDevice::CheckParticleBuffer, &GFXDevice::CheckParticleSheetBuffer,
          &GFXDevice::CheckTrailBuffer, &GFXDevice::CheckGrassBuffer, &GFXDevice::CheckCurveBuffer})
        ASSERT_TRUE((oDevice.*check)(8));
    ASSERT_NE(oDevice.Get2DQuadBuffer(0, 0, 1, 1), nullptr);
    ASSERT_NE(oDevice.Get2DDiskBuffer(0, 0, 1, 1, 3), nullptr);
    ASSERT_NE(oDevice.GetFakeTriangleListBuffer(3), nullptr);
    ASSERT_NE(oDevice.GetFakeTriangleFanBuffer(3), nullptr);
    ASSERT_NE(oDevice.GetFakeTriangleStripBuffer(3), nullptr);
    // Set to values other than 0, so the zeros expected below can only come from Shutdown.
    oDevice.oInternal.nSkinningBaseVertex = 2;
    oDevice.oInternal.nSkinningNextVertex = 5;
    EXPECT_TRUE(oDevice.Shutdown());
    const GFXDevice::InternalDatas& in = oDevice.oInternal;
    for (VB* buffer : {in.p2DRenderingBuffer, in.pSkinningBuffer, in.pParticleBuffer, in.pParticleSheetBuffer,
                       in.pTrailBuffer, in.pGrassBuffer, in.pCurveBuffer})
        EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(in.nSkinningBaseVertex, 0u);
    EXPECT_EQ(in.nSkinningNextVertex, 0u);
    EXPECT_EQ(in.o2DQuadBuffers.GetCount() + in.o2DDiskBuffers.GetCount(), 0u);
    EXPECT_EQ(in.oFakeTriangleListBuffers.GetCount() + in.oFakeTriangleFanBuffers.GetCount() +
                  in.oFakeTriangleStripBuffers.GetCount(),
              0u);
    // Destroying what is absent does nothing.
    oDevice.DestroySkinningBuffer();
    oDevice.Destroy2DQuadBuffers();
    oDevice.DestroyFakeTriangleFanBuffers();
}

// Init is never called, yet buffers can be created and have no hardware handle. The device goes
// out of scope still holding three of them, with no Shutdown call, so its destructor is the last
// step this test exercises.
TEST(DynamicBuffersOffDevice, ADeviceThatNeverRanStillFreesItsBuffers) {
    GFXDevice device;
    ASSERT_TRUE(device.CheckParticleBuffer(6));
    ASSERT_NE(device.Get2DQuadBuffer(0, 0, 1, 1), nullptr);
    ASSERT_NE(device.GetFakeTriangleFanBuffer(6), nullptr);
    EXPECT_EQ(device.oInternal.pParticleBuffer->GetHardwareHandle(), 0u);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
