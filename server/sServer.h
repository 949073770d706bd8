// kestrava-server: the development game server. Sessions, the message handler table and the
// event log that the end-to-end tests read. Pairs with sServer.cpp (connections, log),
// sHandlers.cpp (login, keep-alive) and the world handlers that register themselves.
#pragma once

#include <atomic>   // Required for: Session state read by the keep-alive timer
#include <cstdint>  // Required for: uint8_t, uint16_t, uint32_t
#include <memory>   // Required for: std::shared_ptr
#include <mutex>    // Required for: std::mutex
#include <string>   // Required for: std::string
#include <vector>   // Required for: std::vector

#include "net/sMessages.h"  // Required for: MessageId, msg::
#include "platform/platform.h"

namespace server {

struct Options {
    std::string listenAddress = "127.0.0.1";
    uint16_t port = 443;       // 0 picks a free port; the log line "listening ADDR:PORT" names it
    std::string accountsFile;  // empty: the one built-in account "demo" / "demo"
    uint32_t seed = 1;         // the galaxy
    uint32_t stars = 2000;
    std::string settingsFile;      // kestrava.ini for the salt and the scramble key; empty: defaults
    std::string logFile;           // empty: stdout
    uint32_t keepaliveMs = 30000;  // 0: no keep-alives
};
const Options& ServerOptions();

enum class SessionState { AwaitingRequest, AwaitingReply, LoggedIn, Closing };

// One client connection, served by a thread of its own. Handlers run on that thread, one
// message at a time; Send may be called from any thread.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(plat::Socket socket, int id);
    ~Session();

    void Send(uint8_t type, uint8_t subtype, const std::string& payload);  // no-op once closing
    void Send(MessageId id, const std::string& payload) { Send(id.type, id.subtype, payload); }
    // Stops sending and ends the connection gracefully: what was sent still arrives, then the
    // end of the stream; the thread ends when the client has closed its side.
    void Close();

    int Id() const { return id_; }
    SessionState State() const { return state_; }
    bool LoggedIn() const { return state_ == SessionState::LoggedIn; }
    std::string Login() const;  // the account, once logged in

    // For the login handlers.
    void SetState(SessionState state) { state_ = state; }
    void SetLogin(const std::string& login);
    std::string challenge;  // the text sent with msg::kLoginChallenge; touched only by the session thread

    plat::Socket Socket() const { return socket_; }
    // Seconds since Close, for dropping a peer that never closes its side; -1 while open.
    int SecondsClosing() const;

private:
    plat::Socket socket_;
    int id_;
    std::atomic<SessionState> state_{SessionState::AwaitingRequest};
    std::atomic<int64_t> closedAtMs_{-1};
    std::mutex sendLock_;  // one frame at a time
    mutable std::mutex loginLock_;
    std::string login_;
};

// Called on the session thread for each complete message (type,subtype) whose handler is set,
// after the line "request T,S" is logged. Messages without a handler are logged as
// "unhandled T,S" and otherwise ignored. Only msg::kLoginType and msg::kLinkType reach a handler
// before the login is accepted; any other message first gets msg::kAuthFailure and the connection
// is closed, so the world handlers may assume a logged-in session.
using Handler = void (*)(Session& session, const std::string& payload);
void RegisterHandler(MessageId id, Handler handler);  // a later call replaces
// Runs once after the options are read and before the first connection (e.g. to make the galaxy).
using StartupHook = void (*)(const Options& options);
void RegisterStartupHook(StartupHook hook);

// File-level registration for handler files:
// `static server::HandlerRegistration r(msg::kOwnPlanetsRequest, &OnX);`
struct HandlerRegistration {
    HandlerRegistration(MessageId id, Handler handler) { RegisterHandler(id, handler); }
};
struct StartupRegistration {
    explicit StartupRegistration(StartupHook hook) { RegisterStartupHook(hook); }
};

// One line per event, flushed at once, e.g. "login ok demo", "request 2,3", "disconnect demo".
void LogEvent(const std::string& line);

// The session logged in with this account, or null.
std::shared_ptr<Session> FindSession(const std::string& login);
// Makes this session the one of its account (the caller has set its login); returns the one it
// replaces, or null.
std::shared_ptr<Session> ClaimAccount(const std::shared_ptr<Session>& session);

struct Account {
    std::string login;  // Windows-1251 bytes, as typed in the client
    std::string password;
    bool blocked = false;
};
const Account* FindAccount(const std::string& login);  // null when unknown
const std::string& LoginSalt();                        // the plain salt, from the same setting as the client's

// The steps of the program, apart so that a fuzz target can serve one connection in-process.
int Configure(int argc, char** argv);  // options, log, settings, accounts; 0 or the exit code
void RunStartupHooks();
// What each connection's thread does: reads frames and answers them until the peer closes.
void ServeConnection(std::shared_ptr<Session> session);
int RunServer(int argc, char** argv);  // Configure, listen, then accept for ever

// Parses the accounts file text: one account a line, "login password [blocked]"; blank lines
// and lines starting with '#' are skipped.
std::vector<Account> ParseAccounts(const std::string& text);

}  // namespace server
