// The PDF library, loaded the first time a PDF job is laid out rather than
// at every program's start: only the PDF printer needs it, and mapping it
// and the libraries it brings would slow every hand-over between programs.
#pragma once

#include <hpdf.h>

namespace btrt {

// The library's functions the PDF printer calls, by their names less the
// "HPDF_" in front.
// clang-format off
#define BT_PDF_LIBRARY_FUNCTIONS(X)                                                  \
  X(New) X(Free) X(SetCompressionMode) X(SetInfoAttr) X(GetFont) X(AddPage)         \
  X(SaveToStream) X(GetStreamSize) X(ReadFromStream) X(Page_SetSize)                \
  X(Page_SetLineWidth) X(Page_Rectangle) X(Page_Stroke) X(Page_BeginText)           \
  X(Page_SetFontAndSize) X(Page_TextOut) X(Page_EndText)
// clang-format on

struct PdfLibrary {
#define BT_PDF_LIBRARY_FIELD(name) decltype(&::HPDF_##name) name = nullptr;
  BT_PDF_LIBRARY_FUNCTIONS(BT_PDF_LIBRARY_FIELD)
#undef BT_PDF_LIBRARY_FIELD
};

// The library the build was made against, by its soname.
extern const char* const pdf_library_soname;

// The library, loaded once by its soname through the system's loader.
// Throws RunError 25 (device fault) saying what to install when it is
// missing, and tries again at the next job.
const PdfLibrary& pdf_library();

// Loads the library of that soname afresh (for pdf_library and the tests).
PdfLibrary load_pdf_library(const char* soname);

}  // namespace btrt
