// The planet list panel that shows beside a star while the pointer rests on it. Pairs with
// map/sMapUnit.h. Draws nothing until the panel lands.
#include "map/sMapUnit.h"

void UpdateHoveredStar() {}
void DrawPlanetTooltip() {}
