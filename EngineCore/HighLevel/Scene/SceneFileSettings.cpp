// Scene file: the sections of the render settings (visibility, fog, levels, saturation, contrast,
// gamma, bloom, monochrome, ambient occlusion, depth outline, ambient, background, sky box,
// shadow), each read with the fields its file version holds and written in the current layout.
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFileSection.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Gives back a reference, so the fallback is a static that outlives the call. The savers can then
// write a name field whether or not a texture is set, and the loaders test that name with
// IsEmpty() before looking anything up.
const String& ResourceNameOrEmpty(const Resource* resource) {
    static const String kEmpty;
    return resource ? resource->GetName() : kEmpty;
}

// The sky-box faces in the order the file lists them.
const Scene::SkyBoxFace kFileFaceOrder[Scene::kSkyBoxFaceCount] = {Scene::kSkyBoxNegativeX, Scene::kSkyBoxNegativeY,
                                                                   Scene::kSkyBoxNegativeZ, Scene::kSkyBoxPositiveX,
                                                                   Scene::kSkyBoxPositiveY, Scene::kSkyBoxPositiveZ};

// The sections of four values, a master and its red, green and blue, read when not empty.
bool LoadMasterRGB(File& file, float& master, float& red, float& green, float& blue) {
    // The section closes in its destructor, so each return below leaves the cursor behind the
    // whole section, however little of it was read.
    SceneFileSection section(file);
    // False means that the section itself could not be opened. Fields missing inside an open
    // section are not an error, here or in the loaders below.
    if (!section.IsOpen()) return false;
    if (section.IsEmpty()) return true;
    // The results of the reads are ignored on purpose: a section of 8 bytes sets master and red,
    // while green and blue keep the values the caller passed in.
    section.Read(master);
    section.Read(red);
    section.Read(green);
    section.Read(blue);
    return true;
}

// The counterpart of LoadMasterRGB. Nothing in the section names its values, so their order here
// has to stay the order of the reads there.
bool SaveMasterRGB(File& file, float master, float red, float green, float blue) {
    if (!file.BeginWriteSection()) return false;
    file << master << red << green << blue;
    return file.EndWriteSection();
}

}  // namespace

// Fields were appended as the version rose, so the tests run from low to high and the reads follow
// the file order. A version 26 file gives eight values, one of version 27 nine and one of version
// 28 all eleven; settings beyond the file's version keep what the scene already holds. An empty
// section needs no test, since every read then fails and changes nothing.
bool Scene::LoadVisibilitySettings(File& file, u8 version) {
    SceneFileSection section(file);
    if (!section.IsOpen()) return false;
    section.Read(fReservedVisibilityThreshold1);
    section.Read(fReservedVisibilityThreshold2);
    if (version >= 14) {
        section.Read(fDynamicShadowCastersMinScreenSize);
        section.Read(fReservedVisibilityThreshold4);
    }
    if (version >= 26) {
        section.Read(fPerPixelLightingMinScreenSize);
        section.Read(fSpecularLightingMinScreenSize);
        section.Read(fSpecularLightingFadeScreenSize);
        section.Read(fNormalMappingMinScreenSize);
    }
    if (version >= 27) section.Read(fNormalMappingFadeScreenSize);
    if (version >= 28) {
        section.Read(fDynamicShadowsFadeDistance);
        section.Read(fDynamicShadowsMaxDistance);
    }
    return true;
}

// Takes no version and writes all eleven values, so the file around it must carry version 28 or
// later for LoadVisibilitySettings to read them all back. A new field belongs at the end, with a
// new version test in the loader.
bool Scene::SaveVisibilitySettings(File& file) {
    if (!file.BeginWriteSection()) return false;
    file << fReservedVisibilityThreshold1 << fReservedVisibilityThreshold2 << fDynamicShadowCastersMinScreenSize
         << fReservedVisibilityThreshold4 << fPerPixelLightingMinScreenSize << fSpecularLightingMinScreenSize
         << fSpecularLightingFadeScreenSize << fNormalMappingMinScreenSize << fNormalMappingFadeScreenSize
         << fDynamicShadowsFadeDistance << fDynamicShadowsMaxDistance;
    return file.EndWriteSection();
}

// A version 30 file gives density, colour, flags and height level, while the density factor and
// the distance start keep their current values because they need version 38.
bool Scene::LoadFogSettings(File& file, u8 version) {
    SceneFileSection section(file);
    if (!section.IsOpen()) return false;
    if (section.IsEmpty()) return true;
    section.Read(fFogDensity);
    // Picks the GFXColor overload, which reads a packed u32 and replaces the colour only if that
    // read succeeds.
    section.Read(oFogColor);
    if (version >= 21) {
        section.Read(iFogFlags);
        section.Read(fHeightFogLevel);
    }
    if (version >= 38) {
        section.Read(fHeightFogDensityFactor);
        section.Read(fDistanceFogStart);
    }
    return true;
}

bool Scene::SaveFogSettings(File& file) {
    if (!file.BeginWriteSection()) return false;
    file << fFogDensity << oFogColor << iFogFlags << fHeightFogLevel << fHeightFogDensityFactor << fDistanceFogStart;
    return file.EndWriteSection();
}

// The version is left unnamed because the layout is the same four values for each one; saturation
// and monochrome work alike.
bool Scene::LoadLevelsSettings(File& file, u8) {
    return LoadMasterRGB(file, fLevelsMaster, fLevelsRed, fLevelsGreen, fLevelsBlue);
}

bool Scene::SaveLevelsSettings(File& file) {
    return SaveMasterRGB(file, fLevelsMaster, fLevelsRed, fLevelsGreen, fLevelsBlue);
}

bool Scene::LoadSaturationSettings(File& file, u8) {
    return LoadMasterRGB(file, fSaturationMaster, fSaturationRed, fSaturationGreen, fSaturationBlue);
}

bool Scene::SaveSaturationSettings(File& file) {
    return SaveMasterRGB(file, fSaturationMaster, fSaturationRed, fSaturationGreen, fSaturationBlue);
}

bool Scene::LoadContrastSettings(File& file, u8) {
    SceneFileSection section(file);
    if (!section.IsOpen()) return false;
    // Two more values follow; they are not used.
    section.Read(fContrastMaster);
    // The unread rest of the section is skipped when the section object goes, so the next section
    // still starts in the right place.
    return true;
}

bool Scene::SaveContrastSettings(File& file) {
    if (!file.BeginWriteSection()) return false;
    // The two constants hold the places of the values that LoadContrastSettings leaves unread,
    // which keeps the section at three values.
    file << fContrastMaster << 1.0f << 1.0f;
    return file.EndWriteSection();
}

bool Scene::LoadGammaSettings(File& file, u8) {
    SceneFileSection section(file);
    if (!section.IsOpen()) return false;
    section.Read(fGammaMaster);
    return true;
}

bool Scene::SaveGammaSettings(File& file) {
    if (!file.BeginWriteSection()) return false;
    file << fGammaMaster;
    return file.EndWriteSection();
}

// Exposure, threshold and blur passes are in each non-empty section; colouring needs version 15
// and motion blur version 25.
bool Scene::LoadBloomSettings(File& file, u8 version) {
    SceneFileSection section(file);
    if (!section.IsOpen()) return false;
    if (section.IsEmpty()) return true;
    section.Read(fBloomExposure);
    section.Read(fBloomThreshold);
    section.Read(fBloomBlurPasses);
    if (version >= 15) section.Read(fBloomColoring);
    if (version >= 25) section.Read(fBloomMotionBlur);
    // Runs for older files too, handing the setter the value the scene already had, so the setting
    // passes through its setter whether or not the file held it.
    SetBloomMotionBlur(fBloomMotionBlur);
    return true;
}

bool Scene::SaveBloomSettings(File& file) {
    if (!file.BeginWriteSection()) return false;
    file << fBloomExposure << fBloomThreshold << fBloomBlurPasses << fBloomColoring << fBloomMotionBlur;
    return file.EndWriteSection();
}

bool Scene::LoadMonochromeSettings(File& file, u8) {
    return LoadMasterRGB(file, fMonochromeMaster, fMonochromeRed, fMonochromeGreen, fMonochromeBlue);
}

bool Scene::SaveMonochromeSettings(File& file) {
    return SaveMasterRGB(file, fMonochromeMaster, fMonochromeRed, fMonochromeGreen, fMonochromeBlue);
}

bool Scene::LoadSSAOSettings(File& file, u8 version) {
    SceneFileSection section(file);
    if (!section.IsOpen()) return false;
    // Older writers stored values of another meaning: the section is passed over.
    if (section.IsEmpty() || version < 41) return true;
    // Starts from the current settings, so a value the section does not hold goes back through its
    // setter unchanged. With 16 bytes in the section, values[0] to values[3] come from the file
    // and the other five stay as they were. The array order is the file order and must match both
    // the setter calls below and SaveSSAOSettings.
    float values[9] = {fSSAOMaster, fSSAODistance, fSSAOSamples,      fSSAODepthBias,   fSSAORed,
                       fSSAOGreen,  fSSAOBlue,     fSSAOFadeDistance, fSSAOClipDistance};
    for (float& value : values) section.Read(value);
    SetSSAOMaster(values[0]);
    SetSSAODistance(values[1]);
    SetSSAOSamples(values[2]);
    SetSSAODepthBias(values[3]);
    SetSSAORed(values[4]);
    SetSSAOGreen(values[5]);
    SetSSAOBlue(values[6]);
    SetSSAOFadeDistance(values[7]);
    SetSSAOClipDistance(values[8]);
    return true;
}

bool Scene::SaveSSAOSettings(File& file) {
    if (!file.BeginWriteSection()) return false;
    // Same order as the values array in LoadSSAOSettings. The loader accepts this layout from
    // version 41 on.
    file << fSSAOMaster << fSSAODistance << fSSAOSamples << fSSAODepthBias << fSSAORed << fSSAOGreen << fSSAOBlue
         << fSSAOFadeDistance << fSSAOClipDistance;
    return file.EndWriteSection();
}

// The first five values are in each non-empty section; thickness and the two distances follow from
// version 37 on.
bool Scene::LoadDepthOutlineSettings(File& file, u8 version) {
    SceneFileSection section(file);
    if (!section.IsOpen()) return false;
    if (section.IsEmpty()) return true;
    section.Read(fDepthOutlineMaster);
    section.Read(fDepthOutlineRed);
    section.Read(fDepthOutlineGreen);
    section.Read(fDepthOutlineBlue);
    section.Read(fDepthOutlineThreshold);
    if (version >= 37) {
        section.Read(fDepthOutlineThickness);
        section.Read(fDepthOutlineFadeDistance);
        section.Read(fDepthOutlineClipDistance);
    }
    return true;
}

bool Scene::SaveDepthOutlineSettings(File& file) {
    if (!file.BeginWriteSection()) return false;
    file << fDepthOutlineMaster << fDepthOutlineRed << fDepthOutlineGreen << fDepthOutlineBlue << fDepthOutlineThreshold
         << fDepthOutlineThickness << fDepthOutlineFadeDistance << fDepthOutlineClipDistance;
    return file.EndWriteSection();
}

bool Scene::LoadAmbientSettings(File& file, u8) {
    SceneFileSection section(file);
    if (!section.IsOpen()) return false;
    if (!section.IsEmpty()) section.Read(oAmbientColor);
    return true;
}

bool Scene::SaveAmbientSettings(File& file) {
    if (!file.BeginWriteSection()) return false;
    file << oAmbientColor;
    return file.EndWriteSection();
}

// The layout grew twice: before version 11 there is just the colour, from 11 on a texture name
// follows, and from 23 on the UV offset and scale.
bool Scene::LoadBackgroundSettings(File& file, u8 version) {
    SceneFileSection section(file);
    if (!section.IsOpen()) return false;
    if (section.IsEmpty()) return true;
    section.Read(oBackgroundColor);
    if (version < 11) return true;
    String name;
    section.Read(name);
    // An empty name leaves the present background texture in place; it does not clear it. A
    // texture that cannot be found costs a warning, and loading goes on.
    if (!name.IsEmpty()) {
        Resource* texture = ResourceFactory::GetPackResource(Resource::kTypeTexture, name);
        if (texture) {
            SetBackgroundTexture(texture);
            // Gives back the reference obtained from GetPackResource, so this function holds none
            // when it ends.
            texture->Release();
        } else {
            Log::Warning(Log::kCategoryLoadSave, "Could not load texture");
        }
    }
    // Does not depend on the texture having been found, because the offset and scale are in the
    // file either way.
    if (version >= 23) {
        section.Read(vBackgroundTextureUVOffset);
        section.Read(vBackgroundTextureUVScale);
    }
    return true;
}

bool Scene::SaveBackgroundSettings(File& file) {
    if (!file.BeginWriteSection()) return false;
    // The name is written even without a texture: the loader expects a name between the colour and
    // the UV values, and leaving it out would shift what follows.
    file << oBackgroundColor << ResourceNameOrEmpty(pBackgroundTexture) << vBackgroundTextureUVOffset
         << vBackgroundTextureUVScale;
    return file.EndWriteSection();
}

bool Scene::LoadSkyBoxSettings(File& file, u8) {
    SceneFileSection section(file);
    if (!section.IsOpen()) return false;
    section.Read(oSkyBoxColor);
    // Each pass consumes one name, so a face with an empty name or a missing texture is left as it
    // is and the next name still goes to the next face.
    for (SkyBoxFace face : kFileFaceOrder) {
        String name;
        if (!section.Read(name) || name.IsEmpty()) continue;
        Resource* texture = ResourceFactory::GetPackResource(Resource::kTypeTexture, name);
        if (!texture) {
            Log::Warning(Log::kCategoryLoadSave, "Could not load skybox texture");
            continue;
        }
        SetSkyBoxTexture(face, texture);
        texture->Release();
    }
    return true;
}

bool Scene::SaveSkyBoxSettings(File& file) {
    if (!file.BeginWriteSection()) return false;
    file << oSkyBoxColor;
    // Walks the same table as the loader but indexes the textures by face, so the array order may
    // differ from the file order. Changing the table would put the faces of existing files on the
    // wrong sides.
    for (SkyBoxFace face : kFileFaceOrder) file << ResourceNameOrEmpty(aSkyBoxTextures[face]);
    return file.EndWriteSection();
}

// The normal attenuation is read from version 34 on; an older file changes the ambient colour
// alone.
bool Scene::LoadShadowSettings(File& file, u8 version) {
    SceneFileSection section(file);
    if (!section.IsOpen()) return false;
    if (section.IsEmpty()) return true;
    section.Read(oShadowAmbientColor);
    if (version >= 34) section.Read(iShadowNormalAttenuation);
    return true;
}

bool Scene::SaveShadowSettings(File& file) {
    if (!file.BeginWriteSection()) return false;
    file << oShadowAmbientColor << iShadowNormalAttenuation;
    return file.EndWriteSection();
}

}  // namespace EngineCore
}  // namespace Velmora
