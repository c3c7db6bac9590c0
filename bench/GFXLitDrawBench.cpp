// Lit draws per second on Mesa's llvmpipe: a small quad drawn through the device's lit mesh draw
// with one light in one pass, and with two lights split over two passes (one light per pass),
// against a direct-GL loop that makes the same fixed-function calls (the light, the material
// colours, blending for the second pass, the draw) with nothing cached or checked (wall-clock
// time: llvmpipe rasterises on threads).
#include <benchmark/benchmark.h>

#include "EngineCore/LowLevel/Core/Memory/RefCounter.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXResourceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_HardwareObjects.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"

using namespace Velmora::EngineCore;

namespace {

constexpr int kSize = 64;
constexpr int kDrawsPerBatch = 64;

// Stands for the material resource, which the device only holds by reference.
struct Holder : RefCounter {
    void Release() override {}
};

// The device on its headless window, fixed-function, with a quad of positions, normals and
// texture coordinates (a quarter of the surface) and two directional lights.
class LitQuad {
public:
    LitQuad() {
        Log::Enable(false);
        bReady = oDevice.Init(0, 0, kSize, kSize, false, true, 0, false, nullptr, false, false, false, false) &&
                 oDevice.SetRenderTarget(oDevice.GetMainRenderTarget());
        Log::Enable(true);
        if (!bReady) return;
        GFXResourceContext::SetDevice(&oDevice);
        typedef GFXVertexBuffer VB;
        bReady = VB::Create(VB::kFormatPositionNormalTex, VB::kUsageStatic, 0, 6, &pQuad) &&
                 pQuad->Lock(VB::kLockWrite, 0, 0, VB::kLockOptionNone);
        if (!bReady) return;
        const float corners[6][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f},
                                     {-0.5f, -0.5f}, {0.5f, 0.5f},  {-0.5f, 0.5f}};
        for (u32 i = 0; i < 6; ++i) {
            const float position[3] = {corners[i][0], corners[i][1], 0.0f};
            const float normal[3] = {0.0f, 0.0f, 1.0f};
            for (u32 c = 0; c < 3; ++c) {
                pQuad->GetLockedComponent<float>(VB::kPosition, i)[c] = position[c];
                pQuad->GetLockedComponent<float>(VB::kNormal, i)[c] = normal[c];
            }
        }
        pQuad->Unlock();
        oDevice.oInput.bProgrammableVertex = oDevice.oInput.bProgrammableFragment = 0;
        oDevice.SetDepthBufferAcces(false, false);
        GFXDevice::DrawMaterial material = {};
        material.iOpacity = 255;
        material.cEmissive = GFXColor(0x101010FFu);
        material.cDiffuse = GFXColor(0x808080FFu);
        material.cSpecular = GFXColor(0x000000FFu);
        oDevice.SetCurrentMaterial(&oMaterial, &material);
        oDevice.SetCurrentVertexBuffer(pQuad);
        for (GFXLight& light : aLights)
            light = {GFXLight::kTypeDirectional, 0, Vector3(0, 0, -1), 0.0f, GFXColor(0x404040FFu)};
    }
    ~LitQuad() {
        oDevice.ReleaseDrawResources();
        if (pQuad) pQuad->Release();
        GFXResourceContext::Clear();
        Log::Enable(false);
        oDevice.Shutdown();
        Log::Enable(true);
    }
    bool IsReady() const { return bReady; }
    // Lights: 1 or 2; with lightsPerPass 1 each light takes its own pass.
    void SetLights(u32 count, u32 lightsPerPass) {
        oDevice.EmptyLightLists();
        for (u32 i = 0; i < count; ++i) oDevice.AddLight(&aLights[i]);
        oDevice.oInternal.aLightsPerPass[3] = lightsPerPass;
    }
    bool Draw() { return oDevice.Draw(false, false, false, 1.0f, 0.0f, 1.0f); }
    const u32* QuadNames() const { return GFXDeviceGL_GetHardwareObject(pQuad->GetHardwareHandle())->aGLNames; }
    u32 Stride() const { return pQuad->GetStride(); }
    GFXDevice& Device() { return oDevice; }

private:
    GFXDevice oDevice;
    Holder oMaterial;
    GFXVertexBuffer* pQuad = nullptr;
    GFXLight aLights[2];
    bool bReady = false;
};

void ThroughDraw(benchmark::State& state, u32 lights) {
    LitQuad quad;
    if (!quad.IsReady()) {
        state.SkipWithError("no headless GL device");
        return;
    }
    quad.SetLights(lights, 1);
    for (auto _ : state) {
        for (int i = 0; i < kDrawsPerBatch; ++i) benchmark::DoNotOptimize(quad.Draw());
        glDriver.glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kDrawsPerBatch);
}

// The calls of each pass made directly: the light, the material colours, the blending of the
// passes over the first, the streams and the draw.
void DirectGL(benchmark::State& state, u32 passes) {
    LitQuad quad;
    if (!quad.IsReady()) {
        state.SkipWithError("no headless GL device");
        return;
    }
    GFXDeviceContext* context = GFXDeviceContext::GetCurrent();
    context->ApplyChanges();
    const GLfloat black[4] = {0, 0, 0, 1}, grey[4] = {0.5f, 0.5f, 0.5f, 1}, emission[4] = {0.06f, 0.06f, 0.06f, 1};
    const GLfloat light[4] = {0.25f, 0.25f, 0.25f, 1}, direction[4] = {0, 0, 1, 0};
    const u32 stride = quad.Stride();
    glDriver.glMatrixMode(GL_MODELVIEW);
    glDriver.glLoadIdentity();
    glDriver.glEnable(GL_LIGHTING);
    glDriver.glEnable(GL_LIGHT0);
    for (auto _ : state) {
        for (int i = 0; i < kDrawsPerBatch; ++i) {
            for (u32 pass = 0; pass < passes; ++pass) {
                glDriver.glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, pass ? black : emission);
                glDriver.glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, grey);
                glDriver.glLightfv(GL_LIGHT0, GL_POSITION, direction);
                glDriver.glLightfv(GL_LIGHT0, GL_DIFFUSE, light);
                if (pass) {
                    glDriver.glEnable(GL_BLEND);
                    glDriver.glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                } else {
                    glDriver.glDisable(GL_BLEND);
                }
                glDriver.glBindBufferARB(GL_ARRAY_BUFFER_ARB, quad.QuadNames()[0]);
                glDriver.glEnableClientState(GL_VERTEX_ARRAY);
                glDriver.glEnableClientState(GL_NORMAL_ARRAY);
                glDriver.glVertexPointer(3, GL_FLOAT, GLsizei(stride), nullptr);
                glDriver.glNormalPointer(GL_FLOAT, GLsizei(stride), reinterpret_cast<const void*>(12));
                glDriver.glDrawArrays(GL_TRIANGLES, 0, 6);
                glDriver.glDisableClientState(GL_NORMAL_ARRAY);
                glDriver.glDisableClientState(GL_VERTEX_ARRAY);
                glDriver.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
            }
        }
        glDriver.glFinish();
    }
    glDriver.glDisable(GL_LIGHTING);
    glDriver.glDisable(GL_BLEND);
    context->ForgetSentState();
    state.SetItemsProcessed(state.iterations() * kDrawsPerBatch);
}

void BM_LitDraw_OnePass(benchmark::State& state) { ThroughDraw(state, 1); }
void BM_LitDraw_TwoPasses(benchmark::State& state) { ThroughDraw(state, 2); }
void BM_LitDraw_DirectGL_OnePass(benchmark::State& state) { DirectGL(state, 1); }
void BM_LitDraw_DirectGL_TwoPasses(benchmark::State& state) { DirectGL(state, 2); }

BENCHMARK(BM_LitDraw_OnePass)->UseRealTime();
BENCHMARK(BM_LitDraw_TwoPasses)->UseRealTime();
BENCHMARK(BM_LitDraw_DirectGL_OnePass)->UseRealTime();
BENCHMARK(BM_LitDraw_DirectGL_TwoPasses)->UseRealTime();

}  // namespace
