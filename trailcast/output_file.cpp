#include "trailcast/output_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace trailcast {

OutputFile::~OutputFile() { discard(); }

bool OutputFile::create(const std::string& final_path) {
  discard();
  final_path_ = final_path;
  std::vector<char> name(final_path.begin(), final_path.end());
  const std::string suffix = ".partXXXXXX";
  name.insert(name.end(), suffix.begin(), suffix.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return false;
  temporary_path_ = name.data();
  // mkstemp makes the file private; give it the mode a newly created file would have.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  file_ = fdopen(fd, "w");
  if (!file_) {
    close(fd);
    discard();
    return false;
  }
  return true;
}

bool OutputFile::commit() {
  if (!file_) return false;
  // On disk before the rename, so a crash afterwards cannot leave an empty track in place.
  const bool written =
      std::fflush(file_) == 0 && !std::ferror(file_) && fsync(fileno(file_)) == 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!written || !closed || std::rename(temporary_path_.c_str(), final_path_.c_str()) != 0) {
    discard();
    return false;
  }
  temporary_path_.clear();
  return true;
}

void OutputFile::discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_path_.empty()) unlink(temporary_path_.c_str());
  temporary_path_.clear();
}

}  // namespace trailcast
