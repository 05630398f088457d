// Writes a folder of timed drawings for the viewer's memory measurement: "Part <i>.dwg", each with
// a 180 x 135 header preview and a small store (two users, three day lines each).
//
//   make_timed_folder <folder> <count> <privacy code>
#include "support/drawing_fixture.h"
#include "viewer/picture_bytes.h"

#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char **argv) {
    if (argc != 4) {
        std::cerr << "Usage: make_timed_folder <folder> <count> <privacy code>\n";
        return 2;
    }
    const std::string folder = argv[1];
    const int count = std::stoi(argv[2]);
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        const QRgb colour = qRgb(40 + i % 200, 90, 160);
        const std::string bytes =
            wd::test::Drawing("AC1018", {{2, wd::test::Dib(180, 135, qRgb(0, 0, 0), colour)}});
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
