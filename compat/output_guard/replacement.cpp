#include "compat/output_guard/replacement.h"

#include "compat/output_guard/output_guard.h"
#include "compat/output_guard/stop_signals.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace output_guard {

namespace {

// Names under /dev and /proc stand for devices and open descriptors (/dev/stdout, /proc/self/fd/1):
// even when they lead to a regular file, the file is the one the caller set up, written in place.
bool names_a_descriptor(const std::string& path)
{
    std::string absolute = path;
    if ( absolute.empty() || absolute[0] != '/' )
    {
        char here[PATH_MAX];
        if ( !::getcwd(here, sizeof(here)) )
            return true;
        absolute = std::string(here) + "/" + path;
    }
    return absolute.rfind("/dev/", 0) == 0 || absolute.rfind("/proc/", 0) == 0;
}

std::string folder_of(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Permissions a newly created file would get: everyone may read and write, less the umask.
mode_t new_file_mode()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// An empty file beside target with the given permissions and, where it can be kept, group
// (none: the writer's).
int make_file_beside(const std::string& target, mode_t mode, const gid_t* group, std::string& made,
                     int& ticket)
{
    std::string name;
    int fd = open_name_beside(target, name);
    if ( fd < 0 )
        return fd;
    ticket = detail::name_new_file(name.c_str());
    // The group may be kept even where the owner cannot; a failure leaves the writer's group.
    if ( group && ::fchown(fd, static_cast<uid_t>(-1), *group) != 0 )
        errno = 0;
    int error = ::fchmod(fd, mode) == 0 ? 0 : -errno;
    ::close(fd);
    if ( error )
    {
        ::unlink(name.c_str());
        detail::forget_new_file(ticket);
        ticket = -1;
    }
    else
        made = name;
    return error;
}

int sync_file(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if ( fd < 0 )
        return -errno;
    int error = ::fsync(fd) == 0 ? 0 : -errno;
    ::close(fd);
    return error;
}

} // namespace

int open_name_beside(const std::string& path, std::string& made)
{
    // A name already near the system's limit leaves no room for the suffix: the folder's.
    for ( const std::string& pattern : {path + ".partXXXXXX", folder_of(path) + "/.partXXXXXX"} )
    {
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if ( fd >= 0 )
        {
            made = name.data();
            return fd;
        }
        if ( errno != ENAMETOOLONG )
            break;
    }
    return -errno;
}

Replacement::~Replacement()
{
    discard();
}

int Replacement::prepare(const std::string& path, NewFile new_file)
{
    discard();
    path_ = path;
    target_.clear();
    if ( names_a_descriptor(path) )
        return 0;
    struct stat old = {};
    if ( ::stat(path.c_str(), &old) != 0 || !S_ISREG(old.st_mode) )
    {
        if ( new_file == NewFile::in_place )
            return 0;
        target_ = path;
        return make_file_beside(target_, new_file_mode(), nullptr, temporary_, signal_ticket_);
    }
    target_ = output_guard::real_path(path);
    if ( target_.empty() )
        return -errno;
    return make_file_beside(target_, old.st_mode & 0777, &old.st_gid, temporary_, signal_ticket_);
}

int Replacement::commit()
{
    if ( !active() )
        return 0;
    int error = keeping_old_files() ? -ECANCELED : sync_file(temporary_);
    if ( !error && std::rename(temporary_.c_str(), target_.c_str()) != 0 )
        error = -errno;
    if ( error )
    {
        discard();
        return error;
    }
    temporary_.clear();
    detail::forget_new_file(signal_ticket_);
    signal_ticket_ = -1;
    // The rename itself is on disk once the folder is.
    int folder = ::open(folder_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if ( folder >= 0 )
    {
        ::fsync(folder);
        ::close(folder);
    }
    return 0;
}

void Replacement::discard()
{
    if ( active() )
        ::unlink(temporary_.c_str());
    temporary_.clear();
    detail::forget_new_file(signal_ticket_);
    signal_ticket_ = -1;
}

} // namespace output_guard
