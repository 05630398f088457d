// Writes a folder of timed drawings for the viewer's memory measurement: "Part <i>.dwg", each with
// a 180 x 135 header preview (lines on black, different in each drawing, as a drawing's preview
// is) and a small store (two users, three day lines each).
//
//   make_timed_folder <folder> <count> <privacy code>
#include "support/drawing_fixture.h"
#include "viewer/picture_bytes.h"

#include <QPainter>

#include <filesystem>
#include <iostream>
#include <random>
#include <string>

namespace {

// A 24-bit bottom-up DIB of the drawing's preview: 40 lines in the drawing colours on black.
std::string PreviewDib(int drawing) {
    QImage image(180, 135, QImage::Format_RGB888);
    image.fill(Qt::black);
    std::mt19937 random(static_cast<unsigned>(drawing));
    QPainter painter(&image);
    const QColor colours[] = {Qt::white, Qt::yellow, Qt::red, Qt::green, Qt::cyan};
    for (int i = 0; i < 40; ++i) {
        painter.setPen(colours[random() % 5]);
        painter.drawLine(random() % 180, random() % 135, random() % 180, random() % 135);
    }
    painter.end();
    std::string dib;
    wd::test::Put32(dib, 40);
    wd::test::Put32(dib, 180);
    wd::test::Put32(dib, 135);
    wd::test::Put16(dib, 1);
    wd::test::Put16(dib, 24);
    dib += std::string(24, '\0');
    for (int y = image.height() - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            row += {static_cast<char>(qBlue(c)), static_cast<char>(qGreen(c)), static_cast<char>(qRed(c))};
        }
        row.resize((row.size() + 3) / 4 * 4, '\0');
        dib += row;
    }
    return dib;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::cerr << "Usage: make_timed_folder <folder> <count> <privacy code>\n";
        return 2;
    }
    const std::string folder = argv[1];
    const int count = std::stoi(argv[2]);
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        const std::string bytes = wd::test::Drawing("AC1018", {{2, PreviewDib(i)}});
        std::vector<wd::test::DrawingUser> users;
        for (const char *name : {"Ann", "Bob"})
            users.push_back({name,
                             600 + i,
                             1200 + i,
                             {"46000=(.3750-.4000)|", "46001=(.5000-.5500)|", "46002=(.4000-.4100)|"}});
        if (!wd::test::WriteDrawing(folder + "/Part " + std::to_string(i) + ".dwg", bytes, users, argv[3])) {
            std::cerr << "make_timed_folder: the store of drawing " << i << " was not written\n";
            return 1;
        }
    }
    return 0;
}
