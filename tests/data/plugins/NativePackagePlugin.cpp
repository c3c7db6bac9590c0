// A native plug-in for the native interface tests (built by tests/CMakeLists.txt, not linked to
// the engine): its own engine API table and a package of native functions. It reads values with
// the native value's inline helpers and reaches the program's registration entry by name.
#include "tests/data/plugins/NativePackagePlugin.h"

#include <dlfcn.h>

#include <vector>

namespace {

std::vector<NativePackagePlugin::Pair>& Pairs() {
    static std::vector<NativePackagePlugin::Pair> pairs;
    return pairs;
}

class Table : public KVEX::AIEngineAPI {
public:
    void RegisterCallback(unsigned int identifier, KVEX::AINativeFunction function) override {
        Pairs().push_back({identifier, function});
    }
};
Table oTable;

unsigned int GetPairCount() { return static_cast<unsigned int>(Pairs().size()); }
const NativePackagePlugin::Pair* GetPairs() { return Pairs().data(); }

bool FillTableThroughProgram() {
    Pairs().clear();
    typedef bool (*Register)(KVEX::AIEngineAPI*);
    const Register entry = reinterpret_cast<Register>(dlsym(RTLD_DEFAULT, "RegisterAIEngineAPICallbacks"));
    return entry && entry(&oTable);
}

int Sum(int count, const KVEX::AIVariable* arguments, KVEX::AIVariable* results) {
    float sum = 0.0f;
    for (int i = 0; i < count; ++i) sum += arguments[i].GetNumberValue();
    results[0].SetNumberValue(sum);
    return 1;
}

int Truth(int count, const KVEX::AIVariable* arguments, KVEX::AIVariable* results) {
    for (int i = 0; i < count; ++i) results[i].SetBooleanValue(arguments[i].GetBooleanValue());
    return count;
}

int PairCount(int, const KVEX::AIVariable*, KVEX::AIVariable* results) {
    results[0].SetNumberValue(static_cast<float>(Pairs().size()));
    return 1;
}

const KVEX::AIFunction kFunctions[] = {{"sum", Sum}, {"truth", Truth}, {"pairs", PairCount}};

NativePackagePlugin oPlugin = {
    &oTable, GetPairCount, GetPairs, FillTableThroughProgram, kFunctions, sizeof(kFunctions) / sizeof(kFunctions[0])};

}  // namespace

extern "C" __attribute__((visibility("default"))) NativePackagePlugin* GetPlugin() { return &oPlugin; }
