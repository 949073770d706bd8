// The probe dispatch dialog: drawing, presses with at most one open field, the (5,1) order and
// its reply. Pairs with uSendZonde.h and uDialogKit.h (the pieces it shares with the search box).
#include "dialogs/uSendZonde.h"

#include <exception>  // Required for: std::exception

#include "data/sDataUnit.h"  // Required for: SplitBySeparator
#include "data/sLog.h"       // Required for: LogEvent
#include "dialogs/uDialogKit.h"
#include "dialogs/uMapSearchBox.h"  // Required for: ReplaceChar
#include "game/sProgramState.h"     // Required for: EditActive
#include "game/sWorldModel.h"       // Required for: ProbeStatus, ProbeTargetText
#include "gfx/sPictures.h"          // Required for: WindowImages, DrawPicture
#include "gfx/uGLDrive.h"           // Required for: MousePos
#include "net/sMessages.h"          // Required for: kProbeOrder, kZondesRequest
#include "net/sNetTread.h"          // Required for: SendCommand
#include "platform/gl.h"

sProbeDialogState ProbeDialogState;

namespace {

using namespace dialogkit;

constexpr int32_t X = kProbeDialogX;
constexpr int32_t Y = kProbeDialogY;
constexpr int32_t kWidth = 250;
constexpr int32_t kHeight = 170;

// The three fields: frame, width of the native field, where the closed field's text is drawn.
struct sFieldPlace {
    int32_t left, top, right, bottom, editWidth, textX, textY;
};
constexpr sFieldPlace kTarget{X + 10, Y + 10, X + 135, Y + 30, 125, X + 15, Y + 24};
constexpr sFieldPlace kOwnPlanet{X + 10, Y + 60, X + 135, Y + 80, 125, X + 15, Y + 74};
constexpr sFieldPlace kCount{X + 145, Y + 60, X + 240, Y + 80, 95, X + 150, Y + 74};

bool InFrame(int32_t mx, int32_t my, const sFieldPlace& f) { return Inside(mx, my, f.left, f.top, f.right, f.bottom); }

// The target text is shared with star picking, so it goes through its lock whole.
void CloseTarget() {
    if (ProbeDialogState.TargetEdit == 0) return;
    std::string text;
    CloseField(ProbeDialogState.TargetEdit, text);
    ProbeTargetText.Set(text);
}

void CloseAllBut(const plat::EditHandle* keep) {
    if (keep != &ProbeDialogState.TargetEdit) CloseTarget();
    if (keep != &ProbeDialogState.OwnPlanetEdit)
        CloseField(ProbeDialogState.OwnPlanetEdit, ProbeDialogState.OwnPlanetText);
    if (keep != &ProbeDialogState.CountEdit) CloseField(ProbeDialogState.CountEdit, ProbeDialogState.CountText);
}

// A press in a frame opens that field (unless it is open) and closes the others; a press in no
// frame closes them all. Either way the texts are current afterwards.
void FieldPress(int32_t mx, int32_t my) {
    const plat::EditHandle* keep = nullptr;
    if (InFrame(mx, my, kTarget)) {
        OpenField(ProbeDialogState.TargetEdit, kTarget.left, kTarget.top, kTarget.editWidth, ProbeTargetText.Get());
        keep = &ProbeDialogState.TargetEdit;
    } else if (InFrame(mx, my, kOwnPlanet)) {
        OpenField(ProbeDialogState.OwnPlanetEdit, kOwnPlanet.left, kOwnPlanet.top, kOwnPlanet.editWidth,
                  ProbeDialogState.OwnPlanetText);
        keep = &ProbeDialogState.OwnPlanetEdit;
    } else if (InFrame(mx, my, kCount)) {
        OpenField(ProbeDialogState.CountEdit, kCount.left, kCount.top, kCount.editWidth, ProbeDialogState.CountText);
        keep = &ProbeDialogState.CountEdit;
    }
    CloseAllBut(keep);
    EditActive = keep != nullptr ? -1 : 0;
}

// Star and planet as two non-empty ":" fields; a text without them would send an order with an
// empty field, which the server can only refuse.
bool TwoFields(const std::string& text, TSepRec& fields) {
    SplitBySeparator(text, ':', fields);
    return fields.Count >= 2 && !fields.Items[1].empty() && !fields.Items[2].empty();
}

void SendProbeOrThrow() {
    const std::string target = ReplaceChar(ProbeTargetText.Get(), ' ', "");
    ProbeTargetText.Set(target);
    if (target.empty()) {
        ProbeStatus.Set("Please inter star number!!");
        return;
    }
    ProbeStatus.Set("Waiting for Server reply...");
    TSepRec own, to;
    if (!TwoFields(ProbeDialogState.OwnPlanetText, own)) {
        ProbeStatus.Set("Please inter your planet!!");
        return;
    }
    std::string targetPlanet = "0";
    if (ProbeDialogState.Kind == kProbeToPlanet) {
        if (!TwoFields(target, to)) {
            ProbeStatus.Set("Please inter planet number!!");
            return;
        }
        targetPlanet = to.Items[2];
    } else {
        SplitBySeparator(target, ':', to);  // to a star: only the star of "star:planet" goes
        if (to.Items[1].empty()) {
            ProbeStatus.Set("Please inter star number!!");
            return;
        }
    }
    SendCommand(msg::kProbeOrder, own.Items[1] + "#" + own.Items[2] + "#" + to.Items[1] + "#" + targetPlanet + "#" +
                                      ProbeDialogState.CountText);
}

void DrawFieldText(const sFieldPlace& f, const std::string& text) { PrintAt(f.textX, f.textY, text); }

}  // namespace

void SendProbe() {
    try {
        SendProbeOrThrow();
    } catch (const std::exception& e) {
        LogEvent("probe order failed: %s", e.what());
        ProbeStatus.Set("error");
    } catch (...) {
        LogEvent("probe order failed");
        ProbeStatus.Set("error");
    }
}

void ApplyProbeReply(const std::string& text) {
    if (text.empty()) return;
    // Either way the probes in flight are asked for again, so the map shows what the server holds.
    if (text[0] == 'e') {
        ProbeStatus.Set("Error!!! Cannot send!!!");
        SendCommand(msg::kZondesRequest, "");
        return;
    }
    SendCommand(msg::kZondesRequest, "");
    ProbeStatus.Set("Done!!! Zonded sended to " + ProbeTargetText.Get());
}

void DrawProbeDialog() {
    // Copied out first: the text lock is never held while drawing.
    const std::string target = ProbeTargetText.Get();
    const std::string status = ProbeStatus.Get();

    DrawPanel(X, Y, kWidth, kHeight);
    for (const sFieldPlace& f : {kTarget, kOwnPlanet, kCount}) DrawFrame(f.left, f.top, f.right, f.bottom);
    DrawLine(X + 10, Y + 140, X + 240, Y + 140);

    glColor4f(1, 1, 1, 0.9f);
    DrawOption(X + 10, Y + 90, ProbeDialogState.Kind == kProbeToStar);
    DrawOption(X + 10, Y + 110, ProbeDialogState.Kind == kProbeToPlanet);
    glDisable(GL_TEXTURE_2D);

    SetTextGrey();
    PrintAt(X + 30, Y + 102, "Send zonde to star");
    PrintAt(X + 30, Y + 122, "Send zonde to planet");
    PrintAt(X + 10, Y + 52, "Your planet:");
    PrintAt(X + 145, Y + 52, "Zondes count:");

    glColor4f(1, 1, 1, 0.9f);
    glEnable(GL_TEXTURE_2D);
    DrawPicture(WindowImages[picture::SendButton], X + 145, Y + 10, 128, 32);
    glDisable(GL_TEXTURE_2D);

    // An open field covers the text drawn under it.
    SetTextGrey();
    DrawFieldText(kTarget, target);
    PrintAt(X + 10, Y + 156, status);
    DrawFieldText(kOwnPlanet, ProbeDialogState.OwnPlanetText);
    DrawFieldText(kCount, ProbeDialogState.CountText);
    glColor4f(1, 1, 1, 1);
}

void CloseProbeDialog() {
    CloseAllBut(nullptr);
    ProbeDialogVisible = false;
}

bool ProbeDialogMouseDown() {
    const int32_t mx = MousePos.x, my = MousePos.y;
    const bool inside = Inside(mx, my, X, Y, X + kWidth, Y + kHeight);

    if (Inside(mx, my, X + 10, Y + 90, X + 26, Y + 106)) ProbeDialogState.Kind = kProbeToStar;
    if (Inside(mx, my, X + 10, Y + 110, X + 26, Y + 126)) ProbeDialogState.Kind = kProbeToPlanet;
    FieldPress(mx, my);
    if (Inside(mx, my, X + 145, Y + 10, X + 241, Y + 30)) SendProbe();
    return inside;
}

bool ProbeDialogMouseUp() { return Inside(MousePos.x, MousePos.y, X, Y, X + kWidth, Y + kHeight); }
