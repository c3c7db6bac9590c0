// The shape of a script package against its published table: its name and registry slot, each
// row's name, result and argument names, note, hidden flag and binding (alias rows share the binding of
// the row they name), its constants, and the end rows that close both tables.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/AIScriptAPI.h"

namespace Velmora {
namespace Test {

struct ShapeFunction {
    const char* szName;
    const char* szResults;
    const char* szArguments;
    EngineCore::u32 iHidden;
    // The row whose binding this one shares, -1 for its own.
    int iAliasOf = -1;
    const char* szNote = "";
};

struct ShapeConstant {
    const char* szName;
    float fValue;
    EngineCore::u32 iHidden;
};

inline void ExpectPackageShape(const EngineCore::ScriptAPIPackage& package, const char* name,
                               const std::vector<ShapeFunction>& functions,
                               const std::vector<ShapeConstant>& constants) {
    using namespace EngineCore;
    EXPECT_STREQ(package.GetName(), name);
    EXPECT_STREQ(package.GetDescription(), "");
    ASSERT_EQ(package.GetFunctionsCount(), functions.size());
    ASSERT_EQ(package.GetConstantsCount(), constants.size());
    for (u32 i = 0; i < functions.size(); ++i) {
        const ScriptAPIFunction& row = *package.GetFunctionAt(i);
        const ShapeFunction& expected = functions[i];
        EXPECT_STREQ(row.szName, expected.szName) << i;
        EXPECT_STREQ(row.szReturns, expected.szResults) << expected.szName;
        EXPECT_STREQ(row.szArguments, expected.szArguments) << expected.szName;
        EXPECT_STREQ(row.szNote, expected.szNote) << expected.szName;
        EXPECT_EQ(row.iHidden, expected.iHidden) << expected.szName;
        ASSERT_NE(row.pFunction, nullptr) << expected.szName;
        for (u32 j = 0; j < i; ++j) {
            const bool shared = package.GetFunctionAt(j)->pFunction == row.pFunction;
            // Rows that name one row share its binding with each other too.
            const bool alias = expected.iAliasOf >= 0 &&
                               (expected.iAliasOf == static_cast<int>(j) || functions[j].iAliasOf == expected.iAliasOf);
            EXPECT_EQ(shared, alias) << expected.szName << " and row " << j;
        }
    }
    for (u32 i = 0; i < constants.size(); ++i) {
        const ScriptAPIConstant& row = *package.GetConstantAt(i);
        EXPECT_STREQ(row.szName, constants[i].szName) << i;
        EXPECT_EQ(row.iType, ScriptAPIConstant::kTypeNumber) << constants[i].szName;
        EXPECT_EQ(row.fNumber, constants[i].fValue) << constants[i].szName;
        EXPECT_EQ(row.iHidden, constants[i].iHidden) << constants[i].szName;
    }
    // The end rows: zero but for the hidden flag.
    const ScriptAPIFunction& end = *package.GetFunctionAt(package.GetFunctionsCount());
    EXPECT_TRUE(!end.szName && !end.pFunction && !end.szReturns && !end.szArguments && !end.szNote && end.iHidden == 1);
    const ScriptAPIConstant& endConstant = *package.GetConstantAt(package.GetConstantsCount());
    EXPECT_TRUE(!endConstant.szName && endConstant.iType == 0 && endConstant.iHidden == 1);
    // The engine's registry holds it in its slot.
    AIScriptAPI api;
    bool found = false;
    for (u32 i = 0; i < api.GetPackageCount(); ++i) found = found || api.GetPackageAt(i) == &package;
    EXPECT_TRUE(found) << name;
}

}  // namespace Test
}  // namespace Velmora
