// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace morvex {

std::FILE* openRegularFile(const std::string& path, uint64_t maxBytes, std::string& reason) {
    // O_NONBLOCK: the open of a FIFO without a writer, or of a device that waits for a carrier,
    // returns at once; a regular file reads as it always does.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        reason = path + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        reason = path + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = path + ": not a regular file";
        ::close(fd);
        return nullptr;
    }
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        reason = path + ": larger than " + std::to_string(maxBytes) + " bytes";
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        reason = path + ": " + std::strerror(errno);
        ::close(fd);
    }
    return file;
}

bool readWholeFile(const std::string& path, std::string& bytes, size_t maxBytes,
                   std::string& reason) {
    bytes.clear();
    std::FILE* file = openRegularFile(path, maxBytes, reason);
    if (!file) return false;
    // The size seen at the open may grow while the file is read: the cap holds all the same.
    char buffer[4096];
    for (size_t got;
         bytes.size() <= maxBytes && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, got);
    bool whole = true;
    if (std::ferror(file)) {
        reason = path + ": " + std::strerror(errno);
        whole = false;
    } else if (bytes.size() > maxBytes) {
        reason = path + ": larger than " + std::to_string(maxBytes) + " bytes";
        whole = false;
    }
    std::fclose(file);
    if (!whole) bytes.clear();
    return whole;
}

bool readWholeFile(const std::string& path, std::string& bytes) {
    std::string reason;
    return readWholeFile(path, bytes, kDefaultReadCapBytes, reason);
}

}  // namespace morvex
