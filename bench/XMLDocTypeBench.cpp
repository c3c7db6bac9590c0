// Parsing documents of many DOCTYPE declarations, as a downloaded document may hold them, at N and
// 8N declarations: half with an external identifier, half with an internal subset; and all with a
// '[' in their external identifier that no subset closes. The cost per declaration stays the same
// at both sizes when each declaration is read on its own.
#include <benchmark/benchmark.h>

#include <string>

#include "EngineCore/LowLevel/Core/XML/XMLDoc.h"
#include "bench/GrowthCase.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::Measured;
using Velmora::Bench::SetCounters;

namespace {

const char* const kMixed[2] = {"<!DOCTYPE d SYSTEM \"d.dtd\">\n", "<!DOCTYPE d [<!ELEMENT d ANY>]>\n"};
const char* const kBracketed[1] = {"<!DOCTYPE d SYSTEM \"d[1].dtd\">\n"};

template <size_t kKinds>
std::string Declarations(const char* const (&kinds)[kKinds], u32 count) {
    std::string text;
    for (u32 i = 0; i < count; ++i) text += kinds[i % kKinds];
    return text + "<d>text</d>";
}

// Every declaration is its own node, then the root: the same work per declaration at every size.
template <size_t kKinds>
bool ReadEachDeclaration(const XMLDoc& doc, const char* const (&kinds)[kKinds], u32 count) {
    if (doc.GetChildCount() != count + 1 || !doc.RootElement()) return false;
    for (u32 i = 0; i < count; ++i) {
        const XMLNode* node = doc.GetChild(i);
        const std::string expected = std::string(kinds[i % kKinds]).substr(9);
        if (node->GetKind() != XMLNode::kKindDocType ||
            expected.compare(0, expected.size() - 2, node->GetValue().GetText()) != 0)
            return false;
    }
    return true;
}

template <size_t kKinds>
void ParseDeclarations(benchmark::State& state, const char* const (&kinds)[kKinds]) {
    const u32 count = static_cast<u32>(state.range(0));
    const std::string text = Declarations(kinds, count);
    XMLDoc doc;
    for (auto _ : state) {
        doc.Empty();
        Measured([&] { benchmark::DoNotOptimize(doc.Parse(text.c_str(), nullptr)); });
    }
    if (!ReadEachDeclaration(doc, kinds, count)) state.SkipWithError("a declaration was not read on its own");
    SetCounters(state);
}

void BM_GrowthXMLDocTypes(benchmark::State& state) { ParseDeclarations(state, kMixed); }
BENCHMARK(BM_GrowthXMLDocTypes)->Arg(4000)->Arg(32000)->Unit(benchmark::kMillisecond);

void BM_GrowthXMLDocTypesBracketedIdentifier(benchmark::State& state) { ParseDeclarations(state, kBracketed); }
BENCHMARK(BM_GrowthXMLDocTypesBracketedIdentifier)->Arg(4000)->Arg(32000)->Unit(benchmark::kMillisecond);

}  // namespace
