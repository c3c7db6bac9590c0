// A user's HUD input update over 1,000 buttons tiling the window while the pointer sweeps across
// them (a component under the cursor most frames, entered and left as it goes), beside a plain
// loop of rectangle tests over the same boxes at the same pointer positions as the yardstick. The
// pointer comes from a window source the input device reads at each frame, as the player's does.
#include <benchmark/benchmark.h>

#include <vector>

#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "tests/EngineCore/LowLevel/Input/FakeInputSource.h"

using namespace Velmora::EngineCore;

namespace {

constexpr u32 kColumns = 40;
constexpr u32 kRows = 25;
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;

// A button's box in HUD space (-1 to 1, y up).
struct Box {
    Vector2 vMin;
    Vector2 vMax;
};

class BenchMovingPointer {
public:
    BenchMovingPointer() {
        Kernel::GetInstance()->Init(Kernel::kModeRuntime);
        pInput = Kernel::GetInstance()->GetINPDevice();
        pInput->Init();
        oSource.iWindowWidth = kWindowWidth;
        oSource.iWindowHeight = kWindowHeight;
        pInput->SetWindow(&oSource);
        pInput->SetWindowRect(0, 0, kWindowWidth, kWindowHeight);
        pInput->EnableKeyboardHandling();
        pInput->EnableMouseHandling();
        Alloc(pTree, true, "bench/HUDComponentInput", __LINE__, Memory::kCategoryHUD);
        // Cells of 0.05 x 0.08, each button four fifths of its cell: gaps between them.
        const Vector2 cell(2.0f / kColumns, 2.0f / kRows);
        const Vector2 size = cell * 0.8f;
        for (u32 row = 0; row < kRows; ++row) {
            for (u32 column = 0; column < kColumns; ++column) {
                const Vector2 centre(-1.0f + cell.x * (float(column) + 0.5f), -1.0f + cell.y * (float(row) + 0.5f));
                HUDElement* button = pTree->CreateElement(HUDElement::kTypeButton, nullptr);
                button->SetPosition(centre);
                button->SetSize(size);
                aBoxes.push_back({centre - size * 0.5f, centre + size * 0.5f});
            }
        }
    }
    ~BenchMovingPointer() {
        pTree->Release();
        pInput->SetWindow(nullptr);
        Kernel::GetInstance()->Shutdown();
    }
    // The next frame's pointer: a diagonal sweep over the window, a few pixels a frame.
    void MovePointer() {
        ++iFrame;
        oSource.iPointerX = int((iFrame * 7u) % u32(kWindowWidth));
        oSource.iPointerY = int((iFrame * 3u) % u32(kWindowHeight));
        pInput->Update();
    }

    Velmora::Test::FakeInputSource oSource;
    INPDevice* pInput = nullptr;
    HUDTree* pTree = nullptr;
    std::vector<Box> aBoxes;
    u32 iFrame = 0;
};

void BM_HUDComponentInputMovingPointer(benchmark::State& state) {
    BenchMovingPointer bench;
    u32 hits = 0;
    for (auto _ : state) {
        bench.MovePointer();
        bench.pTree->UpdateFromInput(false);
        hits += bench.pTree->GetInputState().pElementUnderCursor ? 1u : 0u;
    }
    state.counters["hit_ratio"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_HUDComponentInputMovingPointer)->Unit(benchmark::kMicrosecond);

void BM_HUDRectangleTestsMovingPointer(benchmark::State& state) {
    BenchMovingPointer bench;
    u32 hits = 0;
    for (auto _ : state) {
        bench.MovePointer();
        const Vector2 p = bench.pInput->GetMousePos();
        // The last box that holds the pointer is the top one.
        const Box* top = nullptr;
        for (const Box& box : bench.aBoxes)
            if (p.x >= box.vMin.x && p.x <= box.vMax.x && p.y >= box.vMin.y && p.y <= box.vMax.y) top = &box;
        benchmark::DoNotOptimize(top);
        hits += top ? 1u : 0u;
    }
    state.counters["hit_ratio"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_HUDRectangleTestsMovingPointer)->Unit(benchmark::kMicrosecond);

}  // namespace
