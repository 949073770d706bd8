// What the units of kestrava-server share beside sServer.h: the clock, and the steps the accept
// loop, the timer and Configure take of each other's units. Pairs with sServer.cpp (the accept
// loop, reading and dispatch, the handler table), sSession.cpp (sessions and their sends),
// sEventLog.cpp (the log), sConnectionLimits.cpp (what one peer may hold), sTimer.cpp (the timer)
// and sOptions.cpp (the command line and the accounts).
#pragma once

#include <cstdint>  // Required for: int64_t, uint8_t, uint32_t
#include <memory>   // Required for: std::shared_ptr
#include <string>   // Required for: std::string
#include <vector>   // Required for: std::vector

#include "server/sServer.h"  // Required for: Session, Options

namespace server {

int64_t NowMs();                                      // the steady clock
std::string PairText(uint8_t type, uint8_t subtype);  // "T,S" for the log

// The event log (sEventLog.cpp). OpenLog opens the file of the options and makes the budgets: 0, or
// the usage code when the file cannot be written. The lines this thread logs are that session's
// (null: the server's own).
int OpenLog(const Options& options);
void SetLogSession(const Session* session);
void TellSkipped();  // the lines the budgets skipped that no later line told
void PruneLogBudgets(int64_t nowMs);

// Sessions (sSession.cpp): every open connection, and the logged-in one of each account.
void AddSession(const std::shared_ptr<Session>& session);
std::vector<std::shared_ptr<Session>> LiveSessions();                                 // forgets the ended ones
void ForgetLogin(const std::shared_ptr<Session>& session, const std::string& login);  // if still its account's

// The limits of one peer (sConnectionLimits.cpp).
void MakeLimits(const Options& options, const std::vector<std::string>& accounts);
// Takes the descriptors the system allows and bounds the connections in all by them; says so
// when they are fewer than one address's share.
void FitConnectionsToDescriptors(const Options& options);
uint32_t MaxConnections();
std::string Admit(Session& session);  // counts a new connection; empty when it may stay, else why not
void Release(const std::string& address);
void PruneLimits(int64_t nowMs);

// The timer (sTimer.cpp): cuts, keep-alives, the log's reports, what the limits forget.
void TimerLoop();

// The command line (sOptions.cpp).
int Usage(const char* problem);  // says what was wrong and how to call; the exit code
size_t AccountCount();

}  // namespace server
