#pragma once

#include "glyphon/core/action_icons.h"

#include <QIcon>

namespace glyphon {

// The icon of an action's icon index, from the core's pixels. Actions with the same index get the
// same QIcon object (equal cacheKey); an index no action uses gives a null icon.
QIcon ActionIcon(int index);

} // namespace glyphon
