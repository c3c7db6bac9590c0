// Fuzz target of the reading of native plug-in manifests. Input: the manifest entry's bytes. The
// manifest is parsed from an exactly sized copy, every record is walked with each key and signature
// byte read, and each signature is masked as a pack's plug-in step does.
#include <cstdint>
#include <memory>

#include "EngineCore/LowLevel/Core/Files/PluginManifest.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    std::unique_ptr<u8[]> entry(new u8[size == 0 ? 1 : size]);
    if (size > 0) std::copy(data, data + size, entry.get());
    PluginManifest manifest;
    if (manifest.Parse(size == 0 ? nullptr : entry.get(), static_cast<u32>(size)) != PluginManifest::kWithRecords)
        return 0;
    PluginManifest::Record record;
    u32 sum = 0;
    while (manifest.NextRecord(record)) {
        if (!record.bSignatureInside) continue;
        for (u64 i = 0; i < 4ull * record.iKeyCount; ++i) sum += record.pKeys[i];
        Buffer signature;
        signature.AddData(record.iSignatureSize, record.pSignature);
        PluginManifest::MaskSignature(signature, manifest.GetDigest());
        for (u32 i = 0; i < signature.GetSize(); ++i) sum += signature.GetData()[i];
    }
    return sum == 0xFFFFFFFFu ? 1 : 0;
}
