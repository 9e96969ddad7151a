#pragma once

class QComboBox;
class QString;

namespace varnholt {

// Keeps a key's list named after its key for screen readers, with the chosen
// command as its value and text, each new choice sent as a change of its text. On Linux the toolkit
// names a list after its current entry, so once a command is chosen a screen reader would hear the
// command and not the key.
void NameListAfterItsKey(QComboBox *list, const QString &name);

} // namespace varnholt
