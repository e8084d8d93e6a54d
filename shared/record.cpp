// Numeric value of stored texts.
#include "shared/record.h"

#include "btrt/util.h"

namespace bt {

double field_value(std::string_view text) { return btrt::text_value(text); }

}  // namespace bt
