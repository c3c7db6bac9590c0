// The keys of characters: which key a character typed by a key event counts as, and which one a
// held key's character counts as when the keyboard is polled. Codes above 0x7F are Latin-1, with
// 0x80 for the euro sign.
#include "EngineCore/LowLevel/Input/INPDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {

struct CharacterKey {
    u8 iCharacter;
    u8 iKey;
};

// Symbols that both paths read alike.
const CharacterKey kSymbolKeys[] = {
    {',', 77},  {'!', 78},  {':', 79},   {';', 80},   {'<', 81},   {'=', 82},  {'>', 83},  {'?', 84},   {'@', 85},
    {'[', 86},  {']', 87},  {'{', 88},   {'}', 89},   {'(', 90},   {')', 91},  {'_', 92},  {'.', 93},   {'#', 94},
    {'/', 95},  {'\\', 96}, {'$', 97},   {'&', 99},   {'-', 100},  {'+', 101}, {'*', 102}, {'\'', 103}, {'`', 104},
    {'"', 105}, {'|', 106}, {0xE0, 109}, {0xE7, 110}, {0xF9, 111}, {'%', 114},
};

// The control characters of the named keys, which a key event may carry alone.
const CharacterKey kControlKeys[] = {
    {0x1E, 30}, {0x1F, 31}, {0x1D, 32}, {0x1C, 33}, {0x1B, 34}, {0x0D, 35}, {0x20, 36},
    {0x0B, 37}, {0x0C, 38}, {0x01, 39}, {0x04, 40}, {0x7F, 42}, {0x09, 43}, {0x08, 76},
};

struct CharacterTable {
    u8 aKeys[256];

    explicit CharacterTable(bool events) {
        for (u8& key : aKeys) key = INPDevice::kKeyNone;
        for (u32 i = 0; i < 26; ++i) {
            aKeys['A' + i] = static_cast<u8>(INPDevice::kKeyA + i);
            aKeys['a' + i] = static_cast<u8>(INPDevice::kKeyA + i);
        }
        for (u32 i = 0; i < 10; ++i) aKeys['0' + i] = static_cast<u8>(INPDevice::kKey0 + i);
        for (const CharacterKey& symbol : kSymbolKeys) aKeys[symbol.iCharacter] = symbol.iKey;
        // The currency key and the two accented e keys differ between the paths.
        aKeys[events ? 0x80 : 0xA4] = 98;
        aKeys[events ? 0xE8 : 0xE9] = 107;
        aKeys[events ? 0xE9 : 0xE8] = 108;
        if (events)
            for (const CharacterKey& control : kControlKeys) aKeys[control.iCharacter] = control.iKey;
    }
};

}  // namespace

INPDevice::Key INPDevice::GetKeyOfEventCharacter(u8 character) {
    static const CharacterTable table(true);
    return table.aKeys[character];
}

INPDevice::Key INPDevice::GetKeyOfPolledCharacter(u8 character) {
    static const CharacterTable table(false);
    return table.aKeys[character];
}

bool INPDevice::IsPolledKey(Key key) {
    return key <= 41 || (key >= 43 && key <= 65) || (key >= 76 && key <= 111) || key == 114;
}

}  // namespace EngineCore
}  // namespace Velmora
