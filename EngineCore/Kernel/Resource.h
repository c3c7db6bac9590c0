// Base of the engine's loadable resources: a reference-counted object with a type and a name,
// whose file paths for loading and saving follow from them.
#pragma once

#include "EngineCore/LowLevel/Core/RefCounter.h"
#include "EngineCore/LowLevel/Core/String.h"

namespace Velmora {
namespace EngineCore {

class File;

class Resource : public RefCounter {
public:
    enum Type : u32 { kTypeNone = 0, kTypeXML = 6 };
    enum Flags : u8 { kFlagSavable = 0x02 };

    explicit Resource(Type type) : eType(type), iFlags(0) {}
    ~Resource() override = default;

    Type GetType() const { return eType; }
    const String& GetName() const { return sName; }
    virtual void SetName(const String& name) { sName = name; }
    u8 GetFlags() const { return iFlags; }

    // The work path, the directory part of the name, "Resources/", the type's folder, the rest of
    // the name, '.' and extension (the type's own when null). Unless skipAlternateRoot is set, the
    // same path under the kernel's alternate root wins when that file exists.
    virtual String GetFilePathForLoad(const char* extension, bool skipAlternateRoot) const;
    // The work path, "Resources/", the type's folder, the whole name, '.' and the type's extension.
    virtual String GetFilePathForSave() const;

    virtual bool Load() = 0;
    virtual bool Reload() = 0;
    // An empty path means the resource's own save path.
    virtual bool Save(const String& path) = 0;

protected:
    // Opens file for saving at path (or GetFilePathForSave() when empty), reserving 1 MiB; refuses
    // a resource without a name or without the savable flag, with a warning.
    bool OpenForSave(File& file, bool binary, const String& path) const;

private:
    Type eType;
    String sName;

protected:
    u8 iFlags;
};

}  // namespace EngineCore
}  // namespace Velmora
