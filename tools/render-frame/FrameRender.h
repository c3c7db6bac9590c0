// One frame of a scene of a pack, drawn by the engine's renderer on the headless EGL target and
// read back.
#pragma once

#include <string>
#include <vector>

namespace Velmora {
namespace Tools {

struct FrameRequest {
    std::string sPack;
    std::string sScene;
    unsigned iWidth = 640;
    unsigned iHeight = 480;
    // Scene time run before drawing, in frames of 1/60 s.
    float fSeconds = 0.0f;
};

// The longest scene time a request may run before drawing.
constexpr float kMaximumSeconds = 600.0f;
// The length of one scene frame run before drawing.
constexpr float kFrameStep = 1.0f / 60.0f;

// Starts the engine, opens the pack (its folder is the work folder), loads the scene, runs its
// frame (objects, their controllers and animations; no game, so no AI model) at steps of 1/60 s
// for the request's seconds, and draws it through its active camera (else its first camera), once,
// or with a terrain until its nodes' maps have arrived, into rgba: width x height pixels of 4
// bytes, the top row first. The engine is shut down again. False, with the reason in error, when
// the pack, the scene or the graphics device cannot be used.
bool RenderFrame(const FrameRequest& request, std::vector<unsigned char>& rgba, std::string& error);

}  // namespace Tools
}  // namespace Velmora
