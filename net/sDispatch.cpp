// ProcessServerMessage: the table of every server message, and the login handshake.
// Pairs with sDispatch.h; runs on the socket thread (sNetTread.cpp), one message at a time.
#include "net/sDispatch.h"

#include "game/sProgramState.h"         // Required for: ScreenMode, BusyState
#include "app/sSettings.h"              // Required for: LoginSaltPlain
#include "data/sDataUnit.h"             // Required for: MD5String, InflatePayload
#include "dialogs/uMapSearchBox.h"      // Required for: ApplySearchReply
#include "dialogs/uSendZonde.h"         // Required for: ApplyProbeReply
#include "game/sGameUnit.h"             // Required for: the parsers, RequestMap
#include "game/sWorldModel.h"           // Required for: MapLock, Stars, MapBuffer, MapDay, StatusText
#include "net/sNetTread.h"              // Required for: SendCommand, TrafficBytes, ShowLinkMessage

namespace {

// "игрок не найден. Введите правильный логин (Не ник)!"
const char kUnknownLogin[] =
    "\xE8\xE3\xF0\xEE\xEA \xED\xE5 \xED\xE0\xE9\xE4\xE5\xED. \xC2\xE2\xE5\xE4\xE8\xF2\xE5 "
    "\xEF\xF0\xE0\xE2\xE8\xEB\xFC\xED\xFB\xE9 \xEB\xEE\xE3\xE8\xED (\xCD\xE5 \xED\xE8\xEA)!";
// "не правильный MD5. Логин или пароль указан в неправильном регистре!"
const char kWrongDigest[] =
    "\xED\xE5 \xEF\xF0\xE0\xE2\xE8\xEB\xFC\xED\xFB\xE9 MD5. \xCB\xEE\xE3\xE8\xED \xE8\xEB\xE8 "
    "\xEF\xE0\xF0\xEE\xEB\xFC \xF3\xEA\xE0\xE7\xE0\xED \xE2 \xED\xE5\xEF\xF0\xE0\xE2\xE8\xEB\xFC"
    "\xED\xEE\xEC \xF0\xE5\xE3\xE8\xF1\xF2\xF0\xE5!";
// "блокирован за нарушения правил. Даже если вы нарушили правила и вас заблокировали всегда
// есть возможность начать все сначала и играть честно!"
const char kBlocked[] =
    "\xE1\xEB\xEE\xEA\xE8\xF0\xEE\xE2\xE0\xED \xE7\xE0 \xED\xE0\xF0\xF3\xF8\xE5\xED\xE8\xFF "
    "\xEF\xF0\xE0\xE2\xE8\xEB. \xC4\xE0\xE6\xE5 \xE5\xF1\xEB\xE8 \xE2\xFB \xED\xE0\xF0\xF3\xF8"
    "\xE8\xEB\xE8 \xEF\xF0\xE0\xE2\xE8\xEB\xE0 \xE8 \xE2\xE0\xF1 \xE7\xE0\xE1\xEB\xEE\xEA\xE8"
    "\xF0\xEE\xE2\xE0\xEB\xE8 \xE2\xF1\xE5\xE3\xE4\xE0 \xE5\xF1\xF2\xFC \xE2\xEE\xE7\xEC\xEE"
    "\xE6\xED\xEE\xF1\xF2\xFC \xED\xE0\xF7\xE0\xF2\xFC \xE2\xF1\xE5 \xF1\xED\xE0\xF7\xE0\xEB"
    "\xE0 \xE8 \xE8\xE3\xF0\xE0\xF2\xFC \xF7\xE5\xF1\xF2\xED\xEE!";
// "сервер разрывает соединение (сбой авторизации)"
const char kAuthFailure[] =
    "\xF1\xE5\xF0\xE2\xE5\xF0 \xF0\xE0\xE7\xF0\xFB\xE2\xE0\xE5\xF2 \xF1\xEE\xE5\xE4\xE8\xED\xE5"
    "\xED\xE8\xE5 (\xF1\xE1\xEE\xE9 \xE0\xE2\xF2\xEE\xF0\xE8\xE7\xE0\xF6\xE8\xE8)";
// "сервер разрывает соединение (повторная авторизация)"
const char kRepeatedAuth[] =
    "\xF1\xE5\xF0\xE2\xE5\xF0 \xF0\xE0\xE7\xF0\xFB\xE2\xE0\xE5\xF2 \xF1\xEE\xE5\xE4\xE8\xED\xE5"
    "\xED\xE8\xE5 (\xEF\xEE\xE2\xF2\xEE\xF0\xED\xE0\xFF \xE0\xE2\xF2\xEE\xF0\xE8\xE7\xE0\xF6\xE8\xFF)";

constexpr int Pair(int type, int subtype) { return type * 256 + subtype; }

void SendLoginReply(const std::string& challenge)
{
    // Only the digest leaves the client; letter case matters since both texts enter it as typed.
    const std::string input = PlayerPassword + ":" + PlayerLogin + "=" + challenge + "-" + LoginSaltPlain();
    SendCommand(1, 2, PlayerLogin + "#" + MD5String(input) + "#0");
}

void LoginAccepted()
{
    // Whether the map is needed is decided and claimed in one lock section, before the busy state
    // lets the toolbar in: a reload pressed after it finds the day claimed and sends nothing.
    bool noStars;
    {
        LockGuard guard(MapLock);
        MapBuffer.clear();
        MapDay = 0;
        noStars = HighIndex(Stars) <= 0;
        if (noStars) ClaimMapRequestLocked();
    }
    BusyState = eBusyState::Idle;
    SendCommand(5, 3, "");
    SendCommand(5, 5, "");
    SendCommand(5, 7, "");
    SendCommand(2, 3, "");
    SendCommand(5, 11, "");
    if (noStars) SendMapRequest();
}

}  // namespace

void StartLogin()
{
    ScreenMode = eScreenMode::InGame;
    BusyState = eBusyState::LoggingIn;
    StatusText.Set("Login game.. Please wait.");
    SendCommand(1, 1, "3");
}

void ProcessServerMessage(uint8_t type, uint8_t subtype, const std::string& payload)
{
    TrafficBytes.fetch_add(static_cast<int32_t>(payload.size() + 4));
    switch (Pair(type, subtype)) {
    case Pair(1, 0): LoginAccepted(); break;
    case Pair(1, 1): SendLoginReply(payload); break;
    case Pair(1, 2): ShowLinkMessage(kUnknownLogin); break;
    case Pair(1, 4): ShowLinkMessage(kWrongDigest); break;
    case Pair(1, 5): ShowLinkMessage(kBlocked); break;
    case Pair(2, 3): ApplyOwnPlanets(payload); break;
    case Pair(2, 5): AppendMapChunk(payload); break;  // an empty chunk ends the download
    case Pair(2, 7): ApplyPlanetList(InflatePayload(payload)); break;
    case Pair(2, 16): ApplySearchReply(InflatePayload(payload)); break;
    case Pair(3, 3): ApplyAlliance(InflatePayload(payload)); break;
    case Pair(5, 1): ApplyProbeReply(payload); break;
    case Pair(5, 3): ApplyOwnFleets(InflatePayload(payload)); break;
    case Pair(5, 5): ApplyAnFleets(InflatePayload(payload)); break;
    case Pair(5, 7): ApplyStandingFleets(InflatePayload(payload)); break;
    case Pair(5, 11): ApplyZondes(InflatePayload(payload)); break;
    case Pair(255, 0): ShowLinkMessage(kAuthFailure); break;
    case Pair(255, 1): ShowLinkMessage(kRepeatedAuth); break;
    case Pair(255, 2): SendCommand(255, 2, ""); break;
    default: break;  // counted above, nothing else
    }
}
