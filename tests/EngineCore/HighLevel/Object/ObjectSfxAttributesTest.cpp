/*
 * Checks the particle fields, emitters and trails held by an object's effect block: defaults,
 * setters, removal, frame stepping, record format and copying. The fixture supplies one object,
 * whose block is pSfx, and more objects where a test copies or reloads. Emitters and trails come
 * into a block by direct creation or from a record, whose names must match resources registered
 * beforehand. Playback then takes two frames: the first restarts the emitter or makes the trail's
 * ring, so checks for live particles and segments come after the second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystem.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemInstance.h"
#include "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrail.h"
#include "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrailInstance.h"
#include "EngineCore/HighLevel/Object/ObjectSfxAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "tests/support/AttributeTestFixture.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/MathTestSupport.h"
#include "tests/support/RecordBytes.h"

using namespace Velmora::EngineCore;
using Velmora::Test::RecordBytes;
using Velmora::Test::VectorsNear;

namespace {

class ObjectSfxAttributesTest : public AttributeBlockFixture<ObjectSfxAttributes, Object::kTypeSfx> {
protected:
    // pBlock is ready once the base SetUp has run, so the copy into pSfx has to come second.
    void SetUp() override {
        AttributeBlockFixture::SetUp();
        pSfx = pBlock;
    }

    // Borrowed from the fixture: it points at the block of pObject and is not released here.
    ObjectSfxAttributes* pSfx = nullptr;
};

// Each kind of field has its own list and its own indices, which is why the attractor, the vortex
// and the first turbulence field all get 0 and the second turbulence field gets 1.
TEST_F(ObjectSfxAttributesTest, FieldsStartWithTheirDefaults) {
    ASSERT_EQ(pSfx->AddParticleAttractorField(3), 0);
    ASSERT_EQ(pSfx->AddParticleVortexField(), 0);
    ASSERT_EQ(pSfx->AddParticleTurbulenceField(), 0);
    ASSERT_EQ(pSfx->AddParticleTurbulenceField(), 1);

    const GFXParticleAttractorField* attractor = pSfx->GetParticleAttractorFieldAt(0);
    EXPECT_EQ(attractor->iKind, GFXParticleField::kKindAttractor);
    EXPECT_EQ(attractor->iFlags, GFXParticleField::kFlagEnabled);
    EXPECT_EQ(attractor->fStrength, 1.0f);
    EXPECT_EQ(attractor->iShapeType, 3);
    EXPECT_EQ(attractor->iVectorCount, 1);
    EXPECT_EQ(attractor->aLocalVectors[1], Vector3(0, 0, 0));
    // World vectors start at (0, 1, 0) and local ones at zero, so the frame step test can tell a
    // vector that was placed from one that was left alone.
    EXPECT_EQ(attractor->aWorldVectors[0], Vector3(0, 1, 0));
    // The one reference is the block's own, as there is no emitter yet to take another.
    EXPECT_EQ(attractor->GetRefCount(), 1u);

    const GFXParticleVortexField* vortex = pSfx->GetParticleVortexFieldAt(0);
    EXPECT_EQ(vortex->iKind, GFXParticleField::kKindVortex);
    EXPECT_EQ(vortex->fRadialPull, 1.0f);
    EXPECT_EQ(vortex->fRadialPullDamping, 0.05f);
    EXPECT_EQ(vortex->fAxialDrop, 1.0f);
    EXPECT_EQ(vortex->fAxialDropDamping, 0.05f);
    EXPECT_EQ(vortex->fOrbitalSpeed, 1.0f);
    EXPECT_EQ(vortex->fOrbitalSpeedDamping, 0.05f);
    EXPECT_EQ(vortex->vLocalAxis, Vector3(0, 1, 0));
    EXPECT_EQ(vortex->vWorldAxis, Vector3(0, 1, 0));

    const GFXParticleTurbulenceField* turbulence = pSfx->GetParticleTurbulenceFieldAt(1);
    EXPECT_EQ(turbulence->iKind, GFXParticleField::kKindTurbulence);
    EXPECT_EQ(turbulence->fFrequency, 1.0f);
    EXPECT_EQ(turbulence->vWorldPosition, Vector3(0, 0, 0));
}

TEST_F(ObjectSfxAttributesTest, SettersClampAndIgnoreBadIndices) {
    pSfx->AddParticleVortexField();
    pSfx->AddParticleTurbulenceField();
    pSfx->AddParticleAttractorField(0);
    struct Case {
        // The value given to the setter, and the damping expected back after the clamp to 0..1.
        float value, damping;
    };
    // -1 is raised to 0, 5 is cut to 1, and 0.25 lies inside the range and passes as it is.
    for (const Case c : {Case{-1.0f, 0.0f}, Case{5.0f, 1.0f}, Case{0.25f, 0.25f}}) {
        pSfx->SetParticleVortexFieldRadialPullDamping(0, c.value);
        pSfx->SetParticleVortexFieldAxialDropDamping(0, c.value);
        pSfx->SetParticleVortexFieldOrbitalSpeedDamping(0, c.value);
        const GFXParticleVortexField* vortex = pSfx->GetParticleVortexFieldAt(0);
        EXPECT_EQ(vortex->fRadialPullDamping, c.damping);
        EXPECT_EQ(vortex->fAxialDropDamping, c.damping);
        EXPECT_EQ(vortex->fOrbitalSpeedDamping, c.damping);
    }
    // Unlike the dampings, these values have no clamp at 0 or 1: negative and large numbers come
    // back as given.
    pSfx->SetParticleVortexFieldRadialPull(0, -7.0f);
    pSfx->SetParticleVortexFieldAxialDrop(0, 9.0f);
    pSfx->SetParticleVortexFieldOrbitalSpeed(0, -3.0f);
    pSfx->SetParticleVortexFieldStrength(0, 42.0f);
    pSfx->SetParticleVortexFieldLocalDirection(0, Vector3(0, 0, 3));  // kept as given
    const GFXParticleVortexField* vortex = pSfx->GetParticleVortexFieldAt(0);
    EXPECT_EQ(vortex->fRadialPull, -7.0f);
    EXPECT_EQ(vortex->fAxialDrop, 9.0f);
    EXPECT_EQ(vortex->fOrbitalSpeed, -3.0f);
    EXPECT_EQ(vortex->fStrength, 42.0f);
    // Still of length 3: the direction is not normalised, so its length carries over into the
    // world axis.
    EXPECT_EQ(vortex->vLocalAxis, Vector3(0, 0, 3));

    // Zero is raised to 0.000001, which keeps the stored frequency above zero; 3.5 shows that
    // ordinary values pass through.
    pSfx->SetParticleTurbulenceFieldFrequency(0, 0.0f);
    EXPECT_EQ(pSfx->GetParticleTurbulenceFieldAt(0)->fFrequency, 0.000001f);
    pSfx->SetParticleTurbulenceFieldFrequency(0, 3.5f);
    EXPECT_EQ(pSfx->GetParticleTurbulenceFieldAt(0)->fFrequency, 3.5f);
    pSfx->SetParticleTurbulenceFieldStrength(0, -2.0f);
    EXPECT_EQ(pSfx->GetParticleTurbulenceFieldAt(0)->fStrength, -2.0f);

    // The point, first line bound and plane point share the first vector; bound 1 and the plane
    // normal the second.
    pSfx->SetParticleAttractorFieldLocalPointPosition(0, Vector3(1, 2, 3));
    EXPECT_EQ(pSfx->GetParticleAttractorFieldAt(0)->aLocalVectors[0], Vector3(1, 2, 3));
    // Overwrites the (1, 2, 3) just stored, while the line bound that follows goes to the second
    // vector. Setting the vectors of one shape therefore destroys those of another.
    pSfx->SetParticleAttractorFieldLocalPlanePoint(0, Vector3(4, 5, 6));
    pSfx->SetParticleAttractorFieldLocalLineBound1(0, Vector3(7, 8, 9));
    EXPECT_EQ(pSfx->GetParticleAttractorFieldAt(0)->aLocalVectors[0], Vector3(4, 5, 6));
    EXPECT_EQ(pSfx->GetParticleAttractorFieldAt(0)->aLocalVectors[1], Vector3(7, 8, 9));
    pSfx->SetParticleAttractorFieldLocalLineBound0(0, Vector3(-1, 0, 0));
    pSfx->SetParticleAttractorFieldLocalPlaneNormal(0, Vector3(0, 0, -1));
    EXPECT_EQ(pSfx->GetParticleAttractorFieldAt(0)->aLocalVectors[0], Vector3(-1, 0, 0));
    EXPECT_EQ(pSfx->GetParticleAttractorFieldAt(0)->aLocalVectors[1], Vector3(0, 0, -1));
    pSfx->SetParticleAttractorFieldShapeType(0, 2);
    pSfx->SetParticleAttractorFieldStrength(0, 0.5f);
    EXPECT_EQ(pSfx->GetParticleAttractorFieldAt(0)->iShapeType, 2);
    EXPECT_EQ(pSfx->GetParticleAttractorFieldAt(0)->fStrength, 0.5f);

    // Indices at or beyond the counts change nothing and do not crash.
    pSfx->SetParticleVortexFieldRadialPull(1, 1.0f);
    // With one field of each kind, 0 is the single valid index. The calls around this one try 1,
    // the first index past the end, and this one tries 5, well beyond it.
    pSfx->SetParticleTurbulenceFieldFrequency(5, 1.0f);
    pSfx->SetParticleAttractorFieldLocalPointPosition(1, Vector3(1, 1, 1));
    pSfx->RemoveParticleVortexField(1);
    // A count of 1 shows that the removal at index 1 did not take the last field instead.
    EXPECT_EQ(pSfx->GetParticleVortexFieldCount(), 1u);
}

// The shape types 0, 1 and 2 serve as labels, since the fields are otherwise alike. Taking out
// index 0 moves the others down by one, so an index kept from before a removal may name a
// different field afterwards.
TEST_F(ObjectSfxAttributesTest, RemovalKeepsTheOrderOfTheOthers) {
    pSfx->AddParticleAttractorField(0);
    pSfx->AddParticleAttractorField(1);
    pSfx->AddParticleAttractorField(2);
    pSfx->RemoveParticleAttractorField(0);
    ASSERT_EQ(pSfx->GetParticleAttractorFieldCount(), 2u);
    EXPECT_EQ(pSfx->GetParticleAttractorFieldAt(0)->iShapeType, 1);
    EXPECT_EQ(pSfx->GetParticleAttractorFieldAt(1)->iShapeType, 2);
    pSfx->RemoveAllParticleAttractorFields();
    EXPECT_EQ(pSfx->GetParticleAttractorFieldCount(), 0u);

    pSfx->AddParticleVortexField();
    pSfx->AddParticleTurbulenceField();
    pSfx->RemoveAllParticleVortexFields();
    pSfx->RemoveAllParticleTurbulenceFields();
    // Both counts are unsigned, so the sum is zero just when each of them is.
    EXPECT_EQ(pSfx->GetParticleVortexFieldCount() + pSfx->GetParticleTurbulenceFieldCount(), 0u);
    // Fields still present when the object goes are released with it (ASan reports leaks).
    pSfx->AddParticleVortexField();
    pSfx->AddParticleAttractorField(0);
}

TEST_F(ObjectSfxAttributesTest, AFieldThatCannotBeAllocatedGivesMinusOne) {
    // Starts at 0, the index that a successful first add returns, so a -1 must come from the call.
    s32 index = 0;
    {
        // Lives in a block of its own so that allocation works again before the checks, which may
        // need memory to report a failure.
        Velmora::Test::FailingAllocator failing;
        index = pSfx->AddParticleVortexField();
    }
    EXPECT_EQ(index, -1);
    // The list must not keep a slot for the field that failed, or later steps over the list would
    // meet a field that does not exist.
    EXPECT_EQ(pSfx->GetParticleVortexFieldCount(), 0u);
}

TEST_F(ObjectSfxAttributesTest, TheFrameStepPlacesFieldsInWorldSpace) {
    Transform& transform = pObject->GetTransform();
    transform.SetTranslation(Vector3(10, 0, 0), kParentSpace);
    // A quarter turn about Z maps the X axis to (0, -1, 0).
    transform.SetRotation(Quaternion(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)), kParentSpace);
    transform.SetScale(Vector3(2, 2, 2));
    // Called after the three setters, so that it takes in all of them.
    transform.Update();

    pSfx->AddParticleAttractorField(0);
    pSfx->SetParticleAttractorFieldLocalPointPosition(0, Vector3(1, 0, 0));
    pSfx->SetParticleAttractorFieldLocalLineBound1(0, Vector3(0, 1, 0));
    pSfx->AddParticleVortexField();
    pSfx->SetParticleVortexFieldLocalPosition(0, Vector3(1, 0, 0));
    pSfx->SetParticleVortexFieldLocalDirection(0, Vector3(1, 0, 0));
    pSfx->AddParticleTurbulenceField();
    pSfx->SetParticleTurbulenceFieldFrequency(0, 2.0f);
    pSfx->SetParticleTurbulenceFieldLocalPosition(0, Vector3(0, 0, 1));

    // The setters above wrote local values; this step works out the world ones from them and the
    // object's transform.
    pSfx->OnObjectRunOneFrame(0.016f);
    const GFXParticleAttractorField* attractor = pSfx->GetParticleAttractorFieldAt(0);
    // Scale comes first, then rotation, then translation: (1, 0, 0) becomes (2, 0, 0), then (0,
    // -2, 0), then (10, -2, 0).
    EXPECT_TRUE(VectorsNear(attractor->aWorldVectors[0], Vector3(10, -2, 0), 1e-5f));
    // Only the first vector is placed: the second keeps its initial world value.
    EXPECT_EQ(attractor->aWorldVectors[1], Vector3(0, 1, 0));
    const GFXParticleVortexField* vortex = pSfx->GetParticleVortexFieldAt(0);
    EXPECT_TRUE(VectorsNear(vortex->vWorldPosition, Vector3(10, -2, 0), 1e-5f));
    // A direction: rotated and scaled, not moved.
    EXPECT_TRUE(VectorsNear(vortex->vWorldAxis, Vector3(0, -2, 0), 1e-5f));
    // A turn about Z leaves the Z axis alone, so (0, 0, 1) is doubled and then moved to (10, 0,
    // 2).
    EXPECT_TRUE(VectorsNear(pSfx->GetParticleTurbulenceFieldAt(0)->vWorldPosition, Vector3(10, 0, 2), 1e-5f));
    // Fields alone do not raise the flag; in the tests below it becomes 1 once emitters or trails
    // are running.
    EXPECT_EQ(pSfx->GetFrameFlag(), 0);
}

TEST_F(ObjectSfxAttributesTest, StepsFollowTheSceneFactors) {
    // Outside a scene the time step is used as it is.
    EXPECT_EQ(pSfx->GetParticlesTimeStep(0.5f), 0.5f);
    EXPECT_EQ(pSfx->GetTrailsTimeStep(0.5f), 0.5f);

    Scene* scene = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
    ASSERT_NE(scene, nullptr);
    // The factors are found through the scene that holds the object, so the object must be added
    // before they can have an effect.
    ASSERT_TRUE(scene->AddObject(pObject));
    EXPECT_EQ(pSfx->GetParticlesTimeStep(0.5f), 0.5f);  // both factors start at 1
    // The two factors differ so that a step scaled by the wrong one shows: 0.5 x 0 = 0 for
    // particles, 0.5 x 3 = 1.5 for trails.
    scene->fParticlesTimeFactor = 0.0f;
    scene->fTrailsTimeFactor = 3.0f;
    // Emitters stop while trails still advance.
    EXPECT_EQ(pSfx->GetParticlesTimeStep(0.5f), 0.0f);
    EXPECT_EQ(pSfx->GetTrailsTimeStep(0.5f), 1.5f);
    // The object's frame gives its trails the scaled step: a segment at once, aged 3 x 0.05.
    GFXPolygonTrail* sword = static_cast<GFXPolygonTrail*>(NewResource(Resource::kTypeTrail, "Sword"));
    ASSERT_NE(sword, nullptr);
    // Without auto start the trail would stay stopped and give no segment to measure.
    sword->SetUseAutoStart(true);
    GFXPolygonTrailInstance* trail = pSfx->CreatePolygonTrail(sword);
    ASSERT_NE(trail, nullptr);
    pSfx->OnObjectRunOneFrame(0.05f);  // makes the ring
    pSfx->OnObjectRunOneFrame(0.05f);
    ASSERT_EQ(trail->GetSegmentCount(), 1);
    // An age of 0.05 here would mean that the frame had passed the raw step on to the trail.
    EXPECT_NEAR(trail->GetSegment(0).fAge, 0.15f, 1e-6f);
    // The object is taken out first, so it is not left belonging to a scene that has been
    // released.
    scene->RemoveObject(pObject, true);
    scene->Release();
}

TEST_F(ObjectSfxAttributesTest, RecordCountsStopAt255WithAWarning) {
    EXPECT_EQ(ObjectSfxAttributes::GetRecordCount(0, "particle emitters"), 0);
    EXPECT_EQ(ObjectSfxAttributes::GetRecordCount(255, "particle emitters"), 255);
    // 255 is the largest count one byte can hold, so up to there nothing is lost and nothing is
    // reported.
    EXPECT_TRUE(Warnings().empty());
    // 256 would be stored as 0 and 300 as 44, losing them all.
    EXPECT_EQ(ObjectSfxAttributes::GetRecordCount(256, "particle emitters"), 255);
    EXPECT_EQ(ObjectSfxAttributes::GetRecordCount(300, "polygon trails"), 255);
    // There is one warning for each capped call. The second comes from the call with 300 and
    // quotes the count asked for, not the 255 returned.
    ASSERT_EQ(Warnings().size(), 2u);
    EXPECT_EQ(Warnings()[1], "Object has 300 polygon trails: only the first 255 are saved");
}

// One emitter record: version, particle system name, position, orientation.
RecordBytes EmitterRecord(const char* name) {
    // The position has three different values, so a swapped or skipped float would show where it
    // is read back; the orientation is the identity.
    return RecordBytes().Section(RecordBytes().U8(1).Str(name).Vec3(1, 2, 3).Quat(0, 0, 0, 1));
}

// One trail record: version, trail name, two anchors.
RecordBytes TrailRecord(const char* name) {
    // The anchors lie one unit apart along Y, which gives the box of height 1 that the trail test
    // expects.
    return RecordBytes().Section(RecordBytes().U8(1).Str(name).Vec3(0, 0, 0).Vec3(0, 1, 0));
}

TEST_F(ObjectSfxAttributesTest, RecordSectionsByVersion) {
    struct Case {
        const char* name;
        // The record version handed to the loader, which decides whether a trail count is expected
        // after the emitters.
        u8 version;
        RecordBytes body;
    };
    const Case cases[] = {
        {"no emitters", 52, RecordBytes().U8(0).U8(0)},
        {"emitters and trails", 52,
         RecordBytes()
             .U8(2)
             .Bytes(EmitterRecord("Fire").Get())
             .Bytes(EmitterRecord("Smoke").Get())
             .U8(1)
             .Bytes(TrailRecord("Sword").Get())},
        // Before version 25 there is no trail part.
        {"version 24", 24, RecordBytes().U8(1).Bytes(EmitterRecord("Fire").Get())},
        {"version 25", 25, RecordBytes().U8(0).U8(1).Bytes(TrailRecord("Wake").Get())},
    };
    // No resource is registered in this test, so the loader has to read past whole emitter and
    // trail records without using them and still stop at the end of the section.
    for (const Case& c : cases) {
        ObjectSfxAttributes sfx;
        bool endsAtSection = false;
        EXPECT_TRUE(LoadSection(sfx, c.body, c.version, endsAtSection)) << c.name;
        EXPECT_TRUE(endsAtSection) << c.name;
        // Without particle systems or trails to play, no instance is made.
        EXPECT_EQ(sfx.GetParticleEmitterCount() + sfx.GetPolygonTrailCount(), 0u) << c.name;

        // Saving always writes the trail part.
        const std::vector<u8> saved = SaveBytes(sfx);
        // Two zero counts are written even after the version 24 input, so the saved layout does
        // not depend on the version that was loaded. Names that found no resource are gone from
        // the output.
        EXPECT_EQ(saved, SectionBytes(RecordBytes().U8(0).U8(0))) << c.name;
        ObjectSfxAttributes reloaded;
        ASSERT_TRUE(LoadBytes(reloaded, saved, 52));
        EXPECT_EQ(SaveBytes(reloaded), saved) << c.name;
    }
}

TEST_F(ObjectSfxAttributesTest, EmittersComeFromTheRecordAndRunWithTheObject) {
    GFXParticleSystem* fire = static_cast<GFXParticleSystem*>(NewResource(Resource::kTypeParticleSystem, "Fire"));
    ASSERT_NE(fire, nullptr);
    fire->SetSystemUseSynchronousUpdate(true);
    // Without initial speed a new particle stays near its birth place and can be compared with a
    // fixed point.
    fire->SetParticleInitialSpeed(0.0f);
    Box box;
    EXPECT_FALSE(pSfx->ComputeBoundingBox(box));  // no emitter yet

    pObject->GetTransform().SetTranslation(Vector3(10.0f, 0.0f, 0.0f), kGlobalSpace);
    bool endsAtSection = false;
    // The missing name comes first, so Fire is found only if the loader reads past the skipped
    // record correctly. The last zero is the trail count, which version 52 expects.
    const RecordBytes body =
        RecordBytes().U8(2).Bytes(EmitterRecord("Missing").Get()).Bytes(EmitterRecord("Fire").Get()).U8(0);
    ASSERT_TRUE(LoadSection(*pSfx, body, 52, endsAtSection));
    EXPECT_TRUE(endsAtSection);
    ASSERT_EQ(pSfx->GetParticleEmitterCount(), 1u);  // the record without its system is skipped
    GFXParticleSystemInstance* emitter = pSfx->GetParticleEmitterAt(0);
    EXPECT_EQ(emitter->GetParticleSystem(), fire);
    // The skipped emitter is not written back, so the count byte drops from 2 to 1.
    EXPECT_EQ(SaveBytes(*pSfx), SectionBytes(RecordBytes().U8(1).Bytes(EmitterRecord("Fire").Get()).U8(0)));

    ResourceRefList list;
    EXPECT_TRUE(pSfx->SearchReferencedResources(Resource::kTypeAll, list, false, false));
    ASSERT_EQ(list.GetCount(), 1u);

    pSfx->OnObjectRunOneFrame(0.1f);  // the restart
    EXPECT_EQ(pSfx->GetFrameFlag(), 0);
    pSfx->OnObjectRunOneFrame(0.1f);
    EXPECT_EQ(pSfx->GetFrameFlag(), 1);
    // Must stop the test on failure, because element 0 is read next.
    ASSERT_GT(emitter->GetParticleCount(), 0);
    // Particles are born in world space through the object's transform.
    EXPECT_TRUE(VectorsNear(emitter->GetParticles()[0].vPosition, Vector3(11.0f, 2.0f, 3.0f), 0.1f));
    // False before any emitter, true now. The x of 11 is the object's 10 plus the record's 1, and
    // the box has to contain it.
    ASSERT_TRUE(pSfx->ComputeBoundingBox(box));
    EXPECT_LE(box.min.x, 11.0f);
    EXPECT_GE(box.max.x, 11.0f);

    // Drops the live particles and lowers the flag, while the emitter stays in the block and can
    // still be copied below.
    pSfx->OnObjectReinit();
    EXPECT_EQ(pSfx->GetFrameFlag(), 0);
    EXPECT_EQ(emitter->GetParticleCount(), 0);

    Object* copy = NewObject();
    ObjectSfxAttributes* copied = BlockOf(copy);
    // The target gets two emitters of its own first: ending with one shows that Copy replaces what
    // was there and does not add to it.
    ASSERT_NE(copied->CreateParticleEmitter(fire), nullptr);
    ASSERT_NE(copied->CreateParticleEmitter(fire), nullptr);
    EXPECT_TRUE(copied->Copy(pObject));
    ASSERT_EQ(copied->GetParticleEmitterCount(), 1u);
    EXPECT_EQ(copied->GetParticleEmitterAt(0)->GetPosition(), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(copied->GetParticleEmitterAt(0)->GetParticleSystem(), fire);
    copied->DestroyParticleEmitterAt(3);  // nothing there
    copied->DestroyParticleEmitterAt(0);
    EXPECT_EQ(copied->GetParticleEmitterCount(), 0u);
}

TEST_F(ObjectSfxAttributesTest, TrailsComeFromTheRecordAndRunWithTheObject) {
    GFXPolygonTrail* sword = static_cast<GFXPolygonTrail*>(NewResource(Resource::kTypeTrail, "Sword"));
    ASSERT_NE(sword, nullptr);
    sword->SetUseAutoStart(true);
    pObject->GetTransform().SetTranslation(Vector3(10.0f, 0.0f, 0.0f), kGlobalSpace);
    bool endsAtSection = false;
    // Two trails are announced after a zero emitter count. The first has no matching resource, so
    // the second shows that reading carries on correctly behind a skipped record.
    const RecordBytes body =
        RecordBytes().U8(0).U8(2).Bytes(TrailRecord("Missing").Get()).Bytes(TrailRecord("Sword").Get());
    ASSERT_TRUE(LoadSection(*pSfx, body, 52, endsAtSection));
    EXPECT_TRUE(endsAtSection);
    ASSERT_EQ(pSfx->GetPolygonTrailCount(), 1u);  // the record without its trail is skipped
    GFXPolygonTrailInstance* trail = pSfx->GetPolygonTrailAt(0);
    EXPECT_EQ(trail->GetPolygonTrail(), sword);
    EXPECT_EQ(SaveBytes(*pSfx), SectionBytes(RecordBytes().U8(0).U8(1).Bytes(TrailRecord("Sword").Get())));
    ResourceRefList list;
    EXPECT_TRUE(pSfx->SearchReferencedResources(Resource::kTypeTrail, list, false, false));
    ASSERT_EQ(list.GetCount(), 1u);

    // Only the anchors bound the object until segments live.
    Box box;
    // No frame has run yet, so the box is made of the anchors (0, 0, 0) and (0, 1, 0), moved by
    // the object's 10 along X.
    ASSERT_TRUE(pSfx->ComputeBoundingBox(box));
    EXPECT_TRUE(VectorsNear(box.min, Vector3(10, 0, 0), 1e-5f));
    EXPECT_TRUE(VectorsNear(box.max, Vector3(10, 1, 0), 1e-5f));
    pSfx->OnObjectRunOneFrame(0.15f);  // makes the ring
    EXPECT_EQ(pSfx->GetFrameFlag(), 0);
    pSfx->OnObjectRunOneFrame(0.15f);
    EXPECT_EQ(pSfx->GetFrameFlag(), 1);
    ASSERT_EQ(trail->GetSegmentCount(), 1);
    // Segments are sampled in world space through the object's transform.
    EXPECT_TRUE(VectorsNear(trail->GetSegment(0).vPoint1, Vector3(10, 1, 0), 1e-5f));
    // The segments already sampled stay at x = 10 while the anchors move on to x = 20, so the next
    // box has to span both.
    pObject->GetTransform().SetTranslation(Vector3(20.0f, 0.0f, 0.0f), kGlobalSpace);
    pSfx->OnObjectRunOneFrame(0.15f);
    ASSERT_TRUE(pSfx->ComputeBoundingBox(box));
    EXPECT_NEAR(box.min.x, 10.0f, 1e-5f);
    EXPECT_NEAR(box.max.x, 20.0f, 1e-5f);

    pSfx->OnObjectReinit();
    EXPECT_EQ(pSfx->GetFrameFlag(), 0);
    EXPECT_EQ(trail->GetSegmentCount(), 0);

    // One anchor changes after loading, so Copy must take the present values: (1, 2, 3) from here,
    // and (0, 1, 0) still from the record.
    trail->SetAnchor0(Vector3(1, 2, 3));
    Object* copy = NewObject();
    ObjectSfxAttributes* copied = BlockOf(copy);
    ASSERT_NE(copied->CreatePolygonTrail(sword), nullptr);
    ASSERT_NE(copied->CreatePolygonTrail(sword), nullptr);
    EXPECT_TRUE(copied->Copy(pObject));
    ASSERT_EQ(copied->GetPolygonTrailCount(), 1u);
    EXPECT_EQ(copied->GetPolygonTrailAt(0)->GetPolygonTrail(), sword);
    EXPECT_EQ(copied->GetPolygonTrailAt(0)->GetAnchor0(), Vector3(1, 2, 3));
    EXPECT_EQ(copied->GetPolygonTrailAt(0)->GetAnchor1(), Vector3(0, 1, 0));
    copied->DestroyPolygonTrailAt(3);  // nothing there
    copied->DestroyPolygonTrailAt(0);
    EXPECT_EQ(copied->GetPolygonTrailCount(), 0u);
}

TEST_F(ObjectSfxAttributesTest, FieldsActOnTheEmittersPresentWhenAdded) {
    GFXParticleSystem* still = static_cast<GFXParticleSystem*>(NewResource(Resource::kTypeParticleSystem, "Still"));
    ASSERT_NE(still, nullptr);
    still->SetSystemUseSynchronousUpdate(true);
    // One particle, without speed of its own, so a velocity found later is the work of a field.
    still->SetParticleMaxCount(1);
    still->SetParticleInitialyAlive(1.0f);
    still->SetParticleInitialSpeed(0.0f);
    still->SetParticleGenerationInitialDelay(1e-4f);
    pObject->GetTransform().SetTranslation(Vector3(10.0f, 0.0f, 0.0f), kGlobalSpace);
    // Has to exist before the attractor is added, because a new field is handed to the emitters
    // that the block holds at that moment.
    GFXParticleSystemInstance* first = pSfx->CreateParticleEmitter(still);
    ASSERT_NE(first, nullptr);

    ASSERT_EQ(pSfx->AddParticleAttractorField(0), 0);
    // Takes effect although it comes after the add, since the block and the emitter share one
    // field object.
    pSfx->SetParticleAttractorFieldLocalPointPosition(0, Vector3(1.0f, 0.0f, 0.0f));
    const GFXParticleAttractorField* attractor = pSfx->GetParticleAttractorFieldAt(0);
    ASSERT_EQ(first->GetFieldCount(), 1u);
    // One reference from the block and one from the first emitter.
    EXPECT_EQ(attractor->GetRefCount(), 2u);
    // A later emitter is not pushed by the fields already there.
    GFXParticleSystemInstance* second = pSfx->CreateParticleEmitter(still);
    EXPECT_EQ(second->GetFieldCount(), 0u);

    pSfx->OnObjectRunOneFrame(0.1f);  // the restart
    pSfx->OnObjectRunOneFrame(0.1f);
    ASSERT_EQ(first->GetParticleCount(), 1);
    ASSERT_EQ(second->GetParticleCount(), 1);
    // Born at the object's place (10, 0, 0) in world space, pulled towards the field's world point
    // (11, 0, 0): (1, 0, 0) x 0.1 / 2.
    EXPECT_TRUE(VectorsNear(first->GetParticles()[0].vPosition, Vector3(10, 0, 0), 1e-5f));
    EXPECT_TRUE(VectorsNear(first->GetParticles()[0].vVelocity, Vector3(0.05f, 0, 0), 1e-6f));
    EXPECT_EQ(second->GetParticles()[0].vVelocity, Vector3(0, 0, 0));

    // Removed, the field leaves the emitter and goes.
    ASSERT_EQ(pSfx->AddParticleVortexField(), 0);
    ASSERT_EQ(pSfx->AddParticleTurbulenceField(), 0);
    // The first emitter has all three fields; the second was made after the attractor and has the
    // two newer ones.
    EXPECT_EQ(first->GetFieldCount(), 3u);
    EXPECT_EQ(second->GetFieldCount(), 2u);
    // The second emitter does not hold this field. Its count of 1 after the vortex has gone shows
    // that it lost nothing here.
    pSfx->RemoveParticleAttractorField(0);
    EXPECT_EQ(first->GetFieldCount(), 2u);
    pSfx->RemoveAllParticleVortexFields();
    EXPECT_EQ(first->GetFieldCount(), 1u);
    EXPECT_EQ(second->GetFieldCount(), 1u);
    // The turbulence field goes with the object (ASan reports leaks).
}

TEST_F(ObjectSfxAttributesTest, ASceneSavedAndLoadedKeepsItsEmittersAndTrails) {
    GFXParticleSystem* fire = static_cast<GFXParticleSystem*>(NewResource(Resource::kTypeParticleSystem, "Fire"));
    ASSERT_NE(fire, nullptr);
    fire->SetSystemUseSynchronousUpdate(true);
    GFXPolygonTrail* wake = static_cast<GFXPolygonTrail*>(NewResource(Resource::kTypeTrail, "Wake"));
    ASSERT_NE(wake, nullptr);
    Object* torch = pScene->CreateObject(Object::kTypeSfx);
    ASSERT_NE(torch, nullptr);
    ObjectSfxAttributes* sfx = BlockOf(torch);
    // Each emitter and trail gets a different change, so the checks on the loaded scene can tell
    // them apart and also show that their order is kept.
    sfx->CreateParticleEmitter(fire)->SetPosition(Vector3(0.0f, 2.0f, 0.0f));
    sfx->CreateParticleEmitter(fire)->SetOrientation(Quaternion(0.0f, 1.0f, 0.0f, 0.0f));
    sfx->CreatePolygonTrail(wake)->SetAnchor0(Vector3(0.0f, 0.0f, 4.0f));
    sfx->CreatePolygonTrail(wake)->SetAnchor1(Vector3(1.0f, 0.0f, 0.0f));
    Velmora::Test::MemoryRecordFile file;
    ASSERT_TRUE(file.IsOpened());
    ASSERT_TRUE(pScene->Save(file.Get()));

    Scene* loaded = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
    ASSERT_NE(loaded, nullptr);
    // Saving leaves the file positioned after the data, so it goes back to the start before
    // loading.
    file.Rewind();
    EXPECT_TRUE(loaded->Load(file.Get(), 42));
    // The ID is kept through saving and loading, which makes it the way to find the torch's
    // counterpart.
    Object* copy = loaded->GetObject(torch->GetID());
    ASSERT_NE(copy, nullptr);
    ObjectSfxAttributes* copied = BlockOf(copy);
    ASSERT_EQ(copied->GetParticleEmitterCount(), 2u);
    EXPECT_EQ(copied->GetParticleEmitterAt(0)->GetParticleSystem(), fire);
    EXPECT_EQ(copied->GetParticleEmitterAt(0)->GetPosition(), Vector3(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(copied->GetParticleEmitterAt(1)->GetOrientation(), Quaternion(0.0f, 1.0f, 0.0f, 0.0f));
    ASSERT_EQ(copied->GetPolygonTrailCount(), 2u);
    EXPECT_EQ(copied->GetPolygonTrailAt(0)->GetPolygonTrail(), wake);
    EXPECT_EQ(copied->GetPolygonTrailAt(0)->GetAnchor0(), Vector3(0.0f, 0.0f, 4.0f));
    EXPECT_EQ(copied->GetPolygonTrailAt(1)->GetAnchor1(), Vector3(1.0f, 0.0f, 0.0f));
    // The trail does not start on its own: it stays stopped after loading.
    EXPECT_TRUE(copied->GetPolygonTrailAt(1)->HasState(GFXPolygonTrailInstance::kStateRestartPending));
    // They play where the loaded object is.
    copied->OnObjectRunOneFrame(0.1f);
    copied->OnObjectRunOneFrame(0.1f);
    // Both trails are stopped, so the flag comes from the emitters.
    EXPECT_EQ(copied->GetFrameFlag(), 1);
    loaded->Release();
}

TEST_F(ObjectSfxAttributesTest, TruncatedSectionsLoadCleanly) {
    // The counts announce 3 emitters and 2 trails, but one record of each follows, so the loader
    // runs into missing records even when nearly all the bytes are there.
    const std::vector<u8> full =
        SectionBytes(RecordBytes().U8(3).Bytes(EmitterRecord("Fire").Get()).U8(2).Bytes(TrailRecord("Sword").Get()));
    for (size_t size = 0; size < full.size(); ++size) {
        ObjectSfxAttributes sfx;
        // Even an empty input returns true: a cut section counts as a short one and not as a
        // failure.
        EXPECT_TRUE(LoadBytes(sfx, std::vector<u8>(full.begin(), full.begin() + size), 52)) << size;
        EXPECT_EQ(sfx.GetParticleEmitterCount(), 0u);
    }

    // With the system found, a record cut anywhere loads at most the emitters it holds whole, and
    // what does load saves and plays.
    ASSERT_NE(NewResource(Resource::kTypeParticleSystem, "Fire"), nullptr);
    ASSERT_NE(NewResource(Resource::kTypeTrail, "Sword"), nullptr);
    for (size_t size = 0; size < full.size(); ++size) {
        // The block now belongs to an object, which the frames run below need for placing the
        // effects.
        ObjectSfxAttributes* sfx = BlockOf(NewObject());
        EXPECT_TRUE(LoadBytes(*sfx, std::vector<u8>(full.begin(), full.begin() + size), 52)) << size;
        EXPECT_LE(sfx->GetParticleEmitterCount(), 3u);
        EXPECT_LE(sfx->GetPolygonTrailCount(), 1u);
        // The bytes are not compared; saving and the two frames just have to get through with a
        // partly loaded block.
        SaveBytes(*sfx);
        sfx->OnObjectRunOneFrame(0.1f);
        sfx->OnObjectRunOneFrame(0.1f);
    }
}

}  // namespace
