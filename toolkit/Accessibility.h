#pragma once

namespace larderwick::toolkit {

// Makes the windows known to assistive technology as what they are: each
// window by its role and title, frames by their captions, the combo box by
// its accessible name rather than its text, and the children of a window
// or frame in its tab order, whatever order they are drawn in. Idempotent.
void InstallAccessibility();

} // namespace larderwick::toolkit
