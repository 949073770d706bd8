// Fleets and probes in flight over the star layer. Pairs with map/sMapUnit.h. Draws nothing until
// the overlay lands.
#include "map/sMapUnit.h"

void DrawFleetsAndProbes() {}
