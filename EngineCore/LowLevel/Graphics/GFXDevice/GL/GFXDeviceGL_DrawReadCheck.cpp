// The draw read check of address-sanitizer builds: the driver's own record of each enabled array
// and of the element buffer read back, and what a draw will read from them tested against the
// buffers' sizes and the sanitizer's map of client memory.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_DrawReadCheck.h"

#ifdef VELMORA_GL_DRAW_READ_CHECK

#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "Platform/Linux/LinuxGL.h"

namespace Velmora {
namespace EngineCore {

namespace {

// A client address below this is no allocation: it is an offset into a buffer no longer bound.
const uintptr_t kLowestClientAddress = 0x10000;
// Upper bound on the texture coordinate units queried for each draw; arrays on higher units are
// not looked at, even when the driver has more.
const u32 kMaxCheckedUnits = 8;
// The same bound for generic vertex attributes: indices 0 to 15 are examined.
const u32 kMaxCheckedAttributes = 16;

// The driver's entry points the check reads the state with, looked up apart from the driver
// table (whose slots tests may replace with recording functions).
struct DrawReadQueries {
    typedef void (*GetPointerv)(GLenum, void**);
    typedef void (*GetAttribiv)(GLuint, GLenum, GLint*);
    typedef void (*GetAttribPointerv)(GLuint, GLenum, void**);

    template <typename T>
    static T Lookup(const char* name) {
        // The lookup knows only the name, so the type given as T must match that entry point;
        // nothing checks the cast.
        return reinterpret_cast<T>(Platform::Linux::GetGLProcAddress(name));
    }

    decltype(&::glIsEnabled) pIsEnabled = Lookup<decltype(&::glIsEnabled)>("glIsEnabled");
    decltype(&::glGetIntegerv) pGetIntegerv = Lookup<decltype(&::glGetIntegerv)>("glGetIntegerv");
    // May be absent without disabling the check: EnabledArrays then queries a single texture
    // coordinate array.
    decltype(&::glClientActiveTextureARB) pClientActiveTexture =
        Lookup<decltype(&::glClientActiveTextureARB)>("glClientActiveTextureARB");
    decltype(&::glBindBufferARB) pBindBuffer = Lookup<decltype(&::glBindBufferARB)>("glBindBufferARB");
    decltype(&::glGetBufferParameterivARB) pGetBufferParameteriv =
        Lookup<decltype(&::glGetBufferParameterivARB)>("glGetBufferParameterivARB");
    decltype(&::glGetBufferSubDataARB) pGetBufferSubData =
        Lookup<decltype(&::glGetBufferSubDataARB)>("glGetBufferSubDataARB");
    GetPointerv pGetPointerv = Lookup<GetPointerv>("glGetPointerv");
    // The two attribute queries are optional as well; without both of them the generic attributes
    // are left out of the list.
    GetAttribiv pGetAttribiv = Lookup<GetAttribiv>("glGetVertexAttribivARB");
    GetAttribPointerv pGetAttribPointerv = Lookup<GetAttribPointerv>("glGetVertexAttribPointervARB");

    // The table's state queries are the driver's: a table of recording functions draws nothing.
    bool Usable() const {
        // Comparing the table's slot with the address looked up here tells a real driver table
        // from a replaced one. The entry points tested are those used without a further null test.
        return pGetIntegerv && glDriver.glGetIntegerv == pGetIntegerv && pIsEnabled && pGetPointerv && pBindBuffer &&
               pGetBufferParameteriv && pGetBufferSubData;
    }
    GLint Integer(GLenum name) const {
        // Preset to 0, so a query the driver refuses with a GL error, which writes nothing, reads
        // as 0.
        GLint value = 0;
        pGetIntegerv(name, &value);
        return value;
    }
    // The size of the buffer bound to the target, or of a buffer bound for the query only.
    u64 BoundBufferSize(GLenum target) const {
        // A negative answer is turned into 0 before the widening, where it would become a huge
        // size and let every read pass.
        GLint size = 0;
        pGetBufferParameteriv(target, GL_BUFFER_SIZE_ARB, &size);
        return u64(size > 0 ? size : 0);
    }
    u64 ArrayBufferSize(GLuint name) const {
        // GL answers size queries only for a bound buffer, so the named one is bound for a moment
        // and the previous binding restored. The arrays themselves are not affected: each keeps
        // the buffer that was bound when its pointer was set.
        const GLint bound = Integer(GL_ARRAY_BUFFER_BINDING_ARB);
        pBindBuffer(GL_ARRAY_BUFFER_ARB, name);
        const u64 size = BoundBufferSize(GL_ARRAY_BUFFER_ARB);
        pBindBuffer(GL_ARRAY_BUFFER_ARB, GLuint(bound));
        return size;
    }
};

const DrawReadQueries& Queries() {
    // Built on the first call, so the lookups happen once, at the first checked draw, and are
    // shared by all later ones.
    static const DrawReadQueries queries;
    return queries;
}

// An enabled array: its buffer (0: client memory), where in it or in memory it starts, and the
// bytes each vertex takes and starts after the one before.
struct DrawArray {
    const char* szName;
    // The texture unit or the attribute index, shown in the report; 0 for the other arrays.
    u32 iUnit;
    u32 iBuffer;
    // A byte offset when iBuffer is not 0, otherwise a client address. CheckRead chooses its test
    // by the same distinction.
    uintptr_t iAddress;
    // Already resolved: GL's stride of 0, meaning tightly packed, has been replaced by the vertex
    // size.
    u64 iStride;
    u64 iVertexBytes;
};

// The fixed-function arrays; a size query of 0 stands for the fixed component count.
struct FixedArrayQuery {
    const char* szName;
    GLenum eArray;
    GLenum eSize;
    // Used only when eSize is 0, as for normals (3 components) and fog coordinates (1), whose size
    // GL does not let the program choose.
    GLint iFixedSize;
    GLenum eType;
    GLenum eStride;
    GLenum ePointer;
    GLenum eBuffer;
};
const FixedArrayQuery kFixedArrayQueries[] = {
    {"vertex", GL_VERTEX_ARRAY, GL_VERTEX_ARRAY_SIZE, 0, GL_VERTEX_ARRAY_TYPE, GL_VERTEX_ARRAY_STRIDE,
     GL_VERTEX_ARRAY_POINTER, GL_VERTEX_ARRAY_BUFFER_BINDING_ARB},
    {"normal", GL_NORMAL_ARRAY, 0, 3, GL_NORMAL_ARRAY_TYPE, GL_NORMAL_ARRAY_STRIDE, GL_NORMAL_ARRAY_POINTER,
     GL_NORMAL_ARRAY_BUFFER_BINDING_ARB},
    {"color", GL_COLOR_ARRAY, GL_COLOR_ARRAY_SIZE, 0, GL_COLOR_ARRAY_TYPE, GL_COLOR_ARRAY_STRIDE,
     GL_COLOR_ARRAY_POINTER, GL_COLOR_ARRAY_BUFFER_BINDING_ARB},
    {"secondary color", GL_SECONDARY_COLOR_ARRAY, GL_SECONDARY_COLOR_ARRAY_SIZE, 0, GL_SECONDARY_COLOR_ARRAY_TYPE,
     GL_SECONDARY_COLOR_ARRAY_STRIDE, GL_SECONDARY_COLOR_ARRAY_POINTER, GL_SECONDARY_COLOR_ARRAY_BUFFER_BINDING},
    {"fog coordinate", GL_FOG_COORD_ARRAY, 0, 1, GL_FOG_COORD_ARRAY_TYPE, GL_FOG_COORD_ARRAY_STRIDE,
     GL_FOG_COORD_ARRAY_POINTER, GL_FOG_COORD_ARRAY_BUFFER_BINDING},
};
// Kept out of the table above because this state exists once for each client texture unit and must
// be queried with that unit selected.
const FixedArrayQuery kTexCoordArrayQuery = {"texture coordinate",           GL_TEXTURE_COORD_ARRAY,
                                             GL_TEXTURE_COORD_ARRAY_SIZE,    0,
                                             GL_TEXTURE_COORD_ARRAY_TYPE,    GL_TEXTURE_COORD_ARRAY_STRIDE,
                                             GL_TEXTURE_COORD_ARRAY_POINTER, GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING_ARB};

u64 ComponentBytes(GLint type) {
    switch (type) {
        case GL_BYTE:
        case GL_UNSIGNED_BYTE:
            return 1;
        case GL_SHORT:
        case GL_UNSIGNED_SHORT:
        case GL_HALF_FLOAT_ARB:
            return 2;
        case GL_DOUBLE:
            return 8;
        // Covers the four-byte types, GL_FLOAT, GL_INT and GL_UNSIGNED_INT, and any type not
        // listed above.
        default:
            return 4;
    }
}

// The array as the driver reads it; a BGRA size means four components.
DrawArray MakeDrawArray(const char* name, u32 unit, GLint buffer, const void* address, GLint size, GLint type,
                        GLint stride) {
    // GL_BGRA is an enum value and not a count, so it must be caught before the multiplication.
    // Three GL_FLOAT components give 3 * 4 = 12 bytes.
    const u64 components = size == GL_BGRA ? 4 : u64(size > 0 ? size : 0);
    const u64 vertexBytes = components * ComponentBytes(type);
    // With 12 vertex bytes, a stride of 0 becomes 12, while an interleaved stride of 32 stays 32.
    return {name,       unit, u32(buffer), reinterpret_cast<uintptr_t>(address), stride > 0 ? u64(stride) : vertexBytes,
            vertexBytes};
}

void AddFixedArray(const DrawReadQueries& queries, const FixedArrayQuery& query, u32 unit,
                   std::vector<DrawArray>& arrays) {
    // A draw does not read disabled arrays, so a stale pointer left in one is no finding.
    if (!queries.pIsEnabled(query.eArray)) return;
    void* address = nullptr;
    queries.pGetPointerv(query.ePointer, &address);
    // Testing eSize first keeps the 0 placeholder from being passed to the driver as a query name.
    const GLint size = query.eSize ? queries.Integer(query.eSize) : query.iFixedSize;
    arrays.push_back(MakeDrawArray(query.szName, unit, queries.Integer(query.eBuffer), address, size,
                                   queries.Integer(query.eType), queries.Integer(query.eStride)));
}

// Every enabled array of the current context; the client texture unit comes back as it was.
std::vector<DrawArray> EnabledArrays(const DrawReadQueries& queries) {
    std::vector<DrawArray> arrays;
    for (const FixedArrayQuery& query : kFixedArrayQueries) AddFixedArray(queries, query, 0, arrays);
    if (queries.pClientActiveTexture) {
        // Saved because the client unit also directs the program's own texture coordinate pointer
        // calls; leaving it changed would make the check alter later rendering.
        const GLint active = queries.Integer(GL_CLIENT_ACTIVE_TEXTURE_ARB);
        // A negative answer turns into a large unsigned number and is then cut to the limit; an
        // answer of 0 gives no units.
        u32 units = u32(queries.Integer(GL_MAX_TEXTURE_COORDS_ARB));
        if (units > kMaxCheckedUnits) units = kMaxCheckedUnits;
        for (u32 unit = 0; unit < units; ++unit) {
            // Both the enable query and the pointer queries in AddFixedArray answer for the
            // selected unit, so the selection has to come first.
            queries.pClientActiveTexture(GL_TEXTURE0_ARB + unit);
            AddFixedArray(queries, kTexCoordArrayQuery, unit, arrays);
        }
        queries.pClientActiveTexture(GLenum(active));
    } else {
        // Without the selecting entry point the queries can only answer for the current unit,
        // which is listed as unit 0.
        AddFixedArray(queries, kTexCoordArrayQuery, 0, arrays);
    }
    // The fixed-function arrays already gathered still get checked.
    if (!queries.pGetAttribiv || !queries.pGetAttribPointerv) return arrays;
    u32 attributes = u32(queries.Integer(GL_MAX_VERTEX_ATTRIBS_ARB));
    if (attributes > kMaxCheckedAttributes) attributes = kMaxCheckedAttributes;
    for (u32 attribute = 0; attribute < attributes; ++attribute) {
        // Reads one integer of the current attribute, with the same preset of 0 as Integer, so a
        // refused query counts as disabled.
        const auto integer = [&](GLenum name) {
            GLint value = 0;
            queries.pGetAttribiv(attribute, name, &value);
            return value;
        };
        if (!integer(GL_VERTEX_ATTRIB_ARRAY_ENABLED_ARB)) continue;
        void* address = nullptr;
        queries.pGetAttribPointerv(attribute, GL_VERTEX_ATTRIB_ARRAY_POINTER_ARB, &address);
        arrays.push_back(
            MakeDrawArray("vertex attribute", attribute, integer(GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING_ARB), address,
                          integer(GL_VERTEX_ATTRIB_ARRAY_SIZE_ARB), integer(GL_VERTEX_ATTRIB_ARRAY_TYPE_ARB),
                          integer(GL_VERTEX_ATTRIB_ARRAY_STRIDE_ARB)));
    }
    return arrays;
}

// Reports a read the draw would make of what is not there, like the sanitizer reports its own
// findings, and aborts: with the client memory's owner when it is the program's, else the size
// of the buffer.
[[noreturn]] void ReportBadRead(const char* what, u32 unit, u32 buffer, uintptr_t begin, u64 bytes, const char* reads,
                                const void* bad, u64 bufferSize) {
    // Opens the line in the sanitizer's own style; one of the two branches below finishes it.
    std::fprintf(stderr, "==%d==ERROR: GL draw read check: the draw would read the %s array (%u) ", int(getpid()), what,
                 unit);
    if (buffer != 0) {
        std::fprintf(stderr, "at bytes %llu to %llu of buffer %u %s, which holds %llu bytes\n",
                     static_cast<unsigned long long>(begin), static_cast<unsigned long long>(begin + bytes), buffer,
                     reads, static_cast<unsigned long long>(bufferSize));
    } else {
        std::fprintf(stderr, "over client memory [%p, +%llu) %s; %p is not addressable\n",
                     reinterpret_cast<const void*>(begin), static_cast<unsigned long long>(bytes), reads, bad);
        // Only a plausible address is worth describing as program memory. A smaller one, such as
        // 0x40, is most likely a buffer offset, and the other message says so.
        if (reinterpret_cast<uintptr_t>(bad) >= kLowestClientAddress)
            __asan_describe_address(const_cast<void*>(bad));
        else
            std::fprintf(stderr, "It is an offset read as a client address: the array's buffer is no longer bound.\n");
    }
    __sanitizer_print_stack_trace();
    // abort need not flush streams, so the report is pushed out first.
    std::fflush(stderr);
    std::abort();
}

// Client memory must be addressable, a buffer long enough (bufferSize: what it holds).
void CheckRead(const char* what, u32 unit, u32 buffer, uintptr_t begin, u64 bytes, const char* reads, u64 bufferSize) {
    // An empty read touches nothing, so its start address does not matter, not even a null one.
    if (bytes == 0) return;
    if (buffer != 0) {
        // Written as a subtraction so that a large begin plus bytes cannot wrap and pass; the
        // first test keeps the subtraction from wrapping in turn. With a buffer of 256 bytes, a
        // read of 100 from offset 200 fails, because only 56 are left.
        if (begin > bufferSize || bytes > bufferSize - begin)
            ReportBadRead(what, unit, buffer, begin, bytes, reads, nullptr, bufferSize);
        return;
    }
    // Tested ahead of the sanitizer's map, with the start itself as the bad address, so that
    // ReportBadRead explains it as an offset.
    if (begin < kLowestClientAddress)
        ReportBadRead(what, unit, 0, begin, bytes, reads, reinterpret_cast<const void*>(begin), 0);
    // The sanitizer returns the first poisoned address in the region, or null when all of it is
    // addressable.
    if (void* bad = __asan_region_is_poisoned(reinterpret_cast<void*>(begin), size_t(bytes)))
        ReportBadRead(what, unit, 0, begin, bytes, reads, bad, 0);
}

void CheckArrays(const DrawReadQueries& queries, const std::vector<DrawArray>& arrays, u32 firstVertex,
                 u32 lastVertex) {
    // Long enough for two ten-digit numbers; the text is made once, since all arrays share the
    // vertex range.
    char reads[64];
    std::snprintf(reads, sizeof(reads), "for vertices %u to %u", firstVertex, lastVertex);
    for (const DrawArray& array : arrays) {
        // An array at offset 1000 with a stride of 32 is first read at 1000 + 10 * 32 = 1320 when
        // the draw starts at vertex 10.
        const uintptr_t begin = array.iAddress + uintptr_t(u64(firstVertex) * array.iStride);
        // The last vertex counts only its own bytes, not a full stride. Vertices 10 to 13 with
        // stride 32 and 12 bytes each read 3 * 32 + 12 = 108 bytes; counting 128 would report
        // interleaved arrays that end exactly with the last vertex.
        const u64 bytes = u64(lastVertex - firstVertex) * array.iStride + array.iVertexBytes;
        const u64 size = array.iBuffer ? queries.ArrayBufferSize(array.iBuffer) : 0;
        CheckRead(array.szName, array.iUnit, array.iBuffer, begin, bytes, reads, size);
    }
}

// Any type other than the two wider ones counts as one byte, which must stay in step with IndexAt.
u64 IndexBytes(u32 indexType) { return indexType == GL_UNSIGNED_INT ? 4 : indexType == GL_UNSIGNED_SHORT ? 2 : 1; }

// Reads in the type's own width, so i counts indices and not bytes. The caller must have checked
// that the list holds index i.
u32 IndexAt(const u8* indices, u32 indexType, u32 i) {
    if (indexType == GL_UNSIGNED_INT) return reinterpret_cast<const u32*>(indices)[i];
    if (indexType == GL_UNSIGNED_SHORT) return reinterpret_cast<const u16*>(indices)[i];
    return indices[i];
}

}  // namespace

void GFXDeviceGL_CheckDrawReads(u32 firstVertex, u32 lastVertex) {
    const DrawReadQueries& queries = Queries();
    // A range that ends before it starts is treated as no draw; CheckArrays relies on this, since
    // its subtraction would wrap.
    if (lastVertex < firstVertex || !queries.Usable()) return;
    const std::vector<DrawArray> arrays = EnabledArrays(queries);
    CheckArrays(queries, arrays, firstVertex, lastVertex);
}

void GFXDeviceGL_CheckIndexedDrawReads(u32 indexCount, u32 indexType, const void* indices, u32 minIndex, u32 maxIndex) {
    const DrawReadQueries& queries = Queries();
    // An empty list has no index 0 to start the search from, so it has to end here.
    if (indexCount == 0 || !queries.Usable()) return;
    // Widened before multiplying, so a large count of four-byte indices cannot overflow.
    const u64 bytes = u64(indexCount) * IndexBytes(indexType);
    const u8* list = static_cast<const u8*>(indices);
    // When this is not 0, indices is an offset into that buffer and must not be dereferenced.
    const u32 elementBuffer = u32(queries.Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB));
    const u64 elementBytes = elementBuffer ? queries.BoundBufferSize(GL_ELEMENT_ARRAY_BUFFER_ARB) : 0;
    // Has to pass before anything below reads the list: client indices are read directly, and the
    // copy from a buffer must lie inside it.
    CheckRead("index", 0, elementBuffer, reinterpret_cast<uintptr_t>(indices), bytes, "for the draw's indices",
              elementBytes);
    std::vector<u8> copy;
    if (elementBuffer) {
        // Only the draw's part of the buffer is fetched: 600 indices of two bytes copy 1200 bytes.
        // The vector outlives the search, as list points into it.
        copy.resize(size_t(bytes));
        queries.pGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER_ARB, GLintptrARB(reinterpret_cast<uintptr_t>(indices)),
                                  GLsizeiptrARB(bytes), copy.data());
        list = copy.data();
    }
    // Starting both ends at the first index needs no sentinel value: the indices 7, 3, 9 end with
    // first 3 and last 9.
    u32 first = IndexAt(list, indexType, 0), last = first;
    for (u32 i = 1; i < indexCount; ++i) {
        const u32 index = IndexAt(list, indexType, i);
        if (index < first) first = index;
        if (index > last) last = index;
    }
    // The declared range can only widen the one found: indices 3 to 9 with a declared range of 0
    // to 20 check vertices 0 to 20. An inverted range is ignored like a missing one.
    if (maxIndex != 0xFFFFFFFFu && minIndex <= maxIndex) {
        if (minIndex < first) first = minIndex;
        if (maxIndex > last) last = maxIndex;
    }
    // Tests one continuous span, so vertices between the lowest and the highest index must exist
    // too, even if no index names them.
    CheckArrays(queries, EnabledArrays(queries), first, last);
}

}  // namespace EngineCore
}  // namespace Velmora

#endif
