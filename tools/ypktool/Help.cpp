// The pack tool's help texts.
#include "tools/ypktool/Help.h"

#include <cstring>

namespace Velmora {
namespace Tools {

namespace {

// Keeps the tool's help as constant text and finds it by command name. Each row of the table joins
// a command's name, its synopsis and its full explanation, all pointers to string literals, so
// nothing is allocated and a pointer handed out stays valid for the whole run. PrintHelp and
// GetSynopsis share one lookup but treat an unknown name differently: the first reports it to its
// caller, the second falls back to a general synopsis. Only PrintHelp accepts a null name, which
// selects the general text.
struct CommandHelp {
    const char* pName;
    const char* pSynopsis;
    const char* pText;
};

// The command list, the shared options and the exit statuses are written out by hand, so a change
// to any of them must be made here too. The statuses 0, 1 and 2 are kExitSuccess, kExitFailure and
// kExitUsage in Commands.h. The text ends with its own newline, as PrintHelp writes it unchanged.
const char* const kOverview =
    "ypktool makes, lists, reads and checks .ypk packs: the archive files in which a game (its\n"
    "scripts, scenes, textures, sounds...) reaches the player. It reads packs with the engine's own\n"
    "pack reader, so what it accepts the player accepts.\n"
    "\n"
    "Commands:\n"
    "  ypktool create PACK FOLDER   pack every file below FOLDER into the new file PACK\n"
    "  ypktool list PACK            show the pack's format and its entries, one line each\n"
    "  ypktool cat PACK NAME        write the content of entry NAME to standard output\n"
    "  ypktool verify PACK          check the pack's header and directory; --deep reads every entry too\n"
    "  ypktool extract PACK FOLDER  write every entry of the pack as a file below FOLDER\n"
    "  ypktool help [COMMAND]       this text, or the options and output of one command\n"
    "\n"
    "Options every command takes:\n"
    "  --base N     the pack starts N bytes into the file (create writes N zero bytes ahead of it)\n"
    "  --variant    a variant pack: its directory check adds a fixed number to the CRC-32 of the\n"
    "               directory, so that it passes only where variant packs are expected (the player\n"
    "               never opens them; a pack made with --variant must be read with --variant)\n"
    "\n"
    "Exit status: 0 when the command did its work; 1 when a file is missing or a pack is at fault\n"
    "(the message names the file, the entry and the reason); 2 when the command line is wrong (an\n"
    "unknown command or option, a missing or extra argument, or options no pack can have together).\n"
    "\n"
    "Example:\n"
    "  ypktool create demo.ypk tests/data/demo && ypktool list demo.ypk && ypktool verify --deep demo.ypk\n"
    "'ypktool help COMMAND' (or 'ypktool COMMAND --help') explains one command.\n";

// Each row gives name, synopsis and text in the order of CommandHelp's fields. A synopsis has
// neither "usage: " before it nor a newline after it, because PrintHelp adds both; a text must end
// with its own newline, because nothing is added after it. The output lines quoted in the texts,
// such as "PACK: N entries", repeat the formats in Commands.cpp and must follow them. A new
// command needs a row here, or PrintHelp does not know it, and a line in kOverview.
const CommandHelp kCommands[] = {
    {"create",
     "ypktool create [--version N] [--compression zlib|lzma] [--store auto|compressed|raw] [--variant] [--base N]\n"
     "               PACK FOLDER",
     "Packs every file below FOLDER into the new file PACK, in name order. Each entry is named by its\n"
     "path relative to FOLDER, with '/' separators (FOLDER/Games/Demo.gam becomes Games/Demo.gam).\n"
     "\n"
     "  --version N        format version, 0 to 6 (default 6). Versions 0 to 2 compress with UCL,\n"
     "                     3 and later with zlib or LZMA; raw entries need 4 or later; 5 adds reads of\n"
     "                     parts of raw entries; 6 stores the content-identity flag.\n"
     "  --compression K    zlib (default) or lzma, for versions 3 and later\n"
     "  --store S          auto (default): compressed when that is smaller, else raw (the content as\n"
     "                     it is); compressed; or raw (versions 4 and later)\n"
     "  --variant          make a variant pack (see 'ypktool help')\n"
     "  --base N           write N zero bytes ahead of the pack\n"
     "\n"
     "\n"
     "A symbolic link is packed as what it points to when that lies inside FOLDER; a link that leads\n"
     "out of FOLDER, to nothing, or back to a folder that holds it stops the command with its name, as\n"
     "does anything that is neither a file nor a folder.\n"
     "\n"
     "Prints \"PACK: N entries\".\n"},
    {"list",
     "ypktool list [--variant] [--base N] PACK",
     "Shows the pack's format version, its compression and its number of entries, then one line per\n"
     "entry in name order, with these columns:\n"
     "  size     bytes of the entry's content\n"
     "  stored   bytes the entry takes in the pack: fewer than size when compressed, equal to size\n"
     "           when stored raw\n"
     "  crc-32   CRC-32 of the stored bytes; the reader checks it whenever it reads the entry\n"
     "  flags    0004: the CRC-32 identifies the content (no earlier entry has the same CRC-32 with\n"
     "           other bytes), so the player may cache the entry under it; 0000: it does not.\n"
     "           Packs store no other flag.\n"
     "  name     the entry's path inside the pack, as 'ypktool cat' takes it\n"},
    {"cat",
     "ypktool cat [--variant] [--base N] PACK NAME",
     "Writes the content of the entry NAME (as 'ypktool list' shows it) to standard output, after\n"
     "the reader has checked its CRC-32 and decoded it. A damaged entry is named with the reason.\n"},
    {"verify",
     "ypktool verify [--deep] [--variant] [--base N] PACK",
     "Checks everything the reader relies on before it reads an entry's bytes:\n"
     "  - the header: a pack header, a compression that its version knows, and a directory that\n"
     "    lies inside the file;\n"
     "  - the directory check (versions 2 and later): the header's key matches the CRC-32 of the\n"
     "    directory;\n"
     "  - every entry: a name that is a relative path with '/' separators and that no other name\n"
     "    shadows (same CRC-32), stored bytes that lie inside the file, and its flags;\n"
     "  - the engine's own reader and its pack check accept the pack.\n"
     "Entry contents are not read: a damaged entry shows only with --deep.\n"
     "\n"
     "  --deep   also reads every entry through the engine's reader: its stored bytes must match\n"
     "           their CRC-32 and decode to the entry's size\n"
     "\n"
     "Prints \"PACK: OK\" with what was checked and what was not. Otherwise prints one line per\n"
     "fault, naming the entry and the reason, and exits with status 1. A header version above 6 is\n"
     "such a fault: the reader knows versions 0 to 6 and would read the pack as version 6.\n"},
    {"extract",
     "ypktool extract [--variant] [--base N] PACK FOLDER",
     "Writes every entry of PACK, after the reader has checked its CRC-32 and decoded it, as a file\n"
     "below FOLDER (made when missing) at the path its name gives: Games/Demo.gam becomes\n"
     "FOLDER/Games/Demo.gam. A file already there is replaced. An entry whose name is no path below\n"
     "FOLDER (an absolute name, a '..' part, or a '\\', ':' or control character) and a damaged entry\n"
     "are named with the reason and left out, and the exit status is then 1.\n"
     "\n"
     "Prints \"PACK: N of M entries written below FOLDER\".\n"},
    {"help",
     "ypktool help [COMMAND]",
     "Without COMMAND, explains what ypktool is for, lists its commands and the options every command\n"
     "takes, and the exit status. With COMMAND (create, list, cat, verify, extract or help), gives its\n"
     "usage, its options and what it prints. 'ypktool COMMAND --help' and 'ypktool COMMAND -h' do the\n"
     "same.\n"},
};

// Searches the rows in order, which is enough for so short a table: "cat" is compared with
// "create" and "list" before it matches the third row. The caller must not pass null, since strcmp
// reads the name at once.
const CommandHelp* FindCommand(const char* command) {
    for (const CommandHelp& help : kCommands) {
        // The whole name must match, with its case: "List" and "ver" find nothing.
        if (std::strcmp(help.pName, command) == 0) return &help;
    }
    return nullptr;
}

}  // namespace

// Returns false only for a name without a row, and then nothing has been written, so the caller is
// free to print its own message. The caller also picks the stream, so the same text can serve as
// requested output or go with an error.
bool PrintHelp(const char* command, FILE* out) {
    // Null must be handled before the lookup, which cannot take it.
    if (!command) {
        std::fputs(kOverview, out);
        return true;
    }
    const CommandHelp* help = FindCommand(command);
    if (!help) return false;
    // Both strings are passed as arguments and not as the format, so a '%' in a help text would
    // print as it stands. For "cat" the output starts with "usage: ypktool cat", then comes a
    // blank line and the explanation.
    std::fprintf(out, "usage: %s\n\n%s", help->pSynopsis, help->pText);
    return true;
}

// Returns text that the caller must not free, without "usage: " and without a final newline. The
// command must not be null.
const char* GetSynopsis(const char* command) {
    const CommandHelp* help = FindCommand(command);
    // An unknown command still gets a usable line, so callers need no null check on the result.
    return help ? help->pSynopsis : "ypktool COMMAND [OPTIONS] ARGUMENTS";
}

}  // namespace Tools
}  // namespace Velmora
