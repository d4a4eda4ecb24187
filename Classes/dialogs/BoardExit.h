#pragma once

class Dialog;

// Leaves the board for the main menu: the board (if any) slides out to the right and closes,
// and the menu shows again where it was. `from` is any dialog of the main scene.
void closeBoardForMenu(const Dialog* from);
