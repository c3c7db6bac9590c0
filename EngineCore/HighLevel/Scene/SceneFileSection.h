// One size-prefixed section of a scene file being read: opened at the cursor when its size field
// lies within the data, read field by field without passing its end (a field that does not fit
// keeps its value), and closed, skipping whatever was not read, when the reader goes.
#pragma once

#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"

namespace Velmora {
namespace EngineCore {

class SceneFileSection {
public:
    explicit SceneFileSection(File& file) : oFile(file), bOpen(RecordReader(file).BeginSection()), oReader(file) {}
    ~SceneFileSection() {
        if (bOpen) oFile.EndReadSection();
    }
    SceneFileSection(const SceneFileSection&) = delete;
    SceneFileSection& operator=(const SceneFileSection&) = delete;

    bool IsOpen() const { return bOpen; }
    // A section of size zero: its settings keep their values.
    bool IsEmpty() const { return oFile.GetCurrentSectionSize() == 0; }
    template <typename T>
    bool Read(T& value) {
        return oReader.Read(value);
    }
    bool Read(GFXColor& color) {
        u32 rgba = 0;
        if (!oReader.Read(rgba)) return false;
        color = GFXColor(rgba);
        return true;
    }
    bool Read(Vector2& value) { return oReader.Read(value.x) && oReader.Read(value.y); }
    File& GetFile() { return oFile; }

private:
    File& oFile;
    bool bOpen;
    // Made after the section opened, so that its end bounds the reads.
    RecordReader oReader;
};

}  // namespace EngineCore
}  // namespace Velmora
