// Pixel buffers: the size of each pixel format, locks within the pixels, the empty-buffer warning,
// an unknown format and running out of memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Buffers/GFXPixelBuffer.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/LogRecorder.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Creates pixel buffers of each format and checks their sizes, lock addresses and failure results.
// The tests call Create, Lock and Release directly, so each one has to release what it creates.
// ErrorRecorder collects the text sent to the log's error callback through the shared pointer
// sErrors, so only one recorder may be active at a time.
typedef GFXPixelBuffer PB;

// The error callback is a plain function pointer without a context argument, so it finds the
// active recorder's list here.
std::vector<std::string>* sErrors;

struct ErrorRecorder {
    ErrorRecorder() {
        sErrors = &lines;
        Log::SetErrorCallback([](int category, const char* text) {
            sErrors->push_back(std::to_string(category) + ":" + text);
        });
    }
    // The destructor body runs before lines is destroyed, so the callback is removed while the
    // list it writes to still exists.
    ~ErrorRecorder() { Log::SetErrorCallback(nullptr); }
    std::vector<std::string> lines;
};

TEST(GFXPixelBuffer, EachFormatGivesItsBytesPerPixel) {
    const struct {
        u32 format;
        u32 bytesPerPixel;
    } cases[] = {{PB::kFormatRGB, 3}, {PB::kFormatRGBA, 4}, {PB::kFormatBGR, 3}, {PB::kFormatBGRA, 4}};
    for (const auto& c : cases) {
        PB* buffer = nullptr;
        ASSERT_TRUE(PB::Create(100, PB::PixelFormat(c.format), &buffer));
        EXPECT_EQ(buffer->GetBytesPerPixel(), c.bytesPerPixel);
        EXPECT_EQ(buffer->GetPixelFormat(), c.format);
        EXPECT_EQ(buffer->GetPixelCount(), 100u);
        // Every byte of the block can be written: 400 or 300 of them.
        ASSERT_TRUE(buffer->Lock(PB::kLockWrite, 0, 0));
        EXPECT_EQ(buffer->GetLockPointer(), buffer->GetPixelData());
        for (u32 i = 0; i < 100 * c.bytesPerPixel; ++i) buffer->GetLockPointer()[i] = u8(i);
        buffer->Unlock();
        // Unlock resets both the mode and the pointer.
        EXPECT_EQ(buffer->GetLockMode(), u32(PB::kLockNone));
        EXPECT_EQ(buffer->GetLockPointer(), nullptr);
        buffer->Release();
    }
}

TEST(GFXPixelBuffer, LocksStayWithinThePixels) {
    PB* buffer = nullptr;
    ASSERT_TRUE(PB::Create(10, PB::kFormatRGBA, &buffer));
    ASSERT_TRUE(buffer->Lock(PB::kLockRead, 4, 0));
    // Pixel 4 of a 4-byte format starts at byte 16, and pixel 8 below at byte 32.
    EXPECT_EQ(buffer->GetLockPointer(), buffer->GetPixelData() + 16);
    EXPECT_EQ(buffer->GetLockMode(), u32(PB::kLockRead));
    // Locking again without an Unlock is allowed, and the new range replaces the old one.
    EXPECT_TRUE(buffer->Lock(PB::kLockReadWrite, 8, 2));
    EXPECT_EQ(buffer->GetLockPointer(), buffer->GetPixelData() + 32);
    // Each case leaves the 10 pixels: a start at the end even with count 0, 9 + 2 = 11, a start
    // past the end, a count of 11, and a sum that would wrap to 1 in 32 bits and look valid.
    const struct {
        u32 first, count;
    } outside[] = {{10, 0}, {9, 2}, {11, 1}, {0, 11}, {0xFFFFFFFFu, 2}};
    for (const auto& c : outside) {
        EXPECT_FALSE(buffer->Lock(PB::kLockRead, c.first, c.count)) << c.first << " " << c.count;
        // The pointer from the earlier successful lock must not survive a refused one.
        EXPECT_EQ(buffer->GetLockPointer(), nullptr);
    }
    buffer->Release();
}

TEST(GFXPixelBuffer, AnEmptyBufferWarnsAtEachLock) {
    Velmora::Test::LogRecorder log;
    PB* buffer = nullptr;
    // Zero pixels is a valid request: the object exists but has no data.
    ASSERT_TRUE(PB::Create(0, PB::kFormatRGB, &buffer));
    EXPECT_EQ(buffer->GetPixelData(), nullptr);
    EXPECT_FALSE(buffer->Lock(PB::kLockRead, 0, 0));
    EXPECT_FALSE(buffer->Lock(PB::kLockRead, 0, 5));
    // Two refused locks give two warnings; they are not reduced to one.
    EXPECT_EQ(log.Get(), (std::vector<std::string>{"1:Locking an empty pixel buffer", "1:Locking an empty pixel buffer"}));
    buffer->Release();
}

TEST(GFXPixelBuffer, UnknownFormatsAndMissingMemoryAreErrors) {
    ErrorRecorder errors;
    PB* buffer = nullptr;
    // An unknown format still yields an object, with 0 bytes per pixel and no data, so the caller
    // has to release it and locking fails.
    ASSERT_TRUE(PB::Create(100, PB::PixelFormat(5), &buffer));
    EXPECT_EQ(buffer->GetBytesPerPixel(), 0u);
    EXPECT_EQ(buffer->GetPixelData(), nullptr);
    EXPECT_FALSE(buffer->Lock(PB::kLockRead, 0, 0));
    buffer->Release();
    {
        // The failing allocator lives only inside these braces, so the checks after them can
        // allocate again. Here the object itself cannot be allocated and the pointer is set to
        // null.
        Velmora::Test::FailingAllocator failing;
        EXPECT_FALSE(PB::Create(100, PB::kFormatRGB, &buffer));
    }
    EXPECT_EQ(buffer, nullptr);
    {
        // With this limit the object is allocated but its 1000 * 3 = 3000 bytes of data are not.
        // Create returns false and still hands the object over, so it must be released.
        Velmora::Test::FailingAllocator failing(1000);
        EXPECT_FALSE(PB::Create(1000, PB::kFormatRGB, &buffer));
    }
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetPixelData(), nullptr);
    buffer->Release();
    // Three entries, in call order. The refused lock on the unknown format adds none.
    EXPECT_EQ(errors.lines, (std::vector<std::string>{"0:Unknown pixel buffer pixel format",
                                                      "0:Not enough memory to allocate pixel buffer",
                                                      "0:Not enough memory to allocate pixel buffer data"}));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
