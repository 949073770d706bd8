// Drawing the galaxy map: star sprites, close-up markers, selection, search markers, the status
// box and the minimap. Pairs with map/sMapUnit.h. Draws nothing until the map view lands.
#include "map/sMapUnit.h"

void DrawMapView() {}
