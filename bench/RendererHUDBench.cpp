// The HUD's cost on Mesa's llvmpipe (640 x 480 through the headless EGL target): a HUD of 200
// components (labels, buttons, pictures and an edit box in a grid, each with its background,
// border and text) drawn by the renderer's HUD manager (BM_HUDManager), against the same
// rectangles, outlines and texts written straight with Draw2DRectangle and Draw2DText
// (BM_HUDDirect2D). Each iteration draws one frame and waits until it is finished.
#include <benchmark/benchmark.h>

#include <string>

#include "EngineCore/HighLevel/Graphics/Draw/GFXDraw2DText.h"
#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "bench/BenchHUDDrawing.h"

using namespace Velmora::EngineCore;

namespace {

// Two benchmarks draw the same grid of cells, each through its own HUDBench, which starts the
// kernel, device, font and tree and tears them down when it goes out of scope. One hands the tree
// to the HUD manager and lets the renderer draw a frame with no scene; the other opens a scene and
// a 2D pass on the device and paints each cell by hand. Both take positions and captions from
// Centre and Text, so a change to Start's layout or kinds must be repeated in the direct loop.
constexpr u32 kColumns = 20;
constexpr u32 kRows = 10;

// The kernel drawing off screen, a font and a tree of kColumns x kRows components.
struct HUDBench {
    Kernel* pKernel = Kernel::GetInstance();
    GFXDevice* pDevice = nullptr;
    Renderer* pRenderer = nullptr;
    GFXFont* pFont = nullptr;
    HUDTree* pTree = nullptr;

    // Stops at the first step that fails and leaves whatever was already made in the fields, where
    // the destructor finds it.
    bool Start() {
        if (!pKernel->Init(Kernel::kModeRuntime) || !StartBenchHUDDrawing(*pKernel, pDevice, pRenderer, pFont))
            return false;
        if (!Alloc(pTree, true, "bench/RendererHUDBench", __LINE__, Memory::kCategoryHUD)) return false;
        const HUDElement::Type kinds[3] = {HUDElement::kTypeLabel, HUDElement::kTypeButton, HUDElement::kTypePicture};
        for (u32 i = 0; i < kColumns * kRows; ++i) {
            // Element 0 is the edit box and the rest cycle by i % 3, so 1 is a button, 2 a picture
            // and 3 a label: 1 edit box, 66 labels, 67 buttons and 66 pictures.
            const HUDElement::Type type = i == 0 ? HUDElement::kTypeEdit : kinds[i % 3];
            HUDElement* e = pTree->CreateElement(type, nullptr);
            if (!e) return false;
            e->SetPosition(Centre(i));
            // Nine tenths of a cell: cells are 0.1 x 0.2, elements 0.09 x 0.18, so neighbours
            // never touch.
            e->SetSize(Vector2(1.8f / kColumns, 1.8f / kRows));
            e->SetFont(pFont);
            if (type == HUDElement::kTypeEdit)
                e->EditSetText(String("edit"));
            else if (type != HUDElement::kTypePicture)
                e->SetText(String(Text(i).c_str()));
        }
        return true;
    }
    // Cell centres in a space from -1 to 1 on both axes, filled row by row: i = 0 gives (-0.95,
    // -0.9) and i = 21, column 1 of row 1, gives (-0.85, -0.7).
    static Vector2 Centre(u32 i) {
        return Vector2(-1.0f + (float(i % kColumns) + 0.5f) * 2.0f / kColumns,
                       -1.0f + (float(i / kColumns) + 0.5f) * 2.0f / kRows);
    }
    static std::string Text(u32 i) { return "item " + std::to_string(i); }
    // The null checks cover a Start that stopped halfway. The kernel goes last, after what was
    // made under it.
    ~HUDBench() {
        if (pTree) pTree->Release();
        if (pFont) pFont->Release();
        if (pDevice) pDevice->SetRenderTarget(nullptr);
        pKernel->Shutdown();
    }
};

}  // namespace

static void BM_HUDManager(benchmark::State& state) {
    HUDBench bench;
    if (!bench.Start()) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) {
        bench.pRenderer->GetHUDManager()->DrawTree(bench.pTree);
        bench.pRenderer->Draw(nullptr, true);
        bench.pDevice->Flush(true);
    }
}
BENCHMARK(BM_HUDManager)->Unit(benchmark::kMillisecond);

static void BM_HUDDirect2D(benchmark::State& state) {
    HUDBench bench;
    if (!bench.Start()) {
        state.SkipWithError("no device");
        return;
    }
    GFXDevice& device = *bench.pDevice;
    // Half of the size Start gives the elements, 0.045 x 0.09, since the corners are measured from
    // the centre.
    const Vector2 half(0.9f / kColumns, 0.9f / kRows);
    for (auto _ : state) {
        // SkipWithError does not leave the loop by itself, so the return is needed.
        if (!device.BeginScene(true, true, true) || !device.Draw2DBegin(false, 1.0f)) {
            state.SkipWithError("no frame");
            return;
        }
        for (u32 i = 0; i < kColumns * kRows; ++i) {
            const Vector2 c = HUDBench::Centre(i);
            const Vector2 p0(c.x - half.x, c.y - half.y), p1(c.x + half.x, c.y + half.y);
            device.Draw2DRectangle(p0, p1, 0.0f, true, GFXColor(0x444444A3u), 0, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                   0.0f, 1.0f, 1.0f, 1, 1, 4);
            // Cells with i % 3 == 2 stand for the pictures and get no text, which leaves 134 texts
            // for 200 cells.
            if (i % 3 != 2 || i == 0) {
                const std::string text = i == 0 ? std::string("edit") : HUDBench::Text(i);
                GFXDraw2DText::Draw(device, p0, p1, 0.0f, text.c_str(), false, false, bench.pFont,
                                    GFXColor(0xFFFFFFFFu), 0, 0.5f, 0, 0, false, 0.0f, 0.0f, 0xFFFF,
                                    GFXColor(0xFFFFFFFFu), 0, 0xFFFF, 0xFFFF, 0xFFFF, 0.0f, 0.0f, 0.0f, 0.0f, false,
                                    false, nullptr);
            }
            device.Draw2DRectangle(p0, p1, 0.0f, false, GFXColor(0x000000FFu), 0, nullptr, 0.0f, 0.0f, 0.0f, 0.0f,
                                   0.0f, 0.0f, 1.0f, 1.0f, 1, 1, 4);
        }
        device.Draw2DEnd();
        device.EndScene();
        device.Flush(true);
    }
}
BENCHMARK(BM_HUDDirect2D)->Unit(benchmark::kMillisecond);
