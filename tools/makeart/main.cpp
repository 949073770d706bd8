// makeart: draws the client's whole picture set into <build dir>/res, the same bytes on every run.
// Usage: makeart <build dir>
#include <cstdio>      // Required for: std::fprintf
#include <exception>   // Required for: std::exception
#include <filesystem>  // Required for: std::filesystem::create_directories

#include "art.h"

namespace {

// Draws each picture as a canvas and writes it out at once, through Keyed or Glowing for the
// bitmaps and straight to the icon and PNG writers for the program icon. DrawAll makes the
// directories before anything is written into them and shares one font among the pictures with
// lettering. A failure anywhere below arrives in main as an exception and ends the run, leaving
// the files written so far in place.
void Keyed(const std::string& path, const art::Canvas& canvas) { art::WriteBmp(path, art::ToKeyed(canvas)); }
// For pictures with soft light: partial alpha survives as a darker tone over black, where Keyed
// would cut it off at one half.
void Glowing(const std::string& path, const art::Canvas& canvas) { art::WriteBmp(path, art::ToOpaque(canvas)); }

void DrawAll(const std::string& root) {
    const std::string stars = root + "/res/stars/", window = root + "/res/window/";
    std::filesystem::create_directories(stars);
    std::filesystem::create_directories(window);
    const art::Font font(KESTRAVA_FONT_FILE);

    for (int k = 0; k <= 6; ++k) Keyed(stars + "str" + std::to_string(k) + ".bmp", art::StarSprite(k));

    auto at = [&](int n) { return window + std::to_string(n) + ".bmp"; };
    Keyed(at(1), art::TitleBarLeft());
    Keyed(at(2), art::TitleBarButtons(art::LitButton::None));
    Keyed(at(3), art::TitleBarButtons(art::LitButton::Close));
    Keyed(at(4), art::TitleBarButtons(art::LitButton::Middle));
    Keyed(at(5), art::TitleBarButtons(art::LitButton::Minimize));
    Keyed(at(6), art::Logo(font));
    // The backdrop is keyed like the others but has no transparent pixel.
    Keyed(at(7), art::Backdrop());
    Keyed(at(8), art::Planet());
    Keyed(at(9), art::LoginForm(font));
    Keyed(at(10), art::AsteroidField());
    Keyed(at(11), art::Hypergate());
    Keyed(at(12), art::ToolbarIcon(art::Tool::ReloadMap));
    Keyed(at(13), art::ToolbarIcon(art::Tool::RefreshStar));
    Keyed(at(14), art::FleetSprite(art::FleetKind::Own));
    Keyed(at(15), art::FleetSprite(art::FleetKind::Other));
    Keyed(at(16), art::FleetSprite(art::FleetKind::Standing));
    Keyed(at(17), art::ToolbarIcon(art::Tool::RefreshFleets));
    Keyed(at(18), art::DialogButton(font, "Search"));
    Keyed(at(19), art::CheckBox(false));
    Keyed(at(20), art::CheckBox(true));
    Keyed(at(21), art::SearchMarker());
    Keyed(at(22), art::ToolbarIcon(art::Tool::Search));
    Glowing(at(23), art::PanelHeader());
    Glowing(at(24), art::TurningGlow());
    Keyed(at(25), art::DialogButton(font, "Send"));
    Keyed(at(26), art::ToolbarIcon(art::Tool::Probe));
    Keyed(at(27), art::ToolbarIcon(art::Tool::Minimap));
    Keyed(at(28), art::Badge());

    // Beside the picture set, not in it: only the installer shows it.
    Glowing(root + "/res/installer-side.bmp", art::InstallerSide(font));

    const art::Canvas icon32 = art::ProgramIcon(32), icon16 = art::ProgramIcon(16);
    art::WriteIco(root + "/res/kestrava.ico", {&icon32, &icon16});
    // The same picture for the Linux desktop's menu, at the sizes of its icon theme.
    std::filesystem::create_directories(root + "/res/icons");
    for (int size : {32, 48, 64, 128, 256})
        art::WritePng(root + "/res/icons/kestrava-" + std::to_string(size) + ".png", art::ProgramIcon(size));
}

}  // namespace

int main(int argc, char** argv) {
    // argc counts the program name too, so exactly one argument is accepted. Exit code 2 means
    // wrong usage, 1 a failed run and 0 a complete set.
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeart <build dir>\n");
        return 2;
    }
    try {
        DrawAll(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "makeart: %s\n", e.what());
        return 1;
    }
    return 0;
}
