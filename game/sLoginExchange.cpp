// The login exchange of game/sLoginExchange.h: the program state of a connection, the challenge
// answer, the requests after acceptance and the refusal texts. Runs on the socket thread.
#include "game/sLoginExchange.h"

#include "config/sSettings.h"    // Required for: LoginSaltPlain
#include "data/sLog.h"           // Required for: LogEvent
#include "game/sGameUnit.h"      // Required for: ClaimMapRequestLocked, SendMapRequest
#include "game/sProgramState.h"  // Required for: ScreenMode, BusyState
#include "game/sWorldModel.h"    // Required for: MapLock, Stars, MapBuffer, MapDay, StatusText, the login
#include "net/sDispatch.h"       // Required for: EndConnectionAfterVerdict
#include "net/sLoginDigest.h"    // Required for: LoginDigest
#include "net/sMessages.h"       // Required for: msg::
#include "net/sNetTread.h"       // Required for: SendCommand, ShowLinkMessage, AwaitAnswer, AnswerCame

namespace {

// "игрок не найден. Введите правильный логин (Не ник)!"
const char kUnknownLogin[] = "\xE8\xE3\xF0\xEE\xEA \xED\xE5 \xED\xE0\xE9\xE4\xE5\xED. \xC2\xE2\xE5\xE4\xE8\xF2\xE5 "
                             "\xEF\xF0\xE0\xE2\xE8\xEB\xFC\xED\xFB\xE9 \xEB\xEE\xE3\xE8\xED (\xCD\xE5 \xED\xE8\xEA)!";
// "не правильный MD5. Логин или пароль указан в неправильном регистре!"
const char kWrongDigest[] =
    "\xED\xE5 \xEF\xF0\xE0\xE2\xE8\xEB\xFC\xED\xFB\xE9 MD5. \xCB\xEE\xE3\xE8\xED \xE8\xEB\xE8 "
    "\xEF\xE0\xF0\xEE\xEB\xFC \xF3\xEA\xE0\xE7\xE0\xED \xE2 \xED\xE5\xEF\xF0\xE0\xE2\xE8\xEB\xFC"
    "\xED\xEE\xEC \xF0\xE5\xE3\xE8\xF1\xF2\xF0\xE5!";
// "блокирован за нарушения правил. Даже если вы нарушили правила и вас заблокировали всегда
// есть возможность начать все сначала и играть честно!"
const char kBlocked[] = "\xE1\xEB\xEE\xEA\xE8\xF0\xEE\xE2\xE0\xED \xE7\xE0 \xED\xE0\xF0\xF3\xF8\xE5\xED\xE8\xFF "
                        "\xEF\xF0\xE0\xE2\xE8\xEB. \xC4\xE0\xE6\xE5 \xE5\xF1\xEB\xE8 \xE2\xFB \xED\xE0\xF0\xF3\xF8"
                        "\xE8\xEB\xE8 \xEF\xF0\xE0\xE2\xE8\xEB\xE0 \xE8 \xE2\xE0\xF1 \xE7\xE0\xE1\xEB\xEE\xEA\xE8"
                        "\xF0\xEE\xE2\xE0\xEB\xE8 \xE2\xF1\xE5\xE3\xE4\xE0 \xE5\xF1\xF2\xFC \xE2\xEE\xE7\xEC\xEE"
                        "\xE6\xED\xEE\xF1\xF2\xFC \xED\xE0\xF7\xE0\xF2\xFC \xE2\xF1\xE5 \xF1\xED\xE0\xF7\xE0\xEB"
                        "\xE0 \xE8 \xE8\xE3\xF0\xE0\xF2\xFC \xF7\xE5\xF1\xF2\xED\xEE!";
// "сервер разрывает соединение (сбой авторизации)"
const char kAuthFailure[] = "\xF1\xE5\xF0\xE2\xE5\xF0 \xF0\xE0\xE7\xF0\xFB\xE2\xE0\xE5\xF2 \xF1\xEE\xE5\xE4\xE8\xED\xE5"
                            "\xED\xE8\xE5 (\xF1\xE1\xEE\xE9 \xE0\xE2\xF2\xEE\xF0\xE8\xE7\xE0\xF6\xE8\xE8)";
// "сервер разрывает соединение (повторная авторизация)"
const char kRepeatedAuth[] =
    "\xF1\xE5\xF0\xE2\xE5\xF0 \xF0\xE0\xE7\xF0\xFB\xE2\xE0\xE5\xF2 \xF1\xEE\xE5\xE4\xE8\xED\xE5"
    "\xED\xE8\xE5 (\xEF\xEE\xE2\xF2\xEE\xF0\xED\xE0\xFF \xE0\xE2\xF2\xEE\xF0\xE8\xE7\xE0\xF6\xE8\xFF)";

// A refusal or an end of the session by the server: its line, then its box.
// After it the connection is over: the client ends it before the box, so whatever the server
// sends next is dropped and one press of Connect gives at most one box.
void ServerSays(const char* logLine, const char* boxText) {
    AnswerCame(eLinkWait::Login);  // a verdict, even if not the one hoped for
    LogEvent("%s", logLine);
    EndConnectionAfterVerdict();
    ShowLinkMessage(boxText);
}

}  // namespace

void OnLinkConnected() {
    ScreenMode = eScreenMode::InGame;
    BusyState = eBusyState::LoggingIn;
    StatusText.Set("Login game.. Please wait.");
}

void OnLinkLost() {
    LockGuard guard(LinkStateLock);
    EndLinkStateLocked();
}

void AnswerLoginChallenge(const std::string& challenge) {
    // Only the digest leaves the client, and neither it nor what it is made of reaches the log.
    LogEvent("login: challenge answered");
    AwaitAnswer(eLinkWait::Login);  // now for the verdict on the reply
    SendCommand(msg::kLoginReply,
                PlayerLogin + "#" + LoginDigest(PlayerLogin, PlayerPassword, challenge, LoginSaltPlain()) + "#0");
}

void AcceptLogin(const std::string&) {
    // Whether the map is needed is decided and claimed in one lock section, before the busy state
    // lets the toolbar in: a reload pressed after it finds the day claimed and sends nothing.
    AnswerCame(eLinkWait::Login);
    bool noStars;
    {
        LockGuard guard(MapLock);
        MapTables.MapBuffer.clear();
        MapTables.MapDay = 0;
        noStars = HighIndex(MapTables.Stars) <= 0;
        if (noStars) ClaimMapRequestLocked();
    }
    LogEvent(noStars ? "login accepted, no stars held: the map is asked for" : "login accepted");
    BusyState = eBusyState::Idle;
    SendCommand(msg::kOwnFleetsRequest, "");
    SendCommand(msg::kAnFleetsRequest, "");
    SendCommand(msg::kStandingFleetsRequest, "");
    SendCommand(msg::kOwnPlanetsRequest, "");
    SendCommand(msg::kZondesRequest, "");
    if (noStars) SendMapRequest();
}

void RefuseUnknownLogin(const std::string&) { ServerSays("login refused: unknown login", kUnknownLogin); }
void RefuseWrongDigest(const std::string&) {
    ServerSays("login refused: wrong digest (password or letter case)", kWrongDigest);
}
void RefuseBlockedLogin(const std::string&) { ServerSays("login refused: the account is blocked", kBlocked); }
void DropOnAuthFailure(const std::string&) {
    ServerSays("the server ends the session: authorization failure", kAuthFailure);
}
void DropOnRepeatedAuth(const std::string&) {
    ServerSays("the server ends the session: the account logged in again elsewhere", kRepeatedAuth);
}
