// The object references that AI message records (and HUD action streams, each tree with its own
// table) carry: a 32-bit token per object, handed out by this table and meaningful only to it. A token stands for the object's identity (a runtime
// object's ID, or a scene object's scene and ID), never for its address, so a token outliving its
// object, or one made elsewhere, finds nothing.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable128.h"

namespace Velmora {
namespace EngineCore {

class Game;
class Object;

class MessageObjectTokens {
public:
    MessageObjectTokens() : iNextToken(1) {}

    // The object's token, made on first use; 0 for null or when the table cannot grow.
    u32 GetToken(const Object* object);
    // The token already made for the object, 0 when there is none.
    u32 FindToken(const Object* object) const;
    // The live object of the game that a token stands for; null for 0, a token this table did not
    // make, a forgotten one, or an object the game no longer has.
    Object* Resolve(Game* game, u32 token) const;
    // The object is going: its token finds nothing from now on.
    void Forget(const Object* object);
    // Every token finds nothing from now on; no token is ever handed out twice.
    void ForgetAll();
    u32 GetCount() const { return hIdentities.GetCount(); }

private:
    struct Identity {
        u32 iSceneID;
        u32 iObjectID;
    };
    static Identity GetIdentity(const Object* object);
    static uint128 GetKey(const Identity& identity);

    IntegerHashTable<Identity, Memory::kCategoryAI> hIdentities;
    IntegerHashTable128<u32, Memory::kCategoryAI> hTokens;
    u32 iNextToken;
};

}  // namespace EngineCore
}  // namespace Velmora
