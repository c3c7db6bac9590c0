// The renderer's batch buffers on llvmpipe: subsets appended under translation and full
// transforms, mirrored pieces refused, indexed and unindexed pieces mixed, the limits that close a
// batch, the growth of the shared buffers, the layouts by vertex format and where the colours of
// the coloured buffers come from.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

typedef GFXVertexBuffer VB;

// One vertex of the open batch as read back.
struct BatchedVertex {
    Vector3 vPosition;
    Vector3 vNormal;
    Vector2 vTexCoord;
    u32 iColor;
};

class RendererBatching : public RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        pRenderer->ClearCurrentBatch();
        SetModel(Matrix44().CreateIdentity());
    }
    void TearDown() override {
        if (pRenderer) {
            pRenderer->ClearCurrentBatch();
            pRenderer->SetBatchLimits(32, 32);
        }
        for (RefCounter* buffer : aBuffers) buffer->Release();
        aBuffers.clear();
        RendererFixture::TearDown();
    }
    void SetModel(const Matrix44& model) { pDevice->SetModelMatrix(&model, nullptr); }

    // Vertex k of count: position (k, 2k, -k) + base, normal cycling through the unit axes, texture
    // coordinate (k / 10, k / 5), colour 0x10203000 + k.
    VB* Source(VB::VertexFormat format, u32 count, float base = 0.0f) {
        VB* buffer = nullptr;
        EXPECT_TRUE(VB::Create(format, VB::kUsageStatic, 0, count, &buffer));
        if (!buffer) return nullptr;
        aBuffers.push_back(buffer);
        EXPECT_TRUE(buffer->Lock(VB::kLockWrite, 0, 0, VB::kLockOptionNone));
        const Vector3 axes[3] = {Vector3(0, 0, 1), Vector3(0, 1, 0), Vector3(1, 0, 0)};
        for (u32 k = 0; k < count; ++k) {
            const float f = float(k);
            *buffer->GetLockedComponent<Vector3>(VB::kPosition, k) = Vector3(f + base, 2 * f + base, -f + base);
            if (Vector3* normal = buffer->GetLockedComponent<Vector3>(VB::kNormal, k)) *normal = axes[k % 3];
            if (Vector2* uv = buffer->GetLockedComponent<Vector2>(VB::kTexCoord0, k)) *uv = Vector2(f / 10, f / 5);
            if (u32* colour = buffer->GetLockedComponent<u32>(VB::kColor, k)) *colour = 0x10203000u + k;
        }
        buffer->Unlock();
        return buffer;
    }
    // A colour buffer of count vertices, colour 0xA0B0C000 + k.
    VB* Colours(u32 count) {
        VB* buffer = nullptr;
        EXPECT_TRUE(VB::Create(VB::kFormatColor, VB::kUsageStatic, 0, count, &buffer));
        if (!buffer) return nullptr;
        aBuffers.push_back(buffer);
        EXPECT_TRUE(buffer->Lock(VB::kLockWrite, 0, 0, VB::kLockOptionNone));
        for (u32 k = 0; k < count; ++k) *buffer->GetLockedComponent<u32>(VB::kColor, k) = 0xA0B0C000u + k;
        buffer->Unlock();
        return buffer;
    }
    GFXIndexBuffer* Indices(const std::vector<u32>& values) {
        GFXIndexBuffer* buffer = nullptr;
        EXPECT_TRUE(GFXIndexBuffer::Create(2, GFXIndexBuffer::kUsageStatic, 0, u32(values.size()), &buffer));
        if (!buffer) return nullptr;
        aBuffers.push_back(buffer);
        EXPECT_TRUE(buffer->Lock(GFXIndexBuffer::kLockWrite, 0, 0, GFXIndexBuffer::kLockOptionNone));
        for (size_t i = 0; i < values.size(); ++i) buffer->SetLockedIndex(u32(i), values[i]);
        buffer->Unlock();
        return buffer;
    }
    bool Add(VB* vertices, GFXIndexBuffer* indices = nullptr, VB* colours = nullptr,
             const Vector2& offset = Vector2(0, 0), const Vector2& scale = Vector2(1, 1)) {
        return pRenderer->AddToCurrentBatch(vertices, indices, colours, offset, scale);
    }
    u32 UsedVertices() const {
        const VB* batch = pRenderer->GetCurrentBatchVertexBuffer();
        return batch ? batch->GetDrawCount() : 0;
    }
    u32 UsedIndices() const {
        const GFXIndexBuffer* batch = pRenderer->GetCurrentBatchIndexBuffer();
        return batch ? batch->GetDrawCount() : 0;
    }
    BatchedVertex Batched(u32 k) const {
        VB* batch = pRenderer->GetCurrentBatchVertexBuffer();
        BatchedVertex out = {};
        if (!batch || !batch->Lock(VB::kLockRead, k, 1, VB::kLockOptionNone)) {
            ADD_FAILURE() << "no batch vertex " << k;
            return out;
        }
        out.vPosition = *batch->GetLockedComponent<Vector3>(VB::kPosition, 0);
        out.vNormal = *batch->GetLockedComponent<Vector3>(VB::kNormal, 0);
        out.vTexCoord = *batch->GetLockedComponent<Vector2>(VB::kTexCoord0, 0);
        if (const u32* colour = batch->GetLockedComponent<u32>(VB::kColor, 0)) out.iColor = *colour;
        batch->Unlock();
        return out;
    }
    std::vector<u32> BatchedIndices() const {
        std::vector<u32> out;
        GFXIndexBuffer* batch = pRenderer->GetCurrentBatchIndexBuffer();
        if (!batch ||
            !batch->Lock(GFXIndexBuffer::kLockRead, 0, batch->GetDrawCount(), GFXIndexBuffer::kLockOptionNone))
            return out;
        for (u32 i = 0; i < batch->GetDrawCount(); ++i) out.push_back(batch->GetLockedIndex(i));
        batch->Unlock(false);
        return out;
    }
    // The shared buffers made again for the device's layout switch.
    void RemakeBatchBuffers(bool interleaved) {
        pDevice->oCaps.bInterleavedRuntimeVertexBuffers = interleaved ? 1 : 0;
        pRenderer->DestroyBatchingBuffers();
        pRenderer->CreateBatchingBuffers();
    }

    std::vector<RefCounter*> aBuffers;
};

void ExpectNearVector(const Vector3& a, const Vector3& b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

// The model matrix places the piece: a translation alone adds it and copies the normals; any
// other transform maps positions fully and turns the normals, renormalised when it scales; a
// mirror is refused and leaves the batch as it was.
TEST_F(RendererBatching, PiecesArePlacedByTheModelMatrix) {
    const Quaternion none(0.0f, 0.0f, 0.0f, 1.0f);
    const float half = std::sqrt(0.5f);
    struct Case {
        const char* sName;
        Vector3 vTranslation;
        Quaternion qRotation;
        Vector3 vScale;
        bool bAccepted;
    };
    const Case cases[] = {
        {"translation", Vector3(1, 2, 3), none, Vector3(1, 1, 1), true},
        {"quarter turn about y", Vector3(0, 0, -5), Quaternion(0.0f, half, 0.0f, half), Vector3(1, 1, 1), true},
        {"scale 2", Vector3(4, 0, 0), none, Vector3(2, 2, 2), true},
        {"mirror", Vector3(0, 0, 0), none, Vector3(-1, 1, 1), false},
    };
    for (const Case& c : cases) {
        pRenderer->ClearCurrentBatch();
        // A first piece in place: a refused piece must leave it as it is.
        SetModel(Matrix44().CreateIdentity());
        ASSERT_TRUE(Add(Source(VB::kFormatPositionNormalTex, 2, 100.0f))) << c.sName;
        Matrix44 model;
        model.CreateTransfo(c.vTranslation, c.qRotation, c.vScale, Vector3(0, 0, 0));
        SetModel(model);
        EXPECT_EQ(Add(Source(VB::kFormatPositionNormalTex, 3)), c.bAccepted) << c.sName;
        EXPECT_EQ(UsedVertices(), c.bAccepted ? 5u : 2u) << c.sName;
        ExpectNearVector(Batched(1).vPosition, Vector3(101, 102, 99), c.sName);
        if (!c.bAccepted) continue;
        const Vector3 axes[3] = {Vector3(0, 0, 1), Vector3(0, 1, 0), Vector3(1, 0, 0)};
        for (u32 k = 0; k < 3; ++k) {
            const std::string what = std::string(c.sName) + " vertex " + std::to_string(k);
            const float f = float(k);
            const BatchedVertex v = Batched(2 + k);
            ExpectNearVector(v.vPosition, model.TransformVector34(Vector3(f, 2 * f, -f)), what);
            ExpectNearVector(v.vNormal, model.TransformVector33(axes[k]).GetNormalized(), what);
            EXPECT_NEAR(v.vNormal.GetLength(), 1.0f, 1e-5f) << what;
            EXPECT_FLOAT_EQ(v.vTexCoord.x, f / 10) << what;
            EXPECT_FLOAT_EQ(v.vTexCoord.y, f / 5) << what;
        }
    }
}

// An unindexed batch takes an indexed piece one vertex per index; an indexed batch takes an
// unindexed piece with indices counting from its first vertex.
TEST_F(RendererBatching, IndexedAndUnindexedPiecesMix) {
    const std::vector<u32> quad = {0, 1, 2, 2, 3, 0};

    ASSERT_TRUE(Add(Source(VB::kFormatPositionNormalTex, 3)));
    ASSERT_TRUE(Add(Source(VB::kFormatPositionNormalTex, 4, 10.0f), Indices(quad)));
    EXPECT_EQ(pRenderer->GetCurrentBatchIndexBuffer(), nullptr);
    ASSERT_EQ(UsedVertices(), 9u);
    for (u32 k = 0; k < quad.size(); ++k) {
        const float f = float(quad[k]);
        ExpectNearVector(Batched(3 + k).vPosition, Vector3(f + 10, 2 * f + 10, -f + 10), "index " + std::to_string(k));
    }

    pRenderer->ClearCurrentBatch();
    ASSERT_TRUE(Add(Source(VB::kFormatPositionNormalTex, 4), Indices(quad)));
    ASSERT_TRUE(Add(Source(VB::kFormatPositionNormalTex, 3)));
    EXPECT_EQ(pRenderer->GetCurrentBatchIndexBuffer(), pRenderer->GetBatchIndexBuffer());
    EXPECT_EQ(UsedVertices(), 7u);
    EXPECT_EQ(BatchedIndices(), (std::vector<u32>{0, 1, 2, 2, 3, 0, 4, 5, 6}));

    // A piece naming a vertex it does not have is refused whole.
    EXPECT_FALSE(Add(Source(VB::kFormatPositionNormalTex, 3), Indices({0, 1, 3})));
    EXPECT_EQ(UsedVertices(), 7u);
    EXPECT_EQ(UsedIndices(), 9u);
}

// With the default limits a batch is full from 32512 vertices or 32512 indices on; what made it
// full is in it.
TEST_F(RendererBatching, DefaultLimitsCloseTheBatchAt32512) {
    EXPECT_TRUE(Add(Source(VB::kFormatPositionNormalTex, 32511)));
    EXPECT_FALSE(Add(Source(VB::kFormatPositionNormalTex, 1)));
    EXPECT_EQ(UsedVertices(), 32512u);

    pRenderer->ClearCurrentBatch();
    EXPECT_EQ(pRenderer->GetCurrentBatchVertexBuffer(), nullptr);
    EXPECT_TRUE(Add(Source(VB::kFormatPositionNormalTex, 3), Indices(std::vector<u32>(32511, 1))));
    EXPECT_FALSE(Add(Source(VB::kFormatPositionNormalTex, 3), Indices({2})));
    EXPECT_EQ(UsedIndices(), 32512u);
    EXPECT_EQ(UsedVertices(), 6u);
}

// The shared buffers double, by 32768 at least, and at least to what the piece needs; they keep
// their size after the batch is cleared. Rebased indices past 16 bits are refused.
TEST_F(RendererBatching, SharedBuffersGrowForWhatThePieceNeeds) {
    VB* plain = pRenderer->GetBatchVertexBuffer(false, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetVertexCount(), 512u);
    Add(Source(VB::kFormatPositionNormalTex, 600));
    EXPECT_EQ(plain->GetVertexCount(), 32768u);
    Add(Source(VB::kFormatPositionNormalTex, 32169));
    EXPECT_EQ(plain->GetVertexCount(), 65536u);
    EXPECT_EQ(UsedVertices(), 32769u);
    ExpectNearVector(Batched(32768).vPosition, Vector3(32168, 64336, -32168), "last vertex");
    pRenderer->ClearCurrentBatch();
    EXPECT_EQ(plain->GetVertexCount(), 65536u);
    EXPECT_EQ(plain->GetDrawCount(), 0u);

    RemakeBatchBuffers(false);
    plain = pRenderer->GetBatchVertexBuffer(false, false);
    Add(Source(VB::kFormatPositionNormalTex, 40000));
    EXPECT_EQ(plain->GetVertexCount(), 40000u);
    EXPECT_EQ(UsedVertices(), 40000u);

    pRenderer->ClearCurrentBatch();
    Add(Source(VB::kFormatPositionNormalTex, 3), Indices({0, 1, 2}));
    EXPECT_FALSE(Add(Source(VB::kFormatPositionNormalTex, 65534)));
    EXPECT_EQ(UsedVertices(), 3u);
}

// Each layout switch has its own pair of buffers: a format of the other layout finds none.
TEST_F(RendererBatching, FormatsOfTheOtherLayoutAreRefused) {
    struct Case {
        bool bInterleaved;
        VB::VertexFormat eFormat;
        bool bAccepted;
    };
    const Case cases[] = {
        {false, VB::kFormatPositionNormalTex, true},     {false, VB::kFormatTexNormalPosition, false},
        {false, VB::kFormatPositionColorTex, false},     {true, VB::kFormatPositionNormalTex, false},
        {true, VB::kFormatTexNormalPosition, true},      {true, VB::kFormatTexColorNormalPosition, true},
        {true, VB::kFormatPositionNormalColorTex, false}};
    for (const Case& c : cases) {
        RemakeBatchBuffers(c.bInterleaved);
        const std::string name =
            std::string(c.bInterleaved ? "interleaved, " : "first layout, ") + "format " + std::to_string(c.eFormat);
        EXPECT_EQ(Add(Source(c.eFormat, 3)), c.bAccepted) << name;
        EXPECT_EQ(pRenderer->GetCurrentBatchVertexBuffer() != nullptr, c.bAccepted) << name;
        if (c.bAccepted) {
            const VB* batch = pRenderer->GetCurrentBatchVertexBuffer();
            EXPECT_EQ(batch->GetVertexFormat(),
                      c.bInterleaved ? (c.eFormat == VB::kFormatTexNormalPosition ? 17 : 18) : 1)
                << name;
            ExpectNearVector(Batched(2).vPosition, Vector3(2, 4, -2), name);
        }
        pRenderer->ClearCurrentBatch();
    }
    RemakeBatchBuffers(false);
}

// The coloured buffer takes each colour from the colour buffer when one is given, else from the
// vertex's own colour; texture coordinates take the offset and scale.
TEST_F(RendererBatching, ColoursAndTextureCoordinates) {
    struct Case {
        const char* sName;
        VB::VertexFormat eFormat;
        bool bColourBuffer;
        u32 iColourBase;
    };
    const Case cases[] = {{"format 15 alone", VB::kFormatPositionNormalColorTex, false, 0x10203000u},
                          {"format 15 with a colour buffer", VB::kFormatPositionNormalColorTex, true, 0xA0B0C000u},
                          {"format 1 with a colour buffer", VB::kFormatPositionNormalTex, true, 0xA0B0C000u}};
    for (const Case& c : cases) {
        pRenderer->ClearCurrentBatch();
        ASSERT_TRUE(Add(Source(c.eFormat, 3), nullptr, c.bColourBuffer ? Colours(3) : nullptr, Vector2(0.5f, 0.25f),
                        Vector2(2.0f, 3.0f)))
            << c.sName;
        EXPECT_EQ(pRenderer->GetCurrentBatchVertexBuffer(), pRenderer->GetBatchVertexBuffer(true, false)) << c.sName;
        for (u32 k = 0; k < 3; ++k) {
            const BatchedVertex v = Batched(k);
            EXPECT_EQ(v.iColor, c.iColourBase + k) << c.sName;
            EXPECT_FLOAT_EQ(v.vTexCoord.x, k / 10.0f * 2.0f + 0.5f) << c.sName;
            EXPECT_FLOAT_EQ(v.vTexCoord.y, k / 5.0f * 3.0f + 0.25f) << c.sName;
        }
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
