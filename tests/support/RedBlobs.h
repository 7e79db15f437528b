// The points of a frame as the program draws them: red blobs, found by
// flooding each run of red pixels and taking its centre.
#ifndef OVX_TESTS_REDBLOBS_H
#define OVX_TESTS_REDBLOBS_H

#include <QImage>
#include <QPoint>
#include <QRgb>
#include <cstddef>
#include <vector>

namespace ovxtest {

inline bool isPointRed(QRgb c) { return qRed(c) > 120 && qGreen(c) < 60 && qBlue(c) < 60; }

// The centres of the red blobs of at least fewestPixels pixels.
inline std::vector<QPoint> redBlobs(const QImage& image, long fewestPixels = 20) {
    std::vector<QPoint> centres;
    std::vector<char> seen(static_cast<size_t>(image.width()) * image.height(), 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (seen[y * image.width() + x] || !isPointRed(image.pixel(x, y))) continue;
            std::vector<QPoint> stack{QPoint(x, y)};
            seen[y * image.width() + x] = 1;
            long sx = 0, sy = 0, n = 0;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                sx += p.x(), sy += p.y(), ++n;
                for (QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    if (!image.rect().contains(q) || seen[q.y() * image.width() + q.x()] ||
                        !isPointRed(image.pixel(q)))
                        continue;
                    seen[q.y() * image.width() + q.x()] = 1;
                    stack.push_back(q);
                }
            }
            if (n >= fewestPixels) centres.emplace_back(static_cast<int>(sx / n), static_cast<int>(sy / n));
        }
    return centres;
}

}  // namespace ovxtest

#endif
