// Growth benchmarks of the AI messages a game queues in one frame, at 4k and 32k messages (cases
// named BM_Growth*, read by bench/growth_table.sh): from a Lua loop run as the demo's Hero handler,
// object.postEvent to one object with equal delays, the same posts each due before a long one
// posted first, object.sendEvent, and user.postEvent; then the first frame of a row of sensor
// objects with AI, each overlapping its neighbours, whose new contacts send their begin events.
// Items are the messages queued, checked after each run; the queues are emptied outside the
// timed part.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPIObject.h"
#include "EngineCore/HighLevel/AI/API/User/AIScriptAPI_User.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "bench/BenchAIModel.h"
#include "bench/BenchAgentWorld.h"
#include "bench/BenchRunningDemo.h"
#include "bench/GrowthCase.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::Measured;
using Velmora::Bench::RunningDemo;
using Velmora::Bench::SetCounters;

namespace {

constexpr u32 kEventTargetID = 0x7A000002;

// The running demo with the user package and a dummy object carrying its own instance of Hero.
class EventGrowthSetup {
public:
    EventGrowthSetup() {
        if (!oDemo.pHero || !oDemo.pGame->GetAIStack()->RegisterScriptAPIPackage(&AIScriptAPI_User::oInstance))
            return;
        pTarget = Kernel::GetInstance()->GetObjectFactory()->CreateObject(0u, kEventTargetID);
        if (pTarget && !AIScriptAPIObject::AddAIModel(pTarget, StringView("Hero", 4))) {
            pTarget->Release();
            pTarget = nullptr;
        }
    }
    ~EventGrowthSetup() {
        if (pTarget) pTarget->Release();
    }
    bool IsReady() const { return pTarget != nullptr; }
    MessageManager* Messages() const { return oDemo.pGame->GetMessageManager(); }
    // Defines benchEvents ( h ), running first and then body n times (i from 1 to n, h the target's
    // handle, u the current user).
    bool Define(const std::string& first, const char* body, u32 n) const {
        const std::string function = "function benchEvents ( h ) local u = application.getCurrentUser ( ) " + first +
                                     " for i = 1, " + std::to_string(n) + " do " + body + " end return 1 end";
        return oDemo.pGame->GetAIStack()->RunCommand(function.c_str());
    }
    bool Run() const { return oDemo.CallAsHero("benchEvents", pTarget) == 1.0; }

private:
    RunningDemo oDemo;
    Object* pTarget = nullptr;
};

// Runs the loop as one handler call per iteration; after each, the queue must hold exactly the
// records the loop queued (all of one size, measured from a single call first).
void RunEventLoop(benchmark::State& state, const char* first, const char* body, bool delayed) {
    const u32 count = static_cast<u32>(state.range(0));
    EventGrowthSetup setup;
    if (!setup.IsReady()) return state.SkipWithError("the demo does not run");
    MessageManager* messages = setup.Messages();
    const CommandBuffer& queue = delayed ? messages->GetDelayedQueue() : messages->GetMainQueue();
    messages->Reset();
    if (!setup.Define("", body, 1) || !setup.Run()) return state.SkipWithError("the loop does not run");
    const u32 recordSize = queue.GetSize();
    const u32 records = count + (first[0] ? 1u : 0u);
    if (recordSize == 0 || !setup.Define(first, body, count)) return state.SkipWithError("the loop queues nothing");
    messages->Reset();
    for (auto _ : state) {
        bool ran = false;
        Measured([&] { ran = setup.Run(); });
        state.PauseTiming();
        if (!ran || queue.GetSize() != records * recordSize) state.SkipWithError("the loop queued other messages");
        messages->Reset();
        state.ResumeTiming();
    }
    SetCounters(state);
}

}  // namespace

static void BM_GrowthObjectPostEvent(benchmark::State& state) {
    RunEventLoop(state, "", "object.postEvent ( h, 1, 'Hero', 'onBenchEvent', i )", true);
}
BENCHMARK(BM_GrowthObjectPostEvent)->Arg(4096)->Arg(32768)->Unit(benchmark::kMillisecond);

// Each post is due before the first one and after the one before it.
static void BM_GrowthObjectPostEventShorterDelays(benchmark::State& state) {
    RunEventLoop(state, "object.postEvent ( h, 1000, 'Hero', 'onBenchEvent', 0 )",
                 "object.postEvent ( h, i / 1000, 'Hero', 'onBenchEvent', i )", true);
}
BENCHMARK(BM_GrowthObjectPostEventShorterDelays)->Arg(4096)->Arg(32768)->Unit(benchmark::kMillisecond);

static void BM_GrowthObjectSendEvent(benchmark::State& state) {
    RunEventLoop(state, "", "object.sendEvent ( h, 'Hero', 'onBenchEvent', i )", false);
}
BENCHMARK(BM_GrowthObjectSendEvent)->Arg(4096)->Arg(32768)->Unit(benchmark::kMillisecond);

static void BM_GrowthUserPostEvent(benchmark::State& state) {
    RunEventLoop(state, "", "user.postEvent ( u, 1, 'Hero', 'onBenchEvent', i )", true);
}
BENCHMARK(BM_GrowthUserPostEvent)->Arg(4096)->Arg(32768)->Unit(benchmark::kMillisecond);

namespace {

// A current game whose scene holds a row of sensor objects one sphere sensor each, of radius 1,
// 1.5 apart: each touches its neighbours only. They run the model "Probe", whose one handler is
// "onSensorCollisionBegin".
class SensorRow : public Velmora::Bench::AgentWorld {
public:
    explicit SensorRow(u32 count) : AgentWorld("sensorburst") {
        ResourceFactory* resources = Kernel::GetInstance()->GetResourceFactory();
        Resource* script = resources->CreatePersistantResource(Resource::kTypeScript,
                                                               String("Probe_Handler_onSensorCollisionBegin"));
        static_cast<Script*>(script)->SetSourceText(
            String("function Probe.onSensorCollisionBegin ( nSensor, hOther, nOtherSensor )\nend"));
        Resource* model = Velmora::Bench::WriteModelFile(GetFolder(), "Probe", "onSensorCollisionBegin")
                              ? resources->GetResource(Resource::kTypeAIModel, String("Probe"), String(), false)
                              : nullptr;
        Adopt(static_cast<AIModel*>(model), script);
        pScene = Kernel::GetInstance()->GetSceneFactory()->GetScene("SensorBurst", String());
        if (!pScene || !model) return;
        for (u32 i = 0; i < count; ++i) {
            Object* object = pScene->CreateObject(Object::kTypeSensor);
            auto* sensors = object ? static_cast<ObjectSensorAttributes*>(object->GetAttributes(Object::kTypeSensor))
                                   : nullptr;
            u32 index = kInvalidIndex;
            if (!sensors || !sensors->CreateSensor(index) || !object->CreateAIController() ||
                !object->GetAIController()->AddAIInstance(static_cast<AIModel*>(model)))
                return;
            sensors->SetSensorIDAt(index, 1);
            sensors->SetSensorLocalSphereAt(index, Sphere(Vector3(0.0f, 0.0f, 0.0f), 1.0f));
            aObjects.push_back(object);
        }
        bFilled = true;
    }
    ~SensorRow() override {
        if (pScene) {
            pScene->Clear();
            pScene->Release();
        }
    }
    bool IsReady() const { return bFilled; }
    // Puts the objects spacing apart along x.
    void Place(float spacing) {
        for (size_t i = 0; i < aObjects.size(); ++i) {
            aObjects[i]->GetTransform().SetTranslation(Vector3(float(i) * spacing, 0.0f, 0.0f), kGlobalSpace);
            aObjects[i]->Update(true);
        }
    }
    void Frame() { pScene->RunOneFrame(0.02f, 0xFFFFFFFFu); }
    u32 GetContactCount() const { return pScene->GetSensorContacts().GetCount(); }

private:
    Scene* pScene = nullptr;
    std::vector<Object*> aObjects;
    bool bFilled = false;
};

}  // namespace

// The frame that sees every contact for the first time; the row is spread out and its contacts
// forgotten between runs. Items are objects; each run queues two events per contact.
static void BM_GrowthSensorEventBurst(benchmark::State& state) {
    const u32 count = static_cast<u32>(state.range(0));
    SensorRow row(count);
    if (!row.IsReady()) return state.SkipWithError("the sensor objects could not be made");
    MessageManager* messages = row.GetMessages();
    for (auto _ : state) {
        state.PauseTiming();
        row.Place(10.0f);
        row.Frame();
        row.Frame();
        row.Place(1.5f);
        messages->Reset();
        const bool forgotten = row.GetContactCount() == 0;
        state.ResumeTiming();
        Measured([&] { row.Frame(); });
        state.PauseTiming();
        u32 events = 0;
        const CommandBuffer& queue = messages->GetMainQueue();
        for (u32 at = 0; at + 2 <= queue.GetSize(); ++events)
            at += 2 + (queue.GetData()[at] | queue.GetData()[at + 1] << 8);
        if (!forgotten || row.GetContactCount() != count - 1 || events != 2 * (count - 1))
            state.SkipWithError("the row did not touch as laid out");
        state.ResumeTiming();
    }
    SetCounters(state);
}
BENCHMARK(BM_GrowthSensorEventBurst)->Arg(4096)->Arg(32768)->Unit(benchmark::kMillisecond);
