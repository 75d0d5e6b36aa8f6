#pragma once

namespace larderwick::toolkit {

// Every window and control gets a palette of its own, and the style keys
// the pixmaps it caches by the palette's identity, so each window made
// afresh would add its own set. The application's style from here on draws
// with one shared copy of each distinct palette instead. Idempotent.
void InstallSharedPalettes();

} // namespace larderwick::toolkit
