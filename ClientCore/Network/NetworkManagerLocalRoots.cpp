// The folders that local files named by games or servers may come from or go to: a path counts
// when its real path, links and ".." resolved, lies in one of them.
#include "ClientCore/Network/NetworkManager.h"

#include <climits>
#include <cstdlib>

#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {

// The real path of an existing file or folder, without a final '/'; empty when it does not exist.
String RealPath(const String& path) {
    if (path.IsEmpty()) return String();
    char* real = realpath(path.GetText(), nullptr);
    if (!real) return String();
    String result(real);
    free(real);
    if (result.GetCharCount() > 1) result.TrimRight("/");
    return result;
}

// The real path of a file that may not exist yet: its own, else its folder's followed by its name.
String RealPathOfFile(const String& path) {
    String real = RealPath(path);
    if (!real.IsEmpty()) return real;
    String folder, name;
    if (!path.SplitAfterLastSlash(folder, name, true)) {
        folder = ".";
        name = path;
    }
    if (name.IsEmpty() || name == "." || name == "..") return String();
    real = RealPath(folder.IsEmpty() ? String("/") : folder);
    if (real.IsEmpty()) return String();
    if (real != "/") real += "/";
    real += name;
    return real;
}

bool LiesUnder(const String& path, const String& root) {
    if (root.IsEmpty() || !path.BeginsBy(root)) return false;
    const char next = path.GetText()[root.GetCharCount()];
    return next == 0 || next == '/' || root == "/";
}

}  // namespace

bool NetworkManager::AddLocalRoot(const String& folder) {
    const String root = RealPath(folder);
    if (root.IsEmpty()) return false;
    if (aLocalRoots.Find(root) == kInvalidIndex) aLocalRoots.Add(root);
    return true;
}

void NetworkManager::RemoveLocalRoot(const String& folder) {
    const u32 index = aLocalRoots.Find(RealPath(folder));
    if (index != kInvalidIndex) aLocalRoots.RemoveAt(index);
}

bool NetworkManager::IsInsideLocalRoot(const String& path) const {
    const String real = RealPathOfFile(path);
    if (real.IsEmpty()) return false;
    if (pKernel && LiesUnder(real, RealPath(pKernel->GetWorkPath()))) return true;
    for (u32 i = 0; i < aLocalRoots.GetCount(); ++i) {
        if (LiesUnder(real, aLocalRoots[i])) return true;
    }
    return false;
}

}  // namespace ClientCore
}  // namespace Velmora
