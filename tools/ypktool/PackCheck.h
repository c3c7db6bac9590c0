// The pack tool's check of a pack file's structure, made without the engine's reader so that it can
// say what is wrong: the header, the directory and its check, and every record's name, position
// and flags, i.e. every field the reader relies on before it reads an entry's bytes.
#pragma once

#include <cstdio>

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Files/PakFormat.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace Tools {

using EngineCore::String;
using EngineCore::u32;
using EngineCore::u64;

class PackCheck {
public:
    // Checks the pack that starts at baseOffset in the file at path. False when the file is not a
    // pack at all (missing, unreadable, too short, no pack header): GetProblems then holds the
    // reason. True otherwise; the faults of the pack, if any, are in GetProblems.
    bool Run(const char* path, bool variant, u32 baseOffset);

    bool IsSound() const { return aProblems.GetCount() == 0; }
    // One line per fault, naming the header, the directory or the entry at fault and the reason.
    const EngineCore::Array<String>& GetProblems() const { return aProblems; }
    // Facts worth knowing that are no fault (a version read as another, spare directory bytes...).
    const EngineCore::Array<String>& GetNotes() const { return aNotes; }
    // The header's fields, valid once Run returned true.
    u32 GetVersion() const { return oHeader.iVersion; }
    u32 GetCompressionCode() const { return EngineCore::PakFormat::GetCompressionCode(oHeader.iCompression); }
    u32 GetEntryCount() const { return oHeader.iEntryCount; }

    // "ucl", "zlib", "lzma" or "unknown": how the compressed entries of a pack are decoded.
    static const char* CompressionName(u32 version, u32 compressionCode);

private:
    struct CRCUse {
        u32 iFirstDataOffset;
        bool bSeveralDataOffsets;
    };

    void CheckHeaderAndDirectory(FILE* file, bool variant);
    void CheckDirectory(FILE* file, bool variant);
    void CheckRecord(u32 index, const EngineCore::PakFormat::Record& record);
    // The name's fault, or null when it is a relative path with '/' separators.
    static const char* FindNameFault(const char* name, u32 length);
    void Problem(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Note(const char* format, ...) __attribute__((format(printf, 2, 3)));

    EngineCore::PakFormat::Header oHeader = {};
    u32 iBaseOffset = 0;
    u64 iFileSize = 0;
    EngineCore::IntegerHashTable<u32, 0> hNameKeys;    // name CRC-32 -> record index
    EngineCore::Array<String> aNames;                  // the names read so far, by record index
    EngineCore::IntegerHashTable<CRCUse, 0> hContent;  // content CRC-32 -> where its bytes lie
    u32 iStoredIdentityFlags = 0;                      // records of versions before 6 with flag 0004
    EngineCore::Array<String> aProblems;
    EngineCore::Array<String> aNotes;
};

}  // namespace Tools
}  // namespace Velmora
