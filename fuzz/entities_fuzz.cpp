// Every entity reader behind every reply form, as the REST operations and the synchronisation use them: a
// reply of any shape is either read or refused with one of the project's errors (never another exception,
// never a crash). The first byte picks the entity, the second the reply form, the rest is the body.

#include "core/utils/errors.h"
#include "data/datasources/remote/reply_body.h"
#include "data/datasources/remote/reply_forms.h"
#include "domain/entities/app_notification.h"
#include "domain/entities/chat.h"
#include "domain/entities/chat_actions.h"
#include "domain/entities/chat_member.h"
#include "domain/entities/chat_peer.h"
#include "domain/entities/chat_square.h"
#include "domain/entities/checkin.h"
#include "domain/entities/event.h"
#include "domain/entities/message.h"
#include "domain/entities/message_reaction.h"
#include "domain/entities/message_sender.h"
#include "domain/entities/point.h"
#include "domain/entities/point_contact.h"
#include "domain/entities/search_result.h"
#include "domain/entities/system_event_data.h"
#include "domain/entities/user.h"
#include "domain/entities/wallet.h"
#include "domain/entities/wallet_transaction.h"

#include "fuzz_input.h"

#include <functional>

using namespace moxil;
using Json = nlohmann::json;

namespace {

template<typename E>
void readAll(const Json &list)
{
    (void)replyform::entities<E>(list);
}

template<typename E>
void readOne(const Json &object)
{
    (void)E::fromJson(object);
}

// Entities that can be written back are written and read again: what the cache stores must read back.
template<typename E>
void roundTrip(const Json &object)
{
    const E entity = E::fromJson(object);
    (void)E::fromJson(Json::parse(entity.toJson().dump()));
}

using Reader = void (*)(const Json &);

const Reader readers[] = {
    readOne<AppNotification>, readOne<Chat>, readOne<ChatActions>, readOne<ChatMember>, readOne<ChatPeer>,
    readOne<ChatSquare>, readOne<Checkin>, readOne<Event>, readOne<Message>, readOne<MessageReaction>,
    readOne<MessageSender>, readOne<Point>, readOne<PointContact>, readOne<ChatHit>, readOne<UserHit>,
    readOne<PointHit>, readOne<SearchResultDto>, readOne<SystemSquare>, readOne<SystemEventData>, readOne<User>,
    readOne<Wallet>, readOne<WalletTransaction>, roundTrip<Message>, roundTrip<Chat>, roundTrip<Point>, roundTrip<User>, readAll<Message>,
    readAll<Chat>, readAll<Point>, readAll<AppNotification>, readAll<WalletTransaction>, readAll<ChatMember>,
};

using Form = std::function<Json(const Json &)>;

const Form forms[] = {
    [](const Json &body) { return body; },
    replyform::payloadOrBody,
    replyform::payload,
    replyform::objectPayload,
    replyform::listOrEmpty,
    replyform::listWhenPresent,
    replyform::listIfList,
    replyform::listRequired,
    replyform::listFromObjectOrBody,
    replyform::listBody,
    [](const Json &body) { return replyform::messagesList(body); },
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    const Reader reader = readers[input.byte() % std::size(readers)];
    const Form &form = forms[input.byte() % std::size(forms)];
    try {
        const Json body = replybody::decode(input.rest());
        reader(form(body));
    } catch (const MoxilError &) {
    }
    return 0;
}
