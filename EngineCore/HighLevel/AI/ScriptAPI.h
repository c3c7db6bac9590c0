// The registry of script packages, in registration order; the packages are static objects that
// outlive it.
#pragma once

#include "EngineCore/HighLevel/AI/ScriptAPIPackage.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"

namespace KVEX {
class AIEngineAPI;
}

namespace Velmora {
namespace EngineCore {

class ScriptAPI {
public:
    ScriptAPI() = default;
    virtual ~ScriptAPI() = default;
    ScriptAPI(const ScriptAPI&) = delete;
    ScriptAPI& operator=(const ScriptAPI&) = delete;

    // Appends the package; false when it is null, listed already, or the list cannot grow.
    bool RegisterPackage(const ScriptAPIPackage* package) {
        if (!package || aPackages.Find(package) != kInvalidIndex) return false;
        return aPackages.Add(package) != kInvalidIndex;
    }
    u32 GetPackageCount() const { return aPackages.GetCount(); }
    const ScriptAPIPackage* GetPackageAt(u32 index) const { return aPackages[index]; }
    // Offers the native bindings of the packages to the table as (identifier, function) pairs and
    // returns how many it offered; a registry without native bindings offers none.
    virtual u32 RegisterNativeAPICallbacks(KVEX::AIEngineAPI* api) const {
        (void)api;
        return 0;
    }

private:
    Array<const ScriptAPIPackage*, 0> aPackages;
};

}  // namespace EngineCore
}  // namespace Velmora
