// The packages' constant objects: each holds, member after member, the values of its script
// package's constant rows as native numbers; plug-ins' copies in the authors' header agree.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "EngineCore/HighLevel/AI/API/AINativeAPIRows.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI.h"
#include "EngineCore/KVEX/KVEXAIConstants.h"
#include "KVEX/KVEXAIEngineAPIIdentifiers.h"

using KVEX::AIVariable;
using namespace Velmora::EngineCore;

namespace {

// Compares the characters of the names, not their addresses. A null package is skipped, and a null
// result means no package has that name, so callers check it before use.
const ScriptAPIPackage* FindPackage(const ScriptAPI& api, const char* name) {
    for (u32 i = 0; i < api.GetPackageCount(); ++i) {
        const ScriptAPIPackage* package = api.GetPackageAt(i);
        if (package && std::strcmp(package->GetName(), name) == 0) return package;
    }
    return nullptr;
}

// Whether native code reaches the package: some slot of the native table belongs to it.
bool HasNativeRows(const char* name) {
    for (u32 slot = 0; slot < kAINativeAPISlotCount; ++slot)
        if (std::strcmp(GetAINativeAPIRow(slot).szPackage, name) == 0) return true;
    return false;
}

// Builds the expected value with SetNumberValue and compares bytes, so the tag and the bytes that
// carry no number must match too. Comparing the floats alone would accept a member with the right
// number but stray bytes around it.
bool IsClearNumber(const AIVariable& value, float number) {
    AIVariable expected = {};
    expected.SetNumberValue(number);
    return std::memcmp(&value, &expected, sizeof(AIVariable)) == 0;
}

TEST(KVEXAIConstants, EachObjectHoldsItsPackagesConstantsInRowOrder) {
    struct Object {
        const char* szPackage;
        const void* pObject;
        size_t iMemberCount;  // an empty object's one byte counts none
    };
// The # operator takes the script name from the same token as the object, so the two cannot drift
// apart. For an empty object the division is 1 / sizeof(AIVariable), which gives 0 members.
#define OBJECT(package) \
    { #package, &KVEX::package, sizeof(KVEX::package) / sizeof(AIVariable) }
    const Object objects[] = {
        OBJECT(animation), OBJECT(application), OBJECT(cache),     OBJECT(camera),  OBJECT(collider), OBJECT(debug),
        OBJECT(dynamics),  OBJECT(group),       OBJECT(hashtable), OBJECT(hud),     OBJECT(input),    OBJECT(light),
        OBJECT(log),       OBJECT(math),        OBJECT(mesh),      OBJECT(microphone), OBJECT(music), OBJECT(navigation),
        OBJECT(network),   OBJECT(object),      OBJECT(pixelmap),  OBJECT(projector), OBJECT(scene),  OBJECT(sensor),
        OBJECT(server),    OBJECT(session),     OBJECT(sfx),       OBJECT(shape),   OBJECT(sound),    OBJECT(string),
        OBJECT(system),    OBJECT(table),       OBJECT(user),      OBJECT(video),   OBJECT(xml)};
#undef OBJECT
    const AIScriptAPI api;
    // A package with constants that native code reaches has its object (script-only ones have none).
    for (u32 i = 0; i < api.GetPackageCount(); ++i) {
        const ScriptAPIPackage* package = api.GetPackageAt(i);
        if (!package || package->GetConstantsCount() == 0 || !HasNativeRows(package->GetName())) continue;
        bool listed = false;
        for (const Object& object : objects) listed |= std::strcmp(object.szPackage, package->GetName()) == 0;
        EXPECT_TRUE(listed) << package->GetName() << " has constants but no object";
    }
    for (const Object& object : objects) {
        const ScriptAPIPackage* package = FindPackage(api, object.szPackage);
        ASSERT_NE(package, nullptr) << object.szPackage;
        // Has to come before the loop: it counts by the package's rows but indexes the object's
        // members, so an object with fewer members would be read past its end.
        ASSERT_EQ(object.iMemberCount, package->GetConstantsCount()) << object.szPackage;
        // Reading the object as an array works as long as it holds nothing but AIVariable members,
        // one after the other.
        const AIVariable* members = static_cast<const AIVariable*>(object.pObject);
        for (u32 i = 0; i < package->GetConstantsCount(); ++i) {
            const ScriptAPIConstant* constant = package->GetConstantAt(i);
            // Settles the type first, because fNumber is the field to compare for number
            // constants.
            ASSERT_EQ(constant->iType, ScriptAPIConstant::kTypeNumber) << constant->szName;
            EXPECT_TRUE(IsClearNumber(members[i], constant->fNumber)) << object.szPackage << "." << constant->szName;
        }
    }
}

// The test above goes by position alone, so two members with swapped names would still pass it.
// Here the names themselves pick the values.
TEST(KVEXAIConstants, MembersAreNamedAfterTheConstants) {
    // This is the largest finite float, not the IEEE infinity.
    EXPECT_TRUE(IsClearNumber(KVEX::math.kInfinity, 3.40282347e+38f));
    EXPECT_TRUE(IsClearNumber(KVEX::math.kEpsilon, 1e-6f));
    EXPECT_TRUE(IsClearNumber(KVEX::math.kPi, 3.14159265f));
    // Hidden from scripts by default, still a member.
    EXPECT_TRUE(IsClearNumber(KVEX::debug.kDisplayFilterOcclusionVolumes, 1.0f));
    // The copies plug-ins build with.
    EXPECT_EQ(KVEX::AIConstantValue::math::kInfinity, KVEX::math.kInfinity.fNumber);
    EXPECT_EQ(KVEX::AIConstantValue::math::kEpsilon, KVEX::math.kEpsilon.fNumber);
    EXPECT_EQ(KVEX::AIConstantValue::math::kPi, KVEX::math.kPi.fNumber);
    EXPECT_EQ(KVEX::AIConstantValue::debug::kDisplayFilterOcclusionVolumes, 1.0f);
    const AIVariable nil = {};
    EXPECT_EQ(std::memcmp(&KVEX::nil, &nil, sizeof(AIVariable)), 0);
    // The byte comparison with a zeroed value says nothing about which number kTagNil is; this
    // line ties the zeroed tag to it.
    EXPECT_EQ(KVEX::nil.iTag, AIVariable::kTagNil);
    EXPECT_EQ(std::memcmp(&KVEX::__lua_and_helper, &nil, sizeof(AIVariable)), 0);
    EXPECT_EQ(std::memcmp(&KVEX::__lua_or_helper, &nil, sizeof(AIVariable)), 0);
}

}  // namespace
