// Writes layout documents as seeds for the layout-document harness: the four default layouts,
// an edited instance layout, and the layout of every layout text named on the command line.
//   layout_doc_seeds OUTPUT-FOLDER [LAYOUT-TEXT ...]
#include "layout/GxLayout.h"
#include "layout/GxPersistLayoutDoc.h"

#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

using namespace Diredoz;

namespace {

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: layout_doc_seeds OUTPUT-FOLDER [LAYOUT-TEXT ...]\n";
        return 2;
    }
    const std::string folder = argv[1];
    try {
        GxPersistLayoutDoc document;
        auto write = [&](const std::shared_ptr<GxLayout>& layout, const std::string& name) {
            document.Write(layout, folder + "/" + name + ".xml");
        };
        write(GxLayout::GetDefaultNetLayout(nullptr, false), "net");
        write(GxLayout::GetDefaultNetLayout(nullptr, true), "net-drc");
        write(GxLayout::GetDefaultInstanceLayout(nullptr, false), "instance");
        write(GxLayout::GetDefaultInstanceLayout(nullptr, true), "instance-drc");

        // An instance layout with two more row fields, one of them moved to the front.
        auto edited = GxLayout::GetDefaultInstanceLayout(nullptr, false);
        edited->SetName("Edited <&> \"layout\"");
        edited->AddHorzField(MakeField(GxField::Bus, GxField::Horizontal, edited));
        edited->AddHorzField(MakeField(GxField::Direction, GxField::Horizontal, edited));
        edited->MoveField(edited->GetHorizontalFields(), 4, 0);
        write(edited, "edited");

        for (int i = 2; i < argc; ++i) {
            std::ifstream in(argv[i], std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            write(GxLayout::FromXML(nullptr, text), "from-" + BaseName(argv[i]));
        }
    } catch (const std::exception& error) {
        std::cerr << "layout_doc_seeds: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
