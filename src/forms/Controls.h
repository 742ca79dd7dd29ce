#pragma once

#include "forms/Twips.h"

#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace Glimmerwick {

class OptionButton;

// The standard controls, each named, captioned and placed in twips.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, const TwipsRect& rect);
// A command button: Enter or Space presses it while it has the focus.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const TwipsRect& rect);
OptionButton* makeOption(QWidget* parent, const char* name, const QString& caption, const TwipsRect& rect);
QLineEdit* makeTextBox(QWidget* parent, const char* name, const TwipsRect& rect);
// A frame with a caption; its controls are placed from its own top-left corner.
QGroupBox* makeFrame(QWidget* parent, const char* name, const QString& caption, const TwipsRect& rect);
// A drop-down list that only lets the user pick one of its items; nothing is picked at first.
QComboBox* makePickList(QWidget* parent, const char* name, const QStringList& items, const TwipsRect& rect);

// The installed faces that stand in for the forms' own run wider than those: a one-line
// caption may run past its box, and one that would run past its form's edge is set a little
// smaller rather than cut off.
void keepOnOneLine(QLabel* label);

} // namespace Glimmerwick
