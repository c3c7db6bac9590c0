// The engine's side of render-frame: the kernel, the graphics device on an off-screen surface,
// the pack, the scene and one frame of it read back.
#include "tools/render-frame/FrameRender.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Graphics/Renderables/GFXRenderable.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"

namespace Velmora {
namespace Tools {

namespace {

using namespace EngineCore;

const char* const kFrameRenderSourcePath = "tools/render-frame/FrameRender.cpp";
constexpr unsigned kMaximumSize = 8192;
// How long a terrain's maps are waited for before the picture is drawn with what has arrived.
constexpr auto kTerrainMapsWait = std::chrono::seconds(10);

// The absolute folder of the file at path, with its final '/'.
bool FolderOf(const std::string& path, std::string& folder) {
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) return false;
    folder = resolved;
    folder.erase(folder.rfind('/') + 1);
    return true;
}

bool OpenPack(Kernel& kernel, const std::string& path) {
    PakFile* pak = nullptr;
    if (!Alloc(pak, true, kFrameRenderSourcePath, __LINE__, 0)) return false;
    String gameName = kernel.GetGameFactory()->GetGameFolder();
    if (!pak->LoadPakFile(String(path.c_str()), false, &gameName, String("gam"), 0, false)) {
        Free(pak);
        return false;
    }
    kernel.GetFileManager()->AddPakFile(pak);
    pak->SetUsePakSystem(true);
    return true;
}

// The drawing clock while the scene runs: no frame is drawn before the picture, yet the scene is
// shown as if it had been watched all along, so shapes count as drawn just now (a skinned shape
// off screen for a second would no longer be posed).
float WatchedClock() { return 0.0f; }

// A terrain streams its nodes' baked maps: each frame asks for the next map, which the file
// manager's worker preloads, and a node drawn before its own arrive borrows an ancestor's, magnified.
// Anyone who watched the scene has seen them arrive: the scene is drawn once, unseen, then its terrain
// refines for the camera as each frame does, the file manager handing over the preloads meanwhile,
// until every node drawn has its own maps, or the wait ends.
void LetTerrainMapsArrive(Kernel& kernel, Renderer& renderer, Scene& scene) {
    Terrain* terrain = scene.GetTerrain();
    FileManager* files = kernel.GetFileManager();
    if (!terrain || !files || !renderer.Draw(&scene, true)) return;
    const auto end = std::chrono::steady_clock::now() + kTerrainMapsWait;
    while (terrain->GetLoadingProgress() < 1.0f && std::chrono::steady_clock::now() < end) {
        files->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        terrain->Update(scene.GetViewingCameras());
    }
}

Object* ViewingCamera(Scene& scene) {
    if (Object* active = scene.GetActiveCamera()) return active;
    for (u32 i = 0; i < scene.GetObjectCount(); ++i)
        if (scene.GetObjectAt(i)->GetType() & Object::kTypeCamera) return scene.GetObjectAt(i);
    return nullptr;
}

// Draws the loaded scene and reads the frame back, the top row first.
bool DrawAndRead(Kernel& kernel, Scene& scene, const FrameRequest& request, std::vector<unsigned char>& rgba,
                 std::string& error) {
    Object* camera = ViewingCamera(scene);
    if (!camera) {
        error = "the scene '" + request.sScene + "' has no camera";
        return false;
    }
    scene.SetActiveCamera(camera);
    const u32 frames = u32(std::lround(request.fSeconds / kFrameStep));
    for (u32 frame = 0; frame < frames; ++frame) scene.RunOneFrame(kFrameStep, 0xFFFFFFFFu);
    Renderer* renderer = kernel.GetRenderer();
    if (renderer) LetTerrainMapsArrive(kernel, *renderer, scene);
    if (!renderer || !renderer->Draw(&scene, true)) {
        error = "the renderer cannot draw the scene";
        return false;
    }
    const size_t row = size_t(request.iWidth) * 4;
    std::vector<unsigned char> bottomFirst(row * request.iHeight);
    glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDriver.glReadPixels(0, 0, GLsizei(request.iWidth), GLsizei(request.iHeight), GL_RGBA, GL_UNSIGNED_BYTE,
                          bottomFirst.data());
    rgba.resize(bottomFirst.size());
    for (unsigned y = 0; y < request.iHeight; ++y)
        std::copy_n(&bottomFirst[row * (request.iHeight - 1 - y)], row, &rgba[row * y]);
    return true;
}

bool RenderWithKernel(Kernel& kernel, const FrameRequest& request, std::vector<unsigned char>& rgba,
                      std::string& error) {
    struct stat status;
    if (stat(request.sPack.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) {
        error = "'" + request.sPack + "' is not a pack file";
        return false;
    }
    std::string folder;
    if (!FolderOf(request.sPack, folder)) {
        error = "the folder of '" + request.sPack + "' cannot be found";
        return false;
    }
    kernel.SetWorkPath(String(folder.c_str()));
    GFXDevice* device = kernel.GetGFXDevice();
    if (!device || !device->Init(0, 0, u16(request.iWidth), u16(request.iHeight), false, true, 0, false, nullptr, false,
                                 false, false, false)) {
        error = "the graphics device does not start on the headless target";
        return false;
    }
    kernel.SetMainRenderTarget(device->GetMainRenderTarget());
    if (!OpenPack(kernel, request.sPack)) {
        error = "the pack reader refuses '" + request.sPack + "' ('ypktool verify' says why)";
        return false;
    }
    GFXRenderable::SetClock(WatchedClock);
    Scene* scene = kernel.GetSceneFactory()->GetScene(String(request.sScene.c_str()), String());
    bool drawn = false;
    if (!scene || !scene->Load(false))
        error = "the pack holds no scene '" + request.sScene + "'";
    else
        drawn = DrawAndRead(kernel, *scene, request, rgba, error);
    if (scene) scene->Release();
    GFXRenderable::SetClock(nullptr);
    device->SetRenderTarget(nullptr);
    kernel.GetFileManager()->RemoveAllPakFile();
    return drawn;
}

}  // namespace

bool RenderFrame(const FrameRequest& request, std::vector<unsigned char>& rgba, std::string& error) {
    if (request.iWidth == 0 || request.iHeight == 0 || request.iWidth > kMaximumSize ||
        request.iHeight > kMaximumSize) {
        error = "the size must be 1 to 8192 pixels each way";
        return false;
    }
    if (!(request.fSeconds >= 0.0f && request.fSeconds <= kMaximumSeconds)) {
        error = "the seconds must be 0 to 600";
        return false;
    }
    Kernel& kernel = *Kernel::GetInstance();
    if (!kernel.Init(Kernel::kModeRuntime)) {
        error = "the engine does not start";
        return false;
    }
    const bool drawn = RenderWithKernel(kernel, request, rgba, error);
    kernel.SetWillShutdown();
    kernel.Shutdown();
    return drawn;
}

}  // namespace Tools
}  // namespace Velmora
