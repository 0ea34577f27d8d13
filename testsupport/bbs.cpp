// A whole small BBS on drive C:, written with the product's format writers.
#include "bbs.h"

#include <stdexcept>

namespace kavro::testing {

using namespace formats;

namespace {

// Repeats the file's name up to its size, so that files with different names differ in content:
// "A.ZIP" with size 7 gives "A.ZIPA.". The name must not be empty unless the size is 0, because
// the position is taken modulo its length.
std::string FileContent(const BbsFile& file) {
    std::string content(file.size, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) {
        content[i] = file.name[i % file.name.size()];
    }
    return content;
}

void WriteArea(const TempDir& dir, const BbsArea& area) {
    dir.MakeDir(DriveCRel(area.dir));
    std::vector<std::optional<std::string>> descriptions;
    for (const BbsFile& file : area.files) {
        // Added before the onDisk check, so a file that is missing on disk still has its place in
        // the catalogue and the later ones keep the numbers that the index gives them.
        descriptions.push_back(file.description);
        if (!file.onDisk) continue;
        const std::string rel = DriveCRel(area.dir + file.name);
        dir.Write(rel, FileContent(file));
        // Set after the content is written, since writing would change the time again.
        dir.SetMtime(rel, file.mtime);
    }

    if (area.catalogue != CatalogueKind::None) {
        // The default is joined without a separator, which relies on area.dir ending in a
        // backslash.
        const std::string listPath = area.listPath.empty() ? area.dir + "FILES.BBS" : area.listPath;
        const CatalogueBytes catalogue = CatalogueFiles(descriptions);
        dir.Write(DriveCRel(CatalogueName(listPath, ".DAT")), catalogue.dat);
        if (area.catalogue == CatalogueKind::Both) {
            dir.Write(DriveCRel(CatalogueName(listPath, ".DMP")), catalogue.dmp);
        }
    }

    // A path without text leaves the file unwritten although the areas record still names it,
    // which lays out an area whose barricade file is missing.
    if (!area.barricadePath.empty() && area.barricadeText) {
        dir.Write(DriveCRel(area.barricadePath), *area.barricadeText);
    }
}

}  // namespace

std::map<std::string, std::string> DriveCEnv(const TempDir& dir) {
    return {{"KAVRO_DRIVE_C", dir.Path(kDriveCFolder)}};
}

std::string DriveCRel(std::string_view dosPath) {
    if (dosPath.size() < 2 || (dosPath[0] != 'C' && dosPath[0] != 'c') || dosPath[1] != ':') {
        throw std::invalid_argument("not a path on drive C: " + std::string(dosPath));
    }
    std::string rel(kDriveCFolder);
    std::string_view rest = dosPath.substr(2);
    while (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) rest.remove_prefix(1);
    if (!rest.empty()) rel += '/';
    for (char c : rest) rel += (c == '\\') ? '/' : c;
    return rel;
}

BbsPaths BuildBbs(const TempDir& dir, const std::vector<BbsArea>& areas,
                  std::uint16_t areaRecordSize) {
    BbsPaths paths;
    paths.indexPath = std::string(kBbsIndexPath);
    paths.areasPath = std::string(kBbsAreasPath);
    paths.env = DriveCEnv(dir);

    std::vector<AreaEntry> records;
    for (std::size_t n = 0; n < areas.size(); ++n) {
        const BbsArea& area = areas[n];
        WriteArea(dir, area);
        records.push_back({area.dir, area.barricadePath, area.listPath, area.priv});
        for (std::size_t k = 0; k < area.files.size(); ++k) {
            // The index refers to areas and files by position, counted from 0. Records are added
            // in the same order as areas, so area number n in the index is record n of the areas
            // file.
            paths.index.push_back(
                {area.files[k].name, static_cast<std::uint16_t>(n), static_cast<std::uint16_t>(k)});
        }
    }
    dir.Write(DriveCRel(paths.indexPath), IndexFileBytes(paths.index));
    dir.Write(DriveCRel(paths.areasPath), AreasFileBytes(records, areaRecordSize));
    return paths;
}

}  // namespace kavro::testing
