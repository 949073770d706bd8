// The login exchange and the keep-alive answer of kestrava-server, one handler per message.
// Pairs with sHandlers.h; sWiring.cpp puts them in the table.
#include <chrono>  // Required for: the guessing delay
#include <thread>  // Required for: std::this_thread::sleep_for

#include "net/sLoginDigest.h"        // Required for: LoginDigest
#include "net/sMessages.h"           // Required for: msg::
#include "platform/posix/sockets.h"  // Required for: RandomBytes (the challenge)
#include "server/sLimits.h"          // Required for: LogText
#include "server/sHandlers.h"
#include "server/sServer.h"

namespace {

using server::Session;
using server::SessionState;

// 16 hex digits from the system's random source, so that no challenge tells the next; empty when
// the source fails (then no login on this connection).
std::string NewChallenge() {
    unsigned char bytes[8];
    if (!posix::RandomBytes(bytes, sizeof bytes)) return std::string();
    const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const unsigned char b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 15]);
    }
    return text;
}

// A refusal of a known account is a security event, logged on its own budget.
void Refuse(Session& session, MessageId refusal, const std::string& login, bool known) {
    const std::string line = "refuse 1," + std::to_string(refusal.subtype) + " " + server::LogText(login);
    if (known)
        server::LogSecurityEvent(line);
    else
        server::LogEvent(line);
    session.Send(refusal, "");
    session.Close();
}

// A failed login: after a few of them for the account or from the address, the refusal waits,
// so that guessing is slow. The wait is this session's thread's alone; its connection stays
// counted meanwhile, which bounds the guesses one address has in flight.
void RefuseFailure(Session& session, MessageId refusal, const std::string& login, const server::Account* account) {
    const int64_t delay = server::LoginFailed(session, account == nullptr ? std::string() : account->login);
    if (delay > 0) {
        server::LogEvent("slow " + std::to_string(session.Id()) + " " + std::to_string(delay) + " ms");
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    }
    Refuse(session, refusal, login, account != nullptr);
}

}  // namespace

namespace server {

// The login request, "3". One challenge per connection: a repeated request gets the same one, so
// that one connection cannot ask for a run of them.
void OnLoginRequest(Session& session, const std::string&) {
    if (session.LoggedIn()) return;
    if (session.challenge.empty()) session.challenge = NewChallenge();
    if (session.challenge.empty()) {
        server::LogEvent("no challenge: the random source failed");
        session.Close();
        return;
    }
    session.SetState(SessionState::AwaitingReply);
    session.Send(msg::kLoginChallenge, session.challenge);
    server::LogEvent("challenge " + std::to_string(session.Id()));
}

// The login reply: login "#" digest "#0", digest = MD5(password ":" login "=" challenge "-" salt).
void OnLoginReply(Session& session, const std::string& payload) {
    if (session.LoggedIn()) return;
    // From here the peer is owed an answer, however long its turn and delay take.
    session.answerPending = true;
    // The login may itself hold '#': the digest and the flag are the last two fields.
    const size_t flag = payload.rfind('#');
    const size_t digestStart =
        flag == std::string::npos || flag == 0 ? std::string::npos : payload.rfind('#', flag - 1);
    if (digestStart == std::string::npos) {
        RefuseFailure(session, msg::kUnknownLogin, "-", nullptr);
        return;
    }
    const std::string login = payload.substr(0, digestStart);
    const std::string digest = payload.substr(digestStart + 1, flag - digestStart - 1);
    const server::Account* account = server::FindAccount(login);
    if (account == nullptr) {
        RefuseFailure(session, msg::kUnknownLogin, login, nullptr);
        return;
    }
    // Its turn comes before the digest is looked at, so that a right one is not told sooner.
    const int64_t turn = server::LoginTurn(session, login);
    if (turn < 0) {
        // Refused for load: no verdict on the digest. The connection is held a while first, so that
        // a guesser's next attempt cannot follow at once (the client waits longer for its answer),
        // then told as the server dropping it rather than left to guess at a silent close.
        server::LogSecurityEvent("turns full " + std::to_string(session.Id()) + " " + login);
        std::this_thread::sleep_for(std::chrono::milliseconds(server::ServerOptions().turnsFullHoldMs));
        session.Send(msg::kAuthFailure, "");
        session.Close();
        return;
    }
    if (turn > 0) {
        server::LogEvent("turn " + std::to_string(session.Id()) + " " + std::to_string(turn) + " ms");
        std::this_thread::sleep_for(std::chrono::milliseconds(turn));
    }
    // Without a challenge of this connection no digest can be right.
    const std::string expected = LoginDigest(login, account->password, session.challenge, server::LoginSalt());
    if (session.State() != SessionState::AwaitingReply || digest != expected) {
        RefuseFailure(session, msg::kWrongDigest, login, account);
        return;
    }
    server::LoginSucceeded(session, login);
    server::LogSecurityEvent("digest ok " + login);
    // Blocked is told only to whoever knows the password.
    if (account->blocked) {
        Refuse(session, msg::kLoginBlocked, login, true);
        return;
    }
    session.SetLogin(login);
    session.SetState(SessionState::LoggedIn);
    if (const auto previous = server::ClaimAccount(session.shared_from_this())) {
        // The older session may have stopped reading: this login must not wait for it.
        server::LogSecurityEvent("kick " + login + " " + std::to_string(previous->Id()));
        previous->Kick(msg::kRepeatedAuth);
    }
    session.Send(msg::kLoginAccepted, "");
    server::LogSecurityEvent("login ok " + login);
    if (server::ServerOptions().rechallenge) {
        // The protocol lets a challenge come at any time; the reply to this one gets no verdict.
        session.Send(msg::kLoginChallenge, session.challenge);
        server::LogEvent("challenge again " + std::to_string(session.Id()));
    }
}

// The client's answer to our keep-alive; nothing more to do.
void OnKeepAliveAnswer(Session&, const std::string&) {}

}  // namespace server
