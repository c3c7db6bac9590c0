// The renderer's cost per object on Mesa's llvmpipe (640 x 480 through the headless EGL target): N
// lit, textured unit cubes of one material under one directional light, drawn through the renderer
// (BM_RendererCubes/N), against a plain GL loop drawing the same cubes (the same vertex and index
// buffers, texture and light) with one model-view load and one draw per cube (BM_PlainGLCubes/N),
// and the same loop with each draw counted by an occlusion query of its own, the query objects
// made once and their results not read (BM_PlainGLCubes/N/1): the driver's own cost of a query.
// Each iteration draws one frame and waits until it is finished. Counters: "gl_calls_per_cube", the
// GL calls a frame makes per cube beyond those of the same frame with every cube hidden, counted
// with the recording driver; "covered", the share of the picture's pixels whose depth the cubes
// wrote; "engine_pixels" and "plain_pixels", the pixels covered by a frame of the renderer and by
// one of the plain loop, counted in both benchmarks: a benchmark whose two counts differ (or are 0)
// fails, since its reference does not draw the picture the renderer draws.
#include <benchmark/benchmark.h>

#include <vector>

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_HardwareObjects.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "bench/BenchCubePositions.h"
#include "tests/support/RecordingGLDriver.h"

using namespace Velmora::EngineCore;

namespace {

constexpr u16 kCubesWidth = 640;
constexpr u16 kCubesHeight = 480;
constexpr u16 kTextureSide = 64;
const GFXColor kLightColor(0xE0E0E0FFu);
const GFXColor kCubeDiffuse(0xC0C0C0FFu);

// The kernel drawing off screen and a scene of count unit cubes spread through the view from 20 to
// 150 units away, sharing one box mesh and one material (a checker texture, lit), under one
// directional light falling slantwise from above and behind the camera.
class CubesScene {
public:
    explicit CubesScene(u32 count) {
        Kernel* kernel = Kernel::GetInstance();
        bReady = kernel->Init(Kernel::kModeRuntime);
        pDevice = kernel->GetGFXDevice();
        bReady = bReady && pDevice &&
                 pDevice->Init(0, 0, kCubesWidth, kCubesHeight, false, true, 0, false, nullptr, false, false, false,
                               false);
        if (!bReady) return;
        GFXRenderTarget* target = pDevice->GetMainRenderTarget();
        kernel->SetMainRenderTarget(target);
        pDevice->SetRenderTarget(target);

        ResourceFactory* resources = kernel->GetResourceFactory();
        pTexture = static_cast<GFXTexture*>(resources->CreateTemporaryResource(Resource::kTypeTexture));
        pMaterial = static_cast<GFXMaterial*>(resources->CreateTemporaryResource(Resource::kTypeMaterial));
        pCube = static_cast<GFXMesh*>(resources->CreateTemporaryResource(Resource::kTypeMesh));
        bReady = pTexture && pMaterial && pCube;
        if (!bReady) return;
        // Without alpha: the cubes are opaque.
        std::vector<u8> checker(kTextureSide * kTextureSide * 3);
        for (u32 i = 0; i < kTextureSide * kTextureSide; ++i) {
            const bool light = (((i % kTextureSide) / 8) + ((i / kTextureSide) / 8)) % 2 == 0;
            checker[i * 3] = checker[i * 3 + 2] = light ? 0xF0 : 0x40;
            checker[i * 3 + 1] = light ? 0xC0 : 0x60;
        }
        bReady = pTexture->CreateFromMemory(GFXTexture::kFormatR8G8B8, GFXTexture::kUsageStatic, 0, kTextureSide,
                                            kTextureSide, 1, checker.data(), 0, 0);
        pMaterial->SetEffectMap0Texture(pTexture);
        pMaterial->SetDynLightingReceiver(true);
        pMaterial->SetDiffuseColor(kCubeDiffuse);
        bReady = bReady && GFXMeshGenerator::GetInstance()->GenerateBox(
                               pCube->CreateSubset(), Vector3(1.0f, 1.0f, 1.0f), Vector3(0.0f, 0.0f, 0.0f));
        if (!bReady) return;
        pCube->ComputeBoundingVolumes();

        pScene = kernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
        Object* camera = pScene->CreateObject(Object::kTypeCamera);
        camera->SetFlags(camera->GetFlags() | Object::kFlagVisible);
        pScene->SetActiveCamera(camera);
        pLight = pScene->CreateObject(Object::kTypeLight);
        pLight->SetFlags(pLight->GetFlags() | Object::kFlagVisible);
        auto* light = static_cast<ObjectLightAttributes*>(pLight->GetAttributes(Object::kTypeLight));
        light->SetType(ObjectLightAttributes::kTypeDirectional);
        light->SetFlags(ObjectLightAttributes::kFlagDynamic | ObjectLightAttributes::kFlagActive);
        light->SetColor(kLightColor);
        pLight->GetTransform().SetRotation(Quaternion().SetAngles(0.6f, 0.4f, 0.0f), kGlobalSpace);
        pLight->Update(true);

        for (const Vector3& at : Velmora::Bench::CubePositions(count)) {
            Object* shape = pScene->CreateObject(Object::kTypeShape);
            shape->SetFlags(shape->GetFlags() | Object::kFlagVisible);
            auto* attributes = static_cast<ObjectShapeAttributes*>(shape->GetAttributes(Object::kTypeShape));
            attributes->CreateMeshInstance(pCube);
            attributes->GetMeshInstance()->SetMaterial(0, pMaterial);
            shape->GetTransform().SetTranslation(at, kGlobalSpace);
            shape->Update(true);
            aCubes.push_back(shape);
            aPositions.push_back(at);
        }
        pRenderer = kernel->GetRenderer();
        bReady = pRenderer != nullptr;
    }
    ~CubesScene() {
        if (pScene) pScene->Release();
        if (pCube) pCube->Release();
        if (pMaterial) pMaterial->Release();
        if (pTexture) pTexture->Release();
        Kernel::GetInstance()->Shutdown();
    }
    bool Ready() const { return bReady; }

    void DrawFrame() { pRenderer->Draw(pScene, true); }
    void Finish() { pDevice->Flush(true); }

    void ShowCubes(bool shown) {
        for (Object* cube : aCubes) {
            const u32 flags = cube->GetFlags();
            cube->SetFlags(shown ? flags | Object::kFlagVisible : flags & ~u32(Object::kFlagVisible));
        }
    }

    // The direction towards the light, in the world.
    Vector3 LightDirection() const { return pLight->GetTransform().GetZAxis(kGlobalSpace); }

    // The pixels of the picture whose depth the cubes wrote.
    static u64 CoveredPixels() {
        std::vector<GLfloat> depths(size_t(kCubesWidth) * kCubesHeight);
        glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glDriver.glReadPixels(0, 0, kCubesWidth, kCubesHeight, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
        u64 covered = 0;
        for (const GLfloat depth : depths) covered += depth < 1.0f ? 1 : 0;
        return covered;
    }

    bool bReady = false;
    GFXDevice* pDevice = nullptr;
    GFXTexture* pTexture = nullptr;
    GFXMaterial* pMaterial = nullptr;
    GFXMesh* pCube = nullptr;
    Scene* pScene = nullptr;
    Object* pLight = nullptr;
    Renderer* pRenderer = nullptr;
    std::vector<Object*> aCubes;
    std::vector<Vector3> aPositions;
};

// The calls a frame makes per cube beyond those of the frame with every cube hidden; the frame is
// drawn on the recording driver, which reaches no GPU.
template <typename Frame>
double CallsPerCube(CubesScene& scene, const Frame& frame) {
    size_t calls[2] = {0, 0};
    for (const bool shown : {true, false}) {
        scene.ShowCubes(shown);
        Velmora::Test::RecordingGLDriver recorder;
        frame();
        calls[shown ? 0 : 1] = recorder.GetCalls().size();
    }
    scene.ShowCubes(true);
    if (scene.aCubes.empty()) return 0.0;
    return (double(calls[0]) - double(calls[1])) / double(scene.aCubes.size());
}

// The GL names of a device buffer.
GLuint NameOf(GFXHardwareHandle handle) { return handle ? GFXDeviceGL_GetHardwareObject(handle)->aGLNames[0] : 0; }

// The same frame in plain GL over the buffers and texture the renderer made: the clear, the
// fixed-function light and material set once, then per cube its model-view matrix and the draw.
class PlainCubes {
public:
    explicit PlainCubes(CubesScene& scene) : oScene(scene) {
        // A frame through the renderer makes the device objects and leaves the camera's matrices.
        scene.DrawFrame();
        scene.Finish();
        const GFXMeshSubset* subset = scene.pCube->GetSubsetAt(0);
        pVertices = subset->GetVB();
        pIndices = subset->GetIB();
        iVertexBuffer = NameOf(pVertices->GetHardwareHandle());
        iIndexBuffer = pIndices ? NameOf(pIndices->GetHardwareHandle()) : 0;
        iTexture = NameOf(scene.pTexture->GetDeviceHandle());
        mProjection = scene.pDevice->oInput.mProjection;
        const Matrix44 view = scene.pDevice->oInput.mView;
        mView = view;
        for (const Vector3& at : scene.aPositions) {
            Matrix44 model;
            model.CreateIdentity();
            model.m[12] = at.x;
            model.m[13] = at.y;
            model.m[14] = at.z;
            aModelViews.push_back(view * model);
        }
        const Vector3 direction = scene.LightDirection();
        aLightDirection[0] = direction.x;
        aLightDirection[1] = direction.y;
        aLightDirection[2] = direction.z;
        aLightDirection[3] = 0.0f;
        bReady = iVertexBuffer != 0 && iIndexBuffer != 0 && iTexture != 0;
    }
    ~PlainCubes() {
        if (!aQueries.empty()) glDriver.glDeleteQueriesARB(GLsizei(aQueries.size()), aQueries.data());
    }
    bool Ready() const { return bReady; }

    // Each cube's draw counted by a query of its own from now on; false without queries.
    bool CountSamples() {
        if (!glDriver.glGenQueriesARB) return false;
        aQueries.resize(aModelViews.size());
        glDriver.glGenQueriesARB(GLsizei(aQueries.size()), aQueries.data());
        return true;
    }

    void DrawFrame() {
        const GLfloat black[4] = {0, 0, 0, 1};
        const GLfloat diffuse[4] = {kLightColor.GetRed() / 255.0f * kCubeDiffuse.GetRed() / 255.0f,
                                    kLightColor.GetGreen() / 255.0f * kCubeDiffuse.GetGreen() / 255.0f,
                                    kLightColor.GetBlue() / 255.0f * kCubeDiffuse.GetBlue() / 255.0f, 1};
        const GLfloat white[4] = {1, 1, 1, 1};
        glDriver.glViewport(0, 0, kCubesWidth, kCubesHeight);
        glDriver.glDisable(GL_SCISSOR_TEST);
        glDriver.glDepthMask(GL_TRUE);
        glDriver.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDriver.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glDriver.glClearDepth(1.0);
        glDriver.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDriver.glEnable(GL_DEPTH_TEST);
        glDriver.glDepthFunc(GL_LEQUAL);
        glDriver.glEnable(GL_CULL_FACE);
        glDriver.glDisable(GL_BLEND);
        glDriver.glMatrixMode(GL_PROJECTION);
        glDriver.glLoadMatrixf(mProjection.m);
        glDriver.glMatrixMode(GL_MODELVIEW);
        glDriver.glLoadMatrixf(mView.m);
        glDriver.glEnable(GL_LIGHTING);
        glDriver.glEnable(GL_LIGHT0);
        glDriver.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
        glDriver.glLightfv(GL_LIGHT0, GL_POSITION, aLightDirection);
        glDriver.glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glDriver.glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
        glDriver.glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
        glDriver.glActiveTextureARB(GL_TEXTURE0);
        glDriver.glBindTexture(GL_TEXTURE_2D, iTexture);
        glDriver.glEnable(GL_TEXTURE_2D);
        glDriver.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        const GLsizei stride = pVertices->GetStride();
        const auto at = [](s8 offset) { return reinterpret_cast<const void*>(uintptr_t(offset)); };
        glDriver.glBindBufferARB(GL_ARRAY_BUFFER_ARB, iVertexBuffer);
        glDriver.glVertexPointer(3, GL_FLOAT, stride, at(pVertices->GetOffset(GFXVertexBuffer::kPosition)));
        glDriver.glNormalPointer(GL_FLOAT, stride, at(pVertices->GetOffset(GFXVertexBuffer::kNormal)));
        glDriver.glClientActiveTextureARB(GL_TEXTURE0);
        glDriver.glTexCoordPointer(2, GL_FLOAT, stride, at(pVertices->GetOffset(GFXVertexBuffer::kTexCoord0)));
        glDriver.glEnableClientState(GL_VERTEX_ARRAY);
        glDriver.glEnableClientState(GL_NORMAL_ARRAY);
        glDriver.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glDriver.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, iIndexBuffer);
        const GLenum type = pIndices->GetIndexSize() == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
        const GLsizei count = GLsizei(pIndices->GetDrawCount());
        for (size_t i = 0; i < aModelViews.size(); ++i) {
            if (!(oScene.aCubes[i]->GetFlags() & Object::kFlagVisible)) continue;
            glDriver.glLoadMatrixf(aModelViews[i].m);
            if (!aQueries.empty()) glDriver.glBeginQueryARB(GL_SAMPLES_PASSED_ARB, aQueries[i]);
            glDriver.glDrawElements(GL_TRIANGLES, count, type, nullptr);
            if (!aQueries.empty()) glDriver.glEndQueryARB(GL_SAMPLES_PASSED_ARB);
        }
        // What the frame changed goes back to GL's defaults, where the renderer expects it.
        glDriver.glDisableClientState(GL_VERTEX_ARRAY);
        glDriver.glDisableClientState(GL_NORMAL_ARRAY);
        glDriver.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDriver.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        glDriver.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
        glDriver.glDisable(GL_TEXTURE_2D);
        glDriver.glDisable(GL_LIGHTING);
        glDriver.glDisable(GL_LIGHT0);
        glDriver.glDisable(GL_DEPTH_TEST);
        glDriver.glDisable(GL_CULL_FACE);
    }

private:
    CubesScene& oScene;
    const GFXVertexBuffer* pVertices = nullptr;
    const GFXIndexBuffer* pIndices = nullptr;
    GLuint iVertexBuffer = 0;
    GLuint iIndexBuffer = 0;
    GLuint iTexture = 0;
    Matrix44 mProjection;
    Matrix44 mView;
    std::vector<Matrix44> aModelViews;
    std::vector<GLuint> aQueries;
    GLfloat aLightDirection[4] = {};
    bool bReady = false;
};

// Counts the pixels that a frame of the renderer and one of the plain loop cover, as counters
// with the share of the side measured; false, with the benchmark failed, when they differ or the
// cubes cover nothing.
bool CompareCoverage(benchmark::State& state, CubesScene& scene, PlainCubes& plain, bool engineMeasured) {
    scene.DrawFrame();
    scene.Finish();
    const u64 engine = CubesScene::CoveredPixels();
    plain.DrawFrame();
    glDriver.glFinish();
    const u64 reference = CubesScene::CoveredPixels();
    state.counters["engine_pixels"] = double(engine);
    state.counters["plain_pixels"] = double(reference);
    state.counters["covered"] = double(engineMeasured ? engine : reference) / (double(kCubesWidth) * kCubesHeight);
    if (engine == 0) {
        state.SkipWithError("the renderer's cubes cover no pixel");
        return false;
    }
    if (engine != reference) {
        state.SkipWithError("the plain loop covers other pixels than the renderer");
        return false;
    }
    return true;
}

void BM_RendererCubes(benchmark::State& state) {
    CubesScene scene(u32(state.range(0)));
    if (!scene.Ready()) {
        state.SkipWithError("no headless GL device");
        return;
    }
    for (int i = 0; i < 2; ++i) scene.DrawFrame();
    scene.Finish();
    for (auto _ : state) {
        scene.DrawFrame();
        scene.Finish();
    }
    PlainCubes plain(scene);
    if (!plain.Ready()) {
        state.SkipWithError("the renderer made no device buffers for the cube");
        return;
    }
    if (!CompareCoverage(state, scene, plain, true)) return;
    state.counters["gl_calls_per_cube"] = CallsPerCube(scene, [&] { scene.DrawFrame(); });
    // The frames drawn on the recording driver left nothing in GL.
    if (GFXDeviceContext* context = GFXDeviceContext::GetCurrent()) context->ForgetSentState();
}

void BM_PlainGLCubes(benchmark::State& state) {
    CubesScene scene(u32(state.range(0)));
    if (!scene.Ready()) {
        state.SkipWithError("no headless GL device");
        return;
    }
    PlainCubes plain(scene);
    if (!plain.Ready()) {
        state.SkipWithError("the renderer made no device buffers for the cube");
        return;
    }
    if (state.range(1) != 0 && !plain.CountSamples()) {
        state.SkipWithError("no occlusion queries");
        return;
    }
    // The loop changes the driver's state behind the device, which sends all again at its next frame.
    if (GFXDeviceContext* context = GFXDeviceContext::GetCurrent()) context->ForgetSentState();
    for (auto _ : state) {
        plain.DrawFrame();
        glDriver.glFinish();
    }
    if (!CompareCoverage(state, scene, plain, false)) return;
    state.counters["gl_calls_per_cube"] = CallsPerCube(scene, [&] { plain.DrawFrame(); });
}

BENCHMARK(BM_RendererCubes)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainGLCubes)
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
