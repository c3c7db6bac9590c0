// A user's HUD input update over 1,000 components when nothing happens (no key, no move, no
// button: the frame's common case), beside a bare walk over the same component array reading each
// component's flags as the yardstick. The update takes the device's 256 keys, mouse and joypads,
// checks the focus and finds what lies under the cursor.
#include <benchmark/benchmark.h>

#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"

using namespace Velmora::EngineCore;

namespace {

constexpr u32 kComponentCount = 1000;

class BenchHUD {
public:
    BenchHUD() {
        Kernel::GetInstance()->Init(Kernel::kModeRuntime);
        INPDevice* input = Kernel::GetInstance()->GetINPDevice();
        input->Init();
        input->EnableKeyboardHandling();
        input->EnableMouseHandling();
        Alloc(pTree, true, "bench/HUDInput", __LINE__, Memory::kCategoryHUD);
        for (u32 i = 0; i < kComponentCount; ++i) {
            HUDElement* element = pTree->CreateElement(HUDElement::kTypeButton, nullptr);
            // Small buttons in a grid, none under the cursor at the window's centre.
            element->SetPosition(Vector2(-0.95f + 0.06f * float(i % 30), -0.95f + 0.06f * float(i / 30)));
            element->SetSize(Vector2(0.01f, 0.01f));
        }
    }
    ~BenchHUD() {
        pTree->Release();
        Kernel::GetInstance()->Shutdown();
    }
    HUDTree* pTree = nullptr;
};

void BM_HUDUpdateFromInputNoInput(benchmark::State& state) {
    BenchHUD hud;
    for (auto _ : state) {
        hud.pTree->UpdateFromInput(false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HUDUpdateFromInputNoInput)->Unit(benchmark::kMicrosecond);

void BM_HUDComponentWalk(benchmark::State& state) {
    BenchHUD hud;
    const HUDTree::ElementList& elements = hud.pTree->GetTopLevelElements();
    for (auto _ : state) {
        u32 visible = 0;
        for (const HUDElement* element : elements) visible += element->IsVisible() ? 1u : 0u;
        benchmark::DoNotOptimize(visible);
    }
}
BENCHMARK(BM_HUDComponentWalk)->Unit(benchmark::kMicrosecond);

}  // namespace
