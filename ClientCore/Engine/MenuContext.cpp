// The client's context menu: item texts, the mute check mark and the items' actions.
#include "ClientCore/Engine/MenuContext.h"

#include "ClientCore/Engine/ClientEngine.h"
#include "ClientCore/Engine/OptionsManager.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {

// Splits one localised string into the menu's item texts, keeps the mute state for display and
// turns a chosen position into a change on the engine. ShowMenuContext builds the texts on its
// first call with an engine, works out the mute mark again on each such call, then passes the
// choice to OnMenuContextItem. Both methods need the engine pointer, so they do nothing before it
// is set or after Shutdown.
const char* const kDefaultItemTexts[MenuContext::kItemCount] = {"FullScreen", "Mute", "Options..."};

}  // namespace

void MenuContext::BuildItemTexts(const String& localization, String (&texts)[kItemCount]) {
    for (int i = 0; i < kItemCount; ++i) texts[i] = String(kDefaultItemTexts[i]);
    if (localization.IsEmpty()) return;
    String decoded(localization);
    decoded.HTMLDecode();
    u32 start = 0;
    u32 search = 1;
    for (int i = 0; i < kItemCount; ++i) {
        // For "Full|Mute|" the bars at 4 and 9 give "Full" and "Mute"; the next search would start
        // at 11, past the 10 characters, so the third item keeps its default.
        if (search >= decoded.GetCharCount()) return;
        const u32 separator = decoded.FindFirst("|", search);
        if (separator == kInvalidIndex) return;
        texts[i] = decoded.Mid(start, separator - start);
        start = separator + 1;
        search = separator + 2;
    }
}

void MenuContext::Shutdown() {
    pEngine = nullptr;
    bMenuMade = false;
    for (String& text : aItemTexts) text.Empty();
}

int MenuContext::ShowMenuContext() {
    if (!pEngine) return kItemNone;
    if (!bMenuMade) {
        BuildItemTexts(pEngine->GetContextMenuLocalization(), aItemTexts);
        bMenuMade = true;
    }
    const OptionsManager* options = pEngine->GetOptionsManager();
    bMuteChecked = options && options->GetSoundLevel() <= 0;
    // No pop-up menu on this desktop: nothing is chosen.
    const int chosen = kItemNone;
    OnMenuContextItem(chosen);
    return chosen;
}

void MenuContext::OnMenuContextItem(int position) {
    if (!pEngine) return;
    switch (position) {
        case kItemFullScreen:
            pEngine->ChangeFullScreenState();
            break;
        case kItemMute:
            if (OptionsManager* options = pEngine->GetOptionsManager()) {
                // The sign carries the mute: 60 becomes -60 and the next choice brings 60 back.
                options->SetSoundLevel(-options->GetSoundLevel());
                options->SetMusicLevel(-options->GetMusicLevel());
                pEngine->ApplyAudioOptions();
            }
            break;
        default:
            // The options item has no preference pane to open here.
            break;
    }
}

}  // namespace ClientCore
}  // namespace Velmora
