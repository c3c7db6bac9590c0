// The renderer's cost per object on Mesa's llvmpipe (640 x 480 through the headless EGL target): N
// lit, textured unit cubes of one material under one directional light, drawn through the renderer
// with draw-call batching on or off (BM_RendererCubes/N/batching), against a plain GL loop drawing
// the same cubes (the same vertex and index buffers, texture, filtering and light) with one
// model-view load and one draw per cube. The loop draws through the fixed-function pipeline
// (BM_PlainGLCubes/N/0/0), through the renderer's own vertex and fragment programs bound once for
// the frame (BM_PlainGLCubes/N/0/1), or with each draw counted by an occlusion query of its own,
// the query objects made once and their results not read (BM_PlainGLCubes/N/1/0): the driver's own
// cost of a query. Each iteration draws one frame and waits until it is finished. Counters:
// "gl_calls_per_cube", the GL calls a frame makes per cube beyond those of the same frame with
// every cube hidden, counted with the recording driver; "covered", the share of the picture's
// pixels whose depth the cubes wrote; "engine_pixels" and "plain_pixels", the pixels covered by a
// frame of the renderer and by one of the plain loop; "colour_difference", the largest difference
// of a colour channel between the two frames. A benchmark whose two frames cover other pixels (or
// none), or differ in colour by more than the rounding of the light's colour, fails: its reference
// does not draw the picture the renderer draws.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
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
// The largest difference of a colour channel allowed between the renderer's frame and the loop's:
// the renderer sends the light's colour times the material's as one colour, the loop as a product
// of two, and their roundings may differ by a step after the texture's doubling.
constexpr int kColourTolerance = 2;
const GFXColor kLightColor(0xE0E0E0FFu);
const GFXColor kCubeDiffuse(0xC0C0C0FFu);

// The kernel drawing off screen and a scene of count unit cubes spread through the view from 20 to
// 150 units away, sharing one box mesh and one material (a checker texture filtered bilinearly
// within its nearest mipmap, lit, without emission or ambient colour), under one directional light
// falling slantwise from above and behind the camera.
class CubesScene {
public:
    explicit CubesScene(u32 count) {
        Kernel* kernel = Kernel::GetInstance();
        bReady = kernel->Init(Kernel::kModeRuntime);
        pDevice = kernel->GetGFXDevice();
        bReady =
            bReady && pDevice &&
            pDevice->Init(0, 0, kCubesWidth, kCubesHeight, false, true, 0, false, nullptr, false, false, false, false);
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
        pMaterial->SetEmissiveColor(GFXColor(0x000000FFu));
        pMaterial->SetAmbientColor(GFXColor(0x000000FFu));
        pMaterial->SetTextureFilteringMode(GFXMaterial::kFilteringBilinear);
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

    void SetBatching(bool on) { pRenderer->SetUseBatching(on); }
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

    // The picture as it stands: the colour of each pixel and whether the cubes wrote its depth.
    struct Picture {
        std::vector<u8> aColours;
        std::vector<bool> aCovered;
        u64 iCovered = 0;
    };
    static Picture ReadPicture() {
        const size_t pixels = size_t(kCubesWidth) * kCubesHeight;
        Picture picture;
        std::vector<GLfloat> depths(pixels);
        picture.aColours.resize(pixels * 4);
        glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glDriver.glReadPixels(0, 0, kCubesWidth, kCubesHeight, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
        glDriver.glReadPixels(0, 0, kCubesWidth, kCubesHeight, GL_RGBA, GL_UNSIGNED_BYTE, picture.aColours.data());
        picture.aCovered.resize(pixels);
        for (size_t i = 0; i < pixels; ++i) {
            picture.aCovered[i] = depths[i] < 1.0f;
            picture.iCovered += picture.aCovered[i] ? 1 : 0;
        }
        return picture;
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

// The program of the target that the renderer's frame last bound before a draw, read from the
// frame's calls on the recording driver (the names are the device's own); 0 when there is none.
GLuint ProgramOfFrame(const std::vector<std::string>& calls, GLenum target) {
    GLuint found = 0;
    for (const std::string& call : calls) {
        if (call.compare(0, 5, "glDra") == 0 && found) return found;
        unsigned boundTarget = 0, name = 0;
        if (std::sscanf(call.c_str(), "glBindProgramARB(%u, %u)", &boundTarget, &name) == 2 && boundTarget == target &&
            name != 0)
            found = name;
    }
    return found;
}

// The same frame in plain GL over the buffers and texture the renderer made: the clear, the light,
// material, texture filtering and texture doubling set once, then per cube, nearest first as the
// renderer sorts opaque shapes (where two cubes meet at one depth the later draw wins), its
// model-view matrix and the draw. Through the fixed-function pipeline, or through the programs
// the renderer draws the cubes with, bound once (they read the same fixed-function light,
// material and matrices).
class PlainCubes {
public:
    PlainCubes(CubesScene& scene, bool enginePrograms) : oScene(scene) {
        // A frame through the renderer makes the device objects and leaves the camera's matrices.
        scene.DrawFrame();
        scene.Finish();
        if (enginePrograms) {
            Velmora::Test::RecordingGLDriver recorder;
            scene.DrawFrame();
            iVertexProgram = ProgramOfFrame(recorder.GetCalls(), GL_VERTEX_PROGRAM_ARB);
            iFragmentProgram = ProgramOfFrame(recorder.GetCalls(), GL_FRAGMENT_PROGRAM_ARB);
        }
        // The frame drawn on the recording driver left nothing in GL.
        if (GFXDeviceContext* context = GFXDeviceContext::GetCurrent()) context->ForgetSentState();
        const GFXMeshSubset* subset = scene.pCube->GetSubsetAt(0);
        pVertices = subset->GetVB();
        pIndices = subset->GetIB();
        iVertexBuffer = NameOf(pVertices->GetHardwareHandle());
        iIndexBuffer = pIndices ? NameOf(pIndices->GetHardwareHandle()) : 0;
        iTexture = NameOf(scene.pTexture->GetDeviceHandle());
        mProjection = scene.pDevice->oInput.mProjection;
        const Matrix44 view = scene.pDevice->oInput.mView;
        mView = view;
        for (u32 i = 0; i < scene.aPositions.size(); ++i) aOrder.push_back(i);
        // The camera stands at the origin.
        const auto squaredDistance = [&scene](u32 i) {
            const Vector3& at = scene.aPositions[i];
            return at.x * at.x + at.y * at.y + at.z * at.z;
        };
        std::stable_sort(aOrder.begin(), aOrder.end(),
                         [&](u32 a, u32 b) { return squaredDistance(a) < squaredDistance(b); });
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
        bReady = iVertexBuffer != 0 && iIndexBuffer != 0 && iTexture != 0 &&
                 (!enginePrograms || (iVertexProgram != 0 && iFragmentProgram != 0));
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
        // The light's colour carries the material's diffuse colour, as the renderer's programs read
        // the light's colour alone.
        const GLfloat diffuse[4] = {kLightColor.GetRed() / 255.0f * kCubeDiffuse.GetRed() / 255.0f,
                                    kLightColor.GetGreen() / 255.0f * kCubeDiffuse.GetGreen() / 255.0f,
                                    kLightColor.GetBlue() / 255.0f * kCubeDiffuse.GetBlue() / 255.0f, 1};
        const GLfloat white[4] = {1, 1, 1, 1};
        const GLfloat opaque[4] = {0, 0, 0, 1};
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
        glDriver.glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        glDriver.glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
        glDriver.glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
        glDriver.glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
        glDriver.glActiveTextureARB(GL_TEXTURE0);
        glDriver.glBindTexture(GL_TEXTURE_2D, iTexture);
        glDriver.glEnable(GL_TEXTURE_2D);
        // The material's bilinear filtering within the nearest mipmap, and the texel times the
        // lit colour doubled, as the renderer draws the material.
        glDriver.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glDriver.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glDriver.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
        glDriver.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
        glDriver.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_TEXTURE);
        glDriver.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
        glDriver.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_PRIMARY_COLOR_ARB);
        glDriver.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
        glDriver.glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 2);
        if (iVertexProgram) {
            glDriver.glEnable(GL_VERTEX_PROGRAM_ARB);
            glDriver.glBindProgramARB(GL_VERTEX_PROGRAM_ARB, iVertexProgram);
            glDriver.glEnable(GL_FRAGMENT_PROGRAM_ARB);
            glDriver.glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, iFragmentProgram);
            // The fragment program's alpha parameters: the material's full opacity.
            glDriver.glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 0, opaque);
        }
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
        for (const u32 i : aOrder) {
            if (!(oScene.aCubes[i]->GetFlags() & Object::kFlagVisible)) continue;
            glDriver.glLoadMatrixf(aModelViews[i].m);
            if (!aQueries.empty()) glDriver.glBeginQueryARB(GL_SAMPLES_PASSED_ARB, aQueries[i]);
            glDriver.glDrawElements(GL_TRIANGLES, count, type, nullptr);
            if (!aQueries.empty()) glDriver.glEndQueryARB(GL_SAMPLES_PASSED_ARB);
        }
        // What the frame changed goes back to GL's defaults, where the renderer expects it.
        if (iVertexProgram) {
            glDriver.glBindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
            glDriver.glDisable(GL_VERTEX_PROGRAM_ARB);
            glDriver.glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
            glDriver.glDisable(GL_FRAGMENT_PROGRAM_ARB);
        }
        glDriver.glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 1);
        glDriver.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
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
    GLuint iVertexProgram = 0;
    GLuint iFragmentProgram = 0;
    Matrix44 mProjection;
    Matrix44 mView;
    std::vector<Matrix44> aModelViews;
    std::vector<u32> aOrder;
    std::vector<GLuint> aQueries;
    GLfloat aLightDirection[4] = {};
    bool bReady = false;
};

// Compares a frame of the renderer with one of the plain loop: the pixels each covers and the
// largest colour difference among the pixels the cubes cover, as counters with the share of the
// side measured; false, with the benchmark failed, when they cover other pixels (or none) or their
// colours differ beyond the light's rounding.
bool ComparePictures(benchmark::State& state, CubesScene& scene, PlainCubes& plain, bool engineMeasured) {
    scene.DrawFrame();
    scene.Finish();
    const CubesScene::Picture engine = CubesScene::ReadPicture();
    plain.DrawFrame();
    glDriver.glFinish();
    const CubesScene::Picture reference = CubesScene::ReadPicture();
    int difference = 0;
    for (size_t i = 0; i < engine.aCovered.size(); ++i) {
        if (!engine.aCovered[i]) continue;
        for (size_t c = 0; c < 3; ++c) {
            const int d = std::abs(int(engine.aColours[i * 4 + c]) - int(reference.aColours[i * 4 + c]));
            difference = d > difference ? d : difference;
        }
    }
    state.counters["engine_pixels"] = double(engine.iCovered);
    state.counters["plain_pixels"] = double(reference.iCovered);
    state.counters["colour_difference"] = double(difference);
    state.counters["covered"] =
        double(engineMeasured ? engine.iCovered : reference.iCovered) / (double(kCubesWidth) * kCubesHeight);
    if (engine.iCovered == 0) {
        state.SkipWithError("the renderer's cubes cover no pixel");
        return false;
    }
    if (engine.aCovered != reference.aCovered) {
        state.SkipWithError("the plain loop covers other pixels than the renderer");
        return false;
    }
    if (difference > kColourTolerance) {
        state.SkipWithError("the plain loop's colours differ from the renderer's");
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
    scene.SetBatching(state.range(1) != 0);
    for (int i = 0; i < 2; ++i) scene.DrawFrame();
    scene.Finish();
    for (auto _ : state) {
        scene.DrawFrame();
        scene.Finish();
    }
    PlainCubes plain(scene, false);
    if (!plain.Ready()) {
        state.SkipWithError("the renderer made no device buffers for the cube");
        return;
    }
    if (!ComparePictures(state, scene, plain, true)) return;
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
    PlainCubes plain(scene, state.range(2) != 0);
    if (!plain.Ready()) {
        state.SkipWithError("the renderer made no device buffers or programs for the cube");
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
    if (!ComparePictures(state, scene, plain, false)) return;
    state.counters["gl_calls_per_cube"] = CallsPerCube(scene, [&] { plain.DrawFrame(); });
}

BENCHMARK(BM_RendererCubes)
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PlainGLCubes)
    ->Args({100, 0, 0})
    ->Args({1000, 0, 0})
    ->Args({10000, 0, 0})
    ->Args({1000, 0, 1})
    ->Args({10000, 0, 1})
    ->Args({1000, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
