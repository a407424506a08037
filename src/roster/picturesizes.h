#pragma once

#include <QSize>

// The logical size a member's pictures are drawn at in a roster row. Pictures are kept at this
// size (times the screen's pixel ratio), not at the size they were downloaded.
namespace PictureSizes {
constexpr QSize Avatar(40, 40);
constexpr QSize Activity(98, 77);
} // namespace PictureSizes
