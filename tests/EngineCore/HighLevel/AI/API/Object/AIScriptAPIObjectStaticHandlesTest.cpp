// Static handles plug-ins keep across AI calls: each get holds one reference, a release gives one
// back, and only addresses issued and not yet released in full turn back into the object; any
// other address, or a value of another tag, gives a handle without target and releases nothing.
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPIObject.h"
#include "tests/EngineCore/HighLevel/AI/API/Object/ObjectScriptFixture.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace StaticHandlesTest {

class AIScriptAPIObjectStaticHandlesTest : public ObjectScriptFixture {
protected:
    void SetUp() override {
        ObjectScriptFixture::SetUp();
        ExpectPointerResults("object.getStaticHandle");
        pKept = Add("kept");
        pOther = Add("other");
    }
    void TearDown() override {
        EXPECT_EQ(AIScriptAPIObject::GetStaticHandleCount(), 0u);
        ObjectScriptFixture::TearDown();
    }
    // Whether fromStaticHandle of the expression gives the kept object, in a later AI call.
    std::string Resolves(const std::string& value) {
        return Run("local h = native ( 'object.fromStaticHandle', " + value +
                   " ) trace = tostring ( object.isEqualTo ( h, obj ( 'kept' ) ) ) .. ','"
                   " .. tostring ( object.isEqualTo ( h, obj ( 'other' ) ) ) .. ',' .. type ( h )");
    }

    Object* pKept = nullptr;
    Object* pOther = nullptr;
};

TEST_F(AIScriptAPIObjectStaticHandlesTest, TwoGetsAndOneReleaseKeepTheObject) {
    const u32 base = pKept->GetReferenceCount();
    EXPECT_EQ(Run("p = native ( 'object.getStaticHandle', obj ( 'kept' ) )"
                  " local q = native ( 'object.getStaticHandle', obj ( 'kept' ) )"
                  " native ( 'object.releaseStaticHandle', p ) trace = tostring ( p == q ) .. ',' .. type ( p )"),
              "true,userdata");
    EXPECT_EQ(pKept->GetReferenceCount(), base + 1);
    EXPECT_EQ(Resolves("p"), "true,false,userdata");
    // The last release: the address no longer resolves, and a further release gives nothing back.
    EXPECT_EQ(Run("native ( 'object.releaseStaticHandle', p ) native ( 'object.releaseStaticHandle', p )"), "");
    EXPECT_EQ(pKept->GetReferenceCount(), base);
    EXPECT_EQ(Resolves("p"), "false,false,userdata");
}

TEST_F(AIScriptAPIObjectStaticHandlesTest, AddressesNeverIssuedReachNoObject) {
    const u32 base = pOther->GetReferenceCount();
    // An object's real address that was never issued, a number, nil and address 0.
    const std::string values[] = {AddressOf(pOther), std::to_string(reinterpret_cast<uintptr_t>(pOther)), "nil",
                                  "address ( 0 )"};
    for (const std::string& value : values) {
        EXPECT_EQ(Run("native ( 'object.releaseStaticHandle', " + value + " )"), "") << value;
        EXPECT_EQ(Resolves(value), "false,false,userdata") << value;
    }
    EXPECT_EQ(pOther->GetReferenceCount(), base);
    // A handle that does not resolve gives no static handle and no result.
    EXPECT_EQ(Run("trace = show ( native ( 'object.getStaticHandle', nil ) )"), "0:");
}

}  // namespace StaticHandlesTest
