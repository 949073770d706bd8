// The login exchange and the keep-alive answer of kestrava-server, one handler per message.
// Pairs with sServer.h; the world data handlers register themselves in files of their own.
#include <random>  // Required for: the challenge text

#include "data/sDataUnit.h"  // Required for: MD5String
#include "server/sServer.h"

namespace {

using server::Session;
using server::SessionState;

std::string NewChallenge()
{
    static std::mutex lock;
    static std::mt19937_64 generator{std::random_device{}()};
    std::lock_guard<std::mutex> guard(lock);
    const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (uint64_t v = generator(), i = 0; i < 16; ++i, v >>= 4) text.push_back(digits[v & 15]);
    return text;
}

void Refuse(Session& session, uint8_t subtype, const std::string& login)
{
    server::LogEvent("refuse 1," + std::to_string(subtype) + " " + login);
    session.Send(1, subtype, "");
    session.Close();
}

// (1,1) "3": the login request. Each one gets a new challenge.
void OnLoginRequest(Session& session, const std::string&)
{
    if (session.LoggedIn()) return;
    session.challenge = NewChallenge();
    session.SetState(SessionState::AwaitingReply);
    session.Send(1, 1, session.challenge);
    server::LogEvent("challenge " + std::to_string(session.Id()));
}

// (1,2) login "#" digest "#0", digest = MD5(password ":" login "=" challenge "-" salt).
void OnLoginReply(Session& session, const std::string& payload)
{
    if (session.LoggedIn()) return;
    // The login may itself hold '#': the digest and the flag are the last two fields.
    const size_t flag = payload.rfind('#');
    const size_t digestStart = flag == std::string::npos || flag == 0 ? std::string::npos : payload.rfind('#', flag - 1);
    if (digestStart == std::string::npos) {
        Refuse(session, 2, "-");
        return;
    }
    const std::string login = payload.substr(0, digestStart);
    const std::string digest = payload.substr(digestStart + 1, flag - digestStart - 1);
    const server::Account* account = server::FindAccount(login);
    if (account == nullptr) {
        Refuse(session, 2, login);
        return;
    }
    // Without a challenge of this connection no digest can be right.
    const std::string expected =
        MD5String(account->password + ":" + login + "=" + session.challenge + "-" + server::LoginSalt());
    if (session.State() != SessionState::AwaitingReply || digest != expected) {
        Refuse(session, 4, login);
        return;
    }
    server::LogEvent("digest ok " + login);
    // Blocked is told only to whoever knows the password.
    if (account->blocked) {
        Refuse(session, 5, login);
        return;
    }
    session.SetLogin(login);
    session.SetState(SessionState::LoggedIn);
    if (const auto previous = server::ClaimAccount(session.shared_from_this())) {
        server::LogEvent("kick " + login + " " + std::to_string(previous->Id()));
        previous->Send(255, 1, "");
        previous->Close();
    }
    session.Send(1, 0, "");
    server::LogEvent("login ok " + login);
}

// (255,2) from the client answers our keep-alive; nothing more to do.
void OnKeepAliveAnswer(Session&, const std::string&) {}

const server::HandlerRegistration loginRequest(1, 1, &OnLoginRequest);
const server::HandlerRegistration loginReply(1, 2, &OnLoginReply);
const server::HandlerRegistration keepAlive(255, 2, &OnKeepAliveAnswer);

}  // namespace
