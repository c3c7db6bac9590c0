// ImageUtils: the JPEG codec over libjpeg, entirely in memory. libjpeg reports errors by calling
// error_exit, which long-jumps back to the operation that started the call; every operation
// therefore keeps its libjpeg state in one record and sets its recovery point before the first call.
// A stream whose data ends early or is damaged fails at that point: libjpeg would otherwise go on
// with empty rows to the height its header claims.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// libjpeg's headers need <cstdio> before them, and jerror.h needs jpeglib.h.
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kImageUtilsJPEGSourcePath = "EngineCore/LowLevel/Core/ImageUtils_JPG";
const char* const kWrapperSourcePath = "EngineCore/External/JPG/JPGMemoryWrapper";
constexpr u32 kJPEGComponents = 3;
// What the decoder may take for its whole-image buffers: a progressive 8192 x 8192 image needs
// 384 MiB of coefficients.
constexpr long kJPEGDecoderMemoryLimit = 512L * 1024 * 1024;
constexpr u32 kWrapperHeader = 4;
// Rows of the first rescaling block; it doubles as decoded rows arrive.
constexpr u32 kFirstBlockRows = 16;
// Room for markers and tables on top of the pixel bytes when WriteJPG sizes its output block.
constexpr u64 kHeaderRoom = 4096;

// libjpeg's error manager followed by the recovery point; error_exit jumps there.
struct ErrorManager {
    jpeg_error_mgr oManager;
    jmp_buf aJump;
};

void ErrorExit(j_common_ptr info) { longjmp(reinterpret_cast<ErrorManager*>(info->err)->aJump, 1); }

void OutputMessage(j_common_ptr) {}

// Warnings that pixel data is missing or corrupt end the operation as errors do.
void EmitMessage(j_common_ptr info, int level) {
    if (level >= 0) return;
    ErrorManager* errors = reinterpret_cast<ErrorManager*>(info->err);
    ++errors->oManager.num_warnings;
    switch (errors->oManager.msg_code) {
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_ARITH_BAD_CODE:
        case JWRN_MUST_RESYNC:
        case JWRN_NOT_SEQUENTIAL:
            longjmp(errors->aJump, 1);
        default:
            break;
    }
}

jpeg_error_mgr* InstallErrorManager(ErrorManager& errors) {
    jpeg_std_error(&errors.oManager);
    errors.oManager.error_exit = ErrorExit;
    errors.oManager.output_message = OutputMessage;
    errors.oManager.emit_message = EmitMessage;
    return &errors.oManager;
}

// Memory source: the whole stream is one buffer; libjpeg asking for more is the premature end of
// the data, an error.
void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr info) {
    ERREXIT(info, JERR_INPUT_EOF);
    return FALSE;
}

void SkipInputData(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* source = info->src;
    const size_t skipped = static_cast<unsigned long>(count) < source->bytes_in_buffer ? static_cast<size_t>(count)
                                                                                       : source->bytes_in_buffer;
    source->next_input_byte += skipped;
    source->bytes_in_buffer -= skipped;
}

void AttachMemorySource(jpeg_decompress_struct& info, jpeg_source_mgr& source, const u8* data, u32 size) {
    source.init_source = InitSource;
    source.fill_input_buffer = FillInputBuffer;
    source.skip_input_data = SkipInputData;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = TermSource;
    source.next_input_byte = data;
    source.bytes_in_buffer = size;
    info.src = &source;
}

// Memory destination: a block of fixed capacity; running out of room is an error.
void InitDestination(j_compress_ptr) {}
void TermDestination(j_compress_ptr) {}

boolean EmptyOutputBuffer(j_compress_ptr info) {
    ERREXIT(info, JERR_BUFFER_SIZE);
    return FALSE;
}

void AttachMemoryDestination(jpeg_compress_struct& info, jpeg_destination_mgr& destination, u8* data, u32 capacity) {
    destination.init_destination = InitDestination;
    destination.empty_output_buffer = EmptyOutputBuffer;
    destination.term_destination = TermDestination;
    destination.next_output_byte = data;
    destination.free_in_buffer = capacity;
    info.dest = &destination;
}

struct Decoder {
    jpeg_decompress_struct oInfo;
    ErrorManager oErrors;
    jpeg_source_mgr oSource;
    u8* volatile pBlock;  // the rescaling block, freed after a long jump too
    volatile u32 iBlockSize;
};

struct Encoder {
    jpeg_compress_struct oInfo;
    ErrorManager oErrors;
    jpeg_destination_mgr oDestination;
};

// Reads the stream's scanlines into rows of 3-byte pixels, the first scanline into the last row.
bool ReadScanlines(jpeg_decompress_struct& info, u8* rows) {
    const size_t stride = static_cast<size_t>(info.output_width) * kJPEGComponents;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rows + (info.output_height - 1 - info.output_scanline) * stride;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) return false;
    }
    return true;
}

// Reads the stream's scanlines into the decoder's block, first scanline first, growing the block as
// rows arrive: a stream that ends early never takes the memory its header claims. The rows are then
// put in the engine's order, bottom row first.
bool ReadScanlinesIntoBlock(Decoder& decoder) {
    jpeg_decompress_struct& info = decoder.oInfo;
    const u32 stride = info.output_width * kJPEGComponents;
    u32 capacity = 0;
    while (info.output_scanline < info.output_height) {
        if (info.output_scanline == capacity) {
            const u32 rows = capacity ? capacity * 2 : kFirstBlockRows;
            capacity = rows < info.output_height ? rows : info.output_height;
            const u32 size = capacity * stride;
            u8* block = decoder.pBlock ? static_cast<u8*>(Memory::OptimizedRealloc(decoder.pBlock, decoder.iBlockSize,
                                                                                   size, Memory::kCategoryTextures,
                                                                                   kImageUtilsJPEGSourcePath, __LINE__))
                                       : static_cast<u8*>(Memory::OptimizedMalloc(size, Memory::kCategoryTextures,
                                                                                  kImageUtilsJPEGSourcePath, __LINE__));
            if (!block) return false;
            decoder.pBlock = block;
            decoder.iBlockSize = size;
        }
        JSAMPROW row = decoder.pBlock + static_cast<size_t>(info.output_scanline) * stride;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) return false;
    }
    u8* rows = decoder.pBlock;
    for (u32 top = 0, bottom = info.output_height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(rows + static_cast<size_t>(top) * stride, rows + static_cast<size_t>(top + 1) * stride,
                         rows + static_cast<size_t>(bottom) * stride);
    return true;
}

// Asks libjpeg for the smallest scaling (M/8, M from 1 to 8) still at least the target size, so
// that a picture larger than its target is not decoded at full size first.
void ScaleTowards(jpeg_decompress_struct& info, u32 width, u32 height) {
    for (unsigned int eighths = 1; eighths < 8; ++eighths) {
        const u64 scaledWidth = (static_cast<u64>(info.image_width) * eighths + 7) / 8;
        const u64 scaledHeight = (static_cast<u64>(info.image_height) * eighths + 7) / 8;
        if (scaledWidth >= width && scaledHeight >= height) {
            info.scale_num = eighths;
            info.scale_denom = 8;
            return;
        }
    }
}

bool Decode(Decoder& decoder, const u8* data, u32 size, u32 width, u32 height, u8* pixels) {
    jpeg_decompress_struct& info = decoder.oInfo;
    jpeg_create_decompress(&info);
    // The decoder's whole-image buffers (a progressive stream's coefficients) stay within this; a
    // stream asking for more fails as a damaged one instead of taking the machine's memory.
    info.mem->max_memory_to_use = kJPEGDecoderMemoryLimit;
    AttachMemorySource(info, decoder.oSource, data, size);
    if (jpeg_read_header(&info, FALSE) != JPEG_HEADER_OK) return false;
    ScaleTowards(info, width, height);
    jpeg_calc_output_dimensions(&info);
    if (info.output_components != static_cast<int>(kJPEGComponents)) return false;
    jpeg_start_decompress(&info);
    if (info.output_width == width && info.output_height == height) {
        if (!ReadScanlines(info, pixels)) return false;
    } else {
        const u64 blockSize = static_cast<u64>(info.output_width) * info.output_height * kJPEGComponents;
        if (blockSize > 0xFFFFFFFFu) return false;
        if (!ReadScanlinesIntoBlock(decoder)) return false;
        ImageUtils::Resample(info.output_width, info.output_height, kJPEGComponents, decoder.pBlock, width, height,
                             pixels, 0);
    }
    jpeg_finish_decompress(&info);
    return true;
}

void FinishDecoder(Decoder& decoder) {
    jpeg_destroy_decompress(&decoder.oInfo);
    if (decoder.pBlock) Memory::OptimizedFree(decoder.pBlock, decoder.iBlockSize);
    decoder.pBlock = nullptr;
    decoder.iBlockSize = 0;
}
}  // namespace

bool ImageUtils::ReadHeaderInfosJPG(const char* path, u32& width, u32& height) {
    File file;
    if (!OpenImageFile(file, path)) return false;
    const Buffer& stream = file.GetStream();
    return ReadHeaderInfosJPG(stream.GetData(), stream.GetSize(), width, height);
}

bool ImageUtils::ReadHeaderInfosJPG(const u8* data, u32 size, u32& width, u32& height) {
    if (!data || size == 0) return false;
    Decoder decoder;
    std::memset(&decoder, 0, sizeof(decoder));
    decoder.oInfo.err = InstallErrorManager(decoder.oErrors);
    if (setjmp(decoder.oErrors.aJump)) {
        FinishDecoder(decoder);
        return false;
    }
    jpeg_decompress_struct& info = decoder.oInfo;
    jpeg_create_decompress(&info);
    AttachMemorySource(info, decoder.oSource, data, size);
    const bool read = jpeg_read_header(&info, FALSE) == JPEG_HEADER_OK;
    if (read) {
        width = info.image_width;
        height = info.image_height;
    }
    const bool colour = info.jpeg_color_space == JCS_RGB || info.jpeg_color_space == JCS_YCbCr;
    FinishDecoder(decoder);
    return read && colour;
}

bool ImageUtils::DecompressJPG(const u8* data, u32 size, u32 width, u32 height, u8* pixels) {
    if (!data || !pixels || size == 0 || width == 0 || height == 0) return false;
    Decoder decoder;
    std::memset(&decoder, 0, sizeof(decoder));
    decoder.oInfo.err = InstallErrorManager(decoder.oErrors);
    if (setjmp(decoder.oErrors.aJump)) {
        FinishDecoder(decoder);
        return false;
    }
    const bool decoded = Decode(decoder, data, size, width, height, pixels);
    FinishDecoder(decoder);
    return decoded;
}

bool ImageUtils::CompressJPG(u32 width, u32 height, u32 components, const u8* pixels, u8* destination, u32& size,
                             u8 quality, bool) {
    if (!pixels || !destination || components != kJPEGComponents) return false;
    Encoder encoder;
    std::memset(&encoder, 0, sizeof(encoder));
    jpeg_compress_struct& info = encoder.oInfo;
    info.err = InstallErrorManager(encoder.oErrors);
    if (setjmp(encoder.oErrors.aJump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    AttachMemoryDestination(info, encoder.oDestination, destination, size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = kJPEGComponents;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t stride = static_cast<size_t>(width) * kJPEGComponents;
    while (info.next_scanline < height) {
        JSAMPROW row = const_cast<u8*>(pixels) + (height - 1 - info.next_scanline) * stride;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    const u32 written = size - static_cast<u32>(encoder.oDestination.free_in_buffer);
    jpeg_destroy_compress(&info);
    size = written;
    return true;
}

bool ImageUtils::WriteJPG(const char* path, u32 width, u32 height, u32 components, const u8* pixels, u8 quality,
                          bool swapRedBlue) {
    if (!path || !pixels || components != kJPEGComponents) return false;
    const u64 pixelBytes = static_cast<u64>(width) * height * kJPEGComponents;
    if (pixelBytes + kHeaderRoom > 0xFFFFFFFFu) return false;
    u32 size = static_cast<u32>(pixelBytes + kHeaderRoom);
    u8* output = nullptr;
    if (!AllocArray(output, size, false, kImageUtilsJPEGSourcePath, __LINE__, Memory::kCategoryTextures)) return false;

    u8* swapped = nullptr;
    if (swapRedBlue && pixelBytes != 0 &&
        AllocArray(swapped, static_cast<u32>(pixelBytes), false, kImageUtilsJPEGSourcePath, __LINE__,
                   Memory::kCategoryTextures)) {
        for (u64 i = 0; i < pixelBytes; i += kJPEGComponents) {
            swapped[i] = pixels[i + 2];
            swapped[i + 1] = pixels[i + 1];
            swapped[i + 2] = pixels[i];
        }
    }
    bool written = CompressJPG(width, height, components, swapped ? swapped : pixels, output, size, quality, false);
    if (written) {
        FILE* file = std::fopen(path, "wb");
        written = file != nullptr;
        if (file) {
            written = std::fwrite(output, 1, size, file) == size;
            written = std::fclose(file) == 0 && written;
        }
    }
    FreeArray(swapped, false);
    FreeArray(output, false);
    return written;
}

void* ImageUtils::JPGMemoryWrapper_malloc(u32 size) {
    if (size == 0 || size > 0xFFFFFFFFu - kWrapperHeader) return nullptr;
    u8* block = static_cast<u8*>(
        Memory::OptimizedMalloc(size + kWrapperHeader, Memory::kCategoryTextures, kWrapperSourcePath, __LINE__));
    if (!block) return nullptr;
    std::memcpy(block, &size, sizeof(size));
    return block + kWrapperHeader;
}

void ImageUtils::JPGMemoryWrapper_free(void* block) {
    if (!block) return;
    u8* start = static_cast<u8*>(block) - kWrapperHeader;
    u32 size;
    std::memcpy(&size, start, sizeof(size));
    Memory::OptimizedFree(start, size + kWrapperHeader);
}

}  // namespace EngineCore
}  // namespace Velmora
