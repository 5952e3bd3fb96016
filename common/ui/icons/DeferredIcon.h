// Icons whose pictures are made when first wanted.
#pragma once

#include <QIcon>

#include <functional>

// Stands in for the icon `make` returns until the icon is first asked something (a
// picture, a size, its name): `make` runs then, once, on the user-interface thread, and
// its icon answers from then on, for every copy. A window should not wait for pictures
// it may never show. The icon is never null, so `make` must not return a null icon.
QIcon DeferredIcon(std::function<QIcon()> make);
