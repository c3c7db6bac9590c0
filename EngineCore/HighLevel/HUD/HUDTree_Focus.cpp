// HUD tree: the keyboard focus and the way it moves, whether the on-screen keyboard is wanted,
// the stack of modal components and the input bindings scripts declare.
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Keeps one focused component in oInput and decides what may hold it. SetFocusedElement changes
// the focus, while the directional search only proposes a component, so its result has to be
// handed on to take effect. Modal components and input mappings sit in lists of their own, and
// changing those lists leaves the focus alone.
constexpr u32 kInputEventFilterMask = 0x00FFFFFFu;

bool TakesFocus(HUDElement::Type type) {
    return type == HUDElement::kTypeButton || type == HUDElement::kTypeList || type == HUDElement::kTypeEdit ||
           type == HUDElement::kTypeSlider || type == HUDElement::kTypeCheck;
}
}  // namespace

// An unregistered component, null included, clears the focus and counts as success, which is how
// ValidateFocus drops it. A registered one that is hidden, inactive or of a type outside
// TakesFocus is refused, and the focus stays where it was.
bool HUDTree::SetFocusedElement(HUDElement* element) {
    if (!IsElementRegistered(element)) {
        oInput.pFocusedElement = nullptr;
        return true;
    }
    if (!element->IsVisible() || !element->IsActive() || !TakesFocus(element->GetType())) return false;
    oInput.pFocusedElement = element;
    return true;
}

bool HUDTree::IsVirtualKeyboardNeeded() const {
    const HUDElement* focused = oInput.pFocusedElement;
    if (!focused || focused->GetType() != HUDElement::kTypeEdit) return false;
    const GameFactory* games = Kernel::GetInstance()->GetGameFactory();
    if (!games || games->GetGameCount() == 0) return false;
    // The first game's option alone decides; with no game in the factory the answer is no.
    const Game* game = games->GetGameAt(0);
    return game && game->GetOption(Game::kOptionAutomaticVirtualKeyboard) != 0;
}

HUDElement* HUDTree::FindNextFocusableElement(const HUDElement* element, Direction direction) const {
    Vector2 from;
    if (element) {
        from = element->GetPosition();
    } else {
        // Without a starting component the search begins at a corner, y growing upwards. Moving
        // right starts from (-1, 1), the top left, so the component nearest that corner with x
        // above -1 wins.
        switch (direction) {
            case kDirectionUp:
                from = Vector2(1.0f, -1.0f);
                break;
            case kDirectionDown:
            case kDirectionRight:
                from = Vector2(-1.0f, 1.0f);
                break;
            case kDirectionLeft:
                from = Vector2(1.0f, 1.0f);
                break;
            default:
                from = Vector2(0.0f, 0.0f);
                break;
        }
    }
    HUDElement* best = nullptr;
    float bestDistance = 0.0f;
    for (HUDElement* candidate : GetTopLevelElements()) {
        if (!IsElementRegistered(candidate) || !candidate->IsVisible() || candidate->GetOpacity() == 0) continue;
        const Vector2& at = candidate->GetPosition();
        bool beyond = false;
        switch (direction) {
            case kDirectionUp:
                beyond = at.y > from.y;
                break;
            case kDirectionDown:
                beyond = at.y < from.y;
                break;
            case kDirectionRight:
                beyond = at.x > from.x;
                break;
            case kDirectionLeft:
                beyond = at.x < from.x;
                break;
            default:
                break;
        }
        // The comparisons are strict, so the starting component never qualifies, nor does one
        // level with it on the axis of movement.
        if (!beyond) continue;
        const float dx = at.x - from.x;
        const float dy = at.y - from.y;
        const float distance = dx * dx + dy * dy;
        // Squared distances rank as well as real ones. Moving right from (0, 0), a component at
        // (0.5, 0) scores 0.25 and beats one at (0.3, 0.6) with 0.45, though the latter is nearer
        // along x. On a tie the earlier one stays.
        if (!best || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

bool HUDTree::EnterModalLoop(HUDElement* element) {
    // A component is listed at most once, so a single LeaveModalLoop is enough to take it out.
    if (!IsElementRegistered(element) || aModalElements.Find(element) != kInvalidIndex) return false;
    return aModalElements.Add(element) != kInvalidIndex;
}

bool HUDTree::LeaveModalLoop(HUDElement* element) {
    const u32 at = aModalElements.Find(element);
    // Removal works from anywhere in the list, not just its end, and leaving without having
    // entered still succeeds.
    if (at != kInvalidIndex) aModalElements.RemoveAt(at);
    return true;
}

// The type fills the top 8 bits and the filter the rest: type 2 with filter 5 packs to 0x02000005,
// and so does filter 0x01000005, whose top byte is masked off.
void HUDTree::ForwardInputEvent(InputEventType type, u32 filter, u32 destination, const String& aiModel) {
    InputEventMapping mapping;
    // A filter wider than its 24 bits would change the event type.
    mapping.iEvent = (u32(type) << 24) | (filter & kInputEventFilterMask);
    mapping.iDestination = destination;
    mapping.sAIModel = aiModel;
    aInputEventMappings.Add(mapping);
}

}  // namespace EngineCore
}  // namespace Velmora
