// What the runs of a pass in runs side by side (see period_pass_in_parts)
// add into, each run apart from the others: a row of its own for every
// employee (run 0 may add into the caller's rows), what it added (see
// SumsExactness), and the first and last record it marked.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "shared/exact_sums.h"

namespace bt {

struct NothingMore {};

template <typename Row, typename Extra = NothingMore>
class PartRows {
 public:
  struct Run {
    SumsExactness seen;
    std::int64_t first = 0, last = 0;
    Extra extra{};
    void mark(std::int64_t n) {
      if (first == 0) first = n;
      last = n;
    }

   private:
    friend class PartRows;
    Row* rows = nullptr;
    std::vector<Row> own;
  };

  // `parts` runs of `size` rows each; run 0 adds into rows0 when given.
  PartRows(std::size_t parts, std::size_t size, Row* rows0 = nullptr) : runs_(parts), size_(size) {
    runs_[0].run.rows = rows0;
  }

  Run& operator[](std::size_t k) { return runs_[k].run; }

  // The rows of run k, made at the first ask by the thread that asks, the
  // run's own: a page the kernel gave as zeros and another thread then
  // wrote would have every processor of the process told to forget it.
  Row* rows(std::size_t k) {
    Run& run = runs_[k].run;
    if (!run.rows) [[unlikely]] {
      run.own.assign(size_, Row{});
      run.rows = run.own.data();
    }
    return run.rows;
  }

  // add(into, row i of run k) for each run after the first that has rows,
  // in run order.
  template <typename Add>
  void add_others(std::size_t i, Row& into, Add&& add) const {
    for (std::size_t k = 1; k < runs_.size(); ++k)
      if (const Row* rows = runs_[k].run.rows) add(into, rows[i]);
  }

  // What every run added.
  SumsExactness seen() const {
    SumsExactness all;
    for (const Apart& a : runs_) all.merge(a.run.seen);
    return all;
  }

  // The runs' marks joined to first..last: the least first and the
  // greatest last (first 0: none so far).
  void join_marks(std::int64_t& first, std::int64_t& last) const {
    for (const Apart& a : runs_) {
      if (a.run.first == 0) continue;
      if (first == 0 || a.run.first < first) first = a.run.first;
      last = std::max(last, a.run.last);
    }
  }

 private:
  // Each run on cache lines of its own: the runs are added side by side.
  struct alignas(64) Apart {
    Run run;
  };
  std::vector<Apart> runs_;
  std::size_t size_;
};

}  // namespace bt
