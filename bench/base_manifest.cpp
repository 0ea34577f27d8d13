// The manifest of a generated system. Values run to the end of their line;
// none of them holds a line end.
#include "base_manifest.h"

#include <fstream>
#include <stdexcept>

namespace kavro::bench {

namespace {

// These names are the file format: KindOf must know each one, so a new kind needs a line in both
// functions. Every enumerator returns from the switch, so "?" comes only from a value outside the
// enumeration, and KindOf refuses it on reading.
const char* KindName(WorkloadKind kind) {
    switch (kind) {
        case WorkloadKind::Literal:
            return "literal";
        case WorkloadKind::Wildcard:
            return "wildcard";
        case WorkloadKind::Adversarial:
            return "adversarial";
        case WorkloadKind::Everything:
            return "everything";
        case WorkloadKind::Usual:
            return "usual";
        case WorkloadKind::SameHostile:
            return "same-hostile";
        case WorkloadKind::ManyHostile:
            return "many-hostile";
        case WorkloadKind::MiddleRuns:
            return "middle-runs";
    }
    return "?";
}

// Inverse of KindName. The match is exact, capitals included, and an unknown name throws out
// through ReadManifest.
WorkloadKind KindOf(const std::string& name) {
    if (name == "literal") return WorkloadKind::Literal;
    if (name == "wildcard") return WorkloadKind::Wildcard;
    if (name == "adversarial") return WorkloadKind::Adversarial;
    if (name == "everything") return WorkloadKind::Everything;
    if (name == "usual") return WorkloadKind::Usual;
    if (name == "same-hostile") return WorkloadKind::SameHostile;
    if (name == "many-hostile") return WorkloadKind::ManyHostile;
    if (name == "middle-runs") return WorkloadKind::MiddleRuns;
    throw std::runtime_error("unknown workload kind " + name);
}

}  // namespace

// The requests and requestText fields are not written, so a workload read back has both empty.
void WriteManifest(const FileBase& base, const std::string& path) {
    std::ofstream out(path, std::ios::trunc);
    out << "root " << base.root << "\n";
    out << "files " << base.files << "\n";
    out << "index " << base.indexHost << "\n";
    // A list is written as a repeated key, one line an element, and ReadManifest appends in file
    // order. The order of args matters, since an option and its value are separate elements.
    for (const std::string& e : base.env) out << "env " << e << "\n";
    for (const Workload& w : base.workloads) {
        // This line must come first for each workload: on reading it opens a new Workload, and the
        // lines after it fill that one.
        out << "workload " << w.id << "\n";
        out << "kind " << KindName(w.kind) << "\n";
        out << "rundir " << w.runDir << "\n";
        out << "reqlist " << w.requestListHost << "\n";
        out << "rsplist " << w.responseListHost << "\n";
        out << "log " << w.logHost << "\n";
        out << "expected " << w.expectedSent << "\n";
        for (const std::string& a : w.args) out << "arg " << a << "\n";
        // The requests stay in their file: the driver reads only its path.
        out << "reqcopy " << w.requestCopyHost << "\n";
    }
    // A failed open sets the stream's error state, which stays set through the writes, so one
    // check after them finds it.
    if (!out) throw std::runtime_error("cannot write " + path);
}

FileBase ReadManifest(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    FileBase base;
    std::string line;
    while (std::getline(in, line)) {
        // Only the first blank divides key from value, so "root /tmp/a b" gives "root" and "/tmp/a
        // b". Without a blank, find returns npos, substr takes the whole line as the key, and the
        // value is empty.
        const std::size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        // Taken afresh for every line, because push_back may move the workloads and leave an older
        // pointer dangling.
        Workload* w = base.workloads.empty() ? nullptr : &base.workloads.back();
        if (key == "root") {
            base.root = value;
        } else if (key == "files") {
            base.files = static_cast<std::uint32_t>(std::stoul(value));
        } else if (key == "index") {
            base.indexHost = value;
        } else if (key == "env") {
            base.env.push_back(value);
        } else if (key == "workload") {
            base.workloads.push_back({});
            base.workloads.back().id = value;
        } else if (w == nullptr) {
            // The keys tested above are valid before any workload. The ones below write through w,
            // so this branch must stay between the two groups.
            throw std::runtime_error("manifest line outside a workload: " + line);
        } else if (key == "kind") {
            w->kind = KindOf(value);
        } else if (key == "rundir") {
            w->runDir = value;
        } else if (key == "reqlist") {
            w->requestListHost = value;
        } else if (key == "rsplist") {
            w->responseListHost = value;
        } else if (key == "log") {
            w->logHost = value;
        } else if (key == "expected") {
            w->expectedSent = std::stoul(value);
        } else if (key == "arg") {
            w->args.push_back(value);
        } else if (key == "reqcopy") {
            w->requestCopyHost = value;
        } else {
            throw std::runtime_error("unknown manifest line: " + line);
        }
    }
    return base;
}

}  // namespace kavro::bench
