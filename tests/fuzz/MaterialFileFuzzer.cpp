// Fuzz target of the material file on the null graphics device. Input: one control byte, then a
// whole file. Control bit 0 gives the device multitexturing, bit 1 pixel shaders. A texture clip
// "Walk", a render map "Mirror" and a pixel map "Canvas" lie beside the material for its names to
// find (any texture name loads as an empty texture). A material that loads must hold a source of
// the kind its flags give in every slot and a modifier for every presence bit; it is saved, the
// save loaded into a new material and saved again, and both saves must be the same bytes.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/RecordBytes.h"

using namespace Velmora::EngineCore;

namespace {

constexpr u32 kMaxTextureSize = 64;
const char* const kMaterialPath = "Resources/Materials/Fuzz.mat";

void WriteSources() {
    using Velmora::Test::RecordBytes;
    const RecordBytes clip = RecordBytes().Str("WbX").U8(2).U32(2).Str("A").Str("Walk").F32(0.5f);
    const RecordBytes size = RecordBytes().Str("WbX").U8(1).U32(0).U16(16).U16(16);
    Velmora::Fuzz::WriteScratchFile("Resources/TextureClips/Walk.txc", clip.Get().data(), clip.Size());
    Velmora::Fuzz::WriteScratchFile("Resources/RenderMaps/Mirror.rmp", size.Get().data(), size.Size());
    Velmora::Fuzz::WriteScratchFile("Resources/PixelMaps/Canvas.pmp", size.Get().data(), size.Size());
}

std::string ReadMaterialFile() {
    std::ifstream in(Velmora::Fuzz::ScratchFolder() + "/" + kMaterialPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every slot holds a source exactly when its flags give a kind, of that kind's resource type, and
// every presence bit has its modifier.
void CheckConsistent(const GFXMaterial& material) {
    static const Resource::Type kTypes[] = {Resource::kTypeNone,        Resource::kTypeTexture,
                                            Resource::kTypeTextureClip, Resource::kTypeRenderMap,
                                            Resource::kTypeMovie,       Resource::kTypePixelMap};
    for (u8 slot = 0; slot < 4; ++slot) {
        const GFXMaterial::Slot s = GFXMaterial::Slot(slot);
        const Resource* source = material.GetMapSource(s);
        const GFXMaterial::TextureMapType type = material.GetMapSourceType(s);
        if ((source == nullptr) != (type == GFXMaterial::kTextureMapTypeNone)) std::abort();
        if (source && source->GetType() != kTypes[type]) std::abort();
    }
    const u32 main = material.GetMainFlags();
    if (((main & GFXMaterial::kFlagEffectMap0Modifier) != 0) != (material.GetEffectMap0Modifier() != nullptr))
        std::abort();
    if (((main & GFXMaterial::kFlagEffectMap1Modifier) != 0) != (material.GetEffectMap1Modifier() != nullptr))
        std::abort();
    for (float time : {0.0f, 0.3f, -7.0f}) {
        material.GetEffectMap0Texture(time);
        material.GetEffectMap1Texture(time);
    }
    material.GetNormalMapTexture();
    material.GetSpecularMapTexture();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    WriteSources();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x7FFFFFFFu) return 0;
    const u8 control = data[0];
    Velmora::Fuzz::KernelScope scope;
    GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    if (!device->IsInitialized() &&
        !device->Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, true))
        return 0;
    device->oCaps.iMaxTextureSize = kMaxTextureSize;
    device->oCaps.bMultitexturing = control & 1;
    device->oCaps.bFragmentPrograms = (control >> 1) & 1;
    if (Velmora::Fuzz::WriteScratchFile(kMaterialPath, data + 1, size - 1).empty()) return 0;

    GFXMaterial* material = nullptr;
    if (!GFXMaterial::Create(&material)) return 0;
    material->SetName(String("Fuzz"));
    if (material->Load()) {
        CheckConsistent(*material);
        if (material->Save(String())) {
            const std::string saved = ReadMaterialFile();
            GFXMaterial* again = nullptr;
            if (GFXMaterial::Create(&again)) {
                again->SetName(String("Fuzz"));
                if (!again->Load()) std::abort();
                CheckConsistent(*again);
                if (again->Save(String()) && ReadMaterialFile() != saved) std::abort();
                again->Release();
            }
        }
    }
    material->Release();
    return 0;
}
