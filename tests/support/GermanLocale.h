// The German locale, whose decimal point is a comma, as the process locale while the object lives:
// compiled into the build tree beforehand and found there through LOCPATH. The previous locale and
// LOCPATH come back when the object goes.
#pragma once

#include <clocale>
#include <cstdlib>
#include <string>

namespace Velmora {
namespace Test {

class GermanLocale {
public:
    explicit GermanLocale(const char* folder) {
        const char* path = std::getenv("LOCPATH");
        bHadPath = path != nullptr;
        if (path) sPath = path;
        setenv("LOCPATH", folder, 1);
        sPrevious = std::setlocale(LC_ALL, nullptr);
        bActive = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~GermanLocale() {
        std::setlocale(LC_ALL, sPrevious.c_str());
        if (bHadPath)
            setenv("LOCPATH", sPath.c_str(), 1);
        else
            unsetenv("LOCPATH");
    }
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;

    // Whether the locale could be set (it is made when the tests are built).
    bool IsActive() const { return bActive; }

private:
    std::string sPrevious;
    std::string sPath;
    bool bHadPath = false;
    bool bActive = false;
};

}  // namespace Test
}  // namespace Velmora
