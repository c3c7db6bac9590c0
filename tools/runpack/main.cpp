// runpack: runs the game of a .ypk pack for a number of frames without a window, printing the
// engine's log and what the game did. This file reads the command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EngineCore/LowLevel/Core/Types.h"
#include "tools/runpack/LogPrinter.h"
#include "tools/runpack/PackRun.h"

using namespace Velmora::Tools;
using Velmora::EngineCore::u32;

namespace {

// Reads the command line, runs one pack and sums the run up in a last line. All arguments are
// parsed before anything starts, so a wrong command line ends with status 2 and no engine. The log
// printer is installed before the run, so that the lines of the engine's start are printed too,
// and removed after it. The frame and script counts come back in the result, the log's errors from
// the printer.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;  // the pack or its game does not load
constexpr int kExitUsage = 2;    // the command line is wrong
// kHelp states this default in its text, so the two must change together.
constexpr u32 kDefaultFrames = 100;

const char* const kUsage = "usage: runpack PACK [--frames N] [--log] [--trust-store FILE]\n";

const char* const kHelp =
    "Runs the game of the .ypk pack PACK as the player starts it, without a window: the engine\n"
    "starts, the pack is opened (its folder is the work folder), the game that its game file\n"
    "(Games/NAME.gam) describes is made and started, and it runs frame after frame; then it is\n"
    "stopped and the engine shuts down. Nothing is drawn and no sound plays.\n"
    "\n"
    "  --frames N   frames to run, 1 or more (default 100); fewer when the game stops itself\n"
    "  --log        print every line of the engine's log, not only its warnings and errors\n"
    "  --trust-store FILE\n"
    "               load the game's native plug-ins as the player does with this\n"
    "               \"PluginTrustStore\" (a PEM file of the authorities their certificates chain\n"
    "               to): the pack's verified plug-ins are extracted into a temporary folder,\n"
    "               removed at the end. Without it no plug-in loads.\n"
    "\n"
    "Log lines are printed as the log file has them, without the time: '...' a message, '!!!' a\n"
    "warning, 'XXX' an error. The last line gives the frames run, the functions of the game's\n"
    "scripts that the engine called (handlers, state functions, model functions), and the errors:\n"
    "those calls that failed with a Lua error, the script chunks that did not load or run, and the\n"
    "errors of the log.\n"
    "\n"
    "Exit status: 0 when the game ran; 1 when the pack or its game does not load (the message says\n"
    "why); 2 when the command line is wrong.\n";

// Returns the exit status, so that a caller can report and leave main in one statement.
int Usage(const char* problem) {
    std::fprintf(stderr, "runpack: %s\n%s'runpack --help' explains it.\n", problem, kUsage);
    return kExitUsage;
}

// Accepts 1 to 4294967295 in plain decimal and leaves frames untouched on failure.
bool ParseFrames(const char* text, u32& frames) {
    // strtoull skips leading blanks and takes a sign, reading "-1" as a huge value, so the first
    // character must be a digit. Null, from a missing argument, and empty text fail here too.
    if (!text || text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // Text after the digits, as in "12x", leaves end short of the terminator. A number too large
    // for strtoull comes back as its maximum, which the 32-bit limit refuses, so errno need not be
    // read.
    if (*end != 0 || value == 0 || value > 0xFFFFFFFFull) return false;
    frames = static_cast<u32>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* pack = nullptr;
    u32 frames = kDefaultFrames;
    bool log = false;
    const char* trustStore = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            std::printf("%s\n%s", kUsage, kHelp);
            return kExitSuccess;
        }
        if (std::strcmp(argument, "--frames") == 0) {
            if (!ParseFrames(i + 1 < argc ? argv[i + 1] : nullptr, frames))
                return Usage("--frames needs a number of 1 or more");
            ++i;
        } else if (std::strcmp(argument, "--log") == 0) {
            log = true;
        } else if (std::strcmp(argument, "--trust-store") == 0) {
            if (i + 1 >= argc || !argv[i + 1][0]) return Usage("--trust-store needs a file");
            trustStore = argv[++i];
        } else if (argument[0] == '-' && argument[1] != 0) {
            // A lone "-" does not come here: it counts as a pack name.
            std::fprintf(stderr, "runpack: no option '%s'\n%s", argument, kUsage);
            return kExitUsage;
        } else if (!pack) {
            pack = argument;
        } else {
            return Usage("too many arguments");
        }
    }
    if (!pack) return Usage("no pack given");

    LogPrinter::Install(log);
    PackRun::Result result;
    const bool ran = PackRun::Run(pack, frames, trustStore, result);
    // Removed before the summary, so that a pending repeat count stands below its own line; a
    // failed run passes here too.
    LogPrinter::Uninstall();
    if (!ran) return kExitFailure;
    // Errors do not change the exit status: a game that ran with errors still returns 0.
    const u32 errors = result.iScriptErrors + LogPrinter::GetErrorCount();
    std::printf("runpack: %s: %u frame%s run, %u script%s called, %u error%s\n", pack, result.iFrames,
                result.iFrames == 1 ? "" : "s", result.iScriptCalls, result.iScriptCalls == 1 ? "" : "s", errors,
                errors == 1 ? "" : "s");
    return kExitSuccess;
}
