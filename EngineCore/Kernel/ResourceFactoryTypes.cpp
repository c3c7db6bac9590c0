// The table of resource types: class, folder under "Resources/", file extensions (the first is
// the default one), loading priority and whether the type refers to other resources.
#include <cstring>

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystem.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrail.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTextureClip.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTextureCube.h"
#include "EngineCore/HighLevel/HUD/HUDCursor.h"
#include "EngineCore/HighLevel/HUD/HUDTemplate.h"
#include "EngineCore/HighLevel/Movie/MOVMovie.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/HighLevel/Sound/SNDMusic.h"
#include "EngineCore/HighLevel/Sound/SNDSound.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/HighLevel/Terrain/TerrainHeightMap.h"
#include "EngineCore/HighLevel/XML/XMLTemplate.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Strings/TextSearch.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Set by the texture row, which fills all nine slots. Shorter rows leave their remaining pointers
// null, so a loop over extensions must stop at the row's own count, not here.
constexpr u32 kMaxExtensions = 9;
const char* const kUnknownFolder = "Unknown/";
const char* const kUnknownExtension = "xxx";

// Adapts a class's creation function to the factory's.
template <typename T>
Resource* Create() {
    // The class writes through a pointer to its own pointer type, so a local of that type is
    // needed; the conversion to Resource* happens on return. A failed creation gives null whatever
    // was written to the local.
    T* resource = nullptr;
    return T::Create(&resource) ? resource : nullptr;
}

// Textures are made with CreateEmpty, so the template above, which calls T::Create, does not fit
// them.
Resource* CreateTexture() {
    GFXTexture* texture = nullptr;
    return GFXTexture::CreateEmpty(&texture) ? texture : nullptr;
}

// Rows are filled by position: a field added or moved here must be added or moved in every row.
struct TypeInfo {
    const char* szFolder;
    const char* aExtensions[kMaxExtensions];
    // Entered by hand: it must equal the number of strings in the row, since the lookups trust it
    // and would otherwise return a null slot.
    u32 iExtensionCount;
    // The leading extensions that name the type in a file name: "gxt" textures are not recognised.
    u32 iRecognisedExtensionCount;
    // The values 0 to 22 are each used once. Types that can refer to others hold 0 to 10 and the
    // rest 11 to 22, so with larger values fetched first, a texture (22) comes before a material
    // (1).
    u8 iPriority;
    bool bReferences;
    // Null while the type's class is not part of the engine; a class joins with Create<Class>.
    ResourceFactory::CreateFunction pCreate;
};

// Indexed by type number.
const TypeInfo kTypes[ResourceFactory::kTypeCount] = {
    {"", {}, 0, 0, 255, false, nullptr},
    {"Textures/", {"tga", "jpg", "dds", "ddz", "pvr", "etc", "atc", "tpl", "gxt"}, 9, 8, 22, false, CreateTexture},
    {"Meshes/", {"msh"}, 1, 1, 4, true, Create<GFXMesh>},
    {"Materials/", {"mat"}, 1, 1, 1, true, Create<GFXMaterial>},
    {"Fonts/", {"fnt"}, 1, 1, 5, true, Create<GFXFont>},
    {"Scripts/", {"lua", "lub"}, 2, 2, 11, false, Create<Script>},
    {"XML/", {"xml"}, 1, 1, 12, false, Create<XMLTemplate>},
    {"", {}, 0, 0, 255, true, nullptr},  // no type 7
    {"AIModels/", {"aim"}, 1, 1, 8, true, Create<AIModel>},
    {"AnimClips/", {"ani"}, 1, 1, 13, false, Create<AnimClip>},
    {"AnimBanks/", {"anb"}, 1, 1, 9, true, Create<AnimBank>},
    {"Skeletons/", {"ske"}, 1, 1, 14, false, Create<GFXSkeleton>},
    {"Sounds/", {"snd"}, 1, 1, 20, false, Create<SNDSound>},
    {"Musics/", {"mus"}, 1, 1, 21, false, Create<SNDMusic>},
    {"Particles/", {"par"}, 1, 1, 6, true, Create<GFXParticleSystem>},
    {"Cursors/", {"cur"}, 1, 1, 15, false, Create<HUDCursor>},
    {"Movies/", {"ogg"}, 1, 1, 16, false, Create<MOVMovie>},
    {"TextureClips/", {"txc"}, 1, 1, 7, true, Create<GFXTextureClip>},
    {"SoundBanks/", {"snb"}, 1, 1, 10, true, Create<SoundBank>},
    {"HUD/", {"hud"}, 1, 1, 0, true, Create<HUDTemplate>},
    {"Trails/", {"tra"}, 1, 1, 2, true, Create<GFXPolygonTrail>},
    {"TextureCubes/", {"tcm"}, 1, 1, 3, true, Create<GFXTextureCube>},
    {"RenderMaps/", {"rmp"}, 1, 1, 17, false, Create<GFXRenderMap>},
    {"HeightMaps/", {"hmp"}, 1, 1, 18, false, Create<TerrainHeightMap>},
    {"PixelMaps/", {"pmp"}, 1, 1, 19, false, Create<GFXPixelMap>},
};

// Type 7 passes this test and reaches its empty row; callers that must exclude it check
// separately.
bool IsKnownType(Resource::Type type) { return type >= 1 && type <= Resource::kTypeLast; }
}  // namespace

ResourceFactory::ResourceFactory() : iTemporaryNameCounter(0) {
    // Each factory gets its own copy, so SetCreateFunction changes one factory and leaves the
    // shared table as it is.
    for (u32 type = 0; type < kTypeCount; ++type) aCreateFunctions[type] = kTypes[type].pCreate;
}

bool ResourceFactory::SetCreateFunction(Resource::Type type, CreateFunction function) {
    if (!IsKnownType(type) || type == Resource::kTypeUnused) return false;
    aCreateFunctions[type] = function;
    return true;
}

const char* ResourceFactory::GetResourceTypeFolder(Resource::Type type) {
    if (IsKnownType(type)) return kTypes[type].szFolder;
    Log::Warning(Log::kCategoryNone, "Unknown resource type");
    return kUnknownFolder;
}

u32 ResourceFactory::GetResourceTypeExtensionCount(Resource::Type type) {
    // An unknown type gives 0 without a warning, so a loop over its extensions simply does not
    // run.
    return IsKnownType(type) ? kTypes[type].iExtensionCount : 0;
}

const char* ResourceFactory::GetResourceTypeExtension(Resource::Type type, u32 index) {
    if (!IsKnownType(type)) {
        Log::Warning(Log::kCategoryNone, "Unknown resource type");
        return kUnknownExtension;
    }
    // For textures, index 8 gives "gxt" and index 9 the empty string. Type 7 has a count of 0 and
    // gives the empty string for every index.
    return index < kTypes[type].iExtensionCount ? kTypes[type].aExtensions[index] : "";
}

Resource::Type ResourceFactory::GetResourceTypeFromExtension(const String& extension) {
    // The comparison below reads exactly three bytes, so other lengths must be turned away first.
    if (extension.GetCharCount() != 3) {
        Log::WarningF(Log::kCategoryLoadSave, "Invalid file extension ( '%s' )", extension.GetText());
        return Resource::kTypeNone;
    }
    // The lowest matching type wins. No recognised extension appears in two rows today; a
    // duplicate added later would resolve to the earlier row.
    for (u32 type = 1; type < kTypeCount; ++type) {
        for (u32 i = 0; i < kTypes[type].iRecognisedExtensionCount; ++i) {
            if (std::memcmp(extension.GetText(), kTypes[type].aExtensions[i], 3) == 0)
                return static_cast<Resource::Type>(type);
        }
    }
    return Resource::kTypeNone;
}

Resource::Type ResourceFactory::GetResourceTypeFromFileName(const String& fileName) {
    const u32 count = fileName.GetCharCount();
    // The length test comes first because count - 4 is unsigned and would wrap for shorter names.
    // It also demands a character before the dot: ".tga" is refused, "a.tga" passes with its dot
    // at index 1, and "a.jpeg" fails because index 2 holds 'j'.
    if (count <= 4 || fileName.GetText()[count - 4] != '.') {
        Log::WarningF(Log::kCategoryLoadSave, "Invalid file name ( '%s' ) : format must be 'filename.ext'",
                      fileName.GetText());
        return Resource::kTypeNone;
    }
    // Zero-filled, so the fourth byte ends the string. "Rock.TGA" has 8 characters: indices 5 to 7
    // become "tga", which gives the texture type. Lowering is done here because the extension
    // lookup is case-sensitive.
    char extension[4] = {};
    for (u32 i = 0; i < 3; ++i)
        extension[i] = static_cast<char>(TextSearch::ToLower(fileName.GetText()[count - 3 + i]));
    return GetResourceTypeFromExtension(String(extension));
}

u8 ResourceFactory::GetResourceTypeLoadingPriority(Resource::Type type) {
    // Rows 0 and 7 hold 255 too, so every number without a real type gets the same value, above
    // all real priorities.
    return type < kTypeCount ? kTypes[type].iPriority : 255;
}

bool ResourceFactory::CanResourceTypeHaveReferences(Resource::Type type) {
    // Numbers past the table count as able to refer to others, while type 0 takes false from its
    // row.
    return type < kTypeCount ? kTypes[type].bReferences : true;
}

}  // namespace EngineCore
}  // namespace Velmora
