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
};

// Starts the engine, opens the pack (its folder is the work folder), loads the scene and draws it
// once through its active camera (else its first camera) into rgba: width x height pixels of 4
// bytes, the top row first. The engine is shut down again. False, with the reason in error, when
// the pack, the scene or the graphics device cannot be used.
bool RenderFrame(const FrameRequest& request, std::vector<unsigned char>& rgba, std::string& error);

}  // namespace Tools
}  // namespace Velmora
