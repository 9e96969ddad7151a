#pragma once

namespace varnholt {

// The standard icons of the program's boxes (a question's, an OK button's)
// are looked up once a run and kept: the style finds each in the desktop's
// icon theme, a look at a thousand or more file names, at every box
// otherwise. Wraps the application's style; call once the application and
// any other style of the program's are made.
void KeepStandardIcons();

} // namespace varnholt
