// Scene files written by hand, field by field, for any file version: each section and field is
// present only from the version that brought it, so tests can feed old files to the loader. The
// values differ from a cleared scene's, so that a test can tell which ones were read.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/support/RecordBytes.h"

namespace Velmora {
namespace Test {

struct SceneFileFields {
    std::string sTag = "WbX";
    EngineCore::u8 iVersion = 42;
    std::vector<std::pair<EngineCore::u8, std::string>> aResources;
    // Reserved 1, reserved 2, shadow casters, reserved 4, per-pixel lighting, specular minimum,
    // specular fade, normal mapping minimum, normal mapping fade, shadows fade, shadows maximum.
    float aVisibility[11] = {0.11f, 0.12f, 0.13f, 0.14f, 0.15f, 0.16f, 0.17f, 0.18f, 0.19f, 700.0f, 800.0f};
    // Density, flags, height level, height density factor, distance start.
    float fFogDensity = 0.3f;
    EngineCore::u32 iFogColor = 0x10203040u;
    EngineCore::u8 iFogFlags = 5;
    float fHeightFogLevel = 4.0f;
    float fHeightFogDensityFactor = 2.5f;
    float fDistanceFogStart = 12.0f;
    float aLevels[4] = {0.5f, 1.5f, 1.25f, 0.75f};
    float aSaturation[4] = {0.25f, 0.3f, 0.35f, 0.4f};
    float fContrast = 3.0f;
    float fGamma = 2.2f;
    // Exposure, threshold, blur passes, colouring, motion blur.
    float aBloom[5] = {1.5f, 0.4f, 2.0f, 0.8f, 0.6f};
    float aMonochrome[4] = {0.9f, 0.1f, 0.2f, 0.3f};
    // Master, distance, samples, depth bias, red, green, blue, fade, clip.
    float aSSAO[9] = {2.0f, 5.0f, 24.0f, 0.5f, 0.1f, 0.2f, 0.3f, 500.0f, 600.0f};
    // Master, red, green, blue, threshold, thickness, fade, clip.
    float aDepthOutline[8] = {0.6f, 0.1f, 0.2f, 0.3f, 0.4f, 2.0f, 300.0f, 400.0f};
    EngineCore::u32 iAmbientColor = 0x11223344u;
    EngineCore::u32 iBackgroundColor = 0x55667788u;
    std::string sBackgroundTexture;
    float aBackgroundUV[4] = {0.25f, 0.5f, 2.0f, 3.0f};
    EngineCore::u32 iSkyColor = 0x99AABBCCu;
    // The faces in file order: -X, -Y, -Z, +X, +Y, +Z.
    std::string aSkyFaces[6];
    EngineCore::u32 iShadowColor = 0x12345678u;
    EngineCore::u8 iShadowNormalAttenuation = 1;
    // Object records; in files before version 7 they all go into the first of the seven blocks.
    std::vector<RecordBytes> aObjects;
    EngineCore::u32 iCameraID = 0xFFFFFFFFu;
    std::vector<std::pair<std::string, EngineCore::u32>> aTags;
    // Bodies of the manager sections.
    RecordBytes oOcean, oNavigation, oSound, oLightmaps, oTerrain, oSectors, oEdition;
};

inline RecordBytes WriteSceneFile(const SceneFileFields& f) {
    RecordBytes r;
    const unsigned v = f.iVersion;
    r.Str(f.sTag).U8(f.iVersion);
    if (v >= 24) {
        r.Begin().U32(static_cast<EngineCore::u32>(f.aResources.size()));
        for (const auto& entry : f.aResources) r.U8(entry.first).Str(entry.second);
        r.End();
    }
    if (v >= 10) {
        r.Begin().F32(f.aVisibility[0]).F32(f.aVisibility[1]);
        if (v >= 14) r.F32(f.aVisibility[2]).F32(f.aVisibility[3]);
        if (v >= 26) r.F32(f.aVisibility[4]).F32(f.aVisibility[5]).F32(f.aVisibility[6]).F32(f.aVisibility[7]);
        if (v >= 27) r.F32(f.aVisibility[8]);
        if (v >= 28) r.F32(f.aVisibility[9]).F32(f.aVisibility[10]);
        r.End();
    }
    r.Begin().F32(f.fFogDensity).U32(f.iFogColor);
    if (v >= 21) r.U8(f.iFogFlags).F32(f.fHeightFogLevel);
    if (v >= 38) r.F32(f.fHeightFogDensityFactor).F32(f.fDistanceFogStart);
    r.End();
    auto floats = [&r](const float* values, int count) {
        r.Begin();
        for (int i = 0; i < count; ++i) r.F32(values[i]);
        r.End();
    };
    if (v >= 17) {
        floats(f.aLevels, 4);
        floats(f.aSaturation, 4);
    }
    if (v >= 32) r.Begin().F32(f.fContrast).F32(1.0f).F32(1.0f).End();
    if (v >= 42) r.Begin().F32(f.fGamma).End();
    if (v >= 13) floats(f.aBloom, v >= 25 ? 5 : v >= 15 ? 4 : 3);
    if (v >= 20) floats(f.aMonochrome, 4);
    if (v >= 29) {
        floats(f.aSSAO, 9);
        floats(f.aDepthOutline, v >= 37 ? 8 : 5);
    }
    if (v >= 2) r.Begin().U32(f.iAmbientColor).End();
    if (v >= 3) {
        r.Begin().U32(f.iBackgroundColor);
        if (v >= 11) r.Str(f.sBackgroundTexture);
        if (v >= 23) r.Vec2(f.aBackgroundUV[0], f.aBackgroundUV[1]).Vec2(f.aBackgroundUV[2], f.aBackgroundUV[3]);
        r.End();
    }
    if (v >= 19) {
        r.Begin().U32(f.iSkyColor);
        for (const std::string& face : f.aSkyFaces) r.Str(face);
        r.End();
    }
    if (v >= 31) r.Section(f.oOcean);
    if (v >= 4) {
        r.Begin().U32(f.iShadowColor);
        if (v >= 34) r.U8(f.iShadowNormalAttenuation);
        r.End();
    }
    if (v >= 7) {
        r.U32(static_cast<EngineCore::u32>(f.aObjects.size()));
        for (const RecordBytes& object : f.aObjects) r.Section(object);
    } else {
        for (int block = 0; block < 7; ++block) {
            r.U32(block == 0 ? static_cast<EngineCore::u32>(f.aObjects.size()) : 0);
            if (block == 0)
                for (const RecordBytes& object : f.aObjects) r.Section(object);
        }
    }
    if (v >= 6) r.U32(f.iCameraID);
    if (v >= 12) {
        r.Begin().U32(static_cast<EngineCore::u32>(f.aTags.size()));
        for (const auto& tag : f.aTags) r.Str(tag.first).U32(tag.second);
        r.End();
    }
    if (v >= 8) r.Section(f.oNavigation);
    if (v >= 9) r.Section(f.oSound);
    if (v >= 16) r.Section(f.oLightmaps);
    if (v >= 18) r.Section(f.oTerrain);
    if (v >= 22) r.Section(f.oSectors);
    r.Section(f.oEdition);
    return r;
}

inline std::string ToString(const RecordBytes& bytes) { return std::string(bytes.Get().begin(), bytes.Get().end()); }

}  // namespace Test
}  // namespace Velmora
