// A native plug-in for the block entries' tests (built by tests/CMakeLists.txt, not linked to the
// engine): its own engine API table, filled through the program's exported registration entry, and
// functions that hand the engine raw addresses of their own memory by the published identifiers.
#include "tests/data/plugins/NativeBlockPlugin.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "EngineCore/KVEX/KVEXAIEngineAPI.h"
#include "KVEX/KVEXAIEngineAPIIdentifiers.h"
#include "tests/data/plugins/NativePluginSupport.h"

namespace {

namespace Id = KVEX::AIEngineAPIIdentifier;

class Table : public KVEX::AIEngineAPI {
public:
    // Keeps the functions this plug-in calls and ignores every other identifier. Registering an
    // identifier again replaces its pointer.
    void RegisterCallback(unsigned int identifier, KVEX::AINativeFunction function) override {
        if (identifier == Id::mesh_getSubsetVertexCount) pVertexCount = function;
        if (identifier == Id::mesh_lockSubsetVertexBuffer) pLockVertices = function;
        if (identifier == Id::mesh_unlockSubsetVertexBuffer) pUnlockVertices = function;
        if (identifier == Id::mesh_setSubsetVertexPositions) pSetPositions = function;
        if (identifier == Id::pixelmap_getWidth) pGetWidth = function;
        if (identifier == Id::pixelmap_getHeight) pGetHeight = function;
        if (identifier == Id::pixelmap_lock) pLockMap = function;
        if (identifier == Id::pixelmap_unlock) pUnlockMap = function;
        if (identifier == Id::pixelmap_setPixels) pSetPixels = function;
        if (identifier == Id::pixelmap_getPixels) pGetPixels = function;
        if (identifier == Id::object_getStaticHandle) pGetStatic = function;
        if (identifier == Id::object_fromStaticHandle) pFromStatic = function;
        if (identifier == Id::object_releaseStaticHandle) pReleaseStatic = function;
        if (identifier == Id::cache_copyFileContent) pCopyFile = function;
        if (identifier == Id::cache_createFile) pCreateFile = function;
    }
    // A single missing entry makes the table incomplete. A new pointer needs a line in
    // RegisterCallback and a term here, since the functions below call through the pointers
    // without testing them one by one.
    bool IsComplete() const {
        return pVertexCount && pLockVertices && pUnlockVertices && pSetPositions && pGetWidth && pGetHeight &&
               pLockMap && pUnlockMap && pSetPixels && pGetPixels && pGetStatic && pFromStatic && pReleaseStatic &&
               pCopyFile && pCreateFile;
    }
    KVEX::AINativeFunction pVertexCount = nullptr;
    KVEX::AINativeFunction pLockVertices = nullptr;
    KVEX::AINativeFunction pUnlockVertices = nullptr;
    KVEX::AINativeFunction pSetPositions = nullptr;
    KVEX::AINativeFunction pGetWidth = nullptr;
    KVEX::AINativeFunction pGetHeight = nullptr;
    KVEX::AINativeFunction pLockMap = nullptr;
    KVEX::AINativeFunction pUnlockMap = nullptr;
    KVEX::AINativeFunction pSetPixels = nullptr;
    KVEX::AINativeFunction pGetPixels = nullptr;
    KVEX::AINativeFunction pGetStatic = nullptr;
    KVEX::AINativeFunction pFromStatic = nullptr;
    KVEX::AINativeFunction pReleaseStatic = nullptr;
    KVEX::AINativeFunction pCopyFile = nullptr;
    KVEX::AINativeFunction pCreateFile = nullptr;
    bool bFilled = false;
};
// Shared by all the script functions; each one passes it to FillOnce and gives up with no results
// when that fails, before using any pointer.
Table oTable;
// The static handle "keep" holds (a tag-0x80 value), nil when none.
KVEX::AIVariable oKept = {};

using NativePluginSupport::Number;

// A raw address of the plug-in's memory.
KVEX::AIVariable Address(const void* pointer) {
    // The address goes through uintptr_t, so a 32-bit pointer is widened with zeros into the
    // 64-bit field. The value owns nothing: the memory behind it must outlive the engine call it
    // is passed to.
    KVEX::AIVariable value = {};
    value.iTag = KVEX::AIVariable::kTagHandle;
    value.iBits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer));
    return value;
}

// Vertex k of subset arguments[1] of mesh arguments[0] takes the position place(k) gives, in one
// block under a write lock; the vertex count.
template <typename Place>
int WritePositionBlock(const KVEX::AIVariable* arguments, KVEX::AIVariable* results, Place place) {
    KVEX::AIVariable vertices = {}, locked = {};
    // Receives the results of calls whose outcome is not used.
    KVEX::AIVariable none[1];
    oTable.pVertexCount(2, arguments, &vertices);
    const KVEX::AIVariable lock[3] = {arguments[0], arguments[1], Number(2.0f)};
    // A refused lock ends the function before anything has been written, so there is nothing to
    // unlock on this path.
    if (oTable.pLockVertices(3, lock, &locked) != 1 || !locked.GetBooleanValue()) return 0;
    const unsigned n = vertices.GetIntegerValue();
    std::vector<float> positions;
    // Each call of place must append exactly three floats, so n vertices give 3n floats. The
    // address is taken only once the vector is full, because growing it may move its storage.
    for (unsigned k = 0; k < n; ++k) place(k, positions);
    // The block starts at vertex 0, covers n vertices and steps 12 bytes from one to the next, the
    // size of three 4-byte floats.
    const KVEX::AIVariable block[6] = {arguments[0],     arguments[1],  Number(0.0f),
                                       Number(float(n)), Number(12.0f), Address(positions.data())};
    oTable.pSetPositions(6, block, none);
    oTable.pUnlockVertices(2, arguments, none);
    results[0] = vertices;
    return 1;
}

// Positions follow from the vertex index alone, so a reader can recompute them: vertex 3 lands at
// (3, 6, 3.5).
int WritePositions(int count, const KVEX::AIVariable* arguments, KVEX::AIVariable* results) {
    if (!NativePluginSupport::FillOnce(oTable) || count < 2) return 0;
    return WritePositionBlock(arguments, results, [](unsigned k, std::vector<float>& positions) {
        positions.insert(positions.end(), {float(k), 2.0f * k, k + 0.5f});
    });
}

// Needs 11 arguments: the mesh, the subset and three corners of three numbers. Vertices take the
// corners in turn, so vertex 4 uses corner 1, which is arguments 5, 6 and 7.
int WriteTriangles(int count, const KVEX::AIVariable* arguments, KVEX::AIVariable* results) {
    if (!NativePluginSupport::FillOnce(oTable) || count < 11) return 0;
    return WritePositionBlock(arguments, results, [arguments](unsigned k, std::vector<float>& positions) {
        for (unsigned c = 0; c < 3; ++c) positions.push_back(arguments[2 + 3 * (k % 3) + c].GetNumberValue());
    });
}

// Fills the map's left half with the colour in arguments 1 to 3 and the right half with that in 4
// to 6, then returns the four bytes of the last pixel as read back through the engine.
int PastePixels(int count, const KVEX::AIVariable* arguments, KVEX::AIVariable* results) {
    if (!NativePluginSupport::FillOnce(oTable) || count < 7) return 0;
    const KVEX::AIVariable& map = arguments[0];
    KVEX::AIVariable width = {}, height = {}, locked = {}, pixels = {};
    KVEX::AIVariable none[1];
    oTable.pGetWidth(1, &map, &width);
    oTable.pGetHeight(1, &map, &height);
    if (oTable.pLockMap(1, &map, &locked) != 1 || !locked.GetBooleanValue()) return 0;
    const unsigned w = width.GetIntegerValue(), h = height.GetIntegerValue();
    std::vector<unsigned char> image;
    for (unsigned y = 0; y < h; ++y) {
        for (unsigned x = 0; x < w; ++x) {
            // Halving rounds down, so an odd width gives the extra column to the second colour: at
            // width 5, columns 0 and 1 take the first and 2 to 4 the second.
            const int first = x < w / 2 ? 1 : 4;
            for (int c = 0; c < 3; ++c)
                image.push_back(static_cast<unsigned char>(arguments[first + c].GetIntegerValue()));
            image.push_back(255);
        }
    }
    const KVEX::AIVariable paste[2] = {map, Address(image.data())};
    oTable.pSetPixels(2, paste, none);
    // The bits are used as an address only if the result really carries the handle tag.
    const bool read = oTable.pGetPixels(1, &map, &pixels) == 1 && pixels.iTag == KVEX::AIVariable::kTagHandle;
    oTable.pUnlockMap(1, &map, none);
    // An empty map has no last pixel, and in unsigned arithmetic w * h - 1 would wrap round to a
    // huge offset.
    if (!read || w * h == 0) return 0;
    // Pixels take four bytes each, row after row, so in a 4 x 3 map the last one starts at byte
    // 44.
    const unsigned char* last =
        reinterpret_cast<const unsigned char*>(static_cast<std::uintptr_t>(pixels.iBits)) + 4 * (w * h - 1);
    for (int c = 0; c < 4; ++c) results[c] = Number(last[c]);
    return 4;
}

// Stores the handle in oKept, where it outlasts this call for Recall and Release to use. The slot
// is cleared first, and the script gets a boolean telling whether a handle was obtained.
int Keep(int count, const KVEX::AIVariable* arguments, KVEX::AIVariable* results) {
    if (!NativePluginSupport::FillOnce(oTable) || count < 1) return 0;
    oKept = {};
    const bool kept = oTable.pGetStatic(1, arguments, &oKept) == 1;
    results[0].SetBooleanValue(kept);
    return 1;
}

// Passes the engine's results and their count straight on to the script; the kept handle is left
// in place, so it can be recalled again.
int Recall(int, const KVEX::AIVariable*, KVEX::AIVariable* results) {
    if (!NativePluginSupport::FillOnce(oTable)) return 0;
    return oTable.pFromStatic(1, &oKept, results);
}

int Release(int, const KVEX::AIVariable*, KVEX::AIVariable*) {
    if (!NativePluginSupport::FillOnce(oTable)) return 0;
    KVEX::AIVariable none[1];
    oTable.pReleaseStatic(1, &oKept, none);
    // Cleared so that a later Recall passes nil instead of a handle already released.
    oKept = {};
    return 0;
}

int CopyFile(int count, const KVEX::AIVariable* arguments, KVEX::AIVariable* results) {
    static unsigned char room[65536];
    if (!NativePluginSupport::FillOnce(oTable) || count < 3) return 0;
    // The buffer is static and keeps bytes from earlier calls; the fill overwrites them, so bytes
    // the copy leaves untouched have a known value and the hash shows whether it wrote past the
    // expected end.
    std::memset(room, 0xEE, sizeof(room));
    const KVEX::AIVariable copy[3] = {arguments[0], Address(room), arguments[1]};
    KVEX::AIVariable ok = {};
    oTable.pCopyFile(3, copy, &ok);
    // FNV-1a of the first bytes the caller names.
    const unsigned bytes = arguments[2].GetIntegerValue();
    unsigned hash = 2166136261u;
    // Hashing stops at the end of the buffer even when the caller names more bytes.
    for (unsigned i = 0; i < bytes && i < sizeof(room); ++i) hash = (hash ^ room[i]) * 16777619u;
    results[0] = ok;
    // A float holds integers exactly only up to 24 bits, so the low 8 bits of the hash are
    // dropped. With no bytes hashed the result is 8461469.
    results[1] = Number(static_cast<float>(hash >> 8));
    return 2;
}

int CreateFile(int count, const KVEX::AIVariable* arguments, KVEX::AIVariable* results) {
    if (!NativePluginSupport::FillOnce(oTable) || count < 2) return 0;
    const char* text = arguments[1].iTag == KVEX::AIVariable::kTagString ? arguments[1].szString : "";
    // The length leaves out the terminator, so "abc" is passed as 3 bytes, and text is cut at its
    // first zero byte.
    const KVEX::AIVariable create[3] = {arguments[0], Address(text), Number(float(std::strlen(text)))};
    return oTable.pCreateFile(3, create, results);
}

// The names are what scripts call. The count below is computed from this array, so an entry can be
// added without changing a number.
const KVEX::AIFunction kFunctions[] = {{"writePositions", WritePositions},
                                       {"pastePixels", PastePixels},
                                       {"keep", Keep},
                                       {"recall", Recall},
                                       {"release", Release},
                                       {"copyFile", CopyFile},
                                       {"createFile", CreateFile},
                                       {"writeTriangles", WriteTriangles}};

NativeBlockPlugin oPlugin = {kFunctions, sizeof(kFunctions) / sizeof(kFunctions[0])};

}  // namespace

// C linkage keeps the name unmangled and default visibility exports it, so a loader can look it up
// by name. Each call returns the same static object, which the caller must not free.
extern "C" __attribute__((visibility("default"))) NativeBlockPlugin* GetPlugin() { return &oPlugin; }
