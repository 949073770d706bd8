// kestrava-server: the development game server. Sessions, the message handler table and the
// event log that the end-to-end tests read. Its units, each a file: sServer.cpp (the accept loop,
// reading and dispatch), sSession.cpp (sessions), sEventLog.cpp (the log), sConnectionLimits.cpp
// (what one peer may hold), sTimer.cpp (the timer), sOptions.cpp (the command line, the accounts),
// sharing sServerUnits.h; sHandlers.h (the handlers, named in the table by sWiring.cpp) and
// sLimits.h (the log's budget, the guessing throttle).
#pragma once

#include <atomic>   // Required for: Session state read by the keep-alive timer
#include <cstdint>  // Required for: uint8_t, uint16_t, uint32_t
#include <memory>   // Required for: std::shared_ptr
#include <string>   // Required for: std::string
#include <vector>   // Required for: std::vector

#include "data/sLock.h"     // Required for: Mutex, GUARDED_BY, REQUIRES
#include "net/sMessages.h"  // Required for: MessageId, msg::
#include "platform/platform.h"

namespace server {

struct Options {
    std::string listenAddress = "127.0.0.1";
    uint16_t port = 443;       // 0 picks a free port; the log line "listening ADDR:PORT" names it
    std::string accountsFile;  // empty: the one built-in account "demo" / "demo"
    uint32_t seed = 1;         // the galaxy
    uint32_t stars = 2000;
    uint32_t radius = 31000;       // map units round the middle of the map that the stars fill
    std::string shape = "spiral";  // how they lie: "spiral" (a core, arms, clusters, voids) or "disc" (evenly)
    std::string settingsFile;      // kestrava.ini for the salt and the scramble key; empty: defaults
    std::string logFile;           // empty: stdout; a file is appended to, and rotated at logMaxMb
    uint32_t logMaxMb = 64;        // past this the file becomes FILE.1 (replacing the older one) and a new one starts
    uint32_t keepaliveMs = 30000;  // 0: no keep-alives
    // What one peer may hold or cost; docs/kestrava-server.md says why each is what it is.
    uint32_t loginDeadlineMs = 5000;   // from the connection to the accepted login; 0: none
    uint32_t maxConnections = 16000;   // open at once in all, further bounded by the descriptor limit
    uint32_t maxPerAddress = 32;       // open at once from one IPv4 address
    uint32_t guessFreeFailures = 3;    // login attempts at an account, or failures of an address, answered at once
    uint32_t guessDelayMs = 250;       // an address's first delay, doubling with each further failure
    uint32_t guessCeilingMs = 4000;    // its longest delay
    uint32_t guessIntervalMs = 1000;   // an account's turns past the free attempts, whatever the addresses
    uint32_t turnsFullHoldMs = 10000;  // an attempt past the account's queue is held this long, then refused
    uint32_t stallMs = 120000;         // a frame not out this long after its send began ends the session
    uint32_t logLinesPerSecond = 50;   // per address, after a burst of four seconds' worth
    uint32_t logReportMs = 60000;      // lines skipped by the budget are told at least this often
    uint32_t maxOrders = 100;          // probe orders under way per account
    uint32_t maxProbes = 10000;        // probes in one order
    // Behaviours the protocol allows a game server, for the client's tests: requests of these
    // pairs (type * 256 + subtype) are logged and left unanswered; each account's first map
    // request is answered and its later ones are not; the challenge comes again after the login.
    std::vector<uint16_t> unanswered;
    bool mapOnce = false;
    bool rechallenge = false;
};
const Options& ServerOptions();

enum class SessionState { AwaitingRequest, AwaitingReply, LoggedIn, Closing };

// One client connection, served by a thread of its own. Handlers run on that thread, one
// message at a time; Send may be called from any thread.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(plat::Socket socket, int id);
    ~Session();

    // Waits for a slow reader; a frame that has not gone out within the stall limit in all (bytes
    // that trickle out do not restart it) is ended by the timer, and the session with it. A no-op
    // once closing.
    void Send(uint8_t type, uint8_t subtype, const std::string& payload);
    void Send(MessageId id, const std::string& payload) { Send(id.type, id.subtype, payload); }
    // Never waits, from any thread (the timer's keep-alives): the frame goes out now as far as the
    // socket takes it, or after the frame being sent; the rest of a frame cut short goes first
    // next time. Dropped when the session is closing or much is already waiting.
    void Post(MessageId id);
    // Stops sending and ends the connection gracefully: what was sent still arrives, then the
    // end of the stream; the thread ends when the client has closed its side.
    void Close();

    // Before the login: a best-effort notice that never waits for the peer, then Close. For an
    // older session of an account that a new login replaces, which may have stopped reading.
    void Kick(MessageId notice);
    // How long the frame being sent (or a posted one cut short) has waited to go out; 0 while none.
    int64_t StalledMs(int64_t nowMs) const;

    int Id() const { return id_; }
    const std::string& PeerAddress() const { return peerAddress_; }  // dotted IPv4, "-" when unknown
    const std::string& Peer() const { return peer_; }                // address:port, for the log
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
    int64_t OpenedMs() const { return openedMs_; }
    // Counted in the limits per address and in all until it is destroyed (set by the accept loop).
    void SetCounted() { counted_ = true; }
    std::atomic<bool> cutOff{false};  // the timer shut it down (deadline, closing grace or stall)
    // A login reply is being answered (its turn, its delay): the login deadline leaves it alone,
    // so that a slow link gets its refusal rather than a cut.
    std::atomic<bool> answerPending{false};

private:
    plat::Socket socket_;
    int id_;
    std::string peerAddress_, peer_;
    int64_t openedMs_;
    bool counted_ = false;
    std::atomic<SessionState> state_{SessionState::AwaitingRequest};
    std::atomic<int64_t> closedAtMs_{-1};
    Mutex sendLock_;                                            // one waiting sender at a time
    bool PutOut(const std::string& bytes) REQUIRES(sendLock_);  // with sending_ set
    mutable Mutex outLock_;                                     // the two below; never held while waiting on the peer
    bool sending_ GUARDED_BY(outLock_) = false;                 // a waiting sender is putting out a frame
    std::string queued_ GUARDED_BY(outLock_);                   // what a sender that does not wait left for later
    std::atomic<int64_t> waitingSinceMs_{-1};                   // when the frame being put out began, -1 when none
    mutable Mutex loginLock_;
    std::string login_ GUARDED_BY(loginLock_);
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
void RegisterStartupHook(StartupHook hook);  // once each: a hook given again is not run twice
// Fills the table and the startup hooks, by name, in one place (sWiring.cpp); Configure calls it.
void WireServer();

// One line per event, flushed at once, e.g. "login ok demo", "request 2,3", "disconnect demo",
// after the UTC time and the peer ("address:port", or "-" for the server's own lines): on a session
// thread the line is that session's; lines of a peer are limited by its LineBudget. Texts from the
// wire go through LogText (sLimits.h) first.
void LogEvent(const std::string& line);
void LogEvent(const Session& session, const std::string& line);  // from another thread
// What an account's owner or the operator must be able to find later (a login accepted, a known
// account refused, a kick, an order refused): limited by a budget of their own, which the
// ordinary lines of the same peer cannot use up.
void LogSecurityEvent(const std::string& line);
void LogSecurityEvent(const Session& session, const std::string& line);

// The guessing throttle (sLimits.h): how long a login attempt at this known account waits for
// its turn before its digest is looked at (-1: not taken); how long to wait before refusing a
// failed login; and the success that clears the counts.
int64_t LoginTurn(const Session& session, const std::string& account);
int64_t LoginFailed(const Session& session, const std::string& account);
void LoginSucceeded(const Session& session, const std::string& account);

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
std::vector<std::string> AccountLogins();              // in the order of the accounts file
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
