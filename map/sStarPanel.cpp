// The star info panel: the right-hand column with the toolbar icons and the selected star's
// slots. Pairs with map/sMapUnit.h. Draws nothing until the panel lands.
#include "map/sMapUnit.h"

void DrawStarInfoPanel() {}
