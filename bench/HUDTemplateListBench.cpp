// HUD templates and lists. Instancing a template of 500 labels (each with its box, colours, flags
// and text) under an instance name and destroying the instance (BM_HUDTemplateInstance), against
// creating the same labels with CreateElement and their setters and destroying them
// (BM_HUDCreateElements). A list of 1,000 one-column rows scrolled by a row every frame and drawn
// by the renderer's HUD manager on Mesa's llvmpipe at 640 x 480 (BM_HUDListScrolled), against the
// visible rows' backgrounds and texts written straight with Draw2DRectangle and Draw2DText
// (BM_HUDListRowsDirect); each frame is waited for.
#include <benchmark/benchmark.h>

#include <string>

#include "EngineCore/HighLevel/Graphics/Draw/GFXDraw2DText.h"
#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/HighLevel/HUD/HUDTemplate.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "bench/BenchHUDDrawing.h"

using namespace Velmora::EngineCore;

namespace {

// This makes 25 columns by 20 rows in LabelPosition. A larger count would add rows past the top of
// the -1 to 1 range.
constexpr u32 kTemplateLabels = 500;
// The scrolling loop's step counts on this number: 0.0005 of 1,000 rows is half a row a frame, so
// changing one means changing the other.
constexpr u32 kListRows = 1000;
// A row is a tenth of the list, which fills the screen.
constexpr float kRowHeight = 0.1f;

std::string LabelName(u32 i) { return "label" + std::to_string(i); }
// The integer division picks the row and the remainder the column. Label 26 is column 1 of row 1,
// at (-0.92, -0.9), and the last, 499, is at (0.92, 0.9).
Vector2 LabelPosition(u32 i) { return Vector2(float(i % 25) * 0.08f - 1.0f, float(i / 25) * 0.1f - 1.0f); }

// The kernel (drawing off screen when asked), a tree and a font.
struct TemplateListBench {
    Kernel* pKernel = Kernel::GetInstance();
    // The device, renderer and font stay null unless Start is asked to draw, so only the two list
    // benchmarks may use them.
    GFXDevice* pDevice = nullptr;
    Renderer* pRenderer = nullptr;
    GFXFont* pFont = nullptr;
    HUDTree* pTree = nullptr;
    HUDTemplate* pTemplate = nullptr;

    // The kernel comes up before the tree is allocated. On false the caller must skip its loop,
    // and the destructor then releases whichever objects were made, which is why the pointers
    // start as null.
    bool Start(bool drawing) {
        if (!pKernel->Init(Kernel::kModeRuntime)) return false;
        if (!Alloc(pTree, true, "bench/HUDTemplateListBench", __LINE__, Memory::kCategoryHUD)) return false;
        if (!drawing) return true;
        return StartBenchHUDDrawing(*pKernel, pDevice, pRenderer, pFont);
    }
    // Needs a successful Start first. The values set here repeat those passed to the setters in
    // BM_HUDCreateElements, and the two must stay equal for the times to be comparable.
    bool MakeTemplate() {
        if (!HUDTemplate::Create(&pTemplate)) return false;
        for (u32 i = 0; i < kTemplateLabels; ++i) {
            HUDTemplate::ElementDesc* d = pTemplate->CreateElement(String(LabelName(i).c_str()), HUDElement::kTypeLabel);
            if (!d) return false;
            d->vPosition = LabelPosition(i);
            d->vSize = Vector2(0.07f, 0.08f);
            d->iOpacity = 255;
            d->iFlags = HUDElement::kFlagVisible | HUDElement::kFlagActive;
            d->cBackgroundColor = GFXColor(0x404040FFu);
            d->cForegroundColor = GFXColor(0xFFFFFFFFu);
            d->oLabel.sText = String(LabelName(i).c_str());
            d->oLabel.fHeight = 0.5f;
        }
        return true;
    }
    // Template, tree and font are released and the render target is unset while the kernel is
    // still up; Shutdown comes last. The kernel is a single shared instance, so each benchmark has
    // to shut it down before the next one calls Init.
    ~TemplateListBench() {
        if (pTemplate) pTemplate->Release();
        if (pTree) pTree->Release();
        if (pFont) pFont->Release();
        if (pDevice) pDevice->SetRenderTarget(nullptr);
        pKernel->Shutdown();
    }
};

}  // namespace

static void BM_HUDTemplateInstance(benchmark::State& state) {
    TemplateListBench bench;
    if (!bench.Start(false) || !bench.MakeTemplate()) {
        state.SkipWithError("no kernel");
        return;
    }
    // The template is filled before the loop, so only instancing and destroying are timed.
    // Destroying in the same round keeps the name "a" free and the tree from growing.
    for (auto _ : state) {
        bench.pTree->InstanciateTemplate(bench.pTemplate, "a");
        bench.pTree->DestroyTemplateInstance("a");
    }
}
BENCHMARK(BM_HUDTemplateInstance)->Unit(benchmark::kMillisecond);

static void BM_HUDCreateElements(benchmark::State& state) {
    TemplateListBench bench;
    if (!bench.Start(false)) {
        state.SkipWithError("no kernel");
        return;
    }
    HUDTree& tree = *bench.pTree;
    for (auto _ : state) {
        // Sorting is off while the labels are added and is done once after the last, instead of
        // being left on for 500 insertions.
        tree.EnableSortingByZOrder(false);
        for (u32 i = 0; i < kTemplateLabels; ++i) {
            // The names are formatted inside the timed loop, so that cost counts here, while the
            // template's names were built before its loop.
            const std::string name = LabelName(i);
            HUDElement* e = tree.CreateElement(HUDElement::kTypeLabel, ("a." + name).c_str());
            e->SetPosition(LabelPosition(i));
            e->SetSize(Vector2(0.07f, 0.08f));
            e->SetOpacity(255);
            e->SetVisible(true);
            e->SetActive(true);
            e->SetBackgroundColor(GFXColor(0x404040FFu));
            e->SetForegroundColor(GFXColor(0xFFFFFFFFu));
            e->SetText(String(name.c_str()));
            e->SetTextHeight(0.5f);
        }
        tree.EnableSortingByZOrder(true);
        tree.SortElementsByZOrder(true);
        // The labels were tagged "a.label0" to "a.label499", so the instance name "a" covers them
        // and both benchmarks end a round with the same call.
        tree.DestroyTemplateInstance("a");
    }
}
BENCHMARK(BM_HUDCreateElements)->Unit(benchmark::kMillisecond);

static void BM_HUDListScrolled(benchmark::State& state) {
    TemplateListBench bench;
    if (!bench.Start(true)) {
        state.SkipWithError("no device");
        return;
    }
    HUDElement* list = bench.pTree->CreateElement(HUDElement::kTypeList, nullptr);
    list->SetSize(Vector2(2.0f, 2.0f));
    list->ListSetItemsHeight(kRowHeight);
    list->ListSetVScrollBarWidth(0.05f);
    list->ListSetVScrollBarArrowsHeight(0.05f);
    list->ListSetTextFont(bench.pFont);
    list->ListSetTextHeight(0.5f);
    list->SetForegroundColor(GFXColor(0xFFFFFFFFu));
    list->ListSetItemsBackgroundColorEven(GFXColor(0x202020FFu));
    list->ListSetItemsBackgroundColorOdd(GFXColor(0x303030FFu));
    for (u32 i = 0; i < kListRows; ++i) list->ListAddItem(String(("row " + std::to_string(i)).c_str()), nullptr);
    u32 frame = 0;
    for (auto _ : state) {
        // Half a row further each frame, so that the first and last rows are cut.
        list->ListSetVScrollPos(float(frame++ % 1000) * 0.0005f);
        bench.pRenderer->GetHUDManager()->DrawTree(bench.pTree);
        bench.pRenderer->Draw(nullptr, true);
        // Waiting inside the loop puts the drawing itself in the measured time, not just the
        // handing over of commands.
        bench.pDevice->Flush(true);
    }
}
BENCHMARK(BM_HUDListScrolled)->Unit(benchmark::kMillisecond);

static void BM_HUDListRowsDirect(benchmark::State& state) {
    TemplateListBench bench;
    if (!bench.Start(true)) {
        state.SkipWithError("no device");
        return;
    }
    GFXDevice& device = *bench.pDevice;
    // The row height is a fraction of the list, and the screen is 2 units high, so 0.1 becomes 0.2
    // and ten rows fill it.
    const float rowHeight = kRowHeight * 2.0f;
    u32 frame = 0;
    for (auto _ : state) {
        if (!device.BeginScene(true, true, true) || !device.Draw2DBegin(false, 1.0f)) {
            state.SkipWithError("no frame");
            return;
        }
        // Integer division moves on one row every second frame, matching the list's half row a
        // frame: frames 0 and 1 start at row 0, frame 999 at row 499.
        const u32 first = (frame++ % 1000) / 2;
        // Eleven rows are written, as many as a list cut at both ends shows. The rows here are not
        // shifted by the half row, so the eleventh starts at -1, the bottom edge.
        for (u32 i = 0; i <= 10; ++i) {
            const float top = 1.0f - float(i) * rowHeight, bottom = top - rowHeight;
            const Vector2 p0(-1.0f, bottom), p1(0.95f, top);
            // The colour follows the row's own number, not its place on screen, so the stripes
            // move with the rows as in the list.
            device.Draw2DRectangle(p0, p1, 0.0f, true, GFXColor((first + i) & 1u ? 0x303030FFu : 0x202020FFu), 0,
                                   nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1, 1, 4);
            const std::string text = "row " + std::to_string(first + i);
            GFXDraw2DText::Draw(device, p0, p1, 0.0f, text.c_str(), false, false, bench.pFont, GFXColor(0xFFFFFFFFu), 0,
                                0.5f, 0, 0, false, 0.0f, 0.0f, 0xFFFF, GFXColor(0xFFFFFFFFu), 0, 0xFFFF, 0xFFFF, 0xFFFF,
                                0.0f, 0.0f, 0.0f, 0.0f, false, false, nullptr);
        }
        device.Draw2DEnd();
        device.EndScene();
        device.Flush(true);
    }
}
BENCHMARK(BM_HUDListRowsDirect)->Unit(benchmark::kMillisecond);
