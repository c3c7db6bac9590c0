// AI model files ("aim") written field by field from their layout, for any format version: the
// older layout (versions up to 4: base and meta lists) and the newer one (versions 5 and later).
// Entries are written in the order given. Also the content of the model "Hero", whose compiled
// chunks are test data.
#pragma once

#include <string>
#include <vector>

#include "tests/support/RecordBytes.h"

namespace Velmora {
namespace Test {

struct AimVariable {
    std::string sName;
    EngineCore::u32 iType = 1;
    std::string sDescription;
    float fNumber = 0.0f;
    // A string's value, or an XML value's text or resource name.
    std::string sText;
    bool bBoolean = false;
    // A table's elements, each a value record.
    std::vector<RecordBytes> aElements;
    EngineCore::u8 iViewType = 0;
    EngineCore::u8 iFlags = 0;
    std::string sViewParams;
};

struct AimEntry {
    std::string sName;
    EngineCore::u8 iFlags = 0;
};

struct AimModel {
    EngineCore::u32 iFlags = 0;
    // The newer layout's lists; in the older layout the base variables, functions and states and
    // the meta handlers.
    std::vector<AimVariable> aVariables;
    std::vector<std::string> aFunctions;
    std::vector<AimEntry> aStates;
    std::string sInitialState;
    std::vector<AimEntry> aHandlers;
    // Older layout only.
    std::vector<AimVariable> aMetaVariables;
    std::vector<std::string> aMetaFunctions;
};

namespace AimLayout {

enum Type : EngineCore::u32 { kNil = 0, kNumber = 1, kString = 2, kBoolean = 3, kTable = 4, kObject = 5,
                              kHashtable = 6, kXML = 7 };

inline RecordBytes NewerVariable(const AimVariable& v, unsigned version) {
    RecordBytes r;
    r.Str(v.sName).U32(v.iType).Str(v.sDescription);
    switch (v.iType) {
        case kNumber:
            r.F32(v.fNumber);
            break;
        case kString:
            r.Str(v.sText);
            break;
        case kBoolean:
            r.U8(v.bBoolean ? 1 : 0);
            break;
        case kTable:
            // Version 5 ends a table variable's section after its description.
            if (version < 6) return r;
            r.U32(static_cast<EngineCore::u32>(v.aElements.size()));
            for (const RecordBytes& element : v.aElements) r.Section(element);
            break;
        case kHashtable:
            r.U32(0);
            break;
        case kXML:
            if (version >= 8) r.Str(v.sText);
            break;
        default:
            break;
    }
    if (version >= 7) r.U8(v.iViewType).U8(v.iFlags).Str(v.sViewParams);
    return r;
}

inline RecordBytes OlderVariable(const AimVariable& v) {
    RecordBytes r;
    r.Str(v.sName).U32(v.iType).Str(v.sDescription).U8(0);
    if (v.iType == kNumber) r.F32(v.fNumber);
    if (v.iType == kString) r.Str(v.sText);
    if (v.iType == kBoolean) r.U8(v.bBoolean ? 1 : 0);
    return r;
}

inline void NewerLayout(RecordBytes& r, const AimModel& m, unsigned version) {
    r.U32(static_cast<EngineCore::u32>(m.aVariables.size()));
    for (const AimVariable& v : m.aVariables) r.Section(NewerVariable(v, version));
    r.U32(static_cast<EngineCore::u32>(m.aFunctions.size()));
    for (const std::string& name : m.aFunctions) r.Section(RecordBytes().Str(name));
    r.U32(static_cast<EngineCore::u32>(m.aStates.size()));
    for (const AimEntry& state : m.aStates) {
        RecordBytes entry;
        entry.Str(state.sName);
        if (version >= 9) entry.U8(state.iFlags);
        r.Section(entry);
    }
    r.Str(m.sInitialState);
    r.U32(static_cast<EngineCore::u32>(m.aHandlers.size()));
    for (const AimEntry& handler : m.aHandlers) r.Section(RecordBytes().Str(handler.sName).U8(handler.iFlags));
}

inline void OlderLayout(RecordBytes& r, const AimModel& m, unsigned version) {
    const bool extraTexts = version < 2;
    r.U32(static_cast<EngineCore::u32>(m.aVariables.size()));
    for (const AimVariable& v : m.aVariables) r.Section(OlderVariable(v));
    r.U32(static_cast<EngineCore::u32>(m.aFunctions.size()));
    for (const std::string& name : m.aFunctions) {
        RecordBytes entry;
        entry.Str(name).U8(0);
        if (extraTexts) entry.Str("old text");
        r.Section(entry);
    }
    r.U32(static_cast<EngineCore::u32>(m.aStates.size()));
    for (const AimEntry& state : m.aStates) {
        RecordBytes entry;
        entry.Str(state.sName);
        if (extraTexts) entry.Str("a").Str("b").Str("c").Str("d");
        r.Section(entry);
    }
    r.Str(m.sInitialState);
    r.U32(static_cast<EngineCore::u32>(m.aMetaVariables.size()));
    for (const AimVariable& v : m.aMetaVariables) r.Section(OlderVariable(v));
    r.U32(static_cast<EngineCore::u32>(m.aMetaFunctions.size()));
    for (const std::string& name : m.aMetaFunctions) {
        RecordBytes entry;
        entry.Str(name);
        if (extraTexts) entry.Str("old text");
        r.Section(entry);
    }
    r.U32(static_cast<EngineCore::u32>(m.aHandlers.size()));
    for (const AimEntry& handler : m.aHandlers) {
        RecordBytes entry;
        entry.Str(handler.sName);
        if (extraTexts) entry.Str("old text");
        if (version >= 3) entry.U8(handler.iFlags);
        r.Section(entry);
    }
}

}  // namespace AimLayout

// The whole file: the engine file header (tag and version), the model flags from version 4 on,
// then the lists of the version's layout.
inline RecordBytes AimFile(const AimModel& m, unsigned version, const std::string& tag = "WbX") {
    RecordBytes r;
    r.Str(tag).U8(version);
    if (version >= 4) r.U32(m.iFlags);
    if (version >= 5)
        AimLayout::NewerLayout(r, m, version);
    else
        AimLayout::OlderLayout(r, m, version);
    return r;
}

// The value records of table elements.
inline RecordBytes NumberElement(float value) { return RecordBytes().U8(1).F32(value); }
inline RecordBytes StringElement(const std::string& text) { return RecordBytes().U8(2).Str(text); }

// "Hero": every variable type, the three functions, the state "idle" and the three handlers of the
// chunks, each list in table order. Designer fields and flags are set so that each version's
// gate shows.
inline AimModel HeroModel() {
    AimModel m;
    m.iFlags = 0x55;
    auto variable = [](const std::string& name, EngineCore::u32 type) {
        AimVariable v;
        v.sName = name;
        v.iType = type;
        v.sDescription = "about " + name;
        return v;
    };
    AimVariable tLog = variable("tLog", AimLayout::kTable);
    tLog.aElements = {NumberElement(1), StringElement("x")};
    AimVariable xDoc = variable("xDoc", AimLayout::kXML);
    // The form the XML writer gives it, so that it is written back alike.
    xDoc.sText = "<r a=\"1\" >t</r>";
    AimVariable xRes = variable("xRes", AimLayout::kXML);
    xRes.sText = "Doc";
    AimVariable nLife = variable("nLife", AimLayout::kNumber);
    nLife.fNumber = 5.5f;
    nLife.iViewType = 3;
    nLife.iFlags = 1;
    nLife.sViewParams = "min=0";
    AimVariable sName = variable("sName", AimLayout::kString);
    sName.sText = "hero";
    AimVariable bAlive = variable("bAlive", AimLayout::kBoolean);
    bAlive.bBoolean = true;
    m.aVariables = {tLog, variable("vNil", AimLayout::kNil), xDoc, xRes, variable("hData", AimLayout::kHashtable),
                    nLife, variable("oGoal", AimLayout::kObject), sName, bAlive};
    m.aFunctions = {"add", "broken", "describe"};
    m.aStates = {{"idle", 2}};
    m.sInitialState = "idle";
    m.aHandlers = {{"onHit", 2}, {"onInit", 0}, {"onEnterFrame", 4}};
    return m;
}

inline std::string AsString(const RecordBytes& bytes) { return std::string(bytes.Get().begin(), bytes.Get().end()); }

}  // namespace Test
}  // namespace Velmora
