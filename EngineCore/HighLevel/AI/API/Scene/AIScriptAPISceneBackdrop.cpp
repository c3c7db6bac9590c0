// The "scene" package's backdrop and atmosphere: background colour, opacity, texture and pixel
// map, the sky box, ambient and shadow ambient light, and the fog.
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPIScene.h"
#include "EngineCore/HighLevel/Scene/Scene.h"

namespace Velmora {
namespace EngineCore {

// Carries script values for the backdrop and atmosphere into one Scene and reads them back.
// Colours come in as floats, pass through UnitColorByte channel by channel and are packed here
// into a GFXColor with the alpha the caller picks. Textures and pixel maps come in by name, are
// loaded, handed to a Scene setter through a member pointer and then released. The background
// colour and its opacity share one packed value, so the setter of each must preserve the other's
// part. Setters ignore a null scene, and getters answer it with a fixed default.
GFXColor AIScriptAPIScene::UnitColor(float r, float g, float b, u8 alpha) {
    return GFXColor(UnitColorByte(r), UnitColorByte(g), UnitColorByte(b), alpha);
}

namespace {
// The named resource, or null for an empty name or one that does not load; the caller releases it.
Resource* NamedResource(Resource::Type type, StringView name) {
    // Both null cases reach the face setter in SetSkyBoxFaceMap, so there a name that does not
    // load clears the face just as an empty one does, unlike SetBackgroundResource, which keeps
    // the old resource.
    return name.IsEmpty() ? nullptr : AIScriptAPIGetResource(type, name);
}

// An empty name drops the background resource; a resource that does not load leaves it.
void SetBackgroundResource(Scene* scene, void (Scene::*setter)(Resource*), Resource::Type type, StringView name) {
    // Tested before the name, so that nothing is loaded when there is no scene to receive it.
    if (!scene) return;
    if (name.IsEmpty()) {
        (scene->*setter)(nullptr);
        return;
    }
    if (Resource* resource = AIScriptAPIGetResource(type, name)) {
        (scene->*setter)(resource);
        // Gives back the reference the lookup returned, and only after the setter has run, so the
        // resource stays alive while the scene takes it.
        resource->Release();
    }
}

// The face setter of each sky box constant, front first.
void (Scene::*const kSkyBoxFaceSetters[])(Resource*) = {
    &Scene::SetSkyBoxTextureNegativeZ, &Scene::SetSkyBoxTexturePositiveX, &Scene::SetSkyBoxTexturePositiveZ,
    &Scene::SetSkyBoxTextureNegativeX, &Scene::SetSkyBoxTexturePositiveY, &Scene::SetSkyBoxTextureNegativeY};
}  // namespace

void AIScriptAPIScene::SetBackgroundColor(Scene* scene, float r, float g, float b) {
    // The alpha is read back from the current colour because it holds the background opacity; a
    // constant here would reset the opacity with each colour change.
    if (scene) scene->oBackgroundColor = UnitColor(r, g, b, scene->oBackgroundColor.GetAlpha());
}

GFXColor AIScriptAPIScene::GetBackgroundColor(Scene* scene) { return scene ? scene->oBackgroundColor : GFXColor(); }

void AIScriptAPIScene::SetBackgroundOpacity(Scene* scene, float opacity) {
    // Alpha is the lowest byte of iRGBA. The mask keeps the other three channels and the OR puts
    // in the new alpha: 0x336699FF with an opacity byte of 0x80 becomes 0x33669900, then
    // 0x33669980.
    if (scene) scene->oBackgroundColor = GFXColor((scene->oBackgroundColor.iRGBA & 0xFFFFFF00u) | UnitColorByte(opacity));
}

float AIScriptAPIScene::GetBackgroundOpacity(Scene* scene) {
    // The opacity is kept as a byte, so a value read back can differ slightly from the one set: a
    // byte of 128 reads as about 0.502. A null scene reads as fully opaque.
    return scene ? scene->oBackgroundColor.GetAlpha() / 255.0f : 1.0f;
}

void AIScriptAPIScene::SetBackgroundTexture(Scene* scene, StringView textureName) {
    SetBackgroundResource(scene, &Scene::SetBackgroundTexture, Resource::kTypeTexture, textureName);
}

void AIScriptAPIScene::SetBackgroundTextureUVOffset(Scene* scene, float u, float v) {
    if (scene) scene->SetBackgroundTextureUVOffset(Vector2(u, v));
}

void AIScriptAPIScene::SetBackgroundTextureUVScale(Scene* scene, float u, float v) {
    if (scene) scene->SetBackgroundTextureUVScale(Vector2(u, v));
}

void AIScriptAPIScene::SetBackgroundTextureAddressingMode(Scene* scene, u32 modeU, u32 modeV) {
    if (!scene) return;
    // The casts keep the low 8 bits of each mode, so 257 arrives as 1.
    scene->SetBackgroundTextureWrapU(static_cast<u8>(modeU));
    scene->SetBackgroundTextureWrapV(static_cast<u8>(modeV));
}

void AIScriptAPIScene::SetBackgroundTextureFilteringMode(Scene* scene, u32 mode) {
    if (scene) scene->SetBackgroundTextureFilteringMode(static_cast<u8>(mode));
}

void AIScriptAPIScene::SetBackgroundPixelMap(Scene* scene, StringView pixelMapName) {
    SetBackgroundResource(scene, &Scene::SetBackgroundPixelMap, Resource::kTypePixelMap, pixelMapName);
}

void AIScriptAPIScene::SetSkyBoxColor(Scene* scene, float r, float g, float b) {
    // The script passes no alpha for this colour, so it is fixed at fully opaque.
    if (scene) scene->SetSkyBoxColor(UnitColor(r, g, b, 255));
}

GFXColor AIScriptAPIScene::GetSkyBoxColor(Scene* scene) { return scene ? scene->GetSkyBoxColor() : GFXColor(); }

void AIScriptAPIScene::SetSkyBoxFaceMap(Scene* scene, u32 face, StringView mapName) {
    if (!scene) return;
    // A texture for a face outside the six is loaded and let go, as the face is chosen after.
    Resource* texture = NamedResource(Resource::kTypeTexture, mapName);
    // Narrowed before the range test, so the test sees only the low 8 bits: 6 to 255 select no
    // face, while 256 becomes 0 and selects the front.
    const u8 index = static_cast<u8>(face);
    // The bound comes from the table itself, so it follows the number of entries. A null texture
    // is passed on too, which is how a face is emptied.
    if (index < sizeof(kSkyBoxFaceSetters) / sizeof(kSkyBoxFaceSetters[0])) (scene->*kSkyBoxFaceSetters[index])(texture);
    if (texture) texture->Release();
}

void AIScriptAPIScene::SetAmbientColor(Scene* scene, float r, float g, float b) {
    if (scene) scene->oAmbientColor = UnitColor(r, g, b, 255);
}

GFXColor AIScriptAPIScene::GetAmbientColor(Scene* scene) { return scene ? scene->oAmbientColor : GFXColor(); }

void AIScriptAPIScene::SetShadowAmbientColor(Scene* scene, float r, float g, float b) {
    if (scene) scene->oShadowAmbientColor = UnitColor(r, g, b, 255);
}

GFXColor AIScriptAPIScene::GetShadowAmbientColor(Scene* scene) {
    return scene ? scene->oShadowAmbientColor : GFXColor();
}

void AIScriptAPIScene::SetFogDensity(Scene* scene, float density) {
    // Written straight to the field with no range check, as are the other fog numbers below.
    if (scene) scene->fFogDensity = density;
}

float AIScriptAPIScene::GetFogDensity(Scene* scene) { return scene ? scene->fFogDensity : 0.0f; }

void AIScriptAPIScene::SetFogColor(Scene* scene, float r, float g, float b) {
    if (scene) scene->oFogColor = UnitColor(r, g, b, 255);
}

GFXColor AIScriptAPIScene::GetFogColor(Scene* scene) { return scene ? scene->oFogColor : GFXColor(); }

void AIScriptAPIScene::SetDistanceFogStart(Scene* scene, float start) {
    if (scene) scene->fDistanceFogStart = start;
}

float AIScriptAPIScene::GetDistanceFogStart(Scene* scene) { return scene ? scene->fDistanceFogStart : 0.0f; }

void AIScriptAPIScene::SetHeightFogLevel(Scene* scene, float level) {
    if (scene) scene->fHeightFogLevel = level;
}

float AIScriptAPIScene::GetHeightFogLevel(Scene* scene) { return scene ? scene->fHeightFogLevel : 0.0f; }

void AIScriptAPIScene::SetHeightFogDensityFactor(Scene* scene, float factor) {
    if (scene) scene->fHeightFogDensityFactor = factor;
}

float AIScriptAPIScene::GetHeightFogDensityFactor(Scene* scene) {
    return scene ? scene->fHeightFogDensityFactor : 0.0f;
}

}  // namespace EngineCore
}  // namespace Velmora
