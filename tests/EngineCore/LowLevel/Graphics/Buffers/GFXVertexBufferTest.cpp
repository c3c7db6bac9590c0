// Vertex buffers in system memory: layouts, locks, resizing, format changes, welding comparison,
// fixed point, skinning weights, component copies and the context-loss registration.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXResourceContext.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/RecordBytes.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Writes single components of a vertex buffer, runs one operation on it and reads the components
// back. HeldVertices owns a buffer for a scope; SetFloats, SetBytes, GetFloats and GetBytes each
// lock one vertex and unlock it again, so they may not be used while a test holds its own lock.
// The record tests build a mesh with MeshBuffer, turn it into bytes with Saved and read bytes with
// Loaded, whose returned buffer the caller releases. Some tests change shared state, such as the
// weight limit, the context or the error callback, and set it back before they end.
typedef GFXVertexBuffer VB;

// A buffer released at the end of the scope.
struct HeldVertices {
    // Takes the format as a plain number so that tests can loop over formats and also pass values
    // that name none.
    explicit HeldVertices(u8 format, u32 count, VB::Usage usage = VB::kUsageSystemMemory) {
        EXPECT_TRUE(VB::Create(VB::VertexFormat(format), usage, 0, count, &p));
    }
    ~HeldVertices() {
        if (p) p->Release();
    }
    VB* operator->() const { return p; }
    VB* p = nullptr;
};

// With one vertex locked, index 0 is that vertex. The values are copied as they are, so the list
// may not be longer than the component.
void SetFloats(VB& buffer, VB::Component component, u32 vertex, std::vector<float> values) {
    ASSERT_TRUE(buffer.Lock(VB::kLockWrite, vertex, 1, VB::kLockOptionNone));
    std::memcpy(buffer.GetLockedComponent<float>(component, 0), values.data(), values.size() * 4);
    buffer.Unlock();
}

// Uses EXPECT because a function that returns a value cannot contain an ASSERT. The count is the
// number of floats in the component, such as 3 for a position.
std::vector<float> GetFloats(VB& buffer, VB::Component component, u32 vertex, u32 count) {
    EXPECT_TRUE(buffer.Lock(VB::kLockRead, vertex, 1, VB::kLockOptionNone));
    const float* at = buffer.GetLockedComponent<float>(component, 0);
    std::vector<float> out(at, at + count);
    buffer.Unlock();
    return out;
}

void SetBytes(VB& buffer, VB::Component component, u32 vertex, std::vector<u8> values) {
    ASSERT_TRUE(buffer.Lock(VB::kLockWrite, vertex, 1, VB::kLockOptionNone));
    std::memcpy(buffer.GetLockedComponent<u8>(component, 0), values.data(), values.size());
    buffer.Unlock();
}

// Reads 4 bytes, the size of a colour, a set of joints or a set of weights.
std::vector<u8> GetBytes(VB& buffer, VB::Component component, u32 vertex) {
    EXPECT_TRUE(buffer.Lock(VB::kLockRead, vertex, 1, VB::kLockOptionNone));
    const u8* at = buffer.GetLockedComponent<u8>(component, 0);
    std::vector<u8> out(at, at + 4);
    buffer.Unlock();
    return out;
}

TEST(GFXVertexBuffer, FormatsGiveTheirStrideAndOffsets) {
    struct Row {
        u8 format, stride;
        // Byte offsets in the order of the component enumeration, signed because -1 marks a
        // component the format does not have.
        s8 offsets[VB::kComponentCount];
    };
    // The offsets add up to the stride: format 1 is 12 bytes of position, 12 of normal and 8 of
    // texture coordinates, 32 in all, and format 2 adds two 4-byte sets for 40. Formats 16, 17 and
    // 21 store the texture coordinates first and the position last. Formats 0, 22 and 255 have no
    // components and stride 0.
    const Row rows[] = {
        {1, 32, {0, 12, 24, -1, -1, -1, -1, -1, -1}},  {2, 40, {0, 12, 24, -1, -1, -1, 32, 36, -1}},
        {3, 4, {-1, -1, -1, -1, -1, 0, -1, -1, -1}},   {4, 16, {-1, -1, -1, -1, -1, -1, -1, -1, 0}},
        {6, 24, {0, -1, 16, -1, -1, 12, -1, -1, -1}},  {8, 44, {0, 12, 28, 36, -1, 24, -1, -1, -1}},
        {14, 60, {0, 12, 28, 36, 44, 24, 52, 56, -1}}, {16, 24, {12, -1, 0, -1, -1, 8, -1, -1, -1}},
        {17, 32, {20, 8, 0, -1, -1, -1, -1, -1, -1}},  {20, 20, {0, -1, 12, -1, -1, -1, -1, -1, -1}},
        {21, 20, {8, -1, 0, -1, -1, -1, -1, -1, -1}},  {0, 0, {-1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {22, 0, {-1, -1, -1, -1, -1, -1, -1, -1, -1}}, {255, 0, {-1, -1, -1, -1, -1, -1, -1, -1, -1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.format));
        HeldVertices buffer(row.format, 3);
        ASSERT_TRUE(buffer.p);
        EXPECT_EQ(buffer->GetStride(), row.stride);
        EXPECT_EQ(buffer->GetVertexCount(), 3u);
        EXPECT_EQ(buffer->GetDrawCount(), 3u);
        // Creation succeeds with stride 0 too, but then there is no data.
        EXPECT_EQ(buffer->GetVertexData() != nullptr, row.stride != 0);
        // The influence count starts at 4 even for formats that carry no weights.
        EXPECT_EQ(buffer->GetSkinningMaxWeights(), 4);
        for (u32 c = 0; c < VB::kComponentCount; ++c) EXPECT_EQ(buffer->GetOffset(VB::Component(c)), row.offsets[c]);
    }
}

TEST(GFXVertexBuffer, LocksStayInsideTheData) {
    HeldVertices buffer(1, 4);
    const u8* data = buffer->GetVertexData();
    std::vector<u8> zeros(4 * 32, 0);
    // New vertex memory is zeroed.
    EXPECT_EQ(std::memcmp(data, zeros.data(), zeros.size()), 0);

    ASSERT_TRUE(buffer->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone));
    EXPECT_EQ(buffer->GetLockPointer(), data);
    // Count 0 from vertex 0 covers everything: 4 vertices of 32 bytes.
    EXPECT_EQ(buffer->GetLockSize(), 128u);
    buffer->Unlock();
    // A first vertex with count 0 runs to the last vertex, not past it.
    ASSERT_TRUE(buffer->Lock(VB::kLockWrite, 3, 0, VB::kLockOptionDiscard));
    // Vertex 3 starts at 3 * 32 = 96, which leaves one vertex of 32 bytes.
    EXPECT_EQ(buffer->GetLockOffset(), 96u);
    EXPECT_EQ(buffer->GetLockSize(), 32u);
    EXPECT_EQ(buffer->GetLockMode(), VB::kLockWrite);
    buffer->Unlock();
    EXPECT_EQ(buffer->GetLockMode(), VB::kLockNone);
    EXPECT_EQ(buffer->GetLockPointer(), nullptr);

    // A start equal to the vertex count is refused even with count 0, since no vertex is left to
    // lock.
    EXPECT_FALSE(buffer->Lock(VB::kLockRead, 4, 0, VB::kLockOptionNone));
    EXPECT_EQ(buffer->GetLockPointer(), nullptr);
    EXPECT_FALSE(buffer->Lock(VB::kLockRead, 2, 3, VB::kLockOptionNone));
    // The sum of first and count would wrap to 1 in 32 bits and seem to fit.
    EXPECT_FALSE(buffer->Lock(VB::kLockRead, 0xFFFFFFFFu, 2, VB::kLockOptionNone));
    // Unlocking after a refused lock has to be harmless.
    buffer->Unlock();

    Velmora::Test::LogRecorder log;
    HeldVertices empty(1, 0);
    EXPECT_EQ(empty->GetVertexData(), nullptr);
    EXPECT_FALSE(empty->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone));
    EXPECT_TRUE(log.Has("1:Locking an empty vertex buffer"));
}

TEST(GFXVertexBuffer, ResizeKeepsLeadingVertices) {
    HeldVertices buffer(20, 2);
    SetFloats(*buffer.p, VB::kPosition, 1, {1, 2, 3});
    // Resizing to the present count succeeds and keeps the contents.
    EXPECT_TRUE(buffer->Resize(2));
    EXPECT_TRUE(buffer->Resize(5));
    EXPECT_EQ(buffer->GetVertexCount(), 5u);
    EXPECT_EQ(buffer->GetDrawCount(), 5u);
    EXPECT_EQ(GetFloats(*buffer.p, VB::kPosition, 1, 3), (std::vector<float>{1, 2, 3}));
    // Added vertices are zeroed, while the two old ones are kept.
    EXPECT_EQ(GetFloats(*buffer.p, VB::kPosition, 4, 3), (std::vector<float>{0, 0, 0}));
    EXPECT_TRUE(buffer->Resize(1));
    EXPECT_EQ(buffer->GetVertexCount(), 1u);
    // To 0: the data goes, the count stays.
    EXPECT_TRUE(buffer->Resize(0));
    EXPECT_EQ(buffer->GetVertexData(), nullptr);
    EXPECT_EQ(buffer->GetVertexCount(), 1u);
    EXPECT_FALSE(buffer->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone));
    // The count still says 1 here although the data is gone, so growing must not try to copy an
    // old vertex. All three start at zero.
    EXPECT_TRUE(buffer->Resize(3));
    EXPECT_EQ(GetFloats(*buffer.p, VB::kPosition, 0, 3), (std::vector<float>{0, 0, 0}));
}

TEST(GFXVertexBuffer, OutOfMemoryIsReportedAndChangesNothing) {
    Velmora::Test::LogRecorder log;
    std::vector<std::string> errors;
    // The callback is a lambda without captures, so it reaches the local list through a static
    // pointer that is set again on each run.
    static std::vector<std::string>* sink;
    sink = &errors;
    Log::SetErrorCallback(
        [](int category, const char* text) { sink->push_back(std::to_string(category) + ":" + text); });
    VB* buffer = nullptr;
    {
        Velmora::Test::FailingAllocator failing;
        // Not even the object can be allocated, so the pointer stays null.
        EXPECT_FALSE(VB::Create(VB::kFormatPositionNormalTex, VB::kUsageStatic, 0, 4, &buffer));
    }
    EXPECT_EQ(buffer, nullptr);
    {
        Velmora::Test::FailingAllocator failing(1000);
        // The object is allocated, but 100 * 32 = 3200 bytes of data are more than the allocator
        // allows. Create fails and still hands over an object that must be released.
        EXPECT_FALSE(VB::Create(VB::kFormatPositionNormalTex, VB::kUsageStatic, 0, 100, &buffer));
    }
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetVertexData(), nullptr);
    buffer->Release();

    // Created outside the braces, so it has its data before allocations start to fail.
    HeldVertices held(1, 2);
    SetFloats(*held.p, VB::kPosition, 1, {7, 8, 9});
    {
        Velmora::Test::FailingAllocator failing(1000);
        EXPECT_FALSE(held->Resize(100));
    }
    // A failed Resize keeps the old count together with the old data, so the buffer remains
    // usable.
    EXPECT_EQ(held->GetVertexCount(), 2u);
    EXPECT_EQ(GetFloats(*held.p, VB::kPosition, 1, 3), (std::vector<float>{7, 8, 9}));
    // Removed before the list it writes to goes out of scope.
    Log::SetErrorCallback(nullptr);
    EXPECT_EQ(errors, (std::vector<std::string>{"2:Not enough memory to allocate vertex buffer",
                                                "2:Not enough memory to allocate vertex buffer data",
                                                "2:Not enough memory to allocate vertex buffer data"}));
}

TEST(GFXVertexBuffer, ChangeVertexFormatHasThreeConversions) {
    HeldVertices nine(9, 1);
    SetFloats(*nine.p, VB::kTexCoord1, 0, {5, 6});
    EXPECT_TRUE(nine->ChangeVertexFormat(VB::kFormatPositionNormalTex));
    EXPECT_EQ(nine->GetVertexFormat(), 1);
    // Format 9 is format 1 plus a second pair of texture coordinates. Dropping that pair changes
    // only the description: the stride stays at 40 and no vertex is moved.
    EXPECT_EQ(nine->GetStride(), 40);
    EXPECT_FALSE(nine->HasComponent(VB::kTexCoord1));

    HeldVertices six(6, 2);
    SetFloats(*six.p, VB::kPosition, 1, {1, 2, 3});
    SetBytes(*six.p, VB::kColor, 1, {10, 20, 30, 40});
    SetFloats(*six.p, VB::kTexCoord0, 1, {0.25f, 0.75f});
    // This conversion moves data inside each vertex. The position goes from offset 0 to 12, and
    // the colour and texture coordinates move in front of it. Vertex 1 is checked so that the
    // stride counts as well.
    EXPECT_TRUE(six->ChangeVertexFormat(VB::kFormatTexColorPosition));
    EXPECT_EQ(six->GetOffset(VB::kPosition), 12);
    EXPECT_EQ(GetFloats(*six.p, VB::kPosition, 1, 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(GetBytes(*six.p, VB::kColor, 1), (std::vector<u8>{10, 20, 30, 40}));
    EXPECT_EQ(GetFloats(*six.p, VB::kTexCoord0, 1, 2), (std::vector<float>{0.25f, 0.75f}));

    HeldVertices one(1, 1);
    SetFloats(*one.p, VB::kPosition, 0, {1, 2, 3});
    SetFloats(*one.p, VB::kNormal, 0, {4, 5, 6});
    SetFloats(*one.p, VB::kTexCoord0, 0, {7, 8});
    // The second reordering: position, normal, texture coordinates becomes texture coordinates,
    // normal, position within the same 32 bytes.
    EXPECT_TRUE(one->ChangeVertexFormat(VB::kFormatTexNormalPosition));
    EXPECT_EQ(GetFloats(*one.p, VB::kPosition, 0, 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(GetFloats(*one.p, VB::kNormal, 0, 3), (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(GetFloats(*one.p, VB::kTexCoord0, 0, 2), (std::vector<float>{7, 8}));

    HeldVertices two(2, 1);
    // Format 2 has no conversion to any of the formats 0 to 21, its own included, and a refusal
    // leaves the format as it was.
    for (u8 target = 0; target < 22; ++target) EXPECT_FALSE(two->ChangeVertexFormat(VB::VertexFormat(target)));
    // The buffer already has this format, and asking for it again counts as a refusal, not as a
    // success.
    EXPECT_FALSE(one->ChangeVertexFormat(VB::kFormatTexNormalPosition));
    EXPECT_EQ(two->GetVertexFormat(), 2);
}

TEST(GFXVertexBuffer, CompareUsesStrictTolerances) {
    HeldVertices buffer(1, 2);
    SetFloats(*buffer.p, VB::kPosition, 0, {1, 1, 1});
    // Each pair of cases lies on either side of a tolerance. A position difference of 0.00005 is
    // equal and 0.0002 is not; a normal may differ by 0.0005 but not 0.002; texture coordinates by
    // 0.0005 but not 0.0015.
    const struct {
        VB::Component component;
        std::vector<float> value;
        bool equal;
    } cases[] = {
        {VB::kPosition, {1.00005f, 1, 1}, true}, {VB::kPosition, {1.0002f, 1, 1}, false},
        {VB::kNormal, {0.0005f, 0, 0}, true},    {VB::kNormal, {0.002f, 0, 0}, false},
        {VB::kTexCoord0, {0, 0.0005f}, true},    {VB::kTexCoord0, {0, 0.0015f}, false},
    };
    for (const auto& c : cases) {
        // All three components are reset each time, so that only the component under test differs
        // from vertex 0.
        SetFloats(*buffer.p, VB::kPosition, 1, {1, 1, 1});
        SetFloats(*buffer.p, VB::kNormal, 1, {0, 0, 0});
        SetFloats(*buffer.p, VB::kTexCoord0, 1, {0, 0});
        SetFloats(*buffer.p, c.component, 1, c.value);
        // Compare is called with both vertices under one lock, so the one-vertex helpers cannot be
        // used here.
        ASSERT_TRUE(buffer->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone));
        EXPECT_EQ(buffer->Compare(0, 1), c.equal) << int(c.component) << " " << c.value[0] << " " << c.value[1];
        // Index 2 is past the two vertices and gives false.
        EXPECT_FALSE(buffer->Compare(0, 2));
        buffer->Unlock();
    }

    HeldVertices skinned(2, 2);
    // One differing joint byte is enough; joints get no tolerance here.
    SetBytes(*skinned.p, VB::kSkinningJoints, 1, {0, 0, 0, 1});
    ASSERT_TRUE(skinned->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone));
    EXPECT_FALSE(skinned->Compare(0, 1));
    skinned->Unlock();

    // Both vertices are all zero and so identical, yet these formats give false: Compare does not
    // handle their layouts.
    for (u8 format : {4, 8, 11, 12, 13, 14, 15, 18, 20, 21}) {
        HeldVertices other(format, 2);
        ASSERT_TRUE(other->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone));
        EXPECT_FALSE(other->Compare(0, 1)) << int(format);
        other->Unlock();
    }
}

TEST(GFXVertexBuffer, FixedPointConvertsTheListedValuesOnce) {
    HeldVertices buffer(6, 1);
    SetFloats(*buffer.p, VB::kPosition, 0, {1.5f, -2.25f, 3.0f});
    SetBytes(*buffer.p, VB::kColor, 0, {1, 2, 3, 4});
    SetFloats(*buffer.p, VB::kTexCoord0, 0, {0.5f, -0.00001f});
    buffer->SetUseFixedPointValues(true);
    // The second call must do nothing. Converting twice would read the integers as floats and ruin
    // them.
    buffer->SetUseFixedPointValues(true);
    EXPECT_TRUE(buffer->UsesFixedPointValues());
    ASSERT_TRUE(buffer->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone));
    s32 words[6];
    std::memcpy(words, buffer->GetLockPointer(), sizeof(words));
    buffer->Unlock();
    // Values are stored with 16 fraction bits: 1.5 * 65536 = 98304, and -2.25 * 65536 = -147456.
    EXPECT_EQ(words[0], 98304);
    EXPECT_EQ(words[1], -147456);
    EXPECT_EQ(words[2], 196608);
    // The colour between position and texture coordinates is left alone: its bytes 1, 2, 3, 4 read
    // as one little-endian word.
    EXPECT_EQ(words[3], 0x04030201);
    EXPECT_EQ(words[4], 32768);
    // -0.00001 * 65536 is about -0.66, which is cut towards zero; rounding to nearest would give
    // -1.
    EXPECT_EQ(words[5], 0);
    buffer->SetUseFixedPointValues(false);
    EXPECT_FALSE(buffer->UsesFixedPointValues());
    // Converting back gives the exact floats, because these values need fewer than 16 fraction
    // bits.
    EXPECT_EQ(GetFloats(*buffer.p, VB::kPosition, 0, 3), (std::vector<float>{1.5f, -2.25f, 3.0f}));
    EXPECT_EQ(GetBytes(*buffer.p, VB::kColor, 0), (std::vector<u8>{1, 2, 3, 4}));

    // Out of range values saturate instead of overflowing.
    HeldVertices wide(7, 1);
    SetFloats(*wide.p, VB::kTexCoord0, 0, {1e9f, -1e9f});
    wide->SetUseFixedPointValues(true);
    ASSERT_TRUE(wide->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone));
    std::memcpy(words, wide->GetLockPointer(), 8);
    wide->Unlock();
    EXPECT_EQ(words[0], 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest value has no
    // direct literal.
    EXPECT_EQ(words[1], -2147483647 - 1);

    HeldVertices colors(3, 1);
    SetBytes(*colors.p, VB::kColor, 0, {0, 0, 128, 63});
    // A colour stream takes the setting but has nothing to convert, so its bytes stay the same.
    colors->SetUseFixedPointValues(true);
    EXPECT_TRUE(colors->UsesFixedPointValues());
    EXPECT_EQ(GetBytes(*colors.p, VB::kColor, 0), (std::vector<u8>{0, 0, 128, 63}));
}

TEST(GFXVertexBuffer, SkinningJointBoundFollowsEveryChange) {
    HeldVertices buffer(2, 2);
    SetBytes(*buffer.p, VB::kSkinningWeights, 0, {200, 55, 0, 0});
    SetBytes(*buffer.p, VB::kSkinningJoints, 0, {3, 7, 40, 40});  // unweighted slots do not count
    SetBytes(*buffer.p, VB::kSkinningWeights, 1, {255, 0, 0, 0});
    SetBytes(*buffer.p, VB::kSkinningJoints, 1, {5, 0, 0, 0});
    // The bound is the highest joint with a weight, plus 1. Joints 3, 7 and 5 have weights, which
    // gives 8; the two 40s have weight 0.
    EXPECT_EQ(buffer->GetSkinningJointBound(), 8u);
    // A write through a lock, then a smaller influence count, each give a new bound.
    SetBytes(*buffer.p, VB::kSkinningJoints, 1, {20, 0, 0, 0});
    EXPECT_EQ(buffer->GetSkinningJointBound(), 21u);
    buffer->SetSkinningMaxWeights(1);
    // With one influence only the first slot of each vertex counts: joints 3 and 20 still give 21.
    // Once 20 becomes 2, the highest is 3 and the bound 4, although joint 7 in the second slot
    // still has its weight.
    EXPECT_EQ(buffer->GetSkinningJointBound(), 21u);
    SetBytes(*buffer.p, VB::kSkinningJoints, 1, {2, 0, 0, 0});
    EXPECT_EQ(buffer->GetSkinningJointBound(), 4u);
    // A read lock changes nothing; a resize starts over from the kept vertices.
    SetBytes(*buffer.p, VB::kSkinningJoints, 1, {30, 0, 0, 0});
    GetBytes(*buffer.p, VB::kSkinningJoints, 0);
    EXPECT_EQ(buffer->GetSkinningJointBound(), 31u);
    ASSERT_TRUE(buffer->Resize(1));
    // Only vertex 0 is left, and its first slot holds joint 3.
    EXPECT_EQ(buffer->GetSkinningJointBound(), 4u);
}

TEST(GFXVertexBuffer, SkinningWeights) {
    HeldVertices buffer(2, 2);
    SetBytes(*buffer.p, VB::kSkinningWeights, 0, {10, 200, 30, 15});
    SetBytes(*buffer.p, VB::kSkinningJoints, 0, {1, 2, 3, 4});
    SetBytes(*buffer.p, VB::kSkinningWeights, 1, {0, 0, 0, 0});
    SetBytes(*buffer.p, VB::kSkinningJoints, 1, {9, 9, 9, 9});
    // Keeps the two heaviest influences, 200 and 30, with their joints 2 and 3. They add up to
    // 230, so the missing 25 is shared out as 12 each with the odd 1 going to the first: 213 and
    // 42, which make 255. Slots without weight get joint 0.
    buffer->OptimizeSkinningData(2);
    EXPECT_EQ(GetBytes(*buffer.p, VB::kSkinningWeights, 0), (std::vector<u8>{213, 42, 0, 0}));
    EXPECT_EQ(GetBytes(*buffer.p, VB::kSkinningJoints, 0), (std::vector<u8>{2, 3, 0, 0}));
    // A vertex without any weight loses its joints too.
    EXPECT_EQ(GetBytes(*buffer.p, VB::kSkinningJoints, 1), (std::vector<u8>{0, 0, 0, 0}));
    EXPECT_EQ(buffer->GetSkinningMaxWeights(), 2);

    // Equal weights keep their order; without a limit nothing is renormalised.
    SetBytes(*buffer.p, VB::kSkinningWeights, 0, {50, 100, 50, 0});
    SetBytes(*buffer.p, VB::kSkinningJoints, 0, {1, 2, 3, 4});
    buffer->OptimizeSkinningData(4);
    // Sorted by weight with the joints following. The sum stays at 200, since four influences are
    // no limit and nothing had to be dropped.
    EXPECT_EQ(GetBytes(*buffer.p, VB::kSkinningWeights, 0), (std::vector<u8>{100, 50, 50, 0}));
    EXPECT_EQ(GetBytes(*buffer.p, VB::kSkinningJoints, 0), (std::vector<u8>{2, 1, 3, 0}));
    EXPECT_EQ(buffer->GetSkinningMaxWeights(), 3);
    SetBytes(*buffer.p, VB::kSkinningWeights, 1, {0, 0, 0, 1});
    buffer->CalculateSkinningMaxWeights();
    // What counts is the last slot in use, not the number of weights: vertex 1 has a single
    // weight, but it sits in the fourth slot.
    EXPECT_EQ(buffer->GetSkinningMaxWeights(), 4);

    // The difference from 255 is spread evenly over the slots that have weight. For 255 and 10 the
    // sum is 10 too high, so each loses 5. Four times 255 is 765 too high: 191 off each, and the
    // odd 1 off the first, gives 63, 64, 64, 64. All zero cannot be normalised and returns false.
    const struct {
        u8 in[4];
        u8 out[4];
        bool result;
    } normalise[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}, false},        {{255, 10, 0, 0}, {250, 5, 0, 0}, true},
        {{100, 100, 0, 0}, {128, 127, 0, 0}, true}, {{0, 1, 0, 0}, {0, 255, 0, 0}, true},
        {{255, 0, 0, 0}, {255, 0, 0, 0}, true},     {{255, 255, 255, 255}, {63, 64, 64, 64}, true},
    };
    for (const auto& c : normalise) {
        // The weights are changed in place, so the test works on a copy of the constant row.
        u8 w[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        EXPECT_EQ(VB::NormalizeSkinningWeights(w[0], w[1], w[2], w[3]), c.result);
        EXPECT_EQ(std::vector<u8>(w, w + 4), std::vector<u8>(c.out, c.out + 4));
    }
    // A vertex has only four slots, so 9 does not raise the count above 4.
    buffer->SetSkinningMaxWeights(9);
    EXPECT_EQ(buffer->GetSkinningMaxWeights(), 4);
}

TEST(GFXVertexBuffer, CopyRangeBetweenFormats) {
    HeldVertices source(1, 3);
    SetFloats(*source.p, VB::kPosition, 1, {1, 2, 3});
    SetFloats(*source.p, VB::kNormal, 1, {0, 1, 0});
    SetFloats(*source.p, VB::kTexCoord0, 1, {0.5f, 0.25f});
    // The target also has a colour and a second pair of texture coordinates, which the source
    // lacks. These must keep their values, so they are set before the copy.
    HeldVertices target(8, 3);
    SetBytes(*target.p, VB::kColor, 2, {1, 2, 3, 4});
    SetFloats(*target.p, VB::kTexCoord1, 2, {9, 9});
    // The arguments are the source, its first vertex, the first target vertex, the count and an
    // optional transform.
    EXPECT_TRUE(target->CopyRange(source.p, 1, 2, 1, nullptr));
    EXPECT_EQ(GetFloats(*target.p, VB::kPosition, 2, 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(GetFloats(*target.p, VB::kNormal, 2, 3), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(GetFloats(*target.p, VB::kTexCoord0, 2, 2), (std::vector<float>{0.5f, 0.25f}));
    EXPECT_EQ(GetBytes(*target.p, VB::kColor, 2), (std::vector<u8>{1, 2, 3, 4}));
    EXPECT_EQ(GetFloats(*target.p, VB::kTexCoord1, 2, 2), (std::vector<float>{9, 9}));

    // A transform moves positions as points and normals as directions.
    Matrix44 m;
    m.CreateIdentity();
    // Element 12 is the x translation. Position x becomes 1 + 10 = 11, and the normal stays the
    // same because a direction does not move.
    m.m[12] = 10.0f;
    HeldVertices copy(1, 3);
    // Count 0 copies the whole source.
    EXPECT_TRUE(copy->CopyRange(source.p, 0, 0, 0, &m));
    EXPECT_EQ(GetFloats(*copy.p, VB::kPosition, 1, 3), (std::vector<float>{11, 2, 3}));
    EXPECT_EQ(GetFloats(*copy.p, VB::kNormal, 1, 3), (std::vector<float>{0, 1, 0}));

    EXPECT_FALSE(copy->CopyRange(nullptr, 0, 0, 1, nullptr));
    // Source vertices 2 and 3 are asked for, but there are three vertices. The next call goes past
    // the end of the target in the same way.
    EXPECT_FALSE(copy->CopyRange(source.p, 2, 0, 2, nullptr));
    EXPECT_FALSE(copy->CopyRange(source.p, 0, 2, 2, nullptr));
    // After refused copies neither buffer may remain locked.
    EXPECT_EQ(copy->GetLockMode(), VB::kLockNone);
    EXPECT_EQ(source->GetLockMode(), VB::kLockNone);
}

TEST(GFXVertexBuffer, TexCoordFlipsAndColourAnalysis) {
    HeldVertices buffer(6, 2);
    SetFloats(*buffer.p, VB::kTexCoord0, 1, {0.25f, 0.75f});
    // The arguments choose u and v. A flip replaces the value by 1 minus itself, so v goes from
    // 0.75 to 0.25 in vertex 1.
    buffer->FlipTexCoords(false, true);
    EXPECT_EQ(GetFloats(*buffer.p, VB::kTexCoord0, 1, 2), (std::vector<float>{0.25f, 0.25f}));
    buffer->FlipTexCoords(true, false);
    // Vertex 0 started at (0, 0): the first call flipped its v and the second its u.
    EXPECT_EQ(GetFloats(*buffer.p, VB::kTexCoord0, 0, 2), (std::vector<float>{1, 1}));

    // Both start as true, so the false results below must have been written by the call.
    bool color = true, translucent = true;
    SetBytes(*buffer.p, VB::kColor, 0, {0, 0, 0, 255});
    SetBytes(*buffer.p, VB::kColor, 1, {0, 0, 0, 255});
    buffer->AnalyzeColorValues(color, translucent);
    EXPECT_FALSE(color);
    EXPECT_FALSE(translucent);
    // One step away from opaque black in the blue or red byte and in alpha is enough to set both
    // results.
    SetBytes(*buffer.p, VB::kColor, 1, {0, 0, 1, 254});
    buffer->AnalyzeColorValues(color, translucent);
    EXPECT_TRUE(color);
    EXPECT_TRUE(translucent);

    HeldVertices plain(20, 1);
    // A format without a colour reports false for both and overwrites the true values left from
    // before.
    plain->AnalyzeColorValues(color, translucent);
    EXPECT_FALSE(color);
    EXPECT_FALSE(translucent);
}

TEST(GFXVertexBuffer, BuffersJoinTheContextLossListWhileTheyLive) {
    // Static so that the lambda can use it without a capture, as the callback has to convert to a
    // function pointer.
    static std::vector<std::pair<VB*, bool>> calls;
    calls.clear();
    GFXResourceContext::Set(
        nullptr, [](VB* buffer, bool registered) { calls.emplace_back(buffer, registered); }, nullptr);
    VB* buffer = nullptr;
    ASSERT_TRUE(VB::Create(VB::kFormatPositionTex, VB::kUsageStatic, 0, 1, &buffer));
    buffer->AddRef();
    buffer->Release();
    // The first Release only undoes the AddRef. The buffer leaves the list with its last
    // reference, so there is still one call here.
    EXPECT_EQ(calls.size(), 1u);
    buffer->Release();
    GFXResourceContext::Clear();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_pair(buffer, true));
    EXPECT_EQ(calls[1], std::make_pair(buffer, false));
}

// A format-1 buffer with the given texture coordinates, normals (0, 0, 1) and positions (v, 2v, 3v).
VB* MeshBuffer(const std::vector<std::vector<float>>& uvs) {
    VB* buffer = nullptr;
    EXPECT_TRUE(VB::Create(VB::kFormatPositionNormalTex, VB::kUsageSystemMemory, 0, u32(uvs.size()), &buffer));
    for (u32 v = 0; v < uvs.size(); ++v) {
        SetFloats(*buffer, VB::kPosition, v, {float(v), 2.0f * v, 3.0f * v});
        SetFloats(*buffer, VB::kNormal, v, {0, 0, 1});
        SetFloats(*buffer, VB::kTexCoord0, v, uvs[v]);
    }
    // The reference passes to the caller, who has to release it.
    return buffer;
}

std::vector<u8> Saved(VB* buffer) {
    Velmora::Test::MemoryRecordFile file;
    EXPECT_TRUE(buffer->Save(file.Get()));
    return file.Contents();
}

// Returns the buffer even when the load is meant to fail, so that the caller can look at its
// state, and the caller releases it in both cases.
VB* Loaded(const std::vector<u8>& record, bool expected = true) {
    Velmora::Test::MemoryRecordFile file;
    file.Load(record);
    VB* buffer = nullptr;
    EXPECT_TRUE(VB::CreateEmpty(&buffer));
    EXPECT_EQ(buffer->Load(file.Get()), expected);
    if (expected) {
        // A successful load must end exactly at the end of the record. After a refusal the
        // position is not specified by these tests.
        EXPECT_EQ(file.Get().GetPosition(), record.size());
    }
    return buffer;
}

TEST(GFXVertexBufferRecord, HeadersAndRawBodies) {
    const std::vector<u8> colours = {1, 2, 3, 4, 5, 6, 7, 8};
    // The oldest form is count, stride and format. Version 1 puts a marker and a version byte in
    // front, and version 2 adds a byte after the format that tells whether the body is quantised,
    // 0 meaning raw. The body is two colours of 4 bytes in all three.
    const struct {
        std::vector<u8> record;
        u8 format;
    } cases[] = {
        // The oldest form: a stride of 4 is a colour stream whatever the format byte says.
        {Velmora::Test::RecordBytes().U32(2).U8(4).U8(5).Bytes(colours).Get(), 3},
        {Velmora::Test::RecordBytes().U32(0xFFFFFFFFu).U8(1).U32(2).U8(4).U8(3).Bytes(colours).Get(), 3},
        {Velmora::Test::RecordBytes().U32(0xFFFFFFFFu).U8(2).U32(2).U8(4).U8(3).U8(0).Bytes(colours).Get(), 3},
    };
    for (const auto& c : cases) {
        VB* buffer = Loaded(c.record);
        EXPECT_EQ(buffer->GetVertexFormat(), c.format);
        EXPECT_EQ(buffer->GetVertexCount(), 2u);
        EXPECT_EQ(buffer->GetDrawCount(), 2u);
        EXPECT_EQ(GetBytes(*buffer, VB::kColor, 1), (std::vector<u8>{5, 6, 7, 8}));
        buffer->Release();
    }
    HeldVertices colour(3, 2);
    SetBytes(*colour.p, VB::kColor, 1, {5, 6, 7, 8});
    // Save writes version 3, with the same header fields as version 2. The zero word after the
    // flag is not a header field but the unset colour of vertex 0.
    EXPECT_EQ(Saved(colour.p), Velmora::Test::RecordBytes()
                                   .U32(0xFFFFFFFFu)
                                   .U8(3)
                                   .U32(2)
                                   .U8(4)
                                   .U8(3)
                                   .U8(0)
                                   .U32(0)
                                   .U8(5)
                                   .U8(6)
                                   .U8(7)
                                   .U8(8)
                                   .Get());

    // With a count of 0 the record ends after the format, without the quantisation byte, and still
    // loads.
    VB* empty = Loaded(Velmora::Test::RecordBytes().U32(0xFFFFFFFFu).U8(3).U32(0).U8(32).U8(1).Get());
    EXPECT_EQ(empty->GetVertexData(), nullptr);
    Velmora::Test::LogRecorder log;
    Velmora::Test::MemoryRecordFile file;
    // There is no data to lock, so Save fails before it writes a single byte.
    EXPECT_FALSE(empty->Save(file.Get()));
    EXPECT_TRUE(file.Contents().empty());
    EXPECT_TRUE(log.Has("2:Could not lock vertex buffer data while attempting to save it"));
    empty->Release();

    // Strides below the format's or that would misalign its 4-byte values, bodies shorter than
    // their count, and stride 0 are refused.
    for (const std::vector<u8>& bad :
         {Velmora::Test::RecordBytes().U32(0xFFFFFFFFu).U8(1).U32(1).U8(8).U8(1).Bytes(colours).Get(),
          Velmora::Test::RecordBytes().U32(0xFFFFFFFFu).U8(1).U32(2).U8(33).U8(1).Bytes(std::vector<u8>(66)).Get(),
          Velmora::Test::RecordBytes().U32(0xFFFFFFFFu).U8(1).U32(3).U8(4).U8(3).Bytes(colours).Get(),
          Velmora::Test::RecordBytes().U32(0xFFFFFFFFu).U8(3).U32(0x10000000u).U8(4).U8(3).U8(1).Get(),
          Velmora::Test::RecordBytes().U32(0xFFFFFFFFu).U8(1).U32(2).U8(0).U8(0).Get()}) {
        VB* buffer = Loaded(bad, false);
        // A refused record leaves no vertex data behind.
        EXPECT_EQ(buffer->GetVertexData(), nullptr);
        buffer->Release();
    }
    EXPECT_TRUE(log.Has("3:Could not lock vertex buffer data while attempting to load it"));
}

TEST(GFXVertexBufferRecord, MeshLayoutsAreQuantisedWhenNothingIsLost) {
    VB* grid = MeshBuffer({{0, 0}, {1, 1}, {0.5f, 0.25f}, {0.75f, 0.75f}});
    // A zero normal has no direction, and it must come back as zero and not as some unit vector.
    SetFloats(*grid, VB::kNormal, 3, {0, 0, 0});
    const std::vector<u8> compressed = Saved(grid);
    // 11 header bytes, then a flag and four floats for the texture bounds (17), then 22 bytes for
    // each vertex: 12 for a raw position, 6 for the normal and 4 for the texture coordinates. For
    // 4 vertices that is 116 instead of 140 raw.
    EXPECT_EQ(compressed.size(), 11u + 17u + 22u * 4u);
    // Byte 11 is the flag after the header; 1 marks a quantised body.
    EXPECT_EQ(compressed[11], 1);
    VB* back = Loaded(compressed);
    for (u32 v = 0; v < 4; ++v) {
        // Positions are kept as floats in this version, so they must match exactly.
        EXPECT_EQ(GetFloats(*back, VB::kPosition, v, 3), GetFloats(*grid, VB::kPosition, v, 3));
        const std::vector<float> uv = GetFloats(*back, VB::kTexCoord0, v, 2);
        const std::vector<float> original = GetFloats(*grid, VB::kTexCoord0, v, 2);
        // Sixteen bits cannot hold each value exactly: 0.25 of 65535 is 16383.75, which lies
        // between two steps.
        EXPECT_NEAR(uv[0], original[0], 1e-5f);
        EXPECT_NEAR(uv[1], original[1], 1e-5f);
    }
    EXPECT_EQ(GetFloats(*back, VB::kNormal, 0, 3), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(GetFloats(*back, VB::kNormal, 3, 3), (std::vector<float>{0, 0, 0}));
    back->Release();
    grid->Release();

    // An axis that never changes stores 0 and comes back exactly.
    VB* flat = MeshBuffer({{0.3f, 0}, {0.3f, 1}});
    VB* flatBack = Loaded(Saved(flat));
    EXPECT_EQ(GetFloats(*flatBack, VB::kTexCoord0, 1, 2), (std::vector<float>{0.3f, 1}));
    flatBack->Release();
    flat->Release();

    // A narrow range far from zero cannot be quantised without loss: the body stays raw.
    VB* fine = MeshBuffer({{1.0f, 0}, {1.01f, 0}, {1.0001f, 0}});
    const std::vector<u8> raw = Saved(fine);
    // Header, a flag of 0 and three full vertices of 32 bytes: 108 bytes.
    EXPECT_EQ(raw.size(), 11u + 1u + 32u * 3u);
    EXPECT_EQ(raw[11], 0);
    VB* fineBack = Loaded(raw);
    EXPECT_EQ(GetFloats(*fineBack, VB::kTexCoord0, 2, 2), (std::vector<float>{1.0001f, 0}));
    fineBack->Release();
    fine->Release();

    // Version 2 also quantises positions against their bounds.
    const std::vector<u8> version2 = Velmora::Test::RecordBytes()
                                         .U32(0xFFFFFFFFu)
                                         .U8(2)
                                         .U32(1)
                                         .U8(32)
                                         .U8(1)
                                         .U8(1)
                                         .Vec3(1, 2, 3)
                                         .Vec3(2, 2, 2)
                                         .Vec2(0, 0)
                                         .Vec2(1, 1)
                                         .U16(65535)
                                         .U16(0)
                                         .U16(65535)
                                         .U16(0)
                                         .U16(0)
                                         .U16(32767)
                                         .U16(65535)
                                         .U16(0)
                                         .Get();
    // A component is its minimum plus the stored value over 65535 times its extent: 1 + 2 = 3 for
    // x, 2 + 0 = 2 for y, 3 + 2 = 5 for z. Normals use 32767 for 1, and the texture coordinates
    // decode to 1 and 0.
    VB* old = Loaded(version2);
    const struct {
        VB::Component component;
        std::vector<float> value;
    } expected[] = {{VB::kPosition, {3, 2, 5}}, {VB::kNormal, {0, 0, 1}}, {VB::kTexCoord0, {1, 0}}};
    for (const auto& e : expected) {
        const std::vector<float> value = GetFloats(*old, e.component, 0, u32(e.value.size()));
        for (size_t a = 0; a < value.size(); ++a) EXPECT_NEAR(value[a], e.value[a], 1e-6f);
    }
    old->Release();
}

TEST(GFXVertexBufferRecord, LoadAppliesTheWeightLimitAndReversedLayouts) {
    const std::vector<u8> weights = Velmora::Test::RecordBytes()
                                        .U32(0xFFFFFFFFu)
                                        .U8(1)
                                        .U32(1)
                                        .U8(40)
                                        .U8(2)
                                        .Vec3(0, 0, 0)
                                        .Vec3(0, 0, 1)
                                        .Vec2(0, 0)
                                        .U8(100)
                                        .U8(55)
                                        .U8(100)
                                        .U8(0)
                                        .U8(1)
                                        .U8(2)
                                        .U8(3)
                                        .U8(4)
                                        .Get();
    // The limit is shared by all vertex buffers, so it is put back to 4 straight after the load,
    // before any expectation.
    VB::SetSkinningMaxWeightsLimit(2);
    VB* limited = Loaded(weights);
    VB::SetSkinningMaxWeightsLimit(4);
    // Weights 100, 55 and 100 are cut to the two heaviest, with joints 1 and 3. Their sum of 200
    // lacks 55, so each gets 27 and the first one more: 128 and 127.
    EXPECT_EQ(GetBytes(*limited, VB::kSkinningWeights, 0), (std::vector<u8>{128, 127, 0, 0}));
    EXPECT_EQ(GetBytes(*limited, VB::kSkinningJoints, 0), (std::vector<u8>{1, 3, 0, 0}));
    EXPECT_EQ(limited->GetSkinningMaxWeights(), 2);
    limited->Release();

    GFXDevice device;
    // The device is not initialised. The test sets just this capability, and registering the
    // device makes Load turn layouts into their reversed form.
    device.oCaps.bAlternativeVertexFormats = 1;
    GFXResourceContext::SetDevice(&device);
    Velmora::Test::LogRecorder log;
    VB* mesh = MeshBuffer({{0.25f, 0.5f}});
    VB* reversed = Loaded(Saved(mesh));
    // The record was saved in format 1, so the change of layout happened during the load.
    EXPECT_EQ(reversed->GetVertexFormat(), VB::kFormatTexNormalPosition);
    EXPECT_EQ(GetFloats(*reversed, VB::kTexCoord0, 0, 2), (std::vector<float>{0.25f, 0.5f}));
    // A stride above the layout's keeps its trailing bytes in place.
    VB* padded = Loaded(Velmora::Test::RecordBytes()
                            .U32(0xFFFFFFFFu)
                            .U8(1)
                            .U32(1)
                            .U8(100)
                            .U8(6)
                            .Vec3(1, 2, 3)
                            .U8(9)
                            .U8(8)
                            .U8(7)
                            .U8(6)
                            .Vec2(0.5f, 0.25f)
                            .Bytes(std::vector<u8>(76, 0xAB))
                            .Get());
    EXPECT_EQ(padded->GetVertexFormat(), VB::kFormatTexColorPosition);
    EXPECT_EQ(GetFloats(*padded, VB::kPosition, 0, 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(GetFloats(*padded, VB::kTexCoord0, 0, 2), (std::vector<float>{0.5f, 0.25f}));
    EXPECT_EQ(GetBytes(*padded, VB::kColor, 0), (std::vector<u8>{9, 8, 7, 6}));
    // The format takes 24 bytes and the record adds 76 to reach the stride of 100, so byte 99 is
    // the last one of that padding.
    EXPECT_EQ(padded->GetVertexData()[99], 0xAB);
    padded->Release();
    HeldVertices wide(8, 1);
    VB* kept = Loaded(Saved(wide.p));
    // Format 8 has no reversed counterpart. The load still succeeds, keeps the layout and logs the
    // reason.
    EXPECT_EQ(kept->GetVertexFormat(), 8);
    EXPECT_TRUE(log.Has("3:Could not find suitable reversed vertex format"));
    // Cleared so that the shared context no longer points to device, a local that ends with this
    // test.
    GFXResourceContext::Clear();
    kept->Release();
    reversed->Release();
    mesh->Release();
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
