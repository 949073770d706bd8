// The map search box. Closed until its own change lands: it draws nothing and takes no click.
#include "dialogs/uMapSearchBox.h"

void DrawSearchBox() {}
bool SearchBoxMouseDown() { return false; }
bool SearchBoxMouseUp() { return false; }
void ApplySearchReply(const std::string&) {}
