// Sets or removes an environment variable for one scope and puts the previous value back after.
#pragma once

#include <cstdlib>
#include <string>

namespace Velmora {
namespace Test {

class ScopedEnvironment {
public:
    // A null value removes the variable.
    ScopedEnvironment(const char* name, const char* value) : sName(name) {
        const char* previous = std::getenv(name);
        bHadValue = previous != nullptr;
        if (previous) sPrevious = previous;
        Set(value);
    }
    ~ScopedEnvironment() { Set(bHadValue ? sPrevious.c_str() : nullptr); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void Set(const char* value) const {
        if (value) {
            setenv(sName.c_str(), value, 1);
        } else {
            unsetenv(sName.c_str());
        }
    }

private:
    std::string sName;
    std::string sPrevious;
    bool bHadValue;
};

}  // namespace Test
}  // namespace Velmora
