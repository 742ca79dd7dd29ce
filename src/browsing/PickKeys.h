#pragma once

class QComboBox;

namespace Glimmerwick {

// Lets the keyboard pick from a list that only offers its items: Enter or Space opens it,
// and Enter or Space takes the highlighted item. Used by the pick lists and the drive list.
void pickWithKeys(QComboBox* list);

} // namespace Glimmerwick
