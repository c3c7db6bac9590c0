// The render queues of a camera pass over a test scene: which shapes, effects, lights and
// projectors are seen, how mesh subsets split into opaque, alpha and batchable entries, the order
// of every queue, the light sorting and the split of effects at the ocean surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystem.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemInstance.h"
#include "EngineCore/HighLevel/Object/ObjectSfxAttributes.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererSceneFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Builds small scenes and reads back the lists the renderer makes of them for one camera. Most
// tests add objects with the fixture's helpers, call SetupDisplayLists and then look an object up
// by pointer in the visible lists or the queues; the comparators are also called directly, and the
// last test goes through a whole Draw. The lists live in the renderer and are filled anew by the
// next pass, so what a pass produced must be read before the following one. Unless a test moves
// it, the camera stands at the origin and looks along -z, so a shape at z = -10 is in front of it.
class RendererDisplayLists : public RendererSceneFixture {
protected:
    bool IsVisibleShape(const Object* object) const {
        const Array<Object*>& shapes = pRenderer->GetVisibleShapes();
        return std::find(shapes.begin(), shapes.end(), object) != shapes.end();
    }
    // The entries of the queue that belong to the object.
    static std::vector<RenderInfo> EntriesOf(const Array<RenderInfo>& queue, const Object* object) {
        // The entries are copied out in queue order, so they stay usable after the next pass
        // refills the queue. An empty result means that no subset of the object was queued here.
        std::vector<RenderInfo> entries;
        for (const RenderInfo& info : queue)
            if (info.pObject == object) entries.push_back(info);
        return entries;
    }
    // An effect object whose one emitter has live particles after two frames.
    Object* AddEmitter(const Vector3& at, GFXParticleSystem* system) {
        // The order matters: the object is placed and given its emitter before the two steps of
        // 0.1 s, and it is updated only after them, once there are particles. The frame flag
        // checked in between confirms that the steps took effect; a later queue check would
        // otherwise fail for a reason that has nothing to do with the queues.
        Object* object = pScene->CreateObject(Object::kTypeSfx);
        object->SetFlags(object->GetFlags() | Object::kFlagVisible);
        MoveTo(object, at);
        ObjectSfxAttributes& sfx = *static_cast<ObjectSfxAttributes*>(object->GetAttributes(Object::kTypeSfx));
        EXPECT_NE(sfx.CreateParticleEmitter(system), nullptr);
        sfx.OnObjectRunOneFrame(0.1f);
        sfx.OnObjectRunOneFrame(0.1f);
        EXPECT_EQ(sfx.GetFrameFlag(), 1);
        object->Update(true);
        return object;
    }
};

// The tests a shape passes before it is seen, each on a shape in front of the camera that only
// the case's change can drop.
TEST_F(RendererDisplayLists, ShapesAreSeenOnlyWhenShownFadedInMirroredAndInView) {
    // The change is a plain function pointer, which only a lambda without captures converts to, so
    // whatever a case touches has to come in as a parameter.
    struct Case {
        const char* sName;
        void (*pChange)(Renderer&, Object* parent, Object* shape);
        bool bSeen;
    };
    const Case cases[] = {
        {"in view", [](Renderer&, Object*, Object*) {}, true},
        {"hidden", [](Renderer&, Object*, Object* s) { s->SetFlags(s->GetFlags() & ~Object::kFlagVisible); }, false},
        {"hidden parent", [](Renderer&, Object* p, Object*) { p->SetFlags(p->GetFlags() & ~Object::kFlagVisible); },
         false},
        {"parent faded out", [](Renderer&, Object* p, Object*) { SetClippingFade(p, 0.0f); }, false},
        {"parent half faded", [](Renderer&, Object* p, Object*) { SetClippingFade(p, 0.5f); }, true},
        {"behind the camera", [](Renderer&, Object*, Object* s) { MoveTo(s, Vector3(0, 0, 10)); }, false},
        {"beside the view", [](Renderer&, Object*, Object* s) { MoveTo(s, Vector3(40, 0, -10)); }, false},
        {"beyond the far plane", [](Renderer&, Object*, Object* s) { MoveTo(s, Vector3(0, 0, -2000)); }, false},
        {"unreflectable parent in a reflection",
         [](Renderer& r, Object* p, Object*) {
             p->SetFlags(p->GetFlags() | Object::kFlagNeverReflected);
             r.bDrawingReflection = true;
         },
         false},
        {"unreflectable parent in a refraction",
         [](Renderer& r, Object* p, Object*) {
             p->SetFlags(p->GetFlags() | Object::kFlagNeverReflected);
             r.bDrawingRefraction = true;
         },
         true},
        {"unrefractable shape in a refraction",
         [](Renderer& r, Object*, Object* s) {
             s->SetFlags(s->GetFlags() | Object::kFlagNeverRefracted);
             r.bDrawingRefraction = true;
         },
         false},
        {"unrefractable shape outside mirrors",
         [](Renderer&, Object*, Object* s) { s->SetFlags(s->GetFlags() | Object::kFlagNeverRefracted); }, true},
    };
    // A fresh parent and shape are made for each case, so flags, fades and moves do not carry over
    // from one case to the next. Both stand at the same point in view; the parent is a dummy,
    // there to pass its visibility, fade and mirror flags on to the shape.
    for (const Case& c : cases) {
        Object* parent = AddObjectAt(Object::kTypeDummy, Vector3(0, 0, -10), Object::kFlagVisible);
        Object* shape = AddShape(Vector3(0, 0, -10));
        Adopt(parent, shape);
        c.pChange(*pRenderer, parent, shape);
        pRenderer->SetupDisplayLists(pCamera, true);
        EXPECT_EQ(IsVisibleShape(shape), c.bSeen) << c.sName;
        // The two queues are summed because a seen shape may land in either: the half-faded parent
        // sends its shape to the alpha queue, the plain case to the opaque one. The mesh has one
        // subset, so a seen shape gives exactly one entry in total.
        EXPECT_EQ(
            EntriesOf(pRenderer->GetOpaqueQueue(), shape).size() + EntriesOf(pRenderer->GetAlphaQueue(), shape).size(),
            c.bSeen ? 1u : 0u)
            << c.sName;
        // These flags belong to the renderer and outlive the case. Left set, the refraction flag
        // would make the last case, an unrefractable shape outside mirrors, run as a refraction
        // and lose its shape.
        pRenderer->bDrawingReflection = pRenderer->bDrawingRefraction = false;
        Remove(shape);
        Remove(parent);
    }
}

// The camera's sector sees only the sectors of its visibility set; a shape that cannot be occluded
// skips that test, and a sector the frustum did not reach hides its shapes.
TEST_F(RendererDisplayLists, TheCameraSectorsVisibilitySetHidesShapesThatCanBeOccluded) {
    Object* near = AddShape(Vector3(0, 0, -1.5f));
    Object* far = AddShape(Vector3(0, 0, -30));
    // Nothing below checks this third shape; it only takes part in the scene that is split into
    // sectors.
    AddShape(Vector3(0, 0, 1.5f));
    SceneSectorManager& sectors = *pScene->GetSectorManager();
    // The limits have to be set before Sectorize, which splits by them. One object per leaf and no
    // minimum size let the split go far enough to part the near shape from the far one, which the
    // assertions below confirm.
    sectors.SetMaxDepth(4);
    sectors.SetMinLeafObjects(1);
    sectors.SetMinLeafSize(Vector3(0, 0, 0));
    ASSERT_TRUE(sectors.Sectorize());
    sectors.SetPVSComputationArea(Box(Vector3(-100, -100, -100), Vector3(100, 100, 100)));
    const u32 cameraSector = sectors.FindSector(Vector3(0, 0, 0));
    const u32 farSector = u32(far->GetSectorIndex());
    ASSERT_LT(cameraSector, sectors.GetSectorCount());
    // The index was cast to unsigned, so a negative one would become a huge number and fail here
    // instead of indexing the visibility set later.
    ASSERT_LT(farSector, sectors.GetSectorCount());
    ASSERT_NE(farSector, cameraSector);
    // SetupDisplayLists uses these marks as it finds them and does not make them itself. They hold
    // until the next call, which the last pass of this test relies on.
    ASSERT_TRUE(sectors.MarkSectorsInFrustum(pRenderer->GetFrustum()));

    // The baseline: no visibility set has been filled in by hand yet, and both shapes are seen.
    // What disappears later is therefore due to the set or to the marks.
    pRenderer->SetupDisplayLists(pCamera, true);
    EXPECT_TRUE(IsVisibleShape(near));
    EXPECT_TRUE(IsVisibleShape(far));

    // Everything is seen from the camera's sector but the far shape's sector.
    SceneSectorPVS& set = const_cast<SceneSectorPVS&>(sectors.GetSector(cameraSector).oPVS);
    ASSERT_TRUE(set.Create(sectors.GetSectorCount()));
    for (u32 i = 0; i < sectors.GetSectorCount(); ++i) set.SetSectorVisible(i, i != farSector);
    pRenderer->SetupDisplayLists(pCamera, true);
    EXPECT_TRUE(IsVisibleShape(near));
    EXPECT_FALSE(IsVisibleShape(far));

    far->SetFlags(far->GetFlags() | Object::kFlagNeverOccluded);
    pRenderer->SetupDisplayLists(pCamera, true);
    EXPECT_TRUE(IsVisibleShape(far));

    // Outside the area the sets were made for, the camera has no sector and sees everything.
    far->SetFlags(far->GetFlags() & ~Object::kFlagNeverOccluded);
    // The camera at the origin is outside this box from 50 to 60, while the set filled above still
    // excludes the far sector. Only the missing camera sector can therefore explain that the shape
    // is seen again.
    sectors.SetPVSComputationArea(Box(Vector3(50, 50, 50), Vector3(60, 60, 60)));
    pRenderer->SetupDisplayLists(pCamera, true);
    EXPECT_TRUE(IsVisibleShape(far));

    // A pass whose frustum missed the far sector.
    Frustum elsewhere = pRenderer->GetFrustum();
    // Only a copy of the frustum is changed, so the renderer's own still contains the far shape
    // and it is the sector marks alone that hide it. Reading the plane as z + 10 = 0, the far
    // shape at z = -30 gives -20 and lies beyond it.
    elsewhere.SetPlane(Frustum::kPlaneFar, Plane(0, 0, 1, 10));
    ASSERT_TRUE(sectors.MarkSectorsInFrustum(elsewhere));
    pRenderer->SetupDisplayLists(pCamera, true);
    EXPECT_FALSE(IsVisibleShape(far));
}

// The mesh has two subsets close together, both in view, and only subset 1 is given a material.
// The entry of subset 0 must then carry the renderer's default material instead of a null pointer,
// so code that draws the queue finds a material in both entries.
TEST_F(RendererDisplayLists, ASubsetWithoutMaterialIsDrawnWithTheMagentaDefault) {
    GFXMaterial* material = NewMaterial();
    Object* shape = AddShape(Vector3(0, 0, -10), CubeMesh({Vector3(0, 0, 0), Vector3(0, 0.2f, 0)}));
    Instance(shape).SetMaterial(1, material);
    pRenderer->SetupDisplayLists(pCamera, true);
    const std::vector<RenderInfo> entries = EntriesOf(pRenderer->GetOpaqueQueue(), shape);
    ASSERT_EQ(entries.size(), 2u);
    for (const RenderInfo& info : entries) {
        EXPECT_EQ(info.pMaterial, info.iSubset == 0 ? pRenderer->GetDefaultMaterial() : material);
        EXPECT_EQ(info.pMeshInstance, &Instance(shape));
        EXPECT_EQ(info.iKey, RenderInfo::kDefaultKey);
    }
    // The channels are packed with red in the highest byte and alpha in the lowest: red 255, green
    // 0, blue 255, alpha 255.
    EXPECT_EQ(pRenderer->GetDefaultMaterial()->GetEmissiveColor().iRGBA, 0xFF00FFFFu);
}

// Where a subset goes: any transparency of the instance, the fade, the material or an override
// sends every subset of it to the alpha queue.
TEST_F(RendererDisplayLists, SubsetsWithAnyTransparencyGoToTheAlphaQueue) {
    // A negative overridden opacity means that the case sets no override, because 0 would itself
    // be a valid opacity. A null material function likewise leaves the new material as it is.
    struct Case {
        const char* sName;
        u8 iOpacity;
        float fFade;
        void (*pMaterial)(GFXMaterial&);
        float fOverriddenOpacity;
        bool bOpaque;
    };
    const Case cases[] = {
        {"opaque", 255, 1.0f, nullptr, -1.0f, true},
        {"instance opacity 254", 254, 1.0f, nullptr, -1.0f, false},
        {"fade 0.5", 255, 0.5f, nullptr, -1.0f, false},
        {"additive material", 255, 1.0f, [](GFXMaterial& m) { m.SetUseAdditiveBlending(true); }, -1.0f, false},
        {"fresnel opacity", 255, 1.0f, [](GFXMaterial& m) { m.SetUseFresnelOpacity(true); }, -1.0f, false},
        {"vertex alpha opacity", 255, 1.0f, [](GFXMaterial& m) { m.SetUseVertexAlphaOpacity(true); }, -1.0f, false},
        {"overridden opacity 0.5", 255, 1.0f, nullptr, 0.5f, false},
        {"overridden opacity 1", 255, 1.0f, nullptr, 1.0f, true},
    };
    for (const Case& c : cases) {
        GFXMaterial* material = NewMaterial();
        if (c.pMaterial) c.pMaterial(*material);
        Object* shape = AddShape(Vector3(0, 0, -10), CubeMesh({Vector3(0, 0, 0), Vector3(0, 0.2f, 0)}), material);
        Instance(shape).SetOpacity(c.iOpacity);
        if (c.fFade < 1.0f) SetClippingFade(shape, c.fFade);
        if (c.fOverriddenOpacity >= 0.0f) Instance(shape).SetOverriddenOpacity(1, c.fOverriddenOpacity, 1.0f);
        pRenderer->SetupDisplayLists(pCamera, true);
        const size_t opaque = EntriesOf(pRenderer->GetOpaqueQueue(), shape).size();
        const size_t alpha = EntriesOf(pRenderer->GetAlphaQueue(), shape).size();
        // An override acts on its own subset only.
        const size_t overridden = c.fOverriddenOpacity >= 0.0f && !c.bOpaque ? 1u : 0u;
        EXPECT_EQ(opaque, c.bOpaque ? 2u : overridden) << c.sName;
        EXPECT_EQ(alpha, c.bOpaque ? 0u : 2u - overridden) << c.sName;
        // The entry's opacity carries the fade alone. The cases with instance opacity 254 and with
        // the override of 0.5 still expect 1.0 here, although both put entries into the alpha
        // queue.
        for (const RenderInfo& info : EntriesOf(pRenderer->GetAlphaQueue(), shape))
            EXPECT_FLOAT_EQ(info.fOpacity, c.fFade) << c.sName;
        Remove(shape);
    }
}

// Small plain subsets are batchable; size, layout, fade and the instance's state each stop it.
TEST_F(RendererDisplayLists, OnlySmallPlainSubsetsAreBatchable) {
    struct Case {
        const char* sName;
        u32 iVertices;
        GFXVertexBuffer::VertexFormat eFormat;
        float fFade;
        bool bColorVB;
        bool bBatchable;
    };
    // The vertex limit is tested on both sides: 32 is still batchable, 33 is not. A colour buffer
    // on the instance does not stop batching; it only sets a flag of its own on the entry.
    const Case cases[] = {
        {"32 vertices", 32, GFXVertexBuffer::kFormatPositionNormalTex, 1.0f, false, true},
        {"33 vertices", 33, GFXVertexBuffer::kFormatPositionNormalTex, 1.0f, false, false},
        {"format 15", 32, GFXVertexBuffer::kFormatPositionNormalColorTex, 1.0f, false, true},
        {"format 6", 32, GFXVertexBuffer::kFormatPositionColorTex, 1.0f, false, false},
        {"fade 0.9", 32, GFXVertexBuffer::kFormatPositionNormalTex, 0.9f, false, false},
        {"colour buffer", 32, GFXVertexBuffer::kFormatPositionNormalTex, 1.0f, true, true},
    };
    for (const Case& c : cases) {
        Object* shape = AddShape(Vector3(0, 0, -10), CubeMesh({Vector3(0, 0, 0)}, c.iVertices, c.eFormat));
        if (c.fFade < 1.0f) SetClippingFade(shape, c.fFade);
        if (c.bColorVB) {
            GFXVertexBuffer* colors = nullptr;
            ASSERT_TRUE(GFXVertexBuffer::Create(GFXVertexBuffer::kFormatColor, GFXVertexBuffer::kUsageStatic, 0,
                                                c.iVertices, &colors));
            Instance(shape).SetColorVB(0, colors);
            // The test gives up its own reference once the instance has been handed the buffer, so
            // the instance's reference is the one that keeps it for the pass below.
            colors->Release();
        }
        pRenderer->SetupDisplayLists(pCamera, true);
        std::vector<RenderInfo> entries = EntriesOf(pRenderer->GetOpaqueQueue(), shape);
        const std::vector<RenderInfo> alpha = EntriesOf(pRenderer->GetAlphaQueue(), shape);
        // The faded case lands in the alpha queue and the others in the opaque one, so both are
        // joined before the flags are read. The count is asserted because the lines after it index
        // the first entry.
        entries.insert(entries.end(), alpha.begin(), alpha.end());
        ASSERT_EQ(entries.size(), 1u) << c.sName;
        EXPECT_EQ((entries[0].iFlags & RenderInfo::kFlagBatchable) != 0, c.bBatchable) << c.sName;
        EXPECT_EQ((entries[0].iFlags & RenderInfo::kFlagHasColorVB) != 0, c.bColorVB) << c.sName;
        EXPECT_EQ(entries[0].iVertexFormat, c.eFormat) << c.sName;
        Remove(shape);
    }
}

// A subset outside the view is left out even when its object is seen; billboards and skinned
// instances keep every subset.
TEST_F(RendererDisplayLists, SubsetsOutsideTheViewAreLeftOutUnlessTheInstanceTurns) {
    // The second cube is 40 to the side at a depth of 10, about 76 degrees off the view axis,
    // while the first is straight ahead. The object's bounds cover both, so the object is seen and
    // only the test on the subset can drop the second cube. Without options 1 entry is left; with
    // either billboard option both stay.
    const std::vector<Vector3> centres = {Vector3(0, 0, 0), Vector3(40, 0, 0)};
    for (u32 options :
         {0u, u32(GFXMeshInstance::kMeshOptionPointBillboard), u32(GFXMeshInstance::kMeshOptionAxisBillboard)}) {
        Object* shape = AddShape(Vector3(0, 0, -10), CubeMesh(centres));
        Instance(shape).SetMeshOptions(options);
        shape->Update(true);
        pRenderer->SetupDisplayLists(pCamera, true);
        EXPECT_EQ(EntriesOf(pRenderer->GetOpaqueQueue(), shape).size(), options ? 2u : 1u) << options;
        Remove(shape);
    }
}

// The comparators, each over entries whose order no tie decides.
TEST_F(RendererDisplayLists, EachQueueHasItsOwnOrder) {
    Object* objects[2] = {AddShape(Vector3(0, 0, -10)), AddShape(Vector3(0, 0, -10))};
    // The comparators settle ties by comparing pointers, and the allocator may return addresses in
    // either order. Sorting them first makes index 0 the lower address, so the expected orders
    // below hold on every run.
    std::sort(objects, objects + 2);
    GFXMaterial* materials[2] = {NewMaterial(), NewMaterial()};
    std::sort(materials, materials + 2);
    struct Entry {
        u16 iKey;
        float fDistance;
        int iObject;
        int iMaterial;
        u32 iSubset;
    };
    // Higher keys come first in all three orders, so entry 1 (key 300) leads and entry 5 (key 50)
    // ends them. Among the four entries of key 127 the opaque order takes distance 4 before 9, and
    // within distance 4 object 0 with subset 0, object 0 with subset 1, then object 1: entries 4,
    // 3, 2, 0. By material, entry 2 falls behind entry 0, since it has the higher material; in the
    // alpha order entry 0 comes first, being the farthest.
    const std::vector<Entry> entries = {
        {127, 9.0f, 0, 0, 0}, {300, 50.0f, 1, 0, 0}, {127, 4.0f, 1, 1, 0},
        {127, 4.0f, 0, 0, 1}, {127, 4.0f, 0, 0, 0},  {50, 1.0f, 0, 0, 0},
    };
    struct Case {
        const char* sName;
        int (*pSort)(const void*, const void*);
        // The expected order, as indices into the entries above: the first number is the entry
        // that must come out at position 0.
        std::vector<size_t> aOrder;
    };
    const Case cases[] = {
        // Key, then near to far, then object and subset.
        {"opaque", RenderInfo_SortFunc, {1, 4, 3, 2, 0, 5}},
        // Key, then material before distance.
        {"opaque by material", RenderInfo_SortFunc_FirstByMaterial, {1, 4, 3, 0, 2, 5}},
        // Key, then far to near.
        {"alpha", RenderInfoWithAlpha_SortFunc, {1, 0, 4, 3, 2, 5}},
    };
    for (const Case& c : cases) {
        std::vector<RenderInfo> infos;
        for (const Entry& e : entries) {
            RenderInfo info = {};
            info.iKey = e.iKey;
            info.fDistance = e.fDistance;
            info.pObject = objects[e.iObject];
            info.pMaterial = materials[e.iMaterial];
            info.iSubset = e.iSubset;
            infos.push_back(info);
        }
        std::vector<RenderInfo> sorted = infos;
        // qsort does not keep the order of elements that compare equal, so a comparator has to
        // tell all six entries apart for the result to be fixed.
        qsort(sorted.data(), sorted.size(), sizeof(RenderInfo), c.pSort);
        for (size_t i = 0; i < sorted.size(); ++i) {
            const RenderInfo& expected = infos[c.aOrder[i]];
            EXPECT_TRUE(sorted[i].iKey == expected.iKey && sorted[i].fDistance == expected.fDistance &&
                        sorted[i].pObject == expected.pObject && sorted[i].pMaterial == expected.pMaterial &&
                        sorted[i].iSubset == expected.iSubset)
                << c.sName << " position " << i;
        }
    }

    // Particles: key, then far to near; trails: key, then object, whatever the distance.
    RenderInfo sfx[3] = {};
    sfx[0].iKey = 127, sfx[0].fDistance = 1.0f, sfx[0].pObject = objects[0];
    sfx[1].iKey = 127, sfx[1].fDistance = 5.0f, sfx[1].pObject = objects[1];
    sfx[2].iKey = 200, sfx[2].fDistance = 0.0f, sfx[2].pObject = objects[1];
    // A positive result puts the first argument after the second. Distance 1 goes behind distance
    // 5 at equal keys, while key 200 goes ahead of key 127 even at distance 0. The trails at
    // distances 1 and 5 keep the order of their objects, where far to near would swap them.
    EXPECT_GT(RenderInfo_SortFunc_Particles(&sfx[0], &sfx[1]), 0);
    EXPECT_LT(RenderInfo_SortFunc_Particles(&sfx[2], &sfx[0]), 0);
    EXPECT_LT(RenderInfo_SortFunc_Trails(&sfx[0], &sfx[1]), 0);
    EXPECT_LT(RenderInfo_SortFunc_Trails(&sfx[2], &sfx[0]), 0);

    // Lights: directional (0) first, then the nearest; the object settles equal values.
    RenderLightInfo lights[3] = {};
    lights[0].fSortValue = 4.0f, lights[0].pObject = objects[0];
    lights[1].fSortValue = 0.0f, lights[1].pObject = objects[1];
    lights[2].fSortValue = 4.0f, lights[2].pObject = objects[1];
    EXPECT_GT(RenderInfo_SortFunc_Lights(&lights[0], &lights[1]), 0);
    EXPECT_LT(RenderInfo_SortFunc_Lights(&lights[0], &lights[2]), 0);
}

// In the scene: dynamic occluders first, opaque subsets front to back, blended ones back to front.
TEST_F(RendererDisplayLists, TheQueuesComeOutSorted) {
    GFXMaterial* glass = NewMaterial();
    glass->SetUseAdditiveBlending(true);
    Object* near = AddShape(Vector3(0, 0, -5));
    Object* far = AddShape(Vector3(0, 0, -50));
    Object* occluder = AddShape(Vector3(0, 0, -80));
    // The occluder is the farthest of the opaque shapes, so distance alone would put it last. It
    // leads because its option raises the key, and the key is compared before the distance.
    Instance(occluder).SetMeshOptions(GFXMeshInstance::kMeshOptionDynamicOccluder);
    Object* nearGlass = AddShape(Vector3(0, 0, -6), nullptr, glass);
    Object* farGlass = AddShape(Vector3(0, 0, -60), nullptr, glass);
    pRenderer->SetupDisplayLists(pCamera, true);

    const Array<RenderInfo>& opaque = pRenderer->GetOpaqueQueue();
    ASSERT_EQ(opaque.GetCount(), 3u);
    EXPECT_EQ(opaque[0].pObject, occluder);
    EXPECT_EQ(opaque[0].iKey, RenderInfo::kDefaultKey + RenderInfo::kDynamicOccluderKey);
    EXPECT_EQ(opaque[1].pObject, near);
    EXPECT_EQ(opaque[2].pObject, far);
    // The queue stores squared distances: the shape at z = -5 gives 25. Near and far order is the
    // same as with true distances, without a square root.
    EXPECT_FLOAT_EQ(opaque[1].fDistance, 25.0f);
    const Array<RenderInfo>& alpha = pRenderer->GetAlphaQueue();
    ASSERT_EQ(alpha.GetCount(), 2u);
    EXPECT_EQ(alpha[0].pObject, farGlass);
    EXPECT_EQ(alpha[1].pObject, nearGlass);
}

// Curves queue in shape order with the shape's fade.
TEST_F(RendererDisplayLists, CurvesOfSeenShapesAreQueuedInOrder) {
    Object* shape = AddShape(Vector3(0, 0, -10));
    GFXCurve* first = Shape(shape).AddCurve();
    GFXCurve* second = Shape(shape).AddCurve();
    pRenderer->SetupDisplayLists(pCamera, true);
    const Array<RenderInfo>& curves = pRenderer->GetCurvesQueue();
    ASSERT_EQ(curves.GetCount(), 2u);
    EXPECT_EQ(curves[0].pCurve, first);
    EXPECT_EQ(curves[1].pCurve, second);
    EXPECT_EQ(curves[0].iKey, 0);
    EXPECT_EQ(curves[0].pMaterial, nullptr);
    EXPECT_FLOAT_EQ(curves[0].fOpacity, 1.0f);
}

// With more visible lights than a material takes, the first 128 of the list are ordered
// directional first and then by distance; the others stay where they were.
TEST_F(RendererDisplayLists, TheFirst128Of200LightsAreSortedDirectionalFirst) {
    for (int i = 0; i < 200; ++i) {
        const bool directional = i % 25 == 0;
        // Every 25th light is directional, 8 of the 200. As 37 and 200 share no factor, i * 37
        // modulo 200 takes each value from 0 to 199 once, so no two lights are equally far away
        // and point lights never tie.
        AddLight(directional ? ObjectLightAttributes::kTypeDirectional : ObjectLightAttributes::kTypePoint,
                 Vector3(0, 0, -3.0f - float((i * 37) % 200)));
    }
    // The scene's light table order, which the display list follows.
    const Scene::ObjectFastAccessCache::ObjectSet& table =
        pScene->GetFastAccessCache().Get(Scene::ObjectFastAccessCache::kLights);
    ASSERT_EQ(table.GetCount(), 200u);
    std::vector<Object*> expected;
    for (u32 i = 0; i < table.GetCount(); ++i) expected.push_back(static_cast<Object*>(table.GetKeyAt(i)));
    // The sort value as the test computes it: 0 for a directional light, which puts it ahead of
    // all point lights, else the squared distance from the camera at the origin. The nearest point
    // light, at distance 3, already has 9.
    auto value = [](const Object* light) {
        if (Light(light).GetType() == ObjectLightAttributes::kTypeDirectional) return 0.0f;
        const Vector3 p = light->GetGlobalPosition();
        return p.x * p.x + p.y * p.y + p.z * p.z;
    };
    // Point lights lie at distinct distances; only the directional ones tie, and their order among
    // themselves is left to the sort.
    std::stable_sort(expected.begin(), expected.begin() + 128,
                     [&](const Object* a, const Object* b) { return value(a) < value(b); });

    pRenderer->SetMaxLightsPerMaterial(128);
    pRenderer->SetupDisplayLists(pCamera, true);
    const Array<Object*>& lights = pRenderer->GetVisibleLights();
    ASSERT_EQ(lights.GetCount(), 200u);
    ASSERT_EQ(pRenderer->GetLightRecords().GetCount(), 200u);
    // How many of the 8 directional lights are among the first 128 depends on the table's order,
    // so they are counted. With fewer than two there would be no tie among them and the check by
    // membership below would have nothing to show.
    const u32 directionalFirst = u32(std::count_if(expected.begin(), expected.begin() + 128,
                                                   [&](const Object* light) { return value(light) == 0.0f; }));
    ASSERT_GT(directionalFirst, 1u);
    for (u32 i = 0; i < 200; ++i) {
        if (i < directionalFirst) {
            // Directional lights tie at 0, so only membership in the leading group is checked, not
            // the place within it. Behind them the order is exact, including the part past the
            // first 128 that the sort must not touch.
            EXPECT_EQ(std::count(expected.begin(), expected.begin() + directionalFirst, lights[i]), 1) << i;
        } else {
            EXPECT_EQ(lights[i], expected[i]) << i;
        }
        // Records follow their lights.
        const bool directional = Light(lights[i]).GetType() == ObjectLightAttributes::kTypeDirectional;
        EXPECT_EQ(pRenderer->GetLightRecords()[i].iType,
                  directional ? GFXLight::kTypeDirectional : GFXLight::kTypePoint)
            << i;
        if (!directional) {
            EXPECT_EQ(pRenderer->GetLightRecords()[i].vPosition, lights[i]->GetGlobalPosition()) << i;
        }
    }

    // Up to the maximum, the list keeps the table's order.
    pRenderer->SetMaxLightsPerMaterial(200);
    pRenderer->SetupDisplayLists(pCamera, true);
    // The reference taken before the second pass is still good, as the renderer refills the same
    // array. With 200 lights and a maximum of 200 no sort takes place.
    for (u32 i = 0; i < 200; ++i) EXPECT_EQ(lights[i], table.GetKeyAt(i)) << i;
}

// Which lights are visible, and the record each one gets.
TEST_F(RendererDisplayLists, VisibleLightsGetTheirDeviceRecords) {
    Object* point = AddLight(ObjectLightAttributes::kTypePoint, Vector3(1, 2, -10), 4.0f, GFXColor(0xFF00FFFFu));
    Light(point).SetFlags(Light(point).GetFlags() | 0x400 | ObjectLightAttributes::kFlagExcludedFromShapes);
    SetClippingFade(point, 0.5f);
    Object* sun = AddLight(ObjectLightAttributes::kTypeDirectional, Vector3(0, 0, 50), 0.0f);
    Object* behind = AddLight(ObjectLightAttributes::kTypePoint, Vector3(0, 0, 50));
    Object* inactive = AddLight(ObjectLightAttributes::kTypePoint, Vector3(0, 0, -10));
    // This replaces the flags instead of adding to them, so only the dynamic bit is left, and that
    // alone does not make the light visible although it stands in view.
    Light(inactive).SetFlags(ObjectLightAttributes::kFlagDynamic);
    Object* faded = AddLight(ObjectLightAttributes::kTypeDirectional, Vector3(0, 0, -10));
    SetClippingFade(faded, 0.0f);
    pRenderer->SetupDisplayLists(pCamera, true);

    const Array<Object*>& lights = pRenderer->GetVisibleLights();
    ASSERT_EQ(lights.GetCount(), 2u);
    // The order of the two lights is not part of this test, so the point light is looked up and
    // the sun must be at the other index. This works only because the count of 2 was asserted
    // first.
    const u32 p = lights[0] == point ? 0 : 1;
    EXPECT_EQ(lights[1 - p], sun);
    EXPECT_EQ(std::find(lights.begin(), lights.end(), behind), lights.end());
    const GFXLight& record = pRenderer->GetLightRecords()[p];
    EXPECT_EQ(record.iType, GFXLight::kTypePoint);
    // Of the flags on the light only 0x400 reaches the record; the exclusion from shapes, set
    // together with it, does not.
    EXPECT_EQ(record.iFlags, 0x400);
    EXPECT_EQ(record.vPosition, Vector3(1, 2, -10));
    EXPECT_FLOAT_EQ(record.fInvRange, 0.25f);
    // Each channel scaled by the fade of 0.5 and truncated.
    EXPECT_EQ(record.cColor.iRGBA, 0x7F007F7Fu);
    const GFXLight& sunRecord = pRenderer->GetLightRecords()[1 - p];
    // For a directional light the position field holds its direction, not its place at z = 50. It
    // is also seen from there, where the point light at the same spot is dropped. Its range of 0
    // gives an inverse range of 0 instead of a division by zero.
    EXPECT_EQ(sunRecord.vPosition, Vector3(0, 0, -1));
    EXPECT_EQ(sunRecord.fInvRange, 0.0f);
    EXPECT_EQ(sunRecord.cColor.iRGBA, 0xFFFFFFFFu);
}

TEST_F(RendererDisplayLists, ProjectorsNeedAColourAMapAndTheView) {
    Object* shown = AddProjector(Vector3(0, 0, -10));
    SetClippingFade(shown, 0.5f);
    // Each of the three projectors added after the shown one fails in a single way: this colour
    // has a zero alpha byte though red, green and blue are full, the next has no known map, and
    // the last is 500 to the side.
    AddProjector(Vector3(0, 0, -10), GFXColor(0xFFFFFF00u));
    Object* unmapped = AddProjector(Vector3(0, 0, -10));
    Projector(unmapped).SetMapAsUnknown();
    AddProjector(Vector3(500, 0, -10));
    pRenderer->SetupDisplayLists(pCamera, true);
    const Array<Object*>& projectors = pRenderer->GetVisibleProjectors();
    ASSERT_EQ(projectors.GetCount(), 1u);
    EXPECT_EQ(projectors[0], shown);
    EXPECT_FLOAT_EQ(pRenderer->GetProjectorFades()[0], 0.5f);

    pDevice->oCaps.bProjectors = 0;
    pRenderer->SetupDisplayLists(pCamera, true);
    // A check that does not end the test on failure, so the device's capability is put back in
    // either case.
    EXPECT_EQ(pRenderer->GetVisibleProjectors().GetCount(), 0u);
    pDevice->oCaps.bProjectors = 1;
}

// Seen from above, an effect under the ocean's mean height is drawn before the ocean when the
// ocean refracts the frame buffer (it covers it), else after it with everything else.
TEST_F(RendererDisplayLists, EffectsBelowTheOceanGoBeforeItWhenItRefractsTheFrameBuffer) {
    GFXParticleSystem* system = nullptr;
    ASSERT_TRUE(GFXParticleSystem::Create(&system));
    aResources.push_back(system);
    system->SetSystemUseSynchronousUpdate(true);
    // Without initial speed the particles get no push away from their emitter, 3 below or 3 above
    // the surface, so which side of it each effect lies on stays clear.
    system->SetParticleInitialSpeed(0.0f);
    Object* under = AddEmitter(Vector3(0, -3, -40), system);
    Object* over = AddEmitter(Vector3(0, 3, -40), system);
    ASSERT_TRUE(pScene->CreateOcean(4, 1.0f, 4.0f));
    pScene->vOceanOrigin.y = 0.0f;
    struct Case {
        bool bFrameBuffer;
        float fCameraY;
        const Object* pBefore;
    };
    const Case cases[] = {
        {true, 1.0f, under},
        {false, 1.0f, nullptr},
        // From below, what lies above the surface is beyond it.
        {true, -1.0f, over},
    };
    // The side that goes first is the one across the surface from the camera. At height 1 with
    // frame buffer refraction the effect at -3 goes before the ocean and the one at 3 after it;
    // without that refraction both go after; at height -1 they change places.
    for (const Case& c : cases) {
        pScene->SetOceanUseFramebufferForRefraction(c.bFrameBuffer);
        MoveTo(pCamera, Vector3(0, c.fCameraY, 0));
        // The camera was moved, so it is set up again before the lists are filled; the split
        // depends on which side of the surface it is on.
        ASSERT_TRUE(pRenderer->SetupCamera(pCamera, nullptr, nullptr));
        pRenderer->SetupDisplayLists(pCamera, true);
        EXPECT_EQ(pRenderer->GetVisibleSfx().GetCount(), 2u);
        const Array<RenderInfo>& before = pRenderer->GetParticlesBeforeOcean();
        const Array<RenderInfo>& after = pRenderer->GetParticlesAfterOcean();
        EXPECT_EQ(before.GetCount(), c.pBefore ? 1u : 0u) << c.bFrameBuffer << " " << c.fCameraY;
        EXPECT_EQ(after.GetCount(), c.pBefore ? 1u : 2u) << c.bFrameBuffer << " " << c.fCameraY;
        if (c.pBefore && before.GetCount() == 1) {
            EXPECT_EQ(before[0].pObject, c.pBefore);
            EXPECT_EQ(before[0].iKey, RenderInfo::kDefaultKey);
        }
    }
    pScene->DestroyOcean(false);
}

// An emitter without live particles is not queued, but counts as considered for drawing.
TEST_F(RendererDisplayLists, IdleEmittersOfSeenEffectsAreStampedNotQueued) {
    GFXParticleSystem* system = nullptr;
    ASSERT_TRUE(GFXParticleSystem::Create(&system));
    aResources.push_back(system);
    system->SetSystemUseSynchronousUpdate(true);
    system->SetParticleInitialSpeed(0.0f);
    Object* effect = AddEmitter(Vector3(0, 0, -20), system);
    ObjectSfxAttributes& sfx = *static_cast<ObjectSfxAttributes*>(effect->GetAttributes(Object::kTypeSfx));
    // This second emitter is created after AddEmitter has run its two frames, so it has never been
    // stepped and holds no particles, while the first one of the same effect does.
    GFXParticleSystemInstance* idle = sfx.CreateParticleEmitter(system);
    ASSERT_NE(idle, nullptr);
    ASSERT_EQ(idle->GetParticleCount(), 0);
    // A fixed clock makes the stamp recognisable: an emitter whose last rendering time is 5 was
    // stamped in this pass. The clock is static and shared by all renderables, so it is reset
    // straight after the pass, before an assertion can end the test.
    GFXRenderable::SetClock([] { return 5.0f; });
    pRenderer->SetupDisplayLists(pCamera, true);
    GFXRenderable::SetClock(nullptr);
    const Array<RenderInfo>& queued = pRenderer->GetParticlesAfterOcean();
    ASSERT_EQ(queued.GetCount(), 1u);
    EXPECT_EQ(queued[0].pParticles, sfx.GetParticleEmitterAt(0));
    const Vector3 center = effect->GetBoundingSphere().center;
    // The distance is the squared one from the camera at the origin to the centre of the effect's
    // bounding sphere.
    EXPECT_FLOAT_EQ(queued[0].fDistance, center.x * center.x + center.y * center.y + center.z * center.z);
    EXPECT_EQ(idle->GetLastRenderingTime(), 5.0f);
    // Filling the lists does not stamp the emitter that was queued; only the idle one has the
    // pass's time.
    EXPECT_NE(sfx.GetParticleEmitterAt(0)->GetLastRenderingTime(), 5.0f);
}

// The camera pass fills the queues itself, before anything of it is drawn.
TEST_F(RendererDisplayLists, TheFrameFillsTheQueues) {
    Object* shape = AddShape(Vector3(0, 0, -10));
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    // SetupDisplayLists is not called here, so the entry can only come from Draw, and it is still
    // in the queue once the frame is done.
    ASSERT_EQ(pRenderer->GetOpaqueQueue().GetCount(), 1u);
    EXPECT_EQ(pRenderer->GetOpaqueQueue()[0].pObject, shape);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
