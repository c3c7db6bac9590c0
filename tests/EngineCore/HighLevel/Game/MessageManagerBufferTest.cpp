// Records received whole (from the network or the host): every argument kind and both variable
// types delivered, malformed records dropped with the rest kept while their boundaries hold, and
// random and mutated records checked against a reading of the record table written here.
#include <gtest/gtest.h>

#include <random>

#include "tests/EngineCore/HighLevel/Game/MessageManagerTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// Builds raw record bytes and passes them in as a received buffer. A record is a 16-bit length
// that does not count itself, a type byte, the target, the model name, an argument count and the
// arguments.
class MessageManagerBufferTest : public MessageManagerFixture {
protected:
    // The call is expected to return true even when records in the buffer are dropped; drops show
    // in the warnings and the queue. The buffer is gone when this returns, while the tests read
    // and flush the queue afterwards, so the queue needs its own copy of the bytes.
    void Receive(const std::vector<u8>& bytes) {
        CommandBuffer received;
        Fill(received, bytes);
        EXPECT_TRUE(pMessages->SendAIMessageBuffer(&received));
    }
    // An object event to the agent's "Walker" with the handler name and the argument bytes.
    MessageBytes ToAgent(const Object* agent, const std::string& handler, u32 count, const std::vector<u8>& arguments) {
        // In order: type, two-word target, model name length, "Walker" with its NUL, argument
        // count, kind and length of the handler text, the handler with its NUL, and the arguments.
        // For "onGood" without arguments that is 1 + 8 + 4 + 7 + 1 + 5 + 6 + 1 = 33, so the record
        // takes 35 bytes with its length field.
        const u32 length =
            1 + 8 + 4 + 7 + 1 + 5 + static_cast<u32>(handler.size()) + 1 + static_cast<u32>(arguments.size());
        // The handler name travels as the first argument, hence count + 1. Callers pass only the
        // number of arguments that follow it, and may pass a wrong one on purpose.
        return MessageBytes()
            .Head(length, 1)
            .U32(0)
            .U32(agent->GetID())
            .Text("Walker")
            .U8(count + 1)
            .TextArgument(handler)
            .Append(arguments);
    }
};

TEST_F(MessageManagerBufferTest, ReceivedRecordsDeliverEveryArgumentKind) {
    Object* agent = NewAgent(MakeTracedModel(
        "Walker",
        {{"onInts", "trace = trace .. a .. ' ' .. b .. ' ' .. c .. ' ' .. d .. ' ' .. e .. ';'"},
         {"onRest", "trace = trace .. a .. ' ' .. b .. ' ' .. tostring(c) .. ' ' .. d .. ' ' .. objectID(e) .. ';'"}}));
    // Signed kinds are written as two's complement: 0xFB is 251 - 256 = -5, 0xFED4 is 65236 -
    // 65536 = -300, and 0xFFFEEE90 is -70000. The 200 and 60000 use the unsigned kinds of the same
    // widths and must not turn negative.
    const std::vector<u8> ints =
        MessageBytes().U8(2).U8(0xFB).U8(3).U8(200).U8(4).U16(0xFED4).U8(5).U16(60000).U8(6).U32(0xFFFEEE90).Get();
    // A reference made elsewhere names no object here, whatever its value.
    const std::vector<u8> rest =
        MessageBytes().U8(7).U32(4000000000u).U8(8).F32(0.25f).U8(1).U8(7).TextArgument("t").U8(10).U32(1).Get();
    // The agent has token 1 here: a message to a model it does not run, dropped.
    pMessages->PushMessageArgument("onNothing");
    pMessages->PushMessageArgument(agent);
    pMessages->SendAIMessage(agent, "Nobody", MessageManager::ObjectEvent);
    // Shows that a token exists before the record arrives. The record's last argument is a
    // reference with value 1; if that value were kept, objectID(e) could give the agent's ID
    // instead of -1.
    ASSERT_EQ(pMessages->GetObjectTokens().GetCount(), 1u);
    Receive(ToAgent(agent, "onInts", 5, ints).Append(ToAgent(agent, "onRest", 5, rest).Get()).Get());
    pMessages->FlushAIMessages();
    EXPECT_EQ(TakeTrace(), "-5 200 -300 60000 -70000;4000000000 0.25 true t -1;");
    EXPECT_TRUE(Warnings().empty());
}

// Object and user run the same model but hold their own values, so an assignment to one must not
// show in the other. The object's nSpeed becomes 9 while the user's stays 2, and only the user's
// sName becomes "pilot".
TEST_F(MessageManagerBufferTest, VariableRecordsAssignTheInstancesVariables) {
    AimModel aim;
    aim.aVariables = {NumberVariable("nSpeed", 2), StringVariable("sName", "x")};
    AIModel* model = MakeModel("Walker", aim);
    Object* agent = NewAgent(model);
    GamePlayer* user = NewUser(2, model);
    const auto variable = [](u8 type, u32 target, const std::string& name, const std::vector<u8>& value) {
        // Types below 16 address an object with two words, the others a user with one.
        const u32 targetSize = type < 16 ? 8 : 4;
        MessageBytes record;
        record.Head(1 + targetSize + 4 + 7 + 1 + 5 + static_cast<u32>(name.size()) + 1 + static_cast<u32>(value.size()),
                    type);
        if (type < 16) record.U32(0);
        return record.U32(target).Text("Walker").U8(2).TextArgument(name).Append(value);
    };
    // The second record assigns nil to sName, which leaves "x" in place, and the third names a
    // variable the model lacks. Both are well formed, so neither may cause a warning.
    Receive(variable(4, agent->GetID(), "nSpeed", MessageBytes().U8(3).U8(9).Get())
                .Append(variable(4, agent->GetID(), "sName", MessageBytes().U8(0).Get()).Get())
                .Append(variable(4, agent->GetID(), "nUnknown", MessageBytes().U8(8).F32(1).Get()).Get())
                .Append(variable(20, 2, "sName", MessageBytes().TextArgument("pilot").Get()).Get())
                .Get());
    pMessages->FlushAIMessages();
    // Sorted shorter names first: sName, then nSpeed.
    const AIInstance* objectInstance = agent->GetAIController()->GetAIInstanceAt(0);
    const AIInstance* userInstance = user->GetAIController()->GetAIInstanceAt(0);
    EXPECT_EQ(objectInstance->GetVariables()[1].GetNumberValue(), 9.0f);
    EXPECT_STREQ(objectInstance->GetVariables()[0].GetStringValue(), "x");
    EXPECT_STREQ(userInstance->GetVariables()[0].GetStringValue(), "pilot");
    EXPECT_EQ(userInstance->GetVariables()[1].GetNumberValue(), 2.0f);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(MessageManagerBufferTest, MalformedRecordsAreDroppedAndTheOthersKept) {
    Object* agent = NewAgent(MakeTracedModel("Walker", {{"onGood", "trace = trace .. 'good;'"}}, {"idle"}));
    const std::vector<u8> good = ToAgent(agent, "onGood", 0, {}).Get();
    // Writes the true size in front of the body, so only the content is wrong and the record after
    // it can still be found.
    const auto withLength = [](const MessageBytes& body) {
        return MessageBytes().U16(static_cast<u32>(body.Get().size())).Append(body.Get()).Get();
    };
    const MessageBytes target = MessageBytes().U32(0).U32(agent->GetID());
    // Each record breaks one rule. The name without its NUL has length 6, which covers just
    // "Walker"; the zero after it is the argument count. The text argument of length 1 ends in
    // 'x', and the kind 6 argument has two of its four value bytes.
    const struct {
        const char* sWhat;
        std::vector<u8> oRecord;
        const char* sWarning;
    } cases[] = {
        {"unknown type", withLength(MessageBytes().U8(3).Append(target.Get()).Text("Walker").U8(0).U8(9).U32(1).U8(0)),
         "unknown message type"},
        {"model name without its NUL",
         withLength(
             MessageBytes().U8(1).Append(target.Get()).U32(6).U8('W').U8('a').U8('l').U8('k').U8('e').U8('r').U8(0)),
         "bad model name"},
        {"model name running past the record",
         withLength(MessageBytes().U8(1).Append(target.Get()).U32(9).U8('W').U8(0).U8(0)), "bad model name"},
        {"no argument count", withLength(MessageBytes().U8(1).Append(target.Get()).Text("Walker")),
         "no argument count"},
        {"unknown argument kind", ToAgent(agent, "onGood", 1, {11}).Get(), "bad argument"},
        {"text argument without its NUL", ToAgent(agent, "onGood", 1, {9, 1, 0, 0, 0, 'x'}).Get(), "bad argument"},
        {"argument running past the record", ToAgent(agent, "onGood", 1, {6, 1, 2}).Get(), "bad argument"},
        {"more arguments announced than present", ToAgent(agent, "onGood", 2, {0}).Get(), "bad argument"},
        {"bytes after the arguments", ToAgent(agent, "onGood", 0, {0}).Get(), "bytes after the arguments"},
        {"event without its handler name",
         withLength(MessageBytes().U8(1).Append(target.Get()).Text("Walker").U8(1).U8(8).F32(1)), "no name"},
        {"handler name with a NUL inside", ToAgent(agent, std::string("on\0Good", 7), 0, {}).Get(), "no name"},
        {"state change with two arguments",
         withLength(MessageBytes().U8(2).Append(target.Get()).Text("Walker").U8(2).TextArgument("idle").U8(0)),
         "wrong argument count"},
        {"variable without its value",
         withLength(MessageBytes().U8(4).Append(target.Get()).Text("Walker").U8(1).TextArgument("nSpeed")),
         "wrong argument count"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sWhat);
        Warnings().clear();
        // The bad record sits between two good ones, so the test sees both that it is dropped and
        // that reading resumes at the right byte after it.
        Receive(MessageBytes().Append(good).Append(c.oRecord).Append(good).Get());
        // The queue is compared before the flush, which empties it.
        EXPECT_EQ(Bytes(pMessages->GetMainQueue()), MessageBytes().Append(good).Append(good).Get());
        EXPECT_EQ(Warnings(), std::vector<std::string>{std::string("AI message record dropped: ") + c.sWarning});
        pMessages->FlushAIMessages();
        EXPECT_EQ(TakeTrace(), "good;good;");
    }

    // A length running past the buffer: what follows cannot be found any more.
    Warnings().clear();
    // The length announces 200 bytes where 36 remain. The dropped rest is 2 for the length, 1 for
    // the type and 35 for the good record behind them, which gives the 38 in the warning.
    Receive(MessageBytes().Append(good).U16(200).U8(1).Append(good).Get());
    EXPECT_EQ(Bytes(pMessages->GetMainQueue()), good);
    EXPECT_EQ(Warnings(), std::vector<std::string>{"AI message records dropped: record cut short (38 bytes)"});
}

// The record table read independently: whether bytes form one well-formed record, and where its
// object references lie.
bool IsWellFormed(const std::vector<u8>& r, std::vector<size_t>& references) {
    auto u32At = [&](size_t i) { return u32(r[i]) | u32(r[i + 1]) << 8 | u32(r[i + 2]) << 16 | u32(r[i + 3]) << 24; };
    // The length n counts the closing NUL, so a name takes 1 to 255 bytes, has no other zero in it
    // and ends with one.
    auto isName = [&](size_t at, u32 n) {
        if (n < 1 || n > 255 || at + n > r.size()) return false;
        for (u32 k = 0; k + 1 < n; ++k)
            if (r[at + k] == 0) return false;
        return r[at + n - 1] == 0;
    };
    if (r.size() < 3) return false;
    const u8 type = r[2];
    size_t i;
    if (type == 1 || type == 2 || type == 4)
        i = 11;
    else if (type == 17 || type == 18 || type == 20 || type == 34)
        i = 7;
    else
        return false;
    // The bounds test has to come first, because u32At reads four bytes without checking.
    if (i + 4 > r.size() || !isName(i + 4, u32At(i))) return false;
    i += 4 + u32At(i);
    if (i >= r.size()) return false;
    const u32 count = r[i++];
    // State changes carry just the state name, and variables a name and a value. Zero stands for
    // the remaining types, which take any count from one up.
    const u32 wanted = (type == 2 || type == 18) ? 1 : (type == 4 || type == 20) ? 2 : 0;
    if (count == 0 || (wanted && count != wanted)) return false;
    for (u32 a = 0; a < count; ++a) {
        if (i >= r.size()) return false;
        const u8 kind = r[i];
        // Whole sizes with the kind byte counted, so nil takes 1 and a 32-bit value 5. The 0 for
        // kind 9 is not used, as text carries its own length.
        static const size_t sizes[] = {1, 2, 2, 2, 3, 3, 5, 5, 5, 0, 5};
        if (kind > 10) return false;
        if (kind == 9) {
            if (i + 5 > r.size()) return false;
            const u32 n = u32At(i + 1);
            // Subtracting is safe after the check above and keeps a huge n out of any addition.
            if (n > r.size() - i - 5) return false;
            // The first argument has to be a proper name. Later texts are looser: they may have
            // length 0 or zeros inside, as long as a non-empty one ends in a NUL.
            if (a == 0 ? !isName(i + 5, n) : (n > 0 && r[i + 5 + n - 1] != 0)) return false;
            i += 5 + n;
        } else {
            if (a == 0 || i + sizes[kind] > r.size()) return false;
            if (kind == 10) references.push_back(i + 1);
            i += sizes[kind];
        }
    }
    // Bytes left over after the last argument make the record malformed too.
    return i == r.size();
}

// A random record of any type with random arguments, well formed.
std::vector<u8> RandomRecord(std::mt19937& random, const std::vector<u32>& objects) {
    auto pick = [&](u32 n) { return static_cast<u32>(random() % n); };
    static const u8 types[] = {1, 2, 4, 17, 18, 20, 34};
    const u8 type = types[pick(7)];
    MessageBytes body;
    body.U8(type);
    if (type < 16)
        body.U32(0).U32(objects[pick(static_cast<u32>(objects.size()))]);
    else
        body.U32(pick(3));
    body.Text(pick(2) ? "Walker" : "Pilot");
    const u32 count = type == 2 || type == 18 ? 1 : type == 4 || type == 20 ? 2 : 1 + pick(6);
    body.U8(count).TextArgument(pick(2) ? "onAny" : "idle");
    for (u32 a = 1; a < count; ++a) {
        const u8 kind = static_cast<u8>(pick(11));
        body.U8(kind);
        // Value sizes without the kind byte, which is already written, so they are one less than
        // in IsWellFormed. Kind 9 is handled apart.
        static const u32 sizes[] = {0, 1, 1, 1, 2, 2, 4, 4, 4, 0, 4};
        if (kind == 9) {
            body.Text(std::string(pick(5), 'q'));
        } else {
            for (u32 b = 0; b < sizes[kind]; ++b) body.U8(pick(256));
        }
    }
    return MessageBytes().U16(static_cast<u32>(body.Get().size())).Append(body.Get()).Get();
}

// Compares the queue byte for byte with what IsWellFormed accepts, over 3000 rounds of one to four
// damaged records. The fixed seed makes a failing round repeat.
TEST_F(MessageManagerBufferTest, RandomAndMutatedRecordsQueueExactlyTheWellFormedOnes) {
    Object* agent = NewAgent(MakeTracedModel("Walker", {{"onAny", ""}}, {"idle"}));
    NewUser(1, MakeTracedModel("Pilot", {{"onAny", ""}}, {"idle"}));
    std::mt19937 random(39);
    u32 dropped = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::vector<u8>> records;
        for (u32 n = 1 + random() % 4; n > 0; --n) records.push_back(RandomRecord(random, {agent->GetID(), 0, 77}));
        std::vector<u8> input;
        for (const auto& record : records) input.insert(input.end(), record.begin(), record.end());
        // One to three bytes overwritten, or the buffer cut short.
        if (random() % 8 == 0) {
            input.resize(random() % input.size());
        } else {
            for (u32 n = 1 + random() % 3; n > 0; --n) input[random() % input.size()] = static_cast<u8>(random());
        }

        std::vector<u8> expected;
        // Cuts the damaged input by its length fields, as a receiver must. An overwritten length
        // shifts the later boundaries, so what follows may be read as quite different records. A
        // length running past the end stops the reading, and the rest is not counted in dropped.
        for (size_t at = 0; at + 2 <= input.size();) {
            const size_t size = 2 + (input[at] | (input[at + 1] << 8));
            if (at + size > input.size()) break;
            std::vector<u8> record(input.begin() + at, input.begin() + at + size);
            at += size;
            std::vector<size_t> references;
            if (!IsWellFormed(record, references)) {
                ++dropped;
                continue;
            }
            // Object references from outside are cleared.
            for (size_t at : references) std::fill(record.begin() + at, record.begin() + at + 4, 0);
            expected.insert(expected.end(), record.begin(), record.end());
        }
        // Clears what the previous round left, so the queue holds this round's records alone.
        pMessages->Reset();
        Receive(input);
        const std::vector<u8> queued = Bytes(pMessages->GetMainQueue());
        ASSERT_EQ(queued, expected) << "round " << round;
        // Delivers the survivors as well, so that random but well-formed values also pass through
        // dispatch. The trace is thrown away, as only the queue is checked.
        pMessages->FlushAIMessages();
        TakeTrace();
    }
    // Guards against a test that proves nothing: if the damage seldom made a record malformed, the
    // rounds would pass without trying the rejection rules.
    EXPECT_GT(dropped, 1000u);
}

}  // namespace
