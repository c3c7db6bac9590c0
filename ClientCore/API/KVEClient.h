/* The client's plain C interface: the only way a host (the player's shell or any other program)
 * drives the client. Every function works on one process-wide client engine, made by
 * KVEClient_Init and destroyed by KVEClient_Shutdown, and is called on the main thread. Each checks
 * that what it needs exists (the engine and, where it needs them, its kernel, managers or game);
 * without it a setter does nothing and a query answers 0, a null pointer or "".
 *
 * Strings are NUL-terminated UTF-8; a null string is taken as "" where a function accepts one.
 * Handles are opaque pointers owned by the client. */
#ifndef KVECLIENT_H
#define KVECLIENT_H

#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One byte, 0 or 1: C's _Bool and C++'s bool, so that host callbacks match the client's own. */
typedef bool KVEClient_Bool;

/* ---- Life cycle ---------------------------------------------------------------------------- */

/* Creates the client engine, hands it the work folder (null or "" for the default one) and starts
 * it: the kernel, the settings file, the managers and the log. The engine stays in place when the
 * start fails (KVEClient_Shutdown removes it); a second call while an engine exists answers 0. */
KVEClient_Bool KVEClient_Init(const char* workPath);
/* Stops the client, shuts the engine down and frees it; logging is switched back on first. */
void KVEClient_Shutdown(void);

/* Client types: 1 play, 2 options panel, 3 about box. */
void KVEClient_SetClientType(int type);
/* What to run. With a loading pack ("file://" or network URL, non-empty), the loading pack runs
 * first and finds the data pack and the environment document in the start-up document (an XML
 * document of one environment "VE" holding the variables "KVEStartUpOptions.PackURI" and
 * "KVEStartUpOptions.ConfigURI"). Without one, a play client requests the data pack at once and
 * reads its settings from "KVEClient.cfg" beside it. The data pack and the environment document
 * are URLs, or paths that get "file://" in front; a null environment means none. */
void KVEClient_LoadPack(const char* loadingPack, const char* dataPack, const char* environment);
/* Runs the options pack as the loading pack, as the options panel (type 2) or the about box (3). */
void KVEClient_DisplayOption(const char* optionsPack);
void KVEClient_DisplayAbout(const char* optionsPack);
/* One client frame: loading, the game's frame and its drawing. 0 without an engine or when the
 * frame did not run normally. */
KVEClient_Bool KVEClient_RunOneFrame(void);
/* 1 pauses the first game, any other value resumes it. */
void KVEClient_Pause(int pause);
/* Asks the client to stop; KVEClient_Stopped then answers 1. */
void KVEClient_Stop(void);
/* 1 once a stop was asked, or when the first game is neither running nor paused. */
KVEClient_Bool KVEClient_Stopped(void);
KVEClient_Bool KVEClient_IsFullScreen(void);
/* Whether the system is kept awake; needs no engine. */
KVEClient_Bool KVEClient_GetWakeLock(void);
/* The first game's frame counter. */
unsigned int KVEClient_GetCurrentFrame(void);

/* The window drawn into and the window that delivers input, with its client rectangle (left, top,
 * right, bottom, in window coordinates). On Linux the containers are the shell's
 * Velmora::Platform::Linux::GLWindowSource and InputSource objects; null draws off screen. */
void KVEClient_SetGraphicContainer(void* container, int left, int top, int right, int bottom);
void KVEClient_SetInputContainer(void* container, int left, int top, int right, int bottom);
void KVEClient_SetFullscreen(KVEClient_Bool state);

/* ---- Options ------------------------------------------------------------------------------- */

/* Option codes of KVEClient_SetOption. Other codes do nothing. */
enum {
    KVEClient_Option_PosX = 1,            /* low 16 bits, signed */
    KVEClient_Option_PosY = 2,            /* low 16 bits, signed */
    KVEClient_Option_Width = 4,           /* low 16 bits, unsigned */
    KVEClient_Option_Height = 8,          /* low 16 bits, unsigned */
    KVEClient_Option_AllowFullScreen = 16, /* value != 0 */
    KVEClient_Option_ForceFailsafe = 32,  /* value != 0 */
    KVEClient_Option_AALevel = 256,       /* low 16 bits, signed */
    KVEClient_Option_ShadowLevel = 512,
    KVEClient_Option_PostRELevel = 1024,
    KVEClient_Option_ReflectLevel = 2048
};
void KVEClient_SetOption(unsigned int code, int value);
/* A game option, applied to each game when its pack loads. The options the game reads as numbers
 * with a fraction (24, 31, 32, 36 and 63 to 70) keep the value as it is; option 10 takes it
 * truncated toward zero to a 32-bit integer; every other option the low 32 bits of the value
 * truncated toward zero to a 64-bit integer (a value no integer holds gives 0). */
void KVEClient_SetGameOption(unsigned int option, float value);
/* Folders for the download cache and the users' saves; null means "". */
void KVEClient_SetCachePath(const char* path);
void KVEClient_SetSavesPath(const char* path);
/* Plays no sound; effective before the first pack loads. */
void KVEClient_SetAudioDisabled(void);

/* ---- Host callbacks ------------------------------------------------------------------------ */

typedef void (*KVEClient_OpenURLCallback)(const char* url, const char* target, void* userData);
typedef KVEClient_Bool (*KVEClient_WakeUpConnectionCallback)(void* userData);
typedef KVEClient_Bool (*KVEClient_PlayOverlayMovieCallback)(const char* movie, void* userData);
typedef void (*KVEClient_StopOverlayMovieCallback)(void* userData);
/* Log categories: 1 Debug, 2 Rendering, 3 Load/Save, 4 Import, 5 Scripting, 6 Game, 7 Sound,
 * 8 Export, 9 Editor, 116 Network; the client also writes 0, 102, 110, 113 and 114. */
typedef void (*KVEClient_LogCallback)(int category, const char* text);
typedef KVEClient_Bool (*KVEClient_DisplayBindCallback)(unsigned char display, void* userData);

/* The client calls it instead of opening URLs itself. */
void KVEClient_SetOpenURLCallback(KVEClient_OpenURLCallback callback, void* userData);
void KVEClient_SetWakeUpConnectionCallback(KVEClient_WakeUpConnectionCallback callback, void* userData);
/* The host plays the game's outside movies; they reach a game when its pack loads. */
void KVEClient_SetPlayOverlayMovieCallback(KVEClient_PlayOverlayMovieCallback callback, void* userData);
void KVEClient_SetStopOverlayMovieCallback(KVEClient_StopOverlayMovieCallback callback, void* userData);
/* The host's overlay movie ended. */
void KVEClient_OnOverlayMovieStopped(void);
/* The engine's log lines; needs no engine. A null callback removes that one. */
void KVEClient_SetLogCallbacks(KVEClient_LogCallback message, KVEClient_LogCallback warning,
                               KVEClient_LogCallback error);
/* Called for each user's view to select its display. */
void KVEClient_SetDisplayBindCallback(KVEClient_DisplayBindCallback callback, void* userData);
/* The host's graphics context was lost: the client rebuilds its device objects. */
void KVEClient_OnGraphicContextLost(void);

/* A host function that scripts call by name; function points to a KVEX::AIFunction record that
 * the host keeps alive while it is registered. 0 for an empty name, a null function, a name
 * already registered or no started kernel. */
KVEClient_Bool KVEClient_RegisterFunction(const char* name, const void* function);
void KVEClient_UnregisterFunction(const char* name);

/* ---- Requests into the running game ------------------------------------------------------- */

/* A host's watch on one AI model's handler: called, before the event is delivered, with the
 * event's arguments after the handler name (at most 64) as an array of 16-byte values laid out as
 * KVEX::AIVariable (tag 0 nil, 1 number, 2 string, 3 boolean). Strings are valid during the call
 * only. */
typedef void (*KVEClient_EventHook)(unsigned char argumentCount, const void* arguments, void* userData);

/* Queues a call of the current user's HUD action for the next frame, with at most four of the
 * argument texts: "true" and "false" become booleans, numbers numbers, a text opening with a
 * double quote the text between its first and last characters, any other text a string. 0 for a
 * null or empty action name. */
KVEClient_Bool KVEClient_CallHUDAction(const char* action, unsigned short argumentCount, const char** arguments);
/* 0 when the model and handler have a hook already. */
KVEClient_Bool KVEClient_InstallCurrentUserEventHook(const char* model, const char* handler, KVEClient_EventHook hook,
                                                     void* userData);
void KVEClient_UninstallCurrentUserEventHook(const char* model, const char* handler);
/* Queues an event for the current user's AI model; arguments is an array of argumentCount values
 * laid out as KVEX::AIVariable (number, string or boolean; any other tag arrives as nil). It
 * reaches the game within two frames. 0 without a game, for more than 254 arguments or when the
 * event does not fit a message of 65,535 bytes. */
KVEClient_Bool KVEClient_SendEventToCurrentUser(const char* model, const char* handler, unsigned int argumentCount,
                                                const void* arguments);
/* Delivers the queued events at once, outside a frame (never call it from inside one); 0 without
 * a game. */
KVEClient_Bool KVEClient_FlushEvents(void);

/* ---- Virtual keyboard ---------------------------------------------------------------------- */

/* These work on the running game's local users whose focused HUD component is an edit box. */

/* 1 as soon as one local user's HUD asks for an on-screen keyboard. */
KVEClient_Bool KVEClient_IsVirtualKeyboardNeeded(void);
/* The keyboard's text becomes the text of every such edit box. */
void KVEClient_OnVirtualKeyboardTextChanged(const char* text);
/* The text of the first such edit box, users in order; "" when there is none. The text stays
 * valid until the next call. */
const char* KVEClient_GetVirtualKeyboardText(void);
/* The keyboard is done: every such edit box loses the focus. */
void KVEClient_OnVirtualKeyboardValidate(void);

/* ---- Pixel maps ---------------------------------------------------------------------------- */

/* A pixel map resource of the game, valid until KVEClient_Shutdown: the client keeps the pixel map
 * alive for the host, even after the game has let it go. */
typedef struct KVEClient_PixelMap KVEClient_PixelMap;

/* The pixel map of that name when it is loaded (it is not loaded by this call); else null. */
KVEClient_PixelMap* KVEClient_GetPixelMapHandle(const char* name);
/* Pixel writes take effect only between Lock and Unlock; Unlock shows them. */
KVEClient_Bool KVEClient_LockPixelMap(KVEClient_PixelMap* handle);
void KVEClient_UnlockPixelMap(KVEClient_PixelMap* handle);
unsigned short KVEClient_GetPixelMapWidth(KVEClient_PixelMap* handle);
unsigned short KVEClient_GetPixelMapHeight(KVEClient_PixelMap* handle);
/* Outside the map the four outputs are 0; null outputs are skipped. */
void KVEClient_GetPixelMapPixel(KVEClient_PixelMap* handle, unsigned short x, unsigned short y, unsigned char* r,
                                unsigned char* g, unsigned char* b, unsigned char* a);
void KVEClient_SetPixelMapPixel(KVEClient_PixelMap* handle, unsigned short x, unsigned short y, unsigned char r,
                                unsigned char g, unsigned char b, unsigned char a);
/* width x height colours in rows of y = 0, 1, ...; each colour's four bytes in memory are red,
 * green, blue, alpha (as KVEClient_GetPixelMapPixel reads them). */
void KVEClient_SetPixelMapPixels(KVEClient_PixelMap* handle, const unsigned int* pixels);

/* ---- Linux --------------------------------------------------------------------------------- */

/* Hands a polled SDL event (an SDL_Event) to the input device. */
void KVEClient_Linux_OnEvent(const void* sdlEvent);
/* Why the last pack could not be had or loaded, in a few words (the client has then stopped);
 * null while none failed. The text lasts until the next pack starts loading. */
const char* KVEClient_Linux_GetLoadFailure(void);
/* Writes the last drawn frame as a PNG picture; 0 without a drawn frame or when the file cannot
 * be written. */
KVEClient_Bool KVEClient_Linux_SaveScreenshot(const char* path);

/* ---- Other platforms: they exist and do nothing here; the two queries answer 0 -------------- */

void KVEClient_iPhone_OnMouseMoved(void);
void KVEClient_iPhone_OnMouseButtonPressed(void);
void KVEClient_iPhone_OnMouseButtonReleased(void);
void KVEClient_iPhone_OnDeviceMoved(void);
KVEClient_Bool KVEClient_iPhone_IsMultiTouchEnabled(void);
void KVEClient_iPhone_OnTouchesChanged(void);

void KVEClient_Android_SetSoundDeviceInitializeCallback(void);
void KVEClient_Android_SetSoundDeviceShutdownCallback(void);
void KVEClient_Android_SetSoundLoadCallback(void);
void KVEClient_Android_SetSoundUnloadCallback(void);
void KVEClient_Android_SetSoundPlayCallback(void);
void KVEClient_Android_SetSoundPauseCallback(void);
void KVEClient_Android_SetSoundResumeCallback(void);
void KVEClient_Android_SetSoundStopCallback(void);
void KVEClient_Android_SetSoundSetVolumeCallback(void);
void KVEClient_Android_SetSoundSetPitchCallback(void);
void KVEClient_Android_SetSoundSetLoopingCallback(void);
void KVEClient_Android_InitializeSoundDevice(void);
void KVEClient_Android_ShutdownSoundDevice(void);
void KVEClient_Android_SetVibrateCallback(void);
void KVEClient_Android_SetEnableLocationCallback(void);
void KVEClient_Android_SetEnableHeadingCallback(void);
void KVEClient_Android_SetLocationSupported(void);
void KVEClient_Android_SetHeadingSupported(void);
void KVEClient_Android_SetDeviceName(void);
void KVEClient_Android_SetDeviceModel(void);
void KVEClient_Android_SetDeviceIPAddress(void);
void KVEClient_Android_SetDeviceUUID(void);
void KVEClient_Android_SetSystemLanguage(void);
void KVEClient_Android_UpdateLocation(void);
void KVEClient_Android_UpdateHeading(void);
void KVEClient_Android_OnKeyboardKeyPressed(void);
void KVEClient_Android_OnKeyboardKeyReleased(void);
void KVEClient_Android_SetCameraDeviceCaptureStartCallback(void);
void KVEClient_Android_SetCameraDeviceCaptureStopCallback(void);
void KVEClient_Android_SetCameraDeviceCapturedImage(void);
void KVEClient_Android_SetCameraDeviceCount(void);
void KVEClient_Android_SetCameraDeviceName(void);
void KVEClient_Android_AddFileAccessibleFromAPK(void);

void KVEClient_Wii_SetHomeButtonCallback(void);

void KVEClient_NaCl_SetModuleInstance(void);
void KVEClient_NaCl_OnMouseMoved(void);
void KVEClient_NaCl_OnMouseButtonPressed(void);
void KVEClient_NaCl_OnMouseButtonReleased(void);
void KVEClient_NaCl_OnMouseWheel(void);
void KVEClient_NaCl_OnKeyboardKeyPressed(void);
void KVEClient_NaCl_OnKeyboardKeyReleased(void);
void KVEClient_NaCl_SetFocus(void);

void KVEClient_Flash_OnMouseMoved(void);
void KVEClient_Flash_OnMouseButtonPressed(void);
void KVEClient_Flash_OnMouseButtonReleased(void);
void KVEClient_Flash_OnMouseWheel(void);
void KVEClient_Flash_OnKeyboardKeyPressed(void);
void KVEClient_Flash_OnKeyboardKeyReleased(void);
void KVEClient_Flash_SetFocus(void);

KVEClient_Bool KVEClient_XNA_IsMultiTouchEnabled(void);
void KVEClient_XNA_OnMouseMoved(void);
void KVEClient_XNA_OnMouseButtonPressed(void);
void KVEClient_XNA_OnMouseButtonReleased(void);
void KVEClient_XNA_OnKeyboardKeyPressed(void);
void KVEClient_XNA_OnKeyboardKeyReleased(void);
void KVEClient_XNA_OnMouseWheel(void);
void KVEClient_XNA_OnDeviceMoved(void);
void KVEClient_XNA_OnTouchesChanged(void);

#ifdef __cplusplus
}
#endif

#endif
