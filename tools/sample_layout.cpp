// Lays the sample system out as files. The project's fixture writers build
// it on drive C: of a scratch folder, exactly as the tests build theirs; the
// finished drive is then copied to the sysop's folder with the files'
// modification times, which the update conditions and the limits read.
#include <filesystem>
#include <stdexcept>

#include "harness.h"
#include "sample_description.h"

namespace kavro::sample {

namespace {

namespace fs = std::filesystem;

void WriteMailerAndConfig(const testing::TempDir& dir, const SampleSystem& system,
                          const testing::BbsPaths& bbs) {
    const auto write = [&dir](std::string_view dosPath, std::string_view bytes) {
        dir.Write(testing::DriveCRel(dosPath), bytes);
    };
    const formats::SetupFd& setup = system.setup;
    write(system.mailerDir + "SETUP.FD", formats::SetupFdBytes(setup));
    write(system.mailerDir + "REQUEST.FD", formats::RequestFdFile(system.passwords));
    if (!setup.aliasPath.empty()) {
        write(setup.aliasPath, formats::AliasListText(system.plainAliases));
    }
    if (!setup.securedAliasPath.empty()) {
        write(setup.securedAliasPath, formats::AliasListText(system.secureAliases));
    }
    if (!setup.badReqPath.empty()) write(setup.badReqPath, system.appendText);

    formats::ConfigFileFields config = system.config;
    config.index = bbs.indexPath;
    config.areas = bbs.areasPath;
    write(system.configPath, formats::ConfigFileText(config));
}

void CopyTree(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
        const fs::path target = to / fs::relative(entry.path(), from);
        if (entry.is_directory()) {
            fs::create_directory(target);
        } else {
            fs::copy_file(entry.path(), target);
            fs::last_write_time(target, entry.last_write_time());
        }
    }
}

}  // namespace

bool LaySampleSystem(const SampleSystem& system, const std::string& folder, std::string& error) {
    try {
        const fs::path drive = fs::path(folder) / testing::kDriveCFolder;
        if (fs::exists(fs::symlink_status(drive))) {
            error = drive.string() + " already exists; remove it or name another folder";
            return false;
        }
        const testing::TempDir scratch;
        const testing::BbsPaths bbs = testing::BuildBbs(scratch, system.areas);
        WriteMailerAndConfig(scratch, system, bbs);
        CopyTree(scratch.Path(testing::kDriveCFolder), drive);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
    }
    return false;
}

}  // namespace kavro::sample
