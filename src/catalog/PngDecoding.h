#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QSize>

#include <optional>

namespace tarnova {

// The size a PNG's header declares, read before anything is unpacked; none
// when the bytes do not start as a PNG does.
std::optional<QSize> pngDeclaredSize(QByteArrayView data);

// The PNG's image at `size`, which is at most the declared size each way: a
// smaller one is averaged down row by row as the rows are unpacked, so the
// whole image is never held, whatever its depth or interlacing. Unpacks at
// most the rows the header declares and reads none of the chunks beside the
// pixels (text, colour profiles) but transparency. Nothing when the data is
// no PNG, ends before its last row, or its image data inflates past the
// image its header declares: once every row is there, nothing after it
// refuses the image.
std::optional<QImage> decodePng(QByteArrayView data, QSize size);

} // namespace tarnova
