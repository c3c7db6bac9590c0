// A function the host installs together with the user data it wants handed back as the last
// argument of every call: empty (null) until installed.
#pragma once

#include <utility>

namespace Velmora {
namespace EngineCore {

template <typename Function>
struct HostCallback {
    Function pFunction = nullptr;
    void* pUserData = nullptr;

    void Set(Function function, void* userData) {
        pFunction = function;
        pUserData = userData;
    }
    explicit operator bool() const { return pFunction != nullptr; }
    // Only for an installed callback.
    template <typename... Arguments>
    auto operator()(Arguments&&... arguments) const {
        return pFunction(std::forward<Arguments>(arguments)..., pUserData);
    }
};

}  // namespace EngineCore
}  // namespace Velmora
