// The video device's front to the camera glue.
#include "EngineCore/HighLevel/Video/VIDDeviceThread.h"

#include <chrono>
#include <thread>

#include "Platform/Linux/LinuxVideoCapture.h"

namespace Velmora {
namespace EngineCore {

namespace Glue = Platform::Linux;

// Forwards capture requests to the platform functions and remembers in bCapturing whether a
// capture runs. Starting again while one runs changes nothing, so new values need a stop first.
// Frames are copied out under oFrameMutex, the same lock that Lock and Unlock expose. Run does no
// capture work and only waits for a stop request.
VIDDeviceThread::VIDDeviceThread()
    : bCapturing(false),
      bHorizontalFlip(true),
      pExternalStart(nullptr),
      pExternalStartUser(nullptr),
      pExternalStop(nullptr),
      pExternalStopUser(nullptr) {
    SetName("VIDDeviceThread");
}

VIDDeviceThread::~VIDDeviceThread() {
    // The wait belongs here because Run is this class's override and must end before its members
    // are destroyed. A sleeping worker may take about 100 milliseconds to notice.
    SetWantStop();
    while (IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool VIDDeviceThread::CaptureStart(u8 device, u16 width, u16 height, u8 rate) {
    if (!bCapturing) bCapturing = InternalCaptureStart(device, width, height, rate);
    return bCapturing;
}

void VIDDeviceThread::CaptureStop() {
    if (!bCapturing) return;
    InternalCaptureStop();
    bCapturing = false;
}

bool VIDDeviceThread::InternalCaptureStart(u8 device, u16 width, u16 height, u8 rate) {
    return Glue::VideoCapture_InternalCaptureStart(device, width, height, rate);
}

void VIDDeviceThread::InternalCaptureStop() { Glue::VideoCapture_InternalCaptureStop(); }

bool VIDDeviceThread::CaptureGetImageSize(u16& width, u16& height) {
    return Glue::VideoCapture_CaptureGetImageSize(&width, &height);
}

bool VIDDeviceThread::CaptureGetImageData(u8* buffer) {
    Thread::ScopedLock lock(oFrameMutex);
    return Glue::VideoCapture_CaptureGetImageData(buffer, bHorizontalFlip);
}

int VIDDeviceThread::Run() {
    while (!GetWantStop()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        CheckWantPause();
    }
    return 0;
}

}  // namespace EngineCore
}  // namespace Velmora
