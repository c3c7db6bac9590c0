// Fuzz target of the HTTP response path. Input: one byte choosing how the owner answers (bit 0:
// keep the body rather than take it), four bytes giving the sizes of the pieces the response
// arrives in (1 to 256, used in turn), then the response bytes. They go through a socket pair into
// the request's receive step and its delivery to the owner, and the pair is closed at the end.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "ClientCore/Messaging/MessageBuilder.h"
#include "ClientCore/Network/HTTP/HTTPRequest.h"
#include "ClientCore/Network/NetworkManager.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::ClientCore;
using Velmora::EngineCore::u32;
using Velmora::EngineCore::u8;

namespace {

struct Owner {
    bool keep = false;
    u32 taken = 0;
    u32 total = 0;
};

unsigned Take(const char*, unsigned size, unsigned total, bool done, const char*, void* self, void*) {
    Owner& owner = *static_cast<Owner*>(self);
    if (size == HTTPRequest::kSizeBadStatus) return HTTPRequest::kDataCannotProcess;
    if (done) return HTTPRequest::kDataFinished;
    if (owner.keep || size == 0) return owner.keep ? HTTPRequest::kDataKeep : HTTPRequest::kDataNothing;
    owner.taken += size;
    owner.total = total;
    // Never more than the response announced.
    if (total != 0 && owner.taken > total) __builtin_trap();
    return size;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Velmora::Fuzz::InputCursor input(data, size);
    Owner owner;
    owner.keep = (input.TakeU8() & 1) != 0;
    u32 pieces[4];
    for (u32& piece : pieces) piece = 1u + input.TakeU8();
    const u8* bytes = input.GetRest();
    const size_t count = input.GetRestSize();

    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return 0;
    NetworkManager manager;
    HTTPRequest* request = HTTPRequest::CreateGetRequest("http://fuzz.test/file", "", &manager);
    if (!request) {
        close(pair[0]);
        close(pair[1]);
        return 0;
    }
    request->SetSocket(pair[0]);
    request->SetDataCallback(&Take, &owner, nullptr);

    bool finished = false;
    for (size_t at = 0, turn = 0; at < count && !finished && !request->HasFailed(); ++turn) {
        size_t piece = pieces[turn % 4];
        if (piece > count - at) piece = count - at;
        if (write(pair[1], bytes + at, piece) != static_cast<ssize_t>(piece)) break;
        at += piece;
        request->ReceiveRequest();
        finished = request->ProcessRequest();
    }
    close(pair[1]);
    if (!finished && !request->HasFailed()) {
        request->ReceiveRequest();
        request->ReceiveRequest();
        request->ProcessRequest();
    }
    Velmora::EngineCore::Free(request);
    return 0;
}
