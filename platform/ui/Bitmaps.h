#pragma once
// Bitmaps, icons and cursors by the names and ids the dialogs give them. The
// pictures are rendered at build time from each program's artwork
// description (kelmorad_add_artwork, tools/artwork) into Qt resources below
// ":/kelmorad/artwork/"; a program finds every picture of the libraries it
// links.
#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <string_view>

namespace platform {

// The bitmap `name` ("BGERROR_DE", "CLOSE_DE_U"); a null pixmap when the
// program carries none of that name.
QPixmap LoadBitmap(std::string_view name);
bool HasBitmap(std::string_view name);

// The icon with resource id `id` (icon 128 is each program's own), from the
// bitmap named by the id's digits; a null icon when there is none.
QIcon LoadIcon(int id);

// The cursor with resource id `id`: 166 is the hand shown over the bitmap
// buttons; any other id gives the arrow.
inline constexpr int IDC_HAND_CURSOR = 166;
QCursor LoadCursor(int id);

}  // namespace platform
