// Object records written by hand, field by field, for any record version: the fields a version
// lacks are left out exactly as the record layout says, so tests can feed old records to the
// loader.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/support/RecordBytes.h"

namespace Velmora {
namespace Test {

struct ObjectRecordFields {
    EngineCore::u32 iType = 0;
    EngineCore::u8 iVersion = 52;
    EngineCore::u32 iID = 7;
    EngineCore::u32 iFlags = 0x1;
    std::string sLegacy = "legacy";
    float fActivation = 50.0f;
    float fClippingNear = 60.0f;
    float fClippingFar = 80.0f;
    float fFadeTime = 0.25f;
    EngineCore::u32 iTransformFlags = 0x1F0000;
    float aTranslation[3] = {1.0f, 2.0f, 3.0f};
    float aRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float aScale[3] = {2.0f, 2.0f, 2.0f};
    float aShear[3] = {0.5f, 0.0f, 0.0f};
    std::string sModel;
    // Bodies of the reserved, controller and attribute sections, in record order.
    RecordBytes oReserved;
    std::vector<RecordBytes> aControllers;
    std::vector<RecordBytes> aAttributes;
    std::vector<std::pair<EngineCore::u8, std::string>> aLinked;
};

inline RecordBytes WriteObjectRecord(const ObjectRecordFields& f) {
    RecordBytes r;
    const unsigned v = f.iVersion;
    r.U32(f.iType).U8(f.iVersion).U8(0).U16(0).U32(f.iID).U32(f.iFlags);
    if (v <= 16) r.Str(f.sLegacy);
    if (v >= 21) r.F32(f.fActivation);
    if (v >= 22) r.F32(f.fClippingNear);
    if (v >= 26) r.F32(f.fClippingFar).F32(f.fFadeTime);
    if (v >= 10) r.U32(f.iTransformFlags);
    r.Vec3(f.aTranslation[0], f.aTranslation[1], f.aTranslation[2]);
    r.Quat(f.aRotation[0], f.aRotation[1], f.aRotation[2], f.aRotation[3]);
    r.Vec3(f.aScale[0], f.aScale[1], f.aScale[2]);
    if (v >= 35) r.Vec3(f.aShear[0], f.aShear[1], f.aShear[2]);
    r.Str(f.sModel);
    r.Section(f.oReserved);
    for (const RecordBytes& body : f.aControllers) r.Section(body);
    for (const RecordBytes& body : f.aAttributes) r.Section(body);
    if (v >= 44) {
        r.Begin().U32(static_cast<EngineCore::u32>(f.aLinked.size()));
        for (const auto& entry : f.aLinked) r.U8(entry.first).Str(entry.second);
        r.End();
    }
    return r;
}

}  // namespace Test
}  // namespace Velmora
