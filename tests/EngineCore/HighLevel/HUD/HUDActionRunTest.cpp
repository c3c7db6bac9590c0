// HUD actions at run time: the interpolation curves, the interpreter frame by frame (instant
// commands, sleeps, calls with and without waiting, restarts, finishing), the tree's controls
// (calls, deferred and immediate stops, finishing, pausing), timers, the tags and destruction of
// actions and timers, and the validity check's lines about destroyed actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDTimer.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "tests/EngineCore/HighLevel/HUD/HUDTestSeam.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/LogRecorder.h"

namespace Velmora {
namespace EngineCore {
namespace {

// The curves as tabled: powers and roots, and damped springs.
double Curve(u32 interpolator, double x) {
    if (interpolator >= 1 && interpolator <= 4) return std::pow(x, interpolator);
    if (interpolator >= 5 && interpolator <= 7) return std::pow(x, 1.0 / (interpolator - 3));
    if (interpolator >= 8 && interpolator <= 13) {
        const double k = 10.0 * (interpolator - 7);
        const double wave = (std::sin(k * x) + std::cos(k * x)) * std::pow(10.0, -5.0 * x);
        return 1.0 - std::fmax(-1.0, std::fmin(1.0, wave));
    }
    return 0.0;
}

class HUDActionRunTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        pTree = NewHUDTree();
        ASSERT_NE(pTree, nullptr);
    }
    HUDAction* NewAction() { return pTree->CreateAction(nullptr); }
    HUDTimer* NewTimer() { return pTree->CreateTimer(nullptr); }

    static void Sleep(HUDAction* action, float ms) {
        action->BeginCommand(HUDAction::kCommandTypeSleep);
        action->PushCommandArgument(ms);
        action->EndCommand();
    }
    static void TimerCommand(HUDAction* action, HUDAction::CommandType type, const HUDTimer* timer) {
        action->BeginCommand(type);
        action->PushCommandArgument(timer);
        action->EndCommand();
    }
    static void StartTimer(HUDAction* action, const HUDTimer* timer) {
        TimerCommand(action, HUDAction::kCommandTypeStartTimer, timer);
    }
    static void ActionCommand(HUDAction* action, HUDAction::CommandType type, const HUDAction* target) {
        action->BeginCommand(type);
        action->PushCommandArgument(target);
        action->EndCommand();
    }
    static void Call(HUDAction* action, const HUDAction* target, bool wait) {
        action->BeginCommand(HUDAction::kCommandTypeCallAction);
        action->PushCommandArgument(target);
        action->PushCommandArgument(wait);
        action->EndCommand();
    }
    static void Restart(HUDAction* action) {
        action->BeginCommand(HUDAction::kCommandTypeRestart);
        action->EndCommand();
    }
    bool IsRunning(const HUDAction* action) const {
        return pTree->GetRunningActions().Find(const_cast<HUDAction*>(action)) != kInvalidIndex;
    }

    HUDTreeHolder pTree;
};

TEST_F(HUDActionRunTest, DeltaFactorsFollowEachCurve) {
    HUDAction* action = NewAction();
    const u32 interpolators[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 255};
    struct Times {
        float a, b, c;
    };
    const Times times[] = {{0.0f, 0.25f, 1.0f}, {0.25f, 0.5f, 1.0f}, {0.1f, 0.7f, 2.0f}, {0.9f, 1.0f, 1.0f}, {0.5f, 1.5f, 3.0f}};
    for (const u32 interpolator : interpolators) {
        for (const Times& t : times) {
            SCOPED_TRACE(testing::Message() << "interpolator " << interpolator << " at " << t.a << ", " << t.b << ", " << t.c);
            const double from = Curve(interpolator, t.a / t.c);
            const double to = Curve(interpolator, t.b / t.c);
            const double expected = std::fabs(1.0 - from) < 1e-6 ? 0.0 : (to - from) / (1.0 - from);
            // Near the end of a spring the curve is within 1e-5 of 1: the engine's single
            // precision loses digits in the division by what is left of it.
            const double tolerance = 1e-4 * std::fmax(1.0, std::fabs(expected)) +
                                     1e-6 * (1.0 + std::fabs(expected)) / std::fmax(std::fabs(1.0 - from), 1e-6);
            EXPECT_NEAR(action->ComputeDeltaFactor(interpolator, t.a, t.b, t.c), expected, tolerance);
        }
    }
    // No duration, and a curve already at 1, move nothing.
    EXPECT_EQ(action->ComputeDeltaFactor(1, 0.0f, 0.5f, 0.0f), 0.0f);
    EXPECT_EQ(action->ComputeDeltaFactor(1, 1.0f, 1.0f, 1.0f), 0.0f);

    // Moving the remaining distance by each step's factor follows the curve itself.
    for (const u32 interpolator : interpolators) {
        SCOPED_TRACE(interpolator);
        const float start = 10.0f, target = -30.0f, duration = 1.2f;
        float value = start, elapsed = 0.0f;
        for (int frame = 0; frame < 7; ++frame) {
            const float next = std::fmin(elapsed + 0.17f, duration);
            value += (target - value) * action->ComputeDeltaFactor(interpolator, elapsed, next, duration);
            elapsed = next;
            EXPECT_NEAR(value, start + (target - start) * Curve(interpolator, elapsed / duration), 1e-2);
        }
    }
}

TEST_F(HUDActionRunTest, InstantCommandsRunInOneFrameAndSleepsYield) {
    HUDAction* empty = NewAction();
    EXPECT_TRUE(empty->RunOneFrame(0.1f));
    EXPECT_FALSE(pTree->CallAction(empty));

    // Ten instant commands: all take effect and the action ends in its first frame.
    HUDAction* instant = NewAction();
    std::vector<HUDTimer*> timers;
    for (int i = 0; i < 10; ++i) {
        timers.push_back(NewTimer());
        StartTimer(instant, timers.back());
    }
    ASSERT_TRUE(pTree->CallAction(instant));
    ASSERT_TRUE(pTree->RunOneFrame(0.1f));
    for (const HUDTimer* timer : timers) EXPECT_TRUE(timer->IsRunning());
    EXPECT_FALSE(IsRunning(instant));
    EXPECT_EQ(instant->GetCommandStream().GetReadOffset(), 0u);

    // 500 ms at 0.1 s a frame: five frames inside the sleep, the sixth goes on.
    HUDAction* sleeper = NewAction();
    HUDTimer* after = NewTimer();
    Sleep(sleeper, 0.0f);
    Sleep(sleeper, 500.0f);
    StartTimer(sleeper, after);
    ASSERT_TRUE(pTree->CallAction(sleeper));
    for (int frame = 1; frame <= 5; ++frame) {
        SCOPED_TRACE(frame);
        pTree->RunOneFrame(0.1f);
        EXPECT_NEAR(sleeper->GetElapsed(), 0.1f * frame, 1e-5);
        EXPECT_FALSE(after->IsRunning());
        EXPECT_TRUE(IsRunning(sleeper));
    }
    pTree->RunOneFrame(0.1f);
    EXPECT_TRUE(after->IsRunning());
    EXPECT_FALSE(IsRunning(sleeper));
    EXPECT_EQ(sleeper->GetElapsed(), 0.0f);
}

TEST_F(HUDActionRunTest, ACallThatWaitsGoesOnOnceTheCalledActionHasLeft) {
    for (const bool wait : {true, false}) {
        SCOPED_TRACE(wait);
        HUDAction* callee = NewAction();
        Sleep(callee, 200.0f);
        HUDAction* caller = NewAction();
        HUDTimer* marker = NewTimer();
        Call(caller, callee, wait);
        StartTimer(caller, marker);
        ASSERT_TRUE(pTree->CallAction(caller));
        std::vector<bool> markerRunning, calleeRunning;
        for (int frame = 0; frame < 5; ++frame) {
            pTree->RunOneFrame(0.1f);
            markerRunning.push_back(marker->IsRunning());
            calleeRunning.push_back(IsRunning(callee));
        }
        // The callee runs from the next frame, sleeps two frames and ends in the third.
        EXPECT_EQ(calleeRunning, (std::vector<bool>{true, true, true, false, false}));
        if (wait)
            EXPECT_EQ(markerRunning, (std::vector<bool>{false, false, false, false, true}));
        else
            EXPECT_EQ(markerRunning, (std::vector<bool>(5, true)));
        EXPECT_FALSE(IsRunning(caller));
        pTree->DestroyAction(caller);
        pTree->DestroyAction(callee);
    }

    // Waiting for itself: it stays on the call until stopped.
    HUDAction* selfish = NewAction();
    Call(selfish, selfish, true);
    ASSERT_TRUE(pTree->CallAction(selfish));
    for (int frame = 0; frame < 3; ++frame) pTree->RunOneFrame(0.1f);
    EXPECT_TRUE(IsRunning(selfish));
    EXPECT_TRUE(selfish->IsWaiting());
}

TEST_F(HUDActionRunTest, CallArgumentsFillFourSlotsAndARunningCalleeIsNotRestarted) {
    HUDAction* callee = NewAction();
    Sleep(callee, 1000.0f);
    HUDAction* caller = NewAction();
    caller->BeginCommand(HUDAction::kCommandTypeCallAction);
    caller->PushCommandArgument(callee);
    caller->PushCommandArgument(false);
    caller->PushCommandArgument(1.5f);
    caller->PushCommandArgument("text");
    caller->PushCommandRuntimeArgument(HUDAction::kRuntimeValueRegister0);
    caller->PushCommandArgument(true);
    caller->PushCommandArgument(9.0f);
    caller->EndCommand();
    caller->SetRegister(0, 4.0f);

    ASSERT_TRUE(pTree->CallAction(callee));
    pTree->RunOneFrame(0.25f);
    ASSERT_TRUE(pTree->CallAction(caller));
    pTree->RunOneFrame(0.25f);
    EXPECT_FALSE(IsRunning(caller));
    EXPECT_EQ(callee->GetCallArgumentCount(), 4u);
    EXPECT_EQ(callee->GetSlotNumber(0), 1.5f);
    EXPECT_STREQ(callee->GetSlotString(1), "text");
    EXPECT_EQ(callee->GetSlotNumber(2), 4.0f);
    EXPECT_TRUE(callee->GetSlotBoolean(3));
    // The fifth is dropped; the callee went on with its sleep.
    EXPECT_NEAR(callee->GetElapsed(), 0.5f, 1e-6);

    // A second call empties the slots and fills only what it passes.
    HUDAction* again = NewAction();
    Call(again, callee, false);
    ASSERT_TRUE(pTree->CallAction(again));
    pTree->RunOneFrame(0.25f);
    EXPECT_EQ(callee->GetCallArgumentCount(), 0u);
    EXPECT_EQ(callee->GetSlotType(0), HUDAction::kArgumentTypeEmpty);
    EXPECT_EQ(callee->GetSlotString(1), nullptr);
}

TEST_F(HUDActionRunTest, RestartLoopsAndFinishEndsAtRestartsAndWaits) {
    HUDTimer* marker = NewTimer();
    HUDAction* loop = NewAction();
    StartTimer(loop, marker);
    Sleep(loop, 100.0f);
    TimerCommand(loop, HUDAction::kCommandTypeStopTimer, marker);
    Sleep(loop, 100.0f);
    Restart(loop);
    ASSERT_TRUE(pTree->CallAction(loop));
    std::vector<bool> running;
    for (int frame = 0; frame < 7; ++frame) {
        pTree->RunOneFrame(0.1f);
        running.push_back(marker->IsRunning());
    }
    EXPECT_EQ(running, (std::vector<bool>{true, false, false, true, false, false, true}));
    EXPECT_TRUE(IsRunning(loop));

    // Finishing it returns at the restart, the commands before it done.
    marker->Stop();
    HUDTestSeam::SetReadOffset(*loop, 0);
    pTree->FinishAction(loop, false);
    EXPECT_FALSE(IsRunning(loop));
    EXPECT_FALSE(marker->IsRunning());
    EXPECT_EQ(loop->GetCommandStream().GetReadOffset(), 0u);

    // A long sleep is run through; a paused action is finished all the same.
    HUDAction* slow = NewAction();
    HUDTimer* late = NewTimer();
    Sleep(slow, 10000.0f);
    StartTimer(slow, late);
    ASSERT_TRUE(pTree->CallAction(slow));
    pTree->PauseAllActions();
    pTree->FinishAction(slow, true);
    EXPECT_TRUE(late->IsRunning());
    EXPECT_FALSE(slow->IsPaused());
    EXPECT_EQ(slow->GetCommandStream().GetReadOffset(), 0u);

    // A call that waits for an action, which cannot run meanwhile, stops the finish there.
    HUDAction* callee = NewAction();
    Sleep(callee, 1000.0f);
    HUDAction* caller = NewAction();
    HUDTimer* never = NewTimer();
    Call(caller, callee, true);
    StartTimer(caller, never);
    pTree->FinishAction(caller, false);
    EXPECT_TRUE(caller->IsWaiting());
    EXPECT_FALSE(never->IsRunning());
    EXPECT_TRUE(IsRunning(callee));
}

TEST_F(HUDActionRunTest, StopsFinishesAndPausesThroughTheTree) {
    HUDTimer* marker = NewTimer();
    HUDAction* worker = NewAction();
    StartTimer(worker, marker);
    Sleep(worker, 2000.0f);
    HUDAction* idle = NewAction();
    Sleep(idle, 1.0f);

    // A deferred stop of a running action removes it before it runs; of an idle one it only
    // fills the list until the frame's end.
    ASSERT_TRUE(pTree->CallAction(worker));
    pTree->StopAction(worker, true);
    pTree->StopAction(worker, true);
    pTree->StopAction(idle, true);
    EXPECT_FALSE(pTree->CallAction(worker));
    EXPECT_EQ(pTree->GetActionsToStop().GetCount(), 2u);
    pTree->RunOneFrame(0.5f);
    EXPECT_FALSE(marker->IsRunning());
    EXPECT_FALSE(IsRunning(worker));
    EXPECT_FALSE(IsRunning(idle));
    EXPECT_EQ(pTree->GetActionsToStop().GetCount(), 0u);

    // A running action cannot be called again until stopped at once.
    ASSERT_TRUE(pTree->CallAction(worker));
    EXPECT_FALSE(pTree->CallAction(worker));
    pTree->StopAction(worker, false);
    EXPECT_TRUE(pTree->CallAction(worker));

    // Paused, it keeps its place and elapsed time, and a call leaves it paused.
    pTree->RunOneFrame(0.5f);
    pTree->RunOneFrame(0.5f);
    pTree->RunOneFrame(0.5f);
    marker->Stop();
    pTree->PauseAllActions();
    for (int frame = 0; frame < 20; ++frame) pTree->RunOneFrame(0.5f);
    EXPECT_FALSE(pTree->CallAction(worker));
    EXPECT_TRUE(worker->IsPaused());
    EXPECT_EQ(worker->GetElapsed(), 1.5f);
    EXPECT_FALSE(marker->IsRunning());
    pTree->ResumeAllActions();
    pTree->RunOneFrame(0.5f);
    EXPECT_TRUE(IsRunning(worker));
    pTree->RunOneFrame(0.5f);
    EXPECT_FALSE(IsRunning(worker));
    EXPECT_FALSE(marker->IsRunning());

    // Finishing an idle action runs it through.
    marker->Stop();
    pTree->FinishAction(worker, false);
    EXPECT_TRUE(marker->IsRunning());
    EXPECT_FALSE(IsRunning(worker));

    // Stopping all at once drops the stops pending for running actions only; finishing all with
    // a deferred stop ends them now and removes them at the next frame.
    ASSERT_TRUE(pTree->CallAction(worker));
    pTree->StopAction(worker, true);
    pTree->StopAction(idle, true);
    pTree->StopAllActions(false);
    EXPECT_EQ(pTree->GetRunningActions().GetCount(), 0u);
    EXPECT_EQ(pTree->GetActionsToStop().GetCount(), 1u);
    marker->Stop();
    ASSERT_TRUE(pTree->CallAction(worker));
    pTree->FinishAllActions(true);
    EXPECT_TRUE(marker->IsRunning());
    EXPECT_TRUE(IsRunning(worker));
    pTree->RunOneFrame(0.5f);
    EXPECT_EQ(pTree->GetRunningActions().GetCount(), 0u);

    // Stop and finish commands act at the end of the frame.
    HUDAction* looper = NewAction();
    Restart(looper);
    HUDAction* stopper = NewAction();
    ActionCommand(stopper, HUDAction::kCommandTypeStopAction, looper);
    ASSERT_TRUE(pTree->CallAction(looper));
    ASSERT_TRUE(pTree->CallAction(stopper));
    pTree->RunOneFrame(0.5f);
    EXPECT_EQ(pTree->GetRunningActions().GetCount(), 0u);
    marker->Stop();
    // The finisher runs first: the worker is run through by it, then removed without running.
    HUDAction* finisher = NewAction();
    ActionCommand(finisher, HUDAction::kCommandTypeFinishAction, worker);
    ASSERT_TRUE(pTree->CallAction(finisher));
    ASSERT_TRUE(pTree->CallAction(worker));
    pTree->RunOneFrame(0.5f);
    EXPECT_TRUE(marker->IsRunning());
    EXPECT_EQ(pTree->GetRunningActions().GetCount(), 0u);

    // Finishing an action from its own commands, directly or through another it finishes, leaves
    // the frame under way to go on.
    HUDAction* self = NewAction();
    HUDAction* partner = NewAction();
    ActionCommand(self, HUDAction::kCommandTypeFinishAction, self);
    ActionCommand(self, HUDAction::kCommandTypeFinishAction, partner);
    StartTimer(self, marker);
    ActionCommand(partner, HUDAction::kCommandTypeFinishAction, self);
    marker->Stop();
    ASSERT_TRUE(pTree->CallAction(self));
    pTree->RunOneFrame(0.5f);
    EXPECT_TRUE(marker->IsRunning());
    EXPECT_EQ(pTree->GetRunningActions().GetCount(), 0u);
}

TEST_F(HUDActionRunTest, TimersTickAtTheirPeriodAndCallTheirAction) {
    // The action stops the marker each time it is called.
    HUDTimer* marker = NewTimer();
    HUDAction* onTick = NewAction();
    TimerCommand(onTick, HUDAction::kCommandTypeStopTimer, marker);
    HUDTimer* timer = NewTimer();
    EXPECT_EQ(timer->GetTickTime(), 1.0f);
    timer->SetTickTime(0.5f);
    timer->SetOnTickAction(onTick);
    auto ticks = [&](int frames, float dt) {
        std::vector<int> at;
        for (int frame = 1; frame <= frames; ++frame) {
            marker->Start();
            pTree->RunOneFrame(dt);
            if (!marker->IsRunning()) at.push_back(frame);
        }
        return at;
    };
    EXPECT_EQ(ticks(4, 0.2f), std::vector<int>{});
    timer->Start();
    EXPECT_EQ(ticks(9, 0.2f), (std::vector<int>{3, 6, 9}));

    // Paused after 0.25 s, it keeps its time: the next tick 0.25 s after the start; stopped, 0.5 s.
    timer->Start();
    ticks(2, 0.125f);
    timer->Pause();
    EXPECT_EQ(ticks(5, 0.125f), std::vector<int>{});
    EXPECT_EQ(timer->GetElapsed(), 0.25f);
    timer->Start();
    EXPECT_EQ(ticks(3, 0.125f), std::vector<int>{2});
    timer->Stop();
    timer->Start();
    EXPECT_EQ(ticks(5, 0.125f), std::vector<int>{4});

    // A tick never restarts an action still running.
    HUDAction* slow = NewAction();
    Sleep(slow, 10000.0f);
    timer->SetOnTickAction(slow);
    timer->SetTickTime(0.0f);
    ticks(4, 0.25f);
    EXPECT_NEAR(slow->GetElapsed(), 1.0f, 1e-6);

    // With its action destroyed the timer goes on firing nothing: the destruction emptied its slot.
    timer->SetOnTickAction(onTick);
    pTree->DestroyAction(onTick);
    EXPECT_EQ(ticks(3, 0.25f), std::vector<int>{});
    EXPECT_TRUE(timer->IsRunning());
    EXPECT_EQ(timer->GetOnTickAction(), nullptr);
    Velmora::Test::LogRecorder log;
    EXPECT_TRUE(pTree->CheckValidity());
    EXPECT_EQ(log.Get(), std::vector<std::string>{});

    // Stopping all timers leaves none running or paused.
    marker->Pause();
    pTree->StopAllTimers();
    for (const HUDTimer* stopped : {marker, timer}) EXPECT_FALSE(stopped->IsRunning() || stopped->IsPaused());

    // While the kernel shuts down no timer runs.
    pTree->StopAction(slow, false);
    timer->Start();
    timer->SetOnTickAction(slow);
    Kernel::GetInstance()->SetWillShutdown();
    EXPECT_FALSE(pTree->RunOneFrame(0.25f));
    EXPECT_FALSE(IsRunning(slow));
}

TEST_F(HUDActionRunTest, TagsDestructionAndTheValidityCheckOfActions) {
    Velmora::Test::LogRecorder log;
    HUDAction* first = pTree->CreateAction("go");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pTree->CreateAction("go"), nullptr);
    HUDTimer* timer = pTree->CreateTimer("go");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(pTree->CreateTimer("go"), nullptr);
    HUDAction* emptyTag = pTree->CreateAction("");
    EXPECT_NE(emptyTag, nullptr);
    EXPECT_EQ(pTree->CreateAction(""), nullptr);
    EXPECT_EQ(log.Get(), (std::vector<std::string>{"0:Could not create action : tag 'go' already in use",
                                                   "0:Could not create timer : tag 'go' already in use",
                                                   "0:Could not create action : tag '' already in use"}));
    EXPECT_STREQ(pTree->GetActionTag(first), "go");
    EXPECT_STREQ(pTree->GetTimerTag(timer), "go");
    EXPECT_EQ(pTree->GetActionTag(pTree->CreateAction(nullptr)), nullptr);
    // Each tag answers its own action, asked once or several times in a row.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(pTree->GetAction("go"), first);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(pTree->GetAction(""), emptyTag);
    EXPECT_EQ(pTree->GetAction("g"), nullptr);
    EXPECT_EQ(pTree->GetAction("go"), first);
    // Without commands it cannot be called.
    EXPECT_FALSE(pTree->CallActionWithTag("go"));

    // Destroyed, the action leaves its lists and tag; a second destruction does nothing.
    Sleep(first, 1000.0f);
    ASSERT_TRUE(pTree->CallActionWithTag("go"));
    pTree->StopActionWithTag("go", true);
    pTree->DestroyAction(first);
    pTree->DestroyAction(first);
    EXPECT_EQ(pTree->GetRunningActions().GetCount(), 0u);
    EXPECT_EQ(pTree->GetActionsToStop().GetCount(), 0u);
    EXPECT_EQ(pTree->GetAction("go"), nullptr);
    HUDAction* second = pTree->CreateAction("go");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(pTree->GetAction("go"), second);

    // Components' actions: those their kind uses are checked, once per stale reference.
    HUDAction* gone = NewAction();
    HUDAction* kept = NewAction();
    pTree->DestroyAction(gone);
    HUDElement* button = pTree->CreateElement(HUDElement::kTypeButton, nullptr);
    HUDElement* label = pTree->CreateElement(HUDElement::kTypeLabel, nullptr);
    HUDElement* edit = pTree->CreateElement(HUDElement::kTypeEdit, nullptr);
    button->SetFirstAction(gone);
    button->SetSecondAction(gone);
    button->SetEventAction(HUDElement::kEventTypeKeyUp, gone);
    label->SetFirstAction(gone);
    label->SetEventAction(HUDElement::kEventTypeMouseLeave, kept);
    edit->SetFirstAction(gone);
    edit->SetEventAction(HUDElement::kEventTypeGainFocus, gone);
    log.Clear();
    EXPECT_FALSE(pTree->CheckValidity());
    std::vector<std::string> expected;
    for (u32 i = 0; i < pTree->GetElementCount(); ++i) {
        // Numbered by their positions in the tree's set.
        const HUDElement* element = pTree->GetElementAt(i);
        const int count = element == button ? 2 : element == edit ? 1 : 0;
        for (int n = 0; n < count; ++n)
            expected.push_back("1:Component " + std::to_string(i) + " is referencing an action that has been destroyed");
    }
    EXPECT_EQ(log.Get(), expected);

    // Reset destroys every action and timer and forgets their tokens.
    pTree->Reset();
    EXPECT_EQ(pTree->GetActionCount(), 0u);
    EXPECT_EQ(pTree->GetTimerCount(), 0u);
    EXPECT_EQ(pTree->GetAction("go"), nullptr);
    EXPECT_TRUE(pTree->CheckValidity());
}

TEST_F(HUDActionRunTest, ManyActionsKeepTheirOrderThroughStopsDestructionAndNewOnes) {
    // 200 tagged actions called in order; every third stopped at once, every fifth destroyed,
    // every seventh stopped at the frame's end.
    std::vector<HUDAction*> actions;
    for (int i = 0; i < 200; ++i) {
        HUDAction* action = pTree->CreateAction(("a" + std::to_string(i)).c_str());
        ASSERT_NE(action, nullptr);
        Sleep(action, 1000000.0f);
        ASSERT_TRUE(pTree->CallAction(action));
        actions.push_back(action);
    }
    const u32 actionCount = pTree->GetActionCount();
    std::vector<HUDAction*> expected;
    std::vector<std::string> destroyed;
    for (int i = 0; i < 200; ++i) {
        if (i % 5 == 0) {
            destroyed.push_back("a" + std::to_string(i));
            pTree->DestroyAction(actions[i]);
            actions[i] = nullptr;
        } else if (i % 3 == 0) {
            pTree->StopAction(actions[i], false);
        } else {
            if (i % 7 == 0) pTree->StopAction(actions[i], true);
            expected.push_back(actions[i]);
        }
    }
    const std::vector<HUDAction*> running(pTree->GetRunningActions().begin(), pTree->GetRunningActions().end());
    EXPECT_EQ(running, expected);
    EXPECT_EQ(pTree->GetActionCount(), actionCount - 40);
    for (const std::string& tag : destroyed) EXPECT_EQ(pTree->GetAction(tag.c_str()), nullptr) << tag;
    for (int i = 1; i < 200; ++i) {
        if (!actions[i]) continue;
        EXPECT_EQ(actions[i]->IsRunning(), i % 3 != 0) << i;
        EXPECT_STREQ(pTree->GetActionTag(actions[i]), ("a" + std::to_string(i)).c_str());
    }

    // The frame removes the deferred stops before they run; an action called again goes last.
    pTree->RunOneFrame(0.5f);
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [&](HUDAction* action) {
                                      for (int i = 7; i < 200; i += 7)
                                          if (action == actions[i]) return true;
                                      return false;
                                  }),
                   expected.end());
    ASSERT_TRUE(pTree->CallAction(actions[3]));
    expected.push_back(actions[3]);
    EXPECT_EQ(std::vector<HUDAction*>(pTree->GetRunningActions().begin(), pTree->GetRunningActions().end()),
              expected);

    // New actions take the destroyed ones' tags (and perhaps their addresses); the registry lists
    // exactly the live ones.
    for (const std::string& tag : destroyed) {
        HUDAction* action = pTree->CreateAction(tag.c_str());
        ASSERT_NE(action, nullptr) << tag;
        EXPECT_EQ(pTree->GetAction(tag.c_str()), action);
        EXPECT_FALSE(action->IsRunning());
    }
    EXPECT_EQ(pTree->GetActionCount(), actionCount);
    u32 listed = 0;
    for (u32 i = 0; i < pTree->GetActionCount(); ++i) listed += pTree->GetActionAt(i) != nullptr;
    EXPECT_EQ(listed, actionCount);
    EXPECT_TRUE(pTree->CheckValidity());
    pTree->StopAllActions(false);
    EXPECT_EQ(pTree->GetRunningActions().GetCount(), 0u);
    for (HUDAction* action : expected) EXPECT_FALSE(action->IsRunning());
}

TEST_F(HUDActionRunTest, ADestroyedActionLeavesTheSlotsThatHoldItOnly) {
    HUDAction* gone = NewAction();
    HUDAction* kept = NewAction();
    HUDElement* button = pTree->CreateElement(HUDElement::kTypeButton, nullptr);
    HUDElement* list = pTree->CreateElement(HUDElement::kTypeList, nullptr);
    HUDElement* dropped = pTree->CreateElement(HUDElement::kTypeLabel, nullptr);
    HUDTimer* timer = NewTimer();
    HUDTimer* other = NewTimer();
    button->SetFirstAction(gone);
    button->SetSecondAction(kept);
    button->SetEventAction(HUDElement::kEventTypeMouseEnter, gone);
    // A slot given another action, then the first one again, and one moved away.
    list->ListSetOnSelectionChangedAction(gone);
    list->ListSetOnSelectionChangedAction(kept);
    list->ListSetOnSelectionChangedAction(gone);
    list->SetEventAction(HUDElement::kEventTypeGainFocus, gone);
    list->SetEventAction(HUDElement::kEventTypeGainFocus, kept);
    dropped->SetFirstAction(gone);
    timer->SetOnTickAction(gone);
    other->SetOnTickAction(gone);
    other->SetOnTickAction(kept);
    // Holders that go first leave the action's list.
    pTree->DestroyElement(dropped);
    pTree->DestroyTimer(other);
    pTree->DestroyAction(gone);
    EXPECT_EQ(button->GetFirstAction(), nullptr);
    EXPECT_EQ(button->GetSecondAction(), kept);
    EXPECT_EQ(button->GetEventAction(HUDElement::kEventTypeMouseEnter), nullptr);
    EXPECT_EQ(list->GetFirstAction(), nullptr);
    EXPECT_EQ(list->GetEventAction(HUDElement::kEventTypeGainFocus), kept);
    EXPECT_EQ(timer->GetOnTickAction(), nullptr);
    EXPECT_TRUE(pTree->CheckValidity());
    pTree->DestroyAction(kept);
    EXPECT_EQ(button->GetSecondAction(), nullptr);
    EXPECT_EQ(list->GetEventAction(HUDElement::kEventTypeGainFocus), nullptr);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
