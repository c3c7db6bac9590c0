// Vertex buffers in system memory: layouts, locks, resizing, format changes, welding comparison,
// fixed point, skinning weights, component copies and the context-loss registration.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "EngineCore/LowLevel/Graphics/GFXResourceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/LogRecorder.h"

namespace Velmora {
namespace EngineCore {
namespace {

typedef GFXVertexBuffer VB;

// A buffer released at the end of the scope.
struct Held {
    // Create can fail and still hand out a buffer without data, so the destructor goes by the
    // pointer and not by the result.
    explicit Held(u8 format, u32 count, VB::Usage usage = VB::kUsageSystemMemory) {
        EXPECT_TRUE(VB::Create(VB::VertexFormat(format), usage, 0, count, &p));
    }
    ~Held() {
        if (p) p->Release();
    }
    VB* operator->() const { return p; }
    VB* p = nullptr;
};

// Locks a single vertex, so index 0 of the locked component means that vertex and not the first of
// the buffer. A failed ASSERT_TRUE leaves this helper only; the calling test goes on.
void SetFloats(VB& buffer, VB::Component component, u32 vertex, std::vector<float> values) {
    ASSERT_TRUE(buffer.Lock(VB::kLockWrite, vertex, 1, VB::kLockOptionNone));
    std::memcpy(buffer.GetLockedComponent<float>(component, 0), values.data(), values.size() * 4);
    buffer.Unlock();
}

// The values are copied out before Unlock, since the lock pointer is gone afterwards. The function
// returns a value, which rules out ASSERT_TRUE, so EXPECT_TRUE is used.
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

// Reads four bytes whatever the component, which suits the colours, joints and weights it is used
// for.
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
        // Byte offset of each component within a vertex, or -1 where the format lacks it.
        s8 offsets[VB::kComponentCount];
    };
    // In format 6, for example, 12 bytes of position, 4 of colour and 8 of texture coordinates
    // make a stride of 24. Formats 0, 22 and 255 have no layout: the buffer is still created and
    // keeps its count of 3, but has stride 0 and no data.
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
        Held buffer(row.format, 3);
        ASSERT_TRUE(buffer.p);
        EXPECT_EQ(buffer->GetStride(), row.stride);
        EXPECT_EQ(buffer->GetVertexCount(), 3u);
        EXPECT_EQ(buffer->GetDrawCount(), 3u);
        EXPECT_EQ(buffer->GetVertexData() != nullptr, row.stride != 0);
        // The limit starts at 4 for each format here, including those without skinning components.
        EXPECT_EQ(buffer->GetSkinningMaxWeights(), 4);
        for (u32 c = 0; c < VB::kComponentCount; ++c) EXPECT_EQ(buffer->GetOffset(VB::Component(c)), row.offsets[c]);
    }
}

TEST(GFXVertexBuffer, LocksStayInsideTheData) {
    Held buffer(1, 4);
    const u8* data = buffer->GetVertexData();
    // Fresh data is filled with zeros: 4 vertices of 32 bytes.
    std::vector<u8> zeros(4 * 32, 0);
    EXPECT_EQ(std::memcmp(data, zeros.data(), zeros.size()), 0);

    // A count of 0 means everything from the first vertex on, here all 128 bytes.
    ASSERT_TRUE(buffer->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone));
    EXPECT_EQ(buffer->GetLockPointer(), data);
    EXPECT_EQ(buffer->GetLockSize(), 128u);
    buffer->Unlock();
    // A first vertex with count 0 runs to the last vertex, not past it.
    ASSERT_TRUE(buffer->Lock(VB::kLockWrite, 3, 0, VB::kLockOptionDiscard));
    EXPECT_EQ(buffer->GetLockOffset(), 96u);
    EXPECT_EQ(buffer->GetLockSize(), 32u);
    EXPECT_EQ(buffer->GetLockMode(), VB::kLockWrite);
    buffer->Unlock();
    EXPECT_EQ(buffer->GetLockMode(), VB::kLockNone);
    EXPECT_EQ(buffer->GetLockPointer(), nullptr);

    // Vertex 4 is one past the end, and a count of 0 does not make that acceptable. A refused lock
    // leaves no pointer behind.
    EXPECT_FALSE(buffer->Lock(VB::kLockRead, 4, 0, VB::kLockOptionNone));
    EXPECT_EQ(buffer->GetLockPointer(), nullptr);
    EXPECT_FALSE(buffer->Lock(VB::kLockRead, 2, 3, VB::kLockOptionNone));
    // In 32 bits 0xFFFFFFFF + 2 wraps round to 1, which would pass a check that simply adds the
    // two numbers.
    EXPECT_FALSE(buffer->Lock(VB::kLockRead, 0xFFFFFFFFu, 2, VB::kLockOptionNone));
    // No lock is held at this point, so Unlock must also cope with being called after a refusal.
    buffer->Unlock();

    Velmora::Test::LogRecorder log;
    Held empty(1, 0);
    EXPECT_EQ(empty->GetVertexData(), nullptr);
    EXPECT_FALSE(empty->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone));
    EXPECT_TRUE(log.Has("1:Locking an empty vertex buffer"));
}

TEST(GFXVertexBuffer, ResizeKeepsLeadingVertices) {
    Held buffer(20, 2);
    SetFloats(*buffer.p, VB::kPosition, 1, {1, 2, 3});
    // Asking for the present size succeeds too.
    EXPECT_TRUE(buffer->Resize(2));
    EXPECT_TRUE(buffer->Resize(5));
    EXPECT_EQ(buffer->GetVertexCount(), 5u);
    EXPECT_EQ(buffer->GetDrawCount(), 5u);
    EXPECT_EQ(GetFloats(*buffer.p, VB::kPosition, 1, 3), (std::vector<float>{1, 2, 3}));
    // Vertices added by growing are zero, like those of a new buffer.
    EXPECT_EQ(GetFloats(*buffer.p, VB::kPosition, 4, 3), (std::vector<float>{0, 0, 0}));
    EXPECT_TRUE(buffer->Resize(1));
    EXPECT_EQ(buffer->GetVertexCount(), 1u);
    // To 0: the data goes, the count stays.
    EXPECT_TRUE(buffer->Resize(0));
    EXPECT_EQ(buffer->GetVertexData(), nullptr);
    EXPECT_EQ(buffer->GetVertexCount(), 1u);
    // The count still says 1, so the lock has to look at the missing data and not just at the
    // range.
    EXPECT_FALSE(buffer->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone));
    EXPECT_TRUE(buffer->Resize(3));
    // Nothing of the old vertex returns, although the count never dropped to 0.
    EXPECT_EQ(GetFloats(*buffer.p, VB::kPosition, 0, 3), (std::vector<float>{0, 0, 0}));
}

TEST(GFXVertexBuffer, OutOfMemoryIsReportedAndChangesNothing) {
    Velmora::Test::LogRecorder log;
    std::vector<std::string> errors;
    // The callback is a plain function pointer, so its lambda can't capture the local list and
    // reaches it through this static pointer.
    static std::vector<std::string>* sink;
    sink = &errors;
    Log::SetErrorCallback([](int category, const char* text) { sink->push_back(std::to_string(category) + ":" + text); });
    VB* buffer = nullptr;
    {
        Velmora::Test::FailingAllocator failing;
        // Here even the buffer object can't be allocated, so the pointer stays null.
        EXPECT_FALSE(VB::Create(VB::kFormatPositionNormalTex, VB::kUsageStatic, 0, 4, &buffer));
    }
    EXPECT_EQ(buffer, nullptr);
    {
        Velmora::Test::FailingAllocator failing(1000);
        // The object itself fits, but its 100 x 32 = 3200 bytes of data do not. Create returns
        // false and still hands out the empty buffer, which the caller has to release.
        EXPECT_FALSE(VB::Create(VB::kFormatPositionNormalTex, VB::kUsageStatic, 0, 100, &buffer));
    }
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetVertexData(), nullptr);
    buffer->Release();

    Held held(1, 2);
    SetFloats(*held.p, VB::kPosition, 1, {7, 8, 9});
    {
        Velmora::Test::FailingAllocator failing(1000);
        // Growing to 100 vertices fails before the old data is given up, so count and contents
        // stay as they were.
        EXPECT_FALSE(held->Resize(100));
    }
    EXPECT_EQ(held->GetVertexCount(), 2u);
    EXPECT_EQ(GetFloats(*held.p, VB::kPosition, 1, 3), (std::vector<float>{7, 8, 9}));
    // Taken out before the local list goes out of scope, because the callback writes into it.
    Log::SetErrorCallback(nullptr);
    EXPECT_EQ(errors, (std::vector<std::string>{"2:Not enough memory to allocate vertex buffer",
                                                "2:Not enough memory to allocate vertex buffer data",
                                                "2:Not enough memory to allocate vertex buffer data"}));
}

TEST(GFXVertexBuffer, ChangeVertexFormatHasThreeConversions) {
    Held nine(9, 1);
    SetFloats(*nine.p, VB::kTexCoord1, 0, {5, 6});
    // Dropping the second texture coordinates changes the format without repacking the vertices:
    // the stride stays 40, where a newly created buffer of format 1 has 32.
    EXPECT_TRUE(nine->ChangeVertexFormat(VB::kFormatPositionNormalTex));
    EXPECT_EQ(nine->GetVertexFormat(), 1);
    EXPECT_EQ(nine->GetStride(), 40);
    EXPECT_FALSE(nine->HasComponent(VB::kTexCoord1));

    Held six(6, 2);
    SetFloats(*six.p, VB::kPosition, 1, {1, 2, 3});
    SetBytes(*six.p, VB::kColor, 1, {10, 20, 30, 40});
    SetFloats(*six.p, VB::kTexCoord0, 1, {0.25f, 0.75f});
    // The same components in another order, with the stride still 24: position moves from 0 to 12,
    // colour from 12 to 8 and texture coordinates from 16 to 0. Vertex 1 is checked to show that
    // the conversion goes beyond the first vertex.
    EXPECT_TRUE(six->ChangeVertexFormat(VB::kFormatTexColorPosition));
    EXPECT_EQ(six->GetOffset(VB::kPosition), 12);
    EXPECT_EQ(GetFloats(*six.p, VB::kPosition, 1, 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(GetBytes(*six.p, VB::kColor, 1), (std::vector<u8>{10, 20, 30, 40}));
    EXPECT_EQ(GetFloats(*six.p, VB::kTexCoord0, 1, 2), (std::vector<float>{0.25f, 0.75f}));

    Held one(1, 1);
    SetFloats(*one.p, VB::kPosition, 0, {1, 2, 3});
    SetFloats(*one.p, VB::kNormal, 0, {4, 5, 6});
    SetFloats(*one.p, VB::kTexCoord0, 0, {7, 8});
    // The third conversion also reorders in place: texture coordinates come first, then the
    // normal, then the position.
    EXPECT_TRUE(one->ChangeVertexFormat(VB::kFormatTexNormalPosition));
    EXPECT_EQ(GetFloats(*one.p, VB::kPosition, 0, 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(GetFloats(*one.p, VB::kNormal, 0, 3), (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(GetFloats(*one.p, VB::kTexCoord0, 0, 2), (std::vector<float>{7, 8}));

    Held two(2, 1);
    // Format 2 converts to nothing, not even to itself.
    for (u8 target = 0; target < 22; ++target) EXPECT_FALSE(two->ChangeVertexFormat(VB::VertexFormat(target)));
    // The buffer already has this format, and asking for it again counts as a failure.
    EXPECT_FALSE(one->ChangeVertexFormat(VB::kFormatTexNormalPosition));
    EXPECT_EQ(two->GetVertexFormat(), 2);
}

TEST(GFXVertexBuffer, CompareUsesStrictTolerances) {
    Held buffer(1, 2);
    SetFloats(*buffer.p, VB::kPosition, 0, {1, 1, 1});
    // Each pair of values lies on either side of a tolerance. The one for positions is the
    // tightest: 0.00005 still counts as equal and 0.0002 does not, while normals and texture
    // coordinates accept 0.0005.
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
        // Vertex 1 is first made equal to vertex 0 again, so just the component of this case
        // differs.
        SetFloats(*buffer.p, VB::kPosition, 1, {1, 1, 1});
        SetFloats(*buffer.p, VB::kNormal, 1, {0, 0, 0});
        SetFloats(*buffer.p, VB::kTexCoord0, 1, {0, 0});
        SetFloats(*buffer.p, c.component, 1, c.value);
        ASSERT_TRUE(buffer->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone));
        EXPECT_EQ(buffer->Compare(0, 1), c.equal) << int(c.component) << " " << c.value[0] << " " << c.value[1];
        // Index 2 is past the last vertex, so the answer is false instead of a read outside the
        // data.
        EXPECT_FALSE(buffer->Compare(0, 2));
        buffer->Unlock();
    }

    Held skinned(2, 2);
    // A single differing joint byte is enough to keep two vertices apart.
    SetBytes(*skinned.p, VB::kSkinningJoints, 1, {0, 0, 0, 1});
    ASSERT_TRUE(skinned->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone));
    EXPECT_FALSE(skinned->Compare(0, 1));
    skinned->Unlock();

    // Both vertices are all zeros and thus identical, yet the answer is false: these formats have
    // no comparison, so their vertices never count as equal.
    for (u8 format : {4, 8, 11, 12, 13, 14, 15, 18, 20, 21}) {
        Held other(format, 2);
        ASSERT_TRUE(other->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone));
        EXPECT_FALSE(other->Compare(0, 1)) << int(format);
        other->Unlock();
    }
}

TEST(GFXVertexBuffer, FixedPointConvertsTheListedValuesOnce) {
    Held buffer(6, 1);
    SetFloats(*buffer.p, VB::kPosition, 0, {1.5f, -2.25f, 3.0f});
    SetBytes(*buffer.p, VB::kColor, 0, {1, 2, 3, 4});
    // The second value is about -0.66 when multiplied by 65536. It must become 0, so the
    // conversion cuts towards zero; rounding or flooring would give -1.
    SetFloats(*buffer.p, VB::kTexCoord0, 0, {0.5f, -0.00001f});
    buffer->SetUseFixedPointValues(true);
    // The repeated call must change nothing; converting again would treat the fixed-point words as
    // floats.
    buffer->SetUseFixedPointValues(true);
    EXPECT_TRUE(buffer->UsesFixedPointValues());
    ASSERT_TRUE(buffer->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone));
    s32 words[6];
    std::memcpy(words, buffer->GetLockPointer(), sizeof(words));
    buffer->Unlock();
    // One is 65536, so 1.5 becomes 98304 and -2.25 becomes -147456.
    EXPECT_EQ(words[0], 98304);
    EXPECT_EQ(words[1], -147456);
    EXPECT_EQ(words[2], 196608);
    // The colour bytes 1, 2, 3, 4 read as one little-endian word, which shows that they were not
    // converted.
    EXPECT_EQ(words[3], 0x04030201);
    EXPECT_EQ(words[4], 32768);
    EXPECT_EQ(words[5], 0);
    buffer->SetUseFixedPointValues(false);
    EXPECT_FALSE(buffer->UsesFixedPointValues());
    // These values have exact fixed-point forms, so the way back restores them without loss.
    EXPECT_EQ(GetFloats(*buffer.p, VB::kPosition, 0, 3), (std::vector<float>{1.5f, -2.25f, 3.0f}));
    EXPECT_EQ(GetBytes(*buffer.p, VB::kColor, 0), (std::vector<u8>{1, 2, 3, 4}));

    // Out of range values saturate instead of overflowing.
    Held wide(7, 1);
    SetFloats(*wide.p, VB::kTexCoord0, 0, {1e9f, -1e9f});
    wide->SetUseFixedPointValues(true);
    ASSERT_TRUE(wide->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone));
    std::memcpy(words, wide->GetLockPointer(), 8);
    wide->Unlock();
    EXPECT_EQ(words[0], 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so the smallest int can't
    // be written as one negated literal.
    EXPECT_EQ(words[1], -2147483647 - 1);

    Held colors(3, 1);
    // These four bytes are the float 1.0 in little-endian order. Converted by mistake they would
    // become 65536, so the check would catch it. The flag is set even though nothing needs
    // converting.
    SetBytes(*colors.p, VB::kColor, 0, {0, 0, 128, 63});
    colors->SetUseFixedPointValues(true);
    EXPECT_TRUE(colors->UsesFixedPointValues());
    EXPECT_EQ(GetBytes(*colors.p, VB::kColor, 0), (std::vector<u8>{0, 0, 128, 63}));
}

TEST(GFXVertexBuffer, SkinningWeights) {
    Held buffer(2, 2);
    SetBytes(*buffer.p, VB::kSkinningWeights, 0, {10, 200, 30, 15});
    SetBytes(*buffer.p, VB::kSkinningJoints, 0, {1, 2, 3, 4});
    SetBytes(*buffer.p, VB::kSkinningWeights, 1, {0, 0, 0, 0});
    SetBytes(*buffer.p, VB::kSkinningJoints, 1, {9, 9, 9, 9});
    // Keeps the two largest weights, 200 and 30, and moves their joints along with them. They add
    // up to 230, so the missing 25 are shared out as 13 and 12, giving 213 and 42.
    buffer->OptimizeSkinningData(2);
    EXPECT_EQ(GetBytes(*buffer.p, VB::kSkinningWeights, 0), (std::vector<u8>{213, 42, 0, 0}));
    EXPECT_EQ(GetBytes(*buffer.p, VB::kSkinningJoints, 0), (std::vector<u8>{2, 3, 0, 0}));
    // A vertex whose weights are all zero has its joints cleared, so no stale index is left.
    EXPECT_EQ(GetBytes(*buffer.p, VB::kSkinningJoints, 1), (std::vector<u8>{0, 0, 0, 0}));
    EXPECT_EQ(buffer->GetSkinningMaxWeights(), 2);

    // Equal weights keep their order; without a limit nothing is renormalised.
    SetBytes(*buffer.p, VB::kSkinningWeights, 0, {50, 100, 50, 0});
    SetBytes(*buffer.p, VB::kSkinningJoints, 0, {1, 2, 3, 4});
    // The weights are sorted but still add up to 200. Joint 4 has weight 0 and is cleared, and the
    // maximum drops to 3, the most weights a vertex uses.
    buffer->OptimizeSkinningData(4);
    EXPECT_EQ(GetBytes(*buffer.p, VB::kSkinningWeights, 0), (std::vector<u8>{100, 50, 50, 0}));
    EXPECT_EQ(GetBytes(*buffer.p, VB::kSkinningJoints, 0), (std::vector<u8>{2, 1, 3, 0}));
    EXPECT_EQ(buffer->GetSkinningMaxWeights(), 3);
    // One weight in the last slot gives a maximum of 4: what counts is the highest slot in use,
    // not the number of weights that are not zero.
    SetBytes(*buffer.p, VB::kSkinningWeights, 1, {0, 0, 0, 1});
    buffer->CalculateSkinningMaxWeights();
    EXPECT_EQ(buffer->GetSkinningMaxWeights(), 4);

    // The difference from 255 is spread evenly over the weights that are not zero, with the odd
    // unit going to the first. 100 and 100 lack 55 and gain 28 and 27; four times 255 is 765 too
    // much, so the first loses 192 and the others 191. With all weights at zero there is nothing
    // to scale, and the result is false.
    const struct {
        u8 in[4];
        u8 out[4];
        bool result;
    } normalise[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}, false},     {{255, 10, 0, 0}, {250, 5, 0, 0}, true},
        {{100, 100, 0, 0}, {128, 127, 0, 0}, true}, {{0, 1, 0, 0}, {0, 255, 0, 0}, true},
        {{255, 0, 0, 0}, {255, 0, 0, 0}, true},  {{255, 255, 255, 255}, {63, 64, 64, 64}, true},
    };
    for (const auto& c : normalise) {
        // A copy, because the function changes the weights in place and the table is const.
        u8 w[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        EXPECT_EQ(VB::NormalizeSkinningWeights(w[0], w[1], w[2], w[3]), c.result);
        EXPECT_EQ(std::vector<u8>(w, w + 4), std::vector<u8>(c.out, c.out + 4));
    }
    // Limits above 4 are cut to the four slots a vertex has.
    buffer->SetSkinningMaxWeights(9);
    EXPECT_EQ(buffer->GetSkinningMaxWeights(), 4);
}

TEST(GFXVertexBuffer, CopyRangeBetweenFormats) {
    Held source(1, 3);
    SetFloats(*source.p, VB::kPosition, 1, {1, 2, 3});
    SetFloats(*source.p, VB::kNormal, 1, {0, 1, 0});
    SetFloats(*source.p, VB::kTexCoord0, 1, {0.5f, 0.25f});
    Held target(8, 3);
    SetBytes(*target.p, VB::kColor, 2, {1, 2, 3, 4});
    SetFloats(*target.p, VB::kTexCoord1, 2, {9, 9});
    // Copies source vertex 1 to target vertex 2. Components that both formats have are copied; the
    // colour and the second texture coordinates exist in the target alone and keep their values.
    EXPECT_TRUE(target->CopyRange(source.p, 1, 2, 1, nullptr));
    EXPECT_EQ(GetFloats(*target.p, VB::kPosition, 2, 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(GetFloats(*target.p, VB::kNormal, 2, 3), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(GetFloats(*target.p, VB::kTexCoord0, 2, 2), (std::vector<float>{0.5f, 0.25f}));
    EXPECT_EQ(GetBytes(*target.p, VB::kColor, 2), (std::vector<u8>{1, 2, 3, 4}));
    EXPECT_EQ(GetFloats(*target.p, VB::kTexCoord1, 2, 2), (std::vector<float>{9, 9}));

    // A transform moves positions as points and normals as directions.
    Matrix44 m;
    m.CreateIdentity();
    // Element 12 is the translation along x, so the position goes from 1 to 11 while the normal
    // stays as it is.
    m.m[12] = 10.0f;
    Held copy(1, 3);
    // A count of 0 copies everything from the given start.
    EXPECT_TRUE(copy->CopyRange(source.p, 0, 0, 0, &m));
    EXPECT_EQ(GetFloats(*copy.p, VB::kPosition, 1, 3), (std::vector<float>{11, 2, 3}));
    EXPECT_EQ(GetFloats(*copy.p, VB::kNormal, 1, 3), (std::vector<float>{0, 1, 0}));

    EXPECT_FALSE(copy->CopyRange(nullptr, 0, 0, 1, nullptr));
    // Source vertices 2 and 3 are asked for, but there are just 3 vertices; the next call
    // oversteps the target in the same way.
    EXPECT_FALSE(copy->CopyRange(source.p, 2, 0, 2, nullptr));
    EXPECT_FALSE(copy->CopyRange(source.p, 0, 2, 2, nullptr));
    // A refused copy must not leave either buffer locked, or later locks would be affected.
    EXPECT_EQ(copy->GetLockMode(), VB::kLockNone);
    EXPECT_EQ(source->GetLockMode(), VB::kLockNone);
}

TEST(GFXVertexBuffer, TexCoordFlipsAndColourAnalysis) {
    Held buffer(6, 2);
    SetFloats(*buffer.p, VB::kTexCoord0, 1, {0.25f, 0.75f});
    buffer->FlipTexCoords(false, true);
    EXPECT_EQ(GetFloats(*buffer.p, VB::kTexCoord0, 1, 2), (std::vector<float>{0.25f, 0.25f}));
    buffer->FlipTexCoords(true, false);
    // Vertex 0 started at (0, 0). The first flip turned v into 1 and this one turns u into 1,
    // since a flip is one minus the value.
    EXPECT_EQ(GetFloats(*buffer.p, VB::kTexCoord0, 0, 2), (std::vector<float>{1, 1}));

    // Both start as true, so the false results below must have been written by the call.
    bool color = true, translucent = true;
    SetBytes(*buffer.p, VB::kColor, 0, {0, 0, 0, 255});
    SetBytes(*buffer.p, VB::kColor, 1, {0, 0, 0, 255});
    buffer->AnalyzeColorValues(color, translucent);
    EXPECT_FALSE(color);
    EXPECT_FALSE(translucent);
    // The smallest step is enough: one colour byte of 1 counts as colour, and an alpha of 254 as
    // translucent.
    SetBytes(*buffer.p, VB::kColor, 1, {0, 0, 1, 254});
    buffer->AnalyzeColorValues(color, translucent);
    EXPECT_TRUE(color);
    EXPECT_TRUE(translucent);

    Held plain(20, 1);
    // A format without colours sets both to false and does not keep the true values from the call
    // before.
    plain->AnalyzeColorValues(color, translucent);
    EXPECT_FALSE(color);
    EXPECT_FALSE(translucent);
}

TEST(GFXVertexBuffer, BuffersJoinTheContextLossListWhileTheyLive) {
    // Static, so that the lambda below can use it without a capture.
    static std::vector<std::pair<VB*, bool>> calls;
    calls.clear();
    GFXResourceContext::Set(
        nullptr, [](VB* buffer, bool registered) { calls.emplace_back(buffer, registered); }, nullptr);
    VB* buffer = nullptr;
    ASSERT_TRUE(VB::Create(VB::kFormatPositionTex, VB::kUsageStatic, 0, 1, &buffer));
    buffer->AddRef();
    buffer->Release();
    // Taking and dropping an extra reference reports nothing; registration follows the life of the
    // buffer, not its reference count.
    EXPECT_EQ(calls.size(), 1u);
    buffer->Release();
    // Removed before the remaining checks, so a failed assertion can't leave the callback
    // installed for other tests.
    GFXResourceContext::Clear();
    ASSERT_EQ(calls.size(), 2u);
    // The buffer is already gone, so the pointer is compared as an address and not followed.
    EXPECT_EQ(calls[0], std::make_pair(buffer, true));
    EXPECT_EQ(calls[1], std::make_pair(buffer, false));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
