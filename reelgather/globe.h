#pragma once
// The about tab's picture: a blue globe circled by two green arrows, drawn here so the
// program carries no image file.

#include <QPixmap>

namespace reelgather {

// 128 x 128, transparent around the drawing.
QPixmap drawGlobePicture();

}  // namespace reelgather
