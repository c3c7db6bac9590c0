// Room in an array for the elements a terrain record announces, but never for more than the
// record's remaining bytes can hold, so that a damaged count asks for no memory past the data.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"

namespace Velmora {
namespace EngineCore {

template <typename T, u8 Category>
void ReserveRecordElements(Array<T, Category>& array, u32 count, u32 bytesLeft, u32 elementBytes) {
    const u32 fit = bytesLeft / elementBytes;
    const u32 room = count < fit ? count : fit;
    if (room > array.GetCapacity() - array.GetCount()) array.Grow(room - (array.GetCapacity() - array.GetCount()));
}

}  // namespace EngineCore
}  // namespace Velmora
