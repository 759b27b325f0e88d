// SPDX-License-Identifier: GPL-2.0-or-later
// A fresh empty directory for one test, removed with everything in it afterwards.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/read_file.h"

namespace morvex::testing {

// Makes a uniquely named directory under the system's temporary path and keeps that path in path_,
// from which the other methods build theirs, so callers pass bare names.
class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "morvex-test-XXXXXX").string();
        // mkdtemp fills in the six X's in place, so pattern holds the real name only after the
        // call.
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        // With an error code these calls report failure without throwing, which would end the
        // program from a destructor.
        std::error_code ec;
        // Gives back owner rights a test may have taken from the directory, without which its
        // entries could not be removed.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    void write(const std::string& name, const std::string& bytes) const {
        // Replaces an existing file's contents.
        std::ofstream out(file(name), std::ios::binary);
        out << bytes;
    }
    std::string read(const std::string& name) const { return readFile(file(name)); }
    bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }
    // The order is unspecified, so sort before comparing; subdirectories are listed but not
    // entered.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(path_))
            out.push_back(e.path().filename().string());
        return out;
    }

  private:
    std::string path_;
};

}  // namespace morvex::testing
