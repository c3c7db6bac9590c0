// MessageObjectTokens: handing out, resolving and forgetting the tokens of objects.
#include "EngineCore/HighLevel/Game/MessageManagerObjectTokens.h"

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"

namespace Velmora {
namespace EngineCore {

// Two hash tables mirror each other: one leads from token to identity, the other from an
// identity's key to its token. GetToken fills both, Resolve reads the first and asks the game for
// the object afresh on each call, and Forget empties one entry from each. The key is worked out
// from the object's present scene and ID every time, so Forget must run while the object still has
// those it had when the token was made.
MessageObjectTokens::Identity MessageObjectTokens::GetIdentity(const Object* object) {
    // The game finds runtime objects by ID alone, wherever they are.
    if (object->GetID() & Object::kRuntimeIDFlag) return {0, object->GetID()};
    return {object->GetScene() ? object->GetScene()->GetSceneID() : 0, object->GetID()};
}

uint128 MessageObjectTokens::GetKey(const Identity& identity) {
    return {{identity.iObjectID, identity.iSceneID, 0, 0}};
}

u32 MessageObjectTokens::FindToken(const Object* object) const {
    if (!object) return 0;
    u32 index = 0;
    return hTokens.SearchIndex(GetKey(GetIdentity(object)), index) ? hTokens.GetValueAt(index) : 0;
}

u32 MessageObjectTokens::GetToken(const Object* object) {
    if (!object) return 0;
    if (const u32 token = FindToken(object)) return token;
    // Tokens only grow; after a wrap those still in use are stepped over.
    u32 index = 0;
    while (iNextToken == 0 || hIdentities.SearchIndex(iNextToken, index)) ++iNextToken;
    const Identity identity = GetIdentity(object);
    const u32 token = iNextToken;
    if (!hIdentities.Add(token, identity)) return 0;
    // Both tables must hold the pair or neither. When this second insertion fails, the first is
    // undone and iNextToken stays put, so the same number is tried on the next call.
    if (!hTokens.Add(GetKey(identity), token)) {
        hIdentities.Remove(token);
        return 0;
    }
    ++iNextToken;
    return token;
}

Object* MessageObjectTokens::Resolve(Game* game, u32 token) const {
    u32 index = 0;
    if (!game || token == 0 || !hIdentities.SearchIndex(token, index)) return nullptr;
    const Identity& identity = hIdentities.GetValueAt(index);
    return game->GetObject(identity.iObjectID, identity.iSceneID);
}

void MessageObjectTokens::Forget(const Object* object) {
    const u32 token = FindToken(object);
    if (token == 0) return;
    hIdentities.Remove(token);
    hTokens.Remove(GetKey(GetIdentity(object)));
}

void MessageObjectTokens::ForgetAll() {
    // iNextToken is left as it is: numbering goes on from there, so old tokens still held in
    // records do not at once stand for new objects.
    hIdentities.RemoveAll(false);
    hTokens.RemoveAll(false);
}

}  // namespace EngineCore
}  // namespace Velmora
