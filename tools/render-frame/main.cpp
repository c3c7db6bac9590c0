// render-frame: draws one frame of a scene of a .ypk pack on the headless EGL target and writes
// it as a PNG picture. This file reads the command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "tools/render-frame/FrameRender.h"

using namespace Velmora::Tools;
using Velmora::EngineCore::ImageUtils;

namespace {

// Turns the command line into a FrameRequest, lets RenderFrame fill an RGBA buffer from it, and
// passes that buffer through ImageUtils to the PNG file. All arguments are checked before the
// engine starts, so a wrong command line ends with status 2 and draws nothing. A failure while
// drawing or writing prints its reason to stderr and ends with status 1.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;  // the frame cannot be drawn or written
constexpr int kExitUsage = 2;    // the command line is wrong

const char* const kUsage = "usage: render-frame PACK SCENE PNG [WIDTHxHEIGHT] [--seconds S]\n";

const char* const kHelp =
    "Draws the scene SCENE of the .ypk pack PACK once, as the player's renderer draws it, on an\n"
    "off-screen surface of WIDTHxHEIGHT pixels (default 640x480, at most 8192 each way), and\n"
    "writes the frame to PNG as an 8-bit RGBA picture. The engine starts without a window, the\n"
    "pack's folder is the work folder, the scene (Scenes/SCENE.scn in the pack) is seen through its\n"
    "active camera, else its first camera. No game runs and no script is called.\n"
    "\n"
    "--seconds S runs the scene's frame in steps of 1/60 s for S seconds (0 to 600) before drawing:\n"
    "objects move by their controllers and animations play (skinned characters are posed as if the\n"
    "scene had been watched all along), but no AI model runs, since no game does.\n"
    "'render-frame DemoGame.ypk Walk walk.png --seconds 0.25' shows the demo's walker mid-stride.\n"
    "A terrain's baked maps, which stream in one a frame, are waited for (at most 10 seconds)\n"
    "until every node drawn has its own, as anyone who watched the scene has seen them arrive.\n"
    "\n"
    "Exit status: 0 when the picture was written; 1 when the pack, the scene or the graphics\n"
    "device cannot be used or the file cannot be written (the message says why); 2 when the\n"
    "command line is wrong.\n";

// Returns the exit status, so that main can print the problem and leave in one statement.
int Usage(const char* problem) {
    std::fprintf(stderr, "render-frame: %s\n%s'render-frame --help' explains it.\n", problem, kUsage);
    return kExitUsage;
}

// "640x480" into its two numbers.
bool ParseSize(const char* text, unsigned& width, unsigned& height) {
    char* end = nullptr;
    // strtoul would skip leading spaces and take a sign, so the first character must be a digit;
    // the height gets the same test after the 'x'.
    if (text[0] < '0' || text[0] > '9') return false;
    const unsigned long w = std::strtoul(text, &end, 10);
    // For "640x480", end stands on the 'x' here. Reading end[1] is within the string because *end
    // is then known not to be the terminator.
    if (*end != 'x' || end[1] < '0' || end[1] > '9') return false;
    const unsigned long h = std::strtoul(end + 1, &end, 10);
    // The range is tested on the unsigned long values, before they are narrowed. A number too long
    // for strtoul comes back as ULONG_MAX and fails here too.
    if (*end != 0 || w == 0 || h == 0 || w > 8192 || h > 8192) return false;
    width = unsigned(w);
    height = unsigned(h);
    return true;
}

// A number of seconds from 0 to the longest run.
bool ParseSeconds(const char* text, float& seconds) {
    char* end = nullptr;
    // This keeps out signs, spaces, "inf" and "nan", which strtod would accept, yet lets ".5"
    // through. A lone "." converts nothing, so end stays on it and the next test refuses it.
    if ((text[0] < '0' || text[0] > '9') && text[0] != '.') return false;
    const double value = std::strtod(text, &end);
    if (*end != 0 || !(value >= 0.0 && value <= kMaximumSeconds)) return false;
    seconds = float(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("%s\n%s", kUsage, kHelp);
        return kExitSuccess;
    }
    FrameRequest request;
    std::vector<const char*> positional;
    for (int i = 1; i < argc; ++i) {
        // --seconds may stand anywhere among the other arguments, which keep their order; if it is
        // repeated, the last value counts.
        if (std::strcmp(argv[i], "--seconds") != 0) {
            positional.push_back(argv[i]);
            continue;
        }
        if (i + 1 == argc || !ParseSeconds(argv[i + 1], request.fSeconds))
            return Usage("--seconds takes a number of seconds from 0 to 600");
        // Steps over the value just read, or it would be taken as a positional argument.
        ++i;
    }
    if (positional.size() < 3 || positional.size() > 4)
        return Usage("it takes a pack, a scene name, a PNG path and optionally a size");
    request.sPack = positional[0];
    request.sScene = positional[1];
    const std::string output = positional[2];
    // Without a fourth argument the request keeps its default of 640x480.
    if (positional.size() == 4 && !ParseSize(positional[3], request.iWidth, request.iHeight))
        return Usage("the size must be WIDTHxHEIGHT, 1 to 8192 each");

    std::vector<unsigned char> rgba;
    std::string error;
    if (!RenderFrame(request, rgba, error)) {
        std::fprintf(stderr, "render-frame: %s\n", error.c_str());
        return kExitFailure;
    }
    ImageUtils::MakeOpaque(request.iWidth, request.iHeight, rgba.data());
    char reason[128];
    if (!ImageUtils::WritePNG(output.c_str(), request.iWidth, request.iHeight, rgba.data(), false, reason,
                              sizeof(reason))) {
        std::fprintf(stderr, "render-frame: %s: %s\n", output.c_str(), reason);
        return kExitFailure;
    }
    std::printf("render-frame: %s: %ux%u frame of scene '%s'\n", output.c_str(), request.iWidth, request.iHeight,
                request.sScene.c_str());
    return kExitSuccess;
}
