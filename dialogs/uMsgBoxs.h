// The drawn waiting box that shows StatusText while the client waits.
#pragma once

void DrawMessageOverlay();
