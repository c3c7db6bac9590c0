// The C locale for the calling thread while the object lives: numbers printed and read with '.',
// bytes classified and case-mapped as ASCII, whatever locale the process was set to.
#pragma once

#include <locale.h>

namespace Velmora {
namespace EngineCore {

class ScopedCLocale {
public:
    ScopedCLocale() : oPrevious(uselocale(GetCLocale())) {}
    ~ScopedCLocale() { uselocale(oPrevious); }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    static locale_t GetCLocale() {
        static const locale_t oCLocale = newlocale(LC_ALL_MASK, "C", locale_t());
        return oCLocale;
    }
    locale_t oPrevious;
};

}  // namespace EngineCore
}  // namespace Velmora
