// The pictures of the client, one drawing function each. Sizes and meanings follow the places that
// draw them; colours follow the deep-space fill (9, 9, 17) and the grey and amber texts.
#pragma once

#include "canvas.h"

namespace art {

// Shared colours.
inline Rgb SpaceFill() { return Bytes(9, 9, 17); }
inline Rgb GreyText() { return Bytes(178, 178, 178); }
inline Rgb AmberText() { return Bytes(157, 100, 17); }
inline Rgb AmberBright() { return Bytes(240, 172, 58); }
inline Rgb Halo() { return Bytes(6, 6, 20); }

// Window chrome (art_chrome.cpp).
enum class LitButton { None, Close, Middle, Minimize };
Canvas TitleBarLeft();                   // 1
Canvas TitleBarButtons(LitButton lit);   // 2 to 5
Canvas Logo(const Font& font);           // 6
Canvas Backdrop();                       // 7
Canvas PanelHeader();                    // 23, glowing
Canvas TurningGlow();                    // 24, glowing
Canvas InstallerSide(const Font& font);  // the installer's last page

// Dialog parts (art_dialogs.cpp).
Canvas LoginForm(const Font& font);                               // 9
Canvas DialogButton(const Font& font, const std::string& label);  // 18, 25
Canvas CheckBox(bool on);                                         // 19, 20

// Map and panel sprites (art_sprites.cpp, art_icons.cpp).
enum class Tool { ReloadMap, RefreshStar, RefreshFleets, Search, Probe, Minimap };
Canvas ToolbarIcon(Tool tool);  // 12, 13, 17, 22, 26, 27
Canvas Planet();                // 8, tinted when drawn
Canvas AsteroidField();         // 10
Canvas Hypergate();             // 11
Canvas Badge();                 // 28
enum class FleetKind { Own, Other, Standing };
Canvas FleetSprite(FleetKind kind);  // 14, 15, 16
Canvas SearchMarker();               // 21
Canvas StarSprite(int k);            // str0 to str6
Canvas ProgramIcon(int size);        // any size: 32 and 16 in kestrava.ico, 32 to 256 as PNG

}  // namespace art
