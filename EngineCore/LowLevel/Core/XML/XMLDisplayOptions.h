// Options of the XML writer: line layout, entity encoding, attribute quote, and the indentation
// depth the writer moves while it descends.
#pragma once

#include "EngineCore/LowLevel/Core/XML/XMLEntityTable.h"

namespace Velmora {
namespace EngineCore {

struct XMLDisplayOptions {
    // New lines on, encoding on, double quote, the default entity table, depth 0.
    XMLDisplayOptions()
        : bNewLines(true), bEncodeEntities(true), iQuote('"'), pEntityTable(XMLEntityTable::GetDefault()), iDepth(0) {}

    // The process-wide record with the defaults. The writer moves its depth while it runs, so two
    // threads must not write with it at the same time.
    static XMLDisplayOptions* GetDefault();

    // Every node starts on a new line ("\r\n") indented by iDepth tabs.
    bool bNewLines;
    // Element texts and attribute values have their special characters replaced by references.
    bool bEncodeEntities;
    // Written around non-empty attribute values.
    char iQuote;
    const XMLEntityTable* pEntityTable;
    u32 iDepth;
};

}  // namespace EngineCore
}  // namespace Velmora
