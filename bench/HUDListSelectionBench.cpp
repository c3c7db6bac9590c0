// Selection across a 10,000-row HUD list: one row selected in a single-selection list (every other
// row deselected on the way), and all rows selected then none in a multi-selection list, each beside
// the same loop over a bare std::vector<u32> of row flags as the yardstick.
#include <benchmark/benchmark.h>

#include <vector>

#include "EngineCore/HighLevel/HUD/HUDTree.h"

using namespace Velmora::EngineCore;

namespace {

constexpr u32 kRowCount = 10000;
constexpr u32 kSelected = HUDElement::kListItemFlagSelected;

struct BenchList {
    HUDTree* pTree = nullptr;
    HUDElement* pList = nullptr;

    explicit BenchList(bool single) {
        Alloc(pTree, true, "bench/HUDListSelection", __LINE__, Memory::kCategoryHUD);
        pList = pTree->CreateElement(HUDElement::kTypeList, nullptr);
        pList->ListEnableSingleSelection(single);
        for (u32 i = 0; i < kRowCount; ++i) pList->ListAddItem(String("row"), nullptr);
    }
    ~BenchList() { pTree->Release(); }
};

void BM_HUDListSelectOneRow(benchmark::State& state) {
    BenchList list(true);
    u32 row = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.pList->ListSelectItemAt(row, true));
        row = (row + 7919) % kRowCount;
    }
}
BENCHMARK(BM_HUDListSelectOneRow)->Unit(benchmark::kMicrosecond);

void BM_FlagsSelectOneRow(benchmark::State& state) {
    std::vector<u32> flags(kRowCount, 0);
    u32 row = 0;
    for (auto _ : state) {
        for (u32& f : flags) f &= ~kSelected;
        flags[row] |= kSelected;
        benchmark::DoNotOptimize(flags.data());
        row = (row + 7919) % kRowCount;
    }
}
BENCHMARK(BM_FlagsSelectOneRow)->Unit(benchmark::kMicrosecond);

void BM_HUDListSelectAllThenNone(benchmark::State& state) {
    BenchList list(false);
    for (auto _ : state) {
        list.pList->ListSelectAllItems(true);
        list.pList->ListSelectAllItems(false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HUDListSelectAllThenNone)->Unit(benchmark::kMicrosecond);

void BM_FlagsSelectAllThenNone(benchmark::State& state) {
    std::vector<u32> flags(kRowCount, 0);
    for (auto _ : state) {
        for (const bool select : {true, false}) {
            for (u32& f : flags) {
                if (((f & kSelected) != 0) == select) continue;
                f = select ? (f | kSelected) : (f & ~kSelected);
            }
            benchmark::DoNotOptimize(flags.data());
        }
    }
}
BENCHMARK(BM_FlagsSelectAllThenNone)->Unit(benchmark::kMicrosecond);

}  // namespace
