// ProgressData: the busy flag, stop propagation through child records, reset.
#include "EngineCore/LowLevel/Core/System/ProgressData.h"

#include <unistd.h>

namespace Velmora {
namespace EngineCore {

// Tracks the progress of a task as step numbers, a text and a stop flag, and tells callbacks about
// changes. Subtasks are child records kept in the order they were added; a stop request goes to
// the newest one and comes back to the parent when that child is removed. bBusy is raised while
// the text or the child list changes, and several methods wait for it to clear first.
ProgressData::ProgressData()
    : iCurrentStep(0),
      iStepCount(0),
      iPhase(0),
      pParent(nullptr),
      bBusy(false),
      bStopRequested(false),
      pOnProgress(nullptr),
      pOnProgressData(nullptr),
      iUserData(0) {
    // bBusy must already be false here, or the wait inside would never end.
    ResetProgress();
}

ProgressData::~ProgressData() {
    WaitWhileBusy();
    const u32 count = aChildren.GetCount();
    if (count) aChildren[count - 1]->bStopRequested.store(true, std::memory_order_release);
    else bStopRequested.store(true, std::memory_order_release);
    aChildren.RemoveAll(true, true);
}

// Polls once per millisecond. A thread that has raised bBusy itself must not call this, since
// nothing would clear the flag.
void ProgressData::WaitWhileBusy() const {
    while (bBusy.load(std::memory_order_acquire)) usleep(1000);
}

// Leaves the callbacks and their user data in place and does not notify them.
void ProgressData::ResetProgress() {
    WaitWhileBusy();
    bStopRequested.store(false, std::memory_order_release);
    iCurrentStep = 0;
    iStepCount = 0;
    iPhase = 0;
    sStepText.Empty();
    aChildren.RemoveAll(true, true);
}

String ProgressData::GetStepText() const {
    WaitWhileBusy();
    return sStepText;
}

void ProgressData::StopProgress() {
    WaitWhileBusy();
    const u32 count = aChildren.GetCount();
    // With a child present, this record's own flag stays unchanged until RemoveProgressChild
    // copies the child's.
    ProgressData* target = count ? aChildren[count - 1] : this;
    target->bStopRequested.store(true, std::memory_order_release);
}

void ProgressData::AddProgressChild(ProgressData* child) {
    bBusy.store(true, std::memory_order_release);
    child->pParent = this;
    aChildren.Add(child);
    bBusy.store(false, std::memory_order_release);
}

void ProgressData::RemoveProgressChild() {
    bBusy.store(true, std::memory_order_release);
    const u32 count = aChildren.GetCount();
    if (count) {
        // Must come before RemoveAt, while the child can still be reached through the list. The
        // child's value replaces the flag here, whether true or false.
        bStopRequested.store(aChildren[count - 1]->IsStopRequested(), std::memory_order_release);
        aChildren.RemoveAt(count - 1);
    }
    bBusy.store(false, std::memory_order_release);
}

void ProgressData::SetProgressCallbacks(ProgressCallback onProgress, ProgressDataCallback onProgressData,
                                        u32 userData) {
    pOnProgress = onProgress;
    pOnProgressData = onProgressData;
    iUserData = userData;
}

void ProgressData::SetProgress(u32 currentStep, u32 stepCount, u32 phase) {
    iCurrentStep = currentStep;
    iStepCount = stepCount;
    iPhase = phase;
    NotifyProgress();
}

void ProgressData::SetStepText(const String& text) {
    bBusy.store(true, std::memory_order_release);
    sStepText = text;
    bBusy.store(false, std::memory_order_release);
    // Called after bBusy is cleared: a callback that reads GetStepText would otherwise wait
    // forever on its own thread.
    NotifyProgress();
}

// Runs on the thread that reported the progress. Both callbacks are called if both are set.
void ProgressData::NotifyProgress() {
    if (pOnProgress) pOnProgress();
    if (pOnProgressData) pOnProgressData(iUserData);
}

}  // namespace EngineCore
}  // namespace Velmora
