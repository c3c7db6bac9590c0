// A resource named by its type and name, as the lists of resources that something refers to
// hold them.
#pragma once

#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

struct ResourceRef {
    ResourceRef() : iType(0) {}
    // The type is kept as its low byte.
    ResourceRef(u32 type, const String& name) : iType(static_cast<u8>(type)), sName(name) {}

    bool operator==(const ResourceRef& other) const { return iType == other.iType && sName == other.sName; }
    bool operator!=(const ResourceRef& other) const { return !(*this == other); }

    u8 iType;
    String sName;
};

}  // namespace EngineCore
}  // namespace Velmora
