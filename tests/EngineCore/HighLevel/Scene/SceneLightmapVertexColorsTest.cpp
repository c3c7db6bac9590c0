// Baked vertex colours: a shape's subset lit by one light at a time, compared with colours worked
// out here from the light's geometry (scopes, masks, hidden and dynamic lights, the fall-off and
// normal flags, reach, the darkening light), and the checks that make the bake write nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectLightAttributes.h"
#include "tests/EngineCore/HighLevel/Scene/SceneLightmapTestSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Test::Colors;
using Velmora::Test::Vertex;

namespace {

typedef ObjectLightAttributes Light;
// The intensity a light gives at a world position with a world normal (0: none).
typedef std::function<float(const Vector3&, const Vector3&)> Intensity;

// int(a/255 x b/255 x 255), clamped to a byte.
int Modulate(int a, int b) {
    // Takes the product through 0..1 floats, then cuts the fraction off: 128 and 200 give 100.39,
    // so 100, and 96 and 100 give 37.6, so 37, not 38.
    const float value = a / 255.0f * (b / 255.0f) * 255.0f;
    return value <= 0.0f ? 0 : value >= 255.0f ? 255 : static_cast<int>(value);
}

// The channels differ in each of these colours, so a swap of red, green or blue shows. With no
// light they bake to 100+10, 37+20 and 12+30, that is 110, 57, 42.
const u8 kAmbient[3] = {0x80, 0x60, 0x40};
const u8 kMaterialAmbient[3] = {200, 100, 50};
const u8 kEmissive[3] = {10, 20, 30};
const u8 kDiffuse[3] = {255, 128, 64};

// Each test starts from one shape with a single four-vertex subset, a receiving material and a
// colour buffer already bound. The tests then add lights or spoil one condition and run the bake
// on subset 0.
class SceneVertexColors : public LightmapFixture {
protected:
    void SetUp() override {
        LightmapFixture::SetUp();
        pScene->oAmbientColor = GFXColor(kAmbient[0], kAmbient[1], kAmbient[2], 0xFF);
        // A shape that is also a group, so that lights can hang below it; the normals point up but
        // for the last vertex.
        aVertices = {Vertex(0, 0, 0, 0, 1, 0), Vertex(2, 0, 0, 0, 1, 0), Vertex(0, 0, 2, 0, 1, 0),
                     Vertex(2, 0, 2, 0, -1, 0)};
        pShape = AddShape(pScene, MakeMesh({aVertices}), false, Object::kTypeShape | Object::kTypeGroup);
        // Lights hung below the shape need it visible: as the "hidden parent" case shows, a light
        // below an object without this flag adds nothing.
        pShape->SetFlags(pShape->GetFlags() | Object::kFlagVisible);
        // World() repeats this offset as a plain +1 on x, so change both together.
        MoveTo(pShape, Vector3(1, 0, 0));
        pMaterial = NewMaterial();
        // Without this the bake refuses the subset, as the second test checks.
        pMaterial->SetPreLightingReceiver(true);
        pMaterial->SetAmbientColor(GFXColor(kMaterialAmbient[0], kMaterialAmbient[1], kMaterialAmbient[2], 0xFF));
        pMaterial->SetEmissiveColor(GFXColor(kEmissive[0], kEmissive[1], kEmissive[2], 0xFF));
        pMaterial->SetDiffuseColor(GFXColor(kDiffuse[0], kDiffuse[1], kDiffuse[2], 0xFF));
        Instance(pShape)->SetMaterial(0, pMaterial);
        // A light reaches the shape only if the masks share a bit: the clip mask 0x1 set by
        // AddLight does, while the 0x4 of the "other mask" case does not.
        Instance(pShape)->SetLightMask(0x3);
        // One colour per vertex, since a buffer of another count is refused. The low byte 0x11 is
        // the alpha, which the bake has to keep; the other three bytes are to be overwritten.
        pColors = ColorVB(Colors(4, 0x01020311));
        for (u32 v = 0; v < 4; ++v) aAlphas.push_back(0x11);
    }
    void TearDown() override {
        // One release for each ColorVB call, which covers the three-colour buffer that a case of
        // the second test binds for a while.
        for (GFXVertexBuffer* buffer : aBuffers) buffer->Release();
        LightmapFixture::TearDown();
    }
    GFXVertexBuffer* ColorVB(const Colors& colors) {
        GFXVertexBuffer* buffer = Velmora::Test::MakeColorVB(colors);
        // The fixture keeps its own reference, so a test can take a buffer off the instance and
        // bind it again later.
        aBuffers.push_back(buffer);
        Instance(pShape)->SetColorVB(0, buffer);
        return buffer;
    }
    // A visible, active white point light of range 4 and clip mask 1.
    Object* AddLight(const Vector3& position, u32 flags, Object* parent = nullptr) {
        Object* light = pScene->CreateObject(Object::kTypeLight);
        light->SetFlags(light->GetFlags() | Object::kFlagVisible);
        Light* attributes = LightOf(light);
        attributes->SetType(Light::kTypePoint);
        // The callers' bits, as the cases use them: 0x4 active, 0x1 dynamic, 0x08 and 0x10 the two
        // scopes, 0x20 attenuation, 0x100 ignore normals, 0x200 squared fall-off, 0x800 darken.
        // Without 0x4 the light adds nothing.
        attributes->SetFlags(flags);
        attributes->SetColor(GFXColor(0xFF, 0xFF, 0xFF, 0xFF));
        attributes->SetClipMask(0x1);
        attributes->SetRange(4.0f);
        if (parent) {
            // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so
            // cannot be used in a function that returns a pointer.
            EXPECT_TRUE(parent->GetGroupAttributes()->AddSubObject(light, true, 0xFFFFFFFFu));
        }
        // Done after attaching: the expectations take the position as a world position, even for a
        // light below the shape, which itself stands at x 1.
        MoveTo(light, position);
        return light;
    }
    static Light* LightOf(Object* object) { return static_cast<Light*>(object->GetAttributes(Object::kTypeLight)); }
    // The vertex in the world, with its normal.
    void World(u32 v, Vector3& position, Vector3& normal) const {
        // The shape is only moved, not turned, so the normals carry over unchanged.
        position = Vector3(aVertices[v].p[0] + 1.0f, aVertices[v].p[1], aVertices[v].p[2]);
        normal = Vector3(aVertices[v].n[0], aVertices[v].n[1], aVertices[v].n[2]);
    }
    // The colours with one light of the given colour and intensity (darken subtracts).
    Colors Expected(const Intensity& intensity, const u8 light[3], bool darken) const {
        Colors colors;
        for (u32 v = 0; v < 4; ++v) {
            Vector3 position, normal;
            World(v, position, normal);
            float e = 0.0f;
            // An empty function stands for "no light reaches the shape"; calling it would throw,
            // so the intensity stays 0 and only ambient and emissive remain.
            if (intensity) e = intensity(position, normal);
            u32 color = aAlphas[v];
            for (int c = 0; c < 3; ++c) {
                int channel = std::min(255, Modulate(kAmbient[c], kMaterialAmbient[c]) + kEmissive[c]);
                if (e > 0.0f) {
                    // The light's part is capped at full strength before it is applied. For the
                    // plain point light at the first vertex e is 0.75: green gains about 96 and
                    // goes from 57 to 153, while red would reach 301 and stops at 255.
                    const float k = std::min(1.0f, Modulate(light[c], kDiffuse[c]) / 255.0f * e);
                    const int step = static_cast<int>(k * 255.0f);
                    channel = darken ? std::max(0, channel - step) : std::min(255, channel + step);
                }
                // Red goes to the top byte and alpha stays in the lowest, so an unlit vertex is
                // 0x6E392A11.
                color |= u32(channel) << (24 - 8 * c);
            }
            colors.push_back(color);
        }
        return colors;
    }
    // Channel by channel, within one step of rounding.
    static void ExpectNear(const Colors& actual, const Colors& expected, const char* name) {
        // The loop below indexes both lists by the same number, so a different size has to end the
        // helper here.
        ASSERT_EQ(actual.size(), expected.size()) << name;
        for (size_t v = 0; v < actual.size(); ++v)
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_NEAR(int((actual[v] >> shift) & 0xFF), int((expected[v] >> shift) & 0xFF), 1)
                    << name << " vertex " << v << " byte " << (3 - shift / 8);
    }

    VertexList aVertices;
    std::vector<u32> aAlphas;
    Object* pShape = nullptr;
    GFXMaterial* pMaterial = nullptr;
    // The buffer whose contents the tests check. It stays the same when a case binds another
    // buffer through ColorVB.
    GFXVertexBuffer* pColors = nullptr;
    std::vector<GFXVertexBuffer*> aBuffers;
};

const u8 kWhite[3] = {255, 255, 255};

// Point light helpers for the expectations: distance to the light and the normal factor.
float NormalFactor(const Vector3& light, const Vector3& p, const Vector3& n) {
    // Expects a unit normal. The result is 1 for a light straight above and negative for one
    // behind the surface, as at the last vertex, whose normal points down.
    return (light - p).GetNormalized().Dot(n);
}

TEST_F(SceneVertexColors, EachLightAddsWhatItsGeometryGives) {
    const Vector3 above(1, 2, 0);  // over the first vertex
    struct Case {
        const char* sName;
        // Returns what the loop removes afterwards: the light, or the group that holds it.
        std::function<Object*()> make;
        Intensity intensity;
        const u8* aColor;
        bool bDarken;
    };
    // The inner lambda copies its captures because it outlives this call's parameters. The
    // fall-off is a plain function pointer, so only lambdas without captures can be passed.
    auto point = [above](float (*falloff)(float r, float d), bool useNormal) {
        return Intensity([=](const Vector3& p, const Vector3& n) {
            const float d = (above - p).GetLength();
            // The range set by AddLight. The farthest vertex is about 3.46 away, so all four are
            // within reach and a vertex stays dark only because of its normal.
            if (d >= 4.0f) return 0.0f;
            const float dot = useNormal ? NormalFactor(above, p, n) : 1.0f;
            if (useNormal && dot <= 0.001f) return 0.0f;
            return dot * falloff(d / 4.0f, d);
        });
    };
    // Both take the distance as a share of the range. The first vertex is 2 below the light, so r
    // is 0.5: this one gives 0.75 and the squared one 0.25.
    auto linear = [](float r, float) { return 1.0f - r * r; };
    auto squared = [](float r, float) { return (1.0f - r) * (1.0f - r); };
    auto attenuated = [](float, float d) {
        // The range over d + 0.5 d², cut off at 0.05, with the numbers the case passes to
        // SetAttenuation. It gives 1 at distance 2 and about 0.42 at the farthest vertex, so the
        // cut is not reached here.
        const float f = 4.0f / ((0.5f * d + 1.0f) * d);
        return f > 0.05f ? f : 0.0f;
    };
    auto none = Intensity();
    const u8 dim[3] = {40, 80, 120};
    const u8 black[3] = {0, 0, 0};
    // The table only stores the functions; each light is created when the loop reaches its case,
    // so the lights never add up.
    const Case cases[] = {
        {"point", [&]() { return AddLight(above, 0x4); }, point(linear, true), kWhite, false},
        {"point ignoring normals", [&]() { return AddLight(above, 0x4 | 0x100); }, point(linear, false), kWhite, false},
        {"squared fall-off", [&]() { return AddLight(above, 0x4 | 0x200); }, point(squared, true), kWhite, false},
        {"attenuation",
         [&]() {
             Object* light = AddLight(above, 0x4 | 0x20);
             LightOf(light)->SetAttenuation(1.0f, 0.5f, 0.05f);
             return light;
         },
         Intensity([&](const Vector3& p, const Vector3& n) {
             const float dot = NormalFactor(above, p, n);
             return dot > 0.001f ? dot * attenuated(0, (above - p).GetLength()) : 0.0f;
         }),
         kWhite, false},
        {"out of reach", [&]() { return AddLight(Vector3(40, 0, 0), 0x4 | 0x100); }, none, kWhite, false},
        {"directional ignoring normals",
         [&]() {
             // Far beyond the range of 4, yet full intensity is expected: distance does not count
             // for a directional light. The result is 150, 97, 72 at each vertex, and the light's
             // zero alpha changes nothing.
             Object* light = AddLight(Vector3(50, 50, 50), 0x4 | 0x100);
             LightOf(light)->SetType(Light::kTypeDirectional);
             LightOf(light)->SetColor(GFXColor(dim[0], dim[1], dim[2], 0));
             return light;
         },
         Intensity([](const Vector3&, const Vector3&) { return 1.0f; }), dim, false},
        {"directional at 60 degrees",
         [&]() {
             // Its Z axis turned from +Z to 30 degrees above the horizon: it shines down at 60
             // degrees from the normal.
             Object* light = AddLight(Vector3(0, 5, 0), 0x4);
             LightOf(light)->SetType(Light::kTypeDirectional);
             Quaternion q;
             q.SetAxisAngle(Vector3(1, 0, 0), float(M_PI) / 6.0f);
             light->GetTransform().SetRotation(q, kGlobalSpace);
             light->Update(true);
             const Vector3 axis = light->GetTransform().GetZAxis(kGlobalSpace);
             // Pins the sense of the rotation. With the opposite sign the light would come from
             // below and reach only the last vertex.
             EXPECT_NEAR(axis.y, 0.5f, 1e-5f);
             EXPECT_NEAR(axis.z, std::sqrt(3.0f) / 2.0f, 1e-5f);
             return light;
         },
         Intensity([](const Vector3&, const Vector3& n) {
             // The Z axis serves as the direction towards the light: the three upward normals give
             // 0.5, the downward one -0.5 and so nothing.
             const float e = n.Dot(Vector3(0, 0.5f, std::sqrt(3.0f) / 2.0f));
             return e > 0.001f ? e : 0.0f;
         }),
         kWhite, false},
        {"darkening",
         [&]() {
             // Subtracts what the same light would add: 110, 57, 42 become 70, 17, 12, on the last
             // vertex too since normals are ignored.
             Object* light = AddLight(Vector3(0, 0, 0), 0x4 | 0x100 | 0x800);
             LightOf(light)->SetType(Light::kTypeDirectional);
             LightOf(light)->SetColor(GFXColor(dim[0], dim[1], dim[2], 0xFF));
             return light;
         },
         Intensity([](const Vector3&, const Vector3&) { return 1.0f; }), dim, true},
        {"hidden",
         [&]() {
             Object* light = AddLight(above, 0x4);
             light->SetFlags(light->GetFlags() & ~Object::kFlagVisible);
             return light;
         },
         none, kWhite, false},
        {"hidden parent",
         [&]() {
             // The light below is visible itself; only the group is left without the flag, and
             // that is enough to shut the light out.
             Object* group = pScene->CreateObject(Object::kTypeGroup);
             AddLight(above, 0x4, group);
             return group;
         },
         none, kWhite, false},
        {"shown parent",
         [&]() {
             Object* group = pScene->CreateObject(Object::kTypeGroup);
             group->SetFlags(Object::kFlagVisible);
             AddLight(above, 0x4, group);
             return group;
         },
         point(linear, true), kWhite, false},
        {"dynamic", [&]() { return AddLight(above, 0x4 | 0x1); }, none, kWhite, false},
        {"flag 0x40", [&]() { return AddLight(above, 0x4 | 0x40); }, none, kWhite, false},
        {"inactive", [&]() { return AddLight(above, 0x100); }, none, kWhite, false},
        {"black",
         [&]() {
             Object* light = AddLight(above, 0x4);
             LightOf(light)->SetColor(GFXColor(0, 0, 0, 0xFF));
             return light;
         },
         none, black, false},
        {"other mask",
         [&]() {
             Object* light = AddLight(above, 0x4);
             LightOf(light)->SetClipMask(0x4);
             return light;
         },
         none, kWhite, false},
        {"scope parent, below the shape", [&]() { return AddLight(above, 0x4 | 0x08, pShape); }, point(linear, true),
         kWhite, false},
        {"scope descendants, below the shape", [&]() { return AddLight(above, 0x4 | 0x10, pShape); }, none, kWhite,
         false},
        {"scope both, below the shape", [&]() { return AddLight(above, 0x4 | 0x18, pShape); }, point(linear, true),
         kWhite, false},
        {"scope parent, elsewhere",
         [&]() {
             // The light's parent is this group and not the shape, so the parent scope does not
             // reach the shape.
             Object* group = pScene->CreateObject(Object::kTypeGroup);
             group->SetFlags(Object::kFlagVisible);
             AddLight(above, 0x4 | 0x08, group);
             return group;
         },
         none, kWhite, false},
        {"scope descendants, above the shape",
         [&]() {
             Object* group = pScene->CreateObject(Object::kTypeGroup);
             group->SetFlags(Object::kFlagVisible);
             // Light and shape become siblings: the descendants scope counts from the light's
             // parent, not from the light. That is also why a light directly below the shape
             // misses it with 0x10 alone, the shape being the parent itself.
             EXPECT_TRUE(group->GetGroupAttributes()->AddSubObject(pShape, true, 0xFFFFFFFFu));
             AddLight(above, 0x4 | 0x10, group);
             return group;
         },
         point(linear, true), kWhite, false},
    };
    for (const Case& c : cases) {
        Object* made = c.make();
        // The bake succeeds even when no light reaches the shape. All cases share one buffer, so
        // an unlit case after a lit one also checks that old light is replaced, not added to.
        ASSERT_TRUE(Lightmaps().ComputeVertexColors(pShape->GetID(), 0)) << c.sName;
        ExpectNear(Velmora::Test::ReadColors(pColors), Expected(c.intensity, c.aColor, c.bDarken), c.sName);
        // Only the last case gives the shape a parent. It is detached first, so that removing the
        // group leaves the shape out of it.
        if (pShape->GetParent()) {
            pShape->GetParent()->GetGroupAttributes()->RemoveSubObject(pShape, true);
        }
        // A light left behind would also shine in the cases that follow.
        ASSERT_TRUE(pScene->RemoveObject(made, true)) << c.sName;
    }
}

TEST_F(SceneVertexColors, NothingIsWrittenUnlessEveryCheckPasses) {
    // Ignoring normals, this light reaches all four vertices, so a bake that went ahead by mistake
    // would change the buffer.
    AddLight(Vector3(1, 2, 0), 0x4 | 0x100);
    const Colors before = Velmora::Test::ReadColors(pColors);
    GFXVertexBuffer* source = Instance(pShape)->GetMesh()->GetSubsetAt(0)->GetVB();
    struct Case {
        const char* sName;
        // Spoil breaks a single condition and mend restores it, so each refusal has one cause and
        // the next case starts from a working setup.
        std::function<void()> spoil, mend;
        u32 iSubset;
    };
    const Case cases[] = {
        {"not a receiver", [&] { pMaterial->SetPreLightingReceiver(false); },
         [&] { pMaterial->SetPreLightingReceiver(true); }, 0},
        {"no material", [&] { Instance(pShape)->SetMaterial(0, nullptr); },
         [&] { Instance(pShape)->SetMaterial(0, pMaterial); }, 0},
        {"colours of another count", [&] { ColorVB(Colors(3, 0)); }, [&] { Instance(pShape)->SetColorVB(0, pColors); },
         0},
        {"no colour buffer", [&] { Instance(pShape)->ClearColorVBs(); },
         [&] { Instance(pShape)->SetColorVB(0, pColors); }, 0},
        {"subset past the mesh", [] {}, [] {}, 1},
        {"source locked for writing",
         [&] { source->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone); },
         [&] { source->Unlock(); }, 0},
        {"target locked for reading",
         [&] { pColors->Lock(GFXVertexBuffer::kLockRead, 0, 0, GFXVertexBuffer::kLockOptionNone); },
         [&] { pColors->Unlock(); }, 0},
    };
    for (const Case& c : cases) {
        c.spoil();
        EXPECT_FALSE(Lightmaps().ComputeVertexColors(pShape->GetID(), c.iSubset)) << c.sName;
        // Mended before reading back, so that pColors is bound and unlocked again when its colours
        // are compared.
        c.mend();
        EXPECT_EQ(Velmora::Test::ReadColors(pColors), before) << c.sName;
    }
    // An object of type 0 is no shape, so there is nothing to bake; the next check uses an id not
    // taken from any object.
    Object* dummy = pScene->CreateObject(0);
    EXPECT_FALSE(Lightmaps().ComputeVertexColors(dummy->GetID(), 0));
    EXPECT_FALSE(Lightmaps().ComputeVertexColors(0xABCDu, 0));

    // A source already locked for reading is read through and left locked.
    ASSERT_TRUE(source->Lock(GFXVertexBuffer::kLockRead, 0, 0, GFXVertexBuffer::kLockOptionNone));
    EXPECT_TRUE(Lightmaps().ComputeVertexColors(pShape->GetID(), 0));
    // The bake must not undo a lock it did not take; the one it takes on the target has to be gone
    // afterwards.
    EXPECT_EQ(source->GetLockMode(), GFXVertexBuffer::kLockRead);
    source->Unlock();
    EXPECT_EQ(pColors->GetLockMode(), GFXVertexBuffer::kLockNone);
    // With everything mended the same call does write, which shows that the refusals above came
    // from the spoiled conditions.
    EXPECT_NE(Velmora::Test::ReadColors(pColors), before);
}

}  // namespace
