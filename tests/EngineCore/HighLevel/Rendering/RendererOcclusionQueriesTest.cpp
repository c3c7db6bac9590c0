// The occlusion manager's bookkeeping over frames, with the driver's answers faked: hidden counts
// per reading, late results read at a later setup with nothing submitted meanwhile, the size
// limit of the objects tested, the counts emptied without occluders, the queries pooled per
// camera and destroyed with the camera's occlusion data.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/EngineCore/HighLevel/Rendering/RendererOcclusionFixture.h"
#include "tests/support/RecordingGLDriver.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::RecordingGLDriver;

class RendererOcclusionQueries : public RendererOcclusionFixture {
protected:
    void SetUp() override {
        RendererOcclusionFixture::SetUp();
        pDriver.reset(new RecordingGLDriver());
        GFXDeviceContext::GetCurrent()->ForgetSentState();
        ASSERT_TRUE(pDevice->BeginScene(false, false, false));
    }
    void TearDown() override {
        if (pDevice && pDevice->oInput.bInScene) pDevice->EndScene();
        if (pCamera) Camera(pCamera).ClearOcclusionData();
        pDriver.reset();
        if (GFXDeviceContext* context = GFXDeviceContext::GetCurrent()) context->ForgetSentState();
        RendererOcclusionFixture::TearDown();
    }

    // One frame of the camera as the renderer runs it: the results read at the display-list
    // setup, the object handed over as a candidate and the occluders flag raised as the shapes
    // walk does, then the submission of the opaque pass. The queries begun in the frame.
    size_t Frame(Object* camera, Object* object, bool occludersInView = true) {
        ObjectCameraAttributes& view = Camera(camera);
        pOcclusion->CollectResults(&view);
        pOcclusion->AddQuery(&view, object);
        if (occludersInView && !view.GetOcclusionData().bCollecting) view.GetOcclusionData().bOccludersInView = true;
        const size_t before = pDriver->GetCalls("glBeginQueryARB").size();
        pOcclusion->SubmitQueries(&view);
        return pDriver->GetCalls("glBeginQueryARB").size() - before;
    }

    std::unique_ptr<RecordingGLDriver> pDriver;
};

// Each step answers the query of the frame before (available or not yet, with its sample count),
// then reads: whether the object is culled after the reading, and whether a query was submitted
// in that frame.
TEST_F(RendererOcclusionQueries, HiddenCountsOverFrames) {
    struct Step {
        bool bAvailable;
        u32 iSamples;
        bool bCulled;
        bool bQueried;
    };
    struct Case {
        const char* sName;
        std::vector<Step> aSteps;
    };
    const Case cases[] = {
        {"hidden once, then visible: never culled",
         {{true, 0, false, true}, {true, 40, false, true}, {true, 0, false, true}, {true, 40, false, true}}},
        {"hidden twice: culled until a reading finds it visible, and tested all along",
         {{true, 0, false, true}, {true, 0, true, true}, {true, 0, true, true}, {true, 1, false, true}}},
        {"a late result is read at a later setup, with no queries meanwhile",
         {{true, 0, false, true}, {false, 0, false, false}, {false, 0, false, false}, {true, 0, true, true}}},
    };
    for (const Case& c : cases) {
        Object* object = AddShape(Vector3(0.0f, 0.0f, -5.0f));
        EXPECT_EQ(Frame(pCamera, object), 1u) << c.sName;
        for (size_t i = 0; i < c.aSteps.size(); ++i) {
            const Step& step = c.aSteps[i];
            for (const GLuint query : pDriver->GetLiveQueries())
                pDriver->SetQueryResult(query, step.bAvailable, step.iSamples);
            const size_t queried = Frame(pCamera, object);
            EXPECT_EQ(Culled(object), step.bCulled) << c.sName << ", step " << i;
            EXPECT_EQ(queried, step.bQueried ? 1u : 0u) << c.sName << ", step " << i;
        }
        // One query object serves every frame; no result was ever waited for.
        EXPECT_EQ(pDriver->GetLiveQueries().size(), 1u) << c.sName;
        EXPECT_EQ(pDriver->GetBlockingQueryReads(), 0u) << c.sName;
        Camera(pCamera).ClearOcclusionData();
        Remove(object);
    }
}

// Several candidates, some answered late: the boxes drawn one per query, the reading stopped at
// the first late result and gone on from there, each object counted once per reading.
TEST_F(RendererOcclusionQueries, ReadingResumesWhereTheLateResultStopped) {
    Object* objects[3] = {AddShape(Vector3(-1.0f, 0.0f, -5.0f)), AddShape(Vector3(0.0f, 0.0f, -5.0f)),
                          AddShape(Vector3(1.0f, 0.0f, -5.0f))};
    ObjectCameraAttributes& view = Camera(pCamera);
    for (Object* object : objects) pOcclusion->AddQuery(&view, object);
    Occlusion().bOccludersInView = true;
    pDriver->ClearCalls();
    pOcclusion->SubmitQueries(&view);
    ASSERT_EQ(Occlusion().oSubmittedQueries.GetCount(), 3u);
    // One draw of the unit box per candidate, in candidate order, each scaled and moved onto the
    // object's box and inside the query of the same position.
    const std::vector<std::string> begins = pDriver->GetCalls("glBeginQueryARB");
    const std::vector<std::string> moves = pDriver->GetCalls("glMultMatrixf");
    ASSERT_EQ(begins.size(), 3u);
    ASSERT_EQ(moves.size(), 3u);
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_EQ(begins[i], RecordingGLDriver::Call("glBeginQueryARB", GL_SAMPLES_PASSED_ARB, i + 1));
        const float x = objects[i]->GetBoundingSphere().center.x;
        EXPECT_EQ(moves[i], RecordingGLDriver::Call(
                                "glMultMatrixf", std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, -5, 1}));
    }
    EXPECT_EQ(pDriver->GetCalls("glEndQueryARB").size(), 3u);
    EXPECT_FALSE(pDevice->SubmitInstancedOcclusionQueries(0, nullptr, nullptr));
    // One box alone, outside any query, with the box transform as the model matrix after the view;
    // fixed-function, as the recording driver makes no programs.
    pDriver->ClearCalls();
    const u8 programs[2] = {pDevice->oInput.bProgrammableVertex, pDevice->oInput.bProgrammableFragment};
    pDevice->oInput.bProgrammableVertex = pDevice->oInput.bProgrammableFragment = 0;
    pOcclusion->DrawObjectAABox(objects[2]);
    pDevice->oInput.bProgrammableVertex = programs[0];
    pDevice->oInput.bProgrammableFragment = programs[1];
    EXPECT_TRUE(pDriver->GetCalls("glBeginQueryARB").empty());
    EXPECT_EQ(pDriver->GetCalls("glMultMatrixf"),
              std::vector<std::string>{RecordingGLDriver::Call(
                  "glMultMatrixf", std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, -5, 1})});
    EXPECT_EQ(pDriver->GetCalls("glDrawArrays").size() + pDriver->GetCalls("glDrawElements").size() +
                  pDriver->GetCalls("glDrawRangeElementsEXT").size(),
              1u);
    // Read in the submitted table's order: the second one is late.
    GLuint names[3];
    for (u32 i = 0; i < 3; ++i) names[i] = GLuint(Occlusion().oSubmittedQueries.GetValueAt(i));
    pDriver->SetQueryResult(names[0], true, 0);
    pDriver->SetQueryResult(names[1], false, 0);
    pDriver->SetQueryResult(names[2], true, 0);
    pOcclusion->CollectResults(&view);
    EXPECT_TRUE(Occlusion().bCollecting);
    EXPECT_EQ(Occlusion().iResumeIndex, 1u);
    EXPECT_EQ(Occlusion().oHiddenObjects.GetCount(), 1u);
    // A candidate offered meanwhile is ignored.
    pOcclusion->AddQuery(&view, objects[0]);
    EXPECT_EQ(Occlusion().aCandidates.GetCount(), 0u);

    pDriver->SetQueryResult(names[1], true, 7);
    pOcclusion->CollectResults(&view);
    EXPECT_FALSE(Occlusion().bCollecting);
    EXPECT_EQ(Occlusion().iResumeIndex, 0u);
    EXPECT_EQ(Occlusion().oSubmittedQueries.GetCount(), 0u);
    u32 hidden = 0;
    for (Object* object : objects) hidden += HiddenCount(object);
    EXPECT_EQ(hidden, 2u);
    EXPECT_EQ(pDriver->GetBlockingQueryReads(), 0u);
}

// Objects whose bounding sphere radius is above half the maximum size get no query: a radius just
// under 5000 is over the limit of 9999 (4999.5) and within that of 10000.
TEST_F(RendererOcclusionQueries, OnlyObjectsWithinTheMaximumSizeAreTested) {
    const float side = 2.0f * 4999.9f / std::sqrt(3.0f);
    Object* object = AddShape(Vector3(0.0f, 0.0f, -9000.0f), BoxMesh(Vector3(side, side, side)));
    const float radius = object->GetBoundingSphere().radius;
    ASSERT_GT(radius, 4999.5f);
    ASSERT_LE(radius, 5000.0f);
    EXPECT_EQ(pOcclusion->GetOccludeeMaxSize(), 9999.0f);
    EXPECT_EQ(Frame(pCamera, object), 0u);
    pOcclusion->SetOccludeeMaxSize(10000.0f);
    EXPECT_EQ(Frame(pCamera, object), 1u);
}

// Without an occluder in view nothing is submitted and the hidden counts are emptied, so nothing
// stays culled; nor is anything submitted or kept with culling switched off.
TEST_F(RendererOcclusionQueries, NoOccluderInViewOrCullingOffEmptiesTheCounts) {
    Object* object = AddShape(Vector3(0.0f, 0.0f, -5.0f));
    for (const bool occludersInView : {false, true}) {
        Frame(pCamera, object);
        for (int reading = 0; reading < 2; ++reading) {
            pDriver->SetQueryResult(*pDriver->GetLiveQueries().begin(), true, 0);
            Frame(pCamera, object);
        }
        ASSERT_TRUE(Culled(object));
        if (occludersInView) {
            pOcclusion->Enable(false);
            EXPECT_FALSE(Culled(object));
        }
        pDriver->SetQueryResult(*pDriver->GetLiveQueries().begin(), true, 0);
        EXPECT_EQ(Frame(pCamera, object, occludersInView), 0u);
        EXPECT_EQ(Occlusion().oHiddenObjects.GetCount(), 0u);
        pOcclusion->Enable(true);
        EXPECT_FALSE(Culled(object));
    }
}

// The queries of a camera are destroyed when it changes scene, and when its attributes go away.
TEST_F(RendererOcclusionQueries, CameraQueriesAreDestroyedOnSceneChangeAndWithTheCamera) {
    Object* object = AddShape(Vector3(0.0f, 0.0f, -5.0f));
    Object* camera = AddObjectAt(Object::kTypeCamera, Vector3(0.0f, 0.0f, 0.0f), Object::kFlagVisible);
    ASSERT_EQ(Frame(camera, object), 1u);
    ASSERT_EQ(pDriver->GetLiveQueries().size(), 1u);
    camera->AddRef();
    ASSERT_TRUE(pScene->RemoveObject(camera, false));
    EXPECT_TRUE(pDriver->GetLiveQueries().empty());
    const ObjectCameraAttributes::OcclusionData& data = Camera(camera).GetOcclusionData();
    EXPECT_EQ(data.aQueryPool.GetCount(), 0u);
    EXPECT_EQ(data.oSubmittedQueries.GetCount(), 0u);
    EXPECT_EQ(data.aCandidates.GetCount(), 0u);
    camera->Release();

    {
        ObjectCameraAttributes attributes;
        GFXDevice::HardwareHandle query = 0;
        ASSERT_TRUE(pDevice->CreateOcclusionQuery(query));
        attributes.GetOcclusionData().aQueryPool.Add(query);
        ASSERT_EQ(pDriver->GetLiveQueries().size(), 1u);
    }
    EXPECT_TRUE(pDriver->GetLiveQueries().empty());
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
