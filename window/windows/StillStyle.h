#pragma once

namespace varnholt {

// Makes the application's style paint a window at rest only once. Windows'
// own style pulses the default button of the active window without end, which
// repaints it many times a second (on Windows 10 and 11 between two looks that
// are all but the same); every other control is drawn as the style draws it,
// but for a check box's indicator, which is scaled with the window fitted to a
// small screen (its texts are, and a box of full size would cut them).
// Call once, after the QApplication exists.
void UseStillStyle();

} // namespace varnholt
