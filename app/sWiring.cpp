// The program's wiring of app/sWiring.h: which handler gets each server message, and which
// drawing and mouse entry points the frame and the router call.
#include "app/sWiring.h"

#include "dialogs/uLoginForm.h"     // Required for: DrawLoginForm, LoginFormClick
#include "dialogs/uMapSearchBox.h"  // Required for: DrawSearchBox, SearchBoxMouse*, ApplySearchReply
#include "dialogs/uMsgBoxs.h"       // Required for: DrawMessageOverlay
#include "dialogs/uSendZonde.h"     // Required for: DrawProbeDialog, ProbeDialogMouse*, ApplyProbeReply
#include "game/sGameUnit.h"         // Required for: the parsers, ReceiveMapChunk
#include "game/sLoginExchange.h"    // Required for: the login exchange
#include "gfx/sWindUnit.h"          // Required for: DrawWindowChrome, ChromeClick
#include "gfx/uGLDrive.h"           // Required for: DrawStatusLine
#include "map/sMapUnit.h"           // Required for: the map view, the star cache, the minimap
#include "net/sDispatch.h"          // Required for: SetMessageHandler, SetLinkEvents
#include "net/sMessages.h"          // Required for: msg::
#include "platform/platform.h"      // Required for: InvalidateMainWindow

namespace {

void WireMessages() {
    SetMessageHandler(msg::kLoginAccepted, AcceptLogin);
    SetMessageHandler(msg::kLoginChallenge, AnswerLoginChallenge);
    SetMessageHandler(msg::kUnknownLogin, RefuseUnknownLogin);
    SetMessageHandler(msg::kWrongDigest, RefuseWrongDigest);
    SetMessageHandler(msg::kLoginBlocked, RefuseBlockedLogin);
    SetMessageHandler(msg::kOwnPlanets, ApplyOwnPlanets);
    SetMessageHandler(msg::kMapChunk, ReceiveMapChunk);  // an empty chunk ends the download
    SetMessageHandler(msg::kPlanetList, ApplyPlanetList, ePayload::Inflated, kPlanetListTextCap);
    SetMessageHandler(msg::kSearchReply, ApplySearchReply, ePayload::Inflated, kSearchReplyTextCap);
    SetMessageHandler(msg::kAlliance, ApplyAlliance, ePayload::Inflated, kAllianceTextCap);
    SetMessageHandler(msg::kProbeReply, ApplyProbeReply);
    SetMessageHandler(msg::kOwnFleets, ApplyOwnFleets, ePayload::Inflated, kMovingFleetsTextCap);
    SetMessageHandler(msg::kAnFleets, ApplyAnFleets, ePayload::Inflated, kMovingFleetsTextCap);
    SetMessageHandler(msg::kStandingFleets, ApplyStandingFleets, ePayload::Inflated, kStandingFleetsTextCap);
    SetMessageHandler(msg::kZondes, ApplyZondes, ePayload::Inflated, kZondesTextCap);
    SetMessageHandler(msg::kAuthFailure, DropOnAuthFailure);
    SetMessageHandler(msg::kRepeatedAuth, DropOnRepeatedAuth);
    SetMessageHandler(msg::kKeepAlive, AnswerKeepAlive);
    SetLinkEvents(sLinkEvents{.Connected = OnLinkConnected, .Lost = OnLinkLost, .MapArriving = ShowMapArriving});
    SetMapParsedHook(SaveStarCacheAfterParse);
    // A parsed map is drawn at once rather than at the next 30 ms tick.
    SetMapReadyHook(plat::InvalidateMainWindow);
}

void StartMap() { LoadStarCache(); }

void StopMap() {
    SaveStarCache();
    ReleaseMinimapList();
}

}  // namespace

sFrameLayers DefaultFrameLayers() {
    // By name: the slots share one type, so two swapped by position would still compile.
    return sFrameLayers{
        .DrawWindowChrome = DrawWindowChrome,
        .DrawMapView = DrawMapView,
        .DrawStarInfoPanel = DrawStarInfoPanel,
        .DrawSearchBox = DrawSearchBox,
        .DrawProbeDialog = DrawProbeDialog,
        .DrawLoginForm = DrawLoginForm,
        .DrawMessageOverlay = DrawMessageOverlay,
        .DrawStatusLine = DrawStatusLine,
    };
}

sRouterTargets DefaultRouterTargets() {
    return sRouterTargets{
        .ProbeDialogMouseDown = ProbeDialogMouseDown,
        .ProbeDialogMouseUp = ProbeDialogMouseUp,
        .SearchBoxMouseDown = SearchBoxMouseDown,
        .SearchBoxMouseUp = SearchBoxMouseUp,
        .ChromeClick = ChromeClick,
        .MapMouseMove = MapMouseMove,
        .MapButtonDown = MapButtonDown,
        .MapButtonUp = MapButtonUp,
        .MapDragEnd = MapDragEnd,
        .MapWheel = MapWheel,
        .LoginFormClick = LoginFormClick,
    };
}

void WireProgram() {
    WireMessages();
    FrameLayers = DefaultFrameLayers();
    RouterTargets = DefaultRouterTargets();
    GLMapHooks = sGLMapHooks{.Start = StartMap, .Stop = StopMap};
}
