// The copy of a year's payroll and tax deposit files kept before a new year
// empties them: archive/YEAR/ in the company directory, under the files' own
// names. The copy is made whole in a folder of its own and renamed into
// place, so that an archive that is there is always a whole one; one that is
// there is never overwritten.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace bt {

class ArchiveExists : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The folder of a year's archive: company_dir/archive/YEAR.
std::string year_archive_dir(const std::string& company_dir, int year);

// Copies the files that exist of files (paths) into the year's archive and
// flushes them; answers the archive's folder. Throws ArchiveExists when the
// archive is there already, btrt::RunError when a copy cannot be written
// (nothing is left of it then).
std::string archive_year(const std::string& company_dir, int year,
                         const std::vector<std::string>& files);

}  // namespace bt
