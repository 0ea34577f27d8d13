// kavro-sample: lays the sample system of a description (sample/system.txt)
// into a folder, as a FrontDoor mailer and a Maximus BBS would have left
// their files on DOS drive C:.
//
//   kavro-sample DESCRIPTION FOLDER
//
// Exit status: 0 when the system was laid out, 1 when the description has a
// mistake or a file cannot be written, 2 on a usage error.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>

#include "sample_description.h"

namespace {

constexpr const char* kUsage =
    "usage: kavro-sample DESCRIPTION FOLDER\n"
    "Lays the sample system that DESCRIPTION describes into FOLDER/C, the folder\n"
    "that stands for DOS drive C: (KAVRO_DRIVE_C). FOLDER/C must not exist yet.\n";

// A description is a page of text; anything far larger is not one.
constexpr std::streamsize kMostDescriptionBytes = 1 << 20;

bool ReadDescription(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::string bytes(static_cast<std::size_t>(kMostDescriptionBytes) + 1, '\0');
    in.read(bytes.data(), kMostDescriptionBytes + 1);
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    if (in.gcount() > kMostDescriptionBytes) {
        error = path + " is larger than 1 MiB; is it a description?";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    text = std::move(bytes);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help")) {
        std::cout << kUsage;
        return 0;
    }
    if (argc != 3) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string descriptionPath = argv[1];
    const std::string folder = argv[2];

    std::string text;
    std::string error;
    kavro::sample::SampleSystem system;
    if (!ReadDescription(descriptionPath, text, error)) {
        std::cerr << "kavro-sample: " << error << "\n";
        return 1;
    }
    if (!kavro::sample::ParseSampleDescription(text, system, error)) {
        std::cerr << "kavro-sample: " << descriptionPath << ", " << error << "\n";
        return 1;
    }
    if (!kavro::sample::LaySampleSystem(system, folder, error)) {
        std::cerr << "kavro-sample: " << error << "\n";
        return 1;
    }

    std::error_code ec;
    const std::filesystem::path drive =
        std::filesystem::absolute(folder, ec) / kavro::testing::kDriveCFolder;
    std::cout << "Sample system laid out on drive C: in " << drive.string() << "\n"
              << "  KAVRO_DRIVE_C=" << drive.string() << "\n"
              << "  FD=" << system.mailerDir << "\n"
              << "  configuration: " << system.configPath << "\n";
    return 0;
}
