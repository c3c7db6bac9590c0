// The plug-in step of a pack load: checks the signed manifest of each native plug-in a pack
// carries, writes the verified files meant for this platform below the plug-in folder, and takes
// the entries of every plug-in it accepted out of the pack's table.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "EngineCore/LowLevel/Core/Files/PluginManifest.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class PakFilePlugins {
public:
    // Runs the step over the manifests (keys in directory order) of a loaded pack. pluginDir is the
    // folder files are written below on entry, and the folder of the plug-ins on return: with the
    // game's folder when the pack's game file names one, then "Plugins/"; empty for a pack without
    // plug-ins. With no trust store set the plug-ins are left in the pack unchecked.
    static void Run(PakFile& pak, const Array<u32, 0>& manifests, bool variant, const String* gameName,
                    String& pluginDir);
    // Whether the entry name is a plug-in's manifest: it begins with "Plugins" and ends with
    // "Manifest.xml".
    static bool IsManifestName(const char* name, u32 length);

private:
    PakFilePlugins(PakFile& pak, bool variant, bool write, const String& pluginDir);

    // Reads the whole entry into out; false when it fails its checks.
    bool ReadEntry(const PakFile::PakFileEntry& entry, Buffer& out);
    void AppendGameFolder(const String& gameName, String& pluginDir);
    // Lays out the plug-in of the manifest when it is signed; otherwise records its folder as
    // refused in the pack, after the warning that says why.
    void HandlePlugin(u32 manifestKey);
    // Whether the manifest's content (of the plug-in folder "Plugins/<name>") carries a checked
    // signature; the warning of the first fault otherwise.
    bool IsSigned(const String& folder, const Buffer& content);
    // Checks one record of the verified type: every file it lists is in the pack, the certificate
    // chains to the trust store and the signature covers the files' digests. The files' digests
    // join the verified ones when it passes.
    bool VerifyRecord(const PluginManifest& manifest, const PluginManifest::Record& record, const String& folder);
    // The warning of a plug-in (folder "Plugins/<name>") passed over for want of a signature.
    static void WarnUnsigned(const String& folder);
    // Writes (or names) the verified files of the plug-in's folder and removes all its entries.
    void LayOut(const String& folder, u32 manifestKey, const Buffer& manifestContent);
    bool IsVerified(u32 key, const Buffer& content, u32 manifestKey, const Buffer& manifestContent) const;

    PakFile& oPak;
    bool bVariant;
    bool bWrite;
    const String& sPluginDir;
    // Entry key -> SHA-1 text of each file that a checked signature covers, for the plug-in at hand.
    IntegerHashTable<String, 0> hVerified;
};

}  // namespace EngineCore
}  // namespace Velmora
