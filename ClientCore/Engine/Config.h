// The client's settings file "KVEClient.cfg": key=value lines read into a table of at most 64
// pairs, keyed getters and setters, and the table written back.
#pragma once

#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace ClientCore {

using EngineCore::String;
using EngineCore::u32;

// A short-lived reader: build one, take what is needed, destroy it. Keys and values are the file's
// bytes as they are; keys are compared byte for byte and the first pair of a key wins.
class Config {
public:
    static constexpr u32 kMaxPairs = 64;

    // An empty name stands for GetDefaultConfigFile(); with load the file is read at once.
    Config(bool load, const String& name);
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    // The kernel's work path followed by "KVEClient.cfg"; empty when there is no work path.
    static String GetDefaultConfigFile();

    // Replaces the pairs with those of the file and returns how many are held. An empty name, or a
    // file that is missing, unreadable or empty, changes nothing.
    int Load(const String& name);
    // Writes every pair as "key=value\n" to the file name, making its folder first; the number of
    // pairs written (0 when the file could not be written).
    int Save();

    // False, value untouched, when no pair has the key.
    bool GetStringValue(const String& key, String& value) const;
    // The value read as the C library's atoi reads it (held within the range of int).
    bool GetIntValue(const String& key, int& value) const;
    // Replaces the first pair's value, else adds a pair; false when a new key meets a full table.
    bool SetStringValue(const String& key, const String& value);
    bool SetIntValue(const String& key, int value);

    const String& GetFileName() const { return sFileName; }
    u32 GetPairCount() const { return iPairCount; }
    // The pairs in file order; the index must be below the pair count.
    const String& GetKeyAt(u32 index) const { return aPairs[index].sKey; }
    const String& GetValueAt(u32 index) const { return aPairs[index].sValue; }

private:
    struct Pair {
        String sKey;
        String sValue;
    };

    // Index of the first pair with the key, or kMaxPairs.
    u32 Find(const String& key) const;

    String sFileName;
    u32 iPairCount;
    Pair aPairs[kMaxPairs];
};

}  // namespace ClientCore
}  // namespace Velmora
