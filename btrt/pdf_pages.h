// The PDF printer's pages written straight into a PdfWriter, for the device
// that streams them into its file: a whole job, or a long one that waits in
// spool files beside the job files until it is complete.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "btrt/pdf_writer.h"
#include "btrt/printer.h"

namespace btrt {

// The pages of a job (as render_pdf lays them out) into pdf, which is
// finished.
void write_pdf_pages(std::string_view job, PdfCodes codes, std::span<const FormStart> forms,
                     PdfWriter& pdf);

// A job handed over in pieces. Its text and its forms go to two spool files
// in folder; what the pages need to know of the whole job (the widest line)
// is gathered as the pieces come, so the spool is read back once.
class SpooledPdfJob {
 public:
  SpooledPdfJob(const std::string& folder, PdfCodes codes);
  ~SpooledPdfJob();
  SpooledPdfJob(const SpooledPdfJob&) = delete;
  SpooledPdfJob& operator=(const SpooledPdfJob&) = delete;

  void write(std::string_view piece);
  // In the order of the job.
  void form(const FormStart& start);
  // The pages into pdf, which is finished.
  void write_pages(PdfWriter& pdf);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace btrt
