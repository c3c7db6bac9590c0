// Opening web and mail addresses with the desktop's handler (xdg-open), started without a shell.
#pragma once

namespace Velmora {
namespace Platform {
namespace Linux {

// Starts the program argv[0] (looked up in PATH) with the null-terminated argument vector argv;
// true when it started.
typedef bool (*ProgramLauncher)(const char* const* argv, void* userData);

// Whether url may be handed to the desktop: an "http", "https" or "mailto" address (the scheme
// compared without case) with something after the ':' and no control characters.
bool IsOpenableURL(const char* url);
// Hands an openable url to the launcher as { "xdg-open", url }; false for any other url or when
// the launcher fails.
bool OpenURL(const char* url);
// Hands an absolute file path to the launcher as { "xdg-open", path }; false for a relative path,
// one with control characters, or when the launcher fails.
bool OpenFile(const char* path);
// Replaces the launcher that OpenURL uses (null: StartProgram). For the main thread only.
void SetProgramLauncher(ProgramLauncher launcher, void* userData);

// The default launcher: posix_spawnp in a new session with default signal handling, without a
// shell. The program runs on by itself; its exit is collected by a later call or by
// ReapStartedPrograms. For the main thread only.
bool StartProgram(const char* const* argv, void* userData);
// Collects the programs started by StartProgram that have ended; returns how many still run.
unsigned ReapStartedPrograms();

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
