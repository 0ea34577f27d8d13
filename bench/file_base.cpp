// The benchmark's synthetic system, written with the project's fixture
// writers. Names are random 8.3 upper-case names; the index is sorted by
// name as the BBS keeps it, so area numbers come in random order.
#include "file_base.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <unordered_set>

#include "bbs.h"
#include "bbs_file_writers.h"
#include "config_file_writer.h"
#include "request_fd_writer.h"
#include "request_list_writer.h"
#include "setup_fd_writer.h"

namespace kavro::bench {

namespace fs = std::filesystem;
namespace kt = kavro::testing;
namespace kf = kavro::formats;

namespace {

using Rng = std::mt19937_64;

constexpr std::string_view kNameChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

constexpr const char* kConfigPath = "C:\\FD\\KAVRO.CFG";
constexpr const char* kAliasListPath = "C:\\FD\\ALIAS.LST";
constexpr const char* kLongAliasListPath = "C:\\FD\\W3ALIAS.LST";
constexpr const char* kBadReqPath = "C:\\FD\\BADREQ.TXT";
constexpr const char* kSystemDir = "C:\\FD\\";
constexpr const char* kLongAliasTarget = "C:\\MAGIC\\W3.ZIP";

// The usual shapes of wildcard requests.
const std::vector<std::string> kWildcards = {
    "*.ZIP",        "PK*.EXE", "????????.TXT", "*DOOM*",    "NODELIST.*",
    "NODEDIFF.A??", "FD*.ZIP", "*.LZH",        "?????.ARJ", "*GAME*",
};

// The ten patterns of W5: shapes callers send, each matching from none to a
// few hundred names of a big base.
const std::vector<std::string> kUsualWildcards = {
    "PKZ*.EXE", "*DOOM*",   "AB*.ARJ", "*Q7*.GIF",  "Z??.LZH",
    "*X9Y*",    "B?4*.DOC", "??.RAR",  "NODE*.ZIP", "*.TIC",
};

// The ten patterns of W8: a run of fixed characters inside the name, six of
// them fixing neither end.
const std::vector<std::string> kMiddleRuns = {
    "*DOOM*", "*Q7*.GIF", "*X9Y*",    "*GAME*", "*K3*.JPG",
    "*WAR*",  "*Z8Q*",    "*MOD*.XM", "*TREK*", "*V2*.PDF",
};

// W6 and W7: as many request lines as a request list can hold, each a
// pattern that needs two dots, which no 8.3 name has.
constexpr std::size_t kHostileRequests = 65534;
constexpr const char* kHostilePattern = "*.*.*";

// The k-th different hostile pattern: "*", a character, "*.*", three more,
// "*.*" (the characters are k's digits to base 36).
std::string HostilePattern(std::size_t k) {
    char digits[4];
    for (char& d : digits) {
        d = kNameChars[k % kNameChars.size()];
        k /= kNameChars.size();
    }
    return std::string("*") + digits[3] + "*.*" + digits[2] + digits[1] + digits[0] + "*.*";
}

// Magic names a sysop offers through the alias list.
const std::vector<std::string> kMagicNames = {
    "FILES", "NEWFILES", "NODELIST", "NODEDIFF", "ABOUT",    "POINTS", "BBSLIST", "RULES",
    "ECHO",  "FDAPX",    "MAXIMUS",  "SYSOP",    "SOFTWARE", "NEWS",   "MENU",    "HELP",
};

// W3: a line of the long alias list holds the name, a blank and the path and
// must fit the 255 characters that the reader takes of a line (with CR LF).
constexpr std::size_t kLongAliasLines = 255;
constexpr std::size_t kLongAliasNameLength = 253 - 1 - 15;  // 15: kLongAliasTarget
constexpr std::size_t kLongPatterns = 255;
constexpr std::size_t kLongPatternStars = 125;  // "*A" pairs, then "*" and a letter

char Pick(Rng& rng, std::string_view chars) {
    return chars[std::uniform_int_distribution<std::size_t>(0, chars.size() - 1)(rng)];
}

std::string RandomRun(Rng& rng, std::size_t length, std::string_view chars = kNameChars) {
    std::string s;
    for (std::size_t i = 0; i < length; ++i) s += Pick(rng, chars);
    return s;
}

// Most names use all eight characters; a few have no extension.
std::string RandomName(Rng& rng) {
    std::uniform_int_distribution<int> percent(0, 99);
    const std::size_t baseLength =
        percent(rng) < 60 ? 8 : std::uniform_int_distribution<std::size_t>(1, 7)(rng);
    std::string name = RandomRun(rng, baseLength);
    if (percent(rng) < 95) name += "." + RandomRun(rng, 3, kLetters);
    return name;
}

bool Is83(std::string_view name) {
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return !name.empty() && name.size() <= 8;
    if (name.find('.', dot + 1) != std::string_view::npos) return false;
    return dot >= 1 && dot <= 8 && name.size() - dot - 1 >= 1 && name.size() - dot - 1 <= 3;
}

bool Matches(const std::string& pattern, const std::string& name) {
    return fnmatch(pattern.c_str(), name.c_str(), FNM_NOESCAPE) == 0;
}

// A random 8.3 name that the wildcard pattern matches.
std::string NameFor(const std::string& pattern, Rng& rng) {
    std::uniform_int_distribution<int> coin(0, 1);
    for (int attempt = 0; attempt < 100000; ++attempt) {
        std::string name;
        for (char c : pattern) {
            if (c == '?') {
                name += Pick(rng, kNameChars);
            } else if (c == '*') {
                name += RandomRun(rng, std::uniform_int_distribution<std::size_t>(0, 5)(rng));
                if (coin(rng) != 0) name += "." + RandomRun(rng, 3, kLetters);
            } else {
                name += c;
            }
        }
        if (Is83(name) && Matches(pattern, name)) return name;
    }
    throw std::logic_error("no 8.3 name fits " + pattern);
}

void WriteHostFile(const std::string& path, std::string_view bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that exists with a plausible size, without spending disk on it.
void MakeSparseFile(const std::string& path, off_t size) {
    fs::create_directories(fs::path(path).parent_path());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::ftruncate(fd, size) != 0) throw std::runtime_error("cannot create " + path);
    ::close(fd);
}

struct Indexed {
    std::string name;
    std::uint16_t area;
    std::uint16_t fileNum;
};

std::string AreaDir(std::uint16_t area) {
    char dir[32];
    std::snprintf(dir, sizeof dir, "C:\\FILES\\A%03u\\", static_cast<unsigned>(area));
    return dir;
}

std::string Description(const Indexed& file, Rng& rng) {
    static const std::vector<std::string> kWords = {
        "shareware", "utility", "archive", "game", "update", "viewer", "editor", "nodelist",
        "doors",     "fossil",  "mailer",  "demo", "source", "docs",   "patch",  "graphics",
    };
    std::string text = file.name + " -";
    const int words = std::uniform_int_distribution<int>(3, 7)(rng);
    for (int i = 0; i < words; ++i) text += " " + kWords[rng() % kWords.size()];
    return text;
}

std::vector<std::string> RunArgs(const std::string& dosDir) {
    return {"-R", dosDir + "KAVRO.REQ",
            "-T", dosDir + "KAVRO.RSP",
            "-A", "2:250/10",
            "-B", "33600",
            "-X", "U",
            "-C", kConfigPath,
            "-L", dosDir + "KAVRO.LOG"};
}

std::string WorkloadId(WorkloadKind kind) {
    switch (kind) {
        case WorkloadKind::Literal:
            return "W1";
        case WorkloadKind::Wildcard:
            return "W2";
        case WorkloadKind::Adversarial:
            return "W3";
        case WorkloadKind::Everything:
            return "W4";
        case WorkloadKind::Usual:
            return "W5";
        case WorkloadKind::SameHostile:
            return "W6";
        case WorkloadKind::ManyHostile:
            return "W7";
        case WorkloadKind::MiddleRuns:
            return "W8";
    }
    return "W?";
}

// One generation: the random source, the names taken so far and what the
// workloads need to know about the base.
class Generator {
  public:
    Generator(const std::string& root, std::uint32_t files, std::uint64_t seed, HostLayout layout)
        : root_(root),
          files_(files),
          layout_(layout),
          rng_(seed ^ (std::uint64_t{files} * 0x9E3779B97F4A7C15ull)) {}

    FileBase Generate(const std::vector<WorkloadKind>& kinds) {
        MakeNames();
        WriteAreas();
        WriteSystemFiles();
        FileBase base;
        base.root = root_;
        base.files = files_;
        base.indexHost = Host(kt::kBbsIndexPath);
        base.env = {"PATH=/usr/bin:/bin", "KAVRO_DRIVE_C=" + root_ + "/C"};
        onDisk_.assign(indexed_.size(), 0);
        for (WorkloadKind kind : kinds) base.workloads.push_back(MakeWorkload(kind));
        for (std::size_t i = 0; i < indexed_.size(); ++i) {
            if (onDisk_[i] != 0 && !layout_.matchedAbsent) {
                MakeSparseFile(AreaHost(AreaDir(indexed_[i].area) + indexed_[i].name), FileSize());
            }
        }
        return base;
    }

  private:
    std::string Host(std::string_view dosPath) const {
        return root_ + "/" + kt::DriveCRel(dosPath);
    }

    // Host path of a file in an area's folder, in the layout's case.
    std::string AreaHost(std::string_view dosPath) const {
        std::string rel = kt::DriveCRel(dosPath);
        if (layout_.lowerCase) {
            // Below the drive's own folder "C".
            for (std::size_t i = rel.find('/') + 1; i < rel.size(); ++i) {
                rel[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(rel[i])));
            }
        }
        return root_ + "/" + rel;
    }

    off_t FileSize() { return std::uniform_int_distribution<off_t>(1024, 2 * 1024 * 1024)(rng_); }

    // Planted matches for the wildcards, then random names; each area's
    // catalogue numbers in the order of creation, the index sorted by name.
    void MakeNames() {
        for (int i = 1; i <= 16; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "SECRET%02d.ZIP", i);
            secretNames_.push_back(name);
            taken_.insert(name);  // named by the security file, so never in the base
        }
        std::vector<std::string> names;
        names.reserve(files_);
        const std::uint32_t perWildcard = std::max<std::uint32_t>(1, files_ / 20000);
        std::vector<std::string> planted = kWildcards;
        planted.insert(planted.end(), kUsualWildcards.begin(), kUsualWildcards.end());
        for (const std::string& pattern : kMiddleRuns) {
            if (std::find(planted.begin(), planted.end(), pattern) == planted.end()) {
                planted.push_back(pattern);
            }
        }
        for (const std::string& pattern : planted) {
            for (std::uint32_t i = 0; i < perWildcard && names.size() < files_; ++i) {
                std::string name = NameFor(pattern, rng_);
                if (taken_.insert(name).second) names.push_back(std::move(name));
            }
        }
        while (names.size() < files_) {
            std::string name = RandomName(rng_);
            if (taken_.insert(name).second) names.push_back(std::move(name));
        }
        indexed_.reserve(files_);
        perArea_.assign(kBenchAreas, 0);
        std::uniform_int_distribution<std::uint16_t> areaOf(0, kBenchAreas - 1);
        for (std::string& name : names) {
            const std::uint16_t area = areaOf(rng_);
            indexed_.push_back({std::move(name), area, perArea_[area]++});
        }
    }

    // Catalogues and barricade files area by area, the areas file, the index.
    void WriteAreas() {
        std::vector<std::vector<std::optional<std::string>>> descriptions(kBenchAreas);
        for (std::uint16_t a = 0; a < kBenchAreas; ++a) descriptions[a].resize(perArea_[a]);
        for (const Indexed& file : indexed_) {
            descriptions[file.area][file.fileNum] = Description(file, rng_);
        }
        std::vector<kf::AreaEntry> areas;
        std::uniform_int_distribution<int> areaPriv(0, 2);  // DISGRACE to NORMAL
        for (std::uint16_t a = 0; a < kBenchAreas; ++a) {
            kf::AreaEntry area;
            area.filePath = AreaDir(a);
            area.priv = static_cast<std::int16_t>(areaPriv(rng_));
            if (a % 20 == 7) {
                area.barricadePath = area.filePath + "BARRICAD.LST";
                WriteHostFile(
                    AreaHost(area.barricadePath),
                    kf::BarricadeFileText({{"GOLDKEY", "SYSOP"}, {"!Fred Bloggs", "EXTRA"}}));
            }
            const kf::CatalogueBytes catalogue = kf::CatalogueFiles(descriptions[a]);
            WriteHostFile(AreaHost(area.filePath + "FILES.DAT"), catalogue.dat);
            WriteHostFile(AreaHost(area.filePath + "FILES.DMP"), catalogue.dmp);
            descriptions[a] = {};
            areas.push_back(std::move(area));
        }
        WriteHostFile(Host(kt::kBbsAreasPath), kf::AreasFileBytes(areas));

        std::sort(indexed_.begin(), indexed_.end(),
                  [](const Indexed& a, const Indexed& b) { return a.name < b.name; });
        std::vector<kf::IndexEntry> entries;
        entries.reserve(indexed_.size());
        for (const Indexed& file : indexed_)
            entries.push_back({file.name, file.area, file.fileNum});
        WriteHostFile(Host(kt::kBbsIndexPath), kf::IndexFileBytes(entries));
    }

    // The alias lists with their files, the security file, the append text
    // and KAVRO's configuration.
    void WriteSystemFiles() {
        for (const std::string& magic : kMagicNames) {
            aliases_.push_back({magic, "C:\\MAGIC\\" + magic.substr(0, 8) + ".ZIP"});
        }
        WriteHostFile(Host(kAliasListPath), kf::AliasListText(aliases_));
        for (const kf::AliasEntry& alias : aliases_) MakeSparseFile(Host(alias.path), FileSize());

        std::vector<kf::AliasEntry> longAliases(
            kLongAliasLines - 1, {std::string(kLongAliasNameLength, 'A'), kLongAliasTarget});
        longAliases.push_back({std::string(kLongAliasNameLength - 1, 'A') + "B", kLongAliasTarget});
        WriteHostFile(Host(kLongAliasListPath), kf::AliasListText(longAliases));
        MakeSparseFile(Host(kLongAliasTarget), FileSize());

        std::vector<kf::SecurityRecord> security;
        for (const std::string& name : secretNames_) security.push_back({name, "SESAME", 1});
        WriteHostFile(Host(std::string(kSystemDir) + "REQUEST.FD"), kf::RequestFdFile(security));
        WriteHostFile(Host(kBadReqPath),
                      "Some of your requests could not be served.\r\n"
                      "Request FILES for a list of everything on this system.\r\n");

        kf::ConfigFileFields config;
        config.index = std::string(kt::kBbsIndexPath);
        config.areas = std::string(kt::kBbsAreasPath);
        config.describe = true;
        config.barricade = true;
        config.priv = "NORMAL";
        config.secpriv = "SYSOP";
        // Every result line is written, so that the runs time the whole
        // answer as the earlier rounds did.
        config.extraLines.push_back("resultlines 0");
        kf::WriteConfigFile(Host(kConfigPath), config);
    }

    std::vector<std::string> RequestsFor(WorkloadKind kind) {
        std::vector<std::string> requests;
        switch (kind) {
            case WorkloadKind::Literal: {
                std::uniform_int_distribution<std::size_t> pick(0, indexed_.size() - 1);
                while (requests.size() < 8) {
                    const std::string& name = indexed_[pick(rng_)].name;
                    if (std::find(requests.begin(), requests.end(), name) == requests.end()) {
                        requests.push_back(name);
                    }
                }
                while (requests.size() < 10) {
                    std::string absent = RandomName(rng_);
                    if (taken_.count(absent) == 0) requests.push_back(absent);
                }
                std::shuffle(requests.begin(), requests.end(), rng_);
                break;
            }
            case WorkloadKind::Wildcard:
                requests = kWildcards;
                break;
            case WorkloadKind::Adversarial:
                for (std::size_t i = 0; i < kLongPatterns; ++i) {
                    std::string pattern;
                    for (std::size_t k = 0; k < kLongPatternStars; ++k) pattern += "*A";
                    pattern += '*';
                    pattern += static_cast<char>('B' + i % 25);
                    requests.push_back(pattern);
                }
                break;
            case WorkloadKind::Everything:
                requests = {"*"};
                break;
            case WorkloadKind::Usual:
                requests = kUsualWildcards;
                break;
            case WorkloadKind::MiddleRuns:
                requests = kMiddleRuns;
                break;
            case WorkloadKind::SameHostile:
                requests.assign(kHostileRequests, kHostilePattern);
                break;
            case WorkloadKind::ManyHostile:
                for (std::size_t k = 0; k < kHostileRequests; ++k) {
                    requests.push_back(HostilePattern(k));
                }
                break;
        }
        return requests;
    }

    // Candidates a correct run sends for the requests; the indexed files they
    // match are marked to be created on disk.
    std::size_t ExpectedSent(WorkloadKind kind, const std::vector<std::string>& requests) {
        if (kind == WorkloadKind::Adversarial) {
            // Index names are far too short for 125 "A"s; only the one alias
            // ending in "B" matches, and only the patterns ending in "B": its
            // file is listed once, however many of them match it.
            return std::any_of(requests.begin(), requests.end(),
                               [](const std::string& p) { return p.back() == 'B'; })
                       ? 1
                       : 0;
        }
        if (kind == WorkloadKind::SameHostile || kind == WorkloadKind::ManyHostile) {
            // No name of the base or the alias list has two dots; checked
            // for the one pattern of W6, which stands for all of them.
            for (const Indexed& file : indexed_) {
                if (Matches(kHostilePattern, file.name)) {
                    throw std::logic_error("a name with two dots: " + file.name);
                }
            }
            for (const kf::AliasEntry& alias : aliases_) {
                if (Matches(kHostilePattern, alias.name)) {
                    throw std::logic_error("an alias with two dots: " + alias.name);
                }
            }
            return 0;
        }
        // A file is listed once per call however many requests match it, so
        // each indexed file and each alias target counts once.
        std::vector<char> matched(indexed_.size(), 0);
        std::vector<char> aliasMatched(aliases_.size(), 0);
        for (const std::string& pattern : requests) {
            for (std::size_t i = 0; i < indexed_.size(); ++i) {
                if (Matches(pattern, indexed_[i].name)) matched[i] = onDisk_[i] = 1;
            }
            for (std::size_t a = 0; a < aliases_.size(); ++a) {
                if (Matches(pattern, aliases_[a].name)) aliasMatched[a] = 1;
            }
        }
        std::size_t sent = 0;
        if (!layout_.matchedAbsent)
            sent = static_cast<std::size_t>(std::count(matched.begin(), matched.end(), 1));
        std::unordered_set<std::string> targets;
        for (std::size_t a = 0; a < aliases_.size(); ++a) {
            if (aliasMatched[a]) targets.insert(aliases_[a].path);
        }
        return sent + targets.size();
    }

    Workload MakeWorkload(WorkloadKind kind) {
        Workload w;
        w.id = WorkloadId(kind);
        w.kind = kind;
        const std::string dosDir = "C:\\RUN\\" + w.id + "\\";
        w.runDir = Host(dosDir.substr(0, dosDir.size() - 1));
        w.requestListHost = Host(dosDir + "KAVRO.REQ");
        w.responseListHost = Host(dosDir + "KAVRO.RSP");
        w.logHost = Host(dosDir + "KAVRO.LOG");
        w.args = RunArgs(dosDir);
        w.requests = RequestsFor(kind);
        w.expectedSent = ExpectedSent(kind, w.requests);
        std::vector<kf::RequestEntry> entries;
        for (const std::string& r : w.requests) entries.push_back({r, std::nullopt, std::nullopt});
        w.requestText = kf::RequestListText(entries);
        w.requestCopyHost = Host("C:\\RUN\\" + w.id + ".REQ");
        WriteHostFile(w.requestCopyHost, w.requestText);

        kf::SetupFd setup;
        setup.aliasPath = kind == WorkloadKind::Adversarial ? kLongAliasListPath : kAliasListPath;
        setup.securedAliasPath = setup.aliasPath;
        setup.badReqPath = kBadReqPath;
        setup.systemDir = kSystemDir;
        setup.addresses = {{2, 250, 1, 0}, {1, 100, 1, 0}, {2, 250, 99, 0}};
        setup.matching = {{1, 0, 1}, {2, 250, 2}};
        fs::create_directories(w.runDir);
        WriteHostFile(w.runDir + "/SETUP.FD", kf::SetupFdBytes(setup));
        return w;
    }

    std::string root_;
    std::uint32_t files_;
    HostLayout layout_;
    Rng rng_;
    std::unordered_set<std::string> taken_;  // every name in the base, and reserved ones
    std::vector<std::string> secretNames_;
    std::vector<Indexed> indexed_;  // sorted by name once the areas are written
    std::vector<std::uint16_t> perArea_;
    std::vector<kf::AliasEntry> aliases_;
    std::vector<char> onDisk_;  // per indexed file: created on disk
};

}  // namespace

FileBase GenerateFileBase(const std::string& root, std::uint32_t files,
                          const std::vector<WorkloadKind>& kinds, std::uint64_t seed,
                          HostLayout layout) {
    return Generator(root, files, seed, layout).Generate(kinds);
}

}  // namespace kavro::bench
