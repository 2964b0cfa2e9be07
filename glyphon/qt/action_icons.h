#pragma once

#include <QIcon>

namespace glyphon {

// Highest icon index the actions use.
constexpr int LastIconIndex = 21;

// The icon of an action's icon index, drawn by our own code. Actions with the same index get the
// same QIcon object (equal cacheKey); an index no action uses gives a null icon.
QIcon ActionIcon(int index);

} // namespace glyphon
