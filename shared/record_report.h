// A report over a record file: the run asks for one record at a time, the
// file is read in large pieces behind it, and the report only says which
// records it lists (selects) and what it writes for one (lines).
#pragma once

#include <cstdint>
#include <vector>

#include "shared/record_file.h"
#include "shared/report_run.h"

namespace bt {

template <typename R>
class RecordReport : public Report {
 public:
  // Records 1 to the file's count when the report is made; a restart goes
  // over the same records again.
  explicit RecordReport(RecordFile<R>& file, std::size_t chunk_records = 512)
      : file_(file), last_(file.count()), chunk_records_(chunk_records ? chunk_records : 1) {}

  void start() override {
    next_ = 1;
    chunk_.clear();
    chunk_first_ = 1;
    started();
  }

  bool record(ReportRun& run) final {
    if (next_ > last_) return false;
    const std::int64_t n = next_++;
    const R& r = at(n);
    if (selects(r)) lines(run, r);
    return true;
  }

  std::int64_t last() const { return last_; }

  // Whether the report lists the record (other callers ask it too, to pick
  // the same records without the pages).
  virtual bool selects(const R& r) const = 0;

 protected:
  // After every start and restart: clear the totals here.
  virtual void started() {}
  // The record's lines.
  virtual void lines(ReportRun& run, const R& r) = 0;

 private:
  const R& at(std::int64_t n) {
    const auto have = static_cast<std::int64_t>(chunk_.size());
    if (n < chunk_first_ || n >= chunk_first_ + have) {
      chunk_.clear();
      chunk_first_ = n;
      const std::int64_t to =
          std::min<std::int64_t>(last_, n + static_cast<std::int64_t>(chunk_records_) - 1);
      file_.scan(
          n, to,
          [&](std::int64_t, const R& r) {
            chunk_.push_back(r);
            return true;
          },
          chunk_records_);
    }
    return chunk_[static_cast<std::size_t>(n - chunk_first_)];
  }

  RecordFile<R>& file_;
  std::int64_t last_;
  std::size_t chunk_records_;
  std::int64_t next_ = 1;
  std::vector<R> chunk_;
  std::int64_t chunk_first_ = 1;
};

}  // namespace bt
