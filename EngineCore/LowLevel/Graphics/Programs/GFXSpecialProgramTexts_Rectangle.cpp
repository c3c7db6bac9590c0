// The rectangle-texture variants of the full-screen and 2D text programs whose draws already hand
// them coordinates in texels (the vertex programs scale by the texture size in their locals): each
// is its 2D text with every 2D texture it samples read as a rectangle texture instead.
#include <string>

#include "EngineCore/LowLevel/Graphics/Programs/GFXSpecialProgramPieces.h"
#include "EngineCore/LowLevel/Graphics/Programs/GFXSpecialProgramTexts.h"

namespace Velmora {
namespace EngineCore {

namespace {

// The 2D-texture programs with such a variant, sorted.
const u32 kDerivedPrograms[] = {0, 1, 2, 3, 4, 5, 6, 7, 57, 58, 59, 60, 61, 66, 77, 78, 80, 93, 94, 95, 96, 97, 99};
constexpr u32 kDerivedCount = sizeof(kDerivedPrograms) / sizeof(kDerivedPrograms[0]);

struct RectangleVariants {
    std::string aTexts[kDerivedCount];
    GFXSpecialProgramEntry aEntries[kDerivedCount];

    RectangleVariants() {
        static const std::string from = ", 2D;", to = ", RECT;";
        for (u32 i = 0; i < kDerivedCount; ++i) {
            u8 needs = 0;
            std::string& text = aTexts[i];
            text = GFXSpecialProgramTexts::GetFragmentText(kDerivedPrograms[i], &needs);
            for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
            aEntries[i] = {static_cast<u32>(GFXSpecialProgramTexts::kFirstRectangleVariant + kDerivedPrograms[i]),
                           text.c_str(), needs};
        }
    }
};

}  // namespace

const GFXSpecialProgramEntry* FindRectangleVariantFragmentProgram(u64 id) {
    if (id < GFXSpecialProgramTexts::kFirstRectangleVariant) return nullptr;
    static const RectangleVariants variants;
    return FindSpecialProgram(variants.aEntries, id);
}

}  // namespace EngineCore
}  // namespace Velmora
