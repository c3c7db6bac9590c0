// The C interface's entries of the other platforms' hosts: here they do nothing, and the two
// multi-touch queries answer false.
#include "ClientCore/API/KVEClient.h"

extern "C" {

// Gives the entries named for iPhone, Android, Wii, NaCl, Flash and XNA empty bodies, so that a
// host program which refers to them still links. They take no arguments, keep no state and never
// reach the engine, so they can be called in any order, even before the client starts. C linkage
// leaves parameter types out of the symbol names: if an entry gains parameters, the linker will
// not notice a caller that still uses the old list.
void KVEClient_iPhone_OnMouseMoved(void) {}
void KVEClient_iPhone_OnMouseButtonPressed(void) {}
void KVEClient_iPhone_OnMouseButtonReleased(void) {}
void KVEClient_iPhone_OnDeviceMoved(void) {}
// Unlike the void entries around it, this one must return a value. The answer is a constant, so it
// does not depend on the engine having started.
KVEClient_Bool KVEClient_iPhone_IsMultiTouchEnabled(void) { return false; }
void KVEClient_iPhone_OnTouchesChanged(void) {}
// The setter has no parameter to receive a function, so nothing is stored and no callback can come
// from it. The same holds for the other callback setters below.
void KVEClient_Android_SetSoundDeviceInitializeCallback(void) {}
void KVEClient_Android_SetSoundDeviceShutdownCallback(void) {}
void KVEClient_Android_SetSoundLoadCallback(void) {}
void KVEClient_Android_SetSoundUnloadCallback(void) {}
void KVEClient_Android_SetSoundPlayCallback(void) {}
void KVEClient_Android_SetSoundPauseCallback(void) {}
void KVEClient_Android_SetSoundResumeCallback(void) {}
void KVEClient_Android_SetSoundStopCallback(void) {}
void KVEClient_Android_SetSoundSetVolumeCallback(void) {}
void KVEClient_Android_SetSoundSetPitchCallback(void) {}
void KVEClient_Android_SetSoundSetLoopingCallback(void) {}
// Acquires nothing, so it needs no matching KVEClient_Android_ShutdownSoundDevice call.
void KVEClient_Android_InitializeSoundDevice(void) {}
void KVEClient_Android_ShutdownSoundDevice(void) {}
void KVEClient_Android_SetVibrateCallback(void) {}
void KVEClient_Android_SetEnableLocationCallback(void) {}
void KVEClient_Android_SetEnableHeadingCallback(void) {}
void KVEClient_Android_SetLocationSupported(void) {}
void KVEClient_Android_SetHeadingSupported(void) {}
void KVEClient_Android_SetDeviceName(void) {}
void KVEClient_Android_SetDeviceModel(void) {}
void KVEClient_Android_SetDeviceIPAddress(void) {}
void KVEClient_Android_SetDeviceUUID(void) {}
void KVEClient_Android_SetSystemLanguage(void) {}
void KVEClient_Android_UpdateLocation(void) {}
void KVEClient_Android_UpdateHeading(void) {}
void KVEClient_Android_OnKeyboardKeyPressed(void) {}
void KVEClient_Android_OnKeyboardKeyReleased(void) {}
void KVEClient_Android_SetCameraDeviceCaptureStartCallback(void) {}
void KVEClient_Android_SetCameraDeviceCaptureStopCallback(void) {}
void KVEClient_Android_SetCameraDeviceCapturedImage(void) {}
void KVEClient_Android_SetCameraDeviceCount(void) {}
void KVEClient_Android_SetCameraDeviceName(void) {}
void KVEClient_Android_AddFileAccessibleFromAPK(void) {}
void KVEClient_Wii_SetHomeButtonCallback(void) {}
void KVEClient_NaCl_SetModuleInstance(void) {}
void KVEClient_NaCl_OnMouseMoved(void) {}
void KVEClient_NaCl_OnMouseButtonPressed(void) {}
void KVEClient_NaCl_OnMouseButtonReleased(void) {}
void KVEClient_NaCl_OnMouseWheel(void) {}
void KVEClient_NaCl_OnKeyboardKeyPressed(void) {}
void KVEClient_NaCl_OnKeyboardKeyReleased(void) {}
void KVEClient_NaCl_SetFocus(void) {}
void KVEClient_Flash_OnMouseMoved(void) {}
void KVEClient_Flash_OnMouseButtonPressed(void) {}
void KVEClient_Flash_OnMouseButtonReleased(void) {}
void KVEClient_Flash_OnMouseWheel(void) {}
void KVEClient_Flash_OnKeyboardKeyPressed(void) {}
void KVEClient_Flash_OnKeyboardKeyReleased(void) {}
void KVEClient_Flash_SetFocus(void) {}
// Stays false whatever the host reports, because KVEClient_XNA_OnTouchesChanged records nothing.
KVEClient_Bool KVEClient_XNA_IsMultiTouchEnabled(void) { return false; }
void KVEClient_XNA_OnMouseMoved(void) {}
void KVEClient_XNA_OnMouseButtonPressed(void) {}
void KVEClient_XNA_OnMouseButtonReleased(void) {}
void KVEClient_XNA_OnKeyboardKeyPressed(void) {}
void KVEClient_XNA_OnKeyboardKeyReleased(void) {}
void KVEClient_XNA_OnMouseWheel(void) {}
void KVEClient_XNA_OnDeviceMoved(void) {}
void KVEClient_XNA_OnTouchesChanged(void) {}

}  // extern "C"
