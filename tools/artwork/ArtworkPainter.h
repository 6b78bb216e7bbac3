#pragma once
// Renders the pictures of one artwork item in the system's one look: banners
// as a shaded band in the item's colour with the caption in large and the
// subtitle in small letters and an emblem at the right; buttons as light
// rounded faces with the caption (pressed: darker and shifted, focused: a
// ring in the item's colour, disabled: flat grey); icons as rounded tiles;
// plain pictures as a filled area with the caption. Needs a QGuiApplication.
#include <QImage>
#include <string>
#include <utility>
#include <vector>

#include "tools/artwork/ArtworkDescription.h"

namespace artwork {

// The item's pictures with their names (PictureNames order), each of the
// item's size.
std::vector<std::pair<std::string, QImage>> Render(const Item& item);

}  // namespace artwork
