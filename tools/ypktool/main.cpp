// ypktool: creates .ypk packs from a folder, and lists, reads and checks packs through the
// engine's own pack reader. This file reads the command line and runs the command.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tools/ypktool/Commands.h"
#include "tools/ypktool/Help.h"
#include "tools/ypktool/ReaderLog.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Tools;

namespace {

// Later versions are read as this one.
constexpr u32 kHighestKnownVersion = PakFormat::kFirstVersionWithStoredIdentity;

// One row per command: main picks the row by name, ParseArguments holds the command line to its
// positional count, and what pRun returns becomes the exit status of the process.
struct Command {
    const char* pName;
    int iPositionalCount;
    const char* pPositionals;  // for the message when they are missing
    int (*pRun)(const Arguments&);
};

// ParseArguments fills Arguments::aPositional up to the count given here, so a row must not ask
// for more than that array holds.
const Command kCommands[] = {
    {"create", 2, "PACK and FOLDER", RunCreate},
    {"list", 1, "PACK", RunList},
    {"cat", 2, "PACK and NAME", RunCat},
    {"verify", 1, "PACK", RunVerify},
    {"extract", 2, "PACK and FOLDER", RunExtract},
};

const Command* FindCommand(const char* name) {
    for (const Command& command : kCommands) {
        if (std::strcmp(command.pName, name) == 0) return &command;
    }
    return nullptr;
}

bool IsHelpWord(const char* argument) {
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "help") == 0;
}

// The problem, the usage line of the command (or of the tool) and where to read more.
int Usage(const char* command, const char* problem) {
    // A null command selects the tool's own usage line, which GetSynopsis looks up under the empty
    // name.
    std::fprintf(stderr, "ypktool: %s\nusage: %s\n", problem, GetSynopsis(command ? command : ""));
    if (command)
        std::fprintf(stderr, "'ypktool help %s' explains it.\n", command);
    else
        std::fprintf(stderr, "The commands are create, list, cat, verify and extract; 'ypktool help' explains them.\n");
    return kExitUsage;
}

bool ParseNumber(const char* text, u32& value) {
    // A null text means the option was the last argument. The minus sign is refused here because
    // strtoull accepts it and wraps the value around instead of failing.
    if (!text || !*text || text[0] == '-') return false;
    char* end = nullptr;
    const unsigned long long number = std::strtoull(text, &end, 10);
    // Trailing characters refuse the whole text, so "12k" stops at 'k' and "0x10" at 'x'.
    // 4294967295 is the largest value accepted; digits too long even for 64 bits make strtoull
    // return its maximum, which this limit also refuses.
    if (*end != 0 || number > 0xFFFFFFFFull) return false;
    value = static_cast<u32>(number);
    return true;
}

// Reads the options and the positional arguments of a command; false (after the message) on bad input.
bool ParseArguments(int argc, char** argv, const Command& what, Arguments& out, int& exitCode) {
    const char* command = what.pName;
    const bool create = std::strcmp(command, "create") == 0;
    String problem;
    // argv[1] is the command itself, so its arguments start at 2.
    for (int i = 2; i < argc; ++i) {
        const char* argument = argv[i];
        // Null after the last argument, so each option that takes a value must check it before use
        // and then step i past it, or the value would be read again as a positional argument.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (std::strcmp(argument, "--variant") == 0) {
            out.oOptions.bVariant = true;
        } else if (std::strcmp(argument, "--deep") == 0 && std::strcmp(command, "verify") == 0) {
            // Options tied to one command test for it in their condition, so "list --deep" falls
            // through to the unknown-option message below.
            out.bDeep = true;
        } else if (std::strcmp(argument, "--base") == 0) {
            if (!ParseNumber(value, out.oOptions.iBaseOffset)) return (exitCode = Usage(command, "--base needs a byte count")), false;
            ++i;
        } else if (std::strcmp(argument, "--version") == 0 && create) {
            if (!ParseNumber(value, out.oOptions.iVersion) || out.oOptions.iVersion > kHighestKnownVersion)
                return (exitCode = Usage(command, "--version needs a number from 0 to 6, a version the reader knows")),
                       false;
            ++i;
        } else if (std::strcmp(argument, "--compression") == 0 && create) {
            if (value && std::strcmp(value, "zlib") == 0)
                out.oOptions.iCompression = PakFormat::kCompressionZLIB;
            else if (value && std::strcmp(value, "lzma") == 0)
                out.oOptions.iCompression = PakFormat::kCompressionLZMA;
            else
                return (exitCode = Usage(command, "--compression is zlib or lzma")), false;
            ++i;
        } else if (std::strcmp(argument, "--store") == 0 && create) {
            if (value && std::strcmp(value, "auto") == 0)
                out.oOptions.eStorage = PackWriter::kStorageAuto;
            else if (value && std::strcmp(value, "compressed") == 0)
                out.oOptions.eStorage = PackWriter::kStorageCompressed;
            else if (value && std::strcmp(value, "raw") == 0)
                out.oOptions.eStorage = PackWriter::kStorageRaw;
            else
                return (exitCode = Usage(command, "--store is auto, compressed or raw")), false;
            ++i;
        } else if (argument[0] == '-' && argument[1] != 0) {
            // A lone "-" is not an option and goes on to the positional arguments.
            problem.Format("%s takes no option '%s'", command, argument);
            return (exitCode = Usage(command, problem.GetText())), false;
        } else if (out.iPositionalCount < what.iPositionalCount) {
            out.aPositional[out.iPositionalCount++] = argument;
        } else {
            problem.Format("too many arguments for %s", command);
            return (exitCode = Usage(command, problem.GetText())), false;
        }
    }
    // Only a shortfall gets here, since the loop refuses a surplus: "create a.ypk" leaves 1 of 2
    // and reports "create needs PACK and FOLDER".
    if (out.iPositionalCount != what.iPositionalCount) {
        problem.Format("%s needs %s", command, what.pPositionals);
        return (exitCode = Usage(command, problem.GetText())), false;
    }
    // Options that no pack can have together are a wrong command line too.
    PackWriter writer(out.oOptions);
    // Only create is held to the writer's rules; the other commands leave judging a pack to the
    // reader. The error text belongs to writer, so it is printed before writer goes out of scope.
    if (create && !writer.CheckOptions()) return (exitCode = Usage(command, writer.GetError().GetText())), false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Log::Init();
    ReaderLog::Install();
    Crc32::Init();
    if (argc < 2) return Usage(nullptr, "no command given");
    const char* name = argv[1];
    if (IsHelpWord(name)) {
        if (argc > 3) return Usage(nullptr, "help takes at most one command");
        const char* topic = argc == 3 ? argv[2] : nullptr;
        // "help -h" and "help --help" are brought to the one topic name "help".
        if (topic && IsHelpWord(topic)) topic = "help";
        // Without a topic PrintHelp gets null; a false result is taken to mean that the topic is
        // unknown.
        if (PrintHelp(topic, stdout)) return kExitSuccess;
        String problem;
        problem.Format("no command '%s' to explain", topic);
        return Usage(nullptr, problem.GetText());
    }
    const Command* command = FindCommand(name);
    if (!command) {
        String problem;
        problem.Format("unknown command '%s'", name);
        return Usage(nullptr, problem.GetText());
    }
    // This runs before ParseArguments, so "create --bogus -h" prints the help instead of an error.
    // The bare word "help" is not matched here, as it may be a pack, folder or entry name.
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintHelp(name, stdout);
            return kExitSuccess;
        }
    }
    Arguments arguments;
    int exitCode = kExitSuccess;
    // Each failing path in ParseArguments has already printed its message and set exitCode, so
    // nothing more is reported here.
    if (!ParseArguments(argc, argv, *command, arguments, exitCode)) return exitCode;
    return command->pRun(arguments);
}
