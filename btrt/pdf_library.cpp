#include "btrt/pdf_library.h"

#include <dlfcn.h>

#include <string>

#include "btrt/run_error.h"

namespace btrt {

const char* const pdf_library_soname = BT_PDF_LIBRARY_SONAME;

PdfLibrary load_pdf_library(const char* soname) {
  // A bare soname: the loader looks only where the system keeps its
  // libraries, never in a folder a user or a company file could name.
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle)
    throw RunError(err::device_fault, std::string("PDF printer: the PDF library ") + soname +
                                          " is not installed (install it to print to PDF)");
  PdfLibrary lib;
  const char* missing = nullptr;
#define BT_PDF_LIBRARY_LOAD(name)                                                  \
  lib.name = reinterpret_cast<decltype(lib.name)>(::dlsym(handle, "HPDF_" #name)); \
  if (!lib.name && !missing) missing = "HPDF_" #name;
  BT_PDF_LIBRARY_FUNCTIONS(BT_PDF_LIBRARY_LOAD)
#undef BT_PDF_LIBRARY_LOAD
  if (missing) {
    ::dlclose(handle);
    throw RunError(err::device_fault, std::string("PDF printer: the PDF library ") + soname +
                                          " has no " + missing + " (a different version?)");
  }
  return lib;  // the handle stays open: the functions are used until the end
}

const PdfLibrary& pdf_library() {
  // A static whose initialiser throws is tried again at its next use, so a
  // library installed while the program runs is found by the next job.
  static const PdfLibrary lib = load_pdf_library(pdf_library_soname);
  return lib;
}

}  // namespace btrt
