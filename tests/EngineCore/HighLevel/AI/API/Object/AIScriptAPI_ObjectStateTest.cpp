// The "object" package's switches, bounds, AI models, AI variables, banks and controllers: each
// case through both twins, which must agree, on objects of a scene and on handles that name none.
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPIObject.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"
#include "tests/EngineCore/HighLevel/AI/API/Object/ObjectScriptFixture.h"
#include "tests/support/AIModelFileBytes.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/GermanLocale.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace ObjectStateTest {

// Runs the state functions of the "object" package as small Lua scripts against objects that Add
// puts in the fixture's scene and that scripts look up by name with obj. RunTwins gives the result
// both twins agree on, as text such as "1: boolean=true": the count of values, then each type and
// value. Where a script can't show the effect, the test reads the object through its C++ getters.
// The AI variable tests depend on an order: the model file is written first, then the model is
// added to an object, and only then can its variables be found.
class AIScriptAPI_ObjectStateTest : public ObjectScriptFixture {
protected:
    // An AI model "Vars" in the game's folder with a number n, a string s, a boolean b, an object
    // o and two tables t and u, and a handler onPing.
    void WriteVarsModel() {
        AimModel aim;
        // The declared type decides which script values a variable accepts later. There are two
        // tables so that one can be copied into the other.
        const std::pair<const char*, u32> variables[] = {
            {"n", AimLayout::kNumber}, {"s", AimLayout::kString}, {"b", AimLayout::kBoolean}, {"o", AimLayout::kObject},
            {"t", AimLayout::kTable},  {"u", AimLayout::kTable}};
        for (const auto& v : variables) {
            AimVariable variable;
            variable.sName = v.first;
            variable.iType = v.second;
            aim.aVariables.push_back(variable);
        }
        // Only this one handler exists, so asking for onPing gives true and asking for onPong
        // gives false.
        aim.aHandlers.push_back({"onPing", 0});
        // Scripts pass the bare name 'Vars', which is this file's name without its folder and
        // extension.
        oFolder.WriteFile("Resources/AIModels/Vars.aim", AsString(AimFile(aim, 10)));
    }
};

TEST_F(AIScriptAPI_ObjectStateTest, SwitchesLookAtAncestorsWhereTheyShould) {
    Object* parent = Add("parent");
    Object* child = Add("child");
    // The last argument is bKeepGlobalTransform. The link matters here because the rows below
    // change the parent and then ask the child.
    Run("object.setParent ( obj ( 'child' ), obj ( 'parent' ), true )");
    ASSERT_EQ(child->GetParent(), parent);
    // The rows run in order on the same two objects with no reset, so a row may rely on an earlier
    // one. Reflection, refraction and visibility turn false for the child when only its parent is
    // switched off. Occlusion doesn't: the parent's false leaves the child true, and only the
    // child's own switch changes the answer. In the last row the child still receives events
    // because the row before it set that.
    const struct {
        const char* szSetup;
        const char* szFunction;
        const char* szResult;
    } cases[] = {
        {"object.setCanBeReflected ( obj ( 'parent' ), false )", "object.canBeReflected", "1: boolean=false"},
        {"object.setCanBeReflected ( obj ( 'parent' ), true )", "object.canBeReflected", "1: boolean=true"},
        {"object.setCanBeRefracted ( obj ( 'parent' ), false )", "object.canBeRefracted", "1: boolean=false"},
        {"object.setCanBeOccluded ( obj ( 'parent' ), false )", "object.canBeOccluded", "1: boolean=true"},
        {"object.setCanBeOccluded ( obj ( 'child' ), false )", "object.canBeOccluded", "1: boolean=false"},
        {"object.setVisible ( obj ( 'parent' ), false )", "object.isVisible", "1: boolean=false"},
        {"object.setVisible ( obj ( 'parent' ), true ) object.setVisible ( obj ( 'child' ), true )", "object.isVisible",
         "1: boolean=true"},
        {"object.setReceivesCustomAIEventsWhenInactive ( obj ( 'child' ), true )",
         "object.getReceivesCustomAIEventsWhenInactive", "1: boolean=true"},
        {"object.forceInactive ( obj ( 'parent' ), true, true )", "object.getReceivesCustomAIEventsWhenInactive",
         "1: boolean=true"},
    };
    for (const auto& c : cases) {
        Run(c.szSetup);
        EXPECT_EQ(RunTwins(c.szFunction, "obj ( 'child' )").sResults, c.szResult) << c.szSetup;
    }
    // The last row forced only the parent inactive, but with bRecursive true, so the flag has
    // reached the child as well.
    EXPECT_TRUE(child->GetFlags() & Object::kFlagNeverActive);
    // isActive reads the active bit that the scene's activation keeps, as it stands.
    for (bool active : {true, false}) {
        // Sets or clears one bit and keeps the rest of the state. The never-active flag is still
        // set on the child from the rows above, yet isActive answers true once the bit is on.
        child->SetState(active ? child->GetState() | Object::kStateActive : child->GetState() & ~Object::kStateActive);
        EXPECT_EQ(RunTwins("object.isActive", "obj ( 'child' )").sResults,
                  active ? "1: boolean=true" : "1: boolean=false");
    }

    // The setters store what they are given, unchecked.
    Run("object.setDistanceClippingThresholds ( obj ( 'child' ), -5, 7 ) "
        "object.setDistanceClippingFadeTime ( obj ( 'child' ), -1 ) "
        "object.setDistanceActivationThresholds ( obj ( 'child' ), 3, 4 ) "
        "object.enableDistanceClipping ( obj ( 'child' ), true ) object.enableZoneActivation ( obj ( 'child' ), 1 ) "
        "object.enableFrustumActivation ( obj ( 'child' ), true ) object.enableDistanceActivation ( obj ( 'child' ), nil )");
    // A negative near distance and a negative fade time come back as given, neither clamped nor
    // refused.
    EXPECT_EQ(child->GetClippingNearDistance(), -5.0f);
    EXPECT_EQ(child->GetClippingFarDistance(), 7.0f);
    EXPECT_EQ(child->GetClippingFadeTime(), -1.0f);
    EXPECT_EQ(child->GetActivationDistance(), 3.0f);
    EXPECT_EQ(child->GetDeactivationDistance(), 4.0f);
    // Zone activation was given the number 1, which counts as true for a switch. Distance
    // activation was given nil, which counts as false.
    const u32 on = Object::kFlagDistanceClipping | Object::kFlagZoneActivation | Object::kFlagFrustumActivation;
    // The mask also holds the distance activation bit, so the comparison proves that this bit is
    // off as well as that the other three are on.
    EXPECT_EQ(child->GetFlags() & (on | Object::kFlagDistanceActivation), on);
}

TEST_F(AIScriptAPI_ObjectStateTest, BoundsDistanceAndControllersOnMissingAndPresentObjects) {
    Object* a = Add("a");
    Add("b");
    // Object b stays at the origin, so the distance is the square root of 9 + 16, which is 5.
    a->GetTransform().SetTranslation(Vector3(3, 4, 0), kParentSpace);
    // This is the only controller in the scene. Types 0 (any) and 5 (sound) are therefore true for
    // a, type 1 (AI) is false, and b has none at all.
    ASSERT_TRUE(a->CreateSoundController());
    // The largest float, printed with 14 digits. With no object, the box minimum is this value and
    // the maximum is its negative, so the box is inverted and holds no point. The substr(7) calls
    // below cut off "number=" to put the minus sign in front of the digits.
    const std::string big = "number=3.4028234663853e+38";
    const struct {
        const char* szFunction;
        const char* szArguments;
        // A std::string and not a pointer, because some rows join their text from big, and a
        // pointer into such a temporary would dangle once the array is built.
        std::string sResult;
    } cases[] = {
        {"object.getDistanceToObject", "obj ( 'a' ), obj ( 'b' )", "1: number=5"},
        {"object.getDistanceToObject", "obj ( 'a' ), nil", "1: nil=nil"},
        {"object.getDistanceToObject", "scene ( ), obj ( 'a' )", "1: nil=nil"},
        {"object.getBoundingSphereRadius", "nil", "1: number=0"},
        {"object.getBoundingSphereCenter", "handle ( 99 )", "3: " + big + " " + big + " " + big},
        {"object.getBoundingBoxMin", "nil", "3: " + big + " " + big + " " + big},
        {"object.getBoundingBoxMax", "nil", "3: number=-" + big.substr(7) + " number=-" + big.substr(7) + " number=-" + big.substr(7)},
        {"object.hasController", "obj ( 'a' ), 0", "1: boolean=true"},
        {"object.hasController", "obj ( 'a' ), 5", "1: boolean=true"},
        {"object.hasController", "obj ( 'a' ), 1", "1: boolean=false"},
        {"object.hasController", "obj ( 'a' ), 6", "1: boolean=false"},
        {"object.hasController", "obj ( 'b' ), 0", "1: boolean=false"},
        {"object.canBeReflected", "nil", "1: boolean=false"},
        {"object.isVisible", "scene ( )", "1: boolean=false"},
        {"object.getAIModelCount", "nil", "1: number=0"},
        {"object.getAIModelNameAt", "obj ( 'a' ), -1", "1: string="},
        {"object.getAIVariable", "obj ( 'a' ), 'Vars', 'n'", "1: nil=nil"},
        {"object.setAIVariable", "obj ( 'a' ), 'Vars', 'n', 1", "1: boolean=false"},
        {"object.getAIState", "nil, 'Vars'", "1: string="},
    };
    // No row changes the scene, since the one setter among them is refused for want of the model,
    // so the order of the rows doesn't matter.
    for (const auto& c : cases)
        EXPECT_EQ(RunTwins(c.szFunction, c.szArguments).sResults, c.sResult) << c.szFunction << " " << c.szArguments;
}

TEST_F(AIScriptAPI_ObjectStateTest, AIModelsAndVariablesFollowTheirTypes) {
    // The file has to exist before the first addAIModel, which loads the model by name.
    WriteVarsModel();
    Object* a = Add("a");
    Object* b = Add("b");
    Add("c");
    // Loaded once beforehand, so that both twins find it loaded.
    Run("object.addAIModel ( obj ( 'c' ), 'Vars' )");
    // Twice: true both times, one instance.
    EXPECT_EQ(RunTwins("object.addAIModel", "obj ( 'a' ), 'Vars'").sResults, "1: boolean=true");
    // The count is 1 although the model was added by each twin. A name with a folder in front
    // doesn't match: 'folder/Vars' isn't cut down to 'Vars'.
    EXPECT_EQ(Run("trace = show ( object.getAIModelCount ( obj ( 'a' ) ), object.getAIModelNameAt ( obj ( 'a' ), 0 ), "
                  "object.hasAIModel ( obj ( 'a' ), 'Vars' ), object.hasAIModel ( obj ( 'a' ), 'folder/Vars' ), "
                  "object.hasAIEventHandler ( obj ( 'a' ), 'Vars', 'onPing' ), "
                  "object.hasAIEventHandler ( obj ( 'a' ), 'Vars', 'onPong' ) )"),
              "6: number=1 string=Vars boolean=true boolean=false boolean=true boolean=false");
    // A missing model keeps the controller made for it.
    EXPECT_EQ(RunTwins("object.addAIModel", "obj ( 'b' ), 'Nowhere'").sResults, "1: boolean=false");
    // Type 1 is the AI controller. Object b has one now although its model could not be loaded.
    EXPECT_EQ(Run("trace = show ( object.hasController ( obj ( 'b' ), 1 ) )"), "1: boolean=true");

    // The rows build on each other: a refused value must leave the one stored before it. After
    // '12' is stored, '3.5x' and true are both refused and n still reads 12. A text is taken as a
    // number only if all of it is one, though a trailing space is allowed. A string variable takes
    // the number 5 as text, but a boolean variable refuses the number 1. For the object variable
    // nil clears it, while the scene or a handle that names nothing is refused and b stays.
    const struct {
        const char* szVariable;
        const char* szValue;
        const char* szResult;
        const char* szReadBack;
    } cases[] = {
        {"n", "'3.5 '", "1: boolean=true", "1: number=3.5"},
        {"n", "'12'", "1: boolean=true", "1: number=12"},
        {"n", "'3.5x'", "1: boolean=false", "1: number=12"},
        {"n", "true", "1: boolean=false", "1: number=12"},
        {"s", "5", "1: boolean=true", "1: string=5"},
        {"s", "'text'", "1: boolean=true", "1: string=text"},
        {"s", "{ }", "1: boolean=false", "1: string=text"},
        {"b", "1", "1: boolean=false", "1: boolean=false"},
        {"b", "true", "1: boolean=true", "1: boolean=true"},
        {"o", "obj ( 'b' )", "1: boolean=true", "b"},
        {"o", "scene ( )", "1: boolean=false", "b"},
        {"o", "handle ( 999 )", "1: boolean=false", "b"},
        {"o", "nil", "1: boolean=true", "none"},
        {"missing", "1", "1: boolean=false", "1: nil=nil"},
    };
    for (const auto& c : cases) {
        // The value is pasted in without quotes because each szValue is Lua source and brings its
        // own where it needs them.
        const std::string arguments = std::string("obj ( 'a' ), 'Vars', '") + c.szVariable + "', " + c.szValue;
        EXPECT_EQ(RunTwins("object.setAIVariable", arguments).sResults, c.szResult) << c.szVariable << c.szValue;
        // An object variable holds the object's IDs (the scene here is no game's, so it reads as nil).
        if (std::string(c.szVariable) == "o") {
            // The lengths count the characters without the terminator: 4 for "Vars" and 1 for "o".
            const AIVariable* o = AIScriptAPIObject::FindAIVariable(a, StringView("Vars", 4), StringView("o", 1));
            ASSERT_NE(o, nullptr);
            // Turns the stored ID into the word the row expects: b's own ID, 0 for no object, or
            // anything else, which fails every row.
            EXPECT_EQ(o->GetObjectID() == b->GetID() ? "b" : o->GetObjectID() == 0 ? "none" : "other",
                      std::string(c.szReadBack))
                << c.szValue;
            continue;
        }
        const std::string read = std::string("object.getAIVariable ( obj ( 'a' ), 'Vars', '") + c.szVariable + "' )";
        EXPECT_EQ(Run("trace = show ( " + read + " )"), c.szReadBack) << c.szVariable << c.szValue;
    }
    EXPECT_EQ(RunTwins("object.getAIVariable", "obj ( 'a' ), 'Vars', 'o'").sResults, "1: nil=nil");

    // Removing: gone with the controller once empty; disabling keeps the instance.
    RunTwins("object.enableAIModel", "obj ( 'a' ), 'Vars', false");
    // Disabling must not drop the controller. The assertion also guards the dereference on the
    // next line, and index 0 is the single instance counted earlier.
    ASSERT_NE(a->GetAIController(), nullptr);
    EXPECT_FALSE(a->GetAIController()->GetAIInstanceAt(0)->IsEnabled());
    Run("object.removeAIModel ( obj ( 'a' ), 'Vars' )");
    EXPECT_EQ(a->GetAIController(), nullptr);
}

TEST_F(AIScriptAPI_ObjectStateTest, BanksDropTheControllerWhenEmptyOrMissing) {
    Object* a = Add("a");
    // The result tells whether the request was met, not whether a controller is left. A table or
    // nil names no bank, so the bank is taken away and the answer is true. A name that can't be
    // loaded answers false. The extra argument in the last row changes nothing.
    const struct {
        const char* szFunction;
        const char* szName;
        const char* szResult;
    } cases[] = {
        {"object.setSoundBank", "'NoSuchBank'", "1: boolean=false"},
        {"object.setSoundBank", "''", "1: boolean=true"},
        {"object.setSoundBank", "{ }", "1: boolean=true"},
        {"object.setAnimBank", "'NoSuchBank'", "1: boolean=false"},
        {"object.setAnimBank", "nil", "1: boolean=true"},
        {"object.setAnimBank", "'x', 1", "1: boolean=false"},
    };
    for (const auto& c : cases) {
        // The row before has dropped one of the two controllers, so whichever is missing is made
        // again. Without this, a later row would find no controller and prove nothing.
        ASSERT_TRUE((a->GetSoundController() || a->CreateSoundController()) &&
                    (a->GetAnimController() || a->CreateAnimController()));
        EXPECT_EQ(RunTwins(c.szFunction, std::string("obj ( 'a' ), ") + c.szName).sResults, c.szResult)
            << c.szFunction << " " << c.szName;
        const bool sound = std::string(c.szFunction) == "object.setSoundBank";
        // The controller of the kind just set must be gone in every row, whether the setter
        // answered true or false.
        EXPECT_EQ(sound ? a->GetSoundController() != nullptr : a->GetAnimController() != nullptr, false)
            << c.szFunction << " " << c.szName;
    }
    // With no object the answer is false, even though taking a bank away from a real object counts
    // as success.
    EXPECT_EQ(RunTwins("object.setSoundBank", "nil, ''").sResults, "1: boolean=false");
}

TEST_F(AIScriptAPI_ObjectStateTest, ASavedSoundBankGoesToTheObjectsController) {
    // Saved by the engine into the game's folder, and not kept by the factory: the setter loads the file.
    Resource* bank = Kernel::GetInstance()->GetResourceFactory()->CreatePersistantResource(Resource::kTypeSoundBank,
                                                                                            String("Chimes"), false);
    ASSERT_NE(bank, nullptr);
    // WriteFile returns the path of the file it made, and Save then writes the bank to that path.
    const std::string path = oFolder.WriteFile("Resources/SoundBanks/Chimes.snb", "");
    // The outcome is kept and asserted only after Release. A failed assertion leaves the test at
    // once, and here it would skip the Release.
    const bool saved = bank->Save(String(path.c_str()));
    bank->Release();
    ASSERT_TRUE(saved);
    // No sound controller is made first, so the one checked below comes from the setter.
    Object* a = Add("a");
    EXPECT_EQ(RunTwins("object.setSoundBank", "obj ( 'a' ), 'Chimes'").sResults, "1: boolean=true");
    ASSERT_NE(a->GetSoundController(), nullptr);
    ASSERT_NE(a->GetSoundController()->GetSoundBank(), nullptr);
    EXPECT_STREQ(a->GetSoundController()->GetSoundBank()->GetName().GetText(), "Chimes");
    // A bank no one saved: false, and the controller is gone.
    EXPECT_EQ(RunTwins("object.setSoundBank", "obj ( 'a' ), 'Bells'").sResults, "1: boolean=false");
    EXPECT_EQ(Run("trace = show ( object.hasController ( obj ( 'a' ), 5 ) )"), "1: boolean=false");
}

// A value no plug-in value kind matches (a Lua table, in the native twin a tag of no kind) is left
// out of an event with the sender's error, by both twins.
TEST_F(AIScriptAPI_ObjectStateTest, EventValuesOfNoKindAreRefusedByBothTwins) {
    Add("a");
    const std::string refused = "Unsupported argument : please contact support (because it should be)";
    // Object a has no model 'M', and still the error is reported, so the refusal doesn't depend on
    // a receiver. The postEvent line carries no function name, unlike the other two.
    const struct {
        const char* szFunction;
        const char* szArguments;
        std::string sLine;
    } cases[] = {
        {"object.sendEvent", "obj ( 'a' ), 'M', 'onHit', 1, { }, 2", "E:5:object.sendEvent: " + refused},
        {"object.postEvent", "obj ( 'a' ), 0.5, 'M', 'onHit', { }", "E:5:" + refused},
        {"object.sendEventImmediate", "obj ( 'a' ), 'M', 'onHit', { }, 1", "E:5:object.sendEventImmediate: " + refused},
    };
    for (const auto& c : cases) {
        const TwinOutcome outcome = RunTwins(c.szFunction, c.szArguments);
        // The whole list is compared, so the plain numbers beside the table must not add a line of
        // their own.
        EXPECT_EQ(outcome.aLines, std::vector<std::string>{c.sLine}) << c.szFunction;
    }
}

TEST_F(AIScriptAPI_ObjectStateTest, ATableCopyThatCannotBeMadeIsNoSuccess) {
    WriteVarsModel();
    Object* a = Add("a");
    Run("object.addAIModel ( obj ( 'a' ), 'Vars' )");
    // FindAIVariable returns a pointer to const, and the test has to fill the table behind it.
    AIVariable* u = const_cast<AIVariable*>(AIScriptAPIObject::FindAIVariable(a, StringView("Vars", 4), StringView("u", 1)));
    ASSERT_NE(u, nullptr);
    ASSERT_NE(u->GetTableValue(), nullptr);
    // Large enough that the copied elements need a block no other allocation in the call reaches:
    // 4096 * 4 is 16384 bytes.
    const u32 kCount = 4096;
    for (u32 i = 0; i < kCount; ++i) {
        AIVariable number;
        number.SetNumberValue(static_cast<float>(i));
        ASSERT_NE(u->GetTableValue()->Add(number), kInvalidIndex);
    }
    // Found before the copy is tried. The same pointer is read after the failed copy and again
    // after the successful one.
    const AIVariable* t = AIScriptAPIObject::FindAIVariable(a, StringView("Vars", 4), StringView("t", 1));
    ASSERT_NE(t, nullptr);
    // The last argument is itself a call, so Lua reads table u and hands the result straight on as
    // the value for t.
    const std::string copy = "obj ( 'a' ), 'Vars', 't', object.getAIVariable ( obj ( 'a' ), 'Vars', 'u' )";
    {
        // Only the copy's block is this large.
        FailingAllocator failing(kCount * 4);
        // The allocator lives only inside these braces, so the second attempt below runs with
        // memory available.
        EXPECT_EQ(RunTwins("object.setAIVariable", copy).sResults, "1: boolean=false");
    }
    ASSERT_NE(t->GetTableValue(), nullptr);
    // After the failure t is still a table and still empty, with no part of the copy left in it.
    EXPECT_EQ(t->GetTableValue()->GetCount(), 0u);
    // The same call now succeeds, which shows that only the allocation made it fail before.
    EXPECT_EQ(RunTwins("object.setAIVariable", copy).sResults, "1: boolean=true");
    // Exactly kCount, although both twins made the copy: setting replaces the contents and doesn't
    // append.
    EXPECT_EQ(t->GetTableValue()->GetCount(), kCount);
}

TEST_F(AIScriptAPI_ObjectStateTest, NumbersAndTextsConvertInTheCLocaleUnderAnotherProcessLocale) {
    WriteVarsModel();
    Add("a");
    Run("object.addAIModel ( obj ( 'a' ), 'Vars' )");
    // Made after the model is loaded and kept until the end of the test, so all the conversions
    // below run under it.
    const GermanLocale german(VELMORA_TEST_LOCALE_DIR);
    // Without a locale that writes a decimal comma the checks would pass whatever the code did, so
    // the test is skipped.
    if (!german.IsActive()) GTEST_SKIP() << "the de_DE.UTF-8 locale could not be made in " << VELMORA_TEST_LOCALE_DIR;
    // A number stored into a string variable, and a text into a number variable.
    EXPECT_EQ(RunTwins("object.setAIVariable", "obj ( 'a' ), 'Vars', 's', 2.5").sResults, "1: boolean=true");
    // A conversion that followed the process locale would store "2,5".
    EXPECT_EQ(Run("trace = show ( object.getAIVariable ( obj ( 'a' ), 'Vars', 's' ) )"), "1: string=2.5");
    // With a decimal comma in force, reading would stop at the point after 12, and the text would
    // no longer be a whole number.
    EXPECT_EQ(RunTwins("object.setAIVariable", "obj ( 'a' ), 'Vars', 'n', '12.5'").sResults, "1: boolean=true");
    // Compared inside Lua, so the check doesn't depend on how the number would be printed under
    // this locale.
    EXPECT_EQ(Run("trace = tostring ( object.getAIVariable ( obj ( 'a' ), 'Vars', 'n' ) == 12.5 )"), "true");
}

}  // namespace ObjectStateTest
