// Rebuilding the GPU objects after the graphic context is lost: the buffers and textures from the
// data they keep, then the frame buffer objects on the rebuilt textures, then the programs.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceDataHolder.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"

namespace Velmora {
namespace EngineCore {

namespace {

typedef Array<GFXFBOData, Memory::kCategoryBuffers> FBORecords;

void FreeDeviceData(u32 count, GFXDeviceDataHolder* const* holders) {
    for (u32 i = 0; i < count; ++i) {
        if (holders[i]) holders[i]->FreeDeviceData();
    }
}

void AllocDeviceData(u32 count, GFXDeviceDataHolder* const* holders) {
    for (u32 i = 0; i < count; ++i) {
        if (holders[i]) holders[i]->AllocDeviceData(true);
    }
}

// A record that finds no room is left out: its object is then neither destroyed nor made again.
void CopyRecords(const GFXDeviceResources::FBOTable& table, FBORecords& records) {
    for (u32 i = 0; i < table.GetCount(); ++i) records.Add(table.GetValueAt(i));
}

}  // namespace

bool GFXDevice::HandleGraphicContextLoss(u32 vertexBufferCount, GFXDeviceDataHolder* const* vertexBuffers,
                                         u32 indexBufferCount, GFXDeviceDataHolder* const* indexBuffers,
                                         u32 textureCount, GFXDeviceDataHolder* const* textures) {
    // The driver's state may be a new context's: nothing the current context applied or sent is
    // known to hold.
    if (GFXDeviceContext* context = GFXDeviceContext::GetCurrent()) context->ForgetDriverState();
    FreeDeviceData(vertexBufferCount, vertexBuffers);
    FreeDeviceData(indexBufferCount, indexBuffers);
    FreeDeviceData(textureCount, textures);

    FBORecords renderToTextures;
    FBORecords framebuffers;
    CopyRecords(oResources.oRenderToTextures, renderToTextures);
    CopyRecords(oResources.oFramebuffers, framebuffers);
    if (IsInitialized()) {
        for (const GFXFBOData& record : renderToTextures) {
            if (eDriver == kDriverGL) DestroyRenderToTextureObject_GL(*record.pOwnerHandle);
            *record.pOwnerHandle = 0;
        }
        for (const GFXFBOData& record : framebuffers) {
            if (eDriver == kDriverGL) DestroyRenderToFramebufferObject_GL(*record.pOwnerHandle);
            *record.pOwnerHandle = 0;
        }
    }
    if (eDriver != kDriverGL && eDriver != kDriverNULL) return true;

    AllocDeviceData(vertexBufferCount, vertexBuffers);
    AllocDeviceData(indexBufferCount, indexBuffers);
    AllocDeviceData(textureCount, textures);
    if (eDriver == kDriverGL) {
        for (const GFXFBOData& record : renderToTextures)
            CreateRenderToTextureObject_GL(record.pColor, record.pDepth, record.pColor2, *record.pOwnerHandle);
        for (const GFXFBOData& record : framebuffers)
            CreateRenderToFramebufferObject_GL(record.pColor, record.pDepth, record.pColor2, *record.pOwnerHandle);
    }
    ReloadShaders(oCaps.bLongProgramReload ? 9999.0f : 3.0f);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
