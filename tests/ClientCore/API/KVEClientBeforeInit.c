/* Compiled as C: the client's interface header is plain C. Every entry called before the client
 * starts: setters do nothing and queries answer false, 0 or null. */
#include <stddef.h>

#include "ClientCore/API/KVEClient.h"
#include "tests/ClientCore/API/KVEClientBeforeInit.h"

/* These six callbacks only give the setters something valid to store. The casts to void keep
   unused parameters from raising warnings. */
static void OpenURL(const char* url, const char* target, void* userData) {
    (void)url, (void)target, (void)userData;
}
static bool WakeUp(void* userData) {
    (void)userData;
    return true;
}
static bool PlayMovie(const char* movie, void* userData) {
    (void)movie, (void)userData;
    return true;
}
static void StopMovie(void* userData) {
    (void)userData;
}
static bool BindDisplay(unsigned char display, void* userData) {
    (void)display, (void)userData;
    return true;
}
static void EventHook(unsigned char argumentCount, const void* arguments, void* userData) {
    (void)argumentCount, (void)arguments, (void)userData;
}

/* The other platforms' entries, which do nothing here. */
static void (*const kOtherPlatformEntries[])(void) = {
    KVEClient_iPhone_OnMouseMoved,
    KVEClient_iPhone_OnMouseButtonPressed,
    KVEClient_iPhone_OnMouseButtonReleased,
    KVEClient_iPhone_OnDeviceMoved,
    KVEClient_iPhone_OnTouchesChanged,
    KVEClient_Android_SetSoundDeviceInitializeCallback,
    KVEClient_Android_SetSoundDeviceShutdownCallback,
    KVEClient_Android_SetSoundLoadCallback,
    KVEClient_Android_SetSoundUnloadCallback,
    KVEClient_Android_SetSoundPlayCallback,
    KVEClient_Android_SetSoundPauseCallback,
    KVEClient_Android_SetSoundResumeCallback,
    KVEClient_Android_SetSoundStopCallback,
    KVEClient_Android_SetSoundSetVolumeCallback,
    KVEClient_Android_SetSoundSetPitchCallback,
    KVEClient_Android_SetSoundSetLoopingCallback,
    KVEClient_Android_InitializeSoundDevice,
    KVEClient_Android_ShutdownSoundDevice,
    KVEClient_Android_SetVibrateCallback,
    KVEClient_Android_SetEnableLocationCallback,
    KVEClient_Android_SetEnableHeadingCallback,
    KVEClient_Android_SetLocationSupported,
    KVEClient_Android_SetHeadingSupported,
    KVEClient_Android_SetDeviceName,
    KVEClient_Android_SetDeviceModel,
    KVEClient_Android_SetDeviceIPAddress,
    KVEClient_Android_SetDeviceUUID,
    KVEClient_Android_SetSystemLanguage,
    KVEClient_Android_UpdateLocation,
    KVEClient_Android_UpdateHeading,
    KVEClient_Android_OnKeyboardKeyPressed,
    KVEClient_Android_OnKeyboardKeyReleased,
    KVEClient_Android_SetCameraDeviceCaptureStartCallback,
    KVEClient_Android_SetCameraDeviceCaptureStopCallback,
    KVEClient_Android_SetCameraDeviceCapturedImage,
    KVEClient_Android_SetCameraDeviceCount,
    KVEClient_Android_SetCameraDeviceName,
    KVEClient_Android_AddFileAccessibleFromAPK,
    KVEClient_Wii_SetHomeButtonCallback,
    KVEClient_NaCl_SetModuleInstance,
    KVEClient_NaCl_OnMouseMoved,
    KVEClient_NaCl_OnMouseButtonPressed,
    KVEClient_NaCl_OnMouseButtonReleased,
    KVEClient_NaCl_OnMouseWheel,
    KVEClient_NaCl_OnKeyboardKeyPressed,
    KVEClient_NaCl_OnKeyboardKeyReleased,
    KVEClient_NaCl_SetFocus,
    KVEClient_Flash_OnMouseMoved,
    KVEClient_Flash_OnMouseButtonPressed,
    KVEClient_Flash_OnMouseButtonReleased,
    KVEClient_Flash_OnMouseWheel,
    KVEClient_Flash_OnKeyboardKeyPressed,
    KVEClient_Flash_OnKeyboardKeyReleased,
    KVEClient_Flash_SetFocus,
    KVEClient_XNA_OnMouseMoved,
    KVEClient_XNA_OnMouseButtonPressed,
    KVEClient_XNA_OnMouseButtonReleased,
    KVEClient_XNA_OnKeyboardKeyPressed,
    KVEClient_XNA_OnKeyboardKeyReleased,
    KVEClient_XNA_OnMouseWheel,
    KVEClient_XNA_OnDeviceMoved,
    KVEClient_XNA_OnTouchesChanged,
};

/* Runs in three parts: the other platforms' entries, then the setters, then the queries. The first
   query with a wrong answer ends the run by returning its own name, so the queries after it are
   not asked. The setters have no result to check; for them the test is that the calls return at
   all. */
const char* KVEClientFirstWrongAnswerBeforeInit(void) {
    /* Only a non-null address is needed here. The registration is expected to be refused, so the
       int is not a usable function description. */
    static const int function = 0;
    const char* hudArguments[] = {"1"};
    /* Non-zero starting values, so that the zeros expected from KVEClient_GetPixelMapPixel can
       only come from the call writing them. */
    unsigned char r = 1, g = 2, b = 3, a = 4;
    KVEClient_PixelMap* map;
    size_t i;

    /* The length comes from the table itself, so an added entry is called without a change here.
       Each one is called with no arguments, as the table's type requires. */
    for (i = 0; i < sizeof(kOtherPlatformEntries) / sizeof(kOtherPlatformEntries[0]); ++i) kOtherPlatformEntries[i]();

    KVEClient_SetClientType(1);
    /* Both ways of loading are tried: with a loading pack in front of the data pack, and with the
       data pack alone. */
    KVEClient_LoadPack("file:///nowhere/Loading.ypk", "Data.ypk", "Environment.xml");
    KVEClient_LoadPack(NULL, "http://example.invalid/Data.ypk", NULL);
    KVEClient_DisplayOption("KVEOptions.ypk");
    KVEClient_DisplayAbout("KVEOptions.ypk");
    /* On a running game 1 pauses and 2 resumes; here there is no game for either to act on. */
    KVEClient_Pause(1);
    KVEClient_Pause(2);
    KVEClient_Stop();
    KVEClient_SetGraphicContainer(NULL, 0, 0, 640, 480);
    KVEClient_SetInputContainer(NULL, 0, 0, 640, 480);
    KVEClient_SetFullscreen(true);
    KVEClient_SetOption(KVEClient_Option_Width, 800);
    KVEClient_SetGameOption(24, 0.5f);
    KVEClient_SetCachePath("/tmp");
    KVEClient_SetSavesPath(NULL);
    KVEClient_SetAudioDisabled();
    KVEClient_SetOpenURLCallback(OpenURL, NULL);
    KVEClient_SetWakeUpConnectionCallback(WakeUp, NULL);
    KVEClient_SetPlayOverlayMovieCallback(PlayMovie, NULL);
    KVEClient_SetStopOverlayMovieCallback(StopMovie, NULL);
    KVEClient_OnOverlayMovieStopped();
    KVEClient_SetDisplayBindCallback(BindDisplay, NULL);
    KVEClient_OnGraphicContextLost();
    /* Neither this function nor the hook on the next line was ever installed, so both removals
       also cover unknown names. */
    KVEClient_UnregisterFunction("hostFunction");
    KVEClient_UninstallCurrentUserEventHook("Hero", "onHost");
    KVEClient_OnVirtualKeyboardTextChanged("text");
    KVEClient_OnVirtualKeyboardValidate();
    /* There is no pixel map before the start, so null is the only handle a host could hold at this
       point. */
    KVEClient_UnlockPixelMap(NULL);
    KVEClient_SetPixelMapPixel(NULL, 0, 0, 1, 2, 3, 4);
    KVEClient_SetPixelMapPixels(NULL, NULL);
    KVEClient_Linux_OnEvent(NULL);
    /* Shutting down a client that was not started must be harmless too. As it comes before the
       queries, their answers are checked after a shutdown as well. */
    KVEClient_Shutdown();

    if (KVEClient_Stopped()) return "KVEClient_Stopped";
    if (KVEClient_IsFullScreen()) return "KVEClient_IsFullScreen";
    if (KVEClient_RunOneFrame()) return "KVEClient_RunOneFrame";
    if (KVEClient_GetCurrentFrame() != 0) return "KVEClient_GetCurrentFrame";
    /* A valid name and a non-null description are passed, so the refusal can only be due to the
       client not running. */
    if (KVEClient_RegisterFunction("hostFunction", &function)) return "KVEClient_RegisterFunction";
    if (KVEClient_CallHUDAction("act", 1, hudArguments)) return "KVEClient_CallHUDAction";
    if (KVEClient_InstallCurrentUserEventHook("Hero", "onHost", EventHook, NULL))
        return "KVEClient_InstallCurrentUserEventHook";
    if (KVEClient_SendEventToCurrentUser("Hero", "onHost", 0, NULL)) return "KVEClient_SendEventToCurrentUser";
    if (KVEClient_FlushEvents()) return "KVEClient_FlushEvents";
    if (KVEClient_IsVirtualKeyboardNeeded()) return "KVEClient_IsVirtualKeyboardNeeded";
    /* The text must be an empty string and not null, so a host can read it without a check. The
       null test comes first because the second one reads the first character. */
    if (!KVEClient_GetVirtualKeyboardText() || KVEClient_GetVirtualKeyboardText()[0])
        return "KVEClient_GetVirtualKeyboardText";
    /* The handle has to be null, and it is passed on as it is, so the pixel map queries below are
       asked with a null handle. */
    map = KVEClient_GetPixelMapHandle("Board");
    if (map) return "KVEClient_GetPixelMapHandle";
    if (KVEClient_LockPixelMap(map)) return "KVEClient_LockPixelMap";
    /* Width and height share one check, so a wrong height is reported under the width's name as
       well. */
    if (KVEClient_GetPixelMapWidth(map) || KVEClient_GetPixelMapHeight(map)) return "KVEClient_GetPixelMapWidth";
    KVEClient_GetPixelMapPixel(map, 0, 0, &r, &g, &b, &a);
    /* The four outputs started as 1, 2, 3 and 4. If the call returned without writing them, this
       check would fail. */
    if (r || g || b || a) return "KVEClient_GetPixelMapPixel";
    if (KVEClient_Linux_SaveScreenshot("screenshot.png")) return "KVEClient_Linux_SaveScreenshot";
    if (KVEClient_Linux_GetLoadFailure()) return "KVEClient_Linux_GetLoadFailure";
    if (KVEClient_iPhone_IsMultiTouchEnabled()) return "KVEClient_iPhone_IsMultiTouchEnabled";
    if (KVEClient_XNA_IsMultiTouchEnabled()) return "KVEClient_XNA_IsMultiTouchEnabled";
    /* Null means that every answer was right; the caller prints any other result as the name of
       the failing entry. */
    return NULL;
}
