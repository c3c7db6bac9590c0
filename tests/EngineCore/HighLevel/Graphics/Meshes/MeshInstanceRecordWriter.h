// The writer of mesh instance records field by field (object record versions 0 to 52), with
// colour (format 3) and lightmap coordinate (format 7) buffer records, for the mesh instance and
// shape tests and the fuzz seeds.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/RecordBytes.h"

namespace Velmora {
namespace Test {

// A vertex buffer record as files store it (version 2, raw vertices) of any format and stride.
inline void WriteRawVBRecord(RecordBytes& bytes, EngineCore::u8 format, EngineCore::u8 stride,
                             const std::vector<EngineCore::u32>& words) {
    const EngineCore::u32 count = stride ? static_cast<EngineCore::u32>(words.size() * 4 / stride) : 0;
    bytes.U32(0xFFFFFFFFu).U8(2).U32(count).U8(stride).U8(format);
    if (count == 0) return;
    bytes.U8(0);
    for (EngineCore::u32 word : words) bytes.U32(word);
}

// Colours as 0xRRGGBBAA values (bytes R, G, B, A in memory).
inline void WriteColorVBRecord(RecordBytes& bytes, const std::vector<EngineCore::u32>& colors) {
    std::vector<EngineCore::u32> words;
    for (EngineCore::u32 c : colors)
        words.push_back(((c >> 24) & 0xFF) | ((c >> 8) & 0xFF00) | ((c << 8) & 0xFF0000) | (c << 24));
    WriteRawVBRecord(bytes, 3, 4, words);
}

// (u, v) pairs.
inline void WriteLightMapVBRecord(RecordBytes& bytes, const std::vector<float>& uvs) {
    std::vector<EngineCore::u32> words(uvs.size());
    std::memcpy(words.data(), uvs.data(), uvs.size() * 4);
    WriteRawVBRecord(bytes, 7, 8, words);
}

struct MeshInstanceRecord {
    // One list entry: absent (marker 0) or the marker 255 and what follows it.
    struct Entry {
        bool bPresent = true;
        // A material name, or a buffer record's bytes.
        std::string sName;
        RecordBytes oBuffer;
    };

    EngineCore::u32 iMeshOptions = 0;
    // Versions 9 and 10 store a float (this value / 255 unless fOpacity is set).
    EngineCore::u8 iOpacity = 255;
    float fOpacity = -1.0f;
    EngineCore::u16 iLightMask = 1;
    EngineCore::u16 iProjectorMask = 1;
    std::string sMesh;
    std::vector<Entry> aMaterials;
    std::vector<Entry> aColors;
    std::vector<Entry> aLightMaps;
    // The byte written in each ignored field of the old layouts.
    EngineCore::u8 iFiller = 0xA5;

    static Entry Material(const std::string& name) {
        Entry entry;
        entry.sName = name;
        return entry;
    }
    static Entry Absent() {
        Entry entry;
        entry.bPresent = false;
        return entry;
    }
    static Entry Colors(const std::vector<EngineCore::u32>& colors) {
        Entry entry;
        WriteColorVBRecord(entry.oBuffer, colors);
        return entry;
    }
    static Entry LightMap(const std::vector<float>& uvs) {
        Entry entry;
        WriteLightMapVBRecord(entry.oBuffer, uvs);
        return entry;
    }
    static Entry Buffer(const RecordBytes& bytes) {
        Entry entry;
        entry.oBuffer = bytes;
        return entry;
    }

    RecordBytes Write(unsigned version) const {
        RecordBytes bytes;
        if (version >= 2) bytes.U32(iMeshOptions);
        if (version == 9 || version == 10) {
            bytes.F32(fOpacity >= 0.0f ? fOpacity : iOpacity / 255.0f).U32(0x7F7F7F7Fu);
        } else if (version >= 11) {
            bytes.U8(iOpacity);
            if (version <= 13) bytes.U8(iFiller);
            if (version <= 14) bytes.U8(iFiller);
        }
        if (version >= 46) bytes.U16(iLightMask);
        if (version >= 48) bytes.U16(iProjectorMask);
        if (version >= 5) bytes.Section(RecordBytes().Str(sMesh));
        if (version >= 4) {
            RecordBytes materials;
            materials.U32(static_cast<EngineCore::u32>(aMaterials.size()));
            for (const Entry& entry : aMaterials) {
                if (!entry.bPresent)
                    materials.U8(0);
                else
                    materials.U8(255).Str(entry.sName);
            }
            bytes.Section(materials);
        }
        const RecordBytes colors = BufferList(aColors);
        if (version >= 4)
            bytes.Section(colors);
        else
            bytes.Bytes(colors.Get());
        if (version >= 23) bytes.Section(BufferList(aLightMaps));
        return bytes;
    }

private:
    static RecordBytes BufferList(const std::vector<Entry>& entries) {
        RecordBytes list;
        list.U32(static_cast<EngineCore::u32>(entries.size()));
        for (const Entry& entry : entries) {
            if (!entry.bPresent)
                list.U8(0);
            else
                list.U8(255).Bytes(entry.oBuffer.Get());
        }
        return list;
    }
};

}  // namespace Test
}  // namespace Velmora
