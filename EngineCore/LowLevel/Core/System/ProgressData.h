// Progress and cancellation record of a long operation (pack loading, XML parsing, visibility and
// mesh generation): the step reached, the phase, a step text, nested child records and a stop
// request that another thread may raise.
#pragma once

#include <atomic>

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class ProgressData {
public:
    typedef void (*ProgressCallback)();
    typedef void (*ProgressDataCallback)(u32 userData);

    ProgressData();
    virtual ~ProgressData();
    ProgressData(const ProgressData&) = delete;
    ProgressData& operator=(const ProgressData&) = delete;

    // Clears the counters, the text, the children and the stop request (parent and hooks stay).
    void ResetProgress();
    // Asks the innermost visible work (the last child, else this record) to stop.
    void StopProgress();
    void AddProgressChild(ProgressData* child);
    // Drops the last child; this record inherits its stop request.
    void RemoveProgressChild();
    ProgressData* GetParentProgress() const { return pParent; }

    u32 GetCurrentStep() const { return iCurrentStep; }
    u32 GetStepCount() const { return iStepCount; }
    u32 GetPhase() const { return iPhase; }
    bool IsStopRequested() const { return bStopRequested.load(std::memory_order_acquire); }
    // A copy of the step text, taken once it is not being replaced.
    String GetStepText() const;
    u32 GetChildCount() const { return aChildren.GetCount(); }
    void SetProgressCallbacks(ProgressCallback onProgress, ProgressDataCallback onProgressData, u32 userData);

protected:
    // For the owning work: moves to a step and calls the hooks.
    void SetProgress(u32 currentStep, u32 stepCount, u32 phase);
    void SetStepText(const String& text);

private:
    void WaitWhileBusy() const;
    void NotifyProgress();

    std::atomic<u32> iCurrentStep;
    std::atomic<u32> iStepCount;
    std::atomic<u32> iPhase;
    String sStepText;
    Array<ProgressData*, 0> aChildren;
    ProgressData* pParent;
    std::atomic<bool> bBusy;
    std::atomic<bool> bStopRequested;
    ProgressCallback pOnProgress;
    ProgressDataCallback pOnProgressData;
    u32 iUserData;
};

}  // namespace EngineCore
}  // namespace Velmora
