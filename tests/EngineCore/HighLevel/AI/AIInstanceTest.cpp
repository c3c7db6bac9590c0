// AI instances running real Lua code in a current game: the initialisation order, state changes,
// frames, handlers asked for by name, nested calls with the running-instance stack and `this`,
// reinitialisation, the variables and what happens without a game.
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/XML/XMLObject.h"
#include "tests/EngineCore/HighLevel/AI/AIInstanceTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// A function of the model M that appends its own name to the trace.
AICode Traced(const std::string& script, const std::string& function, const std::string& extra = "") {
    // The name is traced before the extra code, so a function whose extra code fails still shows
    // in the trace. The extra code is the third line of the source, which the warning test relies
    // on when it looks for ":3:".
    return {script, "function M." + function + " ( )\n trace = trace .. '" + function + ";'\n" + extra + "\nend"};
}

// M: handlers onInit, onActivate, onDeactivate, onEnterFrame; states idle (initial) and run, each
// with its three functions.
AimModel TracedModel() {
    AimModel m;
    // The value 2 is what the variable returns to when an instance is initialised again.
    m.aVariables = {NumberVariable("nSpeed", 2)};
    m.aStates = {{"idle", 0}, {"run", 0}};
    m.sInitialState = "idle";
    // Flags of 0 mark no handler or state function as empty or custom, so initialisation and
    // frames call them on their own.
    m.aHandlers = {{"onInit", 0}, {"onActivate", 0}, {"onDeactivate", 0}, {"onEnterFrame", 0}};
    return m;
}

std::vector<AICode> TracedModelCode() {
    // The order matters to a test that erases by index: the four handlers take 0 to 3, idle's
    // onEnter, onLoop and onLeave 4 to 6, and run's functions 7 to 9.
    std::vector<AICode> code;
    for (const char* handler : {"onInit", "onActivate", "onDeactivate", "onEnterFrame"})
        code.push_back(Traced(std::string("Handler_") + handler, handler));
    for (const char* state : {"idle", "run"}) {
        for (const char* part : {"onEnter", "onLoop", "onLeave"})
            code.push_back(Traced(std::string("State_") + state + "_" + part, std::string(state) + "_" + part));
    }
    return code;
}

// State indices: the table sorts shorter names first.
constexpr s32 kRun = 0;
// "run" has three letters and "idle" four, so run comes first although TracedModel lists idle
// first.
constexpr s32 kIdle = 1;

// What the C functions below act on.
AIInstance* gOther = nullptr;
// Plain C functions called by Lua get no test object, so what they need is kept in globals that
// the fixture's TearDown resets.
Velmora::EngineCore::AIStack* gStack = nullptr;
std::string gSeen;

// Makes gOther handle "onPong", noting which instance runs meanwhile.
int PingOther(lua_State*) {
    // Read before the nested call: the caller must still be the running instance here.
    gSeen += AIInstance::GetRunningInstance() == gOther ? "other;" : "self;";
    gOther->CallHandler("onPong", 0, nullptr);
    // Read again after the nested call, to show that the caller is the running instance once more.
    gSeen += AIInstance::GetRunningInstance() == gOther ? "other;" : "self;";
    return 0;
}
// A temporary handle, and whether one still resolves.
int MakeHandle(lua_State* state) {
    // The AI stack's own address serves as the object behind the handle, because the tests ask
    // whether the handle resolves and do nothing with the object.
    AIStack::PushTemporaryHandle(state, gStack->CreateTemporaryHandle(AIStack::kHandleObject, gStack, false));
    return 1;
}
int HandleAlive(lua_State* state) {
    // Lua receives true when the handle given as the first argument still resolves to a pointer,
    // false otherwise.
    lua_pushboolean(state, gStack->GetTemporaryHandle(state, 1) != nullptr);
    return 1;
}
// Changes the running instance's state to the name given.
int ChangeState(lua_State* state) {
    // This must be called from Lua code that an instance is running, since the running instance is
    // used without a check. An argument that is neither string nor number arrives as a null name,
    // which CallState refuses.
    lua_pushboolean(state, AIInstance::GetRunningInstance()->CallState(lua_tostring(state, 1)));
    return 1;
}

class AIInstanceTest : public AIRuntimeFixture {
protected:
    void SetUp() override {
        AIRuntimeFixture::SetUp();
        // The game has to exist before the next line, because Stack() gives null without a current
        // game.
        ASSERT_NE(StartGame(), nullptr);
        gStack = Stack();
        pObject = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, 1);
        ASSERT_NE(pObject, nullptr);
        // Instances take part in activation through this owner: its active flag decides whether
        // initialisation sends "onActivate".
        oController.SetOwnerObject(pObject);
    }
    void TearDown() override {
        // The instances go first, then the owner, and the base class last, since that clears the
        // current game and releases the models held for the test.
        oController.RemoveAllAIInstances();
        pObject->Release();
        gOther = nullptr;
        gStack = nullptr;
        gSeen.clear();
        AIRuntimeFixture::TearDown();
    }
    // Builds M with its traced code and adds an instance to the controller. It returns null when
    // the model cannot be made. The instance is not initialised yet, so the trace is still empty.
    AIInstance* AddTraced(const std::vector<AICode>& extra = {}, AimModel aim = TracedModel()) {
        std::vector<AICode> code = TracedModelCode();
        // A later piece of the same script replaces the traced one.
        for (const AICode& piece : extra) {
            for (AICode& existing : code) {
                // Pieces are matched by script name. One that matches no traced script is dropped,
                // so extra code can change a function of M but not add one.
                if (existing.sScript == piece.sScript) existing.sSource = piece.sSource;
            }
        }
        AIModel* model = MakeModel("M", aim, code);
        return model ? oController.AddAIInstance(model) : nullptr;
    }

    Object* pObject = nullptr;
    AIController oController;
};

TEST_F(AIInstanceTest, FirstFrameInitialisesInOrderAndLaterFramesRunTheHandlerThenTheLoop) {
    AIInstance* instance = AddTraced();
    ASSERT_NE(instance, nullptr);
    // -1 stands for no current state, which holds until initialisation enters the initial one.
    EXPECT_EQ(instance->GetCurrentState(), -1);
    EXPECT_TRUE(instance->RunOneFrame());
    // The first frame is spent on initialisation: neither onEnterFrame nor idle's onLoop runs in
    // it.
    EXPECT_EQ(TakeTrace(), "onInit;onActivate;idle_onEnter;");
    EXPECT_EQ(instance->GetCurrentState(), kIdle);
    EXPECT_TRUE(instance->RunOneFrame());
    EXPECT_EQ(TakeTrace(), "onEnterFrame;idle_onLoop;");
    // Everything ran inside brackets that left nothing behind.
    EXPECT_EQ(AIInstance::GetRunningInstance(), nullptr);
    EXPECT_EQ(Stack()->GetRunningInstance(), nullptr);

    // An inactive owner gets no "onActivate"; activation then sends it, deactivation its twin.
    instance->Reinit();
    // Clearing this one bit leaves the owner's other state flags as they were.
    pObject->SetState(pObject->GetState() & ~Object::kStateActive);
    instance->RunOneFrame();
    // The instance was still in idle when it was reinitialised, so idle is left before onInit and
    // then entered again. onActivate is absent because the owner is inactive.
    EXPECT_EQ(TakeTrace(), "idle_onLeave;onInit;idle_onEnter;");
    pObject->SetState(pObject->GetState() | Object::kStateActive);
    oController.OnObjectActivate();
    oController.OnObjectDeactivate();
    EXPECT_EQ(TakeTrace(), "onActivate;onDeactivate;");
}

TEST_F(AIInstanceTest, ActivationOfAnUninitialisedInstanceInitialisesIt) {
    AIInstance* instance = AddTraced();
    // Deactivation, unlike activation, does not initialise the instance, so nothing is traced.
    instance->OnObjectDeactivate();
    EXPECT_EQ(TakeTrace(), "");
    instance->OnObjectActivate();
    // onActivate appears once: the initialisation sends it, and the activation that caused it does
    // not send it again.
    EXPECT_EQ(TakeTrace(), "onInit;onActivate;idle_onEnter;");
    EXPECT_TRUE(instance->IsInitialized());
}

TEST_F(AIInstanceTest, StateChanges) {
    AIInstance* instance = AddTraced();
    // Asked of an instance not initialised: initialisation first, then the change.
    EXPECT_TRUE(instance->CallState("run"));
    // The change passes through the initial state: idle is entered by initialisation and left
    // again before run is entered.
    EXPECT_EQ(TakeTrace(), "onInit;onActivate;idle_onEnter;idle_onLeave;run_onEnter;");
    EXPECT_EQ(instance->GetCurrentState(), kRun);
    // The current state again runs nothing.
    EXPECT_TRUE(instance->CallState("run"));
    EXPECT_EQ(TakeTrace(), "");
    EXPECT_FALSE(instance->CallState("missing"));
    EXPECT_FALSE(instance->CallState(nullptr));
    instance->Enable(false);
    // A disabled instance refuses even a state that exists, and does so without touching the
    // current one.
    EXPECT_FALSE(instance->CallState("idle"));
    EXPECT_FALSE(instance->RunOneFrame());
    EXPECT_FALSE(instance->CallHandler("onInit", 0, nullptr));
    EXPECT_EQ(TakeTrace(), "");
    instance->Enable(true);
    EXPECT_TRUE(instance->CallState("idle"));
    // run is left here, which shows that the instance kept its state while disabled.
    EXPECT_EQ(TakeTrace(), "run_onLeave;idle_onEnter;");
}

TEST_F(AIInstanceTest, TheNewStateIsRecordedBeforeItsOnEnterRuns) {
    SetGlobalFunction("changeState", ChangeState);
    // run's onEnter moves on to idle at once: the change starts from run.
    AIInstance* instance = AddTraced({Traced("State_run_onEnter", "run_onEnter", "changeState('idle')")});
    // Initialising first and discarding its trace leaves the functions of the change alone in the
    // next one.
    instance->RunOneFrame();
    TakeTrace();
    EXPECT_TRUE(instance->CallState("run"));
    // The outer change leaves idle, records run and calls its onEnter, whose nested change then
    // leaves run and enters idle. Were run recorded after its onEnter, the nested call would find
    // idle still current and run nothing.
    EXPECT_EQ(TakeTrace(), "idle_onLeave;run_onEnter;run_onLeave;idle_onEnter;");
    // The outer change must not write run over the state that the nested one has set.
    EXPECT_EQ(instance->GetCurrentState(), kIdle);
}

TEST_F(AIInstanceTest, AFailingOnLeaveCancelsTheChangeAndAFailingOnEnterKeepsIt) {
    AIInstance* instance = AddTraced({Traced("State_idle_onLeave", "idle_onLeave", "error('no')"),
                                      Traced("State_run_onEnter", "run_onEnter", "error('no')")});
    instance->RunOneFrame();
    TakeTrace();
    // Warnings from the set-up are dropped, so the count below covers this one change.
    Warnings().clear();
    EXPECT_FALSE(instance->CallState("run"));
    EXPECT_EQ(instance->GetCurrentState(), kIdle);
    // run_onEnter is missing because the change stopped at the failing onLeave. The failing
    // function itself shows, since it traces its name before the error.
    EXPECT_EQ(TakeTrace(), "idle_onLeave;");
    // The bracket is closed after an error too.
    EXPECT_EQ(AIInstance::GetRunningInstance(), nullptr);
    // The error is warned about once, with the model, the function and where Lua raised it.
    ASSERT_EQ(Warnings().size(), 1u);
    // Searching backwards from position 0 can match at the start alone, so this tests that the
    // warning begins with the text.
    EXPECT_EQ(Warnings()[0].rfind("Error in AIModel 'M', function 'idle_onLeave': ", 0), 0u) << Warnings()[0];
    EXPECT_NE(Warnings()[0].find(":3: no"), std::string::npos) << Warnings()[0];
}

TEST_F(AIInstanceTest, AStateWhoseOnLeaveIsMissingIsLeftAsIfItWereEmpty) {
    // idle's onLeave is not in the pack, and its flags do not say it is empty.
    std::vector<AICode> code = TracedModelCode();
    // Index 6 is four handlers plus idle's onEnter and onLoop. The check on index 5 below catches
    // a change in the order of the code.
    code.erase(code.begin() + 6);
    ASSERT_EQ(code[5].sScript, "State_idle_onLoop");
    AIModel* model = MakeModel("M", TracedModel(), code);
    ASSERT_NE(model, nullptr);
    struct Case {
        const char* szScript;
        bool bChanged;
    };
    // Missing, then defined by a script and failing (the change is cancelled), then removed.
    const Case cases[] = {{"", true}, {"function M.idle_onLeave ( ) error ( 'x' ) end", false}, {"M.idle_onLeave = nil", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szScript);
        // A new instance lets the case start from idle, but the Lua state stays the same: the
        // function defined in the second case is still there for the third to remove.
        oController.RemoveAllAIInstances();
        AIInstance* instance = oController.AddAIInstance(model);
        ASSERT_NE(instance, nullptr);
        instance->RunOneFrame();
        ASSERT_EQ(instance->GetCurrentState(), kIdle);
        ASSERT_TRUE(Run(c.szScript));
        TakeTrace();
        // The counter keeps running from case to case, so the difference is compared.
        const u32 errors = Stack()->GetErrorCount();
        EXPECT_EQ(instance->CallState("run"), c.bChanged);
        EXPECT_EQ(instance->GetCurrentState(), c.bChanged ? kRun : kIdle);
        // The failing onLeave defined by the script traces nothing before its error, so a
        // cancelled change leaves the trace empty.
        EXPECT_EQ(TakeTrace(), c.bChanged ? "run_onEnter;" : "");
        EXPECT_EQ(Stack()->GetErrorCount() - errors, c.bChanged ? 0u : 1u);
    }
}

TEST_F(AIInstanceTest, EmptyFlagsStopAutomaticCallsButNotCallsByName) {
    AimModel aim = TracedModel();
    // onEnterFrame empty, onActivate custom; idle's onLoop and onLeave, run's onEnter empty.
    aim.aHandlers = {{"onInit", 0}, {"onActivate", 2}, {"onDeactivate", 0}, {"onEnterFrame", 4}};
    // With 2 | 4 idle keeps just its onEnter for automatic calls; with 1 run loses its onEnter.
    aim.aStates = {{"idle", 2 | 4}, {"run", 1}};
    AIInstance* instance = AddTraced({}, aim);
    instance->RunOneFrame();
    // The owner is active, yet onActivate is not sent, because its flag marks it as custom.
    EXPECT_EQ(TakeTrace(), "onInit;idle_onEnter;");
    instance->RunOneFrame();
    EXPECT_EQ(TakeTrace(), "");
    EXPECT_TRUE(instance->CallHandler("onEnterFrame", 0, nullptr));
    EXPECT_TRUE(instance->CallHandler("onActivate", 0, nullptr));
    EXPECT_EQ(TakeTrace(), "onEnterFrame;onActivate;");
    EXPECT_TRUE(instance->CallState("run"));
    // Leaving idle and entering run are both flagged empty, so nothing is traced although the
    // state does change.
    EXPECT_EQ(TakeTrace(), "");
    EXPECT_EQ(instance->GetCurrentState(), kRun);
    // A handler the model lacks.
    EXPECT_FALSE(instance->CallHandler("onHit", 0, nullptr));
}

TEST_F(AIInstanceTest, HandlerArgumentsReachLua) {
    AIInstance* instance =
        AddTraced({{"Handler_onInit", "function M.onInit ( n, s, b )\n trace = trace .. tostring(n) .. s .. "
                                      "tostring(b) .. ';'\nend"}});
    AIVariable arguments[3];
    arguments[0].SetNumberValue(4);
    arguments[1].SetStringValue(String("x"));
    arguments[2].SetBooleanValue(true);
    // Initialising now keeps the automatic onInit out of the trace of the call by name.
    instance->Initialize();
    TakeTrace();
    EXPECT_TRUE(instance->CallHandler("onInit", 3, arguments));
    EXPECT_EQ(TakeTrace(), "4xtrue;");
}

TEST_F(AIInstanceTest, NestedCallsRebindThisAndKeepHandlesUntilTheOutermostCallEnds) {
    SetGlobalFunction("pingOther", PingOther);
    SetGlobalFunction("makeHandle", MakeHandle);
    SetGlobalFunction("handleAlive", HandleAlive);
    AimModel a;
    // A custom handler is called by name and not by initialisation, so the trace holds the nested
    // calls alone.
    a.aHandlers = {{"onPing", 2}};
    AimModel b;
    b.aHandlers = {{"onPong", 2}};
    AIModel* modelA =
        MakeModel("A", a,
                  {{"Handler_onPing",
                    "function A.onPing ( )\n outer = makeHandle()\n trace = trace .. tostring(this == A) .. ';'\n"
                    " pingOther()\n trace = trace .. tostring(this == A) .. tostring(handleAlive(outer)) .. "
                    "tostring(handleAlive(inner)) .. ';'\nend"}});
    AIModel* modelB = MakeModel(
        "B", b,
        {{"Handler_onPong", "function B.onPong ( )\n inner = makeHandle()\n trace = trace .. tostring(this == B) .. "
                            "tostring(handleAlive(outer)) .. ';'\nend"}});
    AIInstance* first = oController.AddAIInstance(modelA);
    // The second instance belongs to another controller, so nesting is tested across controllers.
    AIController other;
    gOther = other.AddAIInstance(modelB);
    ASSERT_NE(gOther, nullptr);
    EXPECT_TRUE(first->CallHandler("onPing", 0, nullptr));
    // The first part is A with `this` bound to its own table. The second is B, with `this` bound
    // to B and A's handle alive. The third is A again: `this` is back, and both handles resolve,
    // even the one made in the onPong that has already returned.
    EXPECT_EQ(TakeTrace(), "true;truetrue;truetruetrue;");
    EXPECT_EQ(gSeen, "self;self;");
    // Both ends of the outermost call: nothing runs, the handles are gone.
    EXPECT_EQ(AIInstance::GetRunningInstance(), nullptr);
    EXPECT_FALSE(AIInstance::IsInstanceRunning(first));
    // The handles last until the outermost call, onPing, has ended, and then both are dropped.
    EXPECT_EQ(Stack()->GetTemporaryHandleCount(), 0u);
}

TEST_F(AIInstanceTest, RunningInstanceStack) {
    AIInstance a, b;
    EXPECT_EQ(AIInstance::GetRunningInstance(), nullptr);
    EXPECT_FALSE(AIInstance::PushRunningInstance(nullptr));
    ASSERT_TRUE(AIInstance::PushRunningInstance(&a));
    ASSERT_TRUE(AIInstance::PushRunningInstance(&b));
    EXPECT_EQ(AIInstance::GetRunningInstance(), &b);
    // An instance counts as running while it is anywhere on the stack, not just at the top.
    EXPECT_TRUE(AIInstance::IsInstanceRunning(&a));
    AIInstance::PopRunningInstance();
    EXPECT_EQ(AIInstance::GetRunningInstance(), &a);
    EXPECT_FALSE(AIInstance::IsInstanceRunning(&b));
    // The stack belongs to the class and holds the addresses of a and b, so it has to be emptied
    // before these locals end.
    AIInstance::EmptyRunningInstanceStack();
    EXPECT_EQ(AIInstance::GetRunningInstance(), nullptr);
    // Popping an empty stack has to do nothing; the test merely needs this call to return.
    AIInstance::PopRunningInstance();
}

TEST_F(AIInstanceTest, ReinitLeavesTheCurrentStateAtTheNextInitialisation) {
    AIInstance* instance = AddTraced();
    instance->CallState("run");
    TakeTrace();
    instance->GetVariables()[0].SetNumberValue(9);
    EXPECT_TRUE(oController.Reinit());
    EXPECT_FALSE(instance->IsInitialized());
    // Reinit keeps the old state, so that the next initialisation knows which state to leave.
    EXPECT_EQ(instance->GetCurrentState(), kRun);
    // The 9 set above is gone: the variable is back at the model's initial value.
    EXPECT_FLOAT_EQ(instance->GetVariables()[0].GetNumberValue(), 2.0f);
    instance->RunOneFrame();
    // The old state's onLeave comes before onInit, and the instance then enters idle, not the run
    // it was in.
    EXPECT_EQ(TakeTrace(), "run_onLeave;onInit;onActivate;idle_onEnter;");
}

TEST_F(AIInstanceTest, WithoutInitialStateFramesRunOnlyTheHandler) {
    AimModel aim = TracedModel();
    aim.sInitialState.clear();
    AIInstance* instance = AddTraced({}, aim);
    instance->RunOneFrame();
    EXPECT_EQ(TakeTrace(), "onInit;onActivate;");
    EXPECT_EQ(instance->GetCurrentState(), -1);
    instance->RunOneFrame();
    // With no state entered there is no onLoop to call, but onEnterFrame still runs.
    EXPECT_EQ(TakeTrace(), "onEnterFrame;");
}

TEST_F(AIInstanceTest, AStateIndexOutOfRangeRunsNoStateFunction) {
    AIInstance* instance = AddTraced();
    instance->RunOneFrame();
    TakeTrace();
    // The model has states 0 and 1, so 2 is the first index past the end, 1000 is far beyond it,
    // and -7 is negative without being the -1 of no state.
    for (s32 state : {2, 1000, -7}) {
        instance->SetCurrentState(state);
        EXPECT_TRUE(instance->RunOneFrame());
        EXPECT_EQ(TakeTrace(), "onEnterFrame;") << state;
    }
    instance->SetCurrentState(1000);
    EXPECT_TRUE(instance->CallState("run"));
    // An index that names no state has no onLeave to call, so the change goes straight to run's
    // onEnter.
    EXPECT_EQ(TakeTrace(), "run_onEnter;");
    instance->SetCurrentState(1000);
    instance->Reinit();
    instance->RunOneFrame();
    // The same holds at initialisation: no onLeave comes before onInit.
    EXPECT_EQ(TakeTrace(), "onInit;onActivate;idle_onEnter;");
}

TEST_F(AIInstanceTest, StateNamesTooLongForAFunctionNameAreRefused) {
    AIInstance* instance = AddTraced();
    instance->Initialize();
    TakeTrace();
    // 248 letters and the 8 of "_onEnter" make 256, as do 249 and the 7 of "_onLoop" on the next
    // line, so both cases test the same total length.
    EXPECT_FALSE(instance->CallStateOnEnter(std::string(248, 's').c_str()));
    EXPECT_FALSE(instance->CallStateOnLoop(std::string(249, 's').c_str()));
    EXPECT_TRUE(instance->CallStateOnEnter("idle"));
    EXPECT_EQ(TakeTrace(), "idle_onEnter;");
}

TEST_F(AIInstanceTest, WithoutAGameNothingRunsAndInitialisationIsSpent) {
    AIInstance* instance = AddTraced();
    StopGame();
    // The frame succeeds and marks the instance as initialised although no Lua function could run,
    // which is why the calls below are refused for lack of a game and not of initialisation.
    EXPECT_TRUE(instance->RunOneFrame());
    EXPECT_TRUE(instance->IsInitialized());
    EXPECT_FALSE(instance->CallHandler("onEnterFrame", 0, nullptr));
    EXPECT_FALSE(instance->CallStateOnEnter("idle"));
    EXPECT_FALSE(instance->CallBegin());
    EXPECT_EQ(AIInstance::GetRunningInstance(), nullptr);
    // The new game brings a new Lua state, in which the model's functions are available again.
    StartGame();
    instance->RunOneFrame();
    // "onInit" and the initial state's onEnter never come, though the state was recorded.
    EXPECT_EQ(TakeTrace(), "onEnterFrame;idle_onLoop;");
}

TEST_F(AIInstanceTest, VariablesComeFromInitialValuesOrTheModel) {
    AimModel aim;
    aim.aVariables = {NumberVariable("nSpeed", 2), StringVariable("sName", "model"), NumberVariable("nLife", 7)};
    AIModel* model = MakeModel("V", aim);
    AIInstance instance;
    // Initial values are looked up by name; the instance's own type wins.
    AIVariable life;
    // The model declares nLife as the number 7; a string is given here to show that the instance's
    // value replaces both type and value.
    life.SetStringValue(String("full"));
    instance.GetInitialValues().Add(String("nLife"), life);
    AIVariable stranger;
    stranger.SetNumberValue(1);
    // No variable of the model has this name, so the value is ignored and the count below stays at
    // 3.
    instance.GetInitialValues().Add(String("nOther"), stranger);
    // Setting the model builds the variables, so the initial values have to be in place before it.
    ASSERT_TRUE(instance.SetModel(model));
    // Table order: shorter names first.
    ASSERT_EQ(instance.GetVariables().GetCount(), 3u);
    // nLife and sName have five letters and nSpeed six, giving the order nLife, sName, nSpeed.
    EXPECT_STREQ(instance.GetVariables()[0].GetStringValue(), "full");
    EXPECT_STREQ(instance.GetVariables()[1].GetStringValue(), "model");
    EXPECT_FLOAT_EQ(instance.GetVariables()[2].GetNumberValue(), 2.0f);
    // The fixture holds a reference too, so the tests compare with this count and expect no fixed
    // number.
    const u32 references = model->GetRefCount();
    EXPECT_TRUE(instance.SetModel(model));
    // Setting the same model again must not take a second reference.
    EXPECT_EQ(model->GetRefCount(), references);
    EXPECT_TRUE(instance.SetModel(nullptr));
    EXPECT_EQ(instance.GetVariables().GetCount(), 0u);
    EXPECT_EQ(model->GetRefCount(), references - 1);
}

}  // namespace

TEST_F(AIInstanceTest, AnEmptyXMLVariableGetsTheRootElementXml) {
    AimModel aim;
    AimVariable empty;
    empty.sName = "xEmpty";
    empty.iType = AimLayout::kXML;
    // The copy is made while the text is still empty and carries over the XML type; the name and
    // text are then set for the second variable.
    AimVariable filled = empty;
    filled.sName = "xFilled";
    filled.sText = "<a><b/></a>";
    aim.aVariables = {empty, filled};
    AIInstance instance;
    ASSERT_TRUE(instance.SetModel(MakeModel("X", aim)));
    ASSERT_EQ(instance.GetVariables().GetCount(), 2u);
    const XMLObject* xml = instance.GetVariables()[0].GetXMLValue();
    ASSERT_NE(xml, nullptr);
    // The document itself has one child, the root element; the elements inside are counted on the
    // root.
    ASSERT_EQ(xml->GetDocument().GetChildCount(), 1u);
    EXPECT_STREQ(xml->GetDocument().RootElement()->GetName().GetText(), "xml");
    EXPECT_EQ(xml->GetDocument().RootElement()->GetChildCount(), 0u);
    xml = instance.GetVariables()[1].GetXMLValue();
    ASSERT_NE(xml, nullptr);
    ASSERT_EQ(xml->GetDocument().GetChildCount(), 1u);
    // Given text, the root is the text's own element, with no "xml" element put around it.
    EXPECT_STREQ(xml->GetDocument().RootElement()->GetName().GetText(), "a");
}
