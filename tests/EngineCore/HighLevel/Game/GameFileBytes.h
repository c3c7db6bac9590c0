// Game files ("gam") written field by field from their layout, for any format version from 1 to
// 19: each item is written only by the versions that carry it, in the place and form that version
// gives it. Entries are written in the order given.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/RecordBytes.h"

namespace Velmora {
namespace Test {

struct GamShader {
    EngineCore::u8 iFirstTag;
    EngineCore::u8 iSecondTag;
    EngineCore::u32 iHigh;
    EngineCore::u32 iLow;
};

struct GamShaderLink {
    EngineCore::u8 iTag;
    // Words of the 128-bit key, least significant first.
    EngineCore::u32 aWords[4];
};

struct GamContent {
    EngineCore::u32 iID = 0;
    std::string sString;
    EngineCore::u8 iFlags = 0;
    // Versions up to 7 carry exactly one name (the first, or an empty one).
    std::vector<std::string> aAIModels;
    std::string sMainObjectModel;
    std::string sMainCameraModel;
    std::vector<std::pair<std::string, EngineCore::u32>> aScenes;
    std::vector<std::pair<EngineCore::u8, std::string>> aResources;
    std::vector<std::string> aModels;
    // Name and the variable's record.
    std::vector<std::pair<std::string, RecordBytes>> aEnvironment;
    // The words of options 1, 4, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21, 23, 24.
    std::vector<EngineCore::u32> aOptions;
    std::vector<std::string> aPlugins;
    std::vector<GamShader> aShaders;
    std::vector<GamShaderLink> aLinks;
};

// The sections of the body in file order, for a test that changes one of them.
enum GamSection : unsigned { kGamEnvironment, kGamOptions, kGamEdition, kGamPlugins, kGamShaders };
// Given a section and its body, the body to write in its place.
typedef std::function<RecordBytes(GamSection, const RecordBytes&)> GamSectionEdit;

namespace GamLayout {

inline void General(RecordBytes& r, const GamContent& c, unsigned version) {
    r.U32(c.iID);
    if (version >= 13) r.Str(c.sString).U8(c.iFlags);
}

}  // namespace GamLayout

inline RecordBytes GamBody(const GamContent& c, unsigned version, const GamSectionEdit& edit = nullptr) {
    RecordBytes r;
    auto section = [&r, &edit](GamSection which, const RecordBytes& body) { r.Section(edit ? edit(which, body) : body); };
    if (version >= 16) GamLayout::General(r, c, version);
    if (version >= 8) {
        r.U32(static_cast<EngineCore::u32>(c.aAIModels.size()));
        for (const std::string& name : c.aAIModels) r.Str(name);
    } else {
        r.Str(c.aAIModels.empty() ? std::string() : c.aAIModels[0]);
    }
    if (version <= 3) r.Str("ignored");
    if (version >= 3) r.Str(c.sMainObjectModel).Str(c.sMainCameraModel);
    r.U32(static_cast<EngineCore::u32>(c.aScenes.size()));
    for (const auto& scene : c.aScenes) {
        r.Str(scene.first);
        if (version >= 10) r.U32(scene.second);
    }
    if (version >= 5) {
        r.U32(static_cast<EngineCore::u32>(c.aResources.size()));
        for (const auto& resource : c.aResources) r.U8(resource.first).Str(resource.second);
    }
    if (version >= 7) {
        r.U32(static_cast<EngineCore::u32>(c.aModels.size()));
        for (const std::string& name : c.aModels) r.Str(name);
    }
    if (version >= 9) {
        RecordBytes environment;
        environment.U32(static_cast<EngineCore::u32>(c.aEnvironment.size()));
        for (const auto& variable : c.aEnvironment) environment.Str(variable.first).Bytes(variable.second.Get());
        section(kGamEnvironment, environment);
    }
    if (version >= 12) {
        RecordBytes options;
        const size_t count = version >= 14 ? 15 : 13;
        for (size_t i = 0; i < count; ++i) options.U32(i < c.aOptions.size() ? c.aOptions[i] : 0);
        section(kGamOptions, options);
    }
    if (version >= 6) section(kGamEdition, RecordBytes());
    if (version >= 11 && version <= 15) GamLayout::General(r, c, version);
    if (version >= 15) {
        RecordBytes plugins;
        plugins.U32(static_cast<EngineCore::u32>(c.aPlugins.size()));
        for (const std::string& name : c.aPlugins) plugins.Str(name);
        section(kGamPlugins, plugins);
    }
    if (version >= 17) {
        RecordBytes shaders;
        shaders.U32(static_cast<EngineCore::u32>(c.aShaders.size()));
        for (const GamShader& s : c.aShaders) shaders.U8(s.iFirstTag).U8(s.iSecondTag).U32(s.iHigh).U32(s.iLow);
        if (version >= 18) {
            shaders.U32(static_cast<EngineCore::u32>(c.aLinks.size()));
            for (const GamShaderLink& l : c.aLinks)
                shaders.U8(l.iTag).U32(l.aWords[1]).U32(l.aWords[0]).U32(l.aWords[3]).U32(l.aWords[2]);
        }
        section(kGamShaders, shaders);
    }
    return r;
}

inline RecordBytes GamFile(const GamContent& c, unsigned version, const std::string& tag = "WbX",
                           const GamSectionEdit& edit = nullptr) {
    RecordBytes r;
    r.Str(tag).U8(version).Bytes(GamBody(c, version, edit).Get());
    return r;
}

inline std::string AsText(const RecordBytes& bytes) {
    return std::string(bytes.Get().begin(), bytes.Get().end());
}

}  // namespace Test
}  // namespace Velmora
