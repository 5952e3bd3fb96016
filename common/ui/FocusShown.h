// Where the keyboard focus is shows on every kind of control: a user who moves with the
// Tab key sees where it went. The toolkit's own look marks the focus of text boxes,
// buttons with a text, check boxes and drop-down lists, but not of lists, texts of
// several lines or buttons that show only a picture; those get a frame in the colour of
// the selection while they have the focus.
#pragma once

// Puts the look that shows the focus in place over the program's style; once is enough,
// and later calls do nothing. Done by the first DialogLayout.
void ShowKeyboardFocus();
