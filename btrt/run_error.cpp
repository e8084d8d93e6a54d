// errno -> error number mapping.
#include "btrt/run_error.h"

#include <cerrno>
#include <cstring>

namespace btrt {

// Several causes share one number, a full disk and a spent quota for example, so a caller that
// looks only at number() cannot tell them apart; throw_os_error keeps the difference in the text
// from strerror.
int error_number_for_errno(int os_error) noexcept {
  switch (os_error) {
    case ENOENT:
      return err::file_not_found;
    case ENOTDIR:
    case ELOOP:
      return err::path_not_found;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return err::disk_full;
    case ENAMETOOLONG:
    case EILSEQ:
      return err::bad_file_name;
    case EACCES:
    case EPERM:
    case EROFS:
      return err::permission_denied;
    case EISDIR:
    case EBUSY:
    case ETXTBSY:
    case EXDEV:
      return err::path_file_access_error;
    case EMFILE:
    case ENFILE:
      return err::too_many_files;
    case ENOMEM:
      return err::out_of_memory;
    case EEXIST:
    case ENOTEMPTY:
      return err::file_already_exists;
    case EBADF:
      return err::bad_file_number;
    case ENXIO:
    case ENODEV:
      return err::device_unavailable;
    case EPIPE:
    case ECHILD:
      return err::device_fault;
    case ETIMEDOUT:
      return err::device_timeout;
    // EWOULDBLOCK has the same value on Linux, so a case of its own would not compile.
    case EAGAIN:
      return err::disk_not_ready;
    // EIO and any other errno not listed end here as 57, so there is a number for every input.
    default:
      return err::device_io_error;
  }
}

void throw_os_error(int os_error, const std::string& what, const std::string& path) {
  throw RunError(error_number_for_errno(os_error),
                 what + ": " + path + ": " + std::strerror(os_error));
}

}  // namespace btrt
