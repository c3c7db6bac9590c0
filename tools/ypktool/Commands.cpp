// The pack tool's commands, reading packs through the engine's pack reader.
#include "tools/ypktool/Commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "tools/ypktool/EntryNames.h"
#include "tools/ypktool/PackCheck.h"
#include "tools/ypktool/ReaderLog.h"

namespace Velmora {
namespace Tools {

using EngineCore::Array;
using EngineCore::PakFile;

namespace {

// Faults listed one per line before the rest are only counted.
constexpr u32 kShownFaults = 20;

// "ypktool: 'FILE': text" on standard error.
void Report(const char* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Report(const char* file, const char* format, ...) {
    std::fprintf(stderr, "ypktool: '%s': ", file);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
}

// With 23 faults, 20 are listed and the last line says "... and 3 more faults".
void ReportFaults(const char* path, const PackCheck& check) {
    const Array<String>& problems = check.GetProblems();
    for (u32 i = 0; i < problems.GetCount() && i < kShownFaults; ++i) Report(path, "%s", problems[i].GetText());
    if (problems.GetCount() > kShownFaults) Report(path, "... and %u more faults", problems.GetCount() - kShownFaults);
}

// The caller picks the stream, so that notes stand with the outcome they belong to: standard error
// for a faulty pack, standard output for a good one.
void PrintNotes(FILE* out, const PackCheck& check) {
    for (const String& note : check.GetNotes()) std::fprintf(out, "  note: %s\n", note.GetText());
}

// Prints nothing on failure, since the callers explain it differently: verify has already run its
// own check, while the other commands run it then through ExplainLoadFailure.
bool LoadPack(PakFile& pak, const Arguments& arguments) {
    if (!pak.LoadPakFile(String(arguments.aPositional[0]), arguments.oOptions.bVariant, nullptr, String(),
                         arguments.oOptions.iBaseOffset, false))
        return false;
    pak.SetUsePakSystem(true);
    return true;
}

// Says why the reader refused the pack, from the tool's own check of it.
int ExplainLoadFailure(const Arguments& arguments) {
    const char* path = arguments.aPositional[0];
    PackCheck check;
    check.Run(path, arguments.oOptions.bVariant, arguments.oOptions.iBaseOffset);
    // The check is separate from the reader, so it can find nothing wrong with a pack the reader
    // refused. Then the bare refusal is all there is to say.
    if (check.IsSound())
        Report(path, "the pack reader refuses it");
    else
        ReportFaults(path, check);
    return kExitFailure;
}

// The same code can be named only together with the version, so both are passed on.
const char* CompressionName(const PakFile& pak) {
    return PackCheck::CompressionName(pak.GetVersion(), pak.GetCompressionCode());
}

// The entries in name order.
Array<const PakFile::PakFileEntry*> SortedEntries(const PakFile& pak) {
    // The array holds pointers to the pack's entries, not copies, so the pack must outlive it.
    Array<const PakFile::PakFileEntry*> entries;
    for (const PakFile::PakFileEntry& entry : pak.GetEntries().GetValues()) entries.Add(&entry);
    std::sort(entries.begin(), entries.end(), [](const PakFile::PakFileEntry* a, const PakFile::PakFileEntry* b) {
        return a->sName.Compare(b->sName, true) < 0;
    });
    return entries;
}

}  // namespace

int RunCreate(const Arguments& arguments) {
    const char* path = arguments.aPositional[0];
    const char* folder = arguments.aPositional[1];
    struct stat status;
    // stat follows symbolic links, so a link to a folder is accepted as FOLDER. Checking here lets
    // the message name the folder; later failures are reported under the pack's path.
    if (stat(folder, &status) != 0) {
        Report(folder, "%s", errno == ENOENT ? "no such folder" : std::strerror(errno));
        return kExitFailure;
    }
    if (!S_ISDIR(status.st_mode)) {
        Report(folder, "not a folder: create packs the files below a folder");
        return kExitFailure;
    }
    PackWriter writer(arguments.oOptions);
    // The pack is written only when the whole folder was added. Either failure leaves its reason
    // in the writer, so one message serves both.
    if (!writer.AddFolder(String(folder)) || !writer.WriteToFile(String(path))) {
        Report(path, "not created: %s", writer.GetError().GetText());
        return kExitFailure;
    }
    std::printf("%s: %u entries\n", path, writer.GetEntryCount());
    return kExitSuccess;
}

int RunList(const Arguments& arguments) {
    PakFile pak;
    if (!LoadPack(pak, arguments)) return ExplainLoadFailure(arguments);
    std::printf("%s: version %u pack, %s compression, %u entries\n", arguments.aPositional[0], pak.GetVersion(),
                CompressionName(pak), pak.GetEntries().GetCount());
    std::printf("%10s %10s %8s  %-5s %s\n", "size", "stored", "crc-32", "flags", "name");
    // Sizes are printed in decimal, the CRC-32 as eight hex digits and the flags as four. The name
    // passes through ShowName, so a '?' in it may stand for a byte that cannot be shown.
    for (const PakFile::PakFileEntry* entry : SortedEntries(pak)) {
        std::printf("%10u %10u %08x  %04x  %s\n", entry->iSize, entry->iStoredSize, entry->iCRC, entry->iFlags,
                    ShowName(entry->sName).GetText());
    }
    return kExitSuccess;
}

int RunCat(const Arguments& arguments) {
    const char* path = arguments.aPositional[0];
    PakFile pak;
    if (!LoadPack(pak, arguments)) return ExplainLoadFailure(arguments);
    const String name(arguments.aPositional[1]);
    u32 storedSize = 0;
    u32 size = 0;
    // Looking the length up first tells a missing entry from a damaged one, which the failed read
    // below could not.
    if (!pak.GetLengthFile(name, storedSize, size)) {
        Report(path, "no entry '%s' ('ypktool list' shows the entries)", ShowName(name).GetText());
        return kExitFailure;
    }
    EngineCore::Buffer content;
    // Cleared just before the read, so that the reason given on failure comes from this entry and
    // not from an earlier message.
    ReaderLog::Clear();
    if (!pak.OpenFile(name, &content, size, 0, 0)) {
        Report(path, "entry '%s' is damaged: %s", ShowName(name).GetText(),
               ReaderLog::ExplainFailure(CompressionName(pak)).GetText());
        return kExitFailure;
    }
    // An empty entry skips the write: fwrite returns 0 for a size of 0, which would look like an
    // error. The content is written as one item, so anything but 1 means it was not written whole.
    if (content.GetSize() > 0 && std::fwrite(content.GetData(), content.GetSize(), 1, stdout) != 1) {
        std::fprintf(stderr, "ypktool: cannot write entry '%s' to standard output\n", ShowName(name).GetText());
        return kExitFailure;
    }
    return kExitSuccess;
}

// Works in stages, each run only when the one before passed: the tool's own check, loading with
// the engine's reader, with --deep a read of every entry, and last the engine's pack check. The
// tool's check comes first because it can name single faults, while the engine's two give only a
// yes or no.
int RunVerify(const Arguments& arguments) {
    const char* path = arguments.aPositional[0];
    const bool variant = arguments.oOptions.bVariant;
    const u32 baseOffset = arguments.oOptions.iBaseOffset;
    PackCheck check;
    // When Run itself returns false, its faults are the whole report. A check that ran through but
    // found faults also gets its notes and a count below.
    if (!check.Run(path, variant, baseOffset)) {
        ReportFaults(path, check);
        return kExitFailure;
    }
    if (!check.IsSound()) {
        ReportFaults(path, check);
        PrintNotes(stderr, check);
        const u32 faults = check.GetProblems().GetCount();
        // With --deep the user expects the contents to be read, so the message says that the check
        // stopped before that.
        Report(path, "not a valid pack (%u fault%s)%s", faults, faults == 1 ? "" : "s",
               arguments.bDeep ? "; entry contents not read" : "");
        return kExitFailure;
    }
    PakFile pak;
    if (!LoadPack(pak, arguments)) {
        Report(path, "the engine's pack reader refuses it");
        return kExitFailure;
    }
    u32 damaged = 0;
    // Wider than the 32-bit entry sizes, since the sum over a whole pack can pass 4 GB.
    unsigned long long contentBytes = 0;
    if (arguments.bDeep) {
        for (const PakFile::PakFileEntry* entry : SortedEntries(pak)) {
            EngineCore::Buffer content;
            u32 size = 0;
            ReaderLog::Clear();
            if (pak.OpenFile(entry->sName, &content, size, 0, 0)) {
                contentBytes += content.GetSize();
                continue;
            }
            // The loop goes on after a damaged entry, so that one run names them all.
            Report(path, "entry '%s' is damaged: %s", ShowName(entry->sName).GetText(),
                   ReaderLog::ExplainFailure(CompressionName(pak)).GetText());
            ++damaged;
        }
    }
    if (damaged > 0) {
        Report(path, "not a valid pack: %u of %u entries damaged", damaged, pak.GetEntries().GetCount());
        return kExitFailure;
    }
    // Takes the path rather than the loaded pack, so it needs the same variant and base offset
    // that the other stages used.
    if (!PakFile::IsValid(String(path), variant, baseOffset, arguments.bDeep)) {
        Report(path, "the engine's pack check refuses it");
        return kExitFailure;
    }
    std::printf("%s: OK, version %u pack, %s compression, %u entries\n", path, pak.GetVersion(), CompressionName(pak),
                pak.GetEntries().GetCount());
    // The line is left open here; the branches below finish it, with or without --deep. The
    // directory check is named only for versions that have one.
    std::printf("  checked: the header, %sthe name, position and flags of every entry",
                pak.GetVersion() >= EngineCore::PakFormat::kFirstVersionWithDirectoryCheck ? "the directory check, " : "");
    if (arguments.bDeep)
        std::printf(", and every entry's CRC-32 and decoding (%llu bytes of content)\n", contentBytes);
    else
        std::printf("\n  not checked: entry contents (use --deep)\n");
    PrintNotes(stdout, check);
    return kExitSuccess;
}

int RunExtract(const Arguments& arguments) {
    const char* path = arguments.aPositional[0];
    const String folder(arguments.aPositional[1]);
    PakFile pak;
    // The pack is loaded before the folder is made, so a refused pack leaves no new folder behind.
    if (!LoadPack(pak, arguments)) return ExplainLoadFailure(arguments);
    if (!EngineCore::FileUtils::CreateDirectory(folder)) {
        Report(folder.GetText(), "cannot make the folder: %s", std::strerror(errno));
        return kExitFailure;
    }
    u32 written = 0;
    const u32 count = pak.GetEntries().GetCount();
    for (const PakFile::PakFileEntry* entry : SortedEntries(pak)) {
        const String shown = ShowName(entry->sName);
        // The rule the engine applies to the files of the plug-ins it extracts.
        String target;
        // Tested before the entry is read, so a refused name costs no decoding. A refusal skips
        // this entry only, as the failures below do.
        if (!EngineCore::FileUtils::ConfinePath(folder, entry->sName, target)) {
            Report(path, "entry '%s': its name is no path below '%s' (an absolute name, a '..' part, or a '\\', ':' or "
                   "control character); not written",
                   shown.GetText(), folder.GetText());
            continue;
        }
        EngineCore::Buffer content;
        u32 size = 0;
        ReaderLog::Clear();
        if (!pak.OpenFile(entry->sName, &content, size, 0, 0)) {
            Report(path, "entry '%s' is damaged: %s; not written", shown.GetText(),
                   ReaderLog::ExplainFailure(CompressionName(pak)).GetText());
            continue;
        }
        // Cuts the file name off to get the parent folder: "out/Games/Demo.gam" has its last '/'
        // at 9, and the first 9 characters are "out/Games". For a file directly below the root the
        // '/' is at 0, and one character is kept so that the folder is "/" and not empty. The
        // subtraction needs a '/' in target.
        const u32 slash = static_cast<u32>(std::strrchr(target.GetText(), '/') - target.GetText());
        if (!EngineCore::FileUtils::CreateDirectory(target.Left(slash == 0 ? 1 : slash)) ||
            !EngineCore::FileUtils::WriteFileSafely(target, content.GetData(), content.GetSize())) {
            // The target contains the entry's name, so it goes through ShowName before it is
            // printed.
            Report(ShowName(target).GetText(), "cannot write entry '%s' there: %s", shown.GetText(),
                   std::strerror(errno));
            continue;
        }
        ++written;
    }
    std::printf("%s: %u of %u entries written below %s\n", path, written, count, folder.GetText());
    // Each skipped entry leaves written short of count, so one is enough for the failure status. A
    // pack without entries gives 0 of 0, a success.
    return written == count ? kExitSuccess : kExitFailure;
}

}  // namespace Tools
}  // namespace Velmora
