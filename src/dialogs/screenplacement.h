#pragma once

#include <QRect>

class QWidget;

// Where the dialogs and the popup go on the desktop.
namespace ScreenPlacement {

// Windows can be placed at desktop positions: false on Wayland, where the compositor places
// them and a saved position means nothing.
bool HasGlobalPositions();
// The primary screen's available area (without panels); empty when there is no screen.
QRect PrimaryArea();
// Moves a window so that the centre of its frame is the centre of the primary area.
void CenterOnPrimary(QWidget *window);

} // namespace ScreenPlacement
