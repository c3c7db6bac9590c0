// What the game plug-in tests (GamePlugin.cpp) tell the plug-in through the environment before its
// library is opened, and what it writes back: one line per call the engine makes of it, appended to
// a file, so that the record outlives the library.
#pragma once

// The file the plug-in appends its lines to; none written when unset.
#define VELMORA_GAME_PLUGIN_LOG "VELMORA_GAME_PLUGIN_LOG"
// The interface version the plug-in reports, in hexadecimal (0x01090200 when unset).
#define VELMORA_GAME_PLUGIN_SDK "VELMORA_GAME_PLUGIN_SDK"
// The one operation that throws instead of doing its work: "GetPlugin", "SetContentsDirectory",
// "GetAPIPackageCount" or "GetAudioBackendCount", or one event after its line is written,
// "event <8 hex digits>".
#define VELMORA_GAME_PLUGIN_THROW "VELMORA_GAME_PLUGIN_THROW"

// The lines: "GetPlugin", "contents <path>", "SetJavaVM", "SetDirect3DDevice", "SetXAudio2",
// "SetNaClModuleInstance" (each with " null" or " handle"), "event <8 hex digits>" (" with
// pointers" when either pointer is set), "activate" and "deactivate" of its audio back end
// "echo-audio", and "unloaded" when the library is closed. Its package "echo" has the function
// "add" (the sum of its arguments' numbers) and the constants kAnswer (42) and kGreeting ("hello").
