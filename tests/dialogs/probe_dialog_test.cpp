// The probe dispatch dialog: the (5,1) payloads, its three fields, the reply and what it draws.
#include "support/map_dialog_support.h"

namespace probe_dialog_test {

using namespace dialogtest;

// Drives the probe dialog through its globals and mouse handlers, then compares the captured
// messages in `sent`, the status text, the open edit control and the rendered pixels with expected
// values. Tables of cases cover orders, replies, the fields and the edges of the press areas; the
// single tests cover sequences of presses and the drawing. The dialog keeps its state in globals
// such as ProbeKind and ProbeTargetText, so a test writes those it depends on before it acts and
// otherwise relies on what the fixture left. X and Y are the dialog's corner, and positions below
// are offsets from it.
constexpr int X = kProbeDialogX, Y = kProbeDialogY;

using ProbeDialog = MapDialogTest;

struct OrderCase {
    // Becomes the last part of the generated test name, so it has to be unique within its table
    // and made of letters and digits.
    const char* name;
    int32_t kind;
    std::string target, own, count;
    std::string payload;  // empty: nothing is sent
    std::string status;
    // Separate from `target` because SendProbe writes the target back without its blanks: "4 56"
    // is left as "456", and "   " as an empty text even though that order is refused.
    std::string targetAfter;
};
// GoogleTest finds this by argument type and prints the case name in a failure instead of the raw
// bytes of the struct.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class OrderCases : public ProbeDialog, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(OrderCases, PayloadOrRefusal) {
    const OrderCase& c = GetParam();
    ProbeDialogState.Kind = c.kind;
    ProbeTargetText.Set(c.target);
    ProbeDialogState.OwnPlanetText = c.own;
    ProbeDialogState.CountText = c.count;
    SendProbe();

    if (c.payload.empty())
        EXPECT_TRUE(sent.empty());
    else
        EXPECT_EQ(sent, (std::vector<Sent>{{5, 1, c.payload}}));
    EXPECT_EQ(ProbeStatus.Get(), c.status);
    EXPECT_EQ(ProbeTargetText.Get(), c.targetAfter);
    EXPECT_EQ(ProbeDialogState.OwnPlanetText, c.own);  // used as typed
    EXPECT_EQ(ProbeDialogState.CountText, c.count);
}

const std::string kWaiting = "Waiting for Server reply...";

// Each refused row spoils one input and keeps the others usable, so the status shows which check
// refused it. The target "456" passes for kind 1 and is refused for kind 2, which needs a planet
// as well. The count is passed on as text without being read as a number, which is why " 3x"
// reaches the payload with its blank and its letter.
INSTANTIATE_TEST_SUITE_P(
    Orders, OrderCases,
    ::testing::Values(
        OrderCase{"BlanksLeaveTheTarget", 1, "4 56", "123:2", "3", "123#2#456#0#3", kWaiting, "456"},
        OrderCase{"ToAStarSendsOnlyItsStar", 1, "456:4", "123:2", "3", "123#2#456#0#3", kWaiting, "456:4"},
        OrderCase{"ToAPlanet", 2, "456:4", "123:2", "3", "123#2#456#4#3", kWaiting, "456:4"},
        OrderCase{"CountAsTyped", 1, "456", "123:2", " 3x", "123#2#456#0# 3x", kWaiting, "456"},
        OrderCase{"OwnPlanetKeepsItsBlanks", 1, "456", "12 3:2", "1", "12 3#2#456#0#1", kWaiting, "456"},
        OrderCase{"EmptyTarget", 1, "", "123:2", "3", "", "Please inter star number!!", ""},
        OrderCase{"BlankTarget", 2, "   ", "123:2", "3", "", "Please inter star number!!", ""},
        OrderCase{"TargetWithoutStar", 1, ":4", "123:2", "3", "", "Please inter star number!!", ":4"},
        OrderCase{"OwnPlanetOneField", 1, "456", "123", "3", "", "Please inter your planet!!", "456"},
        OrderCase{"OwnPlanetEmpty", 1, "456", "", "3", "", "Please inter your planet!!", "456"},
        OrderCase{"OwnPlanetWithoutPlanet", 1, "456", "123:", "3", "", "Please inter your planet!!", "456"},
        OrderCase{"ToAPlanetWithoutPlanet", 2, "456", "123:2", "3", "", "Please inter planet number!!", "456"},
        OrderCase{"ToAPlanetEmptyPlanet", 2, "456:", "123:2", "3", "", "Please inter planet number!!", "456:"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReplyCase {
    const char* name;
    std::string payload;
    std::string status;
    bool asksProbes;
};
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class ProbeReplies : public ProbeDialog, public ::testing::WithParamInterface<ReplyCase> {};

// The first byte decides: a lower case 'e' is a refusal, with or without text after it, and
// another first byte, even 'E', is success. Both outcomes ask for the probes again with an empty
// (5,11) message. An empty reply does neither and leaves the status alone.
TEST_P(ProbeReplies, StatusAndTheProbesAskedForAgain) {
    const ReplyCase& c = GetParam();
    // The success status quotes this shared text, so it has to be in place before the reply is
    // applied.
    ProbeTargetText.Set("456:4");
    // Starting from the waiting text lets the empty reply show that the status was left as it was,
    // not cleared.
    ProbeStatus.Set(kWaiting);
    ApplyProbeReply(c.payload);
    EXPECT_EQ(ProbeStatus.Get(), c.status);
    if (c.asksProbes)
        EXPECT_EQ(sent, (std::vector<Sent>{{5, 11, ""}}));
    else
        EXPECT_TRUE(sent.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ProbeReplies,
    ::testing::Values(ReplyCase{"Refused", "e no such planet", "Error!!! Cannot send!!!", true},
                      ReplyCase{"RefusedOneByte", "e", "Error!!! Cannot send!!!", true},
                      ReplyCase{"AnythingElseIsSuccess", "x?", "Done!!! Zonded sended to 456:4", true},
                      ReplyCase{"UpperCaseEIsSuccess", "E", "Done!!! Zonded sended to 456:4", true},
                      ReplyCase{"Empty", "", kWaiting, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The three fields ----

struct FieldCase {
    const char* name;
    int dx, dy;  // a press inside the frame
    // Where the edit control is expected, as offsets from the dialog's corner, and its width in
    // pixels. The height is the same 21 for the three fields, so the test holds it.
    int left, top, width;
    // A pointer rather than a copy, because the test reads the live variable twice: before typing,
    // to check what the control was filled with, and after closing, to check what was stored back.
    std::string* text;  // the field's own text; null for the shared target
};
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class ProbeFields : public ProbeDialog, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(ProbeFields, APressInTheFrameOpensTheFieldOverItHoldingItsText) {
    const FieldCase& c = GetParam();
    ProbeTargetText.Set("target");
    ProbeDialogState.OwnPlanetText = "own";
    ProbeDialogState.CountText = "7";
    PressAt(X + c.dx, Y + c.dy, ProbeDialogMouseDown);

    const auto edit = OnlyEdit();
    EXPECT_EQ(edit.x, X + c.left);
    EXPECT_EQ(edit.y, Y + c.top);
    EXPECT_EQ(edit.width, c.width);
    EXPECT_EQ(edit.height, 21);
    EXPECT_EQ(edit.text, c.text ? *c.text : ProbeTargetText.Get());
    EXPECT_TRUE(edit.focused);
    EXPECT_EQ(EditActive, -1);

    PressAt(X + c.dx, Y + c.dy, ProbeDialogMouseDown);  // no second control
    EXPECT_EQ(OnlyEdit().handle, edit.handle);

    // Typing stops once the text fills the field.
    const std::string longText(40, '8');
    offscreen::TypeIntoEdit(edit.handle, longText);
    const size_t kept = OnlyEdit().text.size();
    EXPECT_LT(kept, edit.text.size() + longText.size());
    offscreen::TypeIntoEdit(edit.handle, "8");
    EXPECT_EQ(OnlyEdit().text.size(), kept);

    const std::string typed = OnlyEdit().text;
    PressAt(X + 200, Y + 130, ProbeDialogMouseDown);  // inside the dialog, in no frame
    EXPECT_TRUE(offscreen::OpenEdits().empty());
    EXPECT_EQ(EditActive, 0);
    EXPECT_EQ(c.text ? *c.text : ProbeTargetText.Get(), typed);
}

INSTANTIATE_TEST_SUITE_P(Fields, ProbeFields,
                         ::testing::Values(FieldCase{"Target", 10, 10, 10, 10, 125, nullptr},
                                           FieldCase{"OwnPlanet", 135, 80, 10, 60, 125,
                                                     &ProbeDialogState.OwnPlanetText},
                                           FieldCase{"Count", 145, 60, 145, 60, 95, &ProbeDialogState.CountText}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProbeDialog, TheCountFieldIsTheNarrowestAndTakesTheFewestCharacters) {
    PressAt(X + 20, Y + 20, ProbeDialogMouseDown);
    offscreen::TypeIntoEdit(ProbeDialogState.TargetEdit, std::string(40, '8'));
    const size_t target = OnlyEdit().text.size();
    PressAt(X + 200, Y + 70, ProbeDialogMouseDown);
    offscreen::TypeIntoEdit(ProbeDialogState.CountEdit, std::string(40, '8'));
    EXPECT_LT(OnlyEdit().text.size(), target);
}

TEST_F(ProbeDialog, APressInTheOwnPlanetFrameMovesTheFocusThereAndKeepsTheTarget) {
    PressAt(X + 20, Y + 20, ProbeDialogMouseDown);
    offscreen::TypeIntoEdit(ProbeDialogState.TargetEdit, "456");
    PressAt(X + 20, Y + 70, ProbeDialogMouseDown);

    const auto edit = OnlyEdit();
    EXPECT_EQ(edit.handle, ProbeDialogState.OwnPlanetEdit);
    EXPECT_EQ(edit.y, Y + 60);
    EXPECT_TRUE(edit.focused);
    EXPECT_EQ(ProbeDialogState.TargetEdit, 0);
    EXPECT_EQ(ProbeTargetText.Get(), "456");
    EXPECT_EQ(EditActive, -1);
}

TEST_F(ProbeDialog, ThePressOnSendClosesTheOpenFieldFirstAndSendsWhatWasTyped) {
    ProbeTargetText.Set("456");
    ProbeDialogState.OwnPlanetText = "123:2";
    PressAt(X + 200, Y + 70, ProbeDialogMouseDown);
    offscreen::TypeIntoEdit(ProbeDialogState.CountEdit, "3");
    PressAt(X + 241, Y + 30, ProbeDialogMouseDown);

    EXPECT_TRUE(offscreen::OpenEdits().empty());
    EXPECT_EQ(sent, (std::vector<Sent>{{5, 1, "123#2#456#0#3"}}));
    EXPECT_EQ(ProbeStatus.Get(), kWaiting);
}

TEST_F(ProbeDialog, APressOutsideTheDialogClosesTheFieldAndIsNotTaken) {
    PressAt(X + 20, Y + 20, ProbeDialogMouseDown);
    offscreen::TypeIntoEdit(ProbeDialogState.TargetEdit, "99");
    MousePos = {600, 400};
    EXPECT_FALSE(ProbeDialogMouseDown());
    EXPECT_FALSE(ProbeDialogMouseUp());
    EXPECT_TRUE(offscreen::OpenEdits().empty());
    EXPECT_EQ(ProbeTargetText.Get(), "99");
}

struct PressCase {
    int dx, dy;
    bool inside;
    int32_t kind;  // ProbeKind after the press (it starts at 1, or 2 where startsAtPlanet)
    // Option 1 can be seen to work only when the kind starts at 2; from 1, a press that hit it and
    // one that missed would leave the same value.
    bool startsAtPlanet;
    bool sends;
};
void PrintTo(const PressCase& c, std::ostream* os) { *os << "(X + " << c.dx << ", Y + " << c.dy << ")"; }

class ProbePresses : public ProbeDialog, public ::testing::WithParamInterface<PressCase> {};

TEST_P(ProbePresses, InsideOptionsAndSendByInclusiveRanges) {
    const PressCase c = GetParam();
    ProbeDialogState.Kind = c.startsAtPlanet ? kProbeToPlanet : kProbeToStar;
    ProbeTargetText.Set("456:4");
    ProbeDialogState.OwnPlanetText = "123:2";
    ProbeDialogState.CountText = "1";
    MousePos = {uint16_t(X + c.dx), uint16_t(Y + c.dy)};
    EXPECT_EQ(ProbeDialogMouseDown(), c.inside);
    EXPECT_EQ(ProbeDialogMouseUp(), c.inside);
    EXPECT_EQ(ProbeDialogState.Kind, c.kind);
    EXPECT_EQ(sent.size(), c.sends ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, ProbePresses,
    ::testing::Values(PressCase{0, 0, true, 1, false, false}, PressCase{250, 170, true, 1, false, false},
                      PressCase{251, 50, false, 1, false, false}, PressCase{50, 171, false, 1, false, false},
                      PressCase{10, 110, true, 2, false, false}, PressCase{26, 126, true, 2, false, false},  // option 2
                      PressCase{10, 90, true, 1, true, false}, PressCase{26, 106, true, 1, true, false},     // option 1
                      PressCase{27, 100, true, 2, true, false},
                      PressCase{20, 108, true, 2, true, false},  // between and beside
                      PressCase{145, 10, true, 1, false, true}, PressCase{241, 30, true, 1, false, true},  // send
                      PressCase{242, 20, true, 1, false, false}, PressCase{200, 31, true, 1, false, false}));

// ---- What the dialog draws ----

TEST_F(ProbeDialog, DrawsThePanelTheSendButtonAndTheChosenOptionLit) {
    for (const int32_t kind : {kProbeToStar, kProbeToPlanet}) {
        ProbeDialogState.Kind = kind;
        const auto pixels = Frame(DrawProbeDialog);
        EXPECT_TRUE(Near(PixelAt(pixels, X + 5, Y + 85), kPanelFill));
        EXPECT_TRUE(Near(PixelAt(pixels, X + 245, Y + 165), kPanelFill));
        EXPECT_FALSE(Near(PixelAt(pixels, X + 100, Y + 172), kPanelFill));
        EXPECT_TRUE(Near(PixelAt(pixels, X + 145, Y + 10), Faded(kSendPicture)));
        EXPECT_TRUE(Near(PixelAt(pixels, X + 272, Y + 41), Faded(kSendPicture)));
        const Rgb star = Faded(kind == kProbeToStar ? kButtonOn : kButtonOff);
        const Rgb planet = Faded(kind == kProbeToPlanet ? kButtonOn : kButtonOff);
        EXPECT_TRUE(Near(PixelAt(pixels, X + 10, Y + 90), star));
        EXPECT_TRUE(Near(PixelAt(pixels, X + 25, Y + 105), star));
        EXPECT_TRUE(Near(PixelAt(pixels, X + 10, Y + 110), planet));
        EXPECT_TRUE(Near(PixelAt(pixels, X + 25, Y + 125), planet));
        EXPECT_TRUE(Near(PixelAt(pixels, X + 100, Y + 140), Rgb{61, 58, 66}));  // separator
        // The count frame's left side, on one of the two columns beside x = X + 145.
        EXPECT_TRUE(Near(PixelAt(pixels, X + 144, Y + 70), Rgb{61, 58, 66}) ||
                    Near(PixelAt(pixels, X + 145, Y + 70), Rgb{61, 58, 66}));
        EXPECT_TRUE(Near(PixelAt(pixels, X + 147, Y + 70), kPanelFill));
    }
    ExpectColourLeftWhite();
}

// Nothing of the layers under the dialog shows through it.
TEST_F(ProbeDialog, OpaqueOverWhatLiesUnderIt) {
    ProbeTargetText.Set("456");
    EXPECT_EQ(ShowingThrough(DrawProbeDialog, X + 1, Y + 1, X + 249, Y + 169), 0);  // the dialog is 250 x 170
}

// The words, through the print hook: each text at its raster position.
TEST_F(ProbeDialog, TheLabelsFieldTextsAndStatusAreTheseWordsAtTheirPlaces) {
    ProbeTargetText.Set("456");
    ProbeDialogState.OwnPlanetText = "123:2";
    ProbeDialogState.CountText = "3";
    ProbeStatus.Set("Waiting for Server reply...");
    const std::vector<PrintedText> expected = {
        {"Send zonde to star", X + 30, Y + 102},
        {"Send zonde to planet", X + 30, Y + 122},
        {"Your planet:", X + 10, Y + 52},
        {"Zondes count:", X + 145, Y + 52},
        {"456", X + 15, Y + 24},
        {"Waiting for Server reply...", X + 10, Y + 156},
        {"123:2", X + 15, Y + 74},
        {"3", X + 150, Y + 74},
    };
    EXPECT_EQ(Printed(DrawProbeDialog), expected);  // in the order the dialog draws them
}

TEST_F(ProbeDialog, TheFourTextsAndTheStatusShowInTheirFields) {
    const auto empty = Frame(DrawProbeDialog);
    EXPECT_EQ(LitPixels(empty, X + 12, Y + 13, X + 133, Y + 27), 0);
    EXPECT_EQ(LitPixels(empty, X + 12, Y + 63, X + 133, Y + 77), 0);
    EXPECT_EQ(LitPixels(empty, X + 147, Y + 63, X + 238, Y + 77), 0);
    EXPECT_EQ(LitPixels(empty, X + 10, Y + 145, X + 240, Y + 160), 0);
    EXPECT_GT(LitPixels(empty, X + 10, Y + 42, X + 80, Y + 54), 30);    // "Your planet:"
    EXPECT_GT(LitPixels(empty, X + 145, Y + 42, X + 240, Y + 54), 30);  // "Zondes count:"
    EXPECT_GT(LitPixels(empty, X + 30, Y + 92, X + 200, Y + 104), 30);
    EXPECT_GT(LitPixels(empty, X + 30, Y + 112, X + 200, Y + 124), 30);

    ProbeTargetText.Set("456");
    ProbeDialogState.OwnPlanetText = "123:2";
    ProbeDialogState.CountText = "3";
    ProbeStatus.Set("Error!!! Cannot send!!!");
    const auto shown = Frame(DrawProbeDialog);
    EXPECT_GT(LitPixels(shown, X + 15, Y + 13, X + 133, Y + 27), 20);
    EXPECT_EQ(LitPixels(shown, X + 11, Y + 13, X + 14, Y + 27), 0);
    EXPECT_GT(LitPixels(shown, X + 15, Y + 63, X + 133, Y + 77), 20);
    EXPECT_GT(LitPixels(shown, X + 150, Y + 63, X + 238, Y + 77), 5);
    EXPECT_EQ(LitPixels(shown, X + 146, Y + 63, X + 149, Y + 77), 0);
    EXPECT_GT(LitPixels(shown, X + 10, Y + 145, X + 240, Y + 160), 40);
}

}  // namespace probe_dialog_test
