// The cursor resource ("Cursors/", "cur"): the factory makes it like any resource, but it holds
// nothing. It never loads, and saving leaves an empty file. The HUD's own cursor (visibility,
// position, shape) lives in the HUD tree.
#pragma once

#include "EngineCore/Kernel/Resource.h"

namespace Velmora {
namespace EngineCore {

class HUDCursor : public Resource {
public:
    // A new cursor resource; false, with an error logged and null stored, when out of memory.
    static bool Create(HUDCursor** out);

    // Type cursor, savable.
    HUDCursor() : Resource(kTypeCursor) { iFlags |= kFlagSavable; }
    ~HUDCursor() override = default;

    void Release() override { ReleaseObject(this); }

    // Reads nothing: always false.
    bool Load() override;
    // Load, then FinishReload when it succeeded: false.
    bool Reload() override;
    // Leaves an empty file at path (the resource's save path when empty); false, with a warning
    // naming the path, when the file cannot be opened there.
    bool Save(const String& path) override;
};

}  // namespace EngineCore
}  // namespace Velmora
