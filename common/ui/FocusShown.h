// Where the keyboard focus is shows on every kind of control: a user who moves with the
// Tab key sees where it went. The control that has the focus, while its window shows the
// keyboard's focus, gets a ring inside its edges in a dark shade of the selection's
// colour, which stands out by a contrast of 3:1 from whatever lies under it, for every
// kind of control alike (an empty list and a button that shows only a picture too). The
// row of a list, the text of a check box and a tab that has the focus get a frame in the
// colour of the selection. A window opened by keys (or before the user did anything)
// shows its first focus at once, not only once a key moves it.
#pragma once

// Puts the look that shows the focus in place over the program's style, with the texts of
// its lists and drop-downs on one line (ui/lists/OneLineTexts.h); once is enough, and later
// calls do nothing. Done by the first DialogLayout.
void ShowKeyboardFocus();
