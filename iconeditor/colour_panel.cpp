// SPDX-License-Identifier: MIT
// The coloured panel.
#include "iconeditor/colour_panel.h"

#include <QMouseEvent>

// Shows its colour through the palette's Window role, which the automatic background fill paints,
// and reports a button release only if the pointer is still inside the panel.
ColourPanel::ColourPanel(QColor colour, QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAutoFillBackground(true);
    SetColour(colour);
}

void ColourPanel::SetColour(QColor colour) {
    colour_ = colour;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
}

void ColourPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint())) emit Released(event->button());
}
