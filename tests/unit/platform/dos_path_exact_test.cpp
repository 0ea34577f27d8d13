// The one-look short cut of the DOS path mapping against the component walk
// alone: on a random tree of names that differ in case, random DOS paths
// (existing, missing, in other case, with "." and "..") must map to the
// same host path for both uses, and StatFile must report the same.
#include <dirent.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/dos_path.h"
#include "platform/files.h"
#include "scoped_env.h"

namespace kavro {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// ---- The walk, component by component -------------------------------------------

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The mapping as the rules state it: each component exactly when an entry
// has that name, else the first entry in byte order that differs only in
// case, else (the last one, when creating) the name as written.
std::optional<std::string> WalkMap(const std::string& driveDir, const std::string& rest,
                                   PathUse use) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : rest + "\\") {
        if (c == '\\' || c == '/') {
            if (!part.empty() && part != ".") parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (parts.empty()) return std::nullopt;
    std::string host = driveDir;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string next = Join(host, parts[i]);
        struct stat st;
        if (parts[i] == ".." || lstat(next.c_str(), &st) == 0) {
            host = next;
            continue;
        }
        std::optional<std::string> best;
        if (DIR* d = opendir(host.c_str())) {
            while (const dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (name == "." || name == "..") continue;
                if (SameNoCase(name, parts[i]) && (!best || name < *best)) best = name;
            }
            closedir(d);
        }
        if (best) {
            host = Join(host, *best);
        } else if (i + 1 == parts.size() && use == PathUse::Create) {
            host = next;
        } else {
            return std::nullopt;
        }
    }
    return host;
}

// ---- Random trees and paths ----------------------------------------------------------

class PathGenerator {
  public:
    explicit PathGenerator(unsigned seed) : rng_(seed) {}

    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // Names from few letters in both cases, so that case variants meet.
    std::string Name() {
        static const std::string kChars = "aAbB.";
        std::string s(static_cast<std::size_t>(Pick(1, 3)), ' ');
        for (char& c : s) c = kChars[static_cast<std::size_t>(Pick(0, 4))];
        return s == "." || s == ".." ? "x" : s;
    }

    void Fill(const TempDir& dir, const std::string& rel, int depth) {
        for (int i = Pick(1, 5); i > 0; --i) {
            const std::string child = rel.empty() ? Name() : rel + "/" + Name();
            struct stat st;
            if (stat(dir.Path(child).c_str(), &st) == 0) continue;
            if (depth > 0 && Pick(0, 2) == 0) {
                dir.MakeDir(child);
                Fill(dir, child, depth - 1);
            } else {
                dir.Write(child, "x");
            }
        }
    }

    // A path along the tree in a random case, now and then off it.
    std::string Path(const std::string& root) {
        std::string dos = Pick(0, 1) ? "C:\\" : "C:";
        std::string host = root;
        for (int depth = Pick(1, 4); depth > 0; --depth) {
            std::vector<std::string> names;
            if (DIR* d = opendir(host.c_str())) {
                while (const dirent* e = readdir(d)) {
                    const std::string name = e->d_name;
                    if (name != "." && name != "..") names.push_back(name);
                }
                closedir(d);
            }
            std::string part;
            switch (Pick(0, 9)) {
                case 0:
                    part = "..";
                    break;
                case 1:
                    part = ".";
                    break;
                case 2:
                    part = Name();  // maybe missing
                    break;
                default:
                    if (names.empty()) {
                        part = Name();
                    } else {
                        part = names[static_cast<std::size_t>(Pick(0, int(names.size()) - 1))];
                        host = Join(host, part);
                    }
                    break;
            }
            for (char& c : part) {
                if (Pick(0, 3) == 0) c = c >= 'a' && c <= 'z' ? char(c - 32) : Lower(c);
            }
            dos += part + (Pick(0, 4) == 0 ? "/" : "\\");
        }
        dos.pop_back();
        return dos;
    }

  private:
    std::mt19937 rng_;
};

TEST(DosPathExact, OneLookMapsAsTheWalkDoes) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        TempDir dir;
        ScopedEnv drive("KAVRO_DRIVE_C", dir.root());
        PathGenerator gen(seed);
        gen.Fill(dir, "", 3);
        for (int i = 0; i < 200; ++i) {
            const std::string dos = gen.Path(dir.root());
            const std::string rest = dos.substr(2);
            // "C:\X" and "C:X" both start in the drive's directory.
            const std::string& start = dir.root();
            for (PathUse use : {PathUse::Existing, PathUse::Create}) {
                ASSERT_EQ(MapDosPath(dos, use), WalkMap(start, rest, use)) << dos;
            }
            const std::optional<std::string> walked = WalkMap(start, rest, PathUse::Existing);
            struct stat st;
            const bool regular = walked && stat(walked->c_str(), &st) == 0 && S_ISREG(st.st_mode);
            ASSERT_EQ(StatFile(dos).has_value(), regular) << dos;
        }
    }
}

}  // namespace
}  // namespace kavro
