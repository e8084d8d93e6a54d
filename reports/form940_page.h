// "FUTA Annual Return Form 940": the totaling, the form on the screen or on
// paper with its continuation, and the Exempt Payment Schedule after it.
#pragma once

#include <string_view>

#include "reports/form940.h"
#include "shared/program.h"
#include "shared/report_run.h"

namespace bt::btrp {

// The whole menu choice, from the totaling back to the menu.
void futa_annual_return(Context& ctx);

// The form on the screen ("") with its key line, or on the printer ("1",
// "("); then the schedule when there were exempt payments and the key was
// not Esc.
void show_form940(Context& ctx, const Form940& f);

// The form and, when there were exempt payments, the schedule as one
// printout on destination "1", without a key line.
void print_form940(Context& ctx, const Form940& f);

}  // namespace bt::btrp
