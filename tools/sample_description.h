// The sample system's description: a small line-based text (sample/system.txt)
// that names a FrontDoor mailer's setup and a Maximus file base, read into
// the records of the project's file writers, and laid out as files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bbs.h"
#include "bbs_file_writers.h"
#include "config_file_writer.h"
#include "list_text_writer.h"
#include "request_fd_writer.h"
#include "setup_fd_writer.h"

namespace kavro::sample {

// Everything the description says, ready for the writers. Every path is a
// DOS path on drive C:.
struct SampleSystem {
    std::string mailerDir;  // "mailer": SETUP.FD and REQUEST.FD lie here
    formats::SetupFd setup;
    std::vector<formats::AliasEntry> plainAliases;   // the list at setup.aliasPath
    std::vector<formats::AliasEntry> secureAliases;  // the list at setup.securedAliasPath
    std::vector<formats::SecurityRecord> passwords;  // REQUEST.FD
    std::string appendText;                          // the file at setup.badReqPath, CR LF lines
    std::string configPath;                          // "config": KAVRO's configuration file
    formats::ConfigFileFields config;                // without index and areas
    std::vector<testing::BbsArea> areas;             // area n is areas[n]
};

// Reads a description. On a mistake returns false with error naming the
// line, e.g. "line 12: unknown statement \"adress\"".
bool ParseSampleDescription(std::string_view text, SampleSystem& out, std::string& error);

// Writes the system below folder/C, the folder that stands for drive C:,
// with the BBS's index at C:\MAX\MAXFILES.IDX and areas file at
// C:\MAX\AREA.DAT. folder/C must not exist yet, so nothing of the sysop's
// is overwritten. On failure returns false with error.
bool LaySampleSystem(const SampleSystem& system, const std::string& folder, std::string& error);

}  // namespace kavro::sample
