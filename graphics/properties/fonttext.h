// Font texts of graph settings: the form QFont::toString writes, read back
// onto a base font.
#pragma once

#include <QtCore/QString>
#include <QtGui/QFont>

// The font a settings text describes. A record whose font face is not set
// writes its text with an empty family (",12,-1,5,50,..."), which
// QFont::fromString refuses with a warning: such a text keeps the base
// font's family and takes the rest. An empty or unreadable text gives the
// base font.
QFont fontFromText(const QString& description, const QFont& base);
