// The probe dispatch dialog. Closed until its own change lands: it draws nothing and takes no click.
#include "dialogs/uSendZonde.h"

void DrawProbeDialog() {}
bool ProbeDialogMouseDown() { return false; }
bool ProbeDialogMouseUp() { return false; }
void ApplyProbeReply(const std::string&) {}
