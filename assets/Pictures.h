#pragma once

#include <QImage>

// The window's pictures, decoded from assets/ when the program is built and
// compiled in as pixels, so that start-up runs no image reader at all. Each
// image wraps constant data: no copy is made until someone writes to it.
namespace varnholt::pictures {

[[nodiscard]] QImage Banner();
[[nodiscard]] QImage Logo();
[[nodiscard]] QImage Icon();

} // namespace varnholt::pictures
