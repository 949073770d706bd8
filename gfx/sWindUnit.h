// The drawn window chrome: backdrop, turning glow, title bar with its three buttons, logo strip.
#pragma once

void DrawWindowChrome();
void ChromeClick();                    // on a left release: the close and minimize areas, tested at MousePos
float BackdropAngle();                 // current angle of the turning glow, in degrees
void SetBackdropAngle(float degrees);  // for tests of the wrap
