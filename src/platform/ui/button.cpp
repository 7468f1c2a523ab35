/*
 * Calls InstallUi with the button's runtime whenever the button is enabled.
 */
#include "platform/ui/button.h"

#include "platform/ui/ui_system.h"

namespace suntan {

void Button::OnEnable() {
  InstallUi(runtime());
}

}  // namespace suntan
