// The mouse wheel over an editor that sits in the rows of a list or tree (a
// list box, a slider, a spin box): while the user scrolls the rows, the
// wheel events that the pointer meets on such an editor scroll the rows on
// instead of changing the editor's value unseen. An editor the user has
// clicked into (it holds the keyboard focus) takes the wheel as usual.
#pragma once

class QWidget;

// Gives the editor the click focus (Qt::StrongFocus) and hands its wheel
// events, while it has no focus, to the vertical scroll bar of the nearest
// scroll area it lies in.
void passWheelToRows(QWidget* editor);
