// ypktool: creates .ypk packs from a folder, and lists, extracts and checks packs through the
// engine's own pack reader.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tools/ypktool/PackWriter.h"

using namespace Velmora::EngineCore;
using Velmora::Tools::PackWriter;

namespace {

const char* const kUsage =
    "usage:\n"
    "  ypktool create [--version N] [--compression zlib|lzma] [--store auto|compressed|raw]\n"
    "                 [--variant] [--base N] PACK FOLDER\n"
    "  ypktool list   [--variant] [--base N] PACK\n"
    "  ypktool cat    [--variant] [--base N] PACK NAME\n"
    "  ypktool verify [--deep] [--variant] [--base N] PACK\n"
    "Versions 0 to 2 compress with UCL, later ones with zlib (default) or LZMA; raw entries need\n"
    "version 4 or later. --base puts N zero bytes ahead of the pack (create) or reads the pack\n"
    "from offset N (the others). verify --deep also checks and decodes every entry.\n";

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct Arguments {
    PackWriter::Options oOptions;
    bool bDeep = false;
    const char* aPositional[2] = {nullptr, nullptr};
    int iPositionalCount = 0;
};

int Usage(const char* problem) {
    std::fprintf(stderr, "ypktool: %s\n%s", problem, kUsage);
    return kExitUsage;
}

int Failure(const char* format, const char* a, const char* b = "") {
    std::fprintf(stderr, "ypktool: ");
    std::fprintf(stderr, format, a, b);
    std::fprintf(stderr, "\n");
    return kExitFailure;
}

bool ParseNumber(const char* text, u32& value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    const unsigned long long number = std::strtoull(text, &end, 10);
    if (*end != 0 || text[0] == '-' || number > 0xFFFFFFFFull) return false;
    value = static_cast<u32>(number);
    return true;
}

// Parses the options of every command; false (after the message) on bad input.
bool ParseArguments(int argc, char** argv, bool create, Arguments& out, int& exitCode) {
    for (int i = 2; i < argc; ++i) {
        const char* argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argument, "--variant") == 0) {
            out.oOptions.bVariant = true;
        } else if (std::strcmp(argument, "--deep") == 0 && !create) {
            out.bDeep = true;
        } else if (std::strcmp(argument, "--base") == 0) {
            if (!hasValue || !ParseNumber(argv[++i], out.oOptions.iBaseOffset))
                return (exitCode = Usage("--base needs a byte count")), false;
        } else if (std::strcmp(argument, "--version") == 0 && create) {
            if (!hasValue || !ParseNumber(argv[++i], out.oOptions.iVersion))
                return (exitCode = Usage("--version needs a number from 0 to 15")), false;
        } else if (std::strcmp(argument, "--compression") == 0 && create && hasValue) {
            const char* kind = argv[++i];
            if (std::strcmp(kind, "zlib") == 0)
                out.oOptions.iCompression = PakFormat::kCompressionZLIB;
            else if (std::strcmp(kind, "lzma") == 0)
                out.oOptions.iCompression = PakFormat::kCompressionLZMA;
            else
                return (exitCode = Usage("--compression is zlib or lzma")), false;
        } else if (std::strcmp(argument, "--store") == 0 && create && hasValue) {
            const char* kind = argv[++i];
            if (std::strcmp(kind, "auto") == 0)
                out.oOptions.eStorage = PackWriter::kStorageAuto;
            else if (std::strcmp(kind, "compressed") == 0)
                out.oOptions.eStorage = PackWriter::kStorageCompressed;
            else if (std::strcmp(kind, "raw") == 0)
                out.oOptions.eStorage = PackWriter::kStorageRaw;
            else
                return (exitCode = Usage("--store is auto, compressed or raw")), false;
        } else if (argument[0] == '-' && argument[1] == '-') {
            String problem;
            problem.Format("unknown option '%s' for %s", argument, argv[1]);
            return (exitCode = Usage(problem.GetText())), false;
        } else if (out.iPositionalCount < 2) {
            out.aPositional[out.iPositionalCount++] = argument;
        } else {
            return (exitCode = Usage("too many arguments")), false;
        }
    }
    return true;
}

void PrintWarning(int, const char* text) { std::fprintf(stderr, "ypktool: warning: %s\n", text); }

bool LoadPack(PakFile& pak, const Arguments& arguments) {
    if (!pak.LoadPakFile(String(arguments.aPositional[0]), arguments.oOptions.bVariant, nullptr, String(),
                         arguments.oOptions.iBaseOffset, false))
        return false;
    pak.SetUsePakSystem(true);
    return true;
}

// The entries in name order.
Array<const PakFile::PakFileEntry*> SortedEntries(const PakFile& pak) {
    Array<const PakFile::PakFileEntry*> entries;
    for (const PakFile::PakFileEntry& entry : pak.GetEntries().GetValues()) entries.Add(&entry);
    std::sort(entries.begin(), entries.end(), [](const PakFile::PakFileEntry* a, const PakFile::PakFileEntry* b) {
        return a->sName.Compare(b->sName, true) < 0;
    });
    return entries;
}

const char* CompressionName(const PakFile& pak) {
    if (pak.GetVersion() <= PakFormat::kLastVersionWithUCL) return "ucl";
    switch (pak.GetCompressionCode()) {
        case PakFormat::kCompressionZLIB: return "zlib";
        case PakFormat::kCompressionLZMA: return "lzma";
        default: return "unknown compression";
    }
}

int Create(const Arguments& arguments) {
    if (arguments.iPositionalCount != 2) return Usage("create needs PACK and FOLDER");
    PackWriter writer(arguments.oOptions);
    if (!writer.CheckOptions() || !writer.AddFolder(String(arguments.aPositional[1])) ||
        !writer.WriteToFile(String(arguments.aPositional[0])))
        return Failure("%s%s", writer.GetError().GetText());
    std::printf("%s: %u entries\n", arguments.aPositional[0], writer.GetEntryCount());
    return 0;
}

int List(const Arguments& arguments) {
    if (arguments.iPositionalCount != 1) return Usage("list needs PACK");
    PakFile pak;
    if (!LoadPack(pak, arguments)) return Failure("'%s' is not a readable pack%s", arguments.aPositional[0]);
    std::printf("version %u, %s, %u entries\n", pak.GetVersion(), CompressionName(pak), pak.GetEntries().GetCount());
    std::printf("%10s %10s %8s %5s  %s\n", "size", "stored", "crc", "flags", "name");
    for (const PakFile::PakFileEntry* entry : SortedEntries(pak)) {
        std::printf("%10u %10u %08x  %04x  %s\n", entry->iSize, entry->iStoredSize, entry->iCRC, entry->iFlags,
                    entry->sName.GetText());
    }
    return 0;
}

int Cat(const Arguments& arguments) {
    if (arguments.iPositionalCount != 2) return Usage("cat needs PACK and NAME");
    PakFile pak;
    if (!LoadPack(pak, arguments)) return Failure("'%s' is not a readable pack%s", arguments.aPositional[0]);
    const String name(arguments.aPositional[1]);
    u32 storedSize = 0;
    u32 size = 0;
    if (!pak.GetLengthFile(name, storedSize, size))
        return Failure("no entry '%s' in '%s'", arguments.aPositional[1], arguments.aPositional[0]);
    Buffer content;
    if (!pak.OpenFile(name, &content, size, 0, 0))
        return Failure("entry '%s' of '%s' is damaged", arguments.aPositional[1], arguments.aPositional[0]);
    if (content.GetSize() > 0 && std::fwrite(content.GetData(), content.GetSize(), 1, stdout) != 1)
        return Failure("cannot write '%s'%s", arguments.aPositional[1]);
    return 0;
}

int Verify(const Arguments& arguments) {
    if (arguments.iPositionalCount != 1) return Usage("verify needs PACK");
    const char* path = arguments.aPositional[0];
    if (!PakFile::IsValid(String(path), arguments.oOptions.bVariant, arguments.oOptions.iBaseOffset, arguments.bDeep))
        return Failure("'%s' is not a valid pack%s", path);
    PakFile pak;
    if (!LoadPack(pak, arguments)) return Failure("'%s' cannot be loaded%s", path);
    u32 damaged = 0;
    if (arguments.bDeep) {
        for (const PakFile::PakFileEntry* entry : SortedEntries(pak)) {
            Buffer content;
            u32 size = 0;
            if (pak.OpenFile(entry->sName, &content, size, 0, 0)) continue;
            std::fprintf(stderr, "ypktool: entry '%s' does not decode\n", entry->sName.GetText());
            ++damaged;
        }
    }
    if (damaged > 0) return Failure("'%s' has damaged entries%s", path);
    std::printf("%s: OK, version %u, %u entries%s\n", path, pak.GetVersion(), pak.GetEntries().GetCount(),
                arguments.bDeep ? ", every entry decoded" : "");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Log::Init();
    Log::SetWarningCallback(PrintWarning);
    Crc32::Init();
    if (argc < 2) return Usage("no command");
    const char* command = argv[1];
    const bool create = std::strcmp(command, "create") == 0;
    Arguments arguments;
    int exitCode = 0;
    if (!ParseArguments(argc, argv, create, arguments, exitCode)) return exitCode;
    if (create) return Create(arguments);
    if (std::strcmp(command, "list") == 0) return List(arguments);
    if (std::strcmp(command, "cat") == 0) return Cat(arguments);
    if (std::strcmp(command, "verify") == 0) return Verify(arguments);
    String problem;
    problem.Format("unknown command '%s'", command);
    return Usage(problem.GetText());
}
